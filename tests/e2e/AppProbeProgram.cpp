// ferrowind-app-probe: the program as a user runs it (its delegate, workspace, tray, dialogs and text
// recognition on the X11 backend), with a local socket on which a test asks what it shows and tells it what
// a menu item would. One request per connection, one line; the answer is zero or more lines, then the
// connection closes. Positions are root pixels.
//   phase                       phase <name>
//   scrolling | still | display starts that capture as the status menu does
//   next-part | finish          as the shelf's buttons do
//   capture                     height <rows>, part <n>, limit <0|1>: the running capture
//   workspace                   what the workspace shows: window, image frame and size, the bottom bar's
//                               texts, the parts, the part rail and its cards, the tool buttons, the review
//                               button, and how long part 1 took to show after the last finish
//   annotations                 the shown part's annotations in source pixels, one a line
//   render <path>               writes the shown part as the controller renders its edits, as a PNG
//   render-all <folder>         the same for every part, as part-1.png, part-2.png, … in the folder
// Usage: ferrowind-app-probe --socket PATH [--part-height ROWS]
#include "RootPoint.h"

#include <app/shell/FerrowindDelegate.h>
#include <app/shell/PlatformLoader.h>
#include <app/workspace/CapturePartCard.h>
#include <app/workspace/CapturePartRail.h>
#include <app/workspace/CapturePreview.h>
#include <app/workspace/InlineTextEditor.h>
#include <app/workspace/ScreenshotCanvas.h>
#include <app/workspace/ScreenshotEditingCanvas.h>
#include <app/workspace/ToolRail.h>
#include <app/workspace/WorkspaceBottomBar.h>
#include <app/workspace/WorkspaceWindow.h>
#include <controller/CaptureModel.h>
#include <output/CaptureRenderState.h>
#include <persistence/CaptureRecoveryStore.h>
#include <persistence/SettingsPreferences.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <optional>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// Two decimals each, separated by spaces, in the "x y w h" form that `AppProbe::rect` reads; a
// rectangle at (10, 20.5) sized 300 × 40 becomes "10.00 20.50 300.00 40.00".
QString rectText(const QRectF& rect) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(rect.x(), 0, 'f', 2)
        .arg(rect.y(), 0, 'f', 2)
        .arg(rect.width(), 0, 'f', 2)
        .arg(rect.height(), 0, 'f', 2);
}

// Each coordinate is rounded to the nearest whole pixel, so (12.5, 7.4) becomes "13 7".
QString pointText(QPointF point) {
    return QStringLiteral("%1 %2").arg(qRound(point.x())).arg(qRound(point.y()));
}

QString centreOf(const QWidget& widget) {
    // The widget's own rectangle is mapped to root pixels, and its centre gives a test a point to
    // click on.
    return pointText(rootRect(QRectF(widget.rect()), widget).center());
}

// The names a test sees for the tools, with the mask tool reported as "redact". The order here
// sets the order of the "tool" and "current-tool" lines.
constexpr std::array<std::pair<ScreenshotTool, const char*>, 8> toolNames{{
    {ScreenshotTool::view, "view"},
    {ScreenshotTool::select, "select"},
    {ScreenshotTool::crop, "crop"},
    {ScreenshotTool::cut, "cut"},
    {ScreenshotTool::arrow, "arrow"},
    {ScreenshotTool::step, "step"},
    {ScreenshotTool::text, "text"},
    {ScreenshotTool::mask, "redact"},
}};

/// Measures how long after a finish the shown part first reaches the screen: from the finish request to the
/// end of the first paint of the image view once the preview shows an image.
class ShowTimer final : public QObject {
public:
    // The model is held by reference and must outlive the timer; in `main` the delegate that owns
    // it is made first.
    explicit ShowTimer(CaptureModel& model) : m_model(model) {}

