/*
 * Checks WholePixels::between, which finds the whole pixels between two fractional edges and
 * treats an edge within floating-point noise of an integer as lying on it.
 */
#include <capture/WholePixels.h>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

TEST(WholePixelsTest, CountsOnlyWholePixelsAndTakesEdgesWithinNoiseAsBoundaries) {
    struct Case {
        const char* name;
        double from;
        double to;
        int64_t first;
        int64_t count;
    };
    // Worked examples: 20.6 to 221.4 starts at 21 and ends before 221, which makes 200 pixels.
    // 40.9 is a real tenth, so it still starts at 41. 10.2 to 10.8 holds no whole pixel. -10.5 to
    // -0.5 covers -10 through -2, nine pixels.
    const Case cases[] = {
        {"whole edges", 41, 342, 41, 301},
        {"partly covered pixels on both sides", 20.6, 221.4, 21, 200},
        {"an edge a little below a boundary", 40.999999999999886, 341.9999999999999, 41, 301},
        {"an edge a little above a boundary", 41.00000000000023, 342.0000000000002, 41, 301},
        {"a tenth of a pixel is no noise", 40.9, 342.1, 41, 301},
        {"inside one pixel", 10.2, 10.8, 11, 0},
        {"negative coordinates", -10.5, -0.5, -10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WholePixels pixels = WholePixels::between(c.from, c.to);
        EXPECT_EQ(pixels.first, c.first);
        EXPECT_EQ(pixels.count(), c.count);
    }
}

} // namespace
} // namespace Ferrowind
