/*
 * Formats numbers and media boxes as the PDF writers emit them.
 */
#include "PDFSyntax.h"

#include <array>
#include <cstdio>

namespace Ferrowind {

std::string pdfNumber(double value) {
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.4f", value);
    std::string text = buffer.data();
    // Trailing zeros go, but the '.' stops the erase: 10.0000 gives 10, and 1.5000 gives 1.5.
    // -0.00001 prints as -0.0000 and ends as 0.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

QPDFObjectHandle pdfMediaBox(QSizeF size) {
    auto box = QPDFObjectHandle::newArray();
    for (const double value : {0.0, 0.0, size.width(), size.height()}) {
        box.appendItem(QPDFObjectHandle::newReal(pdfNumber(value)));
    }
    return box;
}

} // namespace Ferrowind
