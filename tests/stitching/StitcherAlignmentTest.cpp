#include <stitching/Stitcher.h>
#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <optional>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

constexpr int64_t frameHeight = 300;

std::optional<int64_t> wholeRowOffset(const PixelFrame& from, const PixelFrame& to) {
    const auto a = Stitcher::rowSignatures(from);
    const auto b = Stitcher::rowSignatures(to);
    return Stitcher::verifiedOffset(a.full, b.full, Stitcher::transitionVotes(a.full, b.full));
}

std::optional<int64_t> fallbackOffset(const PixelFrame& from, const PixelFrame& to) {
    const auto a = Stitcher::rowSignatures(from);
    const auto b = Stitcher::rowSignatures(to);
    return Stitcher::fallbackOffset(a, b, Stitcher::transitionVotes(a.full, b.full));
}

TEST(RowSignaturesTest, HashesSampledPixelWordsWithFnv) {
    // One pixel: one sample column in one group. Each step consumes a whole 32-bit word.
    const PixelFrame pixel{1, 1, {0x11, 0x22, 0x33, 0x44}};
    const uint64_t basis = 0xcbf29ce484222325ULL;
    const uint64_t prime = 0x100000001b3ULL;
    const uint64_t group = (basis ^ 0x44332211ULL) * prime;
    const uint64_t full = (basis ^ group) * prime;
    const auto rows = Stitcher::rowSignatures(pixel);
    ASSERT_EQ(rows.full.size(), 1U);
    EXPECT_EQ(rows.full[0], full);
    EXPECT_TRUE(rows.inset.empty());
    EXPECT_TRUE(rows.bands.empty());
    EXPECT_TRUE(rows.colors.empty());
}

TEST(RowSignaturesTest, EachSignatureSeesOnlyItsOwnColumns) {
    const PixelFrame page = makeBlankPage(400, 4, 0x406080);
    const auto plain = Stitcher::rowSignatures(page);
    ASSERT_EQ(plain.bands.size(), 4U);
    ASSERT_EQ(plain.colors.size(), 4U * 24);

    struct Case {
        const char* name;
        int64_t left, right; // columns painted in row 1
        bool full, inset;
        int changedBand; // -1 for none
    };
    // Width 400: margins of 40, inner quarters of 80 pixels.
    const Case cases[] = {
        {"left margin", 0, 40, true, false, -1},
        {"right margin", 360, 400, true, false, -1},
        {"first quarter", 40, 120, true, true, 0},
        {"last quarter", 280, 360, true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixelFrame frame = page;
        fillRect(frame, c.left, 1, c.right, 2, 0x000000);
        const auto rows = Stitcher::rowSignatures(frame);
        EXPECT_EQ(rows.full[0], plain.full[0]);
        EXPECT_EQ(rows.full[1] != plain.full[1], c.full);
        EXPECT_EQ(rows.inset[1] != plain.inset[1], c.inset);
        for (int band = 0; band < 4; ++band) {
            EXPECT_EQ(rows.bands[static_cast<size_t>(band)][1] != plain.bands[static_cast<size_t>(band)][1],
                      band == c.changedBand)
                << "band " << band;
        }
    }
}

TEST(RowSignaturesTest, FlagsColourSamplesAtEdges) {
    PixelFrame frame = makeBlankPage(480, 3, 0xFFFFFF);
    // Column 0 of the colour samples sits at x = 40 + 400 / 48 = 48; make it differ by 13 in red in row 1.
    fillRect(frame, 48, 1, 49, 2, 0xF2FFFF);
    const auto rows = Stitcher::rowSignatures(frame);
    const uint32_t edge = 0x1000000;
    // Samples hold the pixel word: red in the lowest byte.
    EXPECT_EQ(rows.colors[24 + 0], 0xFFFFF2 | edge);
    EXPECT_EQ(rows.colors[24 + 1], 0xFFFFFF | edge); // its right neighbour
    EXPECT_EQ(rows.colors[0], 0xFFFFFF | edge);      // the sample above
    EXPECT_EQ(rows.colors[48], 0xFFFFFF | edge);     // the sample below
    EXPECT_EQ(rows.colors[24 + 2], 0xFFFFFFU);

    // A difference of 12 is not an edge.
    fillRect(frame, 48, 1, 49, 2, 0xF3FFFF);
    EXPECT_EQ(Stitcher::rowSignatures(frame).colors[24], 0xFFFFF3U);
}

TEST(TransitionVotesTest, FindsExactOffsetsBothWays) {
    const PixelFrame page = makePage(640, 3000, 41);
    const int64_t top = 1000;
    for (const int64_t offset : {1, 25, 60, 199, 200, -1, -40, -200}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(wholeRowOffset(cutFrame(page, top, frameHeight), cutFrame(page, top + offset, frameHeight)),
                  offset);
    }
    // A third of the frame must overlap: 201 rows is too far.
    EXPECT_EQ(wholeRowOffset(cutFrame(page, top, frameHeight), cutFrame(page, top + 201, frameHeight)),
              std::nullopt);
}

TEST(TransitionVotesTest, TinyFramesCastNoVotes) {
    EXPECT_TRUE(Stitcher::transitionVotes({1, 2, 3}, {2, 3, 4}).empty());
}

TEST(TransitionVotesTest, FrequentTransitionsCastNoVotes) {
    // Units of rows 1 2 s, where each separator s is unique: 1 → 2 occurs once per unit. Shifted by one
    // unit, the unique transitions vote for 3; 1 → 2 votes for every multiple of 3 unless it is too frequent.
    struct Case {
        int units;
        bool frequentVotes;
    };
    for (const Case c : {Case{17, false}, Case{16, true}}) {
        SCOPED_TRACE(c.units);
        std::vector<uint64_t> from;
        for (uint64_t unit = 0; unit < static_cast<uint64_t>(c.units); ++unit) {
            from.insert(from.end(), {1, 2, 100 + unit});
        }
        std::vector<uint64_t> to(from.begin() + 3, from.end());
        to.insert(to.end(), {7, 8, 9});
        const OffsetVotes votes = Stitcher::transitionVotes(from, to);
        EXPECT_GT(votes.count(3), 0);
        EXPECT_EQ(votes.count(6) > 0, c.frequentVotes);
        EXPECT_EQ(votes.count(0) > 0, c.frequentVotes);
    }
}

TEST(VerifiedOffsetTest, ToleratesAStickyHeaderOfUpToASixteenthOfTheOverlap) {
    const PixelFrame page = makePage(640, 3000, 43);
    struct Case {
        int64_t headerRows;
        std::optional<int64_t> expected;
    };
    // Scrolled by 60 rows, 240 rows overlap: 15 fixed rows are tolerated, 16 are not.
    const Case cases[] = {{15, 60}, {16, std::nullopt}, {100, std::nullopt}};
    PixelFrame header = makeBlankPage(640, 120);
    for (int64_t y = 0; y < 120; ++y) {
        fillRect(header, 0, y, 640, y + 1,
                 static_cast<uint32_t>(0x203040 + y * 0x010101)); // a toolbar gradient
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headerRows);
        PixelFrame from = cutFrame(page, 500, frameHeight);
        PixelFrame to = cutFrame(page, 560, frameHeight);
        overlayRows(from, header, c.headerRows);
        overlayRows(to, header, c.headerRows);
        EXPECT_EQ(wholeRowOffset(from, to), c.expected);
    }
}

