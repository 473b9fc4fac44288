#pragma once

#include <persistence/Preferences.h>

#include <QString>

namespace Ferrowind {

/// Where the save and folder dialogs open: the folder the user chose last, while it exists; otherwise the
/// Pictures folder, made when it is missing so that the dialog never opens on a folder that is not there
/// (where a folder dialog cannot choose anything).
class DialogStartFolder {
public:
    /// `pictures` is the user's Pictures folder; empty means the desktop's.
    explicit DialogStartFolder(Preferences& preferences, QString pictures = QString());

    /// The folder to open on now.
    QString folder() const;
    /// Remembers the folder of a chosen file, or a chosen folder itself.
    void rememberFile(const QString& file);
    void rememberFolder(const QString& folder);

private:
    QString picturesFolder() const;

    Preferences& m_preferences;
    QString m_pictures;
};

} // namespace Ferrowind
