#pragma once

#include <QWidget>

namespace Ferrowind {

/// "About Ferrowind": the application's icon, name and version, centred in a small panel that is kept
/// when closed.
class AboutPanel final : public QWidget {
    Q_OBJECT

public:
    explicit AboutPanel(QWidget* parent = nullptr);

    /// "Version 0.1.0", with " (Build …)" when the build has a number; empty without a version.
    static QString versionLabel(const QString& version, const QString& build);
};

} // namespace Ferrowind
