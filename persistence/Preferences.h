#pragma once

#include <QString>
#include <QVariant>

namespace Ferrowind {

/// The user's preferences under plain keys. Each owner reads its keys once when it is created, applies its
/// own default to a missing or unreadable value, and writes a key the moment the user changes it.
class Preferences {
public:
    virtual ~Preferences() = default;
    /// The stored value; an invalid QVariant when there is none.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
};

/// A boolean preference: true only when stored as true. Anything else, including text that merely is not
/// empty, reads as false, so a damaged file never switches a setting on.
bool readFlag(const Preferences& preferences, const QString& key);

/// Every key that survives a restart.
namespace PreferenceKey {
inline constexpr char keepLastCaptureLocally[] = "keepLastCaptureLocally";             ///< boolean
inline constexpr char showQuickActionsAfterCapture[] = "showQuickActionsAfterCapture"; ///< boolean
inline constexpr char includeStepNotesInPDF[] = "includeStepNotesInPDF";               ///< boolean
inline constexpr char autoScrollPace[] = "autoScrollPace";                             ///< "normal" or "slow"
inline constexpr char ocrLanguages[] = "ocrLanguages";                                 ///< list of texts
inline constexpr char lastCaptureArea[] = "lastCaptureArea";                           ///< JSON bytes
inline constexpr char scrollingCaptureShortcut[] = "scrollingCaptureShortcut";         ///< a shortcut's name
inline constexpr char scrollingActionShortcutPrefix[] = "scrollingActionShortcut.";    ///< + action name
inline constexpr char capturePresetPDFDestination[] = "capturePresetPDFDestination";   ///< a folder's path
inline constexpr char lastExportFolder[] = "lastExportFolder";                         ///< a folder's path
} // namespace PreferenceKey

} // namespace Ferrowind
