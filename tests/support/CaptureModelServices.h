#pragma once

#include <support/FixedTextRecognizer.h>
#include <support/MemoryClipboard.h>
#include <support/MemoryPreferences.h>
#include <support/ScriptedExportDialogs.h>
#include <support/ScriptedOverlay.h>
#include <support/UndecidedLanguageIdentifier.h>

#include <controller/CaptureModel.h>

#include <QTemporaryDir>

namespace Ferrowind::Testing {

/// What the platform backend under test gives the controller.
struct PlatformServices {
    CaptureServices capture;
    DesktopFocus& focus;
    ScrollEventPoster& scrollEvents;
    ScreenRecordingPermission& screenRecording;
};

/// Real services that take the place of a test double.
struct OwnServices {
    Preferences* preferences = nullptr;
    CaptureOverlay* overlay = nullptr;
    CaptureWindowChooser* windowChooser = nullptr;
    CaptureRecoveryStore* recoveryStore = nullptr;
    TextRecognizer* recognizer = nullptr;
};

/// Test doubles for the controller's services that a platform does not give: preferences, clipboard, export
/// dialogs, text recognition, overlay and window chooser, and a real recovery store in a temporary folder. A
/// fixture (or test program) derives from it, so that the doubles are its members to script and read, and
/// makes the controller's services with `services`.
class CaptureModelServices {
protected:
    CaptureModel::Services services(const PlatformServices& platform, Scheduler& scheduler,
                                    FrameSink::Options sinkOptions = {}, const OwnServices& own = {}) {
        return CaptureModel::Services{platform.capture,
                                      platform.focus,
                                      platform.scrollEvents,
                                      platform.screenRecording,
                                      own.preferences != nullptr ? *own.preferences : m_preferences,
                                      own.recoveryStore != nullptr ? *own.recoveryStore : m_recoveryStore,
                                      scheduler,
                                      m_clipboard,
                                      m_dialogs,
                                      {own.recognizer != nullptr ? *own.recognizer : m_recognizer, m_languageIdentifier},
                                      own.overlay != nullptr ? *own.overlay : m_overlay,
                                      own.windowChooser != nullptr ? *own.windowChooser : m_windowChooser,
                                      std::move(sinkOptions),
                                      m_picturesFolder};
    }

    MemoryPreferences m_preferences;
    QTemporaryDir m_picturesHome;
    /// Where the controller saves to Pictures: a folder that does not exist until the first save.
    QString m_picturesFolder = m_picturesHome.filePath(QStringLiteral("Pictures/Screenshots"));
    QTemporaryDir m_recoveryHome;
    CaptureRecoveryStore m_recoveryStore{m_recoveryHome.filePath("LastCapture").toStdString(),
                                         m_recoveryHome.path()};
    MemoryClipboard m_clipboard;
    ScriptedExportDialogs m_dialogs;
    FixedTextRecognizer m_recognizer;
    UndecidedLanguageIdentifier m_languageIdentifier;
    ScriptedOverlay m_overlay;
    ScriptedWindowChooser m_windowChooser;
};

} // namespace Ferrowind::Testing
