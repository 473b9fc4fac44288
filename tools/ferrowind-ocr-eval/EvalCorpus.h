#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace Ferrowind::OcrEval {

/// Real text found on this machine, for drawing screenshots of known content: licences, Debian changelogs,
/// man pages, Swedish message catalogues, CSS colours, md5 lists and system tables. Each source's files are
/// split in two halves by their sorted position, so that the tuning set and the held-out set never share a
/// document.
struct EvalCorpus {
    /// Paragraphs of English prose, each one string.
    QStringList englishParagraphs;
    /// Swedish sentences and labels from the machine's Swedish message catalogues.
    QStringList swedishTexts;
    /// Changelog lines as they stand (versions, dates, addresses).
    QStringList changelogLines;
    /// "d41d8cd98f00b204e9800998ecf8427e  usr/share/doc/…" lines.
    QStringList md5Lines;
    /// Rows of /etc/services and /etc/protocols, split into their columns.
    std::vector<QStringList> tableRows;
    /// Colour names with a CSS colour code ("#1e90ff"), from CSS files and the SVG colour names.
    std::vector<std::pair<QString, QString>> colours;
    /// Entries of the Swedish message catalogues: the English original and its Swedish translation.
    std::vector<std::pair<QString, QString>> catalogueEntries;
    /// Symbols of C headers, {name, value, comment}: "E2BIG", "7", "Argument list too long", or hexadecimal
    /// values such as "0x3ff"; names and values mix the look-alikes I, l, 1, O, o and 0.
    std::vector<QStringList> symbolRows;
    /// Installed packages, {name, version, architecture}: versions such as "1.0.1-0+deb12u1".
    std::vector<QStringList> packageRows;

    /// `half` 0 or 1: which half of every source's files to read.
    static EvalCorpus load(int half);
};

} // namespace Ferrowind::OcrEval
