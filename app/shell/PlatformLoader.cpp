/*
 * Picks a capture backend from the process environment and builds its services: an X11 display
 * connection, the desktop portals over the session bus, or a simulated desktop. `choosePlatform`
 * reads only the environment, `loadChosenPlatform` builds the chosen backend, and `loadPlatform`
 * joins the two and logs the outcome together with the variables that decided it. When a backend
 * cannot start, or the build lacks it, the result is still a complete `Platform` whose services
 * capture nothing and whose `unavailableReason` says why, so every service pointer is set on every
 * path.
 */
#include "PlatformLoader.h"
#include "AppLogging.h"
#include "SimDesktopClock.h"
#include "UnavailableCapture.h"
#include "UnavailableHotKeyService.h"

#include <platform/sim/SimDesktopFocus.h>
#include <platform/sim/SimScreenGrabber.h>
#include <platform/sim/SimScreenRecordingPermission.h>
#include <platform/sim/SimScrollEventPoster.h>
#include <platform/sim/SimWindowList.h>
#ifdef FERROWIND_HAVE_X11
#include <platform/x11/X11Connection.h>
#include <platform/x11/X11DesktopFocus.h>
#include <platform/x11/X11HotKeyService.h>
#include <platform/x11/X11ScreenGrabber.h>
#include <platform/x11/X11ScreenRecordingPermission.h>
#include <platform/x11/X11ScrollEventPoster.h>
#include <platform/x11/X11WindowList.h>
#endif
#ifdef FERROWIND_HAVE_PORTAL
#include <persistence/SettingsPreferences.h>
#include <platform/portal/PortalHotKeyService.h>
#include <platform/portal/PortalScreenGrabber.h>
#include <platform/portal/PortalScrollEventPoster.h>
#include <platform/portal/PortalWindowList.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include <mutex>
#endif

#include <QCoreApplication>

namespace Ferrowind {

namespace {

// Every service slot gets a service that does nothing, so callers can use any of them without
// checking. The reason decides `canCapture`: a non-empty one makes it false, while an empty one
// leaves it true.
Platform unavailablePlatform(QString name, QString reason) {
    Platform platform;
    platform.grabber = std::make_unique<UnavailableScreenGrabber>();
    platform.windows = std::make_unique<UnavailableWindowList>();
    platform.focus = std::make_unique<UnavailableDesktopFocus>();
    platform.scrollEvents = std::make_unique<UnavailableScrollEventPoster>();
    platform.screenRecording = std::make_unique<UnavailableScreenRecordingPermission>();
    platform.hotKeys = std::make_unique<UnavailableHotKeyService>();
    platform.name = std::move(name);
    platform.unavailableReason = std::move(reason);
    return platform;
}

#ifdef FERROWIND_HAVE_X11
Platform x11Platform(const QProcessEnvironment& environment) {
    const std::string displayName = environment.value("DISPLAY").toStdString();
    // A failed open yields the unavailable platform, with the connection's stated cause after the
    // fixed prefix.
    auto connection = X11Connection::open(displayName);
    if (!connection) {
        return unavailablePlatform("x11", QStringLiteral("Capture is unavailable. ") +
                                              QString::fromStdString(connection.error().cause));
    }
    // `backend` is declared first in Platform, so it is destroyed last, after the window list and
    // scroll poster that hold this connection.
    std::shared_ptr<X11Connection> shared = std::move(*connection);
    auto windows = std::make_unique<X11WindowList>(shared, QCoreApplication::applicationPid());
    Platform platform;
    platform.backend = shared;
    platform.grabber = std::make_unique<X11ScreenGrabber>(shared->displayName());
    // The focus service takes the window list by reference before the list is moved into the
    // platform; moving the unique_ptr leaves the object where it is, so the reference stays good.
    platform.focus = std::make_unique<X11DesktopFocus>(*windows);
    platform.windows = std::move(windows);
    platform.scrollEvents = std::make_unique<X11ScrollEventPoster>(shared);
    platform.screenRecording = std::make_unique<X11ScreenRecordingPermission>();
    // On a connection of its own: the grabbed keys' presses arrive there.
    platform.hotKeys = std::make_unique<X11HotKeyService>(shared->displayName());
    platform.name = "x11";
    return platform;
}
#else
Platform x11Platform(const QProcessEnvironment&) {
    return unavailablePlatform("x11", "This build of Ferrowind has no X11 backend.");
}
#endif

#ifdef FERROWIND_HAVE_PORTAL
/// The toolkit's screens, which stand in for the displays a Wayland desktop does not list to its clients.
/// They belong to the main thread: a caller elsewhere waits for it.
std::vector<CaptureDisplay> toolkitScreens() {
    std::vector<CaptureDisplay> displays;
    const auto list = [&displays] {
        for (const QScreen* screen : QGuiApplication::screens()) {
            // The display id comes from the screen's name, so the same screen gets the same id
            // each time the list is read.
            displays.push_back(CaptureDisplay{CaptureDisplay::idForName(screen->name().toStdString()),
                                              screen->geometry(), screen->devicePixelRatio(),
                                              screen->geometry().topLeft()});
        }
    };
    // The thread check matters: a blocking queued call made from the main thread would wait on
    // itself. Off the main thread the call blocks until the main loop has run `list`, which fills
    // `displays` by reference, so the vector is complete when it returns. With no application
    // object the screens are read in place.
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() == application->thread()) {
        list();
    } else {
        QMetaObject::invokeMethod(application, list, Qt::BlockingQueuedConnection);
    }
    return displays;
}

/// The desktop's answer to "may Ferrowind share the screen" (and, for a session that scrolls too, "and
/// control the pointer"), kept under `key` so that it asks only once.
RestoreTokenStore preferencesRestoreTokens(const QString& key) {
    struct Store {
        std::mutex mutex;
        SettingsPreferences preferences;
    };
    // Each key gets its own settings object and mutex, and the shared_ptr keeps them alive for as
    // long as either callback is kept anywhere. The lock keeps a read and a write through these
    // two callbacks from overlapping.
    auto store = std::make_shared<Store>();
    return {[store, key] {
                std::lock_guard lock(store->mutex);
                // An unset key reads as an empty token.
                return store->preferences.value(key).toString();
            },
            [store, key](const QString& token) {
                std::lock_guard lock(store->mutex);
                store->preferences.setValue(key, token);
            }};
}

/// The screen-cast portal's version, or why there is none.
Expected<uint32_t, QString> screenCastVersion(const QDBusConnection& bus) {
    // Reads the screen-cast interface's `version` property through the standard properties
    // interface.
    QDBusMessage message = QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                                          "org.freedesktop.DBus.Properties", "Get");
    message.setArguments({QString(ScreenCastPortal::interface), QStringLiteral("version")});
    // The desktop starts its portal service on this first call; a desktop that never answers is none.
    constexpr int answerTimeout = 5000;
    const QDBusMessage reply = bus.call(message, QDBus::Block, answerTimeout);
    // An error reply, or a reply without arguments, gives the bus's error text as the reason.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return unexpected(reply.errorMessage());
    }
    // The property arrives wrapped in a D-Bus variant, so it is unwrapped twice before it becomes
    // a number.
    return reply.arguments().first().value<QDBusVariant>().variant().toUInt();
}

