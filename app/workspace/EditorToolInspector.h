#pragma once

#include "EditorToolOptions.h"
#include "ScreenshotTool.h"

#include <document/ScreenshotAnnotation.h>

#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace Ferrowind {

class CaptureModel;

/// The compact bar above the canvas with the active tool's options. A style control changes the tool's
/// defaults and, when an annotation of the tool's kind is selected, that annotation too.
class EditorToolInspector final : public QWidget {
    Q_OBJECT

public:
    /// What the workspace shows the inspector.
    struct Context {
        ScreenshotTool tool = ScreenshotTool::view;
        std::optional<ScreenshotAnnotation> selected;
        /// The crop frame or cut band being drawn (source pixels).
        std::optional<QRectF> regionDraft;
        /// What the crop may cover: the whole image while the crop tool is active.
        QRectF cropBounds;
        /// The width of the output image, which a text box may not pass.
        double outputWidth = 0;
        /// The projected x of the selected text box, in output pixels.
        double selectedOutputX = 0;
        int partCount = 1;
    };

    EditorToolInspector(CaptureModel& model, EditorToolOptions& options, QWidget* parent = nullptr);

    void setContext(Context context);
    const Context& context() const { return m_context; }
    /// The prominent button of the crop and cut tools; none for other tools.
    QPushButton* confirmButton() const { return m_confirm; }
    /// The labelled controls of the bar, found by their accessible names in tests and by assistive tools.
    QWidget* control(const QString& accessibleName) const;

signals:
    void replaceAnnotation(const Ferrowind::ScreenshotAnnotation& annotation);
    void regionDraftChosen(const QRectF& frame);
    void confirmRegion();
    void cancelRegion();
    void optionsChanged();
    /// "Redact Matching Lines…": opens the review of lines matching the redaction query.
    void redactMatchingLines();

private:
    void rebuild();
    void clear();
    void refreshValues();
    void buildCrop();
    void buildCut();
    void buildArrow();
    void buildStep();
    void buildText();
    void buildMask();
    void addRegionButtons(const QString& confirmTitle);
    QToolButton* addMenuButton(const QString& title, std::function<void(QMenu&)> fill);
    void addColorMenu();
    /// A menu of pixel sizes; assistive technology reads the current one as "22 pixels".
    void addSizeMenu(const QString& title, std::span<const double> values, std::function<double()> current,
                     std::function<void(double)> choose);

    /// The effective styles: the selected annotation's when it is of the tool's kind, else the options'.
    ArrowStyle arrowStyle() const;
    StepStyle stepStyle() const;
    TextStyle textStyle() const;
    void changeArrow(const std::function<void(ScreenshotAnnotation::Arrow&)>& change);
    void changeStep(const std::function<void(ScreenshotAnnotation::Step&)>& change);
    void changeText(const std::function<void(ScreenshotAnnotation::Text&)>& change);
    void setCropRatio(std::optional<double> ratio);
    QRectF cropFrame() const;
    void openStepOptions();

    CaptureModel& m_model;
    EditorToolOptions& m_options;
    Context m_context;
    std::optional<ScreenshotTool> m_builtFor;
    QHBoxLayout* m_layout;
    QPushButton* m_confirm = nullptr;
    QSpinBox* m_cropWidth = nullptr;
    QSpinBox* m_cropHeight = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_rows = nullptr;
    QPushButton* m_columns = nullptr;
    std::vector<std::pair<QToolButton*, std::function<double()>>> m_sizeMenus;
};

} // namespace Ferrowind
