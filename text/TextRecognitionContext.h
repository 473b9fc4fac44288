#pragma once

#include "LanguageIdentifier.h"
#include "TextRecognizer.h"

#include <stop_token>

namespace Ferrowind {

/// What recognition runs with: the platform's recognizer and language identifier, and the caller's
/// cancellation. Both services outlive the recognition.
struct TextRecognitionContext {
    const TextRecognizer& recognizer;
    const LanguageIdentifier& languageIdentifier;
    std::stop_token stopToken;

    bool isCancelled() const { return stopToken.stop_requested(); }
};

} // namespace Ferrowind
