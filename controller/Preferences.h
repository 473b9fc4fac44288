#pragma once

#include <QString>
#include <QVariant>

namespace Ferrowind {

/// The user's preferences under plain keys.
class Preferences {
public:
    virtual ~Preferences() = default;
    /// The stored value; an invalid QVariant when there is none.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
};

/// The keys the capture controller reads and writes.
namespace PreferenceKey {
inline constexpr char autoScrollPace[] = "autoScrollPace";
inline constexpr char ocrLanguages[] = "ocrLanguages";
inline constexpr char keepLastCaptureLocally[] = "keepLastCaptureLocally";
inline constexpr char includeStepNotesInPDF[] = "includeStepNotesInPDF";
} // namespace PreferenceKey

} // namespace Ferrowind
