#include <gtest/gtest.h>

#include "images.h"

TEST(ImagesTool, DescriptionsNeedKnownKeysAndWholeValues)
{
    const struct { const char *text; bool ok; } cases[] = {
        { "kind disc\nsize 8 8\n", true },
        { "# comment only\nkind disc # trailing\nsize 8 4\n\n", true },
        { "kind disc\nsize 8 8\nshine 3\n", false },        // unknown key
        { "kind disc\nsize 8\n", false },                   // missing value
        { "kind disc\nsize 8 8 8\n", false },               // one value too many
        { "kind disc\nalpha x\nsize 8 8\n", false },
        { "kind disc\n", false },                           // no size
        { "kind disc\nsize 0 8\n", false },
        { "kind disc\nsize 9000 8\n", false },
    };
    for (const auto &c : cases)
    {
        image_desc d;
        std::string err;
        EXPECT_EQ(image_parse(c.text, &d, &err), c.ok) << c.text;
        EXPECT_EQ(err.empty(), c.ok) << c.text;
    }
}

TEST(ImagesTool, UnknownKindsAndEmptySkiesDrawNothing)
{
    const char *texts[] = { "kind blob\nsize 4 4\n", "kind sky\nsize 4 4\n" };
    for (const char *t : texts)
    {
        image_desc d;
        image_pixels p;
        std::string err;
        ASSERT_TRUE(image_parse(t, &d, &err)) << err;
        EXPECT_FALSE(image_draw(d, &p, &err)) << t;
        EXPECT_FALSE(err.empty());
    }
}

TEST(ImagesTool, DiscFadesFromItsCentre)
{
    image_desc d;
    image_pixels p;
    std::string err;
    ASSERT_TRUE(image_parse("kind disc\nsize 16 16\ncolor 10 20 30\nalpha 0.5\ninner 0.1\nouter 0.3\n",
                            &d, &err)) << err;
    ASSERT_TRUE(image_draw(d, &p, &err)) << err;
    ASSERT_EQ(p.channels, 4);
    const unsigned char *centre = &p.data[(8 * 16 + 8) * 4];
    EXPECT_EQ(centre[0], 10);
    EXPECT_EQ(centre[2], 30);
    EXPECT_EQ(centre[3], 128);
    EXPECT_EQ(p.data[3], 0);                            // corner
}

TEST(ImagesTool, SkyBlendsItsStopsBottomToTop)
{
    image_desc d;
    image_pixels p;
    std::string err;
    ASSERT_TRUE(image_parse("kind sky\nsize 4 2\nstop 0 0 0 0\nstop 1 200 100 0\n", &d, &err)) << err;
    ASSERT_TRUE(image_draw(d, &p, &err)) << err;
    ASSERT_EQ(p.channels, 3);
    EXPECT_EQ(p.data[0], 150);                          // top row: t = 0.75
    EXPECT_EQ(p.data[4 * 3], 50);                       // bottom row: t = 0.25
}
