#pragma once

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace Ferrowind {

/// One line of text as a recognizer read it: its best reading, the confidence of that reading (0…1), its box
/// and the boxes of its characters, all in pixels of the image it was read from (origin top-left, y down).
struct TextObservation {
    /// The box of the characters in [start, start + length) of `text` (UTF-16 offsets).
    struct CharacterBox {
        qsizetype start = 0;
        qsizetype length = 0;
        QRectF box;
        bool operator==(const CharacterBox&) const = default;
    };

    QString text;
    float confidence = 0;
    QRectF box;
    /// In text order; characters without ink (spaces) have none.
    std::vector<CharacterBox> characters;

    /// The union of the boxes of the characters that overlap [start, start + length); none when the range is
    /// empty or no boxed character overlaps it.
    std::optional<QRectF> boxOfRange(qsizetype start, qsizetype length) const;

    bool operator==(const TextObservation&) const = default;
};

} // namespace Ferrowind
