/*
 * Defines a capture failure as a variant of nine case types, of which only the too-small case
 * carries data: its minimum side in pixels. Callers build values through the static factories,
 * compare them with defaulted equality, and get text through name() and message(). Both of those
 * look up the active alternative's index in the text table, so the order of the alternatives in
 * Case is tied to the order of that table.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Ferrowind {

/// A capture error with a fixed user-facing message.
struct CaptureFailure {
    // The minimum length of each side, shown as n × n; the default 0 selects the generic message.
    struct AreaTooSmall {
        int64_t minimumPixels = 0;
        bool operator==(const AreaTooSmall&) const = default;
    };
    struct DisplayUnavailable {
        bool operator==(const DisplayUnavailable&) const = default;
    };
    struct NoWindowsAvailable {
        bool operator==(const NoWindowsAvailable&) const = default;
    };
    struct WindowUnavailable {
        bool operator==(const WindowUnavailable&) const = default;
    };
    struct AreaOutsideWindow {
        bool operator==(const AreaOutsideWindow&) const = default;
    };
    struct InvalidRegion {
        bool operator==(const InvalidRegion&) const = default;
    };
    struct ImageTooLarge {
        bool operator==(const ImageTooLarge&) const = default;
    };
    struct MissingImage {
        bool operator==(const MissingImage&) const = default;
    };
    struct ExportFailed {
        bool operator==(const ExportFailed&) const = default;
    };

    using Case = std::variant<AreaTooSmall, DisplayUnavailable, NoWindowsAvailable, WindowUnavailable,
                              AreaOutsideWindow, InvalidRegion, ImageTooLarge, MissingImage, ExportFailed>;
    // Its index selects the row in the text table, so reordering the alternatives would change
    // every name and message.
    Case value;

    // The only factory that takes a value; the session passes 64 for a scrolling capture and 1 for
    // a still.
    static CaptureFailure areaTooSmall(int64_t minimumPixels) { return {AreaTooSmall{minimumPixels}}; }
    static CaptureFailure displayUnavailable() { return {DisplayUnavailable{}}; }
    static CaptureFailure noWindowsAvailable() { return {NoWindowsAvailable{}}; }
    static CaptureFailure windowUnavailable() { return {WindowUnavailable{}}; }
    static CaptureFailure areaOutsideWindow() { return {AreaOutsideWindow{}}; }
    static CaptureFailure invalidRegion() { return {InvalidRegion{}}; }
    static CaptureFailure imageTooLarge() { return {ImageTooLarge{}}; }
    static CaptureFailure missingImage() { return {MissingImage{}}; }
    static CaptureFailure exportFailed() { return {ExportFailed{}}; }

    /// The case name: "areaTooSmall", "displayUnavailable", …
    std::string_view name() const;
    /// The user-facing description.
    std::string message() const;

    // Two failures are equal only when the same case is active and, for the too-small case, the
    // minimums also match.
    bool operator==(const CaptureFailure&) const = default;
};

} // namespace Ferrowind
