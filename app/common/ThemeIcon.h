#pragma once

#include <QIcon>
#include <QStringList>
#include <QStyle>

#include <initializer_list>

namespace Ferrowind {

/// The first of `names` the freedesktop icon theme has, under that name or its symbolic variant (some
/// themes, Adwaita among them, carry only that one); Adwaita stands in when the desktop names no theme.
/// A null icon when the theme has none of them.
QIcon themeIcon(const QStringList& names);

/// The same, else the style's own icon.
QIcon themeIcon(std::initializer_list<const char*> names, QStyle::StandardPixmap fallback);

/// The same icon as a glyph of one colour, for the dark panels: the theme's shapes keep their outline
/// whatever colours they were drawn in.
QIcon glyphIcon(std::initializer_list<const char*> names, QStyle::StandardPixmap fallback,
                const QColor& colour, int side);

} // namespace Ferrowind
