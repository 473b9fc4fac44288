#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// Character-level helpers shared by line assembly and the reading corrections. A "character" is a Unicode
/// scalar; offsets are UTF-16 offsets into a QString.
namespace Ferrowind::TextCharacters {

/// The scalar that ends just before `offset`; none at the start of the text.
std::optional<char32_t> characterBefore(const QString& text, qsizetype offset);

bool isLetterOrNumber(char32_t character);
/// Whether `character` is present and is a letter, a number or one of `others`.
bool isLetterNumberOrOneOf(std::optional<char32_t> character, const QString& others);

/// The maximal runs of letters and numbers; every other character separates words.
QStringList words(const QString& text);

/// The text with diacritics removed and case folded, for comparisons that ignore both.
QString foldedForComparison(const QString& text);

} // namespace Ferrowind::TextCharacters
