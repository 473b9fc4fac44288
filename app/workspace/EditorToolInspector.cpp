/*
 * Builds a row of controls for the active editing tool and keeps it in step with the workspace's
 * context. setContext rebuilds the widgets only when the tool changes and refreshes their values
 * on every call. Each build method adds its widgets to the shared layout, and each menu is filled
 * afresh whenever it opens. A style edit first changes the tool's default options and emits
 * optionsChanged, then, if the selected annotation is of that tool's kind, changes a copy and
 * emits replaceAnnotation. Crop and cut controls send their edits out as region drafts and confirm
 * or cancel signals.
 */
#include "EditorToolInspector.h"
#include "StepInspectorOptions.h"

#include <controller/CaptureModel.h>
#include <document/NameTable.h>

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace Ferrowind {

namespace {

// Used as a size button's accessible description, so 4 becomes "4 pixels".
QString pixels(double value) {
    return QStringLiteral("%1 pixels").arg(value);
}

// Only the first character is upper-cased; an empty name comes back empty.
template <typename Enum, std::size_t N> QString capitalisedName(const NameTable<Enum, N>& table, Enum value) {
    QString name = nameText(table, value);
    if (!name.isEmpty()) {
        name[0] = name[0].toUpper();
    }
    return name;
}

// The check mark shows the current value when the menu opens; triggering the action runs `run`.
void addCheckable(QMenu& menu, const QString& title, bool checked, std::function<void()> run) {
    QAction* action = menu.addAction(title, std::move(run));
    action->setCheckable(true);
    action->setChecked(checked);
}

} // namespace

EditorToolInspector::EditorToolInspector(CaptureModel& model, EditorToolOptions& options, QWidget* parent)
    : QWidget(parent), m_model(model), m_options(options), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(12, 6, 12, 6);
    m_layout->setSpacing(8);
    setAccessibleName(QStringLiteral("Tool Options"));
}

// Rebuilding only on a tool change keeps the widgets, and any open menu or focused field, alive
// while the selection or draft changes; values are refreshed on every call.
void EditorToolInspector::setContext(Context context) {
    m_context = std::move(context);
    if (m_builtFor != m_context.tool) {
        rebuild();
    }
    refreshValues();
}

// Returns the first visible descendant with that accessible name, or null. Widgets removed by
// clear are hidden at once, so they are not found while they wait for deletion.
QWidget* EditorToolInspector::control(const QString& accessibleName) const {
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->accessibleName() == accessibleName && child->isVisibleTo(this)) {
            return child;
        }
    }
    return nullptr;
}

// Widgets are deleted later rather than at once, so a widget whose own signal led here can finish
// its handler; hiding them now removes them from view and from control().
void EditorToolInspector::clear() {
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
            widget->hide();
        }
        delete item;
    }
    // Every cached widget pointer is reset, so refreshValues never touches a widget from a
    // previous tool.
    m_confirm = nullptr;
    m_cropWidth = nullptr;
    m_cropHeight = nullptr;
    m_caption = nullptr;
    m_rows = nullptr;
    m_columns = nullptr;
    m_sizeMenus.clear();
}

// View and select get no controls. The trailing stretch keeps the controls packed to the left.
void EditorToolInspector::rebuild() {
    clear();
    m_builtFor = m_context.tool;
    switch (m_context.tool) {
    case ScreenshotTool::crop:
        buildCrop();
        break;
    case ScreenshotTool::cut:
        buildCut();
        break;
    case ScreenshotTool::arrow:
        buildArrow();
        break;
    case ScreenshotTool::step:
        buildStep();
        break;
    case ScreenshotTool::text:
        buildText();
        break;
    case ScreenshotTool::mask:
        buildMask();
        break;
    case ScreenshotTool::view:
    case ScreenshotTool::select:
        break;
    }
    m_layout->addStretch(1);
}

