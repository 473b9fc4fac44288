/*
 * Tests how the program takes a still when the desktop has the Screenshot portal. A fake portal,
 * scripted per case through answerWith, hands over a file URI to one picture of the whole desktop.
 * The grabber must cut the requested area of one display from that picture, at that display's
 * scale. still builds the capture request the program makes, runs it on a background thread and
 * waits for the result. Other cases check that each bad hand-over is refused with a readable
 * cause, and that without the portal a still is one frame of the shared screen.
 */
#include "PortalDesktopFixture.h"

#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <cmath>
#include <future>

#include <sys/stat.h>

namespace Ferrowind {
namespace {

using Testing::FakePortal;
using Testing::makePage;

// Wraps the synthetic page's RGBA bytes without copying them. convertToFormat then makes an image
// that owns its pixels, so the result outlives page.
QImage pictureOf(QSize size, int seed) {
    const PixelFrame page = makePage(size.width(), size.height(), seed);
    return QImage(page.bytes.data(), size.width(), size.height(), size.width() * 4, QImage::Format_RGBA8888)
        .convertToFormat(QImage::Format_RGB32);
}

/// Stills of areas and displays where the desktop has the Screenshot portal: cut from one picture of the
/// whole desktop that the desktop hands over as a file.
class ScreenshotPortalTest : public Testing::PortalDesktopFixture {
protected:
    /// A still of `area` (display-local, logical) of `shown`, taken on a background thread as the program
    /// takes them, on a desktop of `displays`.
    Expected<QImage, CaptureError> still(const std::vector<CaptureDisplay>& displays,
                                         const CaptureDisplay& shown, const QRect& area) {
        StreamConfiguration configuration;
        // The output size is the logical area times the display's scale, rounded: a 50×40 area at
        // scale 2 asks for 100×80 pixels.
        configuration.width = std::lround(area.width() * shown.scale);
        configuration.height = std::lround(area.height() * shown.scale);
        configuration.sourceRect = QRectF(area);
        PortalScreenGrabber::Settings settings = grabberSettings(std::chrono::seconds(3));
        // The grabber asks for the desktop layout through this lambda, which holds its own copy of
        // displays.
        settings.displays = [displays] { return displays; };
        PortalScreenGrabber backend(std::move(settings));
        // The lambda captures by reference, and get() blocks until it returns, so backend and
        // configuration live for the whole capture.
        return std::async(std::launch::async,
                          [&] {
                              return backend.captureImage(ContentFilter{shown.displayID, shown.scale, {}, {}},
                                                          configuration);
                          })
            .get();
    }

    // A shorthand for the fixture's one display, which is both the whole desktop and the display
    // shown.
    Expected<QImage, CaptureError> still(const QRect& area) { return still({display}, display, area); }

    /// The Screenshot portal answering with `uri`.
    void answerWith(std::function<QString()> uri, uint32_t response = 0) {
        FakePortal::Script desktop = script();
        // The URI in each answer comes from uri, so each case decides which file, if any, is
        // named.
        desktop.screenshotVersion = 2;
        desktop.screenshotUri = std::move(uri);
        // Response 0 keeps the script's default answer. 1 and 2 are the user cancelling and the
        // desktop refusing, as the checks below expect.
        if (response != 0) {
            desktop.responses["Screenshot"] = response;
        }
        m_portal->setScript(desktop);
    }

