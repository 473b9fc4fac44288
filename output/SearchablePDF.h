#pragma once

#include <common/Expected.h>
#include <document/ScreenshotStepNote.h>
#include <output/ExportError.h>
#include <text/ScreenshotTextLine.h>

#include <QImage>
#include <QString>

#include <functional>
#include <stop_token>
#include <vector>

namespace Ferrowind {

/// One part as the PDF shows it: its rendered image and the recognised lines to lay over it, in pixels of
/// that image.
struct PDFPart {
    QImage image;
    std::vector<ScreenshotText::Line> lines;
};

/// Gives part `index` of a capture; asked once per part, in order, so that one part is in memory at a time.
using PDFPartSource = std::function<Expected<PDFPart, ExportError>(int index)>;

/// The failure of a write stopped through its stop token.
ExportError pdfWriteCancelled();

/// Writes the searchable PDF of a capture of `partCount` parts to `path`: each part sliced onto A4 pages
/// (landscape for a `horizontal` capture) with its lines as invisible text, then the step notes' pages,
/// without document information.
///
/// The file is written under a hidden temporary name beside `path`, its page count checked by reading it
/// back, and only then put in place, replacing a file there when `replacing` (otherwise an existing file
/// is an error). Any failure, a stop included, leaves nothing at `path` and no temporary file.
Expected<void, ExportError> writePDF(const QString& path, bool horizontal, int partCount, bool replacing,
                                     const std::vector<ScreenshotStepNote>& stepNotes,
                                     const PDFPartSource& part, std::stop_token stop = {});

} // namespace Ferrowind