// Updates the shown values without rebuilding. Size buttons describe their current value, and the
// confirm button is enabled only while a region is drawn.
void EditorToolInspector::refreshValues() {
    for (const auto& [button, current] : m_sizeMenus) {
        button->setAccessibleDescription(pixels(current()));
    }
    if (m_confirm) {
        m_confirm->setEnabled(m_context.regionDraft.has_value());
    }
    // m_caption exists for both cut and step, so the tool check keeps cut text out of the step
    // caption.
    if (m_context.tool == ScreenshotTool::cut && m_rows) {
        const bool columns = m_options.cutAxis == ScreenshotCut::Axis::vertical;
        m_rows->setChecked(!columns);
        m_columns->setChecked(columns);
        m_caption->setText(columns ? QStringLiteral("Drag to select columns to remove.")
                                   : QStringLiteral("Drag to select rows to remove."));
        m_confirm->setText(columns ? QStringLiteral("Remove Columns") : QStringLiteral("Remove Rows"));
    }
    if (m_cropWidth) {
        const QRectF frame = cropFrame();
        // The blockers stop valueChanged from firing while the fields are set here;
        // editingFinished alone sends edits out.
        const QSignalBlocker blockWidth(m_cropWidth);
        const QSignalBlocker blockHeight(m_cropHeight);
        // Frames are in fractional pixels, so a width of 199.6 shows as 200.
        m_cropWidth->setValue(static_cast<int>(std::round(frame.width())));
        m_cropHeight->setValue(static_cast<int>(std::round(frame.height())));
    }
    // The step caption is visible only while an insert position is set.
    if (m_context.tool == ScreenshotTool::step && m_caption) {
        m_caption->setVisible(m_options.stepInsertBefore.has_value());
        if (m_options.stepInsertBefore) {
            m_caption->setText(QStringLiteral("Insert before %1").arg(*m_options.stepInsertBefore));
        }
    }
}

// InstantPopup opens the menu on any click. The menu is cleared and refilled each time it opens,
// so its check marks reflect the options and selection at that moment.
QToolButton* EditorToolInspector::addMenuButton(const QString& title, std::function<void(QMenu&)> fill) {
    auto* button = new QToolButton(this);
    button->setText(title);
    button->setAccessibleName(title);
    button->setToolTip(title);
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    connect(menu, &QMenu::aboutToShow, button, [menu, fill = std::move(fill)] {
        menu->clear();
        fill(*menu);
    });
    button->setMenu(menu);
    m_layout->addWidget(button);
    return button;
}

void EditorToolInspector::addSizeMenu(const QString& title, std::span<const double> values,
                                      std::function<double()> current, std::function<void(double)> choose) {
    // Each value becomes a "N px" item, checked only when it equals current() exactly.
    QToolButton* button = addMenuButton(title, [values, current, choose](QMenu& menu) {
        const double now = current();
        for (const double value : values) {
            addCheckable(menu, QStringLiteral("%1 px").arg(value), value == now,
                         [choose, value] { choose(value); });
        }
    });
    // current is kept so refreshValues can update the button's accessible description.
    m_sizeMenus.push_back({button, std::move(current)});
}

void EditorToolInspector::addColorMenu() {
    addMenuButton(QStringLiteral("Color"), [this](QMenu& menu) {
        // The arrow and step tools read their own style; any other tool, in practice text, reads
        // the text style.
        const AnnotationColor current = m_context.tool == ScreenshotTool::arrow  ? arrowStyle().color
                                        : m_context.tool == ScreenshotTool::step ? stepStyle().color
                                                                                 : textStyle().color;
        for (const auto& entry : annotationColorNames) {
            const AnnotationColor color = entry.value;
            addCheckable(menu, title(color), color == current, [this, color] {
                switch (m_context.tool) {
                case ScreenshotTool::arrow:
                    changeArrow([color](auto& arrow) { arrow.style.color = color; });
                    break;
                case ScreenshotTool::step:
                    changeStep([color](auto& step) { step.style.color = color; });
                    break;
                default:
                    // Text colour goes through withTextStyle like the other text style edits,
                    // rather than setting the field directly.
                    changeText([color](auto& text) {
                        TextStyle style = text.style;
                        style.color = color;
                        text = withTextStyle(text, style);
                    });
                    break;
                }
            });
        }
    });
}

