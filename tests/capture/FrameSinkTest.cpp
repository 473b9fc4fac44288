#include <capture/FrameSink.h>
#include <capture/PixelTransforms.h>
#include <support/CaptureTestSupport.h>
#include <support/ScrollingView.h>
#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

constexpr int64_t frameWidth = 320;
constexpr int64_t frameHeight = 200;

class FrameSinkTest : public ::testing::Test {
protected:
    void makeSink(ScrollDirection direction, int64_t partHeightLimit = Stitcher::maximumPartHeight,
                  const QString& partDirectoryParent = {}) {
        FrameSink::Handlers handlers;
        handlers.shouldIngest = [this] { return m_ingest; };
        handlers.onUpdate = [this](const CaptureProgress& progress) { m_reports.push_back(progress); };
        FrameSink::Options options;
        options.partHeightLimit = partHeightLimit;
        options.partDirectoryParent =
            partDirectoryParent.isEmpty() ? m_temporary.path() : partDirectoryParent;
        m_sink = std::make_unique<FrameSink>(direction, std::move(handlers), std::move(options));
    }

    /// Hands the frame over as a backend would (blue, green, red, undefined fourth byte, padded rows) and
    /// waits until the sink has handled it.
    void deliver(const PixelFrame& frame, FrameStatus status = FrameStatus::complete, int64_t padding = 24) {
        const int64_t stride = frame.width * 4 + padding;
        std::vector<uint8_t> bytes(static_cast<size_t>(stride * frame.height), 0x5A);
        for (int64_t y = 0; y < frame.height; ++y) {
            for (int64_t x = 0; x < frame.width; ++x) {
                const uint8_t* source = frame.bytes.data() + (y * frame.width + x) * 4;
                uint8_t* target = bytes.data() + y * stride + x * 4;
                target[0] = source[2];
                target[1] = source[1];
                target[2] = source[0];
                target[3] = 0; // backends that deliver BGRX leave this byte undefined
            }
        }
        deliverRaw(StreamFrame{status, frame.width, frame.height, stride, bytes});
    }

    void deliverRaw(const StreamFrame& frame) {
        m_sink->queue().dispatch([this, frame] { m_sink->didOutputFrame(frame); });
        m_sink->hasAcceptedFrame().get(); // the queue is first in, first out: the frame has been handled
    }

    std::vector<StitchUpdate> reportedUpdates() const {
        std::vector<StitchUpdate> updates;
        for (const CaptureProgress& report : m_reports) {
            updates.push_back(report.update);
        }
        return updates;
    }

    QTemporaryDir m_temporary;
    bool m_ingest = true;
    std::vector<CaptureProgress> m_reports; // written on the sink's queue, read after waiting for it
    std::unique_ptr<FrameSink> m_sink;
};

} // namespace

TEST_F(FrameSinkTest, OnlyFramesWithANewPictureReachTheStitcher) {
    const PixelFrame page = makePage(frameWidth, 600, 1);
    for (const FrameStatus status :
         {FrameStatus::idle, FrameStatus::blank, FrameStatus::suspended, FrameStatus::stopped}) {
        SCOPED_TRACE(frameStatusName(status));
        makeSink(ScrollDirection::down);
        deliver(cutFrame(page, 0, frameHeight), status);
        EXPECT_FALSE(m_sink->hasAcceptedFrame().get());
        EXPECT_TRUE(m_reports.empty());
    }
    makeSink(ScrollDirection::down);
    deliver(cutFrame(page, 0, frameHeight), FrameStatus::started);
    deliver(cutFrame(page, 40, frameHeight), FrameStatus::complete);
    EXPECT_EQ(reportedUpdates(), (std::vector{StitchUpdate::started, StitchUpdate::appended}));
}

