#pragma once

#include <capture/WindowList.h>

#include <QString>

#include <cstdint>
#include <vector>

namespace Ferrowind {

/// One row of the window picker.
struct WindowChoice {
    WindowID id = 0;
    QString title;
    QString application;
    int64_t processID = 0; ///< the owner, whose icon the row shows; 0 without one

    /// The row of a window: its title trimmed, or the application's name when it has none; "Window" for a
    /// window without an owning application.
    static WindowChoice of(const WindowInfo& window);
    static std::vector<WindowChoice> of(const std::vector<WindowInfo>& windows);

    /// The choices whose title or application contains `search`, ignoring case and diacritics, in their
    /// order; all of them for an empty search.
    static std::vector<WindowChoice> filtered(const std::vector<WindowChoice>& choices,
                                              const QString& search);

    bool operator==(const WindowChoice&) const = default;
};

} // namespace Ferrowind
