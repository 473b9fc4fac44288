// Views that exact row signatures cannot align: fixed bars over the scrolling page, and frames whose pixels
// differ by a level or two between captures.
#include "StitchUpdatePrinter.h"

#include <stitching/Stitcher.h>
#include <support/ScrollingView.h>
#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

/// The tops of a view scrolled in uneven steps with pauses, ending at `last`.
std::vector<int64_t> unevenTops(int64_t last, int64_t largestStep) {
    const int64_t pattern[] = {37, 0, 61, 5, largestStep, 1, 0, 23, largestStep / 2, 90};
    std::vector<int64_t> tops{0};
    for (size_t i = 0; tops.back() < last; ++i) {
        tops.push_back(std::min(last, tops.back() + std::min(largestStep, pattern[i % std::size(pattern)])));
    }
    return tops;
}

struct Stitched {
    std::vector<StitchUpdate> updates;
    PixelFrame image; // every part joined
    int64_t parts = 1;
};

/// Stitches the frames as the frame sink does: at the limit the part is closed on a copy, which then takes
/// the frame that reached it.
Stitched stitch(const ScrollingView& view, const std::vector<int64_t>& tops, int64_t partHeightLimit) {
    Stitched result;
    Stitcher stitcher(partHeightLimit, 256);
    uint32_t capture = 0;
    for (const int64_t top : tops) {
        const PixelFrame frame = view.frameAt(top, ++capture);
        StitchUpdate update = stitcher.ingest(frame);
        if (update == StitchUpdate::reachedLimit) {
            Stitcher next = stitcher;
            const std::optional<PixelFrame> part = next.splitPart();
            EXPECT_TRUE(part.has_value());
            update = part ? next.ingest(frame) : update;
            EXPECT_EQ(update, StitchUpdate::appended) << "the frame that reached the limit, at " << top;
            if (part && update == StitchUpdate::appended) {
                result.image.width = part->width;
                result.image.height += part->height;
                result.image.bytes.insert(result.image.bytes.end(), part->bytes.begin(), part->bytes.end());
                ++result.parts;
                stitcher = std::move(next);
            }
        }
        result.updates.push_back(update);
    }
    const std::optional<PixelFrame> rest = stitcher.image();
    if (rest) {
        result.image.width = rest->width;
        result.image.height += rest->height;
        result.image.bytes.insert(result.image.bytes.end(), rest->bytes.begin(), rest->bytes.end());
    }
    return result;
}

