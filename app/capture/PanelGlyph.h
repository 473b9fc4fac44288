#pragma once

#include <QColor>
#include <QIcon>

namespace Ferrowind {

/// The symbols of the dark panels, drawn as single-colour line glyphs so that they read on any theme.
/// Named like the freedesktop icons they stand for ("go-bottom", "media-playback-pause", "object-select",
/// "window-close", "list-add", "input-mouse", "media-seek-forward", "view-refresh", "go-top", "go-last",
/// "go-first"); another name gives the icon theme's icon in that colour.
QIcon panelGlyph(const char* name, const QColor& colour, int side = 16);

} // namespace Ferrowind
