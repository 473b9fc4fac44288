#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace Ferrowind {

class ExportDialogs;
class Preferences;

/// The folder the "Save Searchable PDF" preset writes to, remembered as a path across launches. A folder that
/// was removed or can no longer be written counts as none, so the next PDF preset asks again.
class PDFPresetFolder {
public:
    PDFPresetFolder(Preferences& preferences, ExportDialogs& dialogs)
        : m_preferences(preferences), m_dialogs(dialogs) {}

    /// The remembered folder while it is still a folder that can be written; none otherwise.
    std::optional<QString> destination() const;
    /// Asks for a folder, remembers the choice and calls `onSelect` with it; a cancel calls nothing. A second
    /// request while the panel is open is ignored.
    void choose(std::function<void(const QString&)> onSelect);
    bool choosing() const { return m_choosing; }

private:
    Preferences& m_preferences;
    ExportDialogs& m_dialogs;
    bool m_choosing = false;
};

} // namespace Ferrowind
