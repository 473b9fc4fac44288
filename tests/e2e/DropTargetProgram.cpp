// ferrowind-drop-target: a window that takes drops as a file manager or a chat window does, for the drag-out
// tests. It shows blocks of colour (no text, so that text recognition finds nothing in a capture of it) and
// reports on standard output, one line each:
//   shown <x> <y> <w> <h>      once shown and painted: where it lies (root pixels)
//   url <url>                  for each URL of a drop ("text/uri-list")
//   png <bytes>                the size of a drop's "image/png" data, which is written to --png
//   dropped                    after the lines of one drop
// Usage: ferrowind-drop-target --png FILE [--x X --y Y]
#include "RootPoint.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

using namespace Ferrowind::Testing;

namespace {

void report(const QString& line) {
    std::fputs((line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class DropTarget final : public QWidget {
public:
    explicit DropTarget(QString pngPath) : m_pngPath(std::move(pngPath)) {
        setWindowTitle(QStringLiteral("Drop Target"));
        setAcceptDrops(true);
        setFixedSize(360, 300);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        static constexpr QRgb colours[] = {0x2e7d32, 0xf9a825, 0x1565c0, 0xc62828, 0x6a1b9a, 0x00838f};
        const int side = 60;
        for (int y = 0; y < height(); y += side) {
            for (int x = 0; x < width(); x += side) {
                painter.fillRect(x, y, side, side, QColor::fromRgb(colours[(x / side + 2 * (y / side)) % 6]));
            }
        }
        if (!m_reported) {
            m_reported = true;
            QTimer::singleShot(100, this, [this] {
                const QRect root = rootRect(QRectF(rect()), *this).toAlignedRect();
                report(QStringLiteral("shown %1 %2 %3 %4")
                           .arg(root.x())
                           .arg(root.y())
                           .arg(root.width())
                           .arg(root.height()));
            });
        }
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls() || event->mimeData()->hasFormat(QStringLiteral("image/png"))) {
            event->acceptProposedAction();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        const QMimeData* data = event->mimeData();
        for (const QUrl& url : data->urls()) {
            report(QStringLiteral("url ") + url.toString());
        }
        const QByteArray png = data->data(QStringLiteral("image/png"));
        if (!png.isEmpty()) {
            QFile file(m_pngPath);
            if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size()) {
                report(QStringLiteral("png %1").arg(png.size()));
            }
        }
        event->acceptProposedAction();
        report(QStringLiteral("dropped"));
    }

private:
    QString m_pngPath;
    bool m_reported = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption pngOption("png", "Where dropped PNG data goes.", "file");
    const QCommandLineOption xOption("x", "Left edge.", "pixels");
    const QCommandLineOption yOption("y", "Top edge.", "pixels");
    parser.addOptions({pngOption, xOption, yOption});
    parser.process(application);
    DropTarget target(parser.value(pngOption));
    if (parser.isSet(xOption) && parser.isSet(yOption)) {
        target.move(parser.value(xOption).toInt(), parser.value(yOption).toInt());
    }
    target.show();
    return application.exec();
}
