/*
 * Tests the quick-actions card shown after a capture reaches preview. The fixture adds a simulated
 * browser window with a tall synthetic page. capture() runs a capture of an area inside that
 * window with a given number of extra parts, leaving the model in preview. m_panel.show() then
 * builds a card bound to the model and an edit callback. The tests press the card's buttons by
 * visible text and check its title, status line, width and placement. Because the panel replaces
 * and deletes cards, the tests track cards with QPointer after flushing deferred deletions.
 */
#include <app/shell/QuickCaptureCard.h>
#include <support/CaptureModelFixture.h>
#include <support/SyntheticPage.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace Ferrowind {
namespace {

using namespace Testing;

const QRect browserBounds(100, 100, 320, 300);
// The capture area lies inside the browser, which spans x 100 to 420, and covers its full 300 px
// height.
const QRectF captureArea(140, 100, 200, 300);

class QuickCaptureCardTest : public CaptureModelFixture {
protected:
    QuickCaptureCardTest() { addBrowser(browserBounds, makePage(320, 1500, 5)); }

    void capture(int extraParts) {
        makeModel(900);
        startCaptureWithFirstFrame(captureArea);
        fillParts(extraParts);
        finish();
        // An ASSERT in a helper returns only from capture(), so the calling test goes on after a
        // failure here.
        ASSERT_EQ(model().phase(), CapturePhase::preview);
    }
    // Returns the first tool button on the current card with exactly this text, or nullptr.
    QToolButton* button(const QString& text) const {
        for (QToolButton* candidate : m_panel.card()->findChildren<QToolButton*>()) {
            if (candidate->text() == text) {
                return candidate;
            }
        }
        return nullptr;
    }

    QuickCapturePanel m_panel;
    int m_edits = 0;
};

TEST_F(QuickCaptureCardTest, OnePartShowsItsSizeInTheLowerRightCorner) {
    capture(0);
    m_panel.show(model(), [this] { ++m_edits; });
    QuickCaptureCard* card = m_panel.card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(m_panel.isVisible());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect's right() and bottom() are inclusive, hence the +1. The 336×118 card sits 18 px from
    // the right and bottom edges of the available area.
    EXPECT_EQ(card->geometry(),
              QRect(available.right() + 1 - 18 - 336, available.bottom() + 1 - 18 - 118, 336, 118));
    EXPECT_EQ(card->windowTitle(), "Screenshot Quick Actions");
    const QSize size = model().preview().size();
    EXPECT_EQ(card->title(), QStringLiteral("%1 × %2 px").arg(size.width()).arg(size.height()));
    EXPECT_EQ(card->statusLine(), "");
    ASSERT_NE(button("Copy Image"), nullptr);
    ASSERT_NE(button("Save PNG…"), nullptr);
    EXPECT_EQ(button("Save PNG…")->toolTip(), "Save the screenshot as a PNG.");

    button("Copy Image")->click();
    settle();
    EXPECT_EQ(m_clipboard.contents.size(), 1U);
    EXPECT_EQ(card->statusLine(), "Screenshot copied");

    button("Save PNG…")->click();
    // While saving, the status line and the disabled Save button reflect it. Answering the file
    // dialog with nullopt ends the save and enables the button again.
    EXPECT_TRUE(model().saving());
    EXPECT_EQ(card->statusLine(), "Saving…");
    EXPECT_FALSE(button("Save PNG…")->isEnabled());
    m_dialogs.answer(std::nullopt);
    EXPECT_TRUE(button("Save PNG…")->isEnabled());

    button("Edit")->click();
    EXPECT_EQ(m_edits, 1);
}

TEST_F(QuickCaptureCardTest, SeveralPartsShowThePartAndOfferThePDF) {
    capture(2);
    m_panel.show(model(), [] {});
    QuickCaptureCard* card = m_panel.card();
    ASSERT_NE(card, nullptr);
    // With several parts the card is 420 px wide instead of 336.
    EXPECT_EQ(card->width(), 420);
    EXPECT_EQ(card->title(), "Part 1 of 3");
    EXPECT_EQ(card->statusLine(), "PDF export includes all parts.");
    EXPECT_NE(button("Copy Current Part"), nullptr);
    ASSERT_NE(button("Save Searchable PDF…"), nullptr);
    EXPECT_EQ(button("Save Searchable PDF…")->toolTip(), "Save all parts in one searchable PDF.");
    // Parts are numbered from 0 here, so part 2 is shown as "Part 3 of 3".
    model().selectPart(2);
    settle();
    EXPECT_EQ(card->title(), "Part 3 of 3") << "the card follows the controller";
}

TEST_F(QuickCaptureCardTest, EscapeTheDismissButtonAndANewCardCloseIt) {
    capture(0);
    struct Case {
        const char* name;
        std::function<void()> dismiss;
    };
    const Case cases[] = {
        {"Escape",
         [this] {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(m_panel.card(), &escape);
         }},
        {"the dismiss button",
         [this] {
             QToolButton* dismiss = nullptr;
             for (QToolButton* candidate : m_panel.card()->findChildren<QToolButton*>()) {
                 if (candidate->accessibleName() == "Dismiss Quick Actions") {
                     dismiss = candidate;
                 }
             }
             ASSERT_NE(dismiss, nullptr);
             dismiss->click();
         }},
        {"the panel closed by its holder", [this] { m_panel.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_panel.show(model(), [] {});
        QPointer<QuickCaptureCard> card = m_panel.card();
        c.dismiss();
        // Flushes deferred deletions so the QPointer sees the dismissed card as deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(m_panel.isVisible());
        EXPECT_TRUE(card.isNull());
    }
    m_panel.show(model(), [] {});
    QPointer<QuickCaptureCard> first = m_panel.card();
    // A second show() replaces the first card, which is deleted once deferred deletions run.
    m_panel.show(model(), [] {});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a new card replaces the old one";
    EXPECT_TRUE(m_panel.isVisible());
}

TEST(QuickCaptureCardPlacement, TheThumbnailShowsTheTopOfATallImage) {
    const QImage tall(100, 500, QImage::Format_RGBX8888);
    // A 100×500 image is cut to its top 100×120. A wide 300×100 image is kept whole.
    EXPECT_EQ(QuickCaptureCard::thumbnailSource(tall).size(), QSize(100, 120));
    const QImage wide(300, 100, QImage::Format_RGBX8888);
    EXPECT_EQ(QuickCaptureCard::thumbnailSource(wide).size(), QSize(300, 100));
    // Passing true gives the 420 px width: 1280 − 18 − 420 = 842 and 800 − 18 − 118 = 664.
    EXPECT_EQ(QuickCaptureCard::placement(QRect(0, 0, 1280, 800), true),
              QRect(1280 - 18 - 420, 800 - 18 - 118, 420, 118));
}

} // namespace
} // namespace Ferrowind
