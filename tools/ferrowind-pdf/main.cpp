// ferrowind-pdf [--scale N] [--languages en-US,sv-SE] [--notes FILE] IMAGE.png… -o OUT.pdf
//
// Writes the searchable PDF of the images, each one part of a capture, through the app's own writer: each
// image's text is recognised with the app's pipeline (the images are captures at `--scale`, 1 by
// default) and laid over its pages. Each non-blank line of the notes file is a step note, numbered from 1.
// For checking the PDF by hand and in scripts.

#include <capture/PngCodec.h>
#include <output/SearchablePDF.h>
#include <platform/tesseract/TesseractTextRecognizer.h>
#include <platform/tesseract/TextCatLanguageIdentifier.h>
#include <text/ScreenshotText.h>

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace Ferrowind;

namespace {

struct Arguments {
    double scale = 1;
    QStringList languages;
    QString notes;
    QStringList images;
    QString output;
};

std::optional<Arguments> parse(const QStringList& arguments) {
    Arguments parsed;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        const bool hasValue = index + 1 < arguments.size();
        if (argument == "--scale" && hasValue) {
            bool number = false;
            parsed.scale = arguments[++index].toDouble(&number);
            if (!number || parsed.scale < 1) {
                return std::nullopt;
            }
        } else if (argument == "--languages" && hasValue) {
            parsed.languages = arguments[++index].split(u',', Qt::SkipEmptyParts);
        } else if (argument == "--notes" && hasValue) {
            parsed.notes = arguments[++index];
        } else if (argument == "-o" && hasValue) {
            parsed.output = arguments[++index];
        } else if (argument.startsWith("-")) {
            return std::nullopt;
        } else {
            parsed.images.append(argument);
        }
    }
    if (parsed.images.isEmpty() || parsed.output.isEmpty()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::vector<ScreenshotStepNote>> readNotes(const QString& path) {
    std::vector<ScreenshotStepNote> notes;
    if (path.isEmpty()) {
        return notes;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty()) {
            notes.push_back({static_cast<int>(notes.size()) + 1, line, std::nullopt});
        }
    }
    return notes;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts for the notes pages, without a display
    }
    QGuiApplication application(argc, argv);
    const std::optional<Arguments> arguments = parse(QCoreApplication::arguments());
    if (!arguments) {
        std::fputs("usage: ferrowind-pdf [--scale N] [--languages en-US,sv-SE] [--notes FILE] IMAGE.png… -o "
                   "OUT.pdf\n",
                   stderr);
        return 2;
    }
    const auto notes = readNotes(arguments->notes);
    if (!notes) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments->notes));
        return 1;
    }

    const TesseractTextRecognizer recognizer;
    const TextCatLanguageIdentifier identifier;
    const TextRecognitionContext context{recognizer, identifier, {}};
    const auto written = writePDF(
        arguments->output, false, static_cast<int>(arguments->images.size()), true, *notes,
        [&](int index) -> Expected<PDFPart, ExportError> {
            auto image = PngCodec::read(arguments->images[index]);
            if (!image) {
                return unexpected(CaptureError(CaptureFailure::missingImage(), image.error().description));
            }
            image->setDevicePixelRatio(arguments->scale);
            auto lines = ScreenshotText::lines(*image, arguments->languages, context);
            if (!lines) {
                return unexpected(CaptureError(CaptureFailure::exportFailed(), lines.error().description()));
            }
            return PDFPart{std::move(*image), std::move(*lines)};
        });
    if (!written) {
        std::fprintf(stderr, "%s\n", written.error().message().c_str());
        return 1;
    }
    return 0;
}