    void finishRequested() {
        // The clock restarts and the earlier measurement is dropped, so a value left over from a
        // previous finish is never reported for this one.
        m_clock.start();
        m_shownAfter.reset();
        m_waiting = true;
    }
    void watch(QWidget* imageView) {
        // Null is ignored, and the same view does not get the filter installed twice when several
        // finishes watch it.
        if (imageView != nullptr && imageView != m_watched) {
            imageView->installEventFilter(this);
            m_watched = imageView;
        }
    }
    std::optional<qint64> shownAfter() const { return m_shownAfter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first paint after a finish counts, and only once the model shows a preview
        // image. Paints before that, such as those of an empty view, leave the timer armed.
        if (event->type() == QEvent::Paint && m_waiting && m_model.phase() == CapturePhase::preview &&
            !m_model.preview().isNull()) {
            m_waiting = false;
            // Stamped once the paint and the flush to the window that follows it are done.
            QTimer::singleShot(0, this, [this] { m_shownAfter = m_clock.elapsed(); });
        }
        // The event is never swallowed, so the view still paints.
        return QObject::eventFilter(watched, event);
    }

private:
    CaptureModel& m_model;
    QElapsedTimer m_clock;
    QObject* m_watched = nullptr;
    bool m_waiting = false;
    std::optional<qint64> m_shownAfter;
};

class Probe {
public:
    Probe(FerrowindDelegate& delegate, ShowTimer& timer) : m_delegate(delegate), m_timer(timer) {}

    // The command is the text before the first space and the argument is all that follows, so
    // "render /tmp/a b.png" gives "render" and "/tmp/a b.png". Commands that act, and unknown
    // ones, fall through to the empty answer.
    QStringList answer(const QString& request) {
        CaptureModel& model = m_delegate.model();
        const QString command = request.section(QLatin1Char(' '), 0, 0);
        const QString argument = request.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("phase")) {
            return {QStringLiteral("phase ") + QString::fromLatin1(capturePhaseName(model.phase()).data())};
        }
        if (command == QLatin1String("scrolling") || command == QLatin1String("still")) {
            // Both modes scroll downwards; "still" chooses still capture and "scrolling" chooses
            // scrolling capture.
            m_delegate.beginSelection(command == QLatin1String("still") ? AreaCaptureMode::still
                                                                        : AreaCaptureMode::scrolling,
                                      ScrollDirection::down);
        } else if (command == QLatin1String("display")) {
            m_delegate.captureDisplay();
        } else if (command == QLatin1String("next-part")) {
            m_delegate.beginNextPart();
        } else if (command == QLatin1String("finish")) {
            // The image view is watched before the finish, and the clock starts before `finish()`
            // runs, so the time covers all of the work the finish does and catches its first
            // paint.
            if (const WorkspaceWindow* window = m_delegate.workspace()) {
                m_timer.watch(window->preview()->canvas()->imageView());
            }
            m_timer.finishRequested();
            m_delegate.finish();
        } else if (command == QLatin1String("capture")) {
            return {QStringLiteral("height %1").arg(model.captureHeight()),
                    QStringLiteral("part %1").arg(model.capturePart()),
                    QStringLiteral("limit %1").arg(model.reachedLimit() ? 1 : 0),
                    QStringLiteral("continuing %1").arg(model.isContinuingPart() ? 1 : 0)};
        } else if (command == QLatin1String("workspace")) {
            return workspace();
        } else if (command == QLatin1String("annotations")) {
            return annotations(model);
        } else if (command == QLatin1String("render")) {
            return {render(model, model.selectedPartIndex(), argument)};
        } else if (command == QLatin1String("render-all")) {
            // Parts are numbered from 1 in the file names, so index 0 is written as part-1.png.
            // Each line is that part's render result, and with no capture the answer is empty.
            QStringList lines;
            const auto& captured = model.capturedScreenshot();
            for (size_t part = 0; captured && part < captured->parts.size(); ++part) {
                lines << render(model, static_cast<int>(part),
                                QStringLiteral("%1/part-%2.png").arg(argument).arg(part + 1));
            }
            return lines;
        }
        return {};
    }

