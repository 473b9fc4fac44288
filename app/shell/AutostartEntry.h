#pragma once

#include <common/Expected.h>
#include <common/FileError.h>

#include <QString>

namespace Ferrowind {

/// The desktop's entry that starts Ferrowind at login: a file in the user's XDG autostart folder, which
/// is the one place the setting lives, so that what the menu shows is what the desktop will do.
class AutostartEntry {
public:
    /// `folder` is the autostart folder (~/.config/autostart by default).
    explicit AutostartEntry(QString folder);
    static QString defaultFolder();

    QString path() const;
    /// Whether the desktop starts Ferrowind at login: the entry exists and is not switched off in it
    /// (Hidden=true, or GNOME's own switch set to false, as desktops' settings panels write).
    bool isEnabled() const;
    /// Writes or removes the entry.
    Expected<void, FileError> setEnabled(bool enabled) const;

private:
    QString m_folder;
};

} // namespace Ferrowind