// The stretch pushes Cancel and the confirm button to the right. Confirm's enabled state and, for
// cut, its title come from refreshValues.
void EditorToolInspector::addRegionButtons(const QString& confirmTitle) {
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &EditorToolInspector::cancelRegion);
    m_confirm = new QPushButton(confirmTitle, this);
    m_confirm->setDefault(true);
    m_confirm->setToolTip(confirmTitle + QStringLiteral(" (Enter)"));
    connect(m_confirm, &QPushButton::clicked, this, &EditorToolInspector::confirmRegion);
    m_layout->addStretch(1);
    m_layout->addWidget(cancel);
    m_layout->addWidget(m_confirm);
}

// Crop.

QRectF EditorToolInspector::cropFrame() const {
    // Without a drawn draft, the frame is the whole crop bounds.
    return m_context.regionDraft.value_or(m_context.cropBounds);
}

// Freeform or a non-positive ratio only records the choice. A positive ratio also reframes the
// current frame within the bounds and sends it out as the new draft.
void EditorToolInspector::setCropRatio(std::optional<double> ratio) {
    m_options.cropRatio = ratio;
    emit optionsChanged();
    if (ratio && *ratio > 0) {
        emit regionDraftChosen(framedToRatio(cropFrame(), m_context.cropBounds, *ratio));
    }
}

void EditorToolInspector::buildCrop() {
    addMenuButton(QStringLiteral("Aspect Ratio"), [this](QMenu& menu) {
        addCheckable(menu, QStringLiteral("Freeform"), !m_options.cropRatio,
                     [this] { setCropRatio(std::nullopt); });
        const QRectF bounds = m_context.cropBounds;
        // Original ratio is width over height with height floored at 1; 1600×900 gives about
        // 1.778. Its item is checked only on exact equality with the stored ratio.
        const double original = bounds.width() / std::max(bounds.height(), 1.0);
        addCheckable(menu, QStringLiteral("Original Aspect Ratio"), m_options.cropRatio == original,
                     [this, original] { setCropRatio(original); });
        menu.addSeparator();
        for (const auto& [title, ratio] : cropRatios) {
            const double value = ratio;
            addCheckable(menu, QString::fromUtf8(title), m_options.cropRatio == value,
                         [this, value] { setCropRatio(value); });
        }
    });
    const auto field = [this](const QString& label, const QString& accessible) {
        auto* box = new QSpinBox(this);
        // Range runs from 0 to 1,048,576 pixels.
        box->setRange(0, 1 << 20);
        box->setFixedWidth(72);
        box->setAccessibleName(accessible);
        box->setToolTip(label);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return box;
    };
    m_cropWidth = field(QStringLiteral("Width"), QStringLiteral("Crop width in pixels"));
    m_cropHeight = field(QStringLiteral("Height"), QStringLiteral("Crop height in pixels"));
    // Once editing ends, the typed width is turned into a frame that keeps the chosen ratio, if
    // any, within the bounds; the height field below works the same way.
    connect(m_cropWidth, &QSpinBox::editingFinished, this, [this] {
        emit regionDraftChosen(
            frameWithWidth(cropFrame(), m_context.cropBounds, m_options.cropRatio, m_cropWidth->value()));
    });
    connect(m_cropHeight, &QSpinBox::editingFinished, this, [this] {
        emit regionDraftChosen(
            frameWithHeight(cropFrame(), m_context.cropBounds, m_options.cropRatio, m_cropHeight->value()));
    });
    m_layout->addWidget(m_cropWidth);
    m_layout->addWidget(new QLabel(QStringLiteral("×"), this));
    m_layout->addWidget(m_cropHeight);
    m_layout->addWidget(new QLabel(QStringLiteral("px"), this));
    auto* reset = new QPushButton(QStringLiteral("Reset Crop Frame"), this);
    reset->setToolTip(QStringLiteral("Reset the frame to the full image. Select Apply Crop to confirm."));
    // Resetting clears the ratio and sets the draft to the full bounds; nothing is applied until
    // Apply Crop.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_options.cropRatio.reset();
        emit optionsChanged();
        emit regionDraftChosen(m_context.cropBounds);
    });
    m_layout->addWidget(reset);
    addRegionButtons(QStringLiteral("Apply Crop"));
}

