#include <app/workspace/ScreenshotTextPlacements.h>
#include <app/workspace/ScreenshotTextSelectionView.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

using Lines = std::vector<ScreenshotText::Line>;
using Position = ScreenshotTextPlacements::Position;

// Confidence is fixed at 0.9 and both optional fields are left empty, so only the text and bounds
// vary between lines.
ScreenshotText::Line line(const QString& value, const QRectF& bounds) {
    return {value, bounds, 0.9f, std::nullopt, std::nullopt};
}

/// Two columns as the recognizer orders them: the left column's three lines, then the right column's two.
/// An empty line and one without bounds sit between them and cannot be selected.
const Lines twoColumns = {
    line(QStringLiteral("Left one"), QRectF(10, 10, 160, 20)),
    line(QStringLiteral("Left two"), QRectF(10, 40, 160, 20)),
    line(QStringLiteral("Left three"), QRectF(10, 70, 200, 20)),
    line(QString(), QRectF(10, 100, 50, 20)),
    line(QStringLiteral("nowhere"), QRectF()),
    line(QStringLiteral("Right one"), QRectF(300, 10, 180, 20)),
    line(QStringLiteral("Right two, and more"), QRectF(300, 40, 300, 20)),
};

TEST(ScreenshotTextPlacementsTest, OnlyLinesWithTextAndBoundsCanBeSelected) {
    const ScreenshotTextPlacements placements(twoColumns);
    ASSERT_EQ(placements.placements().size(), 5u);
    EXPECT_EQ(placements.placementOfLine(2), 2);
    EXPECT_EQ(placements.placementOfLine(3), std::nullopt);
    EXPECT_EQ(placements.placementOfLine(4), std::nullopt);
    EXPECT_EQ(placements.placementOfLine(5), 3);
}

TEST(ScreenshotTextPlacementsTest, CaretsSpreadTheTextAcrossItsBoundsInOrder) {
    const ScreenshotTextPlacements placements(twoColumns);
    const auto& first = placements.placements().front();
    // "Left one" has 8 characters and spans x 10 to 170. Caret 0 sits on the left edge, caret 8 on
    // the right edge, and the carets in between strictly increase.
    EXPECT_DOUBLE_EQ(first.caretX(0), 10.0);
    EXPECT_NEAR(first.caretX(first.text().size()), 170.0, 1e-6);
    // Each caret from 1 to the end is compared with the one before it, and its x, moved 0.1 to the
    // left, must map back to the same offset.
    for (qsizetype offset = 1; offset <= first.text().size(); ++offset) {
        EXPECT_GT(first.caretX(offset), first.caretX(offset - 1)) << offset;
        // A point just right of a caret finds that caret again.
        EXPECT_EQ(first.offset(first.caretX(offset) - 0.1, false), offset);
    }
}

