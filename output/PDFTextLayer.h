#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

#include <map>
#include <string>

namespace Ferrowind {

/// Invisible text over the page images, so that a reader can search, select and copy it.
///
/// The text is drawn in rendering mode 3 (neither filled nor stroked) with a font that has no glyphs: a
/// composite font whose character codes are the text's own code points (Identity-H, two bytes each), every
/// one the same box of a small embedded font, with a ToUnicode map back to the text. Any script is thus
/// searchable without embedding a real font. Each code is as wide as its character in Helvetica (or the
/// face that stands in for it), so that words fall about where the image shows them. Code points beyond the
/// basic plane, which two bytes cannot hold, get codes from the surrogate range, which no character uses on
/// its own.
class PDFTextLayer {
public:
    /// The name under which pages list the font in their resources.
    static constexpr const char* resourceName = "/FerrowindText";

    explicit PDFTextLayer(QPDF& pdf);

    /// The font, for the resources of every page that draws lines.
    const QPDFObjectHandle& font() const { return m_font; }

    /// Content-stream operators that lay `text` over `box` (page points): its characters side by side,
    /// stretched or squeezed to fill the box exactly. Empty for a text without characters.
    std::string lineOperators(const QString& text, const QRectF& box);

    /// Writes the ToUnicode map of every code handed out; call once, after the last line.
    void finish();

private:
    /// The two-byte code of a code point.
    unsigned code(char32_t codePoint);
    /// The width of a code's character, in thousandths of the font size, as one of the font's glyph widths.
    int width(unsigned code, char32_t codePoint);

    QFontMetricsF m_metrics;
    /// The glyph of every code used so far: the one of its character's width.
    std::map<unsigned, int> m_glyphs;
    QPDFObjectHandle m_cidFont;
    QPDFObjectHandle m_glyphMap;

    QPDFObjectHandle m_font;
    QPDFObjectHandle m_toUnicode;
    std::map<char32_t, unsigned> m_supplementaryCodes;
};

} // namespace Ferrowind
