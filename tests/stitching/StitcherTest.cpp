/*
 * Tests for Stitcher. Each test cuts frames from a synthetic page, feeds them in order through
 * ingest, and checks the StitchUpdate returned for every frame. It then compares height() and
 * image() with the matching rows of the page. Most tests build their Stitcher through
 * captureStitcher; the part-limit tests pass their own limit. Copies made by plain assignment are
 * checked to grow independently. splitPart is checked for where it cuts and for how the next frame
 * continues in the new part.
 */
#include "StitchUpdatePrinter.h"

#include <stitching/Stitcher.h>
#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// Passed to Stitcher as the most trailing rows a still view may refresh. In the trailing-edge
// test, a limit of 2 keeps the old rows 296–297 of a 300-row frame, while 256 takes the change.
constexpr int64_t captureTrailingRows = 256;

Stitcher captureStitcher() {
    // With the largest part height, none of these tests reaches the part limit.
    return Stitcher(Stitcher::maximumPartHeight, captureTrailingRows);
}

/// Feeds the frames a viewport of `frameHeight` rows shows at each of `tops`, in order.
std::vector<StitchUpdate> scroll(Stitcher& stitcher, const PixelFrame& page, const std::vector<int64_t>& tops,
                                 int64_t frameHeight) {
    std::vector<StitchUpdate> updates;
    for (const int64_t top : tops) {
        // The updates come back in the order of `tops`, so an expected vector can be compared with
        // them index by index.
        updates.push_back(stitcher.ingest(cutFrame(page, top, frameHeight)));
    }
    return updates;
}

