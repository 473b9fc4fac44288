/*
 * Pure helpers behind the tool options: they turn presets into arrow and text styles, add or
 * remove an arrow's bend, and fit crop frames into the image bounds. Each takes its input by value
 * or const reference and returns a new value, so none touches shared state. The three other crop
 * helpers all end in fittedCrop, so a frame reshaped to a ratio or given a typed width or height
 * gets the same scaling, whole-pixel rounding and clamping into bounds.
 */
#include "EditorToolOptions.h"

#include <algorithm>
#include <cmath>

namespace Ferrowind {

// Standard resets the colour to red and the width to 5; bold and fine keep current's colour and
// change only the width to 12 or 3. A value outside the three cases returns current unchanged.
ArrowStyle arrowPresetStyle(ArrowPreset preset, const ArrowStyle& current) {
    switch (preset) {
    case ArrowPreset::standard:
        return ArrowStyle{AnnotationColor::red, 5, true};
    case ArrowPreset::bold:
        return ArrowStyle{current.color, 12, true};
    case ArrowPreset::fine:
        return ArrowStyle{current.color, 3, true};
    }
    return current;
}

// With curved false the bend is always dropped; with curved true an existing bend is kept as it
// is, and only a straight arrow gets a new one.
ScreenshotAnnotation::Arrow curvedArrow(ScreenshotAnnotation::Arrow arrow, bool curved) {
    if (!curved) {
        arrow.bend.reset();
        return arrow;
    }
    if (arrow.bend) {
        return arrow;
    }
    // The bend sits on the perpendicular through the midpoint, offset by a third of the length but
    // at most 56. E.g. from (0,0) to (90,0): length 90, offset 30, mid (45,0), bend (45, -30); a
    // 300-long arrow gets offset 56.
    const QPointF delta = arrow.to - arrow.from;
    double length = std::hypot(delta.x(), delta.y());
    double offset = std::min(length / 3, 56.0);
    // A shorter-than-a-pixel arrow gets length 1 and offset 1/3, which keeps the division finite;
    // when from equals to, delta is zero and the bend lands on the midpoint.
    if (length < 1) {
        length = 1;
        offset = 1.0 / 3.0;
    }
    const QPointF mid = (arrow.from + arrow.to) / 2;
    arrow.bend = QPointF(mid.x() + offset * delta.y() / length, mid.y() - offset * delta.x() / length);
    return arrow;
}

// Each preset fixes colour, size and background and records itself in the style; a value outside
// the enum gets a default TextStyle.
TextStyle textPresetStyle(TextPreset preset) {
    switch (preset) {
    case TextPreset::label:
        return TextStyle{AnnotationColor::white, 22, TextBackground::accent, TextPreset::label};
    case TextPreset::note:
        return TextStyle{AnnotationColor::black, 22, TextBackground::light, TextPreset::note};
    case TextPreset::callout:
        return TextStyle{AnnotationColor::white, 24, TextBackground::dark, TextPreset::callout};
    }
    return {};
}

// Only the height is re-fitted, from the value at the frame's current width; setHeight keeps the
// top, so the box grows or shrinks downward.
ScreenshotAnnotation::Text withTextStyle(ScreenshotAnnotation::Text text, const TextStyle& style) {
    text.style = style;
    text.frame.setHeight(style.fittedHeight(text.value, text.frame.width()));
    return text;
}

// Only a callout has a pointer: other presets drop it, and a callout without one gets it 36 pixels
// below the bottom centre of the frame. The style is applied first so the pointer uses the
// re-fitted bottom.
ScreenshotAnnotation::Text withTextPreset(ScreenshotAnnotation::Text text, TextPreset preset) {
    text = withTextStyle(std::move(text), textPresetStyle(preset));
    if (preset != TextPreset::callout) {
        text.pointer.reset();
    } else if (!text.pointer) {
        text.pointer = QPointF(text.frame.center().x(), text.frame.bottom() + 36);
    }
    return text;
}

namespace {

double roundedHalfAway(double value) {
    return std::round(value); // std::round rounds halves away from zero
}

} // namespace

// With a positive ratio and a non-empty frame both sides scale by one factor, never above 1, so
// the shape survives; e.g. a 400×300 frame in 200×400 bounds scales by 0.5 to 200×150. Without a
// ratio each side is only clamped on its own, which can change the shape.
QRectF fittedCrop(const QRectF& frame, const QRectF& bounds, std::optional<double> ratio) {
    double width = frame.width();
    double height = frame.height();
    if (ratio && *ratio > 0 && width > 0 && height > 0) {
        const double scale = std::min({bounds.width() / width, bounds.height() / height, 1.0});
        width *= scale;
        height *= scale;
    }
    // Sizes are clamped to 1…bounds size, and to 1 even for empty bounds; the origin is then
    // clamped so the frame ends inside bounds, with bounds.left() or bounds.top() as the limit
    // when the frame is larger than bounds.
    width = std::clamp(roundedHalfAway(width), 1.0, std::max(bounds.width(), 1.0));
    height = std::clamp(roundedHalfAway(height), 1.0, std::max(bounds.height(), 1.0));
    const double x = std::clamp(roundedHalfAway(frame.x()), bounds.left(),
                                std::max(bounds.left(), bounds.right() - width));
    const double y = std::clamp(roundedHalfAway(frame.y()), bounds.top(),
                                std::max(bounds.top(), bounds.bottom() - height));
    return QRectF(x, y, width, height);
}

// Takes the largest ratio-shaped rectangle inside the frame: e.g. a 300×300 frame at 16:9 gives
// width min(533.3, 300) = 300 and height 168.75, centred on the old centre before fitting. A
// non-positive ratio falls back to a free fit.
QRectF framedToRatio(const QRectF& frame, const QRectF& bounds, double ratio) {
    if (ratio <= 0) {
        return fittedCrop(frame, bounds, std::nullopt);
    }
    const double width = std::min(frame.height() * ratio, frame.width());
    const double height = width / ratio;
    QRectF shaped(0, 0, width, height);
    shaped.moveCenter(frame.center());
    return fittedCrop(shaped, bounds, ratio);
}

// With a ratio the other side is rounded here, so a typed width of 100 at 16:9 gives height
// round(56.25) = 56; without one the frame keeps its other side. The top-left stays unless fitting
// has to move it.
QRectF frameWithWidth(const QRectF& frame, const QRectF& bounds, std::optional<double> ratio, double width) {
    width = std::max(width, 1.0);
    const bool hasRatio = ratio && *ratio > 0;
    const double height = hasRatio ? roundedHalfAway(width / *ratio) : frame.height();
    return fittedCrop(QRectF(frame.topLeft(), QSizeF(width, height)), bounds, ratio);
}

QRectF frameWithHeight(const QRectF& frame, const QRectF& bounds, std::optional<double> ratio,
                       double height) {
    height = std::max(height, 1.0);
    const bool hasRatio = ratio && *ratio > 0;
    const double width = hasRatio ? roundedHalfAway(height * *ratio) : frame.width();
    return fittedCrop(QRectF(frame.topLeft(), QSizeF(width, height)), bounds, ratio);
}

// Values below 1 become 1 and above 9999 become 9999.
int clampedStepNumber(int number) {
    return std::clamp(number, 1, 9999);
}

} // namespace Ferrowind
