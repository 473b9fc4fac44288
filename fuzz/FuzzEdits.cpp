// Edits, annotations (steps and text boxes among them) and cuts, as a capture's document stores them.
#include "FuzzCheck.h"

#include <document/ScreenshotEditJson.h>

using namespace Ferrowind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<QJsonValue> input = Fuzz::jsonOf(data, size);
    if (!input) {
        return 0;
    }
    const auto encode = [](const auto& value) { return toJson(value); };
    Fuzz::checkRoundTrip(*input, screenshotEditsFromJson, encode);
    if (input->isArray()) {
        for (const QJsonValue& element : input->toArray()) {
            Fuzz::checkRoundTrip(element, screenshotEditFromJson, encode);
            Fuzz::checkRoundTrip(element, screenshotAnnotationFromJson, encode);
            Fuzz::checkRoundTrip(element, screenshotCutFromJson, encode);
        }
    }
    return 0;
}
