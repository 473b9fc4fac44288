/*
 * Runs one end-to-end check against a real private X server, once for each page layout. Each pass
 * starts a session, launches the test page in it and compares screen pixels grabbed from the
 * viewport, and from the header when there is one, with the synthetic page's own rendering. The
 * session lives in an inner block, so leaving the block destroys it. The page's process id is
 * checked only after that.
 */
#include "XServerSession.h"
#include "TestPageWindow.h"
#include "WaitUntil.h"

#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <signal.h>

namespace Ferrowind::Testing {
namespace {

using namespace std::chrono_literals;

// Signal 0 sends nothing: kill only reports whether a process with this id exists and can be
// signalled, so 0 means it is still there.
bool processExists(pid_t pid) {
    return kill(pid, 0) == 0;
}

TEST(XServerSessionTest, ShowsTheTestPageExactlyAndEndsEverythingItStarted) {
    struct Case {
        const char* name;
        TestPageOptions options;
    };
    // Only the sticky-header case has a non-zero header height, so only it takes the header branch
    // below.
    const Case cases[] = {
        {"plain page", {"Plain page", 500, 360, 3000, 4, 0}},
        {"sticky header", {"Sticky header", 420, 300, 2000, 9, 48}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        pid_t pagePid = 0;
        {
            // Scoped to this block, so its destructor ends the server and every launched program
            // before the check after the block.
            auto session = XServerSession::start(QSize(1024, 768));
            ASSERT_TRUE(session) << session.error();
            auto page = TestPageWindow::launch(**session, testCase.options);
            ASSERT_TRUE(page) << page.error();
            pagePid = page->processID();

            const QRect viewport = page->viewportOnScreen();
            EXPECT_EQ(viewport.size(), QSize(testCase.options.width, testCase.options.viewportHeight));
            const PixelFrame expected =
                cutFrame(testPageContent(testCase.options), 0, testCase.options.viewportHeight);
            // Polled for up to 5 s because the page may not have painted yet; equality is exact,
            // so any pixel that differs in colour or place fails it.
            EXPECT_TRUE(waitUntil([&] { return (*session)->grab(viewport) == expected; }, 5s));
            if (testCase.options.headerHeight > 0) {
                // The header is drawn directly above the viewport, so its rectangle starts
                // headerHeight rows higher with the same x and width.
                const QRect header(viewport.x(), viewport.y() - testCase.options.headerHeight,
                                   testCase.options.width, testCase.options.headerHeight);
                EXPECT_EQ((*session)->grab(header), testPageHeader(testCase.options));
            }
        }
        // Read before the session went, since the page object is gone by now.
        EXPECT_FALSE(processExists(pagePid));
    }
}

} // namespace
} // namespace Ferrowind::Testing
