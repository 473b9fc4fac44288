// Presets end to end on the simulated desktop: each preset's output, the remembered PDF folder, and the
// desktop notification announced on a private session bus to a small notification server of the test's own.
#include <app/shell/CapturePresets.h>
#include <app/shell/DesktopNotifications.h>
#include <app/shell/PDFPresetFolder.h>
#include <capture/PngCodec.h>
#include <support/CaptureModelFixture.h>
#include <support/SmallDisk.h>
#include <support/SyntheticPage.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

namespace Ferrowind {
namespace {

using namespace Testing;

// The capture area sits inside the simulated browser: x runs 140 to 340 within 100 to 420, and y
// spans the same 100 to 400, so the selection covers the window's full visible height.
const QRect browserBounds(100, 100, 320, 300);
const QRectF captureArea(140, 100, 200, 300);
// The fake server registers under this path and service name and signals from them, so the tests
// only see DesktopNotifications' calls if it addresses these same names.
const QString notificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString notificationInterface = QStringLiteral("org.freedesktop.Notifications");

/// Handles events until `condition` holds or a few seconds passed.
template <typename Condition> bool processEventsUntil(Condition condition) {
    // Polls in 10 ms slices for up to 5000 ms, then checks the condition once more, so a condition
    // met on the last pass still counts; on timeout it returns false, and callers wrap it in
    // ASSERT_TRUE.
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return condition();
}

/// Handles events for a moment, for what should not happen.
void processEventsForAWhile() {
    // Always spins the full 300 ms, giving a notification or click that should not arrive the
    // chance to be delivered before the test checks that nothing happened.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

/// A session bus of the test's own: a dbus-daemon that lives as long as the object.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        // --nofork keeps the daemon as the child QProcess owns and can terminate, and
        // --print-address=1 writes the bus address to standard output for the constructor to read.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=/usr/share/dbus-1/session.conf"),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // If the daemon does not start within 5 s, m_address stays empty and running() reports
        // false, which makes the tests skip.
        if (!m_daemon.waitForStarted(5000)) {
            return;
        }
        // Waits until a whole line is buffered, so readLine does not return part of the address;
        // if no output arrives within 5 s, the line read is empty and running() is false.
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        // Qt hands back an existing connection when connectToBus is given a name already in use,
        // so each named connection is dropped here; the next test's "server" and "client" then
        // reach that test's own daemon.
        for (const QString& name : m_names) {
            QDBusConnection::disconnectFromBus(name);
        }
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }
    bool running() const { return !m_address.isEmpty(); }
    // The name is recorded so the destructor can disconnect it.
    QDBusConnection connect(const QString& name) {
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

/// A notification server that remembers what it was asked to show and plays the user's clicks.
class FakeNotificationServer final : public QDBusVirtualObject {
public:
    // What one Notify call carried: arguments 3, 4 and 5 of the message.
    struct Shown {
        QString summary;
        QString body;
        QStringList actions;
    };

    // Claiming the service name on the private bus makes Notify calls addressed to it reach
    // handleMessage.
    explicit FakeNotificationServer(QDBusConnection bus) : m_bus(std::move(bus)) {
        m_bus.registerVirtualObject(notificationPath, this);
        m_bus.registerService(notificationInterface);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Only Notify with exactly 8 arguments is handled; anything else returns false, so the bus
        // treats it as unhandled.
        if (message.member() != QLatin1String("Notify") || message.arguments().size() != 8) {
            return false;
        }
        const QVariantList arguments = message.arguments();
        shown.push_back({arguments[3].toString(), arguments[4].toString(), arguments[5].toStringList()});
        // The reply carries the count after the push, so ids are 1-based in arrival order: the
        // second notification shown gets id 2, which the pictures test later invokes.
        connection.send(message.createReply(QVariant::fromValue(uint(shown.size()))));
        return true;
    }
    /// The user clicks the action `key` of notification `id`.
    void invoke(uint id, const QString& key) {
        // Emitted from the server's own connection, as a real notification server would announce a
        // click.
        QDBusMessage signal = QDBusMessage::createSignal(notificationPath, notificationInterface,
                                                         QStringLiteral("ActionInvoked"));
        signal << id << key;
        m_bus.send(signal);
    }

    // Public so tests can read what was shown and in which order.
    std::vector<Shown> shown;

private:
    QDBusConnection m_bus;
};

class CapturePresetsTest : public CaptureModelFixture {
protected:
    // The browser is added in the constructor, before SetUp, so every test starts with the same
    // page on the simulated desktop.
    CapturePresetsTest() { addBrowser(browserBounds, makePage(320, 1500, 5)); }

    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body, so m_server stays null only in tests that never
        // run.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() || !m_bus.running()) {
            GTEST_SKIP() << "no dbus-daemon: run scripts/install-deps";
        }
        m_server = std::make_unique<FakeNotificationServer>(m_bus.connect(QStringLiteral("server")));
    }

