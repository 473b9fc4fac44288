#include <QGuiApplication>

#include <gtest/gtest.h>

// Tests that draw text need fonts, and fonts need a GUI application: the offscreen platform gives one
// without a display, with the real fontconfig.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
