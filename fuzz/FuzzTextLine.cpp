// A recognised line of text as stored with a capture.
#include "FuzzCheck.h"

#include <text/ScreenshotTextLine.h>

using namespace Ferrowind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<QJsonValue> input = Fuzz::jsonOf(data, size);
    if (!input) {
        return 0;
    }
    // The lambdas wrap the static decoder and the member encoder so checkRoundTrip can call both
    // as plain functions.
    const auto decode = [](const QJsonValue& value) { return ScreenshotText::Line::fromJson(value); };
    const auto encode = [](const ScreenshotText::Line& line) { return line.toJson(); };
    Fuzz::checkRoundTrip(*input, decode, encode);
    // Each element of an array is also tried as a single line, so fuzzed arrays reach the line
    // decoder directly.
    if (input->isArray()) {
        for (const QJsonValue& element : input->toArray()) {
            Fuzz::checkRoundTrip(element, decode, encode);
        }
    }
    return 0;
}
