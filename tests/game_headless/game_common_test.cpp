/*
 * Checks the tilt, naming and level-version helpers on hand-made input, without running a server
 * or loading a level file. The tilt tests fill a tilt_record, turn a gravity vector with it and
 * compare the result, either within a small tolerance or bit for bit against the same matrix
 * product built in the test. The name and version tests walk tables of cases, including values out
 * of range and incomplete version strings.
 */
#include <string.h>

#include <gtest/gtest.h>

#include "core/solid.h"
#include "core/vec3.h"
#include "game/game_common.h"
#include "support/level_build.h"

static void expect_vec(const float *v, float x, float y, float z)
{
    // The tolerance is needed because a float pi is not exact: 9.8 times the cosine of 90 degrees
    // comes out near 1e-7 in size instead of 0.
    EXPECT_NEAR(v[0], x, 1e-5f);
    EXPECT_NEAR(v[1], y, 1e-5f);
    EXPECT_NEAR(v[2], z, 1e-5f);
}

TEST(GameTilt, UntiltedFloorLeavesGravityAlone)
{
    tilt_record tilt;
    const float g[3] = { 0.0f, -9.8f, 0.0f };
    float h[3];

    game_tilt_init(&tilt);
    // The return value is the destination itself, so a caller can pass the call straight on as the
    // gravity argument of a physics step.
    EXPECT_EQ(game_tilt_grav(h, g, &tilt), h);
    expect_vec(h, 0.0f, -9.8f, 0.0f);
}

TEST(GameTilt, AnglesTurnGravityRightHanded)
{
    const struct { float rx, rz, x, y, z; } cases[] = {
        { 90.0f,   0.0f,  0.0f,  0.0f, -9.8f },
        {  0.0f,  90.0f,  9.8f,  0.0f,  0.0f },
        {-90.0f,   0.0f,  0.0f,  0.0f,  9.8f },
        { 180.0f,  0.0f,  0.0f,  9.8f,  0.0f },
    };
    const float g[3] = { 0.0f, -9.8f, 0.0f };

    for (const auto &c : cases)
    {
        tilt_record tilt;
        float h[3];

        game_tilt_init(&tilt);
        tilt.rx = c.rx;
        tilt.rz = c.rz;
        game_tilt_grav(h, g, &tilt);
        // A failure inside expect_vec points at the helper's own lines, so the trace is what names
        // the failing case.
        SCOPED_TRACE(testing::Message() << "rx " << c.rx << " rz " << c.rz);
        expect_vec(h, c.x, c.y, c.z);
    }
}

// Gravity turns about x first and then about z, whatever the axes.
TEST(GameTilt, XTurnComesBeforeZTurn)
{
    tilt_record tilt;
    const float g[3] = { 0.0f, -1.0f, 0.0f };
    float h[3];

    // The order shows in the result: z first would turn (0, -1, 0) into (1, 0, 0), which the x
    // turn then leaves alone.
    game_tilt_init(&tilt);
    tilt.rx = 90.0f;
    tilt.rz = 90.0f;
    game_tilt_grav(h, g, &tilt);
    // About x: (0, 0, -1); about z that stays (0, 0, -1).
    expect_vec(h, 0.0f, 0.0f, -1.0f);
}

