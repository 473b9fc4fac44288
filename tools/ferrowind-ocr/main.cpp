// ferrowind-ocr [--languages en-US,sv-SE] IMAGE.png…
//
// Recognises the text of each image with the app's pipeline and prints one JSON object per image on its own
// line: {"image": path, "lines": [line, …]}, or {"image": path, "error": description} when the image cannot
// be read or recognised. Used to measure recognition quality on corpora of screenshots.

#include <capture/PngCodec.h>
#include <platform/tesseract/TesseractTextRecognizer.h>
#include <platform/tesseract/TextCatLanguageIdentifier.h>
#include <text/ScreenshotText.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace Ferrowind;

namespace {

struct Arguments {
    QStringList languages;
    QStringList images;
};

std::optional<Arguments> parse(const QStringList& arguments) {
    Arguments parsed;
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (argument == "--languages" && index + 1 < arguments.size()) {
            parsed.languages = arguments[++index].split(u',', Qt::SkipEmptyParts);
        } else if (argument.startsWith("--")) {
            return std::nullopt;
        } else {
            parsed.images.append(argument);
        }
    }
    if (parsed.images.isEmpty()) {
        return std::nullopt;
    }
    return parsed;
}

void printLine(const QJsonObject& object) {
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const std::optional<Arguments> arguments = parse(QCoreApplication::arguments());
    if (!arguments) {
        std::fputs("usage: ferrowind-ocr [--languages en-US,sv-SE] IMAGE.png…\n", stderr);
        return 2;
    }

    const TesseractTextRecognizer recognizer;
    const TextCatLanguageIdentifier identifier;
    const TextRecognitionContext context{recognizer, identifier, {}};
    int status = 0;
    for (const QString& path : arguments->images) {
        QJsonObject result{{"image", path}};
        const auto image = PngCodec::read(path);
        if (!image) {
            result.insert("error", QString::fromStdString(image.error().description));
            status = 1;
        } else if (const auto lines = ScreenshotText::lines(*image, arguments->languages, context); !lines) {
            result.insert("error", QString::fromStdString(lines.error().description()));
            status = 1;
        } else {
            QJsonArray array;
            for (const ScreenshotText::Line& line : *lines) {
                array.append(line.toJson());
            }
            result.insert("lines", array);
        }
        printLine(result);
    }
    return status;
}
