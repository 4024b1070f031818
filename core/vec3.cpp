/*
 * Computes vector and 4x4 matrix results directly into arrays the caller owns, without allocating
 * or keeping state between calls. The matrix builders fill all sixteen elements, so their output
 * needs no preparation. Larger operations are built from the small ones: the view and rotation
 * builders normalise their directions first, and the inverse works from cofactors in double
 * precision. Only the inverse reports failure; elsewhere the caller must pass usable input.
 */
#include <math.h>
#include <string.h>

#include "core/vec3.h"

float v_rad(float a)
{
    return a * V_PI / 180.0f;
}

float v_deg(float a)
{
    return a * 180.0f / V_PI;
}

void v_crs(float *u, const float *v, const float *w)
{
    u[0] = v[1] * w[2] - v[2] * w[1];
    u[1] = v[2] * w[0] - v[0] * w[2];
    u[2] = v[0] * w[1] - v[1] * w[0];
}

// The length is taken before the first write, so v and w may be the same array. w must not have
// zero length.
void v_nrm(float *v, const float *w)
{
    float d = (float) sqrt((double) (w[0] * w[0] + w[1] * w[1] + w[2] * w[2]));

    v[0] = w[0] / d;
    v[1] = w[1] / d;
    v[2] = w[2] / d;
}

void m_cpy(float *M, const float *A)
{
    memcpy(M, A, 16 * sizeof (float));
}

void m_xps(float *M, const float *A)
{
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            M[c * 4 + r] = A[r * 4 + c];
}

void m_ident(float *M)
{
    // The diagonal sits at indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; i++)
        M[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void m_basis(float *M, const float *e0, const float *e1, const float *e2)
{
    M[0]  = e0[0]; M[1]  = e0[1]; M[2]  = e0[2]; M[3]  = 0.0f;
    M[4]  = e1[0]; M[5]  = e1[1]; M[6]  = e1[2]; M[7]  = 0.0f;
    M[8]  = e2[0]; M[9]  = e2[1]; M[10] = e2[2]; M[11] = 0.0f;
    M[12] = 0.0f;  M[13] = 0.0f;  M[14] = 0.0f;  M[15] = 1.0f;
}

void m_xlt(float *M, const float *v)
{
    m_ident(M);
    M[12] = v[0];
    M[13] = v[1];
    M[14] = v[2];
}

void m_scl(float *M, const float *v)
{
    for (int i = 0; i < 16; i++)
        M[i] = 0.0f;
    M[0]  = v[0];
    M[5]  = v[1];
    M[10] = v[2];
    M[15] = 1.0f;
}

// M applies B first and then A: with a translation as A and a rotation as B, a point is rotated,
// then moved.
void m_mult(float *M, const float *A, const float *B)
{
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
        {
            float s = 0.0f;

            for (int k = 0; k < 4; k++)
                s += A[k * 4 + r] * B[c * 4 + k];

            M[c * 4 + r] = s;
        }
}

// Leaves out the translation in M[12] to M[14], so it suits directions; m_pxfm is the one for
// points.
void m_vxfm(float *v, const float *M, const float *w)
{
    for (int i = 0; i < 3; i++)
        v[i] = M[i] * w[0] + M[4 + i] * w[1] + M[8 + i] * w[2];
}

void m_pxfm(float *v, const float *M, const float *w)
{
    float h[4];

    for (int i = 0; i < 4; i++)
        h[i] = M[i] * w[0] + M[4 + i] * w[1] + M[8 + i] * w[2] + M[12 + i];

    // For matrices whose bottom row is 0 0 0 1, h[3] is 1 and the division changes nothing; a
    // projection needs it.
    v[0] = h[0] / h[3];
    v[1] = h[1] / h[3];
    v[2] = h[2] / h[3];
}

// The columns are the viewer's axes, with z pointing from c to p; no translation is included. c
// and p must differ, and up must not be parallel to the line between them, or x has no length to
// normalise.
void m_view(float *M, const float *c, const float *p, const float *up)
{
    float x[3], y[3], z[3], t[3];

    t[0] = p[0] - c[0];
    t[1] = p[1] - c[1];
    t[2] = p[2] - c[2];

    v_nrm(z, t);
    v_crs(t, up, z);
    v_nrm(x, t);
    // z and x are already perpendicular unit vectors, so y needs no normalising.
    v_crs(y, z, x);

    m_basis(M, x, y, z);
}

// A positive angle turns counterclockwise seen from the axis tip: 90 degrees about z takes x to y,
// as M[0] becomes about 0 and M[1] about 1.
void m_rot(float *M, const float *axis, float a)
{
    float U[3];
    v_nrm(U, axis);

    const float s = (float) sin((double) a);
    const float c = (float) cos((double) a);
    const float x = U[0], y = U[1], z = U[2];
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, yz = y * z, zx = z * x;

    M[0]  = xx + (1.0f - xx) * c;
    M[1]  = xy * (1.0f - c) + z * s;
    M[2]  = zx * (1.0f - c) - y * s;
    M[3]  = 0.0f;

    M[4]  = xy * (1.0f - c) - z * s;
    M[5]  = yy + (1.0f - yy) * c;
    M[6]  = yz * (1.0f - c) + x * s;
    M[7]  = 0.0f;

    M[8]  = zx * (1.0f - c) + y * s;
    M[9]  = yz * (1.0f - c) - x * s;
    M[10] = zz + (1.0f - zz) * c;
    M[11] = 0.0f;

    M[12] = 0.0f;
    M[13] = 0.0f;
    M[14] = 0.0f;
    M[15] = 1.0f;
}

// The determinant of the 3x3 minor of M left by removing row r and column c.
static double minor3(const double *M, int r, int c)
{
    double m[9];
    int k = 0;

    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++)
            if (i != r && j != c)
                m[k++] = M[j * 4 + i];

    // m is column-major 3x3.
    return m[0] * (m[4] * m[8] - m[7] * m[5])
         - m[3] * (m[1] * m[8] - m[7] * m[2])
         + m[6] * (m[1] * m[5] - m[4] * m[2]);
}

int m_inv(float *I, const float *M)
{
    double D[16], C[16], det = 0.0;

    for (int i = 0; i < 16; i++)
        D[i] = (double) M[i];

    // Cofactor of the element at row r, column c.
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            C[c * 4 + r] = (((r + c) & 1) ? -1.0 : 1.0) * minor3(D, r, c);

    // Expand along column 0.
    for (int r = 0; r < 4; r++)
        det += D[r] * C[r];

    if (fabs(det) <= 1e-5)
        return 0;

    // The inverse is the transposed cofactor matrix over the determinant.
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            I[c * 4 + r] = (float) (C[r * 4 + c] / det);

    return 1;
}
