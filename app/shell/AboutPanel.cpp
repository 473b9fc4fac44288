/*
 * Builds the About window: a fixed-size, dialog-styled widget that stacks the application icon,
 * the name in a larger demi-bold font and a dimmed version line, centred vertically by stretches.
 * versionLabel formats that last line.
 */
#include "AboutPanel.h"

#include <app/common/SymbolIcon.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace Ferrowind {

AboutPanel::AboutPanel(QWidget* parent)
    : QWidget(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("About Ferrowind"));
    setFixedSize(350, 254);
    // Closing only hides the panel, so the same object can be shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* icon = new QLabel(this);
    icon->setPixmap(applicationIcon().pixmap(78, 78));
    icon->setAlignment(Qt::AlignCenter);

    auto* name = new QLabel(QStringLiteral("Ferrowind"), this);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);

    // No build number is passed, so the label reads like "Version 0.1.0", or is empty when the
    // application has no version set.
    auto* version = new QLabel(versionLabel(QCoreApplication::applicationVersion(), QString()), this);
    QPalette secondary = version->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    version->setPalette(secondary);
    version->setAlignment(Qt::AlignCenter);
    version->setObjectName(QStringLiteral("version"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addStretch();
}

QString AboutPanel::versionLabel(const QString& version, const QString& build) {
    if (version.isEmpty()) {
        return {};
    }
    QString label = QStringLiteral("Version ") + version;
    if (!build.isEmpty()) {
        // With build "42" this gives "Version 0.1.0 (Build 42)".
        label += QStringLiteral(" (Build ") + build + QLatin1Char(')');
    }
    return label;
}

} // namespace Ferrowind
