/*
 * Opens the window picker without blocking. When the dialog finishes, with any result, it passes
 * the picker's chosenWindow to answer.
 */
#include "QtCaptureWindowChooser.h"
#include "CaptureWindowPicker.h"

namespace Ferrowind {

void QtCaptureWindowChooser::chooseCaptureWindow(const std::vector<WindowInfo>& windows, Answer answer) {
    auto* picker = new CaptureWindowPicker(WindowChoice::of(windows));
    // The picker deletes itself once it is closed.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(picker, &QDialog::finished, picker,
                     [picker, answer = std::move(answer)](int) { answer(picker->chosenWindow()); });
    picker->open();
    picker->raise();
    picker->activateWindow();
}

} // namespace Ferrowind
