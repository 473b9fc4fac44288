// PNG files a capture reads back: its own part files, or any file put in their place.
#include "FuzzCheck.h"

#include <capture/PngCodec.h>

using namespace Ferrowind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    const auto decoded = PngCodec::decode(input);
    // Input the decoder rejects ends the run quietly; only what it accepts must keep the
    // properties below.
    if (!decoded) {
        return 0;
    }
    // The size read from the PNG header alone must equal the size of the fully decoded image.
    const auto headerSize = PngCodec::pixelSize(input);
    Fuzz::require(headerSize && *headerSize == decoded->size(), "the header's size is the decoded image's");
    const auto encoded = PngCodec::encode(*decoded);
    Fuzz::require(bool(encoded), "a decoded image encodes");
    // The codec's own output is decoded again, so it must give back the same pixels and format.
    const auto again = PngCodec::decode(
        std::span(reinterpret_cast<const uint8_t*>(encoded->constData()), size_t(encoded->size())));
    Fuzz::require(bool(again), "an encoded image decodes");
    Fuzz::require(*again == *decoded, "a round trip keeps every pixel and the format");
    return 0;
}
