#pragma once

#include "EvalScore.h"

#include <QImage>

#include <memory>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace Ferrowind::OcrEval {

/// Tesseract as it comes, the baseline of the evaluation: the page enlarged twice when it is a 1× capture,
/// sparse-text segmentation, English and Swedish with their dictionaries, no preprocessing and no repairs.
/// One instance per thread.
class PlainTesseract {
public:
    PlainTesseract();
    ~PlainTesseract();

    /// The text lines of the image, boxes in its pixels.
    std::vector<ReadLine> read(const QImage& image);

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
};

} // namespace Ferrowind::OcrEval
