#pragma once

#include "ScreenshotAnnotation.h"
#include "ScreenshotCut.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>
#include <variant>

namespace Ferrowind {

/// One entry of a part's edit list. `crop`, `cut` and `annotation` are current; `arrow`, `step`, `text` and
/// `mask` are fixed-style marks of older versions that are still read and drawn.
struct ScreenshotEdit {
    /// Keeps only this rectangle of the source image.
    struct Crop {
        QRectF rect;
        bool operator==(const Crop&) const = default;
    };
    struct Arrow {
        QPointF from;
        QPointF to;
        bool operator==(const Arrow&) const = default;
    };
    struct Step {
        QPointF at;
        int number = 1;
        bool operator==(const Step&) const = default;
    };
    /// A label whose box has its top-left corner at `at`.
    struct Text {
        QPointF at;
        QString value;
        bool operator==(const Text&) const = default;
    };
    /// A redaction of older versions: the rectangle is painted opaque black.
    struct Mask {
        QRectF rect;
        bool operator==(const Mask&) const = default;
    };
    struct Annotation {
        ScreenshotAnnotation annotation;
        bool operator==(const Annotation&) const = default;
    };
    struct Cut {
        ScreenshotCut cut;
        bool operator==(const Cut&) const = default;
    };

    std::variant<Crop, Arrow, Step, Text, Mask, Annotation, Cut> value;

    /// The edit as an editable annotation: an annotation as it is, a legacy mark converted with a new id and
    /// the style it was drawn with at `legacyScale`; none for crops and cuts.
    std::optional<ScreenshotAnnotation> editableAnnotation(double legacyScale) const;

    bool operator==(const ScreenshotEdit&) const = default;
};

/// Case names of `ScreenshotEdit`, in the order of its variant.
inline constexpr std::array<const char*, 7> screenshotEditCaseNames{"crop", "arrow",      "step", "text",
                                                                    "mask", "annotation", "cut"};

/// The factor that sizes legacy marks on a part `sourceWidth` pixels wide: width ÷ 550, within 1…3.
double legacyScale(double sourceWidth);

} // namespace Ferrowind
