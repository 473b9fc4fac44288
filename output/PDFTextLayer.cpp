/*
 * Builds the invisible, searchable text layer. The constructor creates a Type0 font over an
 * embedded glyphless TrueType font, leaving its glyph map and ToUnicode streams empty.
 * lineOperators turns each line into two-byte codes through code, gives each code one of the
 * font's glyph widths through width, and emits text operators that stretch the line over its box.
 * finish then fills the glyph map, the /W widths and the ToUnicode map from the codes handed out.
 * It must therefore run after the last lineOperators call, or later codes would be missing from
 * the maps.
 */
#include "PDFTextLayer.h"
#include "GlyphlessFont.h"
#include "PDFSyntax.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

namespace Ferrowind {

namespace {

// Codes without a measured width are half an em wide; ascent and descent split the em 4 : 1, so the box of
// a line of size h drawn at baseline y + h / 5 spans y … y + h, as readers measure it from the font
// descriptor.
constexpr int glyphWidth = 500;
// Widths are measured at this size in pixels, where hinting no longer rounds them.
constexpr int measuredSize = 1000;
constexpr int ascent = 800;
constexpr int descent = -200;

// The 2048 surrogate codes never stand for a character alone, so they are handed out to code
// points beyond 0xFFFF.
constexpr unsigned firstSurrogateCode = 0xD800;
constexpr unsigned lastSurrogateCode = 0xDFFF;
// Stands for every character that cannot get a code of its own.
constexpr unsigned replacementCharacter = 0xFFFD;
// A ToUnicode map may hold at most 100 entries in one begin … end block.
constexpr size_t entriesPerBlock = 100;

std::string hex4(unsigned value) {
    std::array<char, 8> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04X", value);
    return buffer.data();
}

/// The UTF-16 code units of a code point, in hexadecimal.
std::string utf16Hex(char32_t codePoint) {
    // A basic-plane code point is a single UTF-16 unit.
    if (codePoint < 0x10000) {
        return hex4(codePoint);
    }
    // U+1F600 gives offset 0xF600, high unit 0xD800 + 0x3D and low unit 0xDC00 + 0x200, so the
    // result is D83DDE00.
    const char32_t offset = codePoint - 0x10000;
    return hex4(0xD800 + (offset >> 10)) + hex4(0xDC00 + (offset & 0x3FF));
}

QPDFObjectHandle name(const char* value) {
    return QPDFObjectHandle::newName(value);
}

// Every block of 256 codes outside the surrogates maps to the same code points; for example,
// <4100> <41FF> <4100> covers 0x4100–0x41FF. That gives 248 ranges. Each supplementary code then
// gets a bfchar entry with its surrogate pair.
std::string toUnicodeMap(const std::map<char32_t, unsigned>& supplementaryCodes) {
    std::vector<std::string> ranges;
    for (unsigned high = 0; high <= 0xFF; ++high) {
        if (high >= (firstSurrogateCode >> 8) && high <= (lastSurrogateCode >> 8)) {
            continue; // surrogate codes stand for the code points handed out below
        }
        ranges.push_back("<" + hex4(high << 8) + "> <" + hex4((high << 8) | 0xFF) + "> <" + hex4(high << 8) +
                         ">\n");
    }
    std::vector<std::string> characters;
    for (const auto& [codePoint, code] : supplementaryCodes) {
        characters.push_back("<" + hex4(code) + "> <" + utf16Hex(codePoint) + ">\n");
    }
    // The single codespace of two-byte codes matches Identity-H.
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Splits the entries into blocks of at most 100: the 248 ranges become blocks of 100, 100 and
    // 48.
    const auto appendBlocks = [&map](const std::vector<std::string>& entries, std::string_view kind) {
        for (size_t first = 0; first < entries.size(); first += entriesPerBlock) {
            const size_t count = std::min(entriesPerBlock, entries.size() - first);
            map += std::to_string(count) + " begin" + std::string(kind) + "\n";
            for (size_t index = first; index < first + count; ++index) {
                map += entries[index];
            }
            map += "end" + std::string(kind) + "\n";
        }
    };
    appendBlocks(ranges, "bfrange");
    appendBlocks(characters, "bfchar");
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

// Qt substitutes another face when Helvetica is missing; the metrics then come from that face.
QFont measuredFont() {
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(measuredSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

PDFTextLayer::PDFTextLayer(QPDF& pdf) : m_metrics(measuredFont()) {
    auto bbox = QPDFObjectHandle::newArray();
    // The box spans from 0 to the widest glyph, because width never picks a glyph beyond
    // glyphlessGlyphCount.
    for (const int value : {0, descent, glyphlessGlyphCount * glyphlessWidthStep, ascent}) {
        bbox.appendItem(QPDFObjectHandle::newInteger(value));
    }
    auto descriptor = QPDFObjectHandle::newDictionary();
    descriptor.replaceKey("/Type", name("/FontDescriptor"));
    descriptor.replaceKey("/FontName", name("/FerrowindGlyphless"));
    descriptor.replaceKey("/Flags", QPDFObjectHandle::newInteger(4)); // symbolic: no standard encoding
    descriptor.replaceKey("/FontBBox", bbox);
    descriptor.replaceKey("/ItalicAngle", QPDFObjectHandle::newInteger(0));
    descriptor.replaceKey("/Ascent", QPDFObjectHandle::newInteger(ascent));
    descriptor.replaceKey("/Descent", QPDFObjectHandle::newInteger(descent));
    descriptor.replaceKey("/CapHeight", QPDFObjectHandle::newInteger(ascent));
    descriptor.replaceKey("/StemV", QPDFObjectHandle::newInteger(80));
    descriptor.replaceKey("/FontFile2", QPDFObjectHandle::newStream(&pdf, glyphlessTrueTypeFont()));

    auto systemInfo = QPDFObjectHandle::newDictionary();
    systemInfo.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
    // With Identity ordering and Identity-H, each two-byte code is its own CID, and the
    // CIDToGIDMap picks that CID's glyph.
    systemInfo.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
    systemInfo.replaceKey("/Supplement", QPDFObjectHandle::newInteger(0));

    auto cidFont = QPDFObjectHandle::newDictionary();
    cidFont.replaceKey("/Type", name("/Font"));
    cidFont.replaceKey("/Subtype", name("/CIDFontType2"));
    cidFont.replaceKey("/BaseFont", name("/FerrowindGlyphless"));
    cidFont.replaceKey("/CIDSystemInfo", systemInfo);
    cidFont.replaceKey("/FontDescriptor", pdf.makeIndirectObject(descriptor));
    // CIDs missing from /W, which finish fills, are drawn with this default width.
    cidFont.replaceKey("/DW", QPDFObjectHandle::newInteger(glyphWidth));
    // Empty placeholders: finish replaces the data of these same objects, so the references in the
    // font dictionaries stay valid.
    m_glyphMap = QPDFObjectHandle::newStream(&pdf, std::string());
    cidFont.replaceKey("/CIDToGIDMap", m_glyphMap);

    m_toUnicode = QPDFObjectHandle::newStream(&pdf, std::string());
    auto descendants = QPDFObjectHandle::newArray();
    // Kept so that finish can add /W to the indirect CID font once all widths are known.
    m_cidFont = pdf.makeIndirectObject(cidFont);
    descendants.appendItem(m_cidFont);

    auto font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", name("/Font"));
    font.replaceKey("/Subtype", name("/Type0"));
    font.replaceKey("/BaseFont", name("/FerrowindGlyphless"));
    font.replaceKey("/Encoding", name("/Identity-H"));
    font.replaceKey("/DescendantFonts", descendants);
    font.replaceKey("/ToUnicode", m_toUnicode);
    m_font = pdf.makeIndirectObject(font);
}

unsigned PDFTextLayer::code(char32_t codePoint) {
    if (codePoint < 0x20) {
        return ' '; // a tab or another control character reads as a space
    }
    if (codePoint >= firstSurrogateCode && codePoint <= lastSurrogateCode) {
        return replacementCharacter; // half of a broken pair
    }
    if (codePoint < 0x10000) {
        return codePoint;
    }
    // A code point keeps the code it first got, so repeated characters map consistently.
    if (const auto known = m_supplementaryCodes.find(codePoint); known != m_supplementaryCodes.end()) {
        return known->second;
    }
    // The first supplementary character gets 0xD800 and the 2048th gets 0xDFFF; any later new ones
    // fall back to the replacement character.
    const unsigned next = firstSurrogateCode + static_cast<unsigned>(m_supplementaryCodes.size());
    if (next > lastSurrogateCode) {
        return replacementCharacter;
    }
    m_supplementaryCodes.emplace(codePoint, next);
    return next;
}

int PDFTextLayer::width(unsigned code, char32_t codePoint) {
    // The first measurement of a code decides its glyph for the whole document.
    const auto known = m_glyphs.find(code);
    if (known != m_glyphs.end()) {
        return known->second * glyphlessWidthStep;
    }
    // A space or replacement code may stand for a control character or a broken surrogate, so the
    // code's own character is measured instead.
    const char32_t measured = code == replacementCharacter || code == ' ' ? code : codePoint;
    // With measuredSize 1000, the factor is 1 and the advance in pixels is already in thousandths
    // of an em.
    const double width = m_metrics.horizontalAdvance(QString::fromUcs4(&measured, 1)) * 1000 / measuredSize;
    // The glyph of the nearest width; a character without width (a combining mark) gets the narrowest.
    const int glyph =
        std::clamp(static_cast<int>(std::lround(width / glyphlessWidthStep)), 1, glyphlessGlyphCount);
    m_glyphs.emplace(code, glyph);
    return glyph * glyphlessWidthStep;
}

std::string PDFTextLayer::lineOperators(const QString& text, const QRectF& box) {
    std::string codes;
    int totalWidth = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        const unsigned textCode = code(codePoint);
        codes += hex4(textCode);
        totalWidth += width(textCode, codePoint);
    }
    // Empty text, or a box with no area, yields no operators.
    if (totalWidth <= 0 || box.width() <= 0 || box.height() <= 0) {
        return {};
    }
    const double naturalWidth = totalWidth / 1000.0;
    // box.top() is the lower edge in y-up points. With a descent of −200, the baseline sits a
    // fifth of the height above it; for example, a box at 801.39 of height 10 gets baseline
    // 803.39.
    const double baseline = box.top() - box.height() * descent / 1000.0;
    // Mode 3 draws nothing. At size 1, Tm scales text space so the string fills the box. For
    // example, codes totalling 2500 units are 2.5 wide, so a 50-point box gets a horizontal scale
    // of 20.
    return "BT 3 Tr " + std::string(resourceName) + " 1 Tf " + pdfNumber(box.width() / naturalWidth) +
           " 0 0 " + pdfNumber(box.height()) + " " + pdfNumber(box.left()) + " " + pdfNumber(baseline) +
           " Tm <" + codes + "> Tj ET\n";
}

void PDFTextLayer::finish() {
    // Two bytes per code, big-endian: the glyph of the code's width, half an em for codes never used.
    const int defaultGlyph = glyphWidth / glyphlessWidthStep;
    std::string glyphMap;
    // Two bytes for each of the 65536 codes.
    glyphMap.reserve(2 * 0x10000);
    auto widths = QPDFObjectHandle::newArray();
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const auto used = m_glyphs.find(code);
        const int glyph = used == m_glyphs.end() ? defaultGlyph : used->second;
        glyphMap.push_back(static_cast<char>(glyph >> 8));
        glyphMap.push_back(static_cast<char>(glyph & 0xFF));
        // /W lists only used codes, each as code [width]; all others take /DW.
        if (used != m_glyphs.end()) {
            auto single = QPDFObjectHandle::newArray();
            single.appendItem(QPDFObjectHandle::newInteger(glyph * glyphlessWidthStep));
            widths.appendItem(QPDFObjectHandle::newInteger(code));
            widths.appendItem(single);
        }
    }
    // The null filter and parameters store the data as given, unencoded.
    m_glyphMap.replaceStreamData(glyphMap, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    m_cidFont.replaceKey("/W", widths);
    m_toUnicode.replaceStreamData(toUnicodeMap(m_supplementaryCodes), QPDFObjectHandle::newNull(),
                                  QPDFObjectHandle::newNull());
}

} // namespace Ferrowind
