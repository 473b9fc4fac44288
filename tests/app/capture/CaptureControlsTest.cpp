#include <app/capture/CaptureControls.h>
#include <app/capture/QtCaptureOverlay.h>
#include <app/shell/PlatformLoader.h>
#include <controller/CaptureModel.h>
#include <controller/QtScheduler.h>
#include <support/CaptureModelServices.h>

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTest>
#include <QToolButton>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

/// A scrolling capture on the simulated desktop, running on real time, and a shelf beside it.
class CaptureControlsTest : public ::testing::Test, protected CaptureModelServices {
protected:
    CaptureControlsTest() {
        QProcessEnvironment environment;
        environment.insert("FERROWIND_PLATFORM", "sim");
        m_platform = loadPlatform(environment);
        m_model = std::make_unique<CaptureModel>(services({{*m_platform.grabber, *m_platform.windows, 4242},
                                                           *m_platform.focus,
                                                           *m_platform.scrollEvents,
                                                           *m_platform.screenRecording},
                                                          m_scheduler));
    }

    /// Starts capturing an area of the simulated browser and waits for its first image.
    void capture() {
        ASSERT_TRUE(m_model->captureScrollingArea(QRectF(300, 200, 400, 300), 1, ScrollDirection::down));
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_model->captureHeight() > 0; }, 5000));
    }

    QToolButton* button(const CaptureControls& controls, const QString& accessibleName) {
        for (QToolButton* candidate : controls.findChildren<QToolButton*>()) {
            if (candidate->accessibleName() == accessibleName) {
                return candidate;
            }
        }
        return nullptr;
    }

    Platform m_platform;
    QtScheduler m_scheduler;
    std::unique_ptr<CaptureModel> m_model;
};

} // namespace

TEST_F(CaptureControlsTest, TheShelfFollowsTheCaptureAndFinishesIt) {
    CaptureControls controls(*m_model, QSize(400, 300), CaptureShelfPlacement::Layout::compact);
    controls.show();
    QToolButton* finish = button(controls, "Finish Capture");
    ASSERT_NE(finish, nullptr);
    EXPECT_FALSE(finish->isEnabled()); // no image yet

    capture();
    EXPECT_EQ(controls.size(), QSize(342, 120));
    EXPECT_TRUE(finish->isEnabled());
    EXPECT_EQ(finish->text(), "Finish");
    QToolButton* autoScroll = button(controls, "Auto-scroll");
    ASSERT_NE(autoScroll, nullptr);
    EXPECT_TRUE(autoScroll->isVisibleTo(&controls));
    EXPECT_EQ(controls.grab().size(), QSize(342, 120));

    QTest::mouseClick(finish, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_model->phase() == CapturePhase::preview; }, 5000));
    EXPECT_EQ(m_model->preview().size(), QSize(400, 300));
}

TEST_F(CaptureControlsTest, TheCancelButtonEndsTheCapture) {
    capture();
    CaptureControls controls(*m_model, QSize(400, 300), CaptureShelfPlacement::Layout::wide);
    controls.show();
    QToolButton* cancel = button(controls, "Cancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->toolTip(), "Cancel capture");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(m_model->phase(), CapturePhase::idle);
}