    // Kept apart from SetUp so each test can pick the part height limit; 900 is used where
    // captures must split into several parts.
    void make(int64_t partHeightLimit = Stitcher::maximumPartHeight) {
        makeModel(partHeightLimit);
        // A connection of its own, "client", so notifications travel over the bus to the server's
        // connection; each folder the user asks to open lands in m_opened.
        m_notifications = std::make_unique<DesktopNotifications>(
            m_bus.connect(QStringLiteral("client")), [this](const QString& folder) { m_opened << folder; });
        m_presets = std::make_unique<CapturePresets>(
            model(), m_pdfFolder, *m_notifications,
            CapturePresets::Actions{.showWorkspace = [this] { m_shown << "workspace"; },
                                    .showQuickActions = [this] { m_shown << "quick actions"; }});
        // The application's phase handling, as far as presets go: a new capture takes the preset's output.
        QObject::connect(&model(), &CaptureModel::phaseChanged, [this] {
            const CapturePhase phase = model().phase();
            // The preview ID is kept only once, at the first switch to selecting, so later phase
            // changes within the same selection do not overwrite it.
            if (phase == CapturePhase::selecting && !m_startingPreviewID) {
                m_startingPreviewID = model().previewID();
            } else if (phase == CapturePhase::idle || phase == CapturePhase::preview) {
                // A capture counts as new only when it ends in preview with a preview ID different
                // from the one at the start; a cancel ends in idle and is never new.
                const bool newCapture = phase == CapturePhase::preview && m_startingPreviewID &&
                                        *m_startingPreviewID != model().previewID();
                // Cleared before anything else, so the next selection records a fresh starting ID.
                m_startingPreviewID.reset();
                // take() is called on every switch to idle or preview, whether or not a new
                // capture came of it.
                const auto output = m_presets->take();
                // A new capture without a preset output opens the workspace like an ordinary
                // capture, as the cancelled-selection test expects.
                if (newCapture && output) {
                    m_presets->finish(*output);
                } else if (newCapture) {
                    m_shown << "workspace";
                }
            }
        });
    }

