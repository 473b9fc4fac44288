/*
 * Checks the four scroll directions: their names, titles and flags, and oriented(). oriented()
 * turns a pixel frame so the edge where new content enters lies at the bottom, and with its last
 * argument true it turns the frame back. The tests build frames whose every pixel value encodes
 * its own position, so after any turn they can tell exactly where each pixel came from. Turns and
 * restores must be exact for any size, including sizes that fit no block or band, and a frame
 * whose byte count is wrong cannot be turned.
 */
#include <capture/ScrollDirection.h>
#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

/// A frame whose pixel (x, y) is 0xRRGGBB = (x << 8) | y, so every pixel tells where it came from.
PixelFrame coordinateFrame(int64_t width, int64_t height) {
    // Each one-pixel fillRect sets a single pixel to (x << 8) | y. That value is unique only while
    // y stays below 256, which holds for every size used here.
    PixelFrame frame = makeBlankPage(width, height);
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            fillRect(frame, x, y, x + 1, y + 1, static_cast<uint32_t>((x << 8) | y));
        }
    }
    return frame;
}

} // namespace

TEST(ScrollDirectionTest, DerivedValues) {
    struct Case {
        ScrollDirection direction;
        std::string_view name;
        std::string_view title;
        bool horizontal;
        bool reverses;
    };
    const Case cases[] = {
        {ScrollDirection::down, "down", "Down", false, false},
        {ScrollDirection::up, "up", "Up", false, true},
        {ScrollDirection::right, "right", "Right", true, false},
        {ScrollDirection::left, "left", "Left", true, true},
    };
    // Keeps the table in step with allScrollDirections and in its order, so a new direction fails
    // here instead of going untested.
    ASSERT_EQ(std::size(cases), allScrollDirections.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(allScrollDirections[i], c.direction);
        EXPECT_EQ(scrollDirectionName(c.direction), c.name);
        EXPECT_EQ(scrollDirectionFromName(c.name), c.direction);
        EXPECT_EQ(title(c.direction), c.title);
        EXPECT_EQ(isHorizontal(c.direction), c.horizontal);
        EXPECT_EQ(reversesParts(c.direction), c.reverses);
    }
    // Names are matched case by case, so a title is not accepted as a name.
    EXPECT_EQ(scrollDirectionFromName("Down"), std::nullopt);
}

// Orienting brings the edge where new content enters to the bottom: the pixel at the middle of that edge
// must end up at the middle of the bottom row.
TEST(ScrollDirectionTest, OrientingBringsTheEntryEdgeToTheBottomAndRestoringUndoesIt) {
    struct Case {
        ScrollDirection direction;
        int64_t entryX; // a pixel on the entry edge of a 5 × 3 frame
        int64_t entryY;
        int64_t orientedWidth;
    };
    // For a 5 × 3 frame, down enters at the bottom row's middle (2, 2) and up at the top row's
    // middle (2, 0). Right enters at the right column's middle (4, 1) and left at the left
    // column's middle (0, 1). Both sideways turns make the frame 3 wide.
    const Case cases[] = {
        {ScrollDirection::down, 2, 2, 5},
        {ScrollDirection::up, 2, 0, 5},
        {ScrollDirection::right, 4, 1, 3},
        {ScrollDirection::left, 0, 1, 3},
    };
    const PixelFrame frame = coordinateFrame(5, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(scrollDirectionName(c.direction));
        const auto turned = oriented(c.direction, frame, false);
        ASSERT_TRUE(turned.has_value());
        EXPECT_EQ(turned->width, c.orientedWidth);
        // The frame holds 15 pixels, so the height is 15 over the width: 3 for vertical directions
        // and 5 for horizontal ones.
        EXPECT_EQ(turned->height, 15 / c.orientedWidth);
        EXPECT_EQ(pixelAt(*turned, turned->width / 2, turned->height - 1), (c.entryX << 8) | c.entryY);
        const auto restored = oriented(c.direction, *turned, true);
        ASSERT_TRUE(restored.has_value());
        // Restoring must give back the very same frame, pixel for pixel.
        EXPECT_TRUE(*restored == frame);
    }
}

// Sizes below one block, with whole blocks and remainders, and over several bands of rows.
TEST(ScrollDirectionTest, ClockwiseAndCounterClockwiseTurnsAreExact) {
    for (const auto& [width, height] : {std::pair<int64_t, int64_t>{5, 3}, {37, 21}, {70, 9}, {8, 40}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const PixelFrame frame = coordinateFrame(width, height);
        const auto right = oriented(ScrollDirection::right, frame, false); // clockwise
        const auto left = oriented(ScrollDirection::left, frame, false);   // counter-clockwise
        ASSERT_TRUE(right && left);
        ASSERT_EQ(right->width, height);
        ASSERT_EQ(left->height, width);
        for (int64_t y = 0; y < width; ++y) {
            for (int64_t x = 0; x < height; ++x) {
                // A clockwise turn takes oriented (x, y) from source (y, height − 1 − x). For a 5
                // × 3 frame, the oriented pixel (0, 0) comes from (0, 2), the source's
                // bottom-left.
                ASSERT_EQ(pixelAt(*right, x, y), static_cast<uint32_t>((y << 8) | (height - 1 - x)))
                    << x << ", " << y;
                // A counter-clockwise turn takes oriented (x, y) from source (width − 1 − y, x).
                // For a 5 × 3 frame, the oriented pixel (0, 0) comes from (4, 0), the source's
                // top-right.
                ASSERT_EQ(pixelAt(*left, x, y), static_cast<uint32_t>(((width - 1 - y) << 8) | x))
                    << x << ", " << y;
            }
        }
    }
}

// Sizes that are not multiples of the transforms' blocks and bands, and larger than one band.
TEST(ScrollDirectionTest, RoundTripsFramesOfAwkwardSizes) {
    // The 1 × 1 and 1 × 200 frames cover single-pixel and single-column edge cases. 257 × 129
    // passes just beyond power-of-two sizes.
    for (const auto& [width, height] : {std::pair<int64_t, int64_t>{1, 1}, {1, 200}, {130, 67}, {257, 129}}) {
        const PixelFrame frame = makePage(width, height, 5);
        for (const ScrollDirection direction : allScrollDirections) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " " +
                         std::string(scrollDirectionName(direction)));
            const auto turned = oriented(direction, frame, false);
            ASSERT_TRUE(turned.has_value());
            const auto restored = oriented(direction, *turned, true);
            ASSERT_TRUE(restored.has_value());
            EXPECT_TRUE(*restored == frame);
        }
    }
}

TEST(ScrollDirectionTest, MalformedFramesCannotBeTurned) {
    PixelFrame frame = makePage(20, 10);
    // Without its last byte, the frame's byte count no longer matches width × height, and turning
    // must then give nothing.
    frame.bytes.pop_back();
    for (const ScrollDirection direction :
         {ScrollDirection::up, ScrollDirection::right, ScrollDirection::left}) {
        SCOPED_TRACE(scrollDirectionName(direction));
        EXPECT_EQ(oriented(direction, frame, false), std::nullopt);
    }
}
