// ferrowind-ocr-eval [--set tuning|held-out|unseen|both] [--pages N] [--jobs N] [--save DIR] [--misses]
//                    [--only PATTERN] [--ablations] [--progress]
//
// Measures text recognition on screenshots of real text: pages of licences, changelogs, man pages, Swedish
// message catalogues (alone and beside their English originals), CSS colours, md5 lists, C symbols, package
// versions and system tables, drawn with Qt in many fonts, sizes, themes and layouts (coloured cards and
// banners, swatches before colour codes, two columns, sidebars, tables, terminals with muted prompts, chat
// bubbles; every other terminal in hard unsmoothed pixels, as bitmap fonts show) at scale 1 and 2. The tuning
// set and the held-out set differ in seed, fonts and documents; tune on the first only. The unseen set draws
// the held-out documents with a third seed in faces neither other set uses, as a check that a gain is not one
// of the fonts. Prints, per set, the character error rate and the share of exactly read colour codes, digit
// runs, Swedish words and look-alike tokens for plain Tesseract, plain Tesseract with the pipeline's line
// assembly, and the pipeline itself, with the CPU time each took an image; and how well the pipeline's review
// flag picks out its wrong lines, per class of text.
//
// --save DIR writes each page and the grey copy the recognizer reads; --misses lists every token read wrong;
// --only PATTERN evaluates only the pages whose name matches the regular expression PATTERN (such as
// "^[0-9]+-terminal-" for the terminal layout) and prints what each reader read; --ablations also runs the
// pipeline without each of its re-reading passes; --progress prints the table of the pages read so far after
// every page.
//
// The pages are drawn from the documents installed at the time: compare two versions of the pipeline in runs
// started together, and check that their plain columns agree.

#include "AblatedRecognizer.h"
#include "EvalCorpus.h"
#include "EvalPage.h"
#include "EvalScore.h"
#include "PlainTesseract.h"

#include <platform/tesseract/TesseractTextRecognizer.h>
#include <platform/tesseract/TextCatLanguageIdentifier.h>
#include <platform/tesseract/TextGrounds.h>
#include <text/ScreenshotText.h>

#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace Ferrowind;
using namespace Ferrowind::OcrEval;

namespace {

struct Arguments {
    QStringList sets = {"tuning", "held-out"};
    int pages = 44;
    int jobs = 2;
    QString saveFolder;
    bool misses = false;
    /// Only pages whose name matches this regular expression; their readings are printed.
    QString only;
    /// Also run the pipeline without each of its re-reading passes.
    bool ablations = false;
    /// Print the table of the pages read so far after every page.
    bool progress = false;
};

std::optional<Arguments> parse(const QStringList& arguments) {
    Arguments parsed;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        const bool hasValue = index + 1 < arguments.size();
        if (argument == "--set" && hasValue) {
            const QString set = arguments[++index];
            parsed.sets = set == "both" ? QStringList{"tuning", "held-out"} : QStringList{set};
        } else if (argument == "--pages" && hasValue) {
            parsed.pages = arguments[++index].toInt();
        } else if (argument == "--jobs" && hasValue) {
            parsed.jobs = std::max(1, arguments[++index].toInt());
        } else if (argument == "--save" && hasValue) {
            parsed.saveFolder = arguments[++index];
        } else if (argument == "--only" && hasValue) {
            parsed.only = arguments[++index];
        } else if (argument == "--ablations") {
            parsed.ablations = true;
        } else if (argument == "--progress") {
            parsed.progress = true;
        } else if (argument == "--misses") {
            parsed.misses = true;
        } else {
            return std::nullopt;
        }
    }
    for (const QString& set : parsed.sets) {
        if (set != "tuning" && set != "held-out" && set != "unseen") {
            return std::nullopt;
        }
    }
    return parsed;
}

/// The pipeline without one of its passes, named as the evaluation reports it.
struct Ablation {
    QString name;
    AblatedRecognizer::Pass pass;
};
const std::vector<Ablation> ablations = {
    {"no token re-reads", AblatedRecognizer::Pass::tokenRereads},
    {"no Swedish re-read", AblatedRecognizer::Pass::swedishRereads},
    {"no gap re-read", AblatedRecognizer::Pass::gapRereads},
};

QStringList readersOf(const Arguments& arguments) {
    QStringList readers = {"plain", "plain+assembly", "ferrowind"};
    if (arguments.ablations) {
        for (const Ablation& ablation : ablations) {
            readers.append(ablation.name);
        }
    }
    return readers;
}

std::vector<ReadLine> readLinesOf(const std::vector<ScreenshotText::Line>& lines) {
    std::vector<ReadLine> read;
    for (const ScreenshotText::Line& line : lines) {
        read.push_back({line.value, line.bounds, ScreenshotText::isFlaggedForReview(line)});
    }
    return read;
}

