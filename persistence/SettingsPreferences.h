#pragma once

#include <persistence/Preferences.h>

#include <QSettings>
#include <QString>

namespace Ferrowind {

/// Preferences in an INI file (by default ~/.config/Ferrowind/Ferrowind.ini). Every change is written
/// at once; the file is replaced whole, never rewritten in place.
class SettingsPreferences final : public Preferences {
public:
    /// The user's own preferences file.
    SettingsPreferences();
    /// A preferences file of the caller's choosing (tests, a second profile).
    explicit SettingsPreferences(const QString& path);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;

private:
    mutable QSettings m_settings;
};

} // namespace Ferrowind
