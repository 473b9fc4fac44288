#include "Preferences.h"

namespace Ferrowind {

bool readFlag(const Preferences& preferences, const QString& key) {
    const QVariant value = preferences.value(key);
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    // INI files hold every value as text.
    return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("true");
}

} // namespace Ferrowind