// Cut.

void EditorToolInspector::buildCut() {
    m_layout->addWidget(new QLabel(QStringLiteral("Remove"), this));
    // Horizontal cuts remove rows and vertical cuts remove columns. A click stores the axis and
    // refreshes, which sets both check states, the caption and the confirm title.
    const auto choice = [this](const QString& title, ScreenshotCut::Axis axis) {
        auto* button = new QPushButton(title, this);
        button->setCheckable(true);
        button->setAccessibleName(title);
        connect(button, &QPushButton::clicked, this, [this, axis] {
            m_options.cutAxis = axis;
            emit optionsChanged();
            refreshValues();
        });
        m_layout->addWidget(button);
        return button;
    };
    m_rows = choice(QStringLiteral("Rows"), ScreenshotCut::Axis::horizontal);
    m_columns = choice(QStringLiteral("Columns"), ScreenshotCut::Axis::vertical);
    m_caption = new QLabel(this);
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    m_layout->addWidget(m_caption);
    // The title matches the default rows axis; refreshValues replaces it whenever the axis is
    // columns.
    addRegionButtons(QStringLiteral("Remove Rows"));
}

// Arrow.

ArrowStyle EditorToolInspector::arrowStyle() const {
    // A selected arrow's own style wins over the tool defaults; any other selection falls back to
    // the defaults.
    if (m_context.selected) {
        if (const auto* arrow = std::get_if<ScreenshotAnnotation::Arrow>(&m_context.selected->kind.value)) {
            return arrow->style;
        }
    }
    return m_options.arrowStyle;
}

void EditorToolInspector::changeArrow(const std::function<void(ScreenshotAnnotation::Arrow&)>& change) {
    // The change first runs on an arrow that carries only the current style, and the result
    // becomes the default style. With an arrow selected, its whole style becomes the default, not
    // just the changed field.
    ScreenshotAnnotation::Arrow defaults{{}, {}, std::nullopt, arrowStyle()};
    change(defaults);
    m_options.arrowStyle = defaults.style;
    emit optionsChanged();
    if (m_context.selected) {
        ScreenshotAnnotation annotation = *m_context.selected;
        // The selection is edited as a copy and sent out whole; a selection of another kind is
        // left alone.
        if (auto* arrow = std::get_if<ScreenshotAnnotation::Arrow>(&annotation.kind.value)) {
            change(*arrow);
            emit replaceAnnotation(annotation);
        }
    }
}