    QString fileIn(const QString& folder, const QString& name, const QByteArray& bytes) {
        const QString path = folder + "/" + name;
        QFile file(path);
        // A failed open or a short write only fails the expectation; the path is returned either
        // way.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    // A folder apart from the hand-over folder, holding files the grabber must refuse to read.
    QTemporaryDir m_elsewhere;
};

TEST_F(ScreenshotPortalTest, anAreaOrADisplayIsCutExactlyFromThePictureOfTheWholeDesktop) {
    const CaptureDisplay left{1, QRect(0, 0, 320, 240), 1, QPoint(0, 0)};
    const CaptureDisplay right{2, QRect(320, 0, 400, 300), 1, QPoint(320, 0)};
    const CaptureDisplay aboveLeft{3, QRect(-200, -100, 200, 100), 1, QPoint(-200, -100)};
    const CaptureDisplay denseLeft{4, QRect(0, 0, 160, 120), 2, QPoint(0, 0)};
    const CaptureDisplay denseRight{5, QRect(160, 0, 160, 120), 2, QPoint(320, 0)};
    struct Case {
        const char* name;
        std::vector<CaptureDisplay> displays;
        CaptureDisplay shown;
        QRect area;    ///< display-local, logical
        QSize picture; ///< the desktop's picture
        QRect pixels;  ///< of the picture
    };
    // Trace of the third case: left and aboveLeft span x from −200 to 320 and y from −100 to 240.
    // That is a 520×340 picture with its origin at (−200, −100), so the area at (5, 6) on left
    // lands at (205, 106). In the scale-2 case the area at (10, 10) doubles to 100×80 at (20, 20)
    // and sits after the left screen's 320 pixels, at (340, 20).
    const Case cases[] = {
        {"one screen", {left}, left, QRect(37, 21, 150, 100), QSize(320, 240), QRect(37, 21, 150, 100)},
        {"the screen on the right",
         {left, right},
         right,
         QRect(10, 20, 100, 80),
         QSize(720, 300),
         QRect(330, 20, 100, 80)},
        {"a screen above and left of the first",
         {left, aboveLeft},
         left,
         QRect(5, 6, 50, 40),
         QSize(520, 340),
         QRect(205, 106, 50, 40)},
        {"the whole screen above and left",
         {left, aboveLeft},
         aboveLeft,
         QRect(0, 0, 200, 100),
         QSize(520, 340),
         QRect(0, 0, 200, 100)},
        {"screens at scale 2",
         {denseLeft, denseRight},
         denseRight,
         QRect(10, 10, 50, 40),
         QSize(640, 240),
         QRect(340, 20, 100, 80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage desktop = pictureOf(c.picture, 3);
        QString handedOver;
        // handOver's result is kept so that the check below can look for the file it named.
        answerWith([&] { return handedOver = handOver(desktop); });
        const auto image = still(c.displays, c.shown, c.area);
        ASSERT_TRUE(image.hasValue()) << image.error().cause;
        EXPECT_EQ(image->convertToFormat(QImage::Format_RGB32), desktop.copy(c.pixels));
        // The desktop's copy made for this still is gone once read.
        EXPECT_FALSE(QFile::exists(QUrl(handedOver).toLocalFile()));
    }
    // No dialog of the desktop's own, and no screen-sharing session.
    EXPECT_FALSE(m_portal->lastOptions("Screenshot").value("interactive").toBool());
    // value(...).toBool() is also false when the option is absent, so this check proves that
    // interactive was sent explicitly.
    EXPECT_TRUE(m_portal->lastOptions("Screenshot").contains("interactive"));
    // No screen-cast session was opened for any of the stills.
    EXPECT_EQ(m_portal->calls("CreateSession"), 0);
}

TEST_F(ScreenshotPortalTest, screensOfDifferentScalesAreEachCutAtTheirOwnScale) {
    // The desktops picture such a desktop at its largest scale, a screen of a smaller scale enlarged.
    const CaptureDisplay plain{1, QRect(0, 0, 320, 240), 1, QPoint(0, 0)};
    const CaptureDisplay dense{2, QRect(320, 0, 160, 120), 2, QPoint(320, 0)};
    const QImage logical = pictureOf(QSize(480, 240), 5);
    // FastTransformation repeats each pixel into a 2×2 block, so halving a scale-1 screen gives
    // back the logical picture exactly.
    const QImage desktop = logical.scaled(logical.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    struct Case {
        const char* name;
        CaptureDisplay shown;
        QRect area; ///< display-local, logical
        QImage expected;
    };
    // Trace for the scale-2 area: dense starts at logical x 320, which is 640 in the doubled
    // picture. The area's (10, 20) doubles to (20, 40), so the cut is 100×80 at (660, 40).
    const Case cases[] = {
        {"an area of the screen at scale 1", plain, QRect(37, 21, 150, 100), logical.copy(37, 21, 150, 100)},
        {"the whole screen at scale 1", plain, QRect(0, 0, 320, 240), logical.copy(0, 0, 320, 240)},
        {"an area of the screen at scale 2", dense, QRect(10, 20, 50, 40), desktop.copy(660, 40, 100, 80)},
        {"the whole screen at scale 2", dense, QRect(0, 0, 160, 120), desktop.copy(640, 0, 320, 240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith([&] { return handOver(desktop); });
        const auto image = still({plain, dense}, c.shown, c.area);
        ASSERT_TRUE(image.hasValue()) << image.error().cause;
        EXPECT_EQ(image->convertToFormat(QImage::Format_RGB32), c.expected);
    }
}

TEST_F(ScreenshotPortalTest, whatTheDesktopHandsOverIsCheckedBeforeItIsRead) {
    const QImage screen = expected(QRect(0, 0, screenWidth, screenHeight));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(screen.save(&buffer, "PNG"));
    }
    const QString inside = m_handOverFolder.path();
    const QString outsidePicture = fileIn(m_elsewhere.path(), "Screenshot.png", png);
    // Four traps are placed inside the hand-over folder: a link to a file outside, a link to the
    // outside folder, a named pipe, and a folder whose name ends in .png.
    const QString linked = inside + "/linked.png";
    ASSERT_TRUE(QFile::link(outsidePicture, linked));
    const QString linkedFolder = inside + "/linked-folder";
    ASSERT_TRUE(QFile::link(m_elsewhere.path(), linkedFolder));
    const QString pipe = inside + "/pipe.png";
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir(inside).mkdir("folder.png"));
    const auto uriOf = [](const QString& path) { return QUrl::fromLocalFile(path).toString(); };

    struct Case {
        const char* name;
        std::function<QString()> uri;
        uint32_t response;
        const char* cause; ///< part of the error's cause
    };
    // Going by its expected cause, a null uri gives an answer without a picture. Each cause is
    // matched as a substring of the error's cause.
    const Case cases[] = {
        {"the user cancels", [&] { return handOver(screen); }, 1, "You cancelled the screenshot."},
        {"the desktop refuses", [&] { return handOver(screen); }, 2, "The desktop refused the screenshot."},
        {"no picture in the answer", nullptr, 0, "The desktop answered without a screenshot."},
        {"a file outside the hand-over folders", [&] { return uriOf(outsidePicture); }, 0,
         "outside the folders Ferrowind accepts it from"},
        {"a link to a file outside", [&] { return uriOf(linked); }, 0, "could not read"},
        {"a file in a linked folder that leads outside",
         [&] { return uriOf(linkedFolder + "/Screenshot.png"); }, 0,
         "outside the folders Ferrowind accepts it from"},
        {"a file on another computer", [&] { return "file://elsewhere" + inside + "/Screenshot.png"; }, 0,
         "not a file on this computer"},
        {"a web address", [] { return QStringLiteral("https://elsewhere.invalid/Screenshot.png"); }, 0,
         "not a file on this computer"},
        {"a relative path", [] { return QStringLiteral("Screenshot.png"); }, 0,
         "not a file on this computer"},
        {"a missing file", [&] { return uriOf(inside + "/missing.png"); }, 0, "No such file"},
        {"a named pipe", [&] { return uriOf(pipe); }, 0, "not a file of your own"},
        {"a folder", [&] { return uriOf(inside + "/folder.png"); }, 0, "not a file of your own"},
        {"text, not a PNG", [&] { return uriOf(fileIn(inside, "text.png", "Screenshot\n")); }, 0,
         "not a PNG image"},
        {"a cut-off PNG", [&] { return uriOf(fileIn(inside, "cut.png", png.left(png.size() / 2))); }, 0,
         "could not read"},
        {"a picture of another desktop", [&] { return handOver(pictureOf(QSize(100, 100), 1)); }, 0,
         "does not match its screens"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(c.uri, c.response);
        // A small area is enough, since every case must fail before any cutting.
        const auto image = still(QRect(0, 0, 64, 64));
        ASSERT_FALSE(image.hasValue());
        EXPECT_NE(image.error().cause.find(c.cause), std::string::npos) << image.error().cause;
        // Only the user's own "no" goes without an alert.
        EXPECT_EQ(image.error().cancelledByUser, c.response == 1);
    }
    // What was refused is left where it was.
    EXPECT_TRUE(QFile::exists(outsidePicture));
    // The link itself is still a link: it was neither deleted nor replaced by the file it points
    // to.
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
}

TEST_F(ScreenshotPortalTest, withoutTheScreenshotPortalAStillIsOneFrameOfTheSharedScreen) {
    // answerWith is never called here, so the grabber has no Screenshot answer and takes its still
    // from the shared screen.
    shareScreen();
    const QRect area(37, 21, 150, 100);
    const auto image = still(area);
    ASSERT_TRUE(image.hasValue()) << image.error().cause;
    EXPECT_EQ(image->convertToFormat(QImage::Format_RGB32), expected(area));
    // Screenshot is never called, and the cast starts exactly once for the one still.
    EXPECT_EQ(m_portal->calls("Screenshot"), 0);
    EXPECT_EQ(m_portal->calls("Start"), 1);
}

} // namespace
} // namespace Ferrowind
