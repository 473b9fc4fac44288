#pragma once

#include <text/LanguageIdentifier.h>
#include <text/TextRecognizer.h>

namespace Ferrowind {

/// The platform's text recognizer and language identifier, as the controller hands them to recognition
/// running in the background. Both outlive the controller and may be used from several threads at once.
struct TextRecognitionServices {
    const TextRecognizer& recognizer;
    const LanguageIdentifier& languageIdentifier;
};

} // namespace Ferrowind