private:
    QStringList workspace() {
        CaptureModel& model = m_delegate.model();
        const WorkspaceWindow* window = m_delegate.workspace();
        // A closed workspace is only hidden, so visibility is checked as well as existence; either
        // way the answer is the single line "hidden".
        if (window == nullptr || !window->isVisible()) {
            return {QStringLiteral("hidden")};
        }
        const CapturePreview& preview = *window->preview();
        QStringList lines;
        lines << QStringLiteral("window ") + rectText(rootRect(QRectF(window->rect()), *window));
        lines << QStringLiteral("window-id %1").arg(window->winId());
        const ScreenshotCanvas& canvas = *preview.canvas();
        // The image rectangle is given only while the canvas shows, but the model's preview size
        // is always given.
        if (canvas.isVisible()) {
            const QWidget& view = *canvas.imageView();
            // The image fills the view it is drawn in.
            lines << QStringLiteral("image ") + rectText(rootRect(QRectF(view.rect()), view));
        }
        lines
            << QStringLiteral("image-size %1 %2").arg(model.preview().width()).arg(model.preview().height());
        const WorkspaceBottomBar& bar = *preview.bottomBar();
        // A hidden label is reported as empty text, so the line is still there with nothing after
        // the key.
        lines << QStringLiteral("part-label ") +
                     (bar.partLabel()->isVisible() ? bar.partLabel()->text() : "");
        lines << QStringLiteral("size-label ") +
                     (bar.sizeLabel()->isVisible() ? bar.sizeLabel()->text() : "");
        lines << QStringLiteral("activity ") +
                     (bar.activityLabel()->isVisible() ? bar.activityLabel()->text() : QString());
        // The enabled flag comes before the centre, for example "next-part 1 640 780".
        lines << QStringLiteral("next-part ") + QString::number(bar.nextPartButton()->isEnabled() ? 1 : 0) +
                     QLatin1Char(' ') + centreOf(*bar.nextPartButton());
        const auto& captured = model.capturedScreenshot();
        lines << QStringLiteral("parts %1").arg(captured ? captured->parts.size() : 0);
        lines << QStringLiteral("selected-part %1").arg(model.selectedPartIndex());
        const CapturePartRail& rail = *preview.partRail();
        lines << QStringLiteral("rail %1").arg(rail.isVisible() ? 1 : 0);
        for (const CapturePartCard* card : rail.cards()) {
            // The fields are the index, the centre (or "- -" while the card is hidden), the
            // checked flag and whether it shows the current thumbnail.
            lines << QStringLiteral("card %1 %2 %3 %4")
                         .arg(card->index())
                         .arg(card->isVisible() ? centreOf(*card) : QStringLiteral("- -"))
                         .arg(card->isChecked() ? 1 : 0)
                         .arg(card->showsCurrentThumbnail() ? 1 : 0);
        }
        // The rail and the dock are both listed, and only their visible buttons are, so a tool
        // shown in both gives two lines.
        for (const ToolRail* tools : {preview.toolRail(), preview.toolDock()}) {
            for (const auto& [tool, name] : toolNames) {
                const QToolButton* button = tools->button(tool);
                if (button->isVisible()) {
                    lines << QStringLiteral("tool %1 %2").arg(QLatin1String(name), centreOf(*button));
                }
            }
        }
        for (const auto& [tool, name] : toolNames) {
            // The state holds one tool, so this writes at most one line, and none for a tool not
            // in `toolNames`.
            if (tool == preview.state().tool) {
                lines << QStringLiteral("current-tool ") + QLatin1String(name);
            }
        }
        lines << QStringLiteral("review ") + centreOf(*preview.reviewButton());
        const ScreenshotEditingCanvas* editing = preview.editingCanvas();
        // Typing reaches the text field once it has the keyboard.
        const QWidget* focus = QApplication::focusWidget();
        // Typing counts only when an editor exists, the keyboard focus lies inside it, and its
        // window is active, so that keys sent to the display would land in the field.
        const bool typing = editing->isTyping() && editing->textEditor() != nullptr && focus != nullptr &&
                            editing->textEditor()->isAncestorOf(focus) && focus->isActiveWindow();
        lines << QStringLiteral("typing %1").arg(typing ? 1 : 0);
        // Given only once the timer has stamped a paint after the last finish; the value is in
        // milliseconds.
        if (const auto shown = m_timer.shownAfter()) {
            lines << QStringLiteral("shown-after-finish %1").arg(*shown);
        }
        return lines;
    }

    // Each annotation gives one line in source pixels; a kind other than these four gives no line.
    static QStringList annotations(CaptureModel& model) {
        QStringList lines;
        for (const ScreenshotAnnotation& annotation : model.annotations()) {
            const auto& kind = annotation.kind.value;
            if (const auto* arrow = std::get_if<ScreenshotAnnotation::Arrow>(&kind)) {
                // The arrow's start point comes first, then its end point.
                lines << QStringLiteral("arrow %1 %2 %3 %4")
                             .arg(arrow->from.x())
                             .arg(arrow->from.y())
                             .arg(arrow->to.x())
                             .arg(arrow->to.y());
            } else if (const auto* step = std::get_if<ScreenshotAnnotation::Step>(&kind)) {
                lines
                    << QStringLiteral("step %1 %2 %3").arg(step->at.x()).arg(step->at.y()).arg(step->number);
            } else if (const auto* text = std::get_if<ScreenshotAnnotation::Text>(&kind)) {
                const QRectF& f = text->frame;
                // The text value comes last, so it may hold spaces and still be read as the rest
                // of the line.
                lines << QStringLiteral("text %1 %2 %3 %4 %5")
                             .arg(f.x())
                             .arg(f.y())
                             .arg(f.width())
                             .arg(f.height())
                             .arg(text->value);
            } else if (const auto* redact = std::get_if<ScreenshotAnnotation::Redact>(&kind)) {
                const QRectF& r = redact->rect;
                lines << QStringLiteral("redact %1 %2 %3 %4")
                             .arg(r.x())
                             .arg(r.y())
                             .arg(r.width())
                             .arg(r.height());
            }
        }
        return lines;
    }

    static QString render(CaptureModel& model, int part, const QString& path) {
        const auto& captured = model.capturedScreenshot();
        // Every answer is one line: "rendered", "error no capture", "error" followed by the
        // renderer's message, or "error write".
        if (!captured) {
            return QStringLiteral("error no capture");
        }
        // The part's pixels are rendered with the edits recorded for that part, which is how the
        // controller renders them.
        const auto rendered = CaptureRenderState::render(captured->parts.at(static_cast<size_t>(part)),
                                                         editsOfPart(model.partEdits(), part));
        if (!rendered) {
            return QStringLiteral("error ") + QString::fromStdString(rendered.error().message());
        }
        // Written as PNG whatever the path's extension.
        return rendered->image.save(path, "PNG") ? QStringLiteral("rendered") : QStringLiteral("error write");
    }

    FerrowindDelegate& m_delegate;
    ShowTimer& m_timer;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ferrowind"));
    QCommandLineParser parser;
    const QCommandLineOption socketOption("socket", "Where requests arrive.", "path");
    const QCommandLineOption partHeightOption("part-height", "Rows a part holds at most.", "rows");
    parser.addOptions({socketOption, partHeightOption});
    parser.process(application);

    // As the program itself starts.
    QApplication::setQuitOnLastWindowClosed(false);
    // With no icon theme, or only the base hicolor one, Adwaita is used so that themed icons
    // resolve.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    FrameSink::Options sinkOptions;
    // With no option given, the sink keeps its own default limit; a value that is not a number
    // becomes 0.
    if (parser.isSet(partHeightOption)) {
        sinkOptions.partHeightLimit = parser.value(partHeightOption).toLongLong();
    }
    FerrowindDelegate delegate(loadPlatform(), std::make_unique<SettingsPreferences>(),
                               std::make_unique<CaptureRecoveryStore>(CaptureRecoveryStore::defaultFolder()),
                               sinkOptions);
    // The timer and the probe hold references to the delegate and its model, so they are made
    // after it and destroyed before it.
    ShowTimer timer(delegate.model());
    Probe probe(delegate, timer);

    QLocalServer server;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        // One signal can stand for several connections, so every pending one is taken.
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &probe] {
                // The signal may arrive before the whole line has come; nothing is done until a
                // full line can be read. Only the first line is served, because the connection
                // closes after its answer.
                if (!socket->canReadLine()) {
                    return;
                }
                // Trimming drops the line end and any surrounding spaces.
                const QString request = QString::fromUtf8(socket->readLine()).trimmed();
                // Answered after the events already queued, so that what the request sees has settled.
                QTimer::singleShot(0, socket, [socket, request, &probe] {
                    // With the socket as context, the call is dropped if the socket is deleted
                    // first.
                    for (const QString& line : probe.answer(request)) {
                        socket->write((line + QLatin1Char('\n')).toUtf8());
                    }
                    // Output still waiting to be written is sent before the connection closes.
                    socket->disconnectFromServer();
                });
            });
        }
    });
    if (!server.listen(parser.value(socketOption))) {
        // Without a socket no test could reach the program, so it stops at once.
        qFatal("cannot listen on %s", qPrintable(parser.value(socketOption)));
    }
    return QApplication::exec();
}
