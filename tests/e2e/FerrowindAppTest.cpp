#include "TestPageWindow.h"
#include "WaitUntil.h"
#include "XServerSession.h"

#include <app/shell/PlatformLoader.h>
#include <persistence/RecoveryFolder.h>
#include <support/SyntheticPage.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;

/// The real program on a private X server with a tray (trayer, an XEmbed tray at the bottom edge) and a
/// page of known content, used the way a person would: with the pointer and the keyboard.
class FerrowindAppTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        auto session = XServerSession::start(QSize(1280, 800));
        ASSERT_TRUE(session) << session.error();
        m_session = std::move(*session);
        auto tray =
            m_session->launch({"trayer", "--edge", "bottom", "--align", "left", "--widthtype", "request",
                               "--height", "32", "--transparent", "false", "--SetDockType", "true"});
        ASSERT_TRUE(tray) << tray.error();
    }

    /// The environment of a user with an empty home of the test's own.
    std::vector<std::string> userEnvironment() const {
        const QString runtime = m_home.filePath("runtime");
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        QDir().mkpath(m_home.filePath("tmp"));
        return {"HOME=" + m_home.path().toStdString(),
                "TMPDIR=" + m_home.filePath("tmp").toStdString(),
                "XDG_CONFIG_HOME=" + m_home.filePath(".config").toStdString(),
                "XDG_DATA_HOME=" + m_home.filePath(".local/share").toStdString(),
                "XDG_RUNTIME_DIR=" + runtime.toStdString(),
                "FERROWIND_PLATFORM=x11",
                "LSAN_OPTIONS=suppressions=" FERROWIND_QT_XCB_LEAKS};
    }

    /// Whether the X11 backend lists the test server's displays, which every capture starts from.
    bool backendCanCapture() const {
        QProcessEnvironment environment;
        environment.insert("DISPLAY", QString::fromStdString(m_session->displayName()));
        environment.insert("FERROWIND_PLATFORM", "x11");
        const Platform platform = loadPlatform(environment);
        const auto displays = platform.grabber->displays();
        return platform.canCapture() && displays && !displays->empty();
    }

    Expected<ChildProcess*, std::string> startFerrowind() {
        ChildProcess::Options options;
        options.environment = userEnvironment();
        return m_session->launch({FERROWIND_APP_PATH}, options);
    }

    /// How a command line ended: its exit status and the first line it wrote on its standard error.
    struct CommandResult {
        std::optional<int> exitStatus;
        std::string errorLine;
    };

    /// Runs `ferrowind` with `arguments` as the user would from a terminal or a key binding, and waits
    /// until it has ended (it hands its request over, or ends on a refusal).
    CommandResult runCommand(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{FERROWIND_APP_PATH};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ChildProcess::Options options;
        options.environment = userEnvironment();
        options.readsErrors = true;
        auto program = m_session->launch(command, options);
        if (!program) {
            ADD_FAILURE() << program.error();
            return {};
        }
        CommandResult result;
        // A command that succeeds writes nothing of its own; Qt may warn on the same stream. It closes as the
        // command ends.
        while (const std::optional<std::string> line = (*program)->readLine(20s)) {
            if (result.errorLine.empty() && line->starts_with("ferrowind: ")) {
                result.errorLine = *line;
            }
        }
        if (!waitUntil([&] { return !(*program)->isRunning(); }, 20s)) {
            ADD_FAILURE() << "the command did not end";
            return result;
        }
        const std::optional<int> status = (*program)->waitStatus();
        if (status && WIFEXITED(*status)) {
            result.exitStatus = WEXITSTATUS(*status);
        }
        return result;
    }

    /// Writes `bytes` to the running program's socket as a stranger would; what came back before it hung
    /// up.
    std::string writeToSocket(const std::string& bytes) const {
        const std::string path = m_home.filePath("runtime/Ferrowind/instance").toStdString();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(path.begin(), path.end(), address.sun_path);
        std::string received;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size())) {
            pollfd readable{fd, POLLIN, 0};
            char buffer[256];
            while (::poll(&readable, 1, 10000) > 0) {
                const ssize_t count = ::read(fd, buffer, sizeof buffer);
                if (count <= 0) {
                    break;
                }
                received.append(buffer, size_t(count));
            }
        }
        ::close(fd);
        return received;
    }

    /// Keeps the last capture, so that a capture can be read back from its recovery copy.
    void keepLastCapture() {
        QDir().mkpath(m_home.filePath(".config/Ferrowind"));
        QFile settings(m_home.filePath(".config/Ferrowind/Ferrowind.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nkeepLastCaptureLocally=true\n");
    }

    /// Whether the recovery copy of a capture is complete: it is named in the metadata once its parts are
    /// written.
    bool captureKept() const {
        return std::filesystem::exists(recoveryFolder() / RecoveryFolder::metadataFileName);
    }

    /// The sizes of the kept capture's parts; read only once the program has ended, as reading tidies the
    /// folder.
    std::optional<std::vector<QSize>> keptPartSizes() const {
        RecoveryFolder folder(recoveryFolder(), m_home.path());
        auto restored = folder.restore();
        if (!restored || !*restored) {
            return std::nullopt;
        }
        std::vector<QSize> sizes;
        for (const auto& part : (*restored)->screenshot.parts) {
            sizes.push_back(part.loadImage()->size());
        }
        return sizes;
    }

    /// Runs xdotool on the test's display and waits until it is done; its first output line, if any.
    std::optional<std::string> xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ChildProcess::Options options;
        options.readsOutput = true;
        auto program = m_session->launch(command, options);
        if (!program) {
            ADD_FAILURE() << program.error();
            return std::nullopt;
        }
        std::optional<std::string> line = (*program)->readLine(5s);
        EXPECT_TRUE(waitUntil([&] { return !(*program)->isRunning(); }, 5s));
        return line;
    }

    /// The sizes of the viewable windows titled `title`, anywhere in the window tree.
    std::vector<QSize> shownWindows(const std::string& title) const {
        xcb_connection_t* connection = m_session->connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const auto atom = [&](const char* name) {
            std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                                      nullptr),
                &std::free);
            return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        };
        const xcb_atom_t netName = atom("_NET_WM_NAME");
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        std::vector<QSize> sizes;
        std::vector<xcb_window_t> pending{root};
        while (!pending.empty()) {
            const xcb_window_t window = pending.back();
            pending.pop_back();
            std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
                xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                pending.insert(pending.end(), children,
                               children + xcb_query_tree_children_length(tree.get()));
            }
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> name(
                xcb_get_property_reply(
                    connection, xcb_get_property(connection, 0, window, netName, utf8, 0, 256), nullptr),
                &std::free);
            if (!name || std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                                     xcb_get_property_value_length(name.get())) != title) {
                continue;
            }
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                                nullptr),
                &std::free);
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
                &std::free);
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                sizes.emplace_back(geometry->width, geometry->height);
            }
        }
        return sizes;
    }

    /// The title of the window the window manager made active; empty when none.
    std::string activeWindowName() { return xdotool({"getactivewindow", "getwindowname"}).value_or(""); }

    bool windowShown(const std::string& title) const { return !shownWindows(title).empty(); }
    /// The workspace, told from the tray icon and the menus (which carry the program's name too) by its
    /// size: it is never smaller than 640 × 450.
    bool workspaceShown() const {
        const std::vector<QSize> sizes = shownWindows("Ferrowind");
        return std::any_of(sizes.begin(), sizes.end(), [](QSize size) { return size.width() >= 640; });
    }

    /// Whether a window named after the program is shown with a size in [smallest, largest).
    bool shownWithSize(QSize smallest, QSize largest) const {
        const std::vector<QSize> sizes = shownWindows("Ferrowind");
        return std::any_of(sizes.begin(), sizes.end(), [&](QSize size) {
            return size.width() >= smallest.width() && size.height() >= smallest.height() &&
                   size.width() < largest.width() && size.height() < largest.height();
        });
    }

    /// Opens the status menu with a click on the tray icon, the first in the tray at the bottom-left corner.
    void openStatusMenu() {
        // The icon is there once the tray has embedded it, which a busy machine can take a while to do.
        EXPECT_TRUE(waitUntil([&] { return shownWithSize(QSize(1, 1), QSize(64, 64)); }, 10s)) << "no icon";
        const int y = m_session->screenSize().height() - 12;
        xdotool({"mousemove", "12", std::to_string(y)});
        std::this_thread::sleep_for(300ms);
        xdotool({"click", "1"});
        // A menu: larger than the icon, smaller than the workspace. It takes the keyboard once it is shown.
        EXPECT_TRUE(waitUntil([&] { return shownWithSize(QSize(100, 100), QSize(640, 10000)); }, 10s))
            << "no menu";
        std::this_thread::sleep_for(300ms);
    }

    /// Chooses the item `downs` steps from the top of the open menu.
    void chooseItem(int downs) {
        for (int i = 0; i < downs; ++i) {
            xdotool({"key", "Down"});
        }
        xdotool({"key", "Return"});
    }

    /// Saves the capture shown with Ctrl+S under `name` in the home folder and reads it back.
    QImage saveShownCapture(const QString& name) {
        // Ctrl+S does nothing until the capture is shown, which a busy machine may take a while to do.
        const bool panelShown = waitUntil(
            [&] {
                xdotool({"key", "ctrl+s"});
                return waitUntil([&] { return windowShown("Save"); }, 1s);
            },
            10s);
        if (!panelShown) {
            ADD_FAILURE() << "no save panel";
            return {};
        }
        const QString path = m_home.filePath(name);
        xdotool({"key", "ctrl+a"});
        xdotool({"type", path.toStdString()});
        xdotool({"key", "Return"});
        QImage saved;
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(path) && saved.load(path); }, 10s));
        return saved.convertToFormat(QImage::Format_RGBA8888);
    }

    /// Asks the program to end as a logout or `kill` does; true when it ended with status 0.
    bool endWithSignal(ChildProcess& program) {
        ::kill(program.pid(), SIGTERM);
        if (!waitUntil([&] { return !program.isRunning(); }, 15s)) {
            return false;
        }
        const std::optional<int> status = program.waitStatus();
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }

    /// Every file under `folder` with its bytes, by path relative to it.
    static std::map<std::string, QByteArray> filesUnder(const std::filesystem::path& folder) {
        std::map<std::string, QByteArray> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
            QFile file(QString::fromStdString(entry.path().string()));
            if (entry.is_regular_file() && file.open(QIODevice::ReadOnly)) {
                files[std::filesystem::relative(entry.path(), folder).string()] = file.readAll();
            }
        }
        return files;
    }

    /// What the program keeps in the temporary folder: its part folders and anything hidden of its own.
    std::vector<std::string> temporaryLeftovers() const {
        std::vector<std::string> found;
        for (const QString& name :
             QDir(m_home.filePath("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name.startsWith("Ferrowind-") || name.startsWith(".Ferrowind-")) {
                found.push_back(name.toStdString());
            }
        }
        return found;
    }

    std::filesystem::path recoveryFolder() const {
        return std::filesystem::path(m_home.filePath(".local/share/Ferrowind/LastCapture").toStdString());
    }

    QTemporaryDir m_home;
    std::unique_ptr<XServerSession> m_session;
};

