#pragma once

#include <controller/ExportDialogs.h>

#include <QPointer>
#include <QWidget>

#include <functional>

class QFileDialog;

namespace Ferrowind {

class Preferences;

/// The save and folder panels as Qt file dialogs, shown without blocking over the window `parent` gives.
/// Each panel starts in the folder the user chose in the last one (kept in the preferences), or in the
/// Pictures folder when there is none or it has gone (the home folder when Pictures is missing too).
class QtExportDialogs final : public ExportDialogs {
public:
    /// `parent` names the window the panels belong to at the moment they open; it may give none.
    QtExportDialogs(Preferences& preferences, std::function<QWidget*()> parent);

    void chooseFile(ScreenshotExport kind, const QString& defaultName, Answer answer) override;
    void chooseFolder(const QString& title, const QString& message, const QString& prompt,
                      Answer answer) override;

    /// Where the next panel starts.
    QString startFolder() const;

private:
    /// Shows `dialog` and answers exactly once: with the chosen path, or with nothing when it closes
    /// otherwise. A choice becomes the next panel's start folder.
    void open(QFileDialog* dialog, Answer answer);

    Preferences& m_preferences;
    std::function<QWidget*()> m_parent;
};

} // namespace Ferrowind