TEST(StitcherTolerantTest, BarsAndNoisyPixelsStitchToThePageWithEachBarOnce) {
    struct Case {
        const char* name;
        int64_t width;
        int64_t frameHeight;
        ViewTraits traits;
        int64_t largestStep;
        int64_t partHeightLimit = Stitcher::maximumPartHeight;
    };
    const Case cases[] = {
        {"header of 60 rows", 640, 400, {60, 0, 0, 0}, 120},
        {"header of 120 rows", 640, 400, {120, 0, 0, 0}, 120},
        {"footer of 90 rows", 640, 400, {0, 90, 0, 0}, 120},
        {"footer taller than the trailing edge", 480, 300, {0, 110, 0, 0}, 60},
        {"header and footer", 800, 480, {80, 100, 0, 0}, 120},
        {"header with a shadow", 640, 400, {100, 0, 6, 0}, 120},
        {"header and footer with shadows", 640, 500, {64, 72, 8, 0}, 140},
        {"large steps under a tall header", 600, 600, {120, 0, 4, 0}, 300},
        {"noise of one level", 640, 400, {0, 0, 0, 1}, 120},
        {"noise of two levels", 800, 360, {0, 0, 0, 2}, 100},
        {"noise under bars with shadows", 640, 480, {70, 90, 6, 2}, 120},
        {"noise across parts", 640, 400, {0, 0, 0, 2}, 120, 1100},
        {"bars across parts", 640, 400, {90, 60, 4, 0}, 120, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScrollingView view(makePage(c.width, 3000, 43), c.frameHeight, c.traits);
        const std::vector<int64_t> tops = unevenTops(std::min<int64_t>(view.lastTop(), 1700), c.largestStep);
        const Stitched stitched = stitch(view, tops, c.partHeightLimit);
        for (size_t i = 1; i < tops.size(); ++i) {
            const StitchUpdate expected =
                tops[i] > tops[i - 1] ? StitchUpdate::appended : StitchUpdate::unchanged;
            EXPECT_EQ(stitched.updates[i], expected) << "frame " << i << " at top " << tops[i];
        }
        EXPECT_EQ(stitched.parts > 1, c.partHeightLimit < Stitcher::maximumPartHeight);
        const PixelFrame expected = view.expectedImage(tops.back());
        EXPECT_EQ(stitched.image.height, expected.height);
        EXPECT_TRUE(nearlyEqual(stitched.image, expected, c.traits.noise));
    }
}

TEST(StitcherTolerantTest, ScrollingBackUnderBarsChangesNothing) {
    const ScrollingView view(makePage(640, 3000, 47), 400, {90, 90, 0, 2});
    Stitcher stitcher(Stitcher::maximumPartHeight, 256);
    ASSERT_EQ(stitcher.ingest(view.frameAt(0, 1)), StitchUpdate::started);
    EXPECT_EQ(stitcher.ingest(view.frameAt(100, 2)), StitchUpdate::appended);
    EXPECT_EQ(stitcher.ingest(view.frameAt(40, 3)), StitchUpdate::unchanged);
    EXPECT_EQ(stitcher.ingest(view.frameAt(100, 4)), StitchUpdate::unchanged);
    EXPECT_EQ(stitcher.ingest(view.frameAt(150, 5)), StitchUpdate::appended);
    EXPECT_TRUE(nearlyEqual(*stitcher.image(), view.expectedImage(150), 2));
}

TEST(StitcherTolerantTest, WhatCannotBeToldApartIsNotGuessed) {
    struct Case {
        const char* name;
        PixelFrame page;
        int64_t step;
    };
    const Case cases[] = {
        // Between two bars, nothing but background moves: any distance would fit.
        {"a blank stretch", makeBlankPage(640, 3000, 0xFAFAFA), 40},
        // Every 50 rows the page repeats itself: 50 and 100 rows fit equally.
        {"a periodic page", makeStripedPage(640, 3000, 50), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScrollingView view(c.page, 400, {80, 60, 0, 2});
        Stitcher stitcher(Stitcher::maximumPartHeight, 256);
        ASSERT_EQ(stitcher.ingest(view.frameAt(0, 1)), StitchUpdate::started);
        const StitchUpdate update = stitcher.ingest(view.frameAt(c.step, 2));
        EXPECT_TRUE(update == StitchUpdate::lostOverlap || update == StitchUpdate::unchanged)
            << stitchUpdateName(update);
        EXPECT_EQ(stitcher.height(), 400);
    }
}

} // namespace

namespace {

/// A page with a tall empty region between two halves of text.
PixelFrame pageWithBlankStretch(int64_t width, int64_t blankRows) {
    return makePageWithBlankStretch(width, 1600, blankRows, 53);
}

TEST(StitcherTolerantTest, BlankStretchesFollowTheExpectedDistance) {
    // As the frame sink would keep it: the distance of the scroll events whose frames have arrived, less
    // what was appended since. A frame from before a scroll took effect comes without that scroll's
    // distance: a blank frame cannot show whether it moved.
    struct Case {
        const char* name;
        int64_t blankRows;
        ViewTraits traits;
        int64_t step;
    };
    const Case cases[] = {
        {"shorter than the view", 240, {0, 0, 0, 0}, 40},
        {"several views tall", 1000, {0, 0, 0, 0}, 80},
        {"under bars, noisy", 1000, {70, 50, 0, 2}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScrollingView view(pageWithBlankStretch(480, c.blankRows), 400, c.traits);
        Stitcher stitcher(Stitcher::maximumPartHeight, 256);
        ASSERT_EQ(stitcher.ingest(view.frameAt(0, 0)), StitchUpdate::started);
        int64_t expected = 0;
        uint32_t capture = 0;
        const auto deliver = [&](int64_t top) {
            const int64_t before = stitcher.height();
            const StitchUpdate update = stitcher.ingest(view.frameAt(top, ++capture), expected);
            EXPECT_NE(update, StitchUpdate::lostOverlap) << "at top " << top;
            expected -= stitcher.height() - before;
        };
        int64_t top = 0;
        for (int64_t scrolls = 0; top + c.step <= view.lastTop(); ++scrolls) {
            if (scrolls % 3 == 0) {
                deliver(top); // a frame from before the scroll
            }
            top += c.step;
            expected += c.step;
            deliver(top);
        }
        EXPECT_EQ(expected, 0);
        EXPECT_EQ(stitcher.unconfirmedRows(), 0) << "the text after the stretch confirmed it";
        EXPECT_TRUE(nearlyEqual(*stitcher.image(), view.expectedImage(top), c.traits.noise));
    }
}

TEST(StitcherTolerantTest, RowsPlacedByTheExpectedDistanceAloneStayUnconfirmedUntilContentMoves) {
    // A page that ends in a tall empty region: events still expect the view to move after it stopped.
    const PixelFrame page = makePageWithBlankStretch(480, 1200, 1200, 61);
    const PixelFrame ending = cutFrame(page, 0, 600 + 1200);
    const ScrollingView view(ending, 400, {});
    Stitcher stitcher(Stitcher::maximumPartHeight, 256);
    ASSERT_EQ(stitcher.ingest(view.frameAt(0)), StitchUpdate::started);
    int64_t top = 0;
    for (; top + 50 <= 500; top += 50) {
        ASSERT_EQ(stitcher.ingest(view.frameAt(top + 50), 50), StitchUpdate::appended);
    }
    EXPECT_EQ(stitcher.unconfirmedRows(), 0);
    // From 600 on each frame is all background: placed by the expectation, confirmed by nothing.
    for (top = 550; top <= 900; top += 50) {
        ASSERT_EQ(stitcher.ingest(view.frameAt(top), 50), StitchUpdate::appended) << top;
    }
    EXPECT_EQ(stitcher.unconfirmedRows(), 350);
    EXPECT_TRUE(nearlyEqual(*stitcher.image(), view.expectedImage(900), 0));
}

TEST(StitcherTolerantTest, ALostOverlapTellsWhetherTheViewShowedNothing) {
    struct Case {
        const char* name;
        int64_t jumpTo; // from the top of the page, with frames of 400 rows
        bool blank;
    };
    // The page: 800 rows of text, 1000 blank rows, 800 rows of text.
    const Case cases[] = {
        {"into the blank stretch", 900, true},
        {"over it into text", 1900, false},
        {"within text, too far to overlap", 500, false},
    };
    const ScrollingView view(pageWithBlankStretch(480, 1000), 400, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stitcher stitcher(Stitcher::maximumPartHeight, 256);
        ASSERT_EQ(stitcher.ingest(view.frameAt(0)), StitchUpdate::started);
        ASSERT_EQ(stitcher.ingest(view.frameAt(c.jumpTo)), StitchUpdate::lostOverlap);
        EXPECT_EQ(stitcher.lostInBlankView(), c.blank);
    }
}

TEST(StitcherTolerantTest, WithoutAnExpectedDistanceABlankStretchIsReportedNotGuessed) {
    const ScrollingView view(pageWithBlankStretch(480, 1000), 400, {});
    Stitcher stitcher(Stitcher::maximumPartHeight, 256);
    bool lost = false;
    int64_t top = 0;
    for (; top <= view.lastTop(); top += 80) {
        lost = stitcher.ingest(view.frameAt(top)) == StitchUpdate::lostOverlap || lost;
    }
    EXPECT_TRUE(lost);
    // What was stitched is the page as far as it could be followed, not a page with rows left out.
    const PixelFrame image = *stitcher.image();
    EXPECT_LT(image.height, view.page().height);
    EXPECT_TRUE(image == cutFrame(view.page(), 0, image.height));
}

TEST(StitcherTolerantTest, AnExpectedDistanceNeverOverridesContent) {
    const ScrollingView view(makePage(480, 3000, 59), 400, {0, 0, 0, 1});
    Stitcher stitcher(Stitcher::maximumPartHeight, 256);
    ASSERT_EQ(stitcher.ingest(view.frameAt(0, 1)), StitchUpdate::started);
    EXPECT_EQ(stitcher.ingest(view.frameAt(0, 2), 90), StitchUpdate::unchanged);
    EXPECT_EQ(stitcher.ingest(view.frameAt(50, 3), 90), StitchUpdate::appended);
    EXPECT_EQ(stitcher.height(), 450);
    EXPECT_TRUE(nearlyEqual(*stitcher.image(), view.expectedImage(50), 1));
}

} // namespace
