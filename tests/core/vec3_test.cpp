/*
 * Holds the vector and 4x4 matrix routines to results worked out by hand, and to one another, as
 * when a matrix times its inverse must give the identity. Most results pass within a tolerance,
 * but the degree conversions are also compared exactly, because their rounding is itself under
 * test. Each test builds its own arrays, so the order of the tests does not matter.
 */
#include <math.h>

#include <gtest/gtest.h>

#include "core/vec3.h"

// The tolerance is absolute, so a rounding residue near zero, as the cosine of a float quarter
// turn leaves, still passes as 0.
static void expect_vec(const float *v, float x, float y, float z)
{
    EXPECT_NEAR(v[0], x, 1e-6f);
    EXPECT_NEAR(v[1], y, 1e-6f);
    EXPECT_NEAR(v[2], z, 1e-6f);
}

TEST(Vec3, CrossProductFollowsTheRightHand)
{
    const float x[3] = { 1, 0, 0 }, y[3] = { 0, 1, 0 };
    float u[3];

    v_crs(u, x, y);
    expect_vec(u, 0, 0, 1);
    v_crs(u, y, x);
    expect_vec(u, 0, 0, -1);
}

TEST(Vec3, NormaliseMayWorkInPlace)
{
    float v[3] = { 3, 0, 4 };

    // The length, 5 here, must be taken before the first component is overwritten.
    v_nrm(v, v);
    expect_vec(v, 0.6f, 0, 0.8f);
}

TEST(Vec3, RotationNormalisesItsAxis)
{
    const float axis[3] = { 0, 0, 2 }, x[3] = { 1, 0, 0 };
    float M[16], v[3];

    m_rot(M, axis, (float) (M_PI / 2));
    m_vxfm(v, M, x);
    expect_vec(v, 0, 1, 0);
}

TEST(Vec3, ProductAppliesTheRightFactorFirst)
{
    const float t[3] = { 5, 0, 0 }, axis[3] = { 0, 1, 0 }, p[3] = { 1, 0, 0 };
    float T[16], R[16], M[16], I[16], v[3];

    m_xlt(T, t);
    m_rot(R, axis, (float) (M_PI / 2));
    // The other order would move p to (6, 0, 0) first and end at (0, 0, -6).
    m_mult(M, T, R);
    m_pxfm(v, M, p);
    expect_vec(v, 5, 0, -1);     // rotated to (0, 0, -1), then moved

    m_ident(I);
    m_mult(R, M, I);
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(R[i], M[i]);
}

TEST(Vec3, ViewAlongZIsTheIdentityBasis)
{
    const float c[3] = { 0, 0, 0 }, p[3] = { 0, 0, 5 }, up[3] = { 0, 1, 0 };
    float M[16], I[16];

    m_view(M, c, p, up);
    m_ident(I);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(M[i], I[i], 1e-6f);
}

TEST(Vec3, InverseUndoesAMatrixAndRefusesANearSingularOne)
{
    const float t[3] = { 1, 2, 3 }, s[3] = { 2, 4, 0.5f }, axis[3] = { 1, 1, 0 };
    float T[16], S[16], R[16], A[16], B[16], I[16], P[16];

    m_xlt(T, t);
    m_scl(S, s);
    m_rot(R, axis, 0.7f);
    m_mult(A, T, R);
    m_mult(B, A, S);
    ASSERT_EQ(m_inv(I, B), 1);
    m_mult(P, B, I);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(P[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f);

    const float tiny[3] = { 0.01f, 0.01f, 0.01f };   // determinant 1e-6
    m_scl(S, tiny);
    // A refused inverse must leave its output untouched, which this fill makes visible.
    for (int i = 0; i < 16; i++)
        I[i] = 42.0f;
    EXPECT_EQ(m_inv(I, S), 0);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(I[i], 42.0f);
}

TEST(Vec3, TransposeSwapsRowsAndColumns)
{
    float A[16], M[16];

    for (int i = 0; i < 16; i++)
        A[i] = (float) i;
    m_xps(M, A);
    EXPECT_EQ(M[1], 4.0f);
    EXPECT_EQ(M[4], 1.0f);
    EXPECT_EQ(M[15], 15.0f);
}

// Pi is the float nearest to it; the two orders of the degree conversion
// are both needed, since they part in the last bit for angles the tilt
// takes every tick.
TEST(Vec3, DegreeConversionsDifferByTheirOrder)
{
    EXPECT_EQ(V_PI, (float) M_PI);
    EXPECT_EQ(v_rad(180.0f), V_PI);
    EXPECT_EQ(v_deg(V_PI), 180.0f);
    EXPECT_NEAR(v_rad(20.0f), 0.34906585f, 1e-7f);
    EXPECT_NEAR(v_deg(1.0f), 57.29578f, 1e-4f);

    int to_rad = 0, to_deg = 0;
    for (int i = -2000; i <= 2000; i++)
    {
        const float a = (float) i / 100.0f;

        // Counts the angles, from -20 to 20 degrees, where the orders disagree; one is enough.
        to_rad += v_rad(a) != a * V_DEG_TO_RAD;
        to_deg += v_deg(a) != a * V_RAD_TO_DEG;
    }
    EXPECT_GT(to_rad, 0);
    EXPECT_GT(to_deg, 0);
}
