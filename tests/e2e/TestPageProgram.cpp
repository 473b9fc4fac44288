// ferrowind-test-page: a window of known content for the tests on a real X server (see TestPage.h).
#include "TestPage.h"

#include <support/SyntheticPage.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// Builds the pixmap a label shows from a frame's RGBA bytes.
QPixmap pixmapOf(const PixelFrame& frame) {
    // This QImage wraps the frame's bytes without copying; RGBX reads the fourth byte of each
    // pixel as unused rather than as alpha.
    const QImage image(frame.bytes.data(), static_cast<int>(frame.width), static_cast<int>(frame.height),
                       static_cast<qsizetype>(frame.width * 4), QImage::Format_RGBX8888);
    // The conversion makes a new image with its own pixels, so the pixmap does not refer to the
    // frame after this returns.
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
}

// Reads the options TestPageOptions::arguments writes; any option not given keeps the struct's
// default.
TestPageOptions parseOptions(const QApplication& application) {
    QCommandLineParser parser;
    const QCommandLineOption title("title", "window title", "text");
    const QCommandLineOption width("width", "page and view width", "pixels");
    const QCommandLineOption height("height", "view height", "pixels");
    const QCommandLineOption pageHeight("page-height", "page height", "pixels");
    const QCommandLineOption seed("seed", "page seed", "number");
    const QCommandLineOption header("header", "sticky header height", "pixels");
    parser.addOptions({title, width, height, pageHeight, seed, header});
    // process stops the program with an error on an unknown option.
    parser.process(application);
    TestPageOptions options;
    if (parser.isSet(title)) {
        options.title = parser.value(title).toStdString();
    }
    // Casts to the fallback's type, so seed stays uint32_t and the rest int; text that is not a
    // number gives 0, e.g. "--width x" yields width 0.
    auto number = [&parser](const QCommandLineOption& option, auto fallback) {
        return parser.isSet(option) ? static_cast<decltype(fallback)>(parser.value(option).toLongLong())
                                    : fallback;
    };
    options.width = number(width, options.width);
    options.viewportHeight = number(height, options.viewportHeight);
    options.pageHeight = number(pageHeight, options.pageHeight);
    options.seed = number(seed, options.seed);
    options.headerHeight = number(header, options.headerHeight);
    return options;
}

/// Reports the window once the view has been painted, so that tests start from what is on screen.
class ShownReporter : public QObject {
public:
    /// `painted` is the widget whose first paint counts; `view` is where the page shows.
    ShownReporter(QWidget& window, QWidget& view, QWidget& painted) : m_window(window), m_view(view) {
        // Watches the page label's events, whose first paint means page pixels have reached the
        // view.
        painted.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first paint reports; later paints from scrolling print nothing.
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            // A zero timer defers the report until this paint event is handled and control is back
            // in the event loop.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report() {
        // The view's offset in the window, e.g. (0, 40) under a 40-row header, which
        // TestPageWindow adds to the window's screen position.
        const QPoint origin = m_view.mapTo(&m_window, QPoint(0, 0));
        // The line TestPageWindow::launch parses; flushing matters because stdout to a pipe is
        // buffered and the launcher waits for this line.
        std::printf("shown %llu %d %d %d %d\n", static_cast<unsigned long long>(m_window.winId()), origin.x(),
                    origin.y(), m_view.width(), m_view.height());
        std::fflush(stdout);
    }

    QWidget& m_window;
    QWidget& m_view;
    bool m_reported = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const TestPageOptions options = parseOptions(application);

    QWidget window;
    window.setWindowTitle(QString::fromStdString(options.title));
    // No margins or spacing, so header and view stack flush and the window's height is exactly
    // their sum.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (options.headerHeight > 0) {
        auto* header = new QLabel;
        header->setPixmap(pixmapOf(testPageHeader(options)));
        header->setFixedSize(options.width, options.headerHeight);
        layout->addWidget(header);
    }
    auto* page = new QLabel;
    page->setPixmap(pixmapOf(testPageContent(options)));
    // The label keeps the full page height, which makes the scroll area scroll it rather than
    // shrink it.
    page->setFixedSize(options.width, options.pageHeight);
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(page);
    area->setFixedSize(options.width, options.viewportHeight);
    layout->addWidget(area);
    // E.g. the defaults give 640 by 0 + 480; the fixed size stops the layout or window manager
    // from resizing the view.
    window.setFixedSize(options.width, options.headerHeight + options.viewportHeight);

    // The reporter lives on the stack for as long as exec runs.
    ShownReporter reporter(window, *area->viewport(), *page);
    window.show();
    return application.exec();
}
