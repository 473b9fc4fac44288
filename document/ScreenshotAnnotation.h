#pragma once

#include "ArrowStyle.h"
#include "StepStyle.h"
#include "TextStyle.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <variant>

class QPainter;

namespace Ferrowind {

class ScreenshotLayout;

/// An editable mark on a part, in source pixels. Its id stays the same while it is moved or restyled.
struct ScreenshotAnnotation {
    /// An arrow from `from` (base) to `to` (tip); with `bend` it is a quadratic curve through that control
    /// point.
    struct Arrow {
        QPointF from;
        QPointF to;
        std::optional<QPointF> bend;
        ArrowStyle style;
        bool operator==(const Arrow&) const = default;
    };
    /// A numbered badge centred at `at`. `series` names its step sequence (none: the default one).
    struct Step {
        QPointF at;
        int number = 1;
        std::optional<QUuid> series;
        QString note;
        StepStyle style;
        bool operator==(const Step&) const = default;
    };
    /// A text box filling `frame`; a line runs from the box towards `pointer` when there is one.
    struct Text {
        QRectF frame;
        QString value;
        TextStyle style;
        std::optional<QPointF> pointer;
        bool operator==(const Text&) const = default;
    };
    /// An area covered with opaque black in every output.
    struct Redact {
        QRectF rect;
        bool operator==(const Redact&) const = default;
    };

    struct Kind {
        std::variant<Arrow, Step, Text, Redact> value;
        bool operator==(const Kind&) const = default;
    };

    QUuid id;
    Kind kind;

    /// The annotation moved into the output space of `layout`, same id; none for a step whose centre was
    /// cut or cropped away and for a redaction with nothing left.
    std::optional<ScreenshotAnnotation> projected(const ScreenshotLayout& layout) const;

    /// Draws the annotation in the coordinates it holds; the painter's state is left as it was.
    void draw(QPainter& painter) const;

    bool operator==(const ScreenshotAnnotation&) const = default;
};

/// Case names of `ScreenshotAnnotation::Kind`, in the order of its variant.
inline constexpr std::array<const char*, 4> annotationKindNames{"arrow", "step", "text", "redact"};

} // namespace Ferrowind
