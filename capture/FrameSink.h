#pragma once

#include <capture/CaptureError.h>
#include <capture/CapturePartDirectory.h>
#include <capture/CaptureProgress.h>
#include <capture/CapturedScreenshot.h>
#include <capture/FrameOutput.h>
#include <capture/ScrollDirection.h>
#include <capture/StreamConfiguration.h>
#include <common/Expected.h>
#include <common/SerialQueue.h>
#include <stitching/Stitcher.h>

#include <QDir>
#include <QImage>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ferrowind {

/// Receives the frames of one scrolling capture: converts and orients each frame, stitches it, keeps the
/// finished parts as PNG files and reports progress. Everything it holds is touched only on its own
/// serial queue; the requests below hop onto that queue and answer through a future.
class FrameSink final : public FrameOutput {
public:
    struct Handlers {
        /// When set, a frame is used only while it returns true (the target window is still visible).
        std::function<bool()> shouldIngest;
        /// Called on the sink's queue for every report.
        std::function<void(const CaptureProgress&)> onUpdate;
        /// Called on any thread with the reason when the platform ends the stream.
        std::function<void(const CaptureError&)> onStop;
    };

    struct Options {
        int64_t partHeightLimit = Stitcher::maximumPartHeight;
        int64_t maximumTrailingRows = 256;
        /// Where the part directory is made.
        QString partDirectoryParent = QDir::tempPath();
    };

    FrameSink(ScrollDirection direction, Handlers handlers, Options options);
    explicit FrameSink(ScrollDirection direction, Handlers handlers = {})
        : FrameSink(direction, std::move(handlers), Options{}) {}

    SerialQueue& queue() { return m_queue; }
    ScrollDirection direction() const { return m_direction; }

    void didOutputFrame(const StreamFrame& frame) override;
    void didStop(const CaptureError& error) override;

    /// The scroll events this program just posted move the content `rows` further in the capture's
    /// direction. Frames that show nothing but background between the bars follow what is still expected;
    /// content always decides where it can.
    void expectAdvance(int64_t rows);
    /// Drops what is still expected, as the events stopped (unless a frame waits for the next part). Rows
    /// that only the expected distance placed, which no content confirmed since, are taken back (the page may
    /// have ended in background) and reported as a lost overlap of unknown distance.
    void forgetExpectedAdvance();

    /// Closes the current part at the size limit and starts the next one with the frame that reached it.
    /// All or nothing: without a held frame, or when anything fails, it is `exportFailed` (or the error of
    /// the part directory) and the sink is unchanged.
    std::future<Expected<CaptureProgress, CaptureError>> continueInNewPart();
    /// True when the stitcher holds at least one row.
    std::future<bool> hasAcceptedFrame();
    /// Every part so far, the current one last, in display order; absent when nothing was captured. The
    /// sink itself is not changed.
    std::future<std::optional<CapturedScreenshot>> snapshot();

private:
    /// Logs why frames are refused, once for each run of the same reason.
    void noteRefused(std::string_view reason);
    /// The frame as tightly packed RGBA; absent when its size or layout cannot be used.
    static std::optional<PixelFrame> pixels(const StreamFrame& frame);
    /// A part turned back to the capture's orientation, as an image sharing the part's bytes.
    std::optional<QImage> makeImage(PixelFrame part) const;
    void report(StitchUpdate update, bool distanceUnknown = false);
    /// Stitches an oriented frame, which the stitcher and the sink share, and reports what changed.
    void stitch(std::shared_ptr<const PixelFrame> frame);
    /// Ingests a frame with the distance still expected, keeping the stitcher as it was before rows that
    /// only that distance placed.
    StitchUpdate ingest(const std::shared_ptr<const PixelFrame>& frame);
    /// The distance the posted scroll events should still move the content, when there is one.
    std::optional<int64_t> expectedOffset() const;
    /// Counts rows appended to the image against the distance still expected.
    void countAppendedRows(int64_t rows);
    Expected<CaptureProgress, CaptureError> startNewPart();
    std::optional<CapturedScreenshot> currentScreenshot() const;

    const ScrollDirection m_direction;
    const Handlers m_handlers;
    const QString m_partDirectoryParent;

    // Owned by the queue.
    Stitcher m_stitcher;
    std::vector<CapturedPart> m_parts;
    std::shared_ptr<CapturePartDirectory> m_directory;
    std::shared_ptr<const PixelFrame> m_pendingFrame;
    std::optional<StitchUpdate> m_lastUpdate;
    bool m_lastDistanceUnknown = false;
    /// The stitcher holds nothing but a first frame of one colour, which a frame with content replaces.
    bool m_onlyBlankFirstFrame = false;
    /// Rows the posted scroll events should still move the content; no appended frame has shown them yet.
    int64_t m_expectedAdvance = 0;
    /// The stitcher before the rows that only the expected distance placed; absent when there are none.
    std::optional<Stitcher> m_confirmedStitcher;
    /// The last frame while it showed nothing but background and rows followed the expected distance:
    /// an idle frame says the view still shows the same.
    std::shared_ptr<const PixelFrame> m_blankFrame;
    /// Why the last frame was refused; empty once one was taken.
    std::string_view m_lastRefusal;
    int64_t m_sequence = 0;

    SerialQueue m_queue; // last: destroyed first, finishing its tasks while the state above still exists
};

} // namespace Ferrowind