TEST(StitcherTest, ScrollingDownRebuildsThePageExactly) {
    struct Case {
        const char* name;
        int64_t width;
        int64_t frameHeight;
        std::vector<int64_t> tops;
    };
    const Case cases[] = {
        {"steady steps", 640, 400, {0, 60, 120, 180, 240, 300, 360, 420}},
        {"uneven steps and pauses", 800, 300, {0, 1, 1, 26, 90, 90, 180, 199, 240}},
        {"large steps near the limit", 500, 360, {0, 200, 440, 680}},
        {"narrow frames", 24, 120, {0, 10, 25, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelFrame page = makePage(c.width, 2000, 7);
        Stitcher stitcher = captureStitcher();
        scroll(stitcher, page, c.tops, c.frameHeight);
        // Pauses and repeated tops add no rows, so the height is set by the last top alone. For
        // "steady steps" that is 420 + 400 = 820.
        const int64_t expectedHeight = c.tops.back() + c.frameHeight;
        EXPECT_EQ(stitcher.height(), expectedHeight);
        const auto image = stitcher.image();
        ASSERT_TRUE(image.has_value());
        // Byte-for-byte equality: every stitched row must be the page row at the same index.
        EXPECT_TRUE(*image == cutFrame(page, 0, expectedHeight));
    }
}

TEST(StitcherTest, ReportsEachFrameOutcome) {
    const PixelFrame page = makePage(640, 2000, 3);
    Stitcher stitcher = captureStitcher();
    // Trace: 0 starts at 400 rows, and 0 again is unchanged. 40 appends 40 rows, giving 440. Going
    // back to 0 and then to 40 adds nothing, and 100 appends 60 rows, giving 500.
    const std::vector<StitchUpdate> updates = scroll(stitcher, page, {0, 0, 40, 0, 40, 100}, 400);
    const std::vector<StitchUpdate> expected = {StitchUpdate::started,   StitchUpdate::unchanged,
                                                StitchUpdate::appended,  StitchUpdate::unchanged,
                                                StitchUpdate::unchanged, StitchUpdate::appended};
    EXPECT_EQ(updates, expected);
    EXPECT_EQ(stitcher.height(), 500);
}

TEST(StitcherTest, FirstFrameOfOneRowIsTheWholeImage) {
    const PixelFrame page = makePage(100, 50, 1);
    Stitcher stitcher = captureStitcher();
    EXPECT_FALSE(stitcher.hasImage());
    EXPECT_FALSE(stitcher.image().has_value());
    // A frame of a single row, cut at page row 20, is enough to start an image.
    EXPECT_EQ(stitcher.ingest(cutFrame(page, 20, 1)), StitchUpdate::started);
    EXPECT_TRUE(stitcher.hasImage());
    EXPECT_EQ(stitcher.height(), 1);
    EXPECT_TRUE(stitcher.image() == cutFrame(page, 20, 1));
}

TEST(StitcherTest, RefusesMalformedAndMismatchedFramesWithoutChangingState) {
    const PixelFrame page = makePage(200, 800, 5);
    Stitcher stitcher = captureStitcher();
    ASSERT_EQ(stitcher.ingest(cutFrame(page, 0, 300)), StitchUpdate::started);

    PixelFrame truncated = cutFrame(page, 30, 300);
    // Drops one byte, so the frame holds one byte fewer than its width and height call for.
    truncated.bytes.pop_back();
    struct Case {
        const char* name;
        PixelFrame frame;
        StitchUpdate expected;
    };
    // A malformed frame or one of another size gives lostOverlap. A side past maximumFrameSide
    // gives reachedLimit instead. The loop checks that the height stays 300 after each refusal.
    const Case cases[] = {
        {"no width", PixelFrame{0, 300, {}}, StitchUpdate::lostOverlap},
        {"negative height", PixelFrame{200, -1, {}}, StitchUpdate::lostOverlap},
        {"too few bytes", truncated, StitchUpdate::lostOverlap},
        {"other height", cutFrame(page, 30, 299), StitchUpdate::lostOverlap},
        {"other width", cutFrame(makePage(201, 800, 5), 30, 300), StitchUpdate::lostOverlap},
        {"wider than any frame", PixelFrame{Stitcher::maximumFrameSide + 1, 1, {}},
         StitchUpdate::reachedLimit},
        {"taller than any frame", PixelFrame{1, Stitcher::maximumFrameSide + 1, {}},
         StitchUpdate::reachedLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stitcher.ingest(c.frame), c.expected);
        EXPECT_EQ(stitcher.height(), 300);
    }
    // An empty shared_ptr is accepted by ingest and reported like a malformed frame.
    EXPECT_EQ(stitcher.ingest(std::shared_ptr<const PixelFrame>()), StitchUpdate::lostOverlap) << "no frame";
    // None of the refusals counted as a lost overlap: the same view again is merely unchanged.
    EXPECT_EQ(stitcher.ingest(cutFrame(page, 0, 300)), StitchUpdate::unchanged);
    EXPECT_TRUE(stitcher.image() == cutFrame(page, 0, 300));
}

TEST(StitcherTest, RefusesAFrameOfMoreThanTheByteLimit) {
    // 8193 × 4097 pixels fit the side limit but not the 128 MiB limit.
    const PixelFrame huge{8193, 4097, std::vector<uint8_t>(size_t{8193} * 4097 * 4)};
    Stitcher stitcher = captureStitcher();
    // 8193 × 4097 × 4 = 134,266,884 bytes, which is 49,156 more than 128 MiB (134,217,728). The
    // refusal leaves no image behind.
    EXPECT_EQ(stitcher.ingest(huge), StitchUpdate::reachedLimit);
    EXPECT_FALSE(stitcher.hasImage());
}

TEST(StitcherTest, RecoversAfterLostOverlap) {
    const PixelFrame page = makePage(480, 3000, 11);
    // A different seed gives a page that shares no rows with `page`, so this frame cannot overlap.
    const PixelFrame unrelated = cutFrame(makePage(480, 3000, 99), 0, 300);
    struct Case {
        const char* name;
        int64_t nextTop;
        StitchUpdate expected;
    };
    const Case cases[] = {
        {"back at the last stitched frame", 100, StitchUpdate::recovered},
        {"moved on by 20 rows", 120, StitchUpdate::appended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stitcher stitcher = captureStitcher();
        scroll(stitcher, page, {0, 100}, 300);
        // Two lost overlaps in a row must not stop the stitcher from picking up again.
        EXPECT_EQ(stitcher.ingest(unrelated), StitchUpdate::lostOverlap);
        EXPECT_EQ(stitcher.ingest(unrelated), StitchUpdate::lostOverlap);
        // At top 100 the frame equals the last stitched frame, so the result is recovered. At 120
        // it overlaps that frame by 280 rows and appends 20.
        EXPECT_EQ(stitcher.ingest(cutFrame(page, c.nextTop, 300)), c.expected);
        EXPECT_EQ(stitcher.ingest(cutFrame(page, c.nextTop, 300)), StitchUpdate::unchanged);
        EXPECT_TRUE(stitcher.image() == cutFrame(page, 0, c.nextTop + 300));
    }
}

TEST(StitcherTest, RealignsWithTheStitchedImageWhenTheLastFrameNoLongerMatches) {
    // The bottom rows of a still view change (a banner slides in), which refreshes the end of the image but
    // not the last stitched frame. Scrolled on, the banner is too much of a difference for that frame,
    // yet the frame matches the end of the image.
    const PixelFrame page = makePage(400, 2000, 13);
    PixelFrame changedPage = page;
    // Stripes 3 columns wide, every 6 columns, over page rows 380–397. In the view at top 100
    // these are frame rows 280–297, which lie inside the last 256 rows (44 onward).
    for (int64_t x = 0; x < 400; x += 6) {
        fillRect(changedPage, x, 380, x + 3, 398, 0xD02020);
    }
    Stitcher stitcher = captureStitcher();
    scroll(stitcher, page, {0, 100}, 300);
    ASSERT_EQ(stitcher.ingest(cutFrame(changedPage, 100, 300)), StitchUpdate::unchanged);
    EXPECT_EQ(stitcher.ingest(cutFrame(changedPage, 150, 300)), StitchUpdate::appended);
    // The image keeps the striped rows taken in from the still view, not the first frame's rows.
    EXPECT_TRUE(stitcher.image() == cutFrame(changedPage, 0, 450));
}

TEST(StitcherTest, StopsAtThePartHeightLimitAndContinuesInANewPart) {
    const PixelFrame page = makePage(320, 6000, 17);
    const int64_t frameHeight = 300;
    Stitcher stitcher(1000, captureTrailingRows);
    std::vector<int64_t> tops;
    // Thirteen tops, from 0 to 1200 in steps of 100.
    for (int64_t top = 0; top <= 1200; top += 100) {
        tops.push_back(top);
    }
    const std::vector<StitchUpdate> updates = scroll(stitcher, page, tops, frameHeight);
    // Tops 0 … 700 fill exactly 1000 rows; every later frame would pass the limit.
    EXPECT_EQ(updates[7], StitchUpdate::appended);
    // The frame at top 800 would end at row 1100 and is refused. The height stays at the limit.
    EXPECT_EQ(updates[8], StitchUpdate::reachedLimit);
    EXPECT_EQ(stitcher.height(), 1000);

    const PixelFrame pending = cutFrame(page, 800, frameHeight);
    // The part is split on a copy, so the original stays intact if the split is dropped.
    Stitcher next = stitcher;
    const auto part = next.splitPart();
    ASSERT_TRUE(part.has_value());
    // The frame refused at the limit appends to the new part, giving 800 + 300 = 1100 rows
    // overall.
    EXPECT_EQ(next.ingest(pending), StitchUpdate::appended);
    // The copy shares the original's rows but never changes them.
    EXPECT_EQ(stitcher.height(), 1000);
    EXPECT_TRUE(stitcher.image() == cutFrame(page, 0, 1000));

    // The first part and the new part's image together hold every row once.
    const auto rest = next.image();
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(part->height + rest->height, 1100);
    // The widths match, so concatenating the bytes stacks `rest` under `part`.
    PixelFrame joined = *part;
    joined.height += rest->height;
    joined.bytes.insert(joined.bytes.end(), rest->bytes.begin(), rest->bytes.end());
    EXPECT_TRUE(joined == cutFrame(page, 0, 1100));
}

TEST(StitcherTest, CopiesGrowIndependently) {
    const PixelFrame page = makePage(320, 3000, 21);
    Stitcher original = captureStitcher();
    scroll(original, page, {0, 100}, 300);
    // The copy starts with 400 rows, the same as the original.
    Stitcher copy = original;
    scroll(original, page, {200, 300}, 300);
    scroll(copy, page, {150}, 300);
    EXPECT_TRUE(original.image() == cutFrame(page, 0, 600));
    // The original reaches 300 + 300 = 600 rows, and the copy 150 + 300 = 450, each unaffected by
    // the other.
    EXPECT_TRUE(copy.image() == cutFrame(page, 0, 450));
}

TEST(StitcherTest, AFrameTallerThanThePartLimitStillStitches) {
    const PixelFrame page = makePage(200, 1000, 19);
    Stitcher stitcher(100, captureTrailingRows);
    // The first frame is taken whole even though its 300 rows exceed the limit of 100.
    EXPECT_EQ(stitcher.ingest(cutFrame(page, 0, 300)), StitchUpdate::started);
    // The next frame would make 310 rows, so it is refused.
    EXPECT_EQ(stitcher.ingest(cutFrame(page, 10, 300)), StitchUpdate::reachedLimit);
}

TEST(StitcherTest, SplitPartPrefersAQuietSeam) {
    const int64_t frameHeight = 200;
    const int64_t imageHeight = 700;
    // 700 − 200 = 500: with no quiet seam, the cut leaves the last frame's rows to the new part.
    const int64_t defaultCut = imageHeight - frameHeight;
    struct Case {
        const char* name;
        int64_t blankRow; // two identical blank rows start here; negative for none
        int64_t expectedCut;
    };
    const Case cases[] = {
        {"identical rows just above the default cut", defaultCut - 2, defaultCut - 1},
        {"identical rows eleven rows up", defaultCut - 12, defaultCut - 11},
        {"identical rows beyond the search", defaultCut - 40, defaultCut},
        {"no identical neighbouring rows", -1, defaultCut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelFrame page = makePage(256, 1200, 37);
        // Page rows 455–504 each get a colour that differs from their neighbours', so the blank
        // pair is the only pair of identical neighbouring rows.
        for (int64_t y = defaultCut - 45; y < defaultCut + 5; ++y) {
            fillRect(page, 0, y, 256, y + 1, static_cast<uint32_t>(0x102030 + y * 0x010305));
        }
        if (c.blankRow >= 0) {
            fillRect(page, 0, c.blankRow, 256, c.blankRow + 2, 0xFFFFFF);
        }
        Stitcher stitcher = captureStitcher();
        ASSERT_EQ(stitcher.ingest(cutFrame(page, 0, frameHeight)), StitchUpdate::started);
        // Tops 100 to 500 each append 100 rows, reaching 700.
        for (int64_t top = 100; top <= imageHeight - frameHeight; top += 100) {
            ASSERT_EQ(stitcher.ingest(cutFrame(page, top, frameHeight)), StitchUpdate::appended);
        }
        ASSERT_EQ(stitcher.height(), imageHeight);
        const auto part = stitcher.splitPart();
        ASSERT_TRUE(part.has_value());
        EXPECT_EQ(part->height, c.expectedCut);
        EXPECT_TRUE(*part == cutFrame(page, 0, c.expectedCut));
        EXPECT_EQ(stitcher.height(), imageHeight - c.expectedCut);
        EXPECT_TRUE(stitcher.image() == cutFrame(page, c.expectedCut, imageHeight - c.expectedCut));
        // The next frame aligns with the new part at once.
        EXPECT_EQ(stitcher.ingest(cutFrame(page, imageHeight - frameHeight + 50, frameHeight)),
                  StitchUpdate::appended);
    }
}

TEST(StitcherTest, SplitPartNeedsMoreThanOneFrame) {
    const PixelFrame page = makePage(200, 1000, 23);
    Stitcher stitcher = captureStitcher();
    // With no rows yet there is nothing to split.
    EXPECT_FALSE(stitcher.splitPart().has_value());
    stitcher.ingest(cutFrame(page, 0, 300));
    // With one frame, a split would empty the stitcher, so none is made and its height is kept.
    EXPECT_FALSE(stitcher.splitPart().has_value());
    EXPECT_EQ(stitcher.height(), 300);
}

TEST(StitcherTest, TrailingEdgeFollowsChangesOnlyWhenAllowedTo) {
    // A view that stands still while its bottom rows change (a progress line at the bottom).
    const PixelFrame page = makePage(400, 1000, 29);
    PixelFrame changed = cutFrame(page, 0, 300);
    // Rows 296–297 are the third and fourth rows from the bottom. They lie outside a trailing
    // limit of 2 but inside one of 256.
    fillRect(changed, 100, 296, 300, 298, 0x00C000);
    struct Case {
        int64_t maximumTrailingRows;
        PixelFrame expectedImage;
    };
    const Case cases[] = {{2, cutFrame(page, 0, 300)}, {256, changed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximumTrailingRows);
        Stitcher stitcher(Stitcher::maximumPartHeight, c.maximumTrailingRows);
        ASSERT_EQ(stitcher.ingest(cutFrame(page, 0, 300)), StitchUpdate::started);
        EXPECT_EQ(stitcher.ingest(changed), StitchUpdate::unchanged);
        EXPECT_TRUE(stitcher.image() == c.expectedImage);
    }
}

TEST(StitcherTest, KeepsStableMarginsWhenOnlyTheMarginsChange) {
    // A scroll bar thumb in the right margin jumps from the top of the view to its middle while the content
    // scrolls by 50 rows. Rows whose interior is unchanged keep the margin the image already showed.
    const PixelFrame page = makePage(400, 2000, 31);
    PixelFrame first = cutFrame(page, 0, 300);
    // The thumb covers columns 390–397 of page rows 0–59 in the first frame.
    fillRect(first, 390, 0, 398, 60, 0x808080);
    PixelFrame second = cutFrame(page, 50, 300);
    // In the second frame the thumb sits at frame rows 150–209, which are page rows 200–259.
    fillRect(second, 390, 150, 398, 210, 0x808080);

    Stitcher stitcher = captureStitcher();
    ASSERT_EQ(stitcher.ingest(first), StitchUpdate::started);
    // 50 + 300 = 350 rows.
    EXPECT_EQ(stitcher.ingest(second), StitchUpdate::appended);
    EXPECT_EQ(stitcher.height(), 350);
    // Page rows 200 … 249 came in with the thumb beside them; the image shows them as first seen.
    const PixelFrame image = *stitcher.image();
    // Column 394 lies inside the thumb. Rows 200–249 were first stitched from the first frame,
    // without the thumb.
    for (int64_t y = 200; y < 250; ++y) {
        EXPECT_EQ(pixelAt(image, 394, y), pixelAt(page, 394, y)) << "row " << y;
    }
}

} // namespace
