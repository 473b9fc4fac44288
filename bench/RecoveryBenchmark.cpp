// The recovery copy of a large capture: five parts of 1920 × 30000 pixels, four held as files and the last in
// memory, as a finished capture holds them. Writing a new capture copies the files and encodes the last
// part; a later edit of the same capture rewrites only Capture.json. Both run on the store's queue; the
// caller's share is only handing the work over.
#include <capture/CapturePartDirectory.h>
#include <persistence/CaptureRecoveryStore.h>
#include <persistence/RecoveryFolder.h>
#include <support/SyntheticPage.h>

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstring>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

constexpr int partWidth = 1920;
constexpr int partHeight = 30000;
constexpr int partCount = 5;

QImage pageImage() {
    const PixelFrame page = makePage(partWidth, partHeight, 21);
    QImage result(partWidth, partHeight, QImage::Format_RGBX8888);
    for (int y = 0; y < partHeight; ++y) {
        std::memcpy(result.scanLine(y), page.bytes.data() + size_t(y) * partWidth * 4, partWidth * 4);
    }
    return result;
}

/// The capture, its part folder and a recovery folder, made once.
struct LargeCapture {
    QTemporaryDir home;
    std::shared_ptr<CapturePartDirectory> partFolder;
    CapturedScreenshot screenshot;

    LargeCapture() {
        const QImage image = pageImage();
        partFolder = *CapturePartDirectory::create(home.path());
        const CapturedPart file = *partFolder->store(image);
        for (int part = 0; part + 1 < partCount; ++part) {
            screenshot.parts.push_back(*partFolder->copy(std::get<CapturedPart::File>(file.value).path));
        }
        screenshot.parts.push_back({CapturedPart::Image{image}});
    }

    std::filesystem::path folder() const { return home.filePath("LastCapture").toStdString(); }
};

LargeCapture& largeCapture() {
    static LargeCapture capture;
    return capture;
}

CaptureRecoveryMetadata metadataFor(const QUuid& id, int edits) {
    CaptureRecoveryMetadata metadata;
    metadata.id = id;
    metadata.partCount = partCount;
    for (int edit = 0; edit < edits; ++edit) {
        metadata.edits[edit % partCount].push_back({ScreenshotEdit::Annotation{
            {QUuid::createUuid(), {ScreenshotAnnotation::Redact{QRectF(edit, 10, 40, 20)}}}}});
    }
    metadata.editHistory = ScreenshotEditHistory{{metadata.edits}, {}};
    metadata.sourceCorrections = PartLines{};
    return metadata;
}

void BM_WriteANewCapture(benchmark::State& state) {
    LargeCapture& capture = largeCapture();
    RecoveryFolder folder(capture.folder(), capture.home.path());
    for (auto _ : state) {
        if (!folder.save(capture.screenshot, metadataFor(QUuid::createUuid(), 20))) {
            state.SkipWithError("the copy could not be written");
        }
    }
}
BENCHMARK(BM_WriteANewCapture)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteAnEditOfTheSameCapture(benchmark::State& state) {
    LargeCapture& capture = largeCapture();
    RecoveryFolder folder(capture.folder(), capture.home.path());
    const QUuid id = QUuid::createUuid();
    folder.save(capture.screenshot, metadataFor(id, 20));
    int edits = 20;
    for (auto _ : state) {
        if (!folder.save(capture.screenshot, metadataFor(id, ++edits))) {
            state.SkipWithError("the copy could not be written");
        }
    }
}
BENCHMARK(BM_WriteAnEditOfTheSameCapture)->Unit(benchmark::kMillisecond);

/// What the main thread spends: handing a write to the store's queue.
void BM_HandTheWriteToTheStore(benchmark::State& state) {
    LargeCapture& capture = largeCapture();
    CaptureRecoveryStore store(capture.folder(), capture.home.path());
    const QUuid id = QUuid::createUuid();
    const CaptureRecoveryMetadata metadata = metadataFor(id, 20);
    for (auto _ : state) {
        store.save(capture.screenshot, metadata, [](CaptureRecoveryStore::Outcome) {});
        state.PauseTiming();
        store.waitUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HandTheWriteToTheStore)->Unit(benchmark::kMicrosecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
