/*
 * Records what the controller asks the overlay and the window chooser to show, so that a test can
 * inspect it and answer as the user would. ScriptedOverlay keeps at most one request at a time:
 * select and showCapture each close whatever was shown before, and choose replays the stored
 * selection callback. ScriptedWindowChooser holds one pending answer until the test calls answer.
 */
#pragma once

#include <controller/CaptureOverlay.h>
#include <controller/CaptureWindowChooser.h>

#include <map>
#include <optional>

namespace Ferrowind::Testing {

/// An overlay that shows nothing: it remembers what it was asked to show, and the test plays the user.
class ScriptedOverlay final : public CaptureOverlay {
public:
    struct Selection {
        std::vector<CaptureDisplay> displays;
        std::map<uint32_t, QImage> pictures;
        QString instruction;
        double minimumPixels = 0;
        Selected onSelected;
        std::function<void()> onCancel;
    };
    struct Capture {
        QRectF rect;
        CaptureDisplay display;
    };

    void select(const std::vector<CaptureDisplay>& displays, const std::map<uint32_t, QImage>& pictures,
                const QString& instruction, double minimumPixels, Selected onSelected,
                std::function<void()> onCancel) override {
        close();
        selection = Selection{displays,           pictures, instruction, minimumPixels, std::move(onSelected),
                              std::move(onCancel)};
        // Counts every select call, including ones that replaced a selection still open.
        ++selectCount;
    }
    void showCapture(const QRectF& rect, const CaptureDisplay& display, CaptureModel&) override {
        close();
        capture = Capture{rect, display};
    }
    void close() override {
        selection.reset();
        capture.reset();
    }

    /// Confirms an area on the first display, as the user would.
    void choose(const QRectF& rect) {
        // The selection is copied before calling, because onSelected may make the controller call
        // close or select, which reset selection while the callback runs. An open selection with
        // at least one display is required.
        Selection shown = *selection;
        shown.onSelected(rect, shown.displays.front());
    }

    std::optional<Selection> selection;
    std::optional<Capture> capture;
    int selectCount = 0;
};

/// A window picker whose answer the test gives.
class ScriptedWindowChooser final : public CaptureWindowChooser {
public:
    void chooseCaptureWindow(const std::vector<WindowInfo>& windows, Answer answer) override {
        offered = windows;
        m_pending = std::move(answer);
    }

    bool isOpen() const { return static_cast<bool>(m_pending); }
    void answer(std::optional<WindowID> window) {
        // The answer is moved out and cleared before it is called, so a callback that opens the
        // chooser again keeps its new answer.
        auto pending = std::move(m_pending);
        m_pending = nullptr;
        pending(window);
    }

    std::vector<WindowInfo> offered;

private:
    Answer m_pending;
};

} // namespace Ferrowind::Testing