std::vector<ReadLine> assembled(const std::vector<ReadLine>& plain) {
    std::vector<ScreenshotText::Line> fragments;
    for (const ReadLine& line : plain) {
        fragments.push_back({line.text, line.box, 1.0f, std::nullopt, std::nullopt});
    }
    return readLinesOf(ScreenshotText::reconcile(fragments));
}

/// The CPU time of the calling thread: a page is read on one thread (one tile, no helpers).
double threadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void printReading(const QString& reader, const std::vector<ReadLine>& read) {
    std::printf("### %s\n", qPrintable(reader));
    for (const ReadLine& line : read) {
        std::printf("%4.0f %4.0f %4.0f %3.0f  %s\n", line.box.x(), line.box.y(), line.box.width(),
                    line.box.height(), qPrintable(line.text));
    }
}

struct SetResult {
    std::map<QString, Score> scores;
    std::map<QString, std::vector<Miss>> misses;
    std::map<QString, double> cpuSeconds;
    /// The indices of the pages read, in the order they were finished.
    std::vector<int> pagesRead;
    int pages = 0;
};

void printTable(const QString& set, const SetResult& result, const QStringList& readers);
void printFlags(const SetResult& result);

/// The table of the pages read so far, for runs that may have to stop early: two runs can be compared on
/// the pages both have read.
void printProgress(const QString& set, const SetResult& result, const QStringList& readers) {
    std::vector<int> read = result.pagesRead;
    std::sort(read.begin(), read.end());
    QStringList indices;
    for (const int index : read) {
        indices.append(QString::number(index));
    }
    std::printf("\n# progress: %s after pages %s\n", qPrintable(set), qPrintable(indices.join(u',')));
    printTable(set, result, readers);
    printFlags(result);
    std::fflush(stdout);
}

SetResult evaluate(const QString& set, const Arguments& arguments, const TextRecognitionContext& context) {
    const int index = set == "tuning" ? 0 : set == "held-out" ? 1 : 2;
    const uint32_t seed = std::array<uint32_t, 3>{1009, 7013, 4099}[std::size_t(index)];
    // The unseen set reads the held-out half of the documents: no tuning has seen them.
    const EvalCorpus corpus = EvalCorpus::load(std::min(index, 1));
    const EvalFonts fonts = EvalFonts::of(index);
    std::fprintf(stderr, "%s: %lld paragraphs, %lld Swedish texts, %lld changelog lines, %zu colours\n",
                 qPrintable(set), qlonglong(corpus.englishParagraphs.size()),
                 qlonglong(corpus.swedishTexts.size()), qlonglong(corpus.changelogLines.size()),
                 corpus.colours.size());

    std::vector<EvalPage> pages;
    for (int index = 0; index < arguments.pages; ++index) {
        EvalPage page = renderPage(index, seed, corpus, fonts);
        if (!arguments.only.isEmpty() && !page.name.contains(QRegularExpression(arguments.only))) {
            continue;
        }
        pages.push_back(std::move(page));
        if (!arguments.saveFolder.isEmpty()) {
            QDir().mkpath(arguments.saveFolder + "/" + set);
            const QString stem = arguments.saveFolder + "/" + set + "/" + pages.back().name;
            pages.back().image.save(stem + ".png");
            TextGrounds::darkOnLight(pages.back().image, pages.back().scale).save(stem + "-prepared.png");
        }
    }

    SetResult result;
    std::mutex resultLock;
    std::atomic<int> next{0};
    const auto work = [&] {
        PlainTesseract plain;
        for (int index = next++; index < int(pages.size()); index = next++) {
            const EvalPage& page = pages[std::size_t(index)];
            const double start = threadCpuSeconds();
            const std::vector<ReadLine> plainLines = plain.read(page.image);
            const double plainDone = threadCpuSeconds();
            const auto lines = ScreenshotText::lines(page.image, {}, context);
            const double pipelineDone = threadCpuSeconds();
            std::map<QString, std::vector<ReadLine>> reads = {
                {"plain", plainLines},
                {"plain+assembly", assembled(plainLines)},
                {"ferrowind", lines ? readLinesOf(*lines) : std::vector<ReadLine>{}},
            };
            for (std::size_t index = 0; arguments.ablations && index < ablations.size(); ++index) {
                AblatedRecognizer::startPage();
                const AblatedRecognizer ablated(context.recognizer, ablations[index].pass);
                const TextRecognitionContext ablatedContext{ablated, context.languageIdentifier, {}};
                const auto ablatedLines = ScreenshotText::lines(page.image, {}, ablatedContext);
                reads[ablations[index].name] =
                    ablatedLines ? readLinesOf(*ablatedLines) : std::vector<ReadLine>{};
            }
            const std::lock_guard lock(resultLock);
            std::fprintf(stderr, "  %s\n", qPrintable(page.name));
            ++result.pages;
            result.pagesRead.push_back(index);
            result.cpuSeconds["plain"] += plainDone - start;
            result.cpuSeconds["ferrowind"] += pipelineDone - plainDone;
            for (const auto& [reader, read] : reads) {
                if (!arguments.only.isEmpty()) {
                    printReading(reader, read);
                }
                std::vector<Miss> misses;
                addScore(result.scores[reader], scorePage(page, read, &misses));
                for (Miss& miss : misses) {
                    miss.expected = page.name + ": " + miss.expected;
                    result.misses[reader].push_back(std::move(miss));
                }
            }
            if (arguments.progress) {
                printProgress(set, result, readersOf(arguments));
            }
        }
    };
    std::vector<std::jthread> threads;
    for (int job = 1; job < arguments.jobs; ++job) {
        threads.emplace_back(work);
    }
    work();
    return result;
}

