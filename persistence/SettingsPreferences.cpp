/*
 * Backs Preferences with a QSettings INI file, either the user-scoped one for the application's
 * name or one at a given path.
 */
#include "SettingsPreferences.h"

namespace Ferrowind {

SettingsPreferences::SettingsPreferences()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ferrowind"),
                 QStringLiteral("Ferrowind")) {}

SettingsPreferences::SettingsPreferences(const QString& path) : m_settings(path, QSettings::IniFormat) {}

QVariant SettingsPreferences::value(const QString& key) const {
    return m_settings.value(key);
}

void SettingsPreferences::setValue(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
    // Syncing here writes the change at once instead of at destruction or a later timer, so an
    // abrupt exit keeps it.
    m_settings.sync();
}

} // namespace Ferrowind