    /// The user picks the area of a preset's selection and scrolls through `extraParts` more parts.
    void captureSelection(int extraParts = 0) {
        // An ASSERT in a void helper returns only from the helper, so the calling test goes on and
        // fails on its own later checks.
        ASSERT_TRUE(m_overlay.selection) << "the preset begins a selection";
        m_area = captureArea;
        // The pointer goes to the area's centre, (240, 250) for a rectangle at 140, 100 of 200 by
        // 300.
        m_focus.movePointer(captureArea.center().toPoint());
        m_overlay.choose(captureArea);
        settle();
        advance(std::chrono::milliseconds(50));
        // A positive height shows the first frame was captured before more parts are scrolled in.
        ASSERT_GT(model().captureHeight(), 0);
        fillParts(extraParts);
        finish();
        ASSERT_EQ(model().phase(), CapturePhase::preview) << model().alert().toStdString();
        // The output starts in a task of its own, then runs in the background.
        QCoreApplication::sendPostedEvents();
        settle();
    }
    QStringList entries(const QString& folder) const {
        // Hidden entries are included and . and .. left out, so the count reflects everything
        // written into the folder, and a folder that does not exist gives an empty list.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QImage decoded(const QByteArray& png) {
        // A failed decode gives a null image, so the comparison fails instead of dereferencing
        // nothing; both sides are converted to RGBX8888 so only pixels are compared.
        auto image = PngCodec::decode(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
        return image ? image->convertToFormat(QImage::Format_RGBX8888) : QImage();
    }
    static int pdfPages(const QString& path) {
        QProcess info;
        // Waits up to 30 s; if pdfinfo fails or prints no "Pages:" line, -1 is returned.
        info.start(QStringLiteral("pdfinfo"), {path});
        info.waitForFinished(30000);
        for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
            if (line.startsWith(QLatin1String("Pages:"))) {
                // For "Pages:          2", mid(6) leaves the padded number and trimming gives 2.
                return line.mid(6).trimmed().toInt();
            }
        }
        return -1;
    }
    void rememberFolder(const QString& folder) {
        // Writes the preference directly, as if the folder had been chosen earlier, without
        // opening a dialog.
        m_preferences.setValue(QString::fromLatin1(PreferenceKey::capturePresetPDFDestination), folder);
    }

