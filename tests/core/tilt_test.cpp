/*
 * Checks that without a sensor, polling between tilt_init and tilt_free reports no state and zero
 * angles.
 */
#include <gtest/gtest.h>

#include "core/tilt.h"

TEST(Tilt, NoSensorIsPresent)
{
    tilt_init();

    int b = 7, s = 7;
    EXPECT_EQ(tilt_stat(), 0);
    EXPECT_EQ(tilt_get_button(&b, &s), 0);
    EXPECT_EQ(b, 7) << "outputs are not written";
    EXPECT_EQ(s, 7);
    EXPECT_EQ(tilt_get_x(), 0.0f);
    EXPECT_EQ(tilt_get_z(), 0.0f);

    tilt_free();
}
