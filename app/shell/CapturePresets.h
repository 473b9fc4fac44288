#pragma once

#include "PDFPresetFolder.h"

#include <app/common/CapturePreset.h>

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

namespace Ferrowind {

class CaptureModel;
class DesktopNotifications;

/// A preset and where it writes: the folder only for the searchable PDF.
struct PresetOutput {
    CapturePreset preset;
    std::optional<QString> pdfFolder;
    bool operator==(const PresetOutput&) const = default;
};

/// One-click captures: a preset starts a downward scrolling capture and, once it has finished, sends it to
/// the clipboard, a searchable PDF in the remembered folder, or the Pictures folder, showing the
/// quick-actions panel instead of the workspace. A file a preset saved is announced as a desktop
/// notification.
class CapturePresets final : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> showWorkspace;
        std::function<void()> showQuickActions;
    };

    CapturePresets(CaptureModel& model, PDFPresetFolder& pdfFolder, DesktopNotifications& notifications,
                   Actions actions, QObject* parent = nullptr);

    /// Obtains the PDF folder when the preset needs one (asking when none is remembered), then starts.
    void run(CapturePreset preset);
    /// Starts the scrolling selection, between captures only, and remembers where its result goes.
    void start(const PresetOutput& output);
    /// The output due for the capture that is ending, which the phase handling takes once.
    std::optional<PresetOutput> take() { return std::exchange(m_pending, std::nullopt); }
    /// Sends the new capture to the preset's output once the phase change has been handled.
    void finish(const PresetOutput& output);

    const std::optional<PresetOutput>& pending() const { return m_pending; }

    static const QString multiplePartsText;

private:
    void deliver(const PresetOutput& output, const QUuid& previewID);

    CaptureModel& m_model;
    PDFPresetFolder& m_pdfFolder;
    DesktopNotifications& m_notifications;
    Actions m_actions;
    std::optional<PresetOutput> m_pending;
    /// A preset's save is running: the file it writes is announced.
    bool m_announceSave = false;
};

} // namespace Ferrowind
