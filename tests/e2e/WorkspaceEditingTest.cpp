#include "WaitUntil.h"
#include "WorkspaceFixture.h"

#include <QTemporaryDir>

#include <sstream>

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;

/// Annotations drawn with the pointer and the keyboard on a still capture of the test page, at the display
/// scale the parameter names (the toolkit's QT_SCALE_FACTOR).
class WorkspaceEditingTest : public WorkspaceFixture, public testing::WithParamInterface<int> {
protected:
    /// The annotations of the shown part as the program reports them, by kind: the numbers after the kind.
    std::map<std::string, std::vector<double>> annotations() {
        std::map<std::string, std::vector<double>> found;
        for (const std::string& line : m_probe->ask("annotations")) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            std::vector<double>& numbers = found[kind];
            for (double value = 0; words >> value;) {
                numbers.push_back(value);
            }
        }
        return found;
    }
};

/// How many pixels of two images of one size differ; every pixel when the sizes differ.
int differingPixels(const QImage& one, const QImage& other) {
    if (one.size() != other.size()) {
        return std::max(one.width() * one.height(), other.width() * other.height());
    }
    int count = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            count += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

/// Where a drawn annotation may change the page's pixels: its bounds grown by what its style adds.
QRect grown(QRectF bounds, int margin) {
    return bounds.normalized().toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

TEST_P(WorkspaceEditingTest, AnnotationsDrawnWithThePointerAreSavedAsTheControllerRendersThem) {
    const int scale = GetParam();
    AppProbe::Options options;
    options.environment = {"QT_SCALE_FACTOR=" + std::to_string(scale)};
    start(QSize(1280, 800) * scale, options);
    TestPageOptions pageOptions;
    pageOptions.width = 500;
    pageOptions.viewportHeight = 400;
    pageOptions.seed = 5;
    auto page = TestPageWindow::launch(*m_session, pageOptions);
    ASSERT_TRUE(page) << page.error();
    QRect captured(20, 30, 400, 300); // in page pixels
    // The pointer moves in whole logical units: at scale 2 the area starts on an even root pixel.
    const QPoint viewport = page->viewportOnScreen().topLeft();
    captured.translate((viewport.x() + captured.x()) % scale, (viewport.y() + captured.y()) % scale);
    selectArea("still", captured.translated(viewport));
    ASSERT_TRUE(m_probe->waitForPhase("preview")) << m_probe->phase();
    ASSERT_EQ(AppProbe::value(workspace(), "image-size"), "400 300");

    // An arrow, a step, a text and a redaction, each with its tool from the rail.
    // Each waits for the one before: an edit that comes while the last is being installed is dropped.
    const auto drawn = [&](const std::string& kind) {
        return waitUntil([&] { return annotations().contains(kind); }, 10s);
    };
    chooseTool("arrow");
    drag(onScreen({40, 40}), onScreen({160, 110}));
    ASSERT_TRUE(drawn("arrow"));
    chooseTool("step");
    click(onScreen({260, 60}));
    ASSERT_TRUE(drawn("step"));
    chooseTool("text");
    click(onScreen({50, 200}));
    ASSERT_TRUE(waitUntil([&] { return AppProbe::value(workspace(), "typing") == "1"; }, 10s))
        << "no text field took the keyboard";
    xdotool({"type", "Ferrowind"});
    xdotool({"key", "ctrl+Return"});
    ASSERT_TRUE(waitUntil([&] { return AppProbe::value(workspace(), "typing") == "0"; }, 10s));
    ASSERT_TRUE(drawn("text"));
    chooseTool("redact");
    drag(onScreen({230, 150}), onScreen({340, 240}));
    ASSERT_TRUE(drawn("redact"));
    ASSERT_EQ(m_probe->ask("annotations").size(), 4u);

    // Each ended where the pointer put it, to within the pixel a pointer position covers.
    // A pointer lands on a whole root pixel, and at scale 2 on a whole logical unit of two.
    const double screenPixelsPerImagePixel = (onScreen({100, 0}).x() - onScreen({0, 0}).x()) / 100;
    const double reach = 1.0 + 1.0 / screenPixelsPerImagePixel;
    auto drawnAt = annotations();
    ASSERT_EQ(drawnAt["arrow"].size(), 4u);
    const std::vector<std::pair<double, double>> expected = {
        {drawnAt["arrow"][0], 40},  {drawnAt["arrow"][1], 40},    {drawnAt["arrow"][2], 160},
        {drawnAt["arrow"][3], 110}, {drawnAt["step"].at(0), 260}, {drawnAt["step"].at(1), 60}};
    for (const auto& [actual, wanted] : expected) {
        EXPECT_NEAR(actual, wanted, reach);
    }
    EXPECT_EQ(drawnAt["step"].at(2), 1) << "the first step is number 1";
    ASSERT_EQ(drawnAt["redact"].size(), 4u);
    const QRectF redaction(drawnAt["redact"][0], drawnAt["redact"][1], drawnAt["redact"][2],
                           drawnAt["redact"][3]);
    EXPECT_NEAR(redaction.left(), 230, reach);
    EXPECT_NEAR(redaction.right(), 340, reach);
    ASSERT_GE(drawnAt["text"].size(), 4u);
    const QRectF textFrame(drawnAt["text"][0], drawnAt["text"][1], drawnAt["text"][2], drawnAt["text"][3]);
    const std::string textLine = AppProbe::value(m_probe->ask("annotations"), "text").value_or("");
    EXPECT_TRUE(textLine.ends_with(" Ferrowind")) << textLine;

    // Saved through the panel, the part equals the controller's own rendering of the same edits.
    xdotool({"key", "Escape"}); // leaves the selection, which is not part of the image
    const QString savedPath = m_probe->home().filePath("saved.png");
    const QImage saved = saveWithCtrlS(savedPath);
    ASSERT_EQ(saved.size(), QSize(400, 300));
    const QString renderedPath = m_probe->home().filePath("rendered.png");
    ASSERT_EQ(m_probe->ask("render " + renderedPath.toStdString()), std::vector<std::string>{"rendered"});
    const QImage rendered = rgba(QImage(renderedPath));
    if (differingPixels(saved, rendered) != 0) {
        m_probe->keepHome();
        ADD_FAILURE() << "the saved PNG differs from the rendering of its edits; both are in "
                      << m_probe->home().path().toStdString();
    }

    // Independently of that rendering: the page's own pixels everywhere but where an annotation lies, and
    // nothing of the page under the redaction.
    const QImage original = pageArea(testPageContent(pageOptions), captured);
    const QRect cover = redaction.toAlignedRect();
    const std::vector<QRect> drawnAreas = {grown(QRectF(QPointF(drawnAt["arrow"][0], drawnAt["arrow"][1]),
                                                        QPointF(drawnAt["arrow"][2], drawnAt["arrow"][3])),
                                                 16),
                                           grown(QRectF(drawnAt["step"][0], drawnAt["step"][1], 0, 0), 24),
                                           grown(textFrame, 8), cover};
    std::vector<int> changedIn(drawnAreas.size(), 0);
    int changedElsewhere = 0;
    int uncovered = 0;
    for (int y = 0; y < saved.height(); ++y) {
        for (int x = 0; x < saved.width(); ++x) {
            const QPoint at(x, y);
            if (cover.contains(at) && saved.pixel(at) != qRgb(0, 0, 0)) {
                ++uncovered;
            }
            if (saved.pixel(at) == original.pixel(at)) {
                continue;
            }
            bool inside = false;
            for (size_t i = 0; i < drawnAreas.size(); ++i) {
                if (drawnAreas[i].contains(at)) {
                    ++changedIn[i];
                    inside = true;
                }
            }
            changedElsewhere += inside ? 0 : 1;
        }
    }
    EXPECT_EQ(changedElsewhere, 0);
    EXPECT_EQ(uncovered, 0) << "pixels under the redaction that are not covered";
    for (size_t i = 0; i < drawnAreas.size(); ++i) {
        EXPECT_GT(changedIn[i], 20) << "annotation " << i << " drew nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayScales, WorkspaceEditingTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Scale" + std::to_string(info.param);
                         });

} // namespace
} // namespace Ferrowind::Testing
