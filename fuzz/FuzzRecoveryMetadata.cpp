// Capture.json of the recovery copy, which is read at every launch.
#include "FuzzCheck.h"

#include <persistence/CaptureRecoveryMetadata.h>

using namespace Ferrowind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto decoded = CaptureRecoveryMetadata::fromJson(input);
    if (!decoded) {
        return 0;
    }
    // Lines kept where older versions kept them are read but not written back, so the value settles after
    // the first write; from there on, every write and read keeps it and its encoding.
    const QByteArray encoded = decoded->toJson();
    const auto again = CaptureRecoveryMetadata::fromJson(encoded);
    Fuzz::require(bool(again), "what was decoded decodes again once encoded");
    Fuzz::require(again->id == decoded->id && again->partCount == decoded->partCount &&
                      again->edits == decoded->edits && again->editHistory == decoded->editHistory &&
                      again->displayScale == decoded->displayScale,
                  "a round trip keeps the capture, its parts, edits, history and scale");
    const QByteArray reencoded = again->toJson();
    Fuzz::require(reencoded == encoded, "a round trip keeps the encoding");
    const auto third = CaptureRecoveryMetadata::fromJson(reencoded);
    Fuzz::require(bool(third) && *third == *again, "a second round trip keeps the value");
    return 0;
}