    PrivateSessionBus m_bus;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<DesktopNotifications> m_notifications;
    // Uses the base fixture's preferences and dialogs, which are built before this member.
    PDFPresetFolder m_pdfFolder{m_preferences, m_dialogs};
    std::unique_ptr<CapturePresets> m_presets;
    // Set while a selection is in progress, reset when it ends in idle or preview.
    std::optional<QUuid> m_startingPreviewID;
    QStringList m_shown;
    QStringList m_opened;
    // The temporary folder is removed together with the fixture.
    QTemporaryDir m_pdfHome;
};

TEST_F(CapturePresetsTest, TheClipboardPresetCopiesTheCaptureAndShowsQuickActions) {
    make();
    m_presets->run(CapturePreset::clipboard);
    captureSelection();
    // Exactly one clipboard item, and its pixels equal the preview's.
    ASSERT_EQ(m_clipboard.contents.size(), 1U);
    EXPECT_EQ(decoded(m_clipboard.contents.front()),
              model().preview().convertToFormat(QImage::Format_RGBX8888));
    EXPECT_EQ(m_shown, QStringList{"quick actions"});
    EXPECT_EQ(model().status(), "Screenshot copied");
    processEventsForAWhile(); // nothing is announced for the clipboard
    EXPECT_TRUE(m_server->shown.empty());
}

TEST_F(CapturePresetsTest, TheClipboardPresetRefusesSeveralPartsAndOpensTheWorkspace) {
    // With a part limit of 900 and one extra part the capture has several parts, which the
    // clipboard preset refuses.
    make(900);
    m_presets->run(CapturePreset::clipboard);
    captureSelection(1);
    EXPECT_TRUE(m_clipboard.contents.empty());
    EXPECT_EQ(m_shown, QStringList{"workspace"});
    EXPECT_EQ(model().alert(), CapturePresets::multiplePartsText);
}

TEST_F(CapturePresetsTest, ThePicturesPresetSavesEveryPartAndAnnouncesTheFolder) {
    struct Case {
        const char* name;
        int extraParts;
        QString status;
    };
    const Case cases[] = {{"one part", 0, "Saved to Pictures"},
                          {"three parts", 2, "All parts saved to Pictures"}};
    // One model serves both cases, so the second capture follows the first in the same session.
    make(900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_shown.clear();
        const auto before = entries(m_picturesFolder);
        m_presets->run(CapturePreset::pictures);
        captureSelection(c.extraParts);
        EXPECT_EQ(model().status(), c.status);
        EXPECT_EQ(m_shown, QStringList{"quick actions"});
        const auto after = entries(m_picturesFolder);
        // One new entry per run: a single file for one part, a folder for several parts, which is
        // checked to hold 3 entries.
        ASSERT_EQ(after.size(), before.size() + 1);
        // Before the first run the folder holds nothing, so 1 notification is awaited, then 2
        // after the second case.
        ASSERT_TRUE(processEventsUntil([&] { return m_server->shown.size() == size_t(before.size() + 1); }));
        const auto& shown = m_server->shown.back();
        EXPECT_EQ(shown.summary, c.status);
        // The body is the entry's name inside Pictures, not a full path.
        EXPECT_TRUE(after.contains(shown.body)) << shown.body.toStdString();
        EXPECT_TRUE(shown.actions.contains(QString::fromLatin1(DesktopNotifications::showFolderAction)));
        if (c.extraParts > 0) {
            EXPECT_EQ(entries(QDir(m_picturesFolder).filePath(shown.body)).size(), 3);
        }
    }

    // The user clicks the notification's action: the folder holding the saved item opens.
    m_server->invoke(2, QString::fromLatin1(DesktopNotifications::showFolderAction));
    ASSERT_TRUE(processEventsUntil([&] { return !m_opened.isEmpty(); }));
    // The folder holding the saved item opens, not the item itself.
    EXPECT_EQ(m_opened, QStringList{m_picturesFolder});
    m_server->invoke(99, QStringLiteral("default")); // another program's notification
    processEventsForAWhile();
    // An unknown id leaves m_opened at its one entry.
    EXPECT_EQ(m_opened.size(), 1);
}

TEST_F(CapturePresetsTest, ThePDFPresetAsksForAFolderOnceAndWritesThereAfterwards) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        GTEST_SKIP() << "pdfinfo is missing: run scripts/install-deps";
    }
    make(900);
    m_presets->run(CapturePreset::searchablePDF);
    // The folder panel opens before any selection begins.
    ASSERT_TRUE(m_dialogs.isOpen());
    EXPECT_EQ(m_dialogs.proposedNames.back(), "Choose PDF Preset Folder");
    EXPECT_EQ(m_dialogs.startFolders.back(), "") << "no folder yet: where the user chose last";
    m_presets->run(CapturePreset::searchablePDF); // ignored while the panel is open
    m_dialogs.answer(std::nullopt);
    // Delivers the events the cancelled answer posted, before the checks that no capture started.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(m_overlay.selection) << "cancelling the panel starts no capture";
    EXPECT_EQ(model().phase(), CapturePhase::idle);

    m_presets->run(CapturePreset::searchablePDF);
    m_dialogs.answer(m_pdfHome.path());
    QCoreApplication::sendPostedEvents();
    captureSelection(1);
    const QStringList written = entries(m_pdfHome.path());
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    EXPECT_TRUE(written.front().endsWith(".pdf"));
    // One extra part gives two parts, and each part becomes one page.
    EXPECT_EQ(pdfPages(QDir(m_pdfHome.path()).filePath(written.front())), 2);
    EXPECT_EQ(model().status(), "All parts saved as a searchable PDF");
    // Exactly one, since the cancelled first attempt announced nothing.
    ASSERT_TRUE(processEventsUntil([&] { return m_server->shown.size() == 1; }));
    EXPECT_EQ(m_server->shown.front().body, written.front());

    // Remembered: the next PDF preset asks nothing.
    const int panels = m_dialogs.proposedNames.size();
    m_presets->run(CapturePreset::searchablePDF);
    EXPECT_EQ(m_dialogs.proposedNames.size(), panels);
    // The capture begins straight away with the remembered folder.
    EXPECT_TRUE(m_overlay.selection);

    // Choosing another folder starts where the preset writes now.
    m_pdfFolder.choose([](const QString&) {});
    ASSERT_TRUE(m_dialogs.isOpen());
    EXPECT_EQ(m_dialogs.startFolders.back(), m_pdfHome.path());
    m_dialogs.answer(std::nullopt);
}