TEST(VerifiedOffsetTest, RepeatingContentHasNoOffset) {
    struct Case {
        const char* name;
        PixelFrame page;
    };
    const Case cases[] = {
        {"striped page", makeStripedPage(640, 2000, 24)},
        {"blank page", makeBlankPage(640, 2000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelFrame from = cutFrame(c.page, 500, frameHeight);
        const PixelFrame to = cutFrame(c.page, 548, frameHeight);
        EXPECT_EQ(wholeRowOffset(from, to), std::nullopt);
        EXPECT_EQ(fallbackOffset(from, to), std::nullopt);

        Stitcher stitcher(Stitcher::maximumPartHeight, 256);
        stitcher.ingest(from);
        EXPECT_NE(stitcher.ingest(to), StitchUpdate::appended);
        EXPECT_EQ(stitcher.height(), frameHeight);
    }
}

TEST(VerifiedOffsetTest, EqualBestCandidatesAreATie) {
    // Rows 1 2 3 4 repeat: offsets 4 and 8 both match perfectly.
    std::vector<uint64_t> rows;
    for (int i = 0; i < 12; ++i) {
        rows.insert(rows.end(), {1, 2, 3, 4});
    }
    const std::vector<uint64_t> shifted(rows.begin() + 4, rows.end());
    std::vector<uint64_t> to = shifted;
    to.insert(to.end(), {7, 8, 9, 10});
    EXPECT_EQ(Stitcher::verifiedOffset(rows, to, Stitcher::transitionVotes(rows, to)), std::nullopt);
}

TEST(FallbackOffsetTest, AlignsWhenOnlyTheMarginsChange) {
    const PixelFrame page = makePage(640, 3000, 47);
    PixelFrame from = cutFrame(page, 800, frameHeight);
    PixelFrame to = cutFrame(page, 845, frameHeight);
    fillRect(from, 620, 0, 630, 100, 0x707070); // a scroll bar thumb in the right margin moves down
    fillRect(to, 620, 120, 630, 220, 0x707070);
    EXPECT_EQ(wholeRowOffset(from, to), std::nullopt);
    EXPECT_EQ(fallbackOffset(from, to), 45);
}

TEST(FallbackOffsetTest, BandsAgreeWhenOneQuarterIsAnimated) {
    // Something in the second inner quarter changes in every row between the frames (an animation),
    // so whole and inset rows never match; the other three quarters agree on the offset.
    const PixelFrame page = makePage(640, 3000, 53);
    const PixelFrame animation = makePage(640, 3000, 54);
    PixelFrame from = cutFrame(page, 800, frameHeight);
    PixelFrame to = cutFrame(page, 870, frameHeight);
    const int64_t left = 64 + 128, right = 64 + 256; // margins of 64, quarters of 128
    for (int64_t y = 0; y < frameHeight; ++y) {
        for (int64_t x = left; x < right; x += 3) {
            fillRect(to, x, y, x + 2, y + 1, pixelAt(animation, x, y + 5) ^ static_cast<uint32_t>(y * 31));
        }
    }
    EXPECT_EQ(wholeRowOffset(from, to), std::nullopt);
    EXPECT_EQ(fallbackOffset(from, to), 70);
}

TEST(ColorOffsetTest, ToleratesSmallColourShifts) {
    // The whole frame is re-rendered one or two levels lighter (a colour profile or dithering change):
    // every signature differs, but the colours at edges still agree.
    const PixelFrame page = makePage(640, 3000, 59);
    const PixelFrame from = cutFrame(page, 1200, frameHeight);
    struct Case {
        int shift;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {{2, 30}, {8, 30}, {40, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        PixelFrame to = cutFrame(page, 1230, frameHeight);
        for (size_t i = 0; i < to.bytes.size(); ++i) {
            if (i % 4 != 3) {
                to.bytes[i] = static_cast<uint8_t>(std::max(0, to.bytes[i] - c.shift));
            }
        }
        const auto a = Stitcher::rowSignatures(from);
        const auto b = Stitcher::rowSignatures(to);
        OffsetVotes votes(200);
        for (int i = 0; i < 5; ++i) {
            votes.add(30);
        }
        EXPECT_EQ(Stitcher::verifiedColorOffset(a, b, votes), c.expected);
    }
}

TEST(ColorOffsetTest, TooManyCandidatesGiveNothing) {
    const PixelFrame page = makePage(640, 3000, 59);
    const auto rows = Stitcher::rowSignatures(cutFrame(page, 1200, frameHeight));
    OffsetVotes votes(200);
    for (int64_t offset = 1; offset <= 12; ++offset) { // 12 voted offsets plus 0
        for (int i = 0; i < 4; ++i) {
            votes.add(offset);
        }
    }
    EXPECT_EQ(Stitcher::verifiedColorOffset(rows, rows, votes), std::nullopt);
}

TEST(ColorOffsetTest, ScoresMatchingEdgeSamples) {
    // 128 rows of 24 flagged samples: at offset 0 every row is sampled, 3072 pairs in all.
    const uint32_t edge = 0x1000000;
    const std::vector<uint32_t> from(128 * 24, 0x808080 | edge);
    struct Case {
        const char* name;
        int64_t mismatches; // the first pairs in row order differ by 9 in green
        int64_t expected;
    };
    const Case cases[] = {
        {"all match", 0, 1000},
        {"153 differ", 153, 950},
        {"154 differ", 154, 949},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> to = from;
        for (int64_t i = 0; i < c.mismatches; ++i) {
            to[static_cast<size_t>(i)] = 0x808980 | edge;
        }
        EXPECT_EQ(Stitcher::colorScore(from, to, 0), c.expected);
    }

    // Without edges nothing is compared.
    const std::vector<uint32_t> plain(128 * 24, 0x808080);
    EXPECT_EQ(Stitcher::colorScore(plain, plain, 0), 0);

    // Evidence confined to the top half of the rows is not enough.
    std::vector<uint32_t> topHalf = plain;
    for (size_t i = 0; i < 64 * 24; ++i) {
        topHalf[i] |= edge;
    }
    EXPECT_EQ(Stitcher::colorScore(topHalf, topHalf, 0), 0);
}

TEST(ColorOffsetTest, AcceptsOnlyAClearWinnerAboveThreshold) {
    using A = Stitcher::Alignment;
    struct Case {
        const char* name;
        std::vector<A> scored;
        std::optional<int64_t> expected;
    };
    const Case cases[] = {
        {"960 against 929", {{0, 929}, {12, 960}}, 12},
        {"960 against 930", {{0, 930}, {12, 960}}, std::nullopt},
        {"a single candidate at 950", {{0, 950}}, 0},
        {"a single candidate at 949", {{0, 949}}, std::nullopt},
        {"no candidates", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Stitcher::decisiveColorAlignment(c.scored), c.expected);
    }
}

} // namespace
