// The last captured area as the preferences keep it.
#include "FuzzCheck.h"

#include <capture/SavedArea.h>

using namespace Ferrowind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<SavedArea> decoded = SavedArea::fromJson(input);
    // Input the decoder rejects ends the run without a failure.
    if (!decoded) {
        return 0;
    }
    // Encodes once and decodes again; comparing the second encoding with the first checks that the
    // encoding, not just the value, is stable.
    const QByteArray encoded = decoded->toJson();
    const std::optional<SavedArea> again = SavedArea::fromJson(encoded);
    Fuzz::require(again.has_value(), "what was decoded decodes again once encoded");
    Fuzz::require(*again == *decoded, "a round trip keeps the value");
    Fuzz::require(again->toJson() == encoded, "a round trip keeps the encoding");
    return 0;
}