TEST_F(CapturePresetsTest, ARemovedOrUnwritableFolderIsAskedForAgain) {
    make();
    struct Case {
        const char* name;
        std::function<QString()> folder;
    };
    std::optional<SmallDisk> disk;
    const Case cases[] = {
        {"removed", [&] { return m_pdfHome.filePath(QStringLiteral("gone")); }},
        {"a file",
         [&] {
             // The QFile closes when the lambda returns, leaving an empty regular file where a
             // folder is expected.
             QFile file(m_pdfHome.filePath(QStringLiteral("file")));
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return file.fileName();
         }},
        {"read-only",
         [&]() -> QString {
             std::string whyNot;
             // A 64 KiB disk (1 << 16 bytes), kept in the optional outside the lambda so it stays
             // mounted while the case runs.
             disk = SmallDisk::mount(1 << 16, &whyNot);
             if (!disk || !disk->makeReadOnly()) {
                 return {}; // not root: the other cases still run
             }
             return QString::fromStdString(disk->root().string());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = c.folder();
        // An empty folder means the case could not be set up, so it is skipped.
        if (folder.isEmpty()) {
            continue;
        }
        rememberFolder(folder);
        // Each unusable folder is rejected as a destination even though the preference holds it.
        EXPECT_EQ(m_pdfFolder.destination(), std::nullopt);
        m_presets->run(CapturePreset::searchablePDF);
        EXPECT_TRUE(m_dialogs.isOpen()) << "the preset asks for a folder again";
        EXPECT_EQ(m_dialogs.startFolders.back(), "") << "not in a folder it cannot use";
        EXPECT_FALSE(m_overlay.selection);
        m_dialogs.answer(std::nullopt);
    }
    // A usable folder is accepted again, so the rejections came from the folders themselves.
    rememberFolder(m_pdfHome.path());
    EXPECT_EQ(m_pdfFolder.destination(), m_pdfHome.path());
}

TEST_F(CapturePresetsTest, ACancelledSelectionDropsThePresetAndALaterCaptureIsOrdinary) {
    make();
    m_presets->run(CapturePreset::pictures);
    ASSERT_TRUE(m_overlay.selection);
    // Cancelling the selection drops the pending preset.
    m_overlay.selection->onCancel();
    EXPECT_EQ(m_presets->pending(), std::nullopt);
    model().beginSelection(AreaCaptureMode::scrolling, ScrollDirection::down);
    captureSelection();
    // The later ordinary capture opens the workspace, and the Pictures folder is never even
    // created.
    EXPECT_EQ(m_shown, QStringList{"workspace"});
    EXPECT_FALSE(QDir(m_picturesFolder).exists());
}

TEST_F(CapturePresetsTest, APresetDuringACaptureIsIgnored) {
    make();
    startCaptureWithFirstFrame(captureArea);
    // A preset run while a capture is in progress stays pending nowhere.
    m_presets->run(CapturePreset::clipboard);
    EXPECT_EQ(m_presets->pending(), std::nullopt);
    finish();
    QCoreApplication::sendPostedEvents();
    settle();
    // Finishing the earlier capture copies nothing, since no preset applied to it.
    EXPECT_TRUE(m_clipboard.contents.empty());
}

TEST(DesktopNotificationsTest, WithoutANotificationServerNothingBreaks) {
    PrivateSessionBus bus;
    if (!bus.running()) {
        GTEST_SKIP() << "no dbus-daemon: run scripts/install-deps";
    }
    // The private bus has no notification server, so announcing must neither block nor crash.
    DesktopNotifications notifications(bus.connect(QStringLiteral("lonely")), [](const QString&) {});
    notifications.announceSaved(QStringLiteral("Saved to Pictures"), QStringLiteral("/tmp/x.png"));
    processEventsForAWhile();
    // A connection name that was never opened gives a disconnected connection; the test passes if
    // announcing on it returns normally.
    DesktopNotifications offline(QDBusConnection(QStringLiteral("no such connection")),
                                 [](const QString&) {});
    offline.announceSaved(QStringLiteral("Saved to Pictures"), QStringLiteral("/tmp/x.png"));
}

} // namespace
} // namespace Ferrowind
