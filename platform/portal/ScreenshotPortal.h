#pragma once

#include "PortalRequest.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <vector>

namespace Ferrowind {

/// The Screenshot portal: one picture of the whole desktop, every screen at once, taken without a dialog
/// of the desktop's own beyond a first "may this program take screenshots?" that the desktop remembers.
/// The desktop hands the picture over as a PNG file; the portal is a peer, so what it hands over is
/// checked before it is read. Blocks the calling thread until the desktop answered: never call it on the
/// main thread.
class ScreenshotPortal {
public:
    static constexpr const char* interface = "org.freedesktop.portal.Screenshot";
    /// The largest file read as a picture of the desktop: eight 8K screens of PNG, with room to spare.
    static constexpr int64_t maximumFileBytes = int64_t{1} << 30;

    struct Settings {
        QDBusConnection bus = QDBusConnection(QString());
        /// The folders (and their subfolders) a desktop may hand a picture over in; anywhere else is refused.
        std::vector<QString> handOverFolders = defaultHandOverFolders();
    };

    /// Where desktops put the pictures they hand over: the user's Pictures, cache, temporary and runtime
    /// folders (the document portal's files live in the runtime folder).
    static std::vector<QString> defaultHandOverFolders();

    /// Whether the desktop has the portal at all.
    static bool isOffered(const QDBusConnection& bus);

    /// A picture of the whole desktop.
    static Expected<QImage, PortalError> take(const Settings& settings, PortalCancellation& cancellation);

    /// The picture in the file `uri` names, which must be a PNG, a regular file of this user's own, in
    /// one of `folders`. A file written since `requested` is the desktop's copy for this request and is
    /// removed once read.
    static Expected<QImage, PortalError> readHandedOver(const QString& uri,
                                                        const std::vector<QString>& folders,
                                                        std::chrono::system_clock::time_point requested);
};

} // namespace Ferrowind
