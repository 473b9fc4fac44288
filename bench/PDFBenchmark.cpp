// The searchable PDF of a long capture: time, peak memory beyond the decoded parts, and file size, against
// Qt's own PDF writer drawing the same pages (slices and invisible lines) in the same run.
#include <output/PDFPageLayout.h>
#include <output/SearchablePDF.h>

#include <support/TextScreenshot.h>

#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace Ferrowind {
namespace {

constexpr int partWidth = 1600;
constexpr int partHeight = 33000;
constexpr int linesPerPart = 900;
constexpr double mebibyte = 1024.0 * 1024.0;

void resetPeakResidentSize() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly)) {
        clearRefs.write("5");
    }
}

/// A size in bytes from /proc/self/status: "VmRSS:" now, "VmHWM:" the peak since the last reset.
double processSize(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(field.size()).trimmed().split(' ').front().toDouble() * 1024;
        }
    }
    return 0;
}

/// Two tall parts of text, like a long document captured by scrolling, with 900 of their lines each
/// spread over their whole height. Made once: drawing them takes longer than writing them.
const std::vector<PDFPart>& tallParts() {
    static const std::vector<PDFPart> parts = [] {
        std::vector<PDFPart> made;
        for (const uint32_t seed : {11u, 12u}) {
            const Testing::TextScreenshot page = Testing::renderTextPage(QSize(partWidth, partHeight), seed);
            PDFPart part{page.image, {}};
            const size_t stride = std::max<size_t>(1, page.bounds.size() / linesPerPart);
            for (size_t index = 0; index < page.bounds.size() && part.lines.size() < linesPerPart;
                 index += stride) {
                part.lines.push_back(
                    {page.lines[static_cast<qsizetype>(index)], QRectF(page.bounds[index]), 1.0f, {}, {}});
            }
            made.push_back(std::move(part));
        }
        return made;
    }();
    return parts;
}

/// The resident size once the parts are decoded, before any PDF is written: every write's peak is measured
/// from here, so memory kept by one write shows in the next.
double residentSizeWithParts() {
    static const double size = [] {
        tallParts();
        return processSize("VmRSS:");
    }();
    return size;
}

/// Runs `write` once per iteration and reports the time, the peak memory it added and the file's size.
template <typename Write> void measure(benchmark::State& state, Write write) {
    const std::vector<PDFPart>& parts = tallParts();
    const double baseline = residentSizeWithParts();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Capture.pdf"));
    double extraPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        resetPeakResidentSize();
        state.ResumeTiming();
        write(parts, path, static_cast<int>(state.range(0)));
        state.PauseTiming();
        extraPeak = std::max(extraPeak, processSize("VmHWM:") - baseline);
        state.ResumeTiming();
    }
    state.counters["pages"] = static_cast<double>(state.range(0));
    state.counters["peakBeyondPartsMiB"] = extraPeak / mebibyte;
    state.counters["fileMiB"] = static_cast<double>(QFileInfo(path).size()) / mebibyte;
}

/// The parts repeated until `pages` pages are made (15 pages a part).
int partCountFor(int pages) {
    return std::max(1, pages / 15);
}

void BM_SearchablePDF(benchmark::State& state) {
    measure(state, [](const std::vector<PDFPart>& parts, const QString& path, int pages) {
        const auto written = writePDF(path, false, partCountFor(pages), true, {}, [&](int index) {
            return Expected<PDFPart, ExportError>(parts[static_cast<size_t>(index) % parts.size()]);
        });
        if (!written) {
            std::abort();
        }
    });
}

void BM_QtPdfWriterSamePages(benchmark::State& state) {
    measure(state, [](const std::vector<PDFPart>& parts, const QString& path, int pages) {
        QPdfWriter writer(path);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        QPainter painter(&writer);
        QFont font(QStringLiteral("Helvetica"));
        font.setPointSizeF(12);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 0, 0));
        const QRectF page = pdfPageRect(false);
        bool first = true;
        for (int index = 0; index < partCountFor(pages); ++index) {
            const PDFPart& part = parts[static_cast<size_t>(index) % parts.size()];
            const PDFPageLayout layout(part.image.size(), false, page);
            for (const auto& [start, end] : layout.slices(part.lines)) {
                if (!first) {
                    writer.newPage();
                }
                first = false;
                const QRect slice = layout.sliceRect(start, end);
                const QRectF drawn = layout.drawnRect(slice);
                const auto topDown = [&page](const QRectF& rect) {
                    return QRectF(rect.left(), page.height() - rect.top() - rect.height(), rect.width(),
                                  rect.height());
                };
                painter.drawImage(topDown(drawn), part.image.copy(slice));
                for (const ScreenshotText::Line& line : part.lines) {
                    if (const auto box = layout.lineRect(line.bounds, slice)) {
                        painter.drawText(topDown(*box), line.value);
                    }
                }
            }
        }
    });
}

BENCHMARK(BM_SearchablePDF)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_QtPdfWriterSamePages)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace Ferrowind