TEST(ScreenshotTextPlacementsTest, APressFindsALineOnlyOnItOrCloseByButADragReachesTheNearest) {
    const ScreenshotTextPlacements placements(twoColumns);
    const struct Case {
        const char* name;
        QPointF point;
        bool allowOutsideText;
        std::optional<Position> expected;
    } cases[] = {
        {"at the start of a line", {10, 20}, false, Position{0, 0}},
        {"10 % of the height below", {11, 32}, false, Position{0, 0}},
        {"25 % of the height below", {20, 35}, false, std::nullopt},
        {"between the columns", {240, 20}, false, std::nullopt},
        {"right of the last line, dragging", {900, 45}, true, Position{4, 19}},
        {"beyond the last line, dragging", {10, 400}, true, Position{2, 0}},
        {"left of the right column, dragging", {280, 15}, true, Position{3, 0}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto position = placements.position(testCase.point, testCase.allowOutsideText, false);
        // The expected and actual results must agree on whether a position was found at all before
        // their values are compared.
        ASSERT_EQ(position.has_value(), testCase.expected.has_value());
        if (position) {
            EXPECT_EQ(*position, *testCase.expected);
        }
    }
}

TEST(ScreenshotTextPlacementsTest, SelectedTextFollowsTheReadingOrder) {
    const ScreenshotTextPlacements placements(twoColumns);
    const struct Case {
        const char* name;
        Position from;
        Position to;
        QString text;
    } cases[] = {
        {"part of one line", {0, 5}, {0, 8}, QStringLiteral("one")},
        {"three lines", {0, 5}, {2, 4}, QStringLiteral("one\nLeft two\nLeft")},
        {"down the left column into the right one",
         {1, 0},
         {3, 5},
         QStringLiteral("Left two\nLeft three\nRight")},
        {"backwards", {2, 4}, {0, 5}, QStringLiteral("one\nLeft two\nLeft")},
        {"to the end of the last line", {4, 11}, {4, 19}, QStringLiteral("and more")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // In the backwards case, min picks {0, 5} over {2, 4}, so positions compare by placement
        // first and by offset second.
        const Position start = std::min(testCase.from, testCase.to);
        const Position end = std::max(testCase.from, testCase.to);
        EXPECT_EQ(placements.text(start, end), testCase.text);
        // Each placement from start to end, inclusive, gets one rectangle. For example, {1, 0} to
        // {3, 5} yields three.
        EXPECT_EQ(placements.rangeRects(start, end).size(),
                  static_cast<std::size_t>(end.placement - start.placement + 1));
    }
}

TEST(ScreenshotTextPlacementsTest, ADoubleClickTakesAWordOrASingleMark) {
    const ScreenshotTextPlacements placements(twoColumns);
    // The character offsets are R0, t6, w7, o8, the comma at 9, the space at 10, "and" at 11 to
    // 13, and "more" at 15 to 18.
    const auto& line = placements.placements()[4]; // "Right two, and more"
    const struct Case {
        const char* name;
        qsizetype offset;
        QString selected;
    } cases[] = {
        {"inside a word", 7, QStringLiteral("two")},
        {"on a comma", 9, QStringLiteral(",")},
        {"on a space", 10, QStringLiteral(" ")},
        {"past the end", 40, QStringLiteral("more")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // An offset past the end, such as 40, falls back to the last word.
        const auto [start, end] = placements.wordRange(Position{4, testCase.offset});
        EXPECT_EQ(line.text().mid(start.offset, end.offset - start.offset), testCase.selected);
    }
}

TEST(ScreenshotTextPlacementsTest, MatchPiecesBeyondTheirLineAreNotDrawn) {
    const ScreenshotTextPlacements placements(twoColumns);
    ScreenshotTextMatch match;
    // Only the first fragment is drawn. Its 5 and 3 select "one" in "Left one".
    match.fragments = {{0, 5, 3}, {1, 5, 30}, {3, 0, 2}};
    const std::vector<QRectF> rects = placements.matchRects(match);
    ASSERT_EQ(rects.size(), 1u);
    // The drawn rectangle ends at the line's right edge of 170 and keeps the line's top and
    // height.
    EXPECT_NEAR(rects.front().right(), 170.0, 1e-6);
    EXPECT_EQ(rects.front().top(), 10.0);
    EXPECT_EQ(rects.front().height(), 20.0);

    // A range that runs past the text gives the whole line bounds. A range from 0 to 4 starts at
    // the left edge of 10 and stops short of the right edge.
    EXPECT_EQ(ScreenshotTextPlacements::matchBounds(5, 30, twoColumns[1]), twoColumns[1].bounds);
    EXPECT_EQ(ScreenshotTextPlacements::matchBounds(0, 4, twoColumns[1]).left(), 10.0);
    EXPECT_LT(ScreenshotTextPlacements::matchBounds(0, 4, twoColumns[1]).right(), 170.0);
}

/// The layer over an image of 640 × 200 pixels shown at half size, as on a display at scale 2.
class ScreenshotTextSelectionViewTest : public ::testing::Test {
protected:
    // A 320 × 100 view over a 640 × 200 image halves every image coordinate. The view is shown and
    // events are processed so it is laid out before any simulated input arrives.
    ScreenshotTextSelectionViewTest() {
        m_view.resize(320, 100);
        m_view.configure(twoColumns, QSize(640, 200));
        m_view.show();
        QApplication::processEvents();
    }

    /// The view point over image point (x, y).
    QPoint at(double x, double y) const { return m_view.toView(QPointF(x, y)).toPoint(); }

    ScreenshotTextSelectionView m_view;
};

// The press at (11, 20) lands at the start of "Left one". The move to (230, 78) is right of "Left
// three", which ends at x 210, but within its height of y 70 to 90, so the selection runs to that
// line's end.
TEST_F(ScreenshotTextSelectionViewTest, ADragSelectsAcrossLinesAndCtrlCCopiesIt) {
    QSignalSpy reports(&m_view, &ScreenshotTextSelectionView::selectionChanged);
    QTest::mousePress(&m_view, Qt::LeftButton, {}, at(11, 20));
    QTest::mouseMove(&m_view, at(230, 78));
    EXPECT_EQ(m_view.selectedText(), QStringLiteral("Left one\nLeft two\nLeft three"));
    const auto whileDragging = reports.count();
    QTest::mouseRelease(&m_view, Qt::LeftButton, {}, at(230, 78));
    // Moves during the drag may or may not report. The release must add exactly one report.
    EXPECT_EQ(reports.count(), whileDragging + 1) << "the selection is told once the drag ends";
    // The signal carries the selection as an optional string, and it must equal what selectedText
    // returns.
    EXPECT_EQ(reports.back().front().value<std::optional<QString>>(), m_view.selectedText());

    QTest::keyClick(&m_view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Left one\nLeft two\nLeft three"));
}

TEST_F(ScreenshotTextSelectionViewTest, ShiftExtendsAndAPressBesideTheTextClears) {
    QTest::mouseClick(&m_view, Qt::LeftButton, {}, at(11, 20));
    // The shift-click at (599, 50) lands in "Right two, and more", which spans x 300 to 600. That
    // extends the selection from {0, 0} across all five placements.
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::ShiftModifier, at(599, 50));
    EXPECT_EQ(m_view.selectedText()->split(QLatin1Char('\n')).size(), 5);
    // The point (240, 150) is between the columns and below all text. A plain press there drops
    // the selection.
    QTest::mouseClick(&m_view, Qt::LeftButton, {}, at(240, 150));
    EXPECT_EQ(m_view.selectedText(), std::nullopt);
}

TEST_F(ScreenshotTextSelectionViewTest, CtrlASelectsEverythingAndNewLinesDropTheSelection) {
    QTest::mouseClick(&m_view, Qt::LeftButton, {}, at(11, 20));
    QTest::keyClick(&m_view, Qt::Key_A, Qt::ControlModifier);
    // Select-all joins every placement in order with newlines. The unselectable empty and
    // boundless lines are left out.
    EXPECT_EQ(m_view.selectedText(),
              QStringLiteral("Left one\nLeft two\nLeft three\nRight one\nRight two, and more"));
    // Reconfiguring with new lines clears the selection even though the first line is unchanged.
    m_view.configure({twoColumns.front()}, QSize(640, 200));
    EXPECT_EQ(m_view.selectedText(), std::nullopt);
}

// Away from text, a move of 3 view points does not start an image drag, but a move of 4 does.
TEST_F(ScreenshotTextSelectionViewTest, ThePressBesideTheTextDragsTheImageOnlyAfterFourPoints) {
    QSignalSpy drags(&m_view, &ScreenshotTextSelectionView::imageDragRequested);
    const QPoint start = at(240, 150);
    QTest::mousePress(&m_view, Qt::LeftButton, {}, start);
    QTest::mouseMove(&m_view, start + QPoint(3, 0));
    EXPECT_EQ(drags.count(), 0);
    QTest::mouseMove(&m_view, start + QPoint(4, 0));
    EXPECT_EQ(drags.count(), 1);
    QTest::mouseRelease(&m_view, Qt::LeftButton, {}, start + QPoint(4, 0));

    // With Alt held the image is dragged even from the text.
    QTest::mousePress(&m_view, Qt::LeftButton, Qt::AltModifier, at(20, 20));
    QTest::mouseMove(&m_view, at(20, 20) + QPoint(0, 6));
    EXPECT_EQ(drags.count(), 2);
    EXPECT_EQ(m_view.selectedText(), std::nullopt);
    QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::AltModifier, at(20, 20) + QPoint(0, 6));
}

} // namespace
