/*
 * Shows a modal dialog that lists the available windows, each with its application icon, title and
 * application name, filtered by a search field. Every keystroke in the search field rebuilds the
 * list through WindowChoice::filtered. The Capture button is enabled only while a list item is
 * current and selected. After the dialog closes, chosenWindow reads the chosen window's id from
 * that item, and returns nothing when the dialog was rejected or no item is selected. Pressing
 * Down in the search field moves to the list, so a window can be chosen with the keyboard alone.
 */
#include "CaptureWindowPicker.h"

#include <app/common/ThemeIcon.h>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ferrowind {

namespace {

constexpr int iconSide = 27;
// Each list item stores its window's id under this role.
constexpr int idRole = Qt::UserRole;

/// The application's icon from the theme by its name, else a generic window.
QIcon applicationIcon(const WindowChoice& choice) {
    // For example, the application "Text Editor" becomes the theme name "text-editor".
    const QByteArray name = choice.application.toLower().replace(' ', '-').toUtf8();
    return themeIcon({name.constData(), "application-x-executable"}, QStyle::SP_TitleBarNormalButton);
}

/// Secondary text on the list: the text colour drawn a third of the way towards the background, so that it
/// reads as secondary and keeps well above 4.5:1 contrast in light and dark palettes alike (a disabled
/// label's colour falls below 2:1).
QColor secondaryText(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    // The integer division rounds toward zero. With text 0 and base 255 the result is 85; with
    // text 255 and base 0 it is 255 − 85 = 170.
    const auto mix = [](int from, int to) { return from + (to - from) / 3; };
    return QColor(mix(text.red(), base.red()), mix(text.green(), base.green()),
                  mix(text.blue(), base.blue()));
}

} // namespace

CaptureWindowPicker::CaptureWindowPicker(std::vector<WindowChoice> choices, QWidget* parent)
    : QDialog(parent), m_choices(std::move(choices)), m_search(new QLineEdit(this)),
      m_list(new QListWidget(this)), m_capture(nullptr) {
    setWindowTitle(QStringLiteral("Capture Window"));
    setModal(true);
    resize(470, 400);

    m_search->setPlaceholderText(QStringLiteral("Find a window"));
    m_search->addAction(themeIcon({"edit-find", "system-search"}, QStyle::SP_FileDialogContentsView),
                        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_list->setIconSize(QSize(iconSide, iconSide));
    // Uniform item sizes are possible because every row gets the same size hint in showChoices.
    m_list->setUniformItemSizes(true);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_capture = buttons->addButton(QStringLiteral("Capture"), QDialogButtonBox::AcceptRole);
    m_capture->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);

    // Each edit rebuilds the whole list, which clears any selection.
    connect(m_search, &QLineEdit::textChanged, this, &CaptureWindowPicker::showChoices);
    m_search->installEventFilter(this);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { m_capture->setEnabled(canCapture()); });
    // Activating an item, by a double click or Enter, accepts at once. chosenWindow still checks
    // the selection afterwards.
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    // The Capture button accepts only while something is selected, so a default-button press with
    // no selection does nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (canCapture()) {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showChoices();
    m_search->setFocus();
}

bool CaptureWindowPicker::eventFilter(QObject* watched, QEvent* event) {
    // Down leaves the search field for the list, so that the keyboard alone picks a window.
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && m_list->count() > 0) {
        m_list->setFocus();
        // Making row 0 current also selects it, which enables Capture.
        m_list->setCurrentRow(0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<WindowID> CaptureWindowPicker::chosenWindow() const {
    if (result() != QDialog::Accepted || !canCapture()) {
        return std::nullopt;
    }
    // canCapture has already ensured that the current item is not null.
    return m_list->currentItem()->data(idRole).value<WindowID>();
}

void CaptureWindowPicker::setSearchText(const QString& text) {
    m_search->setText(text);
}

std::vector<WindowID> CaptureWindowPicker::shownWindows() const {
    std::vector<WindowID> ids;
    for (int index = 0; index < m_list->count(); ++index) {
        ids.push_back(m_list->item(index)->data(idRole).value<WindowID>());
    }
    return ids;
}

bool CaptureWindowPicker::canCapture() const {
    // An item can be current without being selected, so both conditions are checked.
    return m_list->currentItem() != nullptr && m_list->currentItem()->isSelected();
}

void CaptureWindowPicker::showChoices() {
    // Clearing deletes the old items and their row widgets, so the current item and selection go
    // with them.
    m_list->clear();
    for (const WindowChoice& choice : WindowChoice::filtered(m_choices, m_search->text())) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(idRole, QVariant::fromValue(choice.id));
        // Only the height matters here: the icon side plus 14 px, which gives 41 px rows.
        item->setSizeHint(QSize(0, iconSide + 14));
        item->setToolTip(choice.title);
        // The row widget is drawn in the item's place; the item itself carries only the id and
        // tooltip.
        m_list->setItemWidget(item, row(choice));
    }
    m_capture->setEnabled(canCapture());
}

QWidget* CaptureWindowPicker::row(const WindowChoice& choice) const {
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(applicationIcon(choice).pixmap(iconSide, iconSide));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(choice.title);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    auto* application = new QLabel(choice.application);
    application->setObjectName(QStringLiteral("application"));
    QPalette secondary = application->palette();
    // The list's palette is used because the rows sit on the list's base colour, not on the
    // dialog's.
    secondary.setColor(QPalette::WindowText, secondaryText(m_list->palette()));
    application->setPalette(secondary);
    texts->addWidget(title);
    texts->addWidget(application);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    return widget;
}

} // namespace Ferrowind
