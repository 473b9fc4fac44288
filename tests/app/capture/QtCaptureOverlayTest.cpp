/*
 * Tests the overlay that puts one selection view on each display and passes a confirmed rectangle
 * to the caller in global coordinates. select takes the displays, any pictures keyed by display
 * id, the instruction text, a minimum side in pixels and two callbacks, one for a selection and
 * one for cancelling. Views are created by select, exposed through selectionViews and removed by
 * close. The second test checks that a picture handed in for a display is drawn beneath the
 * dimming.
 */
#include <app/capture/QtCaptureOverlay.h>
#include <app/capture/SelectionView.h>

#include <gtest/gtest.h>

#include <QTest>

using namespace Ferrowind;

TEST(QtCaptureOverlayTest, EveryDisplayGetsAViewAndOneSelectionAtATimeReachesTheCallerInGlobalCoordinates) {
    // The second display starts at x = 800 and uses two pixels a point, which affects both the
    // minimum side and the coordinates reported.
    const std::vector<CaptureDisplay> displays = {
        {1, QRect(0, 0, 800, 600), 1, QPoint(0, 0)},
        {2, QRect(800, 0, 640, 480), 2, QPoint(800, 0)},
    };
    std::vector<std::pair<QRectF, uint32_t>> selected;
    int cancels = 0;
    QtCaptureOverlay overlay;
    overlay.select(
        displays, {}, "Drag to select an area", 64,
        [&](const QRectF& rect, const CaptureDisplay& display) {
            selected.emplace_back(rect, display.displayID);
        },
        [&] { ++cancels; });
    ASSERT_EQ(overlay.selectionViews().size(), 2u);
    SelectionView& first = *overlay.selectionViews()[0];
    SelectionView& second = *overlay.selectionViews()[1];
    EXPECT_EQ(second.geometry(), QRect(800, 0, 640, 480));
    EXPECT_EQ(first.selection().minimumSide(), 64);
    EXPECT_EQ(second.selection().minimumSide(), 32); // 64 pixels at two pixels a point

    QTest::mousePress(&first, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&first, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    // Dragging on the second view clears the first view's selection, so only one display holds a
    // selection at a time.
    QTest::mousePress(&second, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    QTest::mouseRelease(&second, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_TRUE(first.selection().isEmpty());
    QTest::keyClick(&second, Qt::Key_Return);
    ASSERT_EQ(selected.size(), 1u);
    // The local rectangle (100, 50) to (200, 150) is 100 × 100; adding the display's origin (800,
    // 0) gives (900, 50).
    EXPECT_EQ(selected[0], std::make_pair(QRectF(900, 50, 100, 100), uint32_t{2}));

    // Escape on any view cancels the whole overlay, not only the view that received it.
    QTest::keyClick(&first, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    overlay.close();
    // close removes every view, so a later select starts from nothing.
    EXPECT_TRUE(overlay.selectionViews().empty());
}

TEST(QtCaptureOverlayTest, ADisplaysPictureIsShownUnderTheDimming) {
    // Where the toolkit cannot look at the screens (Wayland) the controller hands their pictures over.
    const std::vector<CaptureDisplay> displays = {{1, QRect(0, 0, 400, 300), 1, QPoint(0, 0)}};
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QtCaptureOverlay overlay;
    overlay.select(
        displays, {{1, picture}}, "Drag to select an area", 1, [](const QRectF&, const CaptureDisplay&) {},
        [] {});
    ASSERT_EQ(overlay.selectionViews().size(), 1u);
    const QImage shown = overlay.selectionViews()[0]->grab().toImage();
    // White under the dimming is a light grey; the fill of a screen nobody could look at is nearly black.
    const QColor corner = shown.pixelColor(2, shown.height() - 3);
    EXPECT_GT(qGray(corner.rgb()), 150) << corner.name().toStdString();
    overlay.close();
}
