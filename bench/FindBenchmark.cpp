// Find across the parts of a capture once their text is known: the find field searches again on every
// pause in typing, so one query must stay far below a frame's time.
#include <text/CaptureTextMatch.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>

using namespace Ferrowind;

namespace {

using Parts = std::vector<std::vector<ScreenshotText::Line>>;

/// 10 parts of 200 recognised lines: the machine's licence texts, line by line, as a screen shows them.
const Parts& tenParts() {
    static const Parts parts = [] {
        QStringList lines;
        for (const char* name : {"GPL-3", "Apache-2.0", "GFDL-1.3", "Artistic", "LGPL-2.1"}) {
            QFile file(QStringLiteral("/usr/share/common-licenses/") + QLatin1String(name));
            if (file.open(QIODevice::ReadOnly)) {
                for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                    if (!line.trimmed().isEmpty()) {
                        lines.append(line.trimmed());
                    }
                }
            }
        }
        Parts result(10);
        for (int index = 0; index < 2000 && !lines.isEmpty(); ++index) {
            auto& part = result[static_cast<std::size_t>(index / 200)];
            const double y = 10.0 + 24.0 * static_cast<double>(part.size());
            part.push_back(
                {lines[index % lines.size()], QRectF(10, y, 900, 18), 0.9f, std::nullopt, std::nullopt});
        }
        return result;
    }();
    return parts;
}

void BM_FindInTenParts(benchmark::State& state, const char* query, bool lookalikes) {
    const Parts& parts = tenParts();
    std::size_t matches = 0;
    for (auto _ : state) {
        const auto found = CaptureTextMatch::find(QString::fromUtf8(query), parts, lookalikes);
        matches = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(matches);
}

} // namespace

BENCHMARK_CAPTURE(BM_FindInTenParts, common_word, "the", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindInTenParts, phrase, "free software", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindInTenParts, no_match, "screenshot token 42", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindInTenParts, redaction_lookalikes, "License", true)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
