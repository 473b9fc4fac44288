/*
 * Maps the application's symbol names to freedesktop icon names and resolves them to icons,
 * preferring the desktop theme and falling back to SVGs bundled under :/icons/. symbolIcon serves
 * full-colour icons. symbolGlyph prefers outline shapes, bundled ones first and then themed
 * -symbolic ones, and recolours them in one colour at several display scales.
 */
#include "SymbolIcon.h"
#include "ThemeIcon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace Ferrowind {

namespace {

/// Freedesktop icon names of the same meaning, most fitting first (Breeze names, then Adwaita's).
const QHash<QString, QStringList>& themeNames() {
    // A symbol absent from this table yields an empty list, so only its bundled SVG can supply an
    // icon.
    static const QHash<QString, QStringList> names = {
        {"viewfinder", {"camera-photo"}},
        {"record.circle.fill", {"media-record"}},
        {"arrow.clockwise", {"view-refresh"}},
        {"xmark", {"window-close"}}, // an X: the themes' process-stop is a red dot that reads as recording
        {"speedometer", {"media-seek-forward"}},
        {"pause", {"media-playback-pause"}},
        {"arrow.down.to.line", {"go-bottom"}},
        {"hand.point.up.left", {"input-mouse"}},
        {"rectangle.stack.badge.plus", {"list-add"}},
        {"checkmark", {"object-select"}},
        {"macwindow", {"window-new"}},
        {"info.circle", {"help-about"}},
        {"clock.arrow.circlepath", {"document-open-recent"}},
        {"arrow.down.rectangle", {"go-down"}},
        {"display", {"video-display"}},
        {"ellipsis.circle", {"view-more"}},
        {"document.on.document", {"edit-copy"}},
        {"doc.richtext", {"x-office-document"}},
        {"photo.on.rectangle", {"image-x-generic"}},
        {"folder", {"folder"}},
        {"gearshape", {"preferences-system"}},
        {"keyboard", {"input-keyboard"}},
        {"photo", {"image-x-generic"}},
        {"eye", {"view-reveal"}},
        {"cursorarrow", {"edit-select"}},
        {"crop", {"transform-crop", "image-crop"}},
        {"scissors", {"edit-cut"}},
        {"arrow.up.right", {"draw-arrow"}},
        {"1.square", {"format-list-ordered", "view-list-ordered"}},
        {"textformat", {"draw-text", "insert-text"}},
        {"rectangle.inset.filled", {"draw-rectangle", "fill-color"}},
        {"arrow.uturn.backward", {"edit-undo"}},
        {"arrow.uturn.forward", {"edit-redo"}},
        {"magnifyingglass", {"edit-find"}},
        {"text.document", {"edit-copy-text", "text-x-generic"}},
        {"square.and.arrow.up", {"document-export", "document-save-as"}},
        {"chevron.left", {"go-previous"}},
        {"chevron.up", {"go-up"}},
        {"chevron.down", {"go-down"}},
        {"chevron.right", {"go-next"}},
    };
    return names;
}

QIcon ownIcon(const QString& symbol) {
    const QString own = QStringLiteral(":/icons/") + symbol + QStringLiteral(".svg");
    // Returns a null icon when the resource is absent, so callers can test isNull and move on to
    // the next source.
    return QFile::exists(own) ? QIcon(own) : QIcon();
}

} // namespace

QIcon symbolIcon(const QString& symbol) {
    if (symbol.isEmpty()) {
        return {};
    }
    // themeIcon also tries each name with -symbolic, so "crop" tries transform-crop,
    // transform-crop-symbolic, image-crop and image-crop-symbolic before :/icons/crop.svg.
    const QIcon themed = themeIcon(themeNames().value(symbol));
    return themed.isNull() ? ownIcon(symbol) : themed;
}

QIcon symbolGlyph(const QString& symbol, const QColor& colour, int side) {
    // Only outlines can take one colour: our own glyphs first, then the theme's symbolic icons.
    QIcon shape = ownIcon(symbol);
    if (shape.isNull()) {
        QStringList symbolic;
        for (const QString& name : themeNames().value(symbol)) {
            symbolic.push_back(name + QStringLiteral("-symbolic"));
        }
        shape = themeIcon(symbolic);
    }
    if (shape.isNull()) {
        // The last resort is a full-colour icon, whose shape becomes a silhouette once it is
        // filled.
        shape = symbolIcon(symbol);
    }
    if (shape.isNull()) {
        return {};
    }
    QIcon glyph;
    // Rendering at ratios 1, 1.5 and 2 gives the icon a sharp pixmap for each of those scales.
    for (const double ratio : {1.0, 1.5, 2.0}) {
        QPixmap pixmap = shape.pixmap(QSize(side, side), ratio);
        QPainter painter(&pixmap);
        // SourceIn keeps the pixmap's alpha and replaces its colour, which turns the shape into a
        // flat glyph of `colour`.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixmap.size())), colour);
        painter.end();
        glyph.addPixmap(pixmap);
    }
    return glyph;
}

QIcon applicationIcon() {
    // The installed theme's "ferrowind" icon takes precedence over the bundled SVG.
    return QIcon::fromTheme(QStringLiteral("ferrowind"), QIcon(QStringLiteral(":/icons/ferrowind.svg")));
}

} // namespace Ferrowind
