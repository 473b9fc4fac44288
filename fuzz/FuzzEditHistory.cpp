// The undo and redo history and the edits by part, as a capture's document stores them.
#include "FuzzCheck.h"

#include <document/ScreenshotEditHistoryJson.h>

using namespace Ferrowind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<QJsonValue> input = Fuzz::jsonOf(data, size);
    if (!input) {
        return 0;
    }
    const auto encode = [](const auto& value) { return toJson(value); };
    Fuzz::checkRoundTrip(*input, screenshotEditHistoryFromJson, encode);
    Fuzz::checkRoundTrip(*input, partEditsFromJson, encode);
    return 0;
}
