/*
 * Checks AreaSelection, the model behind dragging out a capture rectangle on a screen measured in
 * points. It takes a scale of pixels per point and a minimum side. press, drag and release draw a
 * new rectangle, move the current one when pressed inside it, or resize it from one of its
 * handles. Points snap to whole pixels and stay on screen. The tests also cover nudging by arrow
 * keys, the size text, and where the hint bar and the live measurement are placed.
 */
#include <controller/AreaSelection.h>

#include <gtest/gtest.h>

#include <QLocale>

using namespace Ferrowind;

namespace {

const QRectF screen(0, 0, 1440, 900);

/// A selection with one rectangle drawn from `from` to `to`.
AreaSelection drawn(QPointF from, QPointF to, double minimumSide = 32, double scale = 2) {
    // The helper goes through a whole gesture, with a drag at the midpoint, just as a pointer
    // would.
    AreaSelection selection(screen, minimumSide, scale);
    selection.press(from);
    selection.drag((from + to) / 2);
    selection.release(to);
    return selection;
}

} // namespace

TEST(AreaSelectionTest, DrawingSpansThePressAndThePointerSnappedToPixelsAndKeptOnScreen) {
    AreaSelection selection(screen, 1, 2);
    // At scale 2 a pixel is half a point. So 300.2 snaps to 300, 400.3 to 400.5 and 100.76 to 101,
    // while 120 is already whole.
    selection.press(QPointF(300.2, 400.3));
    selection.drag(QPointF(100.76, 120));
    EXPECT_TRUE(selection.isDragging());
    EXPECT_EQ(selection.selection(), QRectF(QPointF(101, 120), QPointF(300, 400.5)));
    // The release point lies off screen and is held to x 0 and y 900.
    selection.release(QPointF(-50, 2000));
    EXPECT_FALSE(selection.isDragging());
    EXPECT_EQ(selection.selection(), QRectF(QPointF(0, 400.5), QPointF(300, 900)));
}