// Gravity is part of every replay, so the degrees become radians exactly as
// degrees x pi / 180 with pi the float 3.1415927: multiplying by a rounded
// pi / 180 instead differs in the last bit for many angles (2.5, 5, 10, 20).
TEST(GameTilt, DegreesBecomeRadiansAsDegreesTimesPiOver180)
{
    const float pi = 3.1415927f;
    const float g[3] = { 0.0f, -9.8f, 0.0f };
    const float angles[] = { 2.5f, 5.0f, 10.0f, 17.5f, 20.0f, -11.0f, 4.4444447f };

    for (float rx : angles)
        for (float rz : angles)
        {
            tilt_record tilt;
            float X[16], Z[16], M[16], want[3], h[3];

            game_tilt_init(&tilt);
            // A slanted x axis brings more terms of the matrix product into the comparison.
            tilt.x[1] = 0.6f;
            tilt.x[2] = -0.8f;
            tilt.rx = rx;
            tilt.rz = rz;

            // Degrees are multiplied by pi before the division, and Z times X lets the x turn act
            // on gravity first. Regrouping either could change the last bits, which the exact
            // comparisons below would catch.
            m_rot(Z, tilt.z, rz * pi / 180.0f);
            m_rot(X, tilt.x, rx * pi / 180.0f);
            m_mult(M, Z, X);
            m_vxfm(want, M, g);

            game_tilt_grav(h, g, &tilt);
            SCOPED_TRACE(testing::Message() << "rx " << rx << " rz " << rz);
            EXPECT_EQ(h[0], want[0]);
            EXPECT_EQ(h[1], want[1]);
            EXPECT_EQ(h[2], want[2]);
        }
}

TEST(GameTilt, AxesFollowTheCamera)
{
    tilt_record tilt;
    float level[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
    float down[3][3]  = { { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } };
    float tie[3][3]   = { { 1, 0, 0 }, { 0, 0.6f, 0.8f }, { 0, -0.6f, 0.8f } };

    game_tilt_init(&tilt);
    // Set beforehand to show that choosing new axes leaves the angles untouched.
    tilt.rx = 3.0f;
    tilt.rz = 4.0f;

    game_tilt_axes(&tilt, level);
    expect_vec(tilt.x, 1, 0, 0);
    expect_vec(tilt.z, 0, 0, 1);

    // Looking straight down, the view axis (0, 1, 0) is vertical, so the up axis (0, 0, -1) is
    // used instead, negated to give (0, 0, 1).
    game_tilt_axes(&tilt, down);
    expect_vec(tilt.x, 1, 0, 0);
    expect_vec(tilt.z, 0, 0, 1);

    // Equal vertical parts keep the view axis.
    game_tilt_axes(&tilt, tie);
    expect_vec(tilt.z, 0, -0.6f, 0.8f);

    EXPECT_EQ(tilt.rx, 3.0f);
    EXPECT_EQ(tilt.rz, 4.0f);
}

TEST(GameNames, StatusAndCameraNames)
{
    const struct { int v; const char *status, *view; } cases[] = {
        {  0, "Aborted",  "Chase"    },
        {  1, "Time-out", "Lazy"     },
        {  2, "Success",  "Manual"   },
        {  3, "Fall-out", "Top-Down" },
        {  4, "Unknown",  "Unknown"  },
        { -1, "Unknown",  "Unknown"  },
    };

    for (const auto &c : cases)
    {
        EXPECT_STREQ(status_to_str(c.v), c.status) << c.v;
        EXPECT_STREQ(view_to_str(c.v), c.view) << c.v;
    }
}

TEST(GameLevelVersion, LastEntryWinsAndAMissingPartKeepsItsValue)
{
    // "3" replaces only the major number and keeps the earlier 4, while "x.7" has no leading
    // number and so changes neither part.
    const struct { level_dict dict; int major, minor; } cases[] = {
        { {},                                          0, 0 },
        { { {"author", "Ann"} },                       0, 0 },
        { { {"version", "2.3"} },                      2, 3 },
        { { {"version", "1.0"}, {"version", "2.3"} },  2, 3 },
        { { {"version", "1.4"}, {"version", "3"} },    3, 4 },
        { { {"version", "1.4"}, {"version", "x.7"} },  1, 4 },
    };

    for (const auto &c : cases)
    {
        sol_file fp;
        // Starting from -1 proves that the function itself writes 0 when no version is found.
        int major = -1, minor = -1;

        memset(&fp, 0, sizeof (fp));
        level_set_dict(&fp, c.dict);
        game_level_version(&fp, &major, &minor);
        EXPECT_EQ(major, c.major) << c.dict.size() << " entries";
        EXPECT_EQ(minor, c.minor) << c.dict.size() << " entries";
        sol_free(&fp);
    }
}
