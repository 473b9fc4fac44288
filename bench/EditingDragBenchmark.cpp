// What one pointer move costs while an annotation is dragged in the workspace: the move reaches the editing
// canvas, which redraws the dragged annotation over the background already rendered, and the window repaints
// what changed, the image beneath included. The part is the largest a capture makes, 1920 × 32768, with 200
// annotations, shown at fit-to-width in a window of 1000 × 700 points.
#include <app/workspace/CapturePreview.h>
#include <app/workspace/ScreenshotCanvas.h>
#include <app/workspace/ScreenshotEditingCanvas.h>
#include <persistence/RecoveryFolder.h>
#include <support/CaptureModelFixture.h>
#include <support/SelectionCommands.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

constexpr QSize partSize(1920, 32768);
constexpr int annotationCount = 200;

QImage tallPart() {
    QImage image(partSize, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            row[x] = qRgb((x + y) & 0xff, (x * 3 + y) & 0xff, (y * 7) & 0xff);
        }
    }
    return image;
}

ScreenshotEdit annotation(ScreenshotAnnotation::Kind kind) {
    return {ScreenshotEdit::Annotation{{QUuid::createUuid(), std::move(kind)}}};
}

/// Arrows, steps, texts and redactions spread down the whole part; the first, an arrow near the top, is the
/// one dragged.
std::vector<ScreenshotEdit> manyAnnotations() {
    std::vector<ScreenshotEdit> edits;
    const double spacing = double(partSize.height()) / annotationCount;
    for (int i = 0; i < annotationCount; ++i) {
        const QPointF at(200 + (i * 373) % 1400, 200 + i * spacing);
        switch (i % 4) {
        case 0:
            edits.push_back(annotation({ScreenshotAnnotation::Arrow{at, at + QPointF(400, 120), {}, {}}}));
            break;
        case 1:
            edits.push_back(annotation({ScreenshotAnnotation::Step{at, i / 4 + 1, {}, {}, {}}}));
            break;
        case 2:
            edits.push_back(annotation({ScreenshotAnnotation::Text{
                QRectF(at, QSizeF(320, 60)), QStringLiteral("Check this value"), {}, {}}}));
            break;
        default:
            edits.push_back(annotation({ScreenshotAnnotation::Redact{QRectF(at, QSizeF(240, 40))}}));
            break;
        }
    }
    return edits;
}

/// The workspace showing the part with its annotations, restored from a recovery copy as a relaunch does
/// (the quickest way to put a capture of this size and that many edits in front of the controller).
class DragScene final : public CaptureModelFixture {
public:
    DragScene() {
        m_preferences.setValue(PreferenceKey::keepLastCaptureLocally, true);
        CaptureRecoveryMetadata metadata;
        metadata.id = QUuid::createUuid();
        metadata.partCount = 1;
        metadata.edits = {{0, manyAnnotations()}};
        metadata.editHistory = ScreenshotEditHistory{};
        RecoveryFolder folder(m_recoveryStore.folder(), m_partFolder.path());
        const CapturedScreenshot screenshot{{CapturedPart{CapturedPart::Image{tallPart()}}}};
        if (!folder.save(screenshot, metadata)) {
            qFatal("cannot write the recovery copy");
        }
        makeModel();
        model().restoreLastCaptureIfAvailable();
        settleUntil(
            [this] { return model().phase() == CapturePhase::preview && !model().preview().isNull(); });

        m_preview = std::make_unique<CapturePreview>(model(), m_commands, CapturePreview::Hooks{});
        m_preview->resize(1000, 700);
        m_preview->show();
        m_preview->selectTool(ScreenshotTool::select);
        settleUntil([this] { return canvas().isVisible(); });
    }

    void TestBody() override {}
    using CaptureModelFixture::model;

