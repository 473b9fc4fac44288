// ferrowind-overlay-driver: the capture controller with the real overlay, shelf and window picker on the
// session's display, for tests that play the user with synthetic input. It starts one capture command and
// reports on standard output, one line each:
//   platform <name> <capture|nocapture>      at start: whether the backend can list and capture displays
//   screen <name> <x> <y> <w> <h> <scale>    at start, each screen as the toolkit has it (logical)
//   display <name> <x> <y> <w> <h> <scale>   at start, each display the backend captures, named after the
//                                            toolkit's screen of the same identifier ("?" for none)
//   phase <name>                             on every phase change
//   shelf <x> <y> <w> <h>                    once the controls shelf shows (root pixels)
//   finish <x> <y>                           the centre of the shelf's finish button (root pixels)
//   alert <text>
//   preview <w> <h>                          once the preview image was written to --output; then it quits
//   idle                                     when the capture ended without an image; then it quits
// The command "screens" only reports the screens and displays, then quits.
// Usage: ferrowind-overlay-driver --preferences FILE --output PNG
//                                 --command still|scrolling|repeat|display|window|screens
#include "RootPoint.h"

#include <app/capture/QtCaptureOverlay.h>
#include <app/capture/QtCaptureWindowChooser.h>
#include <app/shell/PlatformLoader.h>
#include <controller/CaptureModel.h>
#include <controller/QtScheduler.h>
#include <persistence/SettingsPreferences.h>
#include <support/CaptureModelServices.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

#include <cstdio>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

void report(const QString& line) {
    std::fputs((line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString rectText(const QRect& rect) {
    return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString scaleText(double scale) {
    return QString::number(scale, 'g', 6);
}

/// The toolkit's screens and the backend's displays, for comparing the two.
void reportScreens(const Platform& platform) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        report(QStringLiteral("screen %1 %2 %3")
                   .arg(screen->name(), rectText(screen->geometry()), scaleText(screen->devicePixelRatio())));
    }
    const auto displays = platform.grabber->displays();
    for (const CaptureDisplay& display : displays ? *displays : std::vector<CaptureDisplay>{}) {
        QString name = QStringLiteral("?");
        for (QScreen* screen : screens) {
            if (CaptureDisplay::idForName(screen->name().toStdString()) == display.displayID) {
                name = screen->name();
            }
        }
        report(
            QStringLiteral("display %1 %2 %3").arg(name, rectText(display.frame), scaleText(display.scale)));
    }
}

/// Reports the shelf once it shows, with its finish button, in root pixels.
void reportShelf(QtCaptureOverlay& overlay) {
    CaptureControls* controls = overlay.controls();
    if (controls == nullptr || !controls->isVisible()) {
        QTimer::singleShot(50, [&overlay] { reportShelf(overlay); });
        return;
    }
    const QRectF frame(
        rootPoint(controls->geometry().topLeft(), *controls),
        rootPoint(QPointF(controls->geometry().topLeft()) + QPointF(controls->width(), controls->height()),
                  *controls));
    report(QStringLiteral("shelf ") + rectText(frame.toRect()));
    for (QToolButton* button : controls->findChildren<QToolButton*>()) {
        if (button->toolTip() == QLatin1String("Finish capture and open the preview.")) {
            const QPointF centre = rootPoint(button->mapToGlobal(QRectF(button->rect()).center()), *controls);
            report(QStringLiteral("finish %1 %2").arg(qRound(centre.x())).arg(qRound(centre.y())));
        }
    }
}

/// The session's platform, the real overlay, window picker and preferences; test doubles for the clipboard,
/// the export dialogs and text recognition.
class DriverServices final : public CaptureModelServices {
public:
    CaptureModel::Services services(const Platform& platform, Scheduler& scheduler, Preferences& preferences,
                                    CaptureOverlay& overlay, CaptureWindowChooser& chooser) {
        return CaptureModelServices::services({{*platform.grabber, *platform.windows, getpid()},
                                               *platform.focus,
                                               *platform.scrollEvents,
                                               *platform.screenRecording},
                                              scheduler, {}, {&preferences, &overlay, &chooser});
    }
};

void runCommand(CaptureModel& model, const QString& command) {
    if (command == QLatin1String("still")) {
        model.beginSelection(AreaCaptureMode::still, ScrollDirection::down);
    } else if (command == QLatin1String("scrolling")) {
        model.beginSelection(AreaCaptureMode::scrolling, ScrollDirection::down);
    } else if (command == QLatin1String("repeat")) {
        model.repeatLastArea();
    } else if (command == QLatin1String("display")) {
        model.captureDisplay();
    } else if (command == QLatin1String("window")) {
        model.captureWindow();
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The window picker may be the only window; the driver ends by its own reports.
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    const QCommandLineOption preferencesOption("preferences", "Preferences file.", "file");
    const QCommandLineOption outputOption("output", "Where the preview PNG goes.", "png");
    const QCommandLineOption commandOption("command", "The capture command.", "name");
    parser.addOptions({preferencesOption, outputOption, commandOption});
    parser.process(application);

    Platform platform = loadPlatform();
    const bool canCapture = platform.canCapture() && platform.grabber->displays().hasValue();
    report(QStringLiteral("platform %1 %2").arg(platform.name, canCapture ? "capture" : "nocapture"));
    if (canCapture) {
        reportScreens(platform);
    }
    if (parser.value(commandOption) == QLatin1String("screens")) {
        report(QStringLiteral("idle"));
        return 0;
    }

    SettingsPreferences preferences(parser.value(preferencesOption));
    QtScheduler scheduler;
    QtCaptureOverlay overlay;
    QtCaptureWindowChooser chooser;
    DriverServices services;
    CaptureModel model(services.services(platform, scheduler, preferences, overlay, chooser));

    bool started = false;
    QObject::connect(&model, &CaptureModel::alertChanged, [&model] {
        if (!model.alert().isEmpty()) {
            report(QStringLiteral("alert ") + model.alert());
        }
    });
    QObject::connect(&model, &CaptureModel::phaseChanged, [&] {
        report(QStringLiteral("phase ") + QString::fromLatin1(capturePhaseName(model.phase()).data()));
        if (model.phase() == CapturePhase::capturing) {
            reportShelf(overlay);
        } else if (model.phase() == CapturePhase::preview) {
            model.preview().save(parser.value(outputOption), "PNG");
            report(
                QStringLiteral("preview %1 %2").arg(model.preview().width()).arg(model.preview().height()));
            QTimer::singleShot(100, &application, &QApplication::quit);
        } else if (model.phase() == CapturePhase::idle && started) {
            report(QStringLiteral("idle"));
            QTimer::singleShot(100, &application, &QApplication::quit);
        }
        started = true;
    });
    QTimer::singleShot(0, [&] { runCommand(model, parser.value(commandOption)); });
    return application.exec();
}