TEST_F(FerrowindAppTest, ADisplayCaptureFromTheTrayMenuIsSavedAsThePagesPixels) {
    if (!backendCanCapture()) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    TestPageOptions page;
    page.width = 500;
    page.viewportHeight = 360;
    auto pageWindow = TestPageWindow::launch(*m_session, page);
    ASSERT_TRUE(pageWindow) << pageWindow.error();
    auto ferrowind = startFerrowind();
    ASSERT_TRUE(ferrowind) << ferrowind.error();
    // The workspace opens at launch.
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    const QRect viewport = pageWindow->viewportOnScreen();
    // Put the pointer on the page's screen, away from everything that opens.
    xdotool({"mousemove", "20", "20"});

    // Open Ferrowind, Capture Area…, Scrolling Screenshot…, Capture Window…, Capture Display Under Pointer.
    openStatusMenu();
    chooseItem(5);
    // The capture opens in the workspace; saving asks where.
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    const QImage saved = saveShownCapture("capture.png");
    ASSERT_EQ(saved.size(), m_session->screenSize());
    const PixelFrame expected = cutFrame(testPageContent(page), 0, page.viewportHeight);
    const QImage shown = saved.copy(viewport);
    const PixelFrame savedPage{
        shown.width(), shown.height(),
        std::vector<uint8_t>(shown.constBits(), shown.constBits() + shown.sizeInBytes())};
    EXPECT_TRUE(savedPage == expected);

    // Quit is the last item: one step up from the top.
    openStatusMenu();
    xdotool({"key", "Up"});
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return !(*ferrowind)->isRunning(); }, 15s));
}

