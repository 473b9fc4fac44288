#pragma once

#include <controller/ExportDialogs.h>

#include <QStringList>

namespace Ferrowind::Testing {

/// Panels that remember what they proposed and hold the answer until the test gives it.
class ScriptedExportDialogs final : public ExportDialogs {
public:
    void chooseFile(ScreenshotExport, const QString& defaultName, Answer answer) override {
        proposedNames.push_back(defaultName);
        m_pending = std::move(answer);
    }
    void chooseFolder(const QString& title, const QString&, const QString&, const QString& startIn,
                      Answer answer) override {
        proposedNames.push_back(title);
        startFolders.push_back(startIn);
        m_pending = std::move(answer);
    }

    bool isOpen() const { return static_cast<bool>(m_pending); }
    /// Closes the open panel with a path, or with nothing as a cancel does.
    void answer(std::optional<QString> path) {
        auto pending = std::move(m_pending);
        m_pending = nullptr;
        pending(std::move(path));
    }

    QStringList proposedNames;
    /// The folder each folder panel was asked to open in (empty: where the user chose last).
    QStringList startFolders;

private:
    Answer m_pending;
};

} // namespace Ferrowind::Testing
