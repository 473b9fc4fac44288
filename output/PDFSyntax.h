#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <QSizeF>

#include <string>

namespace Ferrowind {

/// A number as PDF writes it: fixed point to a ten-thousandth of a point, without trailing zeros.
std::string pdfNumber(double value);

/// A media box of exactly `size` points, its corner at the origin, each number as `pdfNumber` writes it.
QPDFObjectHandle pdfMediaBox(QSizeF size);

} // namespace Ferrowind
