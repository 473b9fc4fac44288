#pragma once

#include <stitching/PixelFrame.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Ferrowind::Testing {

/// What `ferrowind-test-page` shows: a window titled `title` holding a view `width` pixels wide and
/// `viewportHeight` high onto a page `pageHeight` rows tall (`makePage(width, pageHeight, seed)`), with
/// no frame or scroll bars, so the view shows page pixels only. With a sticky header, a band of
/// `headerHeight` rows (`testPageHeader`) sits above the view and stays while the page scrolls. A wheel
/// notch scrolls the page 60 rows (the toolkit's default).
struct TestPageOptions {
    std::string title = "Ferrowind Test Page";
    int width = 640;
    int viewportHeight = 480;
    int pageHeight = 4000;
    uint32_t seed = 1;
    int headerHeight = 0;

    /// The program's command-line arguments for these options.
    std::vector<std::string> arguments() const;
};

/// The page the window scrolls through, red, green, blue, alpha.
PixelFrame testPageContent(const TestPageOptions& options);
/// The sticky header's pixels; empty without a header.
PixelFrame testPageHeader(const TestPageOptions& options);

} // namespace Ferrowind::Testing