QString cell(const Tally& tally, bool errorRate) {
    if (errorRate) {
        return QString::asprintf("%.2f %% (%.0f)", 100 * tally.errorRate(), tally.characters);
    }
    return QString::asprintf("%.1f %% (%d)", 100 * tally.exactShare(), tally.tokens);
}

void printTable(const QString& set, const SetResult& result, const QStringList& readers) {
    std::printf("\n## %s\n\n| measure | %s |\n|---%s|\n", qPrintable(set), qPrintable(readers.join(" | ")),
                qPrintable(QString("|---").repeated(readers.size())));
    const Score& reference = result.scores.at("plain");
    QStringList measures = {"text", "hex", "digits", "swedish", "lookalike"};
    for (const auto& [measure, tally] : reference) {
        if (!measures.contains(measure)) {
            measures.append(measure);
        }
    }
    for (const QString& measure : measures) {
        if (!reference.contains(measure) || measure.startsWith("flags:")) {
            continue;
        }
        const bool errorRate = measure == "text" || measure.contains(u':');
        QStringList cells;
        for (const QString& reader : readers) {
            const Score& score = result.scores.at(reader);
            cells.append(score.contains(measure) ? cell(score.at(measure), errorRate) : "–");
        }
        const QString name = errorRate ? measure + " CER" : measure + " exact";
        std::printf("| %s | %s |\n", qPrintable(name), qPrintable(cells.join(" | ")));
    }
    const double pages = std::max(1, result.pages);
    std::printf("| CPU seconds an image (one thread) | %.2f | – | %.2f |%s\n",
                result.cpuSeconds.at("plain") / pages, result.cpuSeconds.at("ferrowind") / pages,
                qPrintable(QString(" – |").repeated(readers.size() - 3)));
}

/// How well the pipeline's review flag tells the lines it read wrong: of the flagged lines, the share that
/// are wrong (precision), and of the wrong lines, the share flagged (recall).
void printFlags(const SetResult& result) {
    std::printf(
        "\n| review flags | lines | wrong | flagged | precision | recall |\n|---|---|---|---|---|---|\n");
    for (const auto& [measure, tally] : result.scores.at("ferrowind")) {
        if (!measure.startsWith("flags:")) {
            continue;
        }
        const int wrong = tally.flaggedWrong + tally.unflaggedWrong;
        const int flagged = tally.flaggedWrong + tally.flaggedRight;
        const int lines = wrong + tally.flaggedRight + tally.unflaggedRight;
        std::printf("| %s | %d | %d | %d | %.1f %% | %.1f %% |\n", qPrintable(measure.mid(6)), lines, wrong,
                    flagged, flagged > 0 ? 100.0 * tally.flaggedWrong / flagged : 0.0,
                    wrong > 0 ? 100.0 * tally.flaggedWrong / wrong : 100.0);
    }
}

void printMisses(const SetResult& result) {
    for (const QString& reader : {QStringLiteral("plain"), QStringLiteral("ferrowind")}) {
        if (!result.misses.contains(reader)) {
            continue;
        }
        std::printf("\n### misses of %s\n", qPrintable(reader));
        for (const Miss& miss : result.misses.at(reader)) {
            std::printf("%s %s\n  drawn: %s\n  read:  %s\n", qPrintable(miss.measure), qPrintable(miss.token),
                        qPrintable(miss.expected), qPrintable(miss.read));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    const std::optional<Arguments> arguments = parse(QCoreApplication::arguments());
    if (!arguments) {
        std::fputs("usage: ferrowind-ocr-eval [--set tuning|held-out|unseen|both] [--pages N] [--jobs N] "
                   "[--save DIR] "
                   "[--misses] [--only PATTERN] [--ablations] [--progress]\n",
                   stderr);
        return 2;
    }
    const TesseractTextRecognizer recognizer;
    const TextCatLanguageIdentifier identifier;
    const TextRecognitionContext context{recognizer, identifier, {}};
    for (const QString& set : arguments->sets) {
        const SetResult result = evaluate(set, *arguments, context);
        printTable(set, result, readersOf(*arguments));
        printFlags(result);
        if (arguments->misses) {
            printMisses(result);
        }
    }
    return 0;
}