TEST(AreaSelectionTest, AReleasedRectangleBelowTheMinimumBringsThePreviousSelectionBack) {
    struct Case {
        const char* name;
        double minimumSide;
        QPointF to;
        bool tooSmall;
    };
    // With a minimum of 32, a rectangle from (100, 100) to (131.5, 300) is 31.5 wide and too
    // small. One to (132, 132) is exactly 32 × 32 and kept. With a minimum of 1, a 1 × 1 rectangle
    // is kept and a click of 0 × 0 is not.
    const Case cases[] = {
        {"scrolling at scale 2: 32 points", 32, QPointF(131.5, 300), true},
        {"scrolling at scale 2: exactly 32 points", 32, QPointF(132, 132), false},
        {"too low", 32, QPointF(300, 131.5), true},
        {"still: one point", 1, QPointF(101, 101), false},
        {"still: a click", 1, QPointF(100, 100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaSelection selection = drawn(QPointF(500, 500), QPointF(700, 700), c.minimumSide);
        const QRectF previous = selection.selection();
        selection.press(QPointF(100, 100));
        // A press outside the current rectangle starts a new one, so nothing is selected until
        // release.
        EXPECT_TRUE(selection.isEmpty());
        EXPECT_EQ(selection.release(c.to), c.tooSmall);
        EXPECT_EQ(selection.selection(), c.tooSmall ? previous : QRectF(QPointF(100, 100), c.to));
    }
    // With no earlier rectangle to bring back, a rectangle that is too small leaves the selection
    // empty.
    AreaSelection first(screen, 32, 2);
    first.press(QPointF(10, 10));
    EXPECT_TRUE(first.release(QPointF(20, 20)));
    EXPECT_TRUE(first.isEmpty());
}

TEST(AreaSelectionTest, APressInsideMovesWithoutResizingAndNeverOffScreen) {
    AreaSelection selection = drawn(QPointF(100, 100), QPointF(300, 250));
    // Dragging by (+60, −50) moves the rectangle from (100, 100) to (160, 50) and keeps its 200 ×
    // 150 size. The far-off release is held to x 0 and y 900 − 150 = 750.
    selection.press(QPointF(200, 200));
    selection.drag(QPointF(260, 150));
    EXPECT_EQ(selection.selection(), QRectF(160, 50, 200, 150));
    selection.release(QPointF(-500, 5000));
    EXPECT_EQ(selection.selection(), QRectF(0, 750, 200, 150));
}

TEST(AreaSelectionTest, HandlesResizeTheirSidesAndStopAtTheMinimumFromTheOppositeSide) {
    struct Case {
        const char* name;
        QPointF handle;
        QPointF to;
        QRectF result;
    };
    // A corner dragged past its opposite corner stops 32 points short of it. The top-left handle
    // ends at 300 − 32 = 268 and 250 − 32 = 218. A side handle changes only its own side: the top
    // to 40 leaves a height of 250 − 40 = 210. The bottom dragged off screen stops at 900, which
    // gives a height of 800.
    const Case cases[] = {
        {"bottom-right corner outwards", QPointF(300, 250), QPointF(400, 300), QRectF(100, 100, 300, 200)},
        {"bottom-right corner past the top-left", QPointF(300, 250), QPointF(0, 0), QRectF(100, 100, 32, 32)},
        {"top-left corner past the bottom-right", QPointF(100, 100), QPointF(900, 800),
         QRectF(268, 218, 32, 32)},
        {"left side off screen", QPointF(100, 175), QPointF(-80, 400), QRectF(0, 100, 300, 150)},
        {"top side only", QPointF(200, 100), QPointF(999, 40), QRectF(100, 40, 200, 210)},
        {"bottom side off screen", QPointF(200, 250), QPointF(200, 2000), QRectF(100, 100, 200, 800)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaSelection selection = drawn(QPointF(100, 100), QPointF(300, 250));
        // A press 3 points from the handle's centre must still grab the handle.
        selection.press(c.handle + QPointF(3, -3)); // within the handle's square
        // release reports too small only for a new rectangle, and a resize never counts as one.
        EXPECT_FALSE(selection.release(c.to + QPointF(3, -3)));
        EXPECT_EQ(selection.selection(), c.result);
    }
}

TEST(AreaSelectionTest, HandlesAreCornersThenSides) {
    const AreaSelection selection = drawn(QPointF(100, 100), QPointF(300, 250));
    using E = AreaSelection::Edge;
    // The four corners come first, top-left, top-right, bottom-left and bottom-right, then the
    // left, right, top and bottom sides at their midpoints: (100 + 250) / 2 = 175 and (100 + 300)
    // / 2 = 200.
    const std::vector<AreaSelection::Handle> expected = {
        {E::minX | E::minY, QPointF(100, 100)}, {E::maxX | E::minY, QPointF(300, 100)},
        {E::minX | E::maxY, QPointF(100, 250)}, {E::maxX | E::maxY, QPointF(300, 250)},
        {E::minX, QPointF(100, 175)},           {E::maxX, QPointF(300, 175)},
        {E::minY, QPointF(200, 100)},           {E::maxY, QPointF(200, 250)},
    };
    EXPECT_EQ(selection.handles(), expected);
    // Without a rectangle there are no handles.
    EXPECT_TRUE(AreaSelection(screen, 1, 1).handles().empty());
}

TEST(AreaSelectionTest, ArrowKeysMoveByWholePixelsUpToTheEdge) {
    AreaSelection selection = drawn(QPointF(100, 100), QPointF(300, 250));
    // At scale 2 one pixel is 0.5 points, so nudge(1, 0) moves 0.5 and nudge(0, −10) moves 5. A
    // hundred more steps up stop at y 0 with the size kept.
    selection.nudge(1, 0);
    EXPECT_EQ(selection.selection().topLeft(), QPointF(100.5, 100));
    selection.nudge(0, -10);
    EXPECT_EQ(selection.selection().topLeft(), QPointF(100.5, 95));
    for (int step = 0; step < 100; ++step) {
        selection.nudge(0, -10);
    }
    EXPECT_EQ(selection.selection(), QRectF(100.5, 0, 200, 150));

    AreaSelection empty(screen, 1, 2);
    empty.nudge(1, 1);
    EXPECT_TRUE(empty.isEmpty());
    // The press outside starts a new gesture and clears the selection, and a nudge during a
    // gesture changes nothing.
    selection.press(QPointF(600, 600));
    selection.nudge(10, 0);
    EXPECT_TRUE(selection.isEmpty()); // nothing moves during a gesture
}

TEST(AreaSelectionTest, TheSizeCountsWholePixelsWithGroupedDigits) {
    // US English groups digits with a comma. The default locale is set back to C afterwards so
    // that other tests are unaffected.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // At scale 2 the edges 10.3 and 110.7 become pixels 20.6 and 221.4, which hold 200 whole
    // pixels. A height of 40 points becomes 80 pixels.
    EXPECT_EQ(AreaSelection::pixelSize(QRectF(QPointF(10.3, 0), QPointF(110.7, 40)), screen, 2),
              QSize(200, 80));
    // At scale 1, x from 1450.2 to 1550.2 holds pixels 1451 through 1549, which is 99. y from 20.5
    // to 50.5 holds 21 through 49, which is 29.
    EXPECT_EQ(AreaSelection::pixelSize(QRectF(1450.2, 20.5, 100, 30), QRectF(1440, 0, 1920, 1080), 1),
              QSize(99, 29));
    // A width of 617 points at scale 2 is 1234 pixels, shown grouped as 1,234.
    EXPECT_EQ(AreaSelection::measure(QRectF(0, 0, 617, 40), screen, 2), QStringLiteral("1,234 × 80 px"));
    QLocale::setDefault(QLocale::c());
}

TEST(AreaSelectionTest, TheHintBarIsCentredAtTheTopWithoutASelectionAndBesideOneOtherwise) {
    const QRectF visible(0, 32, 1440, 868);
    AreaSelection selection(screen, 1, 1);
    // With no selection the 370-wide bar is centred: (1440 − 370) / 2 = 535, and its y is 26 below
    // the visible top at 32. On a 300-wide area it narrows to 280 to keep margins of 10.
    EXPECT_EQ(selection.hintFrame(visible), QRectF(535, 58, 370, 48));
    EXPECT_EQ(selection.hintFrame(QRectF(0, 0, 300, 500)), QRectF(10, 26, 280, 48));

    struct Case {
        const char* name;
        QRectF drawn;
        QRectF hint;
    };
    // Next to a selection the bar is 334 wide. Below: centred at 400 + 200 − 167 = 433, at y 500 +
    // 10. Above, when there is no room below: 600 − 10 − 48 = 542. Right of a full-height
    // selection: 600 + 10, centred at 32 + (868 − 48) / 2 = 442. Left: 840 − 10 − 334 = 496. Full
    // screen: inside the bottom-left corner at 900 − 10 − 48 = 842.
    const Case cases[] = {
        {"below", QRectF(400, 200, 400, 300), QRectF(433, 510, 334, 48)},
        {"above", QRectF(400, 600, 400, 280), QRectF(433, 542, 334, 48)},
        {"right", QRectF(0, 32, 600, 868), QRectF(610, 442, 334, 48)},
        {"left", QRectF(840, 32, 600, 868), QRectF(496, 442, 334, 48)},
        {"a corner", screen, QRectF(10, 842, 334, 48)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaSelection s = drawn(c.drawn.topLeft(), c.drawn.bottomRight(), 1, 1);
        EXPECT_EQ(s.hintFrame(visible), c.hint);
    }
}

TEST(AreaSelectionTest, TheLiveMeasurementSitsAboveTheSelectionOrInsideItsTop) {
    const QSizeF text(90, 16);
    // The text is centred above the selection: 100 + 150 − 45 = 205, and 200 − 10 − 16 = 174.
    EXPECT_EQ(drawn(QPointF(100, 200), QPointF(400, 400)).measurementOrigin(text), QPointF(205, 174));
    // Too close to the top for the text to sit above, so it goes inside the selection at 20 + 10.
    EXPECT_EQ(drawn(QPointF(100, 20), QPointF(400, 400)).measurementOrigin(text), QPointF(205, 30));
    // A centred x of 20 − 45 would leave the screen, so it is held 10 in from the edge.
    EXPECT_EQ(drawn(QPointF(0, 0), QPointF(40, 40)).measurementOrigin(text), QPointF(10, 10));
    // Near the bottom-right corner, x is held at 1440 − 10 − 90 = 1340, and the text sits above at
    // 880 − 10 − 16 = 854.
    EXPECT_EQ(drawn(QPointF(1400, 880), QPointF(1440, 900), 1).measurementOrigin(text), QPointF(1340, 854));
}
