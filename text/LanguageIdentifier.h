#pragma once

#include <QString>

#include <optional>

namespace Ferrowind {

/// Names the language a text is mostly written in. May be called from several threads at once.
class LanguageIdentifier {
public:
    virtual ~LanguageIdentifier() = default;

    /// The ISO 639-1 code of the dominant language ("sv", "en"); none when the text is too short or no
    /// language stands out.
    virtual std::optional<QString> dominantLanguage(const QString& text) const = 0;
};

} // namespace Ferrowind
