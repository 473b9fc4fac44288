#pragma once

#include <document/ArrowStyle.h>
#include <document/ScreenshotAnnotation.h>
#include <document/ScreenshotCut.h>
#include <document/StepStyle.h>
#include <document/TextStyle.h>

#include <QRectF>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <utility>

namespace Ferrowind {

/// The settings the editing tools share while the workspace is shown: what new annotations look like, how the
/// crop frame and the cut band are drawn, and the step sequence that new steps join.
struct EditorToolOptions {
    /// Width ÷ height that the crop frame keeps; none = free.
    std::optional<double> cropRatio;
    ScreenshotCut::Axis cutAxis = ScreenshotCut::Axis::horizontal;
    ArrowStyle arrowStyle{AnnotationColor::red, 5, true};
    bool curvedArrow = false;
    StepStyle stepStyle{AnnotationColor::red, 32};
    /// The first number of the step sequence, 1…9999.
    int stepStart = 1;
    bool stepAcrossParts = false;
    /// The note the next step placed gets.
    QString stepNote;
    /// The series chosen with "Start New Step Sequence".
    std::optional<QUuid> stepSeries;
    /// The number the next step takes ("Insert Before a Step").
    std::optional<int> stepInsertBefore;
    TextStyle textStyle{AnnotationColor::white, 22, TextBackground::dark, TextPreset::label};
    /// Width of new text boxes, in pixels.
    double textWidth = 240;
    bool textHasPointer = false;
    /// The text typed in the redact-matching search.
    QString redactQuery;

    bool operator==(const EditorToolOptions&) const = default;
};

/// The values of the inspector's size menus, in pixels.
inline constexpr std::array<double, 6> arrowLineWidths{2, 3, 5, 8, 12, 16};
inline constexpr std::array<double, 5> stepBadgeSizes{22, 32, 44, 60, 84};
inline constexpr std::array<double, 7> textSizes{14, 18, 22, 28, 36, 48, 64};
inline constexpr std::array<double, 6> textBoxWidths{120, 180, 240, 360, 480, 640};

/// The arrow presets of the "Arrow Style" menu.
enum class ArrowPreset { standard, bold, fine };
/// `current` turned into the preset: "Standard" is red and 5 wide, "Bold" and "Fine" keep the colour.
ArrowStyle arrowPresetStyle(ArrowPreset preset, const ArrowStyle& current);

/// An arrow with a bend when `curved` (a straight arrow gets one beside its midpoint, an existing bend stays)
/// or without one.
ScreenshotAnnotation::Arrow curvedArrow(ScreenshotAnnotation::Arrow arrow, bool curved);

/// The style a text preset gives.
TextStyle textPresetStyle(TextPreset preset);
/// A text changed to `preset`: its style, re-fitted height and the pointer a callout has and others lack.
ScreenshotAnnotation::Text withTextPreset(ScreenshotAnnotation::Text text, TextPreset preset);
/// A text with `style`, its height re-fitted to its value.
ScreenshotAnnotation::Text withTextStyle(ScreenshotAnnotation::Text text, const TextStyle& style);

/// The crop aspect ratios of the "Aspect Ratio" menu after "Freeform" and "Original Aspect Ratio".
inline constexpr std::array<std::pair<const char*, double>, 4> cropRatios{{
    {"1:1 Square", 1.0},
    {"4:3 Standard", 4.0 / 3.0},
    {"16:9 Landscape", 16.0 / 9.0},
    {"9:16 Portrait", 9.0 / 16.0},
}};

/// A crop frame fitted into `bounds`: with a ratio first scaled down uniformly to fit, then rounded to whole
/// pixels, at least 1 × 1 and moved inside.
QRectF fittedCrop(const QRectF& frame, const QRectF& bounds, std::optional<double> ratio);
/// The frame reshaped around its centre to keep `ratio`, then fitted.
QRectF framedToRatio(const QRectF& frame, const QRectF& bounds, double ratio);
/// The frame with one dimension typed in (below 1 counts as 1); a ratio sets the other one.
QRectF frameWithWidth(const QRectF& frame, const QRectF& bounds, std::optional<double> ratio, double width);
QRectF frameWithHeight(const QRectF& frame, const QRectF& bounds, std::optional<double> ratio, double height);

/// The step start number or inserted number as stored: 1…9999.
int clampedStepNumber(int number);

} // namespace Ferrowind
