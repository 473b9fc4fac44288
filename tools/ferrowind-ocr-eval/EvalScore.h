#pragma once

#include "EvalPage.h"

#include <QRectF>
#include <QString>

#include <map>
#include <vector>

namespace Ferrowind::OcrEval {

/// One line as a recognizer reported it, in pixels of the page's image.
struct ReadLine {
    QString text;
    QRectF box;
    /// Whether the reader marks the line for review.
    bool flagged = false;
};

/// Errors over characters, and exact readings over tokens of one class.
struct Tally {
    double errors = 0;
    double characters = 0;
    int exact = 0;
    int tokens = 0;
    /// Read lines (groups of them, as compared) by whether they hold an error and whether they are flagged.
    int flaggedWrong = 0;
    int flaggedRight = 0;
    int unflaggedWrong = 0;
    int unflaggedRight = 0;

    void add(const Tally& other);
    double errorRate() const { return characters > 0 ? errors / characters : 0; }
    double exactShare() const { return tokens > 0 ? double(exact) / tokens : 1; }
};

/// The measures of the evaluation, by name: "text" (all characters), the token classes "hex", "digits",
/// "swedish", "lookalike", the character errors per surface ("surface:card") and theme ("theme:dark"), and
/// how well the review flag tells wrong lines per class of text ("flags:monospace", "flags:card").
using Score = std::map<QString, Tally>;

/// A miss of a token class, for looking into what a recognizer gets wrong.
struct Miss {
    QString measure;
    QString token;
    QString expected;
    QString read;
};

/// Compares what was read with what was drawn. Drawn pieces and read lines that overlap (by half the smaller
/// height and half the smaller width) form groups; each group's drawn text, in reading order, is compared
/// with its read text, so that lines split or joined differently from the drawing still count as right.
/// Read lines over no drawn text count as inserted characters.
Score scorePage(const EvalPage& page, const std::vector<ReadLine>& read, std::vector<Miss>* misses = nullptr);

void addScore(Score& total, const Score& page);

} // namespace Ferrowind::OcrEval