    ScreenshotEditingCanvas& canvas() { return *m_preview->editingCanvas(); }
    /// The dragged arrow's middle on the canvas.
    QPointF arrowMiddle() {
        const double scale = canvas().width() / double(partSize.width());
        return (QPointF(200, 200) + QPointF(200, 60)) * scale;
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, canvas().mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&canvas(), &event);
    }

    /// Lets the controller, the background renders and the event loop run until `done` holds.
    template <typename Condition> void settleUntil(Condition done) {
        for (int round = 0; round < 3000 && !done(); ++round) {
            settle();
            QApplication::processEvents();
            QThread::msleep(5);
        }
        if (!done()) {
            qFatal("the workspace did not settle");
        }
    }
    /// Turns the event loop as the workspace's would, without waiting on background work, until `done`
    /// holds; gives the longest single turn in milliseconds.
    template <typename Condition> double longestStepUntil(Condition done) {
        double longest = 0;
        for (int round = 0; round < 6000 && !done(); ++round) {
            QElapsedTimer step;
            step.start();
            QApplication::processEvents();
            longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
            QThread::msleep(2);
        }
        if (!done()) {
            qFatal("the commit did not end");
        }
        return longest;
    }
    /// Lets background work finish: the background without the selected annotation is rendered once.
    void settleFor(int milliseconds) {
        for (int waited = 0; waited < milliseconds; waited += 5) {
            settle();
            QApplication::processEvents();
            QThread::msleep(5);
        }
    }

private:
    SelectionCommands m_commands;
    std::unique_ptr<CapturePreview> m_preview;
};

void BM_DragAnnotationMove(benchmark::State& state) {
    DragScene scene;
    const QPointF start = scene.arrowMiddle();
    scene.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // The press selects the arrow; its background without it is rendered before the drag goes on.
    scene.send(QEvent::MouseMove, start + QPointF(6, 0), Qt::NoButton, Qt::LeftButton);
    scene.settleFor(2000);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over 40 points, one point a move, as a slow drag goes.
        const int offset = step % 80 < 40 ? step % 40 : 40 - step % 40;
        ++step;
        scene.send(QEvent::MouseMove, start + QPointF(6 + offset, offset / 2.0), Qt::NoButton,
                   Qt::LeftButton);
        // What the move dirtied, painted now: the canvas and the image beneath it, within the view.
        scene.canvas().repaint();
    }
    state.counters["annotations"] = annotationCount;
    // The drag was real: releasing it moves the arrow.
    scene.send(QEvent::MouseButtonRelease, start + QPointF(26, 10), Qt::LeftButton, Qt::NoButton);
    scene.settleFor(500);
    const auto moved =
        std::get_if<ScreenshotAnnotation::Arrow>(&scene.model().annotations().front().kind.value);
    if (moved == nullptr || moved->from == QPointF(200, 200)) {
        state.SkipWithError("the drag did not move the arrow");
    }
}
BENCHMARK(BM_DragAnnotationMove)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// Releasing a drag commits it: the controller renders the part with the moved arrow in the background and
/// installs it, and the workspace takes the new picture. The time is the commit's from release to the
/// workspace settled; "longest_main_thread_step_ms" is the longest the main thread was held meanwhile,
/// which must stay under a frame (16 ms) for the window to stay responsive.
void BM_DragAnnotationCommit(benchmark::State& state) {
    DragScene scene;
    double longestStep = 0;
    int commits = 0;
    for (auto _ : state) {
        // Back and forth, so that every commit changes the arrow's place.
        const QPointF start = scene.arrowMiddle() + QPointF(commits % 2 == 0 ? 0 : 20, 0);
        const QPointF end = start + QPointF(commits % 2 == 0 ? 20 : -20, 0);
        ++commits;
        scene.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        scene.send(QEvent::MouseMove, start + (end - start) / 2, Qt::NoButton, Qt::LeftButton);
        scene.send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        QElapsedTimer step;
        step.start();
        scene.send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        longestStep = std::max(longestStep, double(step.nsecsElapsed()) / 1e6);
        longestStep =
            std::max(longestStep, scene.longestStepUntil([&] { return !scene.model().isEditing(); }));
    }
    // Left for the next round: what the last commit started (the canvas's background, text recognition).
    scene.settleFor(500);
    if (scene.model().editHistory().undoStack.size() != std::size_t(commits)) {
        state.SkipWithError("a drag did not commit");
    }
    state.counters["longest_main_thread_step_ms"] = longestStep;
}
BENCHMARK(BM_DragAnnotationCommit)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

// Widgets need an application of their own; the offscreen platform paints into memory as a screen would.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
