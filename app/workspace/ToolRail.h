#pragma once

#include "ScreenshotTool.h"

#include <QWidget>

#include <map>

class QToolButton;

namespace Ferrowind {

/// The editing tools as buttons: a column of symbols with titles beside the canvas, or a row of symbols
/// above it (the dock shown while the review panel takes the rail's place).
class ToolRail final : public QWidget {
    Q_OBJECT

public:
    enum class Shape { column, dock };

    explicit ToolRail(Shape shape, QWidget* parent = nullptr);

    void setTool(ScreenshotTool tool);
    QToolButton* button(ScreenshotTool tool) const { return m_buttons.at(tool); }

signals:
    void toolChosen(ScreenshotTool tool);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcons();

    Shape m_shape;
    std::map<ScreenshotTool, QToolButton*> m_buttons;
};

} // namespace Ferrowind