TEST_F(FerrowindAppTest, ASecondStartShowsTheRunningWorkspaceAndEnds) {
    auto first = startFerrowind();
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    // Closing the workspace only hides it; the program goes on in the tray, once the tray (slow to start
    // on a busy machine) has taken its icon.
    ASSERT_TRUE(waitUntil([&] { return shownWithSize(QSize(1, 1), QSize(64, 64)); }, 10s)) << "no icon";
    xdotool({"key", "alt+F4"});
    ASSERT_TRUE(waitUntil([&] { return !workspaceShown(); }, 5s));
    EXPECT_TRUE((*first)->isRunning());

    auto second = startFerrowind();
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(waitUntil([&] { return !(*second)->isRunning(); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    EXPECT_TRUE((*first)->isRunning());
}

TEST_F(FerrowindAppTest, AStartBesideAStoppedProgramSaysSoAndNeverRunsASecondOne) {
    auto first = startFerrowind();
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));

    // A program that cannot answer for a while, as on a machine too busy to run it: a second start waits
    // for it, says why it gives up, and ends (a second program would run on, and the command not end).
    ::kill((*first)->pid(), SIGSTOP);
    const CommandResult stopped = runCommand({"show"});
    ::kill((*first)->pid(), SIGCONT);
    EXPECT_EQ(stopped.exitStatus, 1);
    EXPECT_EQ(stopped.errorLine, "ferrowind: the running Ferrowind (process " +
                                     std::to_string((*first)->pid()) +
                                     ") did not answer within 5 seconds; it may be stopped or too busy; not "
                                     "starting a second one");

    // Running again, it answers the next start.
    const CommandResult answered = runCommand({"show"});
    EXPECT_EQ(answered.exitStatus, 0) << answered.errorLine;
    EXPECT_TRUE((*first)->isRunning());
}

TEST_F(FerrowindAppTest, AMinimisedWorkspaceComesBackActiveForEveryResult) {
    if (!backendCanCapture()) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    auto first = startFerrowind();
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    xdotool({"mousemove", "20", "20"});
    const auto minimiseWorkspace = [&] {
        ASSERT_TRUE(waitUntil([&] { return activeWindowName() == "Ferrowind"; }, 10s));
        xdotool({"getactivewindow", "windowminimize"});
        ASSERT_TRUE(waitUntil([&] { return !workspaceShown(); }, 5s));
    };
    const auto expectWorkspaceInFront = [&] {
        EXPECT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
        EXPECT_TRUE(waitUntil([&] { return activeWindowName() == "Ferrowind"; }, 10s));
    };

    minimiseWorkspace();
    auto second = startFerrowind();
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(waitUntil([&] { return !(*second)->isRunning(); }, 10s));
    SCOPED_TRACE("a second start");
    expectWorkspaceInFront();

    minimiseWorkspace();
    // Capture Display Under Pointer, the fifth item of the status menu.
    openStatusMenu();
    chooseItem(5);
    SCOPED_TRACE("a finished capture");
    expectWorkspaceInFront();
}

TEST_F(FerrowindAppTest, TheHotKeyStartsAScrollingSelectionAndCancellingBringsTheWorkspaceBack) {
    if (!backendCanCapture()) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    auto ferrowind = startFerrowind();
    ASSERT_TRUE(ferrowind) << ferrowind.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));

    xdotool({"key", "super+shift+9"});
    EXPECT_TRUE(waitUntil([&] { return windowShown("Select Capture Area"); }, 10s));
    EXPECT_FALSE(workspaceShown());

    xdotool({"key", "Escape"});
    EXPECT_TRUE(waitUntil([&] { return !windowShown("Select Capture Area"); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
}

TEST_F(FerrowindAppTest, AShortcutAnotherProgramHoldsIsReportedInAnAlert) {
    // Another program holds Super+Shift+9 (Mod4 + Shift on the test server) before Ferrowind starts.
    xcb_connection_t* other = xcb_connect(m_session->displayName().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* nine = xcb_key_symbols_get_keycode(symbols, '9');
    ASSERT_NE(nine, nullptr);
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, screen->root, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT, nine[0],
                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    EXPECT_EQ(error, nullptr);
    std::free(error);
    std::free(nine);
    xcb_key_symbols_free(symbols);

    auto ferrowind = startFerrowind();
    ASSERT_TRUE(ferrowind) << ferrowind.error();
    EXPECT_TRUE(waitUntil([&] { return windowShown("Couldn’t complete the action"); }, 10s));
    xcb_disconnect(other);
}

TEST_F(FerrowindAppTest, AnEndSignalQuitsAfterTheRecoveryCopyAndTheNextStartReopensItWithItsEdits) {
    if (!backendCanCapture()) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    // The user keeps the last capture.
    QDir().mkpath(m_home.filePath(".config/Ferrowind"));
    QFile settings(m_home.filePath(".config/Ferrowind/Ferrowind.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nkeepLastCaptureLocally=true\n");
    settings.close();
    TestPageOptions page;
    page.width = 500;
    page.viewportHeight = 360;
    auto pageWindow = TestPageWindow::launch(*m_session, page);
    ASSERT_TRUE(pageWindow) << pageWindow.error();
    const QRect viewport = pageWindow->viewportOnScreen();
    const PixelFrame expected = cutFrame(testPageContent(page), 0, page.viewportHeight);

    auto first = startFerrowind();
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    xdotool({"mousemove", "20", "20"});
    openStatusMenu();
    chooseItem(5); // Capture Display Under Pointer
    // The end signal comes while the copy is being written, or just after.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(recoveryFolder()); }, 15s));
    EXPECT_TRUE(endWithSignal(**first));

    RecoveryFolder folder(recoveryFolder(), m_home.path());
    auto restored = folder.restore();
    ASSERT_TRUE(restored) << restored.error().text();
    ASSERT_TRUE(*restored) << "the copy was complete before the program ended";
    ASSERT_EQ((*restored)->screenshot.parts.size(), 1u);
    const QImage captured =
        (*restored)->screenshot.parts[0].loadImage()->convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(captured.size(), m_session->screenSize());

    // The capture is edited (cropped to the page) with one step to undo, as the workspace would keep it.
    CaptureRecoveryMetadata edited = (*restored)->metadata;
    edited.edits = {{0, {ScreenshotEdit{ScreenshotEdit::Crop{QRectF(viewport)}}}}};
    edited.editHistory = ScreenshotEditHistory{{{}}, {}};
    ASSERT_TRUE(folder.save((*restored)->screenshot, edited));

    auto second = startFerrowind();
    ASSERT_TRUE(second) << second.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    std::this_thread::sleep_for(1s);
    const QImage saved = saveShownCapture("restored.png");
    ASSERT_EQ(saved.size(), viewport.size()) << "the crop was restored with the capture";
    const PixelFrame savedPage{
        saved.width(), saved.height(),
        std::vector<uint8_t>(saved.constBits(), saved.constBits() + saved.sizeInBytes())};
    EXPECT_TRUE(savedPage == expected);
    EXPECT_TRUE(endWithSignal(**second));
    const auto kept = folder.restore();
    ASSERT_TRUE(kept && *kept);
    EXPECT_EQ((*kept)->metadata, edited);
}

TEST_F(FerrowindAppTest, AProgramKilledInTheMiddleOfAScrollingCaptureLosesNothingKeptAndLeavesNothing) {
    if (!backendCanCapture()) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    keepLastCapture();
    TestPageOptions page;
    page.width = 640;
    page.viewportHeight = 480;
    page.pageHeight = 3000;
    page.seed = 23;
    auto pageWindow = TestPageWindow::launch(*m_session, page);
    ASSERT_TRUE(pageWindow) << pageWindow.error();
    const QRect viewport = pageWindow->viewportOnScreen();

    // A capture kept from before.
    auto first = startFerrowind();
    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    ASSERT_EQ(runCommand({"capture", "display"}).exitStatus, 0);
    ASSERT_TRUE(waitUntil([&] { return captureKept(); }, 20s));
    ASSERT_TRUE(endWithSignal(**first));
    const std::map<std::string, QByteArray> kept = filesUnder(recoveryFolder());
    ASSERT_FALSE(kept.empty());

    // The next start offers it again, in a part folder of its own; a scrolling capture then runs on the page
    // and the program is killed in the middle of it.
    auto killed = startFerrowind();
    ASSERT_TRUE(killed) << killed.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    // Shown, not only copied: a capture started while the copy is still being restored takes its place, and
    // the restored copy's part folder goes.
    EXPECT_EQ(saveShownCapture("offered first.png").size(), m_session->screenSize());
    ASSERT_EQ(temporaryLeftovers().size(), 1u) << "the copy was restored";
    const QRect area(viewport.topLeft() + QPoint(60, 40), QSize(400, 300));
    const std::vector<uint8_t> before = m_session->grab(area).bytes;
    ASSERT_EQ(runCommand({"capture", "scrolling"}).exitStatus, 0);
    // The overlay dims the screen once it shows, and takes the pointer.
    ASSERT_TRUE(waitUntil(
        [&] { return windowShown("Select Capture Area") && m_session->grab(area).bytes != before; }, 10s))
        << "the selection overlay did not show";
    const std::vector<uint8_t> dimmed = m_session->grab(area).bytes;
    const QPoint middle = area.center();
    xdotool({"mousemove", std::to_string(area.left()), std::to_string(area.top()), "mousedown", "1",
             "mousemove", std::to_string(middle.x()), std::to_string(middle.y()), "mousemove",
             std::to_string(area.left() + area.width()), std::to_string(area.top() + area.height()),
             "mouseup", "1"});
    // The overlay takes the keyboard when the button goes down, and draws the area undimmed after: once it
    // has, Return reaches it and not the window that had the keyboard before, however busy the machine.
    ASSERT_TRUE(waitUntil([&] { return m_session->grab(area).bytes != dimmed; }, 10s))
        << "the overlay did not take the selection";
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return windowShown("Scrolling Capture Controls"); }, 10s))
        << "the scrolling capture did not start";
    for (int notch = 0; notch < 3; ++notch) {
        xdotool({"mousemove", std::to_string(middle.x()), std::to_string(middle.y()), "click", "5"});
    }
    ASSERT_TRUE(windowShown("Scrolling Capture Controls")) << "the capture ended before the kill";
    const std::vector<std::string> killedFolders = temporaryLeftovers();
    ::kill((*killed)->pid(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !(*killed)->isRunning(); }, 10s));
    ASSERT_FALSE(killedFolders.empty()) << "the offered capture has no part folder";
    EXPECT_EQ(temporaryLeftovers(), killedFolders);

    // The next start offers the kept capture as it was and sweeps what the killed program left.
    auto next = startFerrowind();
    ASSERT_TRUE(next) << next.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    EXPECT_EQ(saveShownCapture("offered.png").size(), m_session->screenSize());
    const std::vector<std::string> leftovers = temporaryLeftovers();
    ASSERT_EQ(leftovers.size(), 1u) << "only the offered capture's own part folder";
    EXPECT_EQ(std::count_if(killedFolders.begin(), killedFolders.end(),
                            [&](const std::string& name) { return name == leftovers[0]; }),
              0)
        << "a part folder of the killed program is still there";
    EXPECT_TRUE(endWithSignal(**next));
    EXPECT_EQ(temporaryLeftovers(), std::vector<std::string>{});
    EXPECT_EQ(filesUnder(recoveryFolder()), kept) << "the kept capture changed";
}

