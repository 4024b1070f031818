#ifndef VEC3_H
#define VEC3_H

// Vectors of three floats and 4x4 matrices of sixteen floats in column-major
// order (row r, column c at c * 4 + r), the layout GL expects. The output
// always comes first and must not share storage with an input, except in
// v_nrm. m_rot takes radians.

void v_crs(float *u, const float *v, const float *w);
void v_nrm(float *v, const float *w);

void m_cpy(float *M, const float *A);
void m_xps(float *M, const float *A);
void m_ident(float *M);
void m_basis(float *M, const float *e0, const float *e1, const float *e2);
void m_xlt(float *M, const float *v);
void m_scl(float *M, const float *v);
void m_mult(float *M, const float *A, const float *B);
void m_vxfm(float *v, const float *M, const float *w);
void m_pxfm(float *v, const float *M, const float *w);
void m_view(float *M, const float *c, const float *p, const float *up);
void m_rot(float *M, const float *axis, float a);
int  m_inv(float *I, const float *M);

#endif
