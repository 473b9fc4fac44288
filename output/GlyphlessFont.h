#pragma once

#include <string>

namespace Ferrowind {

/// A TrueType font of two glyphs half an em wide, an empty .notdef and a plain box, with an ascent of 800 and
/// a descent of 200 units per 1000: what readers load for the invisible text layer, so that none of them
/// substitutes a font of its own, with other widths or missing characters, for it.
std::string glyphlessTrueTypeFont();

} // namespace Ferrowind
