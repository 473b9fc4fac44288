#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace Ferrowind {

/// What a delivered frame carries. Only `complete` and `started` frames hold a new picture.
enum class FrameStatus { complete, idle, blank, suspended, started, stopped };

std::string_view frameStatusName(FrameStatus status);

/// One frame as a backend delivers it: 32-bit pixels in the byte order blue, green, red, alpha (or unused),
/// rows of `stride` bytes. The bytes belong to the backend and are valid only during the call that hands
/// the frame over.
struct StreamFrame {
    FrameStatus status = FrameStatus::complete;
    int64_t width = 0;
    int64_t height = 0;
    int64_t stride = 0;
    std::span<const uint8_t> bytes;
};

} // namespace Ferrowind
