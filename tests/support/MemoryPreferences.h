/*
 * Holds preferences in a hash in memory; an unset key reads as an invalid QVariant, and setting a
 * key replaces its earlier value.
 */
#pragma once

#include <persistence/Preferences.h>

#include <QHash>

namespace Ferrowind::Testing {

/// Preferences kept in memory.
class MemoryPreferences final : public Preferences {
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { m_values.insert(key, value); }

private:
    QHash<QString, QVariant> m_values;
};

} // namespace Ferrowind::Testing