void EditorToolInspector::buildArrow() {
    addColorMenu();
    addSizeMenu(
        QStringLiteral("Line Width"), arrowLineWidths, [this] { return arrowStyle().width; },
        [this](double width) { changeArrow([width](auto& arrow) { arrow.style.width = width; }); });
    addMenuButton(QStringLiteral("Arrow Style"), [this](QMenu& menu) {
        // A selected arrow counts as curved when it has a bend; otherwise the stored tool option
        // decides.
        const bool selectedCurved = [&] {
            if (m_context.selected) {
                if (const auto* arrow =
                        std::get_if<ScreenshotAnnotation::Arrow>(&m_context.selected->kind.value)) {
                    return arrow->bend.has_value();
                }
            }
            return m_options.curvedArrow;
        }();
        addCheckable(menu, QStringLiteral("Curved"), selectedCurved, [this, selectedCurved] {
            // The item flips the state read when the menu opened and stores it as the default
            // before changing the arrow.
            const bool curved = !selectedCurved;
            m_options.curvedArrow = curved;
            changeArrow([curved](auto& arrow) { arrow = curvedArrow(arrow, curved); });
        });
        const bool outline = arrowStyle().outline;
        // Outline toggles the same way, from the value read when the menu was filled.
        addCheckable(menu, QStringLiteral("Contrast Outline"), outline, [this, outline] {
            changeArrow([outline](auto& arrow) { arrow.style.outline = !outline; });
        });
        menu.addSeparator();
        for (const auto& [title, preset] :
             {std::pair{"Standard", ArrowPreset::standard}, std::pair{"Bold", ArrowPreset::bold},
              std::pair{"Fine", ArrowPreset::fine}}) {
            const ArrowPreset chosen = preset;
            menu.addAction(QString::fromLatin1(title), [this, chosen] {
                // The preset is applied on top of the arrow's current style, so arrowPresetStyle
                // receives both.
                changeArrow([chosen](auto& arrow) { arrow.style = arrowPresetStyle(chosen, arrow.style); });
            });
        }
    });
}

// Step.

StepStyle EditorToolInspector::stepStyle() const {
    if (m_context.selected) {
        if (const auto* step = std::get_if<ScreenshotAnnotation::Step>(&m_context.selected->kind.value)) {
            return step->style;
        }
    }
    return m_options.stepStyle;
}

void EditorToolInspector::changeStep(const std::function<void(ScreenshotAnnotation::Step&)>& change) {
    ScreenshotAnnotation::Step defaults;
    // As with arrows, the current style seeds the defaults, so the selected step's style becomes
    // the default.
    defaults.style = stepStyle();
    change(defaults);
    m_options.stepStyle = defaults.style;
    emit optionsChanged();
    if (m_context.selected) {
        ScreenshotAnnotation annotation = *m_context.selected;
        if (auto* step = std::get_if<ScreenshotAnnotation::Step>(&annotation.kind.value)) {
            change(*step);
            emit replaceAnnotation(annotation);
        }
    }
}

void EditorToolInspector::buildStep() {
    addColorMenu();
    addSizeMenu(
        QStringLiteral("Badge Size"), stepBadgeSizes, [this] { return stepStyle().size; },
        [this](double size) { changeStep([size](auto& step) { step.style.size = size; }); });
    auto* options = new QPushButton(QStringLiteral("Step Options"), this);
    connect(options, &QPushButton::clicked, this, &EditorToolInspector::openStepOptions);
    m_layout->addWidget(options);
    m_caption = new QLabel(this);
    m_layout->addWidget(m_caption);
}

// Only a selected step's note can be written back, and only when the dialog is accepted and
// reports a changed note.
void EditorToolInspector::openStepOptions() {
    std::optional<ScreenshotAnnotation::Step> selectedStep;
    if (m_context.selected) {
        if (const auto* step = std::get_if<ScreenshotAnnotation::Step>(&m_context.selected->kind.value)) {
            selectedStep = *step;
        }
    }
    // The panel gets the tool options, the model and the part count along with the selected step,
    // if any.
    StepInspectorOptions panel(m_model, m_options, selectedStep, m_context.partCount, this);
    if (panel.exec() == QDialog::Accepted && selectedStep && panel.changedNote()) {
        ScreenshotAnnotation annotation = *m_context.selected;
        // The annotation holds a Step here because selectedStep is filled only for a selected
        // step.
        std::get<ScreenshotAnnotation::Step>(annotation.kind.value).note = *panel.changedNote();
        emit replaceAnnotation(annotation);
    }
    // optionsChanged and refreshValues run whatever the dialog's result, so the insert caption
    // follows any option it changed.
    emit optionsChanged();
    refreshValues();
}

// Text.

TextStyle EditorToolInspector::textStyle() const {
    if (m_context.selected) {
        if (const auto* text = std::get_if<ScreenshotAnnotation::Text>(&m_context.selected->kind.value)) {
            return text->style;
        }
    }
    return m_options.textStyle;
}

