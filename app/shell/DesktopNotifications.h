#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

namespace Ferrowind {

/// Tells the user through the desktop's notification server (org.freedesktop.Notifications) that a file was
/// saved while no window of the program was open, with an action that opens the folder holding it. Without
/// a notification server nothing is shown and nothing else changes.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    using OpenFolder = std::function<void(const QString& folder)>;

    /// `openFolder` shows a folder in the file manager; the desktop's own handler for folders by default.
    explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  OpenFolder openFolder = {}, QObject* parent = nullptr);

    /// "`title`" with the saved item's name, and an action "Show in Folder" that opens its folder.
    void announceSaved(const QString& title, const QString& path);

    static constexpr char showFolderAction[] = "show-folder";

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    OpenFolder m_openFolder;
    /// The folder each notification on screen opens.
    std::map<uint, QString> m_folders;
};

} // namespace Ferrowind
