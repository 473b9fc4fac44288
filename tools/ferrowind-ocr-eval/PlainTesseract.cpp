/*
 * Wraps one Tesseract engine as the evaluation's baseline reader: the constructor loads the
 * English and Swedish LSTM models with sparse-text segmentation, and read() hands it an RGB copy
 * of each image, collects every non-empty text line with its box, and clears the engine for the
 * next image.
 */
#include "PlainTesseract.h"

#include <platform/tesseract/TesseractLanguages.h>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <stdexcept>

namespace Ferrowind::OcrEval {

PlainTesseract::PlainTesseract() : m_api(std::make_unique<tesseract::TessBaseAPI>()) {
    m_api->SetVariable("debug_file", "/dev/null");
    if (m_api->Init(TesseractLanguages::dataPath().toStdString().c_str(), "eng+swe",
                    tesseract::OEM_LSTM_ONLY) != 0) {
        throw std::runtime_error("Tesseract could not load eng+swe");
    }
    m_api->SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
}

PlainTesseract::~PlainTesseract() {
    m_api->End();
}

std::vector<ReadLine> PlainTesseract::read(const QImage& image) {
    // A capture with device pixel ratio 1 gets scale 2, so an 800×600 page is read at 1600×1200
    // and declared as 192 dpi.
    const double scale = image.devicePixelRatio() >= 1.5 ? 1.0 : 2.0;
    QImage pixels = image.convertToFormat(QImage::Format_RGB888);
    if (scale != 1.0) {
        pixels = pixels.scaled(pixels.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Like the pipeline, one thread per reading: OpenMP helpers would only compete with the other pages.
    omp_set_max_active_levels(0);
    // Three bytes a pixel matches Format_RGB888, and bytesPerLine carries Qt's row padding.
    m_api->SetImage(pixels.constBits(), pixels.width(), pixels.height(), 3, int(pixels.bytesPerLine()));
    m_api->SetSourceResolution(int(96 * scale));
    std::vector<ReadLine> lines;
    if (m_api->Recognize(nullptr) == 0) {
        const std::unique_ptr<tesseract::ResultIterator> iterator(m_api->GetIterator());
        if (iterator) {
            do {
                const std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
                int left = 0, top = 0, right = 0, bottom = 0;
                iterator->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom);
                const QString value = QString::fromUtf8(text.get()).simplified();
                if (!value.isEmpty()) {
                    // Boxes come back in the enlarged image and are divided by the scale: at scale
                    // 2, a line from x 400 to 600 becomes 200 to 300.
                    lines.push_back({value, QRectF(left / scale, top / scale, (right - left) / scale,
                                                   (bottom - top) / scale)});
                }
            } while (iterator->Next(tesseract::RIL_TEXTLINE));
        }
    }
    // Clearing drops this image's results so the next read starts from none.
    m_api->Clear();
    return lines;
}

} // namespace Ferrowind::OcrEval
