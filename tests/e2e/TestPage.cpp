/*
 * Turns test-page options into the program's command line and builds the same page and header
 * pixels the program shows, so tests can predict the screen. The command-line arguments and the
 * pixel builders read the same options, which keeps program and test in step.
 */
#include "TestPage.h"

#include <support/SyntheticPage.h>

namespace Ferrowind::Testing {

std::vector<std::string> TestPageOptions::arguments() const {
    // All six options are passed, defaults included, so the program's result follows these values
    // only.
    return {"--title",       title,
            "--width",       std::to_string(width),
            "--height",      std::to_string(viewportHeight),
            "--page-height", std::to_string(pageHeight),
            "--seed",        std::to_string(seed),
            "--header",      std::to_string(headerHeight)};
}

PixelFrame testPageContent(const TestPageOptions& options) {
    return makePage(options.width, options.pageHeight, options.seed);
}

PixelFrame testPageHeader(const TestPageOptions& options) {
    // Zero or negative height yields an empty frame, matching the program, which then adds no
    // header widget.
    if (options.headerHeight <= 0) {
        return PixelFrame{};
    }
    PixelFrame header = makeBlankPage(options.width, options.headerHeight, 0x24527A);
    // A second colour inside the band, placed from width and height, so the header is not one flat
    // colour.
    fillRect(header, 12, options.headerHeight / 4, options.width / 3, options.headerHeight * 3 / 4, 0xF2B134);
    return header;
}

} // namespace Ferrowind::Testing
