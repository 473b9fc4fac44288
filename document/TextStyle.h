#pragma once

#include "AnnotationColor.h"
#include "NameTable.h"

#include <QColor>
#include <QString>

#include <algorithm>
#include <optional>

namespace Ferrowind {

/// The fill behind a text box and its pointer line.
enum class TextBackground { none, dark, light, accent };

inline constexpr NameTable<TextBackground, 4> textBackgroundNames{{
    {TextBackground::none, "none"},
    {TextBackground::dark, "dark"},
    {TextBackground::light, "light"},
    {TextBackground::accent, "accent"},
}};

/// The fill colour of a background, or none for `none`.
std::optional<QColor> backgroundFill(TextBackground background);

/// The shape of a text box: `label` is a plain rectangle, `note` and `callout` have rounded corners.
enum class TextPreset { label, note, callout };

inline constexpr NameTable<TextPreset, 3> textPresetNames{{
    {TextPreset::label, "label"},
    {TextPreset::note, "note"},
    {TextPreset::callout, "callout"},
}};

struct TextStyle {
    AnnotationColor color = AnnotationColor::white;
    /// Font size in image pixels; drawn clamped to 8…256.
    double size = 22;
    TextBackground background = TextBackground::accent;
    TextPreset preset = TextPreset::label;

    double drawnSize() const { return std::clamp(size, 8.0, 256.0); }

    /// The inset between the box and its text: none without a background.
    double padding() const;

    /// The height a box of `width` needs to show `value` in this style, whole pixels.
    double fittedHeight(const QString& value, double width) const;

    bool operator==(const TextStyle&) const = default;
};

} // namespace Ferrowind