TEST_F(FerrowindAppTest, CommandsReachTheRunningProgramAndEndWithItsAnswer) {
    if (!backendCanCapture()) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    keepLastCapture();
    auto ferrowind = startFerrowind();
    ASSERT_TRUE(ferrowind) << ferrowind.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));

    const CommandResult finish = runCommand({"finish"});
    EXPECT_EQ(finish.exitStatus, 1);
    EXPECT_EQ(finish.errorLine, "ferrowind: finish: no capture is running");
    const CommandResult unknown = runCommand({"capture", "screen"});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_NE(unknown.errorLine.find("“screen”"), std::string::npos) << unknown.errorLine;

    // Garbage on the socket is refused and changes nothing.
    EXPECT_EQ(writeToSocket("capture display\n"), "refused unknown request\n");
    EXPECT_EQ(writeToSocket(std::string(4096, 'x')), "refused request too long\n");
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(captureKept()) << "nothing was captured";

    const CommandResult capture = runCommand({"capture", "display"});
    EXPECT_EQ(capture.exitStatus, 0) << capture.errorLine;
    EXPECT_EQ(capture.errorLine, "");
    EXPECT_TRUE(waitUntil([&] { return captureKept(); }, 20s));
    EXPECT_TRUE((*ferrowind)->isRunning()) << "the command went to the running program";
    EXPECT_TRUE(endWithSignal(**ferrowind));
    EXPECT_EQ(keptPartSizes(), std::vector<QSize>{m_session->screenSize()});
}

