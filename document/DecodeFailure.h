#pragma once

#include <QString>

namespace Ferrowind {

/// Why stored JSON could not be read: where (a dotted path of keys, "edit.annotation._0.kind") and what.
struct DecodeFailure {
    QString path;
    QString message;

    QString description() const { return path.isEmpty() ? message : path + QStringLiteral(": ") + message; }

    bool operator==(const DecodeFailure&) const = default;
};

} // namespace Ferrowind
