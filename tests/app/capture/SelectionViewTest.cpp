/*
 * Tests a single screen's selection view: a drag creates a rectangle, the hint bar shows the
 * instruction or the size, Return confirms and Escape cancels. The fixture builds one 800 × 600
 * view whose visible area starts 30 pixels down and whose minimum side is 64, and it counts the
 * onSelected, onCancel and onInteraction callbacks. The locale is set to US English while the view
 * exists so the size text is formatted predictably.
 */
#include <app/capture/CaptureHint.h>
#include <app/capture/SelectionView.h>

#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>

using namespace Ferrowind;

namespace {

/// One screen's selection view, with what its callbacks received.
class SelectionViewTest : public ::testing::Test {
protected:
    SelectionViewTest() {
        // The size text depends on the default locale; the destructor puts the C locale back so
        // other tests are not affected.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SelectionView::Options options;
        options.screenFrame = QRect(0, 0, 800, 600);
        // The top 30 pixels are outside the visible area, so the hint bar is placed relative to y
        // = 30 rather than the screen's top edge.
        options.visibleArea = QRect(0, 30, 800, 570);
        options.minimumSide = 64;
        options.instruction = "Drag to select an area inside one window";
        m_view = std::make_unique<SelectionView>(options);
        m_view->onSelected = [this](const QRectF& rect) { m_selected.push_back(rect); };
        m_view->onCancel = [this] { ++m_cancels; };
        m_view->onInteraction = [this] { ++m_interactions; };
        m_view->show();
    }
    ~SelectionViewTest() override { QLocale::setDefault(QLocale::c()); }

    void drag(QPoint from, QPoint to) {
        QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, from);
        // A move to the midpoint comes before the end point, so the view sees a real drag rather
        // than a jump.
        QTest::mouseMove(m_view.get(), (from + to) / 2);
        QTest::mouseMove(m_view.get(), to);
        QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, to);
    }

    /// The hint bar is centred at `top`, 48 high and at least `width` wide (wider when the font needs it).
    void expectHint(QPointF top, int width) {
        const QRect hint = m_view->hint().geometry();
        EXPECT_EQ(hint.top(), top.y());
        EXPECT_EQ(hint.height(), 48);
        // The centre is compared within one pixel because half of an odd width is not a whole
        // pixel.
        EXPECT_NEAR(hint.x() + hint.width() / 2.0, top.x(), 1);
        EXPECT_GE(hint.width(), width);
    }

    std::unique_ptr<SelectionView> m_view;
    std::vector<QRectF> m_selected;
    int m_cancels = 0;
    int m_interactions = 0;
};

} // namespace

TEST_F(SelectionViewTest, ADraggedAreaIsMeasuredInTheHintBarAndStartedWithReturn) {
    EXPECT_EQ(m_view->hint().text(), "Drag to select an area inside one window");
    expectHint(QPointF(400, 56), 370); // centred 16 below the top of the visible area

    drag(QPoint(100, 100), QPoint(400, 300));
    EXPECT_EQ(m_interactions, 1);
    EXPECT_EQ(m_view->selection().selection(), QRectF(100, 100, 300, 200));
    EXPECT_EQ(m_view->hint().text(), "300 × 200 px");
    // The hint is centred on the selection's x centre, 100 + 300 / 2 = 250, and its top is the
    // selection's bottom, 300, plus 10.
    expectHint(QPointF(250, 310), 334); // 10 below the selection
    EXPECT_TRUE(m_selected.empty());    // confirming is the user's choice

    // Shift–Right moves the whole selection 10 pixels, from x = 100 to x = 110, and keeps its
    // size.
    QTest::keyClick(m_view.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    EXPECT_EQ(m_selected, std::vector<QRectF>{QRectF(110, 100, 300, 200)});
}

TEST_F(SelectionViewTest, ATooSmallAreaKeepsThePreviousOneAndSaysSo) {
    drag(QPoint(100, 100), QPoint(400, 300));
    // This drag is 40 × 160; its width is under 64, so the earlier 300 × 200 selection stays in
    // place.
    drag(QPoint(500, 400), QPoint(540, 560));
    EXPECT_EQ(m_view->selection().selection(), QRectF(100, 100, 300, 200));
    EXPECT_EQ(m_view->hint().text(), "300 × 200 px");
    drag(QPoint(450, 350), QPoint(460, 360)); // still too small

    SelectionView::Options options;
    options.screenFrame = QRect(0, 0, 800, 600);
    options.minimumSide = 64;
    options.instruction = "Drag";
    // A new view with no earlier selection shows how a too-small first drag (20 × 20) is handled:
    // the hint asks for more and nothing is selected.
    SelectionView fresh(options);
    fresh.show();
    QTest::mousePress(&fresh, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&fresh, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(fresh.hint().text(), "Select a larger area");
    EXPECT_TRUE(fresh.selection().isEmpty());
}

TEST_F(SelectionViewTest, EscapeCancelsAndReturnWithoutASelectionDoesNothing) {
    // Return with nothing selected must not call onSelected.
    QTest::keyClick(m_view.get(), Qt::Key_Return);
    EXPECT_TRUE(m_selected.empty());
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    EXPECT_EQ(m_cancels, 1);
}
