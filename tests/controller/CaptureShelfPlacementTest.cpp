/*
 * Checks the placement rules of CaptureShelfPlacement on a 1920×1080 screen: adjacentFrame puts a
 * bar beside the captured area, fallbackFrame picks the screen corner the area covers least, and
 * place combines them with the wide and compact shelf to give a layout and frame, or nothing when
 * neither shelf fits.
 */
#include <controller/CaptureShelfPlacement.h>

#include <gtest/gtest.h>

using namespace Ferrowind;
using Layout = CaptureShelfPlacement::Layout;

namespace {

const QRectF screen(0, 0, 1920, 1080);
const QSizeF bar(300, 50);

} // namespace

TEST(CaptureShelfPlacementTest, AdjacentFramesPreferBelowThenAboveRightAndLeft) {
    struct Case {
        const char* name;
        QRectF outside;
        std::optional<QRectF> frame;
    };
    // With a gap of 10, below is 600 + 10 = 610, centred as 800 + (400 − 300) / 2 = 850; when
    // below would pass 1080, above is 700 − 10 − 50 = 640; full-height areas go right at 510 or
    // left at 1400 − 10 − 300 = 1090, centred at (1080 − 50) / 2 = 515. A centred x of −100 is
    // clamped to 0.
    const Case cases[] = {
        {"room below", QRectF(800, 300, 400, 300), QRectF(850, 610, 300, 50)},
        {"at the bottom", QRectF(800, 700, 400, 370), QRectF(850, 640, 300, 50)},
        {"full height, room right", QRectF(100, 0, 400, 1080), QRectF(510, 515, 300, 50)},
        {"full height at the right edge", QRectF(1400, 0, 520, 1080), QRectF(1090, 515, 300, 50)},
        {"centred under an area near the left edge, kept inside", QRectF(0, 100, 100, 100),
         QRectF(0, 210, 300, 50)},
        {"the whole screen", screen, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureShelfPlacement::adjacentFrame(bar, c.outside, screen, 10), c.frame);
    }
    // A 299-wide screen cannot hold the 300-wide bar beside the area, so no frame is returned.
    EXPECT_EQ(CaptureShelfPlacement::adjacentFrame(bar, QRectF(0, 0, 10, 10), QRectF(0, 0, 299, 2000), 10),
              std::nullopt);
}

TEST(CaptureShelfPlacementTest, TheFallbackIsTheCornerCoveringLeastAndTiesKeepTheEarlierCorner) {
    struct Case {
        const char* name;
        QRectF outside;
        QRectF frame;
    };
    // Corners are tried bottom-left, bottom-right, top-left, top-right. In the last case the area
    // covers 15000 and 4000 of the bottom corners and 9000 and 80 × 30 = 2400 of the top ones, so
    // top-right wins.
    const Case cases[] = {
        {"covering everything: bottom-left first", screen, QRectF(0, 1030, 300, 50)},
        {"the bottom-left corner taken", QRectF(0, 500, 1000, 580), QRectF(1620, 1030, 300, 50)},
        {"the top-left corner free", QRectF(0, 60, 1920, 1020), QRectF(0, 0, 300, 50)},
        {"least covered at the top right", QRectF(0, 20, 1700, 1060), QRectF(1620, 0, 300, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureShelfPlacement::fallbackFrame(bar, c.outside, screen), c.frame);
    }
}

TEST(CaptureShelfPlacementTest, TheShelfGoesBesideTheAreaWideFirstThenInACornerCompactFirst) {
    const QRectF visible(0, 32, 1920, 1048);
    struct Case {
        const char* name;
        QRectF within;
        QRectF outside;
        std::optional<CaptureShelfPlacement> placement;
    };
    // The expected frames show a 742×60 wide and a 342×120 compact shelf. Wide centres under the
    // area (950 − 371 = 579, 700 + 10 = 710); the right side has 370 columns, enough for compact
    // only, centred at 556 − 60 = 496; 736 + 10 + 60 passes 800, so the gap shrinks to 2. Corners
    // sit 10 in (1080 − 10 − 120 = 950).
    const Case cases[] = {
        {"the middle of a large screen: wide, 10 below", visible, QRectF(600, 200, 700, 500),
         CaptureShelfPlacement{Layout::wide, QRectF(579, 710, 742, 60)}},
        {"a tall area beside room for the compact shelf only", visible, QRectF(0, 32, 1550, 1048),
         CaptureShelfPlacement{Layout::compact, QRectF(1560, 496, 342, 120)}},
        {"a gap of 2 when 10 does not fit", QRectF(0, 0, 1000, 800), QRectF(0, 0, 1000, 736),
         CaptureShelfPlacement{Layout::wide, QRectF(129, 738, 742, 60)}},
        {"the whole screen: a compact corner", visible, visible,
         CaptureShelfPlacement{Layout::compact, QRectF(10, 950, 342, 120)}},
        {"a screen too low for compact: a wide corner", QRectF(0, 0, 800, 100), QRectF(0, 0, 800, 100),
         CaptureShelfPlacement{Layout::wide, QRectF(10, 30, 742, 60)}},
        {"a screen too small for either", QRectF(0, 0, 700, 130), QRectF(0, 0, 700, 130), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptureShelfPlacement::place(c.outside, c.within), c.placement);
    }
}
