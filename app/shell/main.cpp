#include "AppLogging.h"
#include "CommandLine.h"
#include "FerrowindDelegate.h"
#include "PlatformLoader.h"
#include "QuitSignals.h"
#include "SingleInstance.h"

#include <app/common/SymbolIcon.h>
#include <capture/CapturePartDirectory.h>
#include <persistence/CaptureRecoveryStore.h>
#include <persistence/SettingsPreferences.h>

#include <QApplication>
#include <QIcon>
#include <QStandardPaths>

#include <cstdio>

using namespace Ferrowind;

namespace {

/// Whether a display server is named to show windows on; without one the program can still hand a command
/// to a running Ferrowind, print its help or version, and say why it cannot start.
bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

/// A line on the standard error, as a command line tool says what went wrong.
void printError(const QString& line) {
    std::fprintf(stderr, "ferrowind: %s\n", qPrintable(line));
}

/// Runs the program until it quits, doing `request` once it has started.
int runProgram(SingleInstance& instance, InstanceRequest request) {
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.ferrowind.Ferrowind"));
    // The program lives in the tray: closing its windows only hides them.
    QApplication::setQuitOnLastWindowClosed(false);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    QApplication::setWindowIcon(applicationIcon());

    // Parts of captures whose program was killed would otherwise stay in the temporary folder for good.
    CapturePartDirectory::removeStale();

    FerrowindDelegate delegate(loadPlatform(), std::make_unique<SettingsPreferences>(),
                               std::make_unique<CaptureRecoveryStore>(CaptureRecoveryStore::defaultFolder()));
    instance.listen([&delegate](InstanceRequest received) { return delegate.handleRequest(received); });
    // The workspace shows at start, which is all that showing asks for.
    if (request != InstanceRequest::show) {
        if (const std::optional<QString> refusal = delegate.handleRequest(request)) {
            printError(commandWords(request) + QStringLiteral(": ") + *refusal);
        }
    }
    // Being asked to end (a logout, kill, Ctrl+C in a terminal) quits as the menu does: after the recovery
    // copy.
    std::string whyNot;
    const std::unique_ptr<QuitSignals> quitSignals = QuitSignals::install(&whyNot);
    if (quitSignals) {
        QObject::connect(quitSignals.get(), &QuitSignals::received, &delegate, [&delegate](int signalNumber) {
            qCInfo(lcApp) << "quitting on signal" << signalNumber;
            delegate.quit();
        });
    } else {
        qCWarning(lcApp) << "signals to end end the program at once:" << whyNot.c_str();
    }
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &delegate,
                     &FerrowindDelegate::prepareToQuit);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> application =
        hasDisplay() ? std::make_unique<QApplication>(argc, argv)
                     : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ferrowind"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FERROWIND_VERSION));

    const CommandLine commandLine = CommandLine::parse(QCoreApplication::arguments());
    switch (commandLine.action) {
    case CommandLine::Action::help:
    case CommandLine::Action::version:
        std::fputs(qPrintable(commandLine.text), stdout);
        return 0;
    case CommandLine::Action::usageError:
        printError(commandLine.text);
        return 2;
    case CommandLine::Action::request:
        break;
    }

    const InstanceRequest request = commandLine.request;
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    const SingleInstance::Answer answer = instance.ask(request);
    switch (answer.kind) {
    case SingleInstance::Answer::Kind::accepted:
        return 0;
    case SingleInstance::Answer::Kind::refused:
        printError(commandWords(request) + QStringLiteral(": ") + answer.reason);
        return 1;
    case SingleInstance::Answer::Kind::noAnswer:
        // It still runs: a second program beside it would fight it over the tray, the keys and the files.
        printError(answer.reason +
                   (startsProgram(request) ? QStringLiteral("; not starting a second one") : QString()));
        return 1;
    case SingleInstance::Answer::Kind::noneRunning:
        break;
    }
    if (!startsProgram(request)) {
        printError(commandWords(request) +
                   QStringLiteral(": no capture is running (Ferrowind is not running)"));
        return 1;
    }
    if (qobject_cast<QApplication*>(application.get()) == nullptr) {
        printError(QStringLiteral("cannot start: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"));
        return 1;
    }
    return runProgram(instance, request);
}
