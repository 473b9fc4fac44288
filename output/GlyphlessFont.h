#pragma once

#include <string>

namespace Ferrowind {

/// Glyph n of the glyphless font is n × this wide, in thousandths of an em.
constexpr int glyphlessWidthStep = 25;
/// The glyphs after .notdef: widths from 25 to 1500.
constexpr int glyphlessGlyphCount = 60;

/// A TrueType font whose glyphs are plain boxes of every width the step allows, with an ascent of 800 and a
/// descent of 200 units per 1000: what readers load for the invisible text layer, so that none of them
/// substitutes a font of its own, with other widths or missing characters, for it. A reader that measures
/// characters by the glyph's own advance then agrees with the widths the PDF gives.
std::string glyphlessTrueTypeFont();

} // namespace Ferrowind
