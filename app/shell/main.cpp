#include "FerrowindDelegate.h"
#include "PlatformLoader.h"
#include "SingleInstance.h"

#include <app/common/SymbolIcon.h>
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
    if (instance.askRunningToShow()) {
        return 0;
    }

    FerrowindDelegate delegate(loadPlatform(), std::make_unique<SettingsPreferences>());
    instance.listen([&delegate] { delegate.handleReopen(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
                     &FerrowindDelegate::prepareToQuit);
    return QApplication::exec();
}
