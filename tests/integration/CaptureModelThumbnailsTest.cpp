#include <support/CaptureModelFixture.h>

#include <controller/CapturePartThumbnailRenderer.h>
#include <support/SyntheticPage.h>

#include <QCoreApplication>

#include <map>

namespace Ferrowind::Testing {
namespace {

const QRect browserBounds(100, 100, 320, 300);
const QRectF captureArea(140, 100, 200, 300);

/// A finished capture of three parts whose thumbnails are drawn off the main thread while the user edits.
class CaptureThumbnailsTest : public CaptureModelFixture {
protected:
    using Answers = std::map<int, std::optional<QImage>>;

    CaptureThumbnailsTest() {
        addBrowser(browserBounds, makePage(320, 2000, 9));
        makeModel(600);
        startCaptureWithFirstFrame(captureArea);
        fillParts(2);
        if (model().isAutoScrolling()) {
            model().toggleAutoScroll();
        }
        finish();
    }

    /// Asks for the thumbnail of every part as the parts look now; `meanwhile` runs before any answer can
    /// come back.
    void askForEveryThumbnail(Answers& answers, const std::function<void()>& meanwhile = {}) {
        for (int index = 0; index < int(model().capturedScreenshot()->parts.size()); ++index) {
            model().partThumbnail(index, *model().partThumbnailKey(index), &m_context,
                                  [&answers, index](std::optional<QImage> image) { answers[index] = image; });
        }
        if (meanwhile) {
            meanwhile();
        }
    }

    /// Lets the answers in until there are `count`, or a generous while has passed.
    void waitForAnswers(const Answers& answers, size_t count) {
        for (int round = 0; round < 2000 && answers.size() < count; ++round) {
            settle();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    QObject m_context;
};

TEST_F(CaptureThumbnailsTest, EveryPartIsDrawnOffTheMainThreadOnceAndDrawnAgainAfterAnEdit) {
    ASSERT_EQ(model().capturedScreenshot()->parts.size(), 3u);
    Answers first;
    askForEveryThumbnail(first);
    waitForAnswers(first, 3);
    ASSERT_EQ(first.size(), 3u);
    for (const auto& [index, image] : first) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->isNull());
        EXPECT_LE(std::max(image->width(), image->height()), CapturePartThumbnailRenderer::longestSide);
    }
    EXPECT_EQ(model().cachedThumbnailCount(), 3u);

    // The shown part is cut, and cropped while its thumbnail is drawn again: the others come from the cache
    // at once; the shown part's answer is for the edits it had when it came, or none.
    model().apply(ScreenshotEdit{ScreenshotEdit::Cut{{ScreenshotCut::Axis::horizontal, 10, 60}}});
    settle();
    Answers second;
    askForEveryThumbnail(second, [&] { model().setCrop(QRectF(0, 0, 50, 40)); });
    waitForAnswers(second, 3);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[1], first[1]);
    EXPECT_EQ(second[2], first[2]);

    settle();
    Answers third;
    askForEveryThumbnail(third);
    waitForAnswers(third, 3);
    ASSERT_TRUE(third[0]);
    EXPECT_NE(third[0], first[0]) << "drawn with the new edits";
    EXPECT_LT(third[0]->height(), first[0]->height());
}

} // namespace
} // namespace Ferrowind::Testing
