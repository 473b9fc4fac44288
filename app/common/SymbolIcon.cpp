#include "SymbolIcon.h"
#include "ThemeIcon.h"

#include <QFile>
#include <QHash>

namespace Ferrowind {

namespace {

/// Freedesktop icon names of the same meaning.
const QHash<QString, QString>& themeNames() {
    static const QHash<QString, QString> names = {
        {"viewfinder", "camera-photo"},
        {"record.circle.fill", "media-record"},
        {"arrow.clockwise", "view-refresh"},
        {"xmark", "process-stop"},
        {"speedometer", "media-seek-forward"},
        {"pause", "media-playback-pause"},
        {"arrow.down.to.line", "go-bottom"},
        {"hand.point.up.left", "input-mouse"},
        {"rectangle.stack.badge.plus", "list-add"},
        {"checkmark", "object-select"},
        {"macwindow", "window-new"},
        {"info.circle", "help-about"},
        {"clock.arrow.circlepath", "document-open-recent"},
        {"arrow.down.rectangle", "go-down"},
        {"display", "video-display"},
        {"ellipsis.circle", "view-more"},
        {"document.on.document", "edit-copy"},
        {"doc.richtext", "x-office-document"},
        {"photo.on.rectangle", "image-x-generic"},
        {"folder", "folder"},
        {"gearshape", "preferences-system"},
        {"keyboard", "input-keyboard"},
    };
    return names;
}

} // namespace

QIcon symbolIcon(const QString& symbol) {
    if (symbol.isEmpty()) {
        return {};
    }
    const QIcon themed = themeIcon(QStringList{themeNames().value(symbol)});
    if (!themed.isNull()) {
        return themed;
    }
    const QString own = QStringLiteral(":/icons/") + symbol + QStringLiteral(".svg");
    return QFile::exists(own) ? QIcon(own) : QIcon();
}

QIcon applicationIcon() {
    return QIcon::fromTheme(QStringLiteral("ferrowind"), QIcon(QStringLiteral(":/icons/ferrowind.svg")));
}

} // namespace Ferrowind
