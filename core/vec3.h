#ifndef VEC3_H
#define VEC3_H

// Vectors of three floats and 4x4 matrices of sixteen floats in column-major
// order (row r, column c at c * 4 + r), the layout GL expects. The output
// always comes first and must not share storage with an input, except in
// v_nrm. m_rot takes radians.

// Pi in single precision, and the conversions between degrees and radians.
// What the game computes depends on the last bit of these products, and so
// on the order they are taken in: a * pi / 180 rounds after the product
// with pi, a * (pi / 180) multiplies by pi / 180 rounded once, and the two
// differ for many a. The tilt's gravity, and with it every replay and
// result hash, the projections and the particles' angles were made with the
// first (v_rad, v_deg); the server's camera heading and the free look with
// the second (V_DEG_TO_RAD, V_RAD_TO_DEG). A call keeps the order it was
// made with.
#define V_PI 3.1415927f
#define V_DEG_TO_RAD (V_PI / 180.0f)
#define V_RAD_TO_DEG (180.0f / V_PI)

float v_rad(float a);               // a degrees in radians: a * pi, then / 180
float v_deg(float a);               // a radians in degrees: a * 180, then / pi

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