void EditorToolInspector::changeText(const std::function<void(ScreenshotAnnotation::Text&)>& change) {
    ScreenshotAnnotation::Text defaults;
    defaults.style = textStyle();
    // The defaults' frame takes the stored box width with a height of 1, so a change run through
    // withTextStyle sees that width.
    defaults.frame = QRectF(0, 0, m_options.textWidth, 1);
    change(defaults);
    m_options.textStyle = defaults.style;
    emit optionsChanged();
    if (m_context.selected) {
        ScreenshotAnnotation annotation = *m_context.selected;
        if (auto* text = std::get_if<ScreenshotAnnotation::Text>(&annotation.kind.value)) {
            change(*text);
            emit replaceAnnotation(annotation);
        }
    }
}

void EditorToolInspector::buildText() {
    addColorMenu();
    addSizeMenu(
        QStringLiteral("Text Size"), textSizes, [this] { return textStyle().size; },
        [this](double size) {
            changeText([size](auto& text) {
                TextStyle style = text.style;
                style.size = size;
                text = withTextStyle(text, style);
            });
        });
    addMenuButton(QStringLiteral("Text Style"), [this](QMenu& menu) {
        for (const auto& entry : textPresetNames) {
            const TextPreset preset = entry.value;
            addCheckable(menu, capitalisedName(textPresetNames, preset), textStyle().preset == preset,
                         [this, preset] {
                             // Picking callout also turns on the pointer for new text; any other
                             // preset turns it off.
                             m_options.textHasPointer = preset == TextPreset::callout;
                             changeText([preset](auto& text) { text = withTextPreset(text, preset); });
                         });
        }
    });
    addMenuButton(QStringLiteral("Background"), [this](QMenu& menu) {
        for (const auto& entry : textBackgroundNames) {
            const TextBackground background = entry.value;
            addCheckable(menu, capitalisedName(textBackgroundNames, background),
                         textStyle().background == background, [this, background] {
                             changeText([background](auto& text) {
                                 TextStyle style = text.style;
                                 style.background = background;
                                 text = withTextStyle(text, style);
                             });
                         });
        }
    });
    addSizeMenu(
        QStringLiteral("Text Box Width"), textBoxWidths, [this] { return m_options.textWidth; },
        [this](double width) {
            // The new width is always stored as the default, even when nothing is selected.
            m_options.textWidth = width;
            emit optionsChanged();
            if (!m_context.selected) {
                return;
            }
            ScreenshotAnnotation annotation = *m_context.selected;
            if (auto* text = std::get_if<ScreenshotAnnotation::Text>(&annotation.kind.value)) {
                // The box may not reach past the image's right edge.
                const double room = std::max(m_context.outputWidth - m_context.selectedOutputX, 1.0);
                text->frame.setWidth(std::min(width, room));
                *text = withTextStyle(*text, text->style);
                emit replaceAnnotation(annotation);
            }
        });
}

// Redact.

void EditorToolInspector::buildMask() {
    auto* hint = new QLabel(QStringLiteral("Drag to redact an area."), this);
    hint->setForegroundRole(QPalette::PlaceholderText);
    m_layout->addWidget(hint);
    auto* matching = new QPushButton(QStringLiteral("Redact Matching Lines…"), this);
    connect(matching, &QPushButton::clicked, this, &EditorToolInspector::redactMatchingLines);
    // Enabled by the workspace once it can show the review of matching lines.
    matching->setObjectName(QStringLiteral("redactMatchingLines"));
    // The button is enabled only if something is connected to redactMatchingLines when the bar is
    // built, and only then does it go without the unavailable tooltip.
    const bool connected =
        isSignalConnected(QMetaMethod::fromSignal(&EditorToolInspector::redactMatchingLines));
    matching->setEnabled(connected);
    if (!connected) {
        matching->setToolTip(QStringLiteral("Finding matching lines is not available yet."));
    }
    m_layout->addWidget(matching);
}

} // namespace Ferrowind
