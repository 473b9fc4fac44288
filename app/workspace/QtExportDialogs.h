#pragma once

#include <app/common/DialogStartFolder.h>
#include <controller/ExportDialogs.h>

#include <QPointer>
#include <QWidget>

#include <functional>

namespace Ferrowind {

/// The save and folder panels as Qt file dialogs, shown without blocking over the window `parent` gives.
/// Both open in the folder chosen last (see DialogStartFolder).
class QtExportDialogs final : public ExportDialogs {
public:
    /// `parent` names the window the panels belong to at the moment they open; it may give none.
    QtExportDialogs(std::function<QWidget*()> parent, Preferences& preferences);

    void chooseFile(ScreenshotExport kind, const QString& defaultName, Answer answer) override;
    void chooseFolder(const QString& title, const QString& message, const QString& prompt,
                      const QString& startIn, Answer answer) override;

private:
    std::function<QWidget*()> m_parent;
    DialogStartFolder m_startFolder;
};

} // namespace Ferrowind
