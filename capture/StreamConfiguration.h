#pragma once

#include <QRectF>

#include <chrono>
#include <cstdint>
#include <optional>

namespace Ferrowind {

using WindowID = uint32_t;

/// What a capture shows: one display, either with only one window on it or without this program's windows.
struct ContentFilter {
    uint32_t displayID = 0;
    double scale = 1;                         ///< device pixels per logical pixel of the display
    std::optional<WindowID> includedWindow;   ///< only this window (a scrolling capture)
    std::optional<int64_t> excludedProcessID; ///< every window but those of this process

    bool operator==(const ContentFilter&) const = default;
};

/// The pixel size and source of a stream or a still image.
struct StreamConfiguration {
    /// No side of a stream or a still image is longer, and no stream frame has more pixels: what a
    /// capture may ask for, and what a frame arriving from a platform is checked against.
    static constexpr int64_t maximumSide = 8192;
    static constexpr int64_t maximumStreamPixels = 16'000'000;

    int64_t width = 0;  ///< pixels
    int64_t height = 0; ///< pixels
    /// Display-local logical coordinates, origin top-left; absent for the whole source. Its top-left corner
    /// times the filter's scale is a whole pixel.
    std::optional<QRectF> sourceRect;
    bool showsCursor = false;
    bool ignoresShadows = false;
    std::chrono::nanoseconds minimumFrameInterval{0};
    int queueDepth = 0;

    bool operator==(const StreamConfiguration&) const = default;
};

} // namespace Ferrowind