Platform portalPlatform(const QProcessEnvironment& environment) {
    const QString unavailable = QStringLiteral("Capture is unavailable in this Wayland session: ");
    const QString address = environment.value("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        return unavailablePlatform("portal", unavailable + "there is no session bus to reach the desktop.");
    }
    // A connection of its own, under a fixed name, that the grabber and the shortcuts service
    // share below.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("ferrowind-portal"));
    if (!bus.isConnected()) {
        return unavailablePlatform("portal", unavailable + "the session bus does not answer (" +
                                                 bus.lastError().message() + ").");
    }
    const auto version = screenCastVersion(bus);
    if (!version) {
        return unavailablePlatform("portal", unavailable + "the desktop offers no screen sharing (" +
                                                 ScreenCastPortal::interface + ": " + version.error() + ").");
    }
    qCInfo(lcApp) << "screen-cast portal version" << *version;
    PortalScreenGrabber::Settings settings;
    settings.portal.bus = bus;
    // Screen sharing and pointer control each get their own token key, so each permission is
    // remembered on its own.
    settings.portal.restoreTokens = preferencesRestoreTokens(QStringLiteral("screenCastRestoreToken"));
    settings.portal.pointerRestoreTokens =
        preferencesRestoreTokens(QStringLiteral("remoteDesktopRestoreToken"));
    // The function itself is stored, not its result, so the screens are read again whenever the
    // grabber asks for them.
    settings.displays = toolkitScreens;
    settings.pointer = std::make_shared<PortalPointer>();
    // Starting from the unavailable platform with an empty reason leaves `canCapture` true. Focus,
    // screen recording and, unless replaced below, the hot keys stay services that do nothing.
    Platform platform = unavailablePlatform("portal", {});
    // This has to come before `settings` is moved into the grabber, after which `settings.pointer`
    // can no longer be relied on; the poster and the grabber then share one pointer object.
    platform.scrollEvents = std::make_unique<PortalScrollEventPoster>(settings.pointer);
    platform.grabber = std::make_unique<PortalScreenGrabber>(std::move(settings));
    platform.windows = std::make_unique<PortalWindowList>();
    // Where the desktop has no shortcuts portal the menu says that global shortcuts are unavailable.
    if (PortalGlobalShortcuts::isOffered(bus)) {
        qCInfo(lcApp) << "global shortcuts through the desktop's portal";
        platform.hotKeys = std::make_unique<PortalHotKeyService>(bus);
    }
    return platform;
}
#else
Platform portalPlatform(const QProcessEnvironment&) {
    return unavailablePlatform("portal", "This build of Ferrowind has no Wayland backend.");
}
#endif

