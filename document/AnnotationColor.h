#pragma once

#include "NameTable.h"

#include <QColor>
#include <QString>

namespace Ferrowind {

/// The colours an annotation can take, in the order menus list them.
enum class AnnotationColor { red, orange, yellow, green, blue, purple, black, white };

inline constexpr NameTable<AnnotationColor, 8> annotationColorNames{{
    {AnnotationColor::red, "red"},
    {AnnotationColor::orange, "orange"},
    {AnnotationColor::yellow, "yellow"},
    {AnnotationColor::green, "green"},
    {AnnotationColor::blue, "blue"},
    {AnnotationColor::purple, "purple"},
    {AnnotationColor::black, "black"},
    {AnnotationColor::white, "white"},
}};

/// The stored name with its first letter capitalised ("Red"), as colour menus show it.
QString title(AnnotationColor color);

/// The opaque colour itself.
QColor colorValue(AnnotationColor color);

/// Black or white, whichever reads on the colour: step numbers, badge rims and arrow outlines.
QColor contrastColor(AnnotationColor color);

} // namespace Ferrowind
