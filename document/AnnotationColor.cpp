/*
 * Gives each annotation colour its menu title, its opaque RGB value, and a black or white colour
 * that reads on top of it.
 */
#include "AnnotationColor.h"

namespace Ferrowind {

namespace {

QColor grey(float level) {
    return QColor::fromRgbF(level, level, level);
}

} // namespace

QString title(AnnotationColor color) {
    QString name = nameText(annotationColorNames, color);
    // Every name in the table is non-empty, so the first character exists; "purple" becomes
    // "Purple".
    name[0] = name[0].toUpper();
    return name;
}

QColor colorValue(AnnotationColor color) {
    switch (color) {
    case AnnotationColor::red:
        return QColor::fromRgbF(0.79f, 0.13f, 0.08f);
    case AnnotationColor::orange:
        return QColor::fromRgbF(1.0f, 0.47f, 0.13f);
    case AnnotationColor::yellow:
        return QColor::fromRgbF(1.0f, 0.78f, 0.13f);
    case AnnotationColor::green:
        return QColor::fromRgbF(0.05f, 0.48f, 0.32f);
    case AnnotationColor::blue:
        return QColor::fromRgbF(0.06f, 0.32f, 0.74f);
    case AnnotationColor::purple:
        return QColor::fromRgbF(0.44f, 0.23f, 0.72f);
    case AnnotationColor::black:
        return grey(0);
    case AnnotationColor::white:
        return grey(1);
    }
    // Reached only for a value outside the enumeration, which draws as black.
    return grey(0);
}

QColor contrastColor(AnnotationColor color) {
    switch (color) {
    case AnnotationColor::orange:
    case AnnotationColor::yellow:
    // The light colours get black on top; every other colour, including any unlisted value, gets
    // white.
    case AnnotationColor::white:
        return grey(0);
    default:
        return grey(1);
    }
}

} // namespace Ferrowind