Platform simPlatform() {
    // The clock owns the simulated desktop and goes into `backend`, so the desktop outlives the
    // services that hold references to it.
    auto clock = std::make_shared<SimDesktopClock>();
    SimDesktop& desktop = clock->desktop();
    auto focus = std::make_unique<SimDesktopFocus>(desktop);
    Platform platform;
    platform.grabber = std::make_unique<SimScreenGrabber>(desktop);
    platform.windows = std::make_unique<SimWindowList>(desktop);
    // Takes the focus service by reference before it is moved into the platform; the object stays
    // where it is.
    platform.scrollEvents = std::make_unique<SimScrollEventPoster>(desktop, *focus);
    platform.focus = std::move(focus);
    platform.screenRecording = std::make_unique<SimScreenRecordingPermission>();
    platform.hotKeys = std::make_unique<UnavailableHotKeyService>();
    platform.backend = std::move(clock);
    platform.name = "sim";
    return platform;
}

/// Why the loader chose what it chose, for the log.
QString choiceReason(const QProcessEnvironment& environment) {
    // An override is reported as given, even when it names no backend.
    if (environment.contains("FERROWIND_PLATFORM")) {
        return "FERROWIND_PLATFORM=" + environment.value("FERROWIND_PLATFORM");
    }
    return QStringLiteral("WAYLAND_DISPLAY=%1, XDG_SESSION_TYPE=%2, DISPLAY=%3")
        .arg(environment.value("WAYLAND_DISPLAY"), environment.value("XDG_SESSION_TYPE"),
             environment.value("DISPLAY"));
}

Platform loadChosenPlatform(const std::optional<PlatformKind>& kind, const QProcessEnvironment& environment) {
    // An absent kind means an unknown override, so the message quotes the requested name.
    if (!kind) {
        return unavailablePlatform(
            "none",
            QString("There is no capture backend named “%1”.").arg(environment.value("FERROWIND_PLATFORM")));
    }
    switch (*kind) {
    case PlatformKind::x11:
        return x11Platform(environment);
    case PlatformKind::portal:
        return portalPlatform(environment);
    case PlatformKind::sim:
        return simPlatform();
    case PlatformKind::none:
        break;
    }
    // Reached for PlatformKind::none; because it follows the switch, it also covers any value
    // outside the listed cases.
    return unavailablePlatform("none", "There is no display to capture: neither X11 nor Wayland is running.");
}

} // namespace

std::optional<PlatformKind> choosePlatform(const QProcessEnvironment& environment) {
    const QString requested = environment.value("FERROWIND_PLATFORM");
    // An empty FERROWIND_PLATFORM counts as unset. The match is exact and case-sensitive: "X11"
    // yields no kind, and the loader then reports that no backend has that name.
    if (!requested.isEmpty()) {
        if (requested == "x11") {
            return PlatformKind::x11;
        }
        if (requested == "portal") {
            return PlatformKind::portal;
        }
        if (requested == "sim") {
            return PlatformKind::sim;
        }
        return std::nullopt;
    }
    // Under Xwayland the root window is black and XTEST does not reach native windows: never x11 there.
    if (!environment.value("WAYLAND_DISPLAY").isEmpty() ||
        environment.value("XDG_SESSION_TYPE") == "wayland") {
        return PlatformKind::portal;
    }
    if (!environment.value("DISPLAY").isEmpty()) {
        return PlatformKind::x11;
    }
    return PlatformKind::none;
}

Platform loadPlatform(const QProcessEnvironment& environment) {
    const std::optional<PlatformKind> kind = choosePlatform(environment);
    Platform platform = loadChosenPlatform(kind, environment);
    // Either way the log line ends with the variables that led to this choice.
    if (platform.canCapture()) {
        qCInfo(lcApp).noquote() << "capture backend:" << platform.name
                                << "(" + choiceReason(environment) + ")";
    } else {
        qCWarning(lcApp).noquote() << "capture unavailable:" << platform.unavailableReason
                                   << "(" + choiceReason(environment) + ")";
    }
    return platform;
}

} // namespace Ferrowind
