/*
 * Builds one checkable button per screenshot tool and reports clicks through toolChosen. The Shape
 * picks the layout: a column shows titles under 20-point icons, and a dock row shows 16-point
 * icons only. All buttons share one QButtonGroup, so checking one unchecks the rest. setTool only
 * moves that check; Qt emits clicked for user clicks, not for setChecked, so setTool sends no
 * toolChosen. m_buttons maps each tool to its button, and its at() throws for a tool with no
 * button.
 */
#include "ToolRail.h"

#include <app/common/SymbolIcon.h>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QToolButton>

namespace Ferrowind {

ToolRail::ToolRail(Shape shape, QWidget* parent) : QWidget(parent), m_shape(shape) {
    const bool column = shape == Shape::column;
    auto* layout = new QBoxLayout(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setSpacing(column ? 5 : 2);
    layout->setContentsMargins(column ? QMargins(8, 14, 8, 8) : QMargins(8, 3, 8, 3));
    auto* group = new QButtonGroup(this);
    for (const ScreenshotTool tool : allScreenshotTools) {
        auto* button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setText(column ? screenshotToolRailTitle(tool) : QString());
        button->setToolButtonStyle(column ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        button->setIconSize(column ? QSize(20, 20) : QSize(16, 16));
        button->setToolTip(screenshotToolHelp(tool, !column));
        button->setAccessibleName(screenshotToolAccessibleName(tool));
        button->setAccessibleDescription(screenshotToolHint(tool));
        button->setFocusPolicy(Qt::TabFocus);
        if (column) {
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setMinimumHeight(50);
        }
        group->addButton(button);
        // The tool is captured by value, so each button's lambda emits its own tool.
        connect(button, &QToolButton::clicked, this, [this, tool] { emit toolChosen(tool); });
        layout->addWidget(button);
        m_buttons[tool] = button;
    }
    layout->addStretch();
    if (column) {
        setFixedWidth(118);
    } else {
        setFixedHeight(38);
    }
    // Runs after the loop so that m_buttons holds every button, and before the first palette
    // change, so the icons exist from the start.
    refreshIcons();
    setTool(ScreenshotTool::view);
}

void ToolRail::setTool(ScreenshotTool tool) {
    m_buttons.at(tool)->setChecked(true);
}

void ToolRail::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        refreshIcons();
    }
    QWidget::changeEvent(event);
}

void ToolRail::refreshIcons() {
    // Matches the icon sizes set in the constructor, 20 for a column and 16 for a dock.
    const int side = m_shape == Shape::column ? 20 : 16;
    for (const auto& [tool, button] : m_buttons) {
        button->setIcon(symbolGlyph(screenshotToolSymbol(tool), palette().color(QPalette::ButtonText), side));
    }
}

} // namespace Ferrowind