TEST_F(FerrowindAppTest, ACaptureCommandWithNoProgramRunningStartsOneThatCaptures) {
    if (!backendCanCapture()) {
        GTEST_SKIP() << "this display cannot be captured";
    }
    keepLastCapture();
    // The program that starts is the one that captures: it keeps running.
    ChildProcess::Options options;
    options.environment = userEnvironment();
    auto ferrowind = m_session->launch({FERROWIND_APP_PATH, "capture", "display"}, options);
    ASSERT_TRUE(ferrowind) << ferrowind.error();
    EXPECT_TRUE(waitUntil([&] { return captureKept(); }, 20s));
    EXPECT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s)) << "the capture opens in the workspace";
    EXPECT_TRUE(endWithSignal(**ferrowind)) << "it ran on after the capture";
    EXPECT_EQ(keptPartSizes(), std::vector<QSize>{m_session->screenSize()});
}

TEST_F(FerrowindAppTest, ShowStartsTheProgramWhenNoneRunsButCaptureCommandsNeedOneRunning) {
    for (const char* command : {"finish", "cancel", "auto-scroll"}) {
        SCOPED_TRACE(command);
        const CommandResult result = runCommand({command});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.errorLine, std::string("ferrowind: ") + command +
                                        ": no capture is running (Ferrowind is not running)");
    }
    EXPECT_FALSE(workspaceShown()) << "none of them started the program";

    ChildProcess::Options options;
    options.environment = userEnvironment();
    auto ferrowind = m_session->launch({FERROWIND_APP_PATH, "show"}, options);
    ASSERT_TRUE(ferrowind) << ferrowind.error();
    ASSERT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    xdotool({"key", "alt+F4"});
    ASSERT_TRUE(waitUntil([&] { return !workspaceShown(); }, 5s));
    const CommandResult show = runCommand({"show"});
    EXPECT_EQ(show.exitStatus, 0) << show.errorLine;
    EXPECT_TRUE(waitUntil([&] { return workspaceShown(); }, 10s));
    EXPECT_TRUE((*ferrowind)->isRunning());
}

} // namespace
} // namespace Ferrowind::Testing