TEST_F(FrameSinkTest, DropsFramesItCannotUse) {
    const PixelFrame frame = makePage(frameWidth, frameHeight, 2);
    std::vector<uint8_t> bytes(static_cast<size_t>(frameWidth * 4 * frameHeight));
    struct Case {
        const char* name;
        StreamFrame frame;
    };
    const Case cases[] = {
        {"stride shorter than a row",
         {FrameStatus::complete, frameWidth, frameHeight, frameWidth * 4 - 4, bytes}},
        {"fewer bytes than rows",
         {FrameStatus::complete, frameWidth, frameHeight + 1, frameWidth * 4, bytes}},
        {"empty", {FrameStatus::complete, 0, 0, 0, {}}},
        {"wider than 8192 pixels", {FrameStatus::complete, 8193, 1, 8193 * 4, {}}},
        {"more than 16,000,000 pixels", {FrameStatus::complete, 4000, 4001, 4000 * 4, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeSink(ScrollDirection::down);
        deliverRaw(c.frame);
        EXPECT_FALSE(m_sink->hasAcceptedFrame().get());
    }
    makeSink(ScrollDirection::down);
    m_ingest = false;
    deliver(frame);
    EXPECT_FALSE(m_sink->hasAcceptedFrame().get());
    m_ingest = true;
    deliver(frame);
    EXPECT_TRUE(m_sink->hasAcceptedFrame().get());
}

TEST_F(FrameSinkTest, ReportsNewRowsAlwaysAndRepeatedStatesOnce) {
    const PixelFrame page = makePage(frameWidth, 800, 3);
    const PixelFrame unrelated = makePage(frameWidth, frameHeight, 77);
    makeSink(ScrollDirection::down);
    for (const int64_t top : {0, 0, 50, 50, 100}) {
        deliver(cutFrame(page, top, frameHeight));
    }
    deliver(unrelated);
    deliver(unrelated);
    deliver(cutFrame(page, 100, frameHeight));
    deliver(cutFrame(page, 150, frameHeight));

    const std::vector<CaptureProgress> expected = {
        {StitchUpdate::started, 200, 1, 1},   {StitchUpdate::appended, 250, 1, 2},
        {StitchUpdate::appended, 300, 1, 3},  {StitchUpdate::lostOverlap, 300, 1, 4},
        {StitchUpdate::recovered, 300, 1, 5}, {StitchUpdate::appended, 350, 1, 6},
    };
    EXPECT_EQ(m_reports, expected);
    const auto screenshot = m_sink->snapshot().get();
    ASSERT_TRUE(screenshot.has_value());
    ASSERT_EQ(screenshot->parts.size(), 1U);
    // Red, green and blue in the byte order of the page, whatever the backend's order and fourth byte.
    EXPECT_EQ(*screenshot->parts[0].loadImage(), imageOf(cutFrame(page, 0, 350)));
}

TEST_F(FrameSinkTest, AFirstFrameOfOneColourIsRetakenByTheFirstFrameWithContent) {
    // A window that had not repainted yet when the capture began: its first frame is plain white.
    const PixelFrame page = makePage(frameWidth, 800, 5);
    const PixelFrame white{frameWidth, frameHeight,
                           std::vector<uint8_t>(static_cast<size_t>(frameWidth * frameHeight * 4), 0xFF)};
    makeSink(ScrollDirection::down);
    deliver(white);
    deliver(white);
    for (const int64_t top : {0, 40, 80}) {
        deliver(cutFrame(page, top, frameHeight));
    }
    // No lost overlap: the capture simply starts with the page.
    EXPECT_EQ(reportedUpdates(),
              (std::vector{StitchUpdate::started, StitchUpdate::appended, StitchUpdate::appended}));
    auto screenshot = m_sink->snapshot().get();
    ASSERT_TRUE(screenshot.has_value());
    EXPECT_EQ(*screenshot->parts[0].loadImage(), imageOf(cutFrame(page, 0, 280)));

    // A first frame with content is never replaced: a frame that does not follow it is a lost overlap.
    const PixelFrame unrelated = makePage(frameWidth, frameHeight, 77);
    m_reports.clear();
    makeSink(ScrollDirection::down);
    deliver(unrelated);
    deliver(cutFrame(page, 0, frameHeight));
    EXPECT_EQ(reportedUpdates(), (std::vector{StitchUpdate::started, StitchUpdate::lostOverlap}));
    screenshot = m_sink->snapshot().get();
    ASSERT_TRUE(screenshot.has_value());
    EXPECT_EQ(*screenshot->parts[0].loadImage(), imageOf(unrelated));
}

TEST_F(FrameSinkTest, ContinuesInANewPartWithTheFrameThatReachedTheLimit) {
    const PixelFrame page = makePage(frameWidth, 1000, 4);
    makeSink(ScrollDirection::down, 500);
    for (int64_t top = 0; top <= 350; top += 50) {
        deliver(cutFrame(page, top, frameHeight));
    }
    ASSERT_EQ(m_reports.back().update, StitchUpdate::reachedLimit);
    const size_t reportsAtLimit = m_reports.size();
    deliver(cutFrame(page, 400, frameHeight)); // dropped while the limit frame waits
    EXPECT_EQ(m_reports.size(), reportsAtLimit);

    const auto progress = m_sink->continueInNewPart().get();
    ASSERT_TRUE(progress.hasValue()) << progress.error().message();
    EXPECT_EQ(progress->update, StitchUpdate::appended);
    EXPECT_EQ(progress->part, 2);
    EXPECT_EQ(progress->sequence, m_reports.back().sequence + 1);

    const auto screenshot = m_sink->snapshot().get();
    ASSERT_TRUE(screenshot.has_value());
    ASSERT_EQ(screenshot->parts.size(), 2U);
    for (const CapturedPart& part : screenshot->parts) {
        EXPECT_TRUE(std::holds_alternative<CapturedPart::File>(part.value));
    }
    // The first part and the rows left for the second (with the waiting frame's new rows) make up
    // everything up to the waiting frame, without a gap or an overlap.
    EXPECT_EQ(screenshot->parts[0].pixelSize()->height() + progress->extent, 350 + frameHeight);
    EXPECT_EQ(stacked(*screenshot), imageOf(cutFrame(page, 0, 350 + frameHeight)));

    deliver(cutFrame(page, 400, frameHeight));
    EXPECT_EQ(m_reports.back(),
              (CaptureProgress{StitchUpdate::appended, progress->extent + 50, 2, progress->sequence + 1}));
}

TEST_F(FrameSinkTest, ContinuingWithoutAWaitingFrameFailsAndChangesNothing) {
    const PixelFrame page = makePage(frameWidth, 600, 5);
    makeSink(ScrollDirection::down);
    deliver(cutFrame(page, 0, frameHeight));
    deliver(cutFrame(page, 60, frameHeight));
    const auto before = m_sink->snapshot().get();

    const auto progress = m_sink->continueInNewPart().get();
    ASSERT_FALSE(progress.hasValue());
    EXPECT_EQ(progress.error().message(), "The screenshot could not be exported.");
    EXPECT_EQ(m_sink->snapshot().get(), before);
    deliver(cutFrame(page, 120, frameHeight));
    EXPECT_EQ(m_reports.back(), (CaptureProgress{StitchUpdate::appended, 320, 1, 3}));
}

TEST_F(FrameSinkTest, AFailedNewPartKeepsTheWaitingFrameForAnotherTry) {
    const PixelFrame page = makePage(frameWidth, 1000, 6);
    const QString later = m_temporary.filePath("later");
    makeSink(ScrollDirection::down, 400, later);
    for (int64_t top = 0; top <= 250; top += 50) {
        deliver(cutFrame(page, top, frameHeight));
    }
    ASSERT_EQ(m_reports.back().update, StitchUpdate::reachedLimit);
    const auto failed = m_sink->continueInNewPart().get(); // the part folder's parent does not exist yet
    ASSERT_FALSE(failed.hasValue());
    const size_t reportsAfterFailure = m_reports.size();
    deliver(cutFrame(page, 300, frameHeight));
    EXPECT_EQ(m_reports.size(), reportsAfterFailure);

    ASSERT_TRUE(QDir().mkdir(later));
    const auto progress = m_sink->continueInNewPart().get();
    ASSERT_TRUE(progress.hasValue());
    EXPECT_EQ(progress->part, 2);
    EXPECT_EQ(stacked(*m_sink->snapshot().get()), imageOf(cutFrame(page, 0, 250 + frameHeight)));
}

TEST_F(FrameSinkTest, AnUpwardCaptureShowsItsLastPartFirst) {
    const PixelFrame page = makePage(frameWidth, 1400, 7);
    makeSink(ScrollDirection::up, 450);
    int64_t top = 1400 - frameHeight;
    int parts = 1;
    for (; top >= 0 && parts < 3; top -= 50) {
        deliver(cutFrame(page, top, frameHeight));
        if (m_reports.back().update == StitchUpdate::reachedLimit) {
            ASSERT_TRUE(m_sink->continueInNewPart().get().hasValue());
            ++parts;
        }
    }
    const int64_t firstTop = top + 50;
    const auto screenshot = m_sink->snapshot().get();
    ASSERT_TRUE(screenshot.has_value());
    ASSERT_EQ(screenshot->parts.size(), 3U);
    // Shown top to bottom, the parts are the page in its own order: part 3, part 2, part 1.
    EXPECT_EQ(stacked(*screenshot), imageOf(cutFrame(page, firstTop, 1400 - firstTop)));
}

TEST_F(FrameSinkTest, SidewaysCapturesAreRestoredToTheirOrientation) {
    // Frames of a wide page are quarter turns of a tall page's frames.
    struct Case {
        ScrollDirection direction;
        std::optional<PixelFrame> (*turn)(const PixelFrame&);
    };
    const Case cases[] = {
        {ScrollDirection::right, PixelTransforms::rotatedCounterClockwise},
        {ScrollDirection::left, PixelTransforms::rotatedClockwise},
    };
    const PixelFrame tall = makePage(frameHeight, 900, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(scrollDirectionName(c.direction));
        makeSink(c.direction);
        for (const int64_t top : {0, 70, 140, 210}) {
            deliver(*c.turn(cutFrame(tall, top, 300)));
        }
        const auto screenshot = m_sink->snapshot().get();
        ASSERT_TRUE(screenshot.has_value());
        ASSERT_EQ(screenshot->parts.size(), 1U);
        const QImage image = *screenshot->parts[0].loadImage();
        EXPECT_EQ(image.width(), 510);
        EXPECT_EQ(image, imageOf(*c.turn(cutFrame(tall, 0, 510))));
    }
}

TEST_F(FrameSinkTest, FixedBarsAndFrozenColumnsAppearOnceInEveryDirection) {
    // Each view is described as the stitcher sees it after orientation; the frames the sink receives are
    // turned back into the capture's own orientation. A frozen leading column of a sideways capture is a
    // fixed bar after the turn: at the top when scrolling right, at the bottom when scrolling left.
    struct Case {
        const char* name;
        ScrollDirection direction;
        ViewTraits traits; // in the stitcher's orientation
    };
    const Case cases[] = {
        {"toolbar and status bar, down", ScrollDirection::down, {70, 50, 4, 0}},
        {"toolbar and status bar, up", ScrollDirection::up, {50, 70, 4, 0}},
        {"frozen columns, right", ScrollDirection::right, {90, 0, 0, 0}},
        {"frozen columns, left", ScrollDirection::left, {0, 90, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScrollingView view(makePage(frameWidth, 1200, 9), 300, c.traits);
        makeSink(c.direction);
        int64_t top = 0;
        for (const int64_t step : {0, 37, 61, 0, 45, 80, 12, 70, 55}) {
            top += step;
            deliver(*oriented(c.direction, view.frameAt(top), true));
        }
        const auto screenshot = m_sink->snapshot().get();
        ASSERT_TRUE(screenshot.has_value());
        ASSERT_EQ(screenshot->parts.size(), 1U);
        EXPECT_EQ(*screenshot->parts[0].loadImage(),
                  imageOf(*oriented(c.direction, view.expectedImage(top), true)));
    }
}

TEST_F(FrameSinkTest, NothingCapturedGivesNoScreenshot) {
    makeSink(ScrollDirection::down);
    EXPECT_EQ(m_sink->snapshot().get(), std::nullopt);
}

TEST_F(FrameSinkTest, BlankStretchesFollowTheScrollEventsPostedInEitherDirection) {
    // Each event is posted before the frames that show it, as Auto-scroll does; the view stands still
    // now and then. The page is 300 rows of text, a blank stretch, and 300 rows of text. Some streams
    // hand over a picture equal to the last one as an idle frame.
    struct Case {
        const char* name;
        ScrollDirection direction;
        int64_t blankRows;
        int64_t partHeightLimit;
        bool idleWhenUnchanged;
    };
    const Case cases[] = {
        {"down, shorter than the view", ScrollDirection::down, 150, Stitcher::maximumPartHeight, false},
        {"down, several views tall, in parts", ScrollDirection::down, 700, 600, false},
        {"down, idle frames, in parts", ScrollDirection::down, 700, 600, true},
        {"up, several views tall", ScrollDirection::up, 700, Stitcher::maximumPartHeight, false},
        {"up, idle frames, in parts", ScrollDirection::up, 450, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScrollingView view(makePageWithBlankStretch(frameWidth, 600, c.blankRows, 21), frameHeight, {});
        makeSink(c.direction, c.partHeightLimit);
        std::optional<PixelFrame> last;
        const auto deliverAt = [&](int64_t top) {
            const size_t reports = m_reports.size();
            const PixelFrame frame = *oriented(c.direction, view.frameAt(top), true);
            deliver(frame, c.idleWhenUnchanged && frame == last ? FrameStatus::idle : FrameStatus::complete);
            last = frame;
            if (m_reports.size() > reports && m_reports.back().update == StitchUpdate::reachedLimit) {
                const auto progress = m_sink->continueInNewPart().get();
                ASSERT_TRUE(progress.hasValue()) << progress.error().message();
            }
        };
        deliverAt(0);
        int64_t parts = 1;
        for (int64_t top = 0, step = 0; top < view.lastTop(); ++step) {
            const int64_t next = std::min(top + 40, view.lastTop());
            m_sink->expectAdvance(next - top);
            top = next;
            deliverAt(top);
            if (step % 4 == 0) {
                deliverAt(top);
            }
            parts = std::max(parts, m_reports.back().part);
        }
        for (const CaptureProgress& report : m_reports) {
            EXPECT_NE(report.update, StitchUpdate::lostOverlap) << report.extent;
        }
        EXPECT_EQ(m_reports.back().unconfirmedRows, 0);
        const auto screenshot = m_sink->snapshot().get();
        ASSERT_TRUE(screenshot.has_value());
        EXPECT_EQ(static_cast<int64_t>(screenshot->parts.size()), parts);
        EXPECT_GT(parts, c.partHeightLimit < Stitcher::maximumPartHeight ? 1 : 0);
        EXPECT_EQ(stacked(*screenshot), imageOf(*oriented(c.direction, view.page(), true)));
        m_reports.clear();
    }
}

TEST_F(FrameSinkTest, ABlankViewWithoutEventsToFollowIsReportedAsAnUnknownDistance) {
    const ScrollingView view(makePageWithBlankStretch(frameWidth, 600, 700, 22), frameHeight, {});
    makeSink(ScrollDirection::down);
    for (int64_t top = 0; top <= 600; top += 40) {
        deliver(view.frameAt(top));
    }
    const auto lost = std::find_if(m_reports.begin(), m_reports.end(), [](const CaptureProgress& report) {
        return report.update == StitchUpdate::lostOverlap;
    });
    ASSERT_NE(lost, m_reports.end());
    EXPECT_TRUE(lost->distanceUnknown);
    // The capture keeps what it could follow: the page down to where the view showed only background.
    const auto screenshot = m_sink->snapshot().get();
    ASSERT_TRUE(screenshot.has_value());
    const QImage image = *screenshot->parts[0].loadImage();
    EXPECT_EQ(image, imageOf(cutFrame(view.page(), 0, image.height())));
}

TEST_F(FrameSinkTest, RowsOnlyTheEventsPlacedAreTakenBackWhenTheEventsStop) {
    // 300 rows of text, then background to the end of the page: events posted after the text has left
    // the view cannot show whether the page still moves.
    const ScrollingView view(cutFrame(makePageWithBlankStretch(frameWidth, 600, 700, 23), 0, 1000),
                             frameHeight, {});
    makeSink(ScrollDirection::down);
    deliver(view.frameAt(0));
    for (int64_t top = 40; top <= 400; top += 40) {
        m_sink->expectAdvance(40);
        deliver(view.frameAt(top));
    }
    m_sink->expectAdvance(40); // the page has ended: the view stays
    deliver(view.frameAt(400));
    // Rows up to the frame at 280, whose top rows still showed text, are confirmed.
    ASSERT_EQ(m_reports.back().extent, 400 + frameHeight + 40);
    EXPECT_EQ(m_reports.back().unconfirmedRows, 400 + 40 - 280);

    m_sink->forgetExpectedAdvance();
    m_sink->hasAcceptedFrame().get();
    const CaptureProgress& lost = m_reports.back();
    EXPECT_EQ(lost.update, StitchUpdate::lostOverlap);
    EXPECT_TRUE(lost.distanceUnknown);
    EXPECT_EQ(lost.extent, 280 + frameHeight);
    EXPECT_EQ(lost.unconfirmedRows, 0);
    const auto screenshot = m_sink->snapshot().get();
    ASSERT_TRUE(screenshot.has_value());
    EXPECT_EQ(*screenshot->parts[0].loadImage(), imageOf(cutFrame(view.page(), 0, 280 + frameHeight)));

    deliver(view.frameAt(280)); // scrolled back to where the capture ends
    EXPECT_EQ(m_reports.back().update, StitchUpdate::recovered);
}
