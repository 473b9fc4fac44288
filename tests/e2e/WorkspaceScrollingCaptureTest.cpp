#include "WaitUntil.h"
#include "WorkspaceFixture.h"

#include <QDir>

#include <iostream>
#include <sstream>
#include <thread>

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;

/// A scrolling capture of the test page, scrolled by hand with the wheel over parts of 300 rows, as the
/// workspace then shows it.
class WorkspaceScrollingCaptureTest : public WorkspaceFixture {
protected:
    static constexpr int partRows = 300;

    /// A number the running capture reports ("height", "part", "limit", "continuing").
    long long captureValue(const std::string& key) {
        return std::stoll(AppProbe::value(m_probe->ask("capture"), key).value_or("-1"));
    }

    /// Scrolls the page with wheel notches over `at` until the part is full.
    void fillPart(QPoint at) {
        for (int notch = 0; notch < 20 && captureValue("limit") != 1; ++notch) {
            const long long height = captureValue("height");
            xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "5"});
            waitUntil([&] { return captureValue("height") != height || captureValue("limit") == 1; }, 3s);
        }
        ASSERT_EQ(captureValue("limit"), 1) << "the part did not fill";
    }

    /// What the workspace answers for `key`.
    std::string shown(const std::string& key) { return AppProbe::value(workspace(), key).value_or(""); }

    /// Every part as the program renders it, in order.
    std::vector<QImage> renderedParts() {
        const QString folder = m_probe->home().filePath("parts");
        QDir().mkpath(folder);
        std::vector<QImage> parts;
        for (const std::string& line : m_probe->ask("render-all " + folder.toStdString())) {
            EXPECT_EQ(line, "rendered");
            parts.push_back(rgba(QImage(QStringLiteral("%1/part-%2.png").arg(folder).arg(parts.size() + 1))));
        }
        return parts;
    }
};

TEST_F(WorkspaceScrollingCaptureTest, ATenPartCaptureOpensOnPartOneAndTheRailAndBarShowEveryPart) {
    AppProbe::Options probeOptions;
    probeOptions.partHeight = partRows;
    start(QSize(1280, 800), probeOptions);
    TestPageOptions options;
    options.width = 500;
    options.viewportHeight = 400;
    options.pageHeight = 6000;
    options.seed = 9;
    auto page = TestPageWindow::launch(*m_session, options);
    ASSERT_TRUE(page) << page.error();
    const PixelFrame content = testPageContent(options);
    const QRect area(40, 40, 400, 150); // in the page
    const QRect onScreen = area.translated(page->viewportOnScreen().topLeft());
    selectArea("scrolling", onScreen);
    ASSERT_TRUE(m_probe->waitForPhase("capturing")) << m_probe->phase();
    ASSERT_TRUE(waitUntil([&] { return captureValue("height") > 0; }, 10s));

    constexpr int partCount = 10;
    for (int part = 1; part <= partCount; ++part) {
        SCOPED_TRACE("part " + std::to_string(part));
        ASSERT_NO_FATAL_FAILURE(fillPart(onScreen.center()));
        if (part < partCount) {
            m_probe->ask("next-part");
            ASSERT_TRUE(waitUntil(
                [&] { return captureValue("part") == part + 1 && captureValue("continuing") == 0; }, 10s));
        }
    }
    m_probe->ask("finish");
    ASSERT_TRUE(m_probe->waitForPhase("preview", 30)) << m_probe->phase();

    // Part 1 opens, with the whole capture's navigation in the bottom bar.
    ASSERT_TRUE(waitUntil([&] { return shown("part-label") == "Part 1 of 10"; }, 10s)) << shown("part-label");
    EXPECT_EQ(shown("parts"), "10");
    // The parts one below the other are the page from the area's first row on.
    const std::vector<QImage> parts = renderedParts();
    ASSERT_EQ(parts.size(), 10u);
    int top = area.top();
    for (size_t i = 0; i < parts.size(); ++i) {
        const QImage& part = parts[i];
        EXPECT_EQ(part.width(), area.width());
        EXPECT_LE(part.height(), partRows);
        EXPECT_EQ(part, pageArea(content, QRect(area.left(), top, area.width(), part.height())))
            << "part " << i + 1;
        top += part.height();
    }
    const auto sizeText = [&](size_t part) {
        return std::to_string(parts.at(part).width()) + " × " + std::to_string(parts.at(part).height()) +
               " px";
    };
    EXPECT_EQ(shown("size-label"), sizeText(0));
    ASSERT_TRUE(waitUntil([&] { return !shown("shown-after-finish").empty(); }, 10s));
    const std::string shownAfter = shown("shown-after-finish");
    std::cout << "[ measured ] part 1 on screen " << shownAfter << " ms after the finish\n";
    RecordProperty("part1ShownMilliseconds", shownAfter);

    // The review button opens the part rail: a card a part, part 1 marked, thumbnails filled in.
    EXPECT_EQ(shown("rail"), "0");
    const auto review = AppProbe::point(workspace(), "review");
    ASSERT_TRUE(review);
    click(*review);
    ASSERT_TRUE(waitUntil([&] { return shown("rail") == "1"; }, 10s));
    const auto cards = [&] {
        std::vector<std::string> found;
        for (const std::string& line : workspace()) {
            if (line.starts_with("card ")) {
                found.push_back(line.substr(5));
            }
        }
        return found;
    };
    ASSERT_EQ(cards().size(), 10u);
    // "<index> <x> <y> <selected> <thumbnail>"
    const auto card = [&](int index) {
        std::istringstream words(cards().at(static_cast<size_t>(index)));
        int number = 0, selected = 0, thumbnail = 0;
        std::string x, y;
        words >> number >> x >> y >> selected >> thumbnail;
        return std::make_tuple(x == "-" ? std::optional<QPoint>() : QPoint(std::stoi(x), std::stoi(y)),
                               selected == 1, thumbnail == 1);
    };
    EXPECT_TRUE(std::get<1>(card(0)));
    EXPECT_TRUE(waitUntil([&] { return std::get<2>(card(0)) && std::get<2>(card(1)); }, 20s))
        << "the first cards show no thumbnails";

    // A click on the third card shows part 3.
    const auto third = std::get<0>(card(2));
    ASSERT_TRUE(third) << "the third card is not in view";
    click(*third);
    ASSERT_TRUE(waitUntil([&] { return shown("part-label") == "Part 3 of 10"; }, 10s)) << shown("part-label");
    EXPECT_TRUE(std::get<1>(card(2)));
    EXPECT_FALSE(std::get<1>(card(0)));
    EXPECT_EQ(shown("size-label"), sizeText(2));
    const QString shownPart = m_probe->home().filePath("shown.png");
    ASSERT_EQ(m_probe->ask("render " + shownPart.toStdString()), std::vector<std::string>{"rendered"});
    EXPECT_EQ(rgba(QImage(shownPart)), parts[2]);

    // The bottom bar's next-part button goes on to part 4.
    const auto next = AppProbe::point(workspace(), "next-part 1");
    ASSERT_TRUE(next) << "the next-part button is not enabled";
    click(*next);
    EXPECT_TRUE(waitUntil([&] { return shown("part-label") == "Part 4 of 10"; }, 10s)) << shown("part-label");
}

} // namespace
} // namespace Ferrowind::Testing
