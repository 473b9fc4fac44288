#include "AppLogging.h"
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

using namespace Ferrowind;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ferrowind"));
    QApplication::setApplicationVersion(QStringLiteral(FERROWIND_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("ferrowind"));
    // The program lives in the tray: closing its windows only hides them.
    QApplication::setQuitOnLastWindowClosed(false);
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    QApplication::setWindowIcon(applicationIcon());

    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    if (instance.askRunningToShow() == SingleInstance::Answer::shown) {
        return 0;
    }
    // Parts of captures whose program was killed would otherwise stay in the temporary folder for good.
    CapturePartDirectory::removeStale();

    FerrowindDelegate delegate(loadPlatform(), std::make_unique<SettingsPreferences>(),
                               std::make_unique<CaptureRecoveryStore>(CaptureRecoveryStore::defaultFolder()));
    instance.listen([&delegate] { delegate.handleReopen(); });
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
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     &FerrowindDelegate::prepareToQuit);
    return QApplication::exec();
}
