#pragma once

#include <text/LanguageIdentifier.h>

namespace Ferrowind::Testing {

/// A language identifier to which no language ever stands out.
class UndecidedLanguageIdentifier final : public LanguageIdentifier {
public:
    std::optional<QString> dominantLanguage(const QString&) const override { return std::nullopt; }
};

} // namespace Ferrowind::Testing
