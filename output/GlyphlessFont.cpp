#include "GlyphlessFont.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Ferrowind {

namespace {

constexpr int unitsPerEm = 1000;
constexpr int ascent = 800;
constexpr int descent = -200;

/// Big-endian fields, as TrueType stores them.
class Table {
public:
    Table& u16(int value) {
        m_bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
        m_bytes.push_back(static_cast<char>(value & 0xFF));
        return *this;
    }
    Table& u32(uint32_t value) {
        return u16(static_cast<int>(value >> 16)).u16(static_cast<int>(value & 0xFFFF));
    }
    Table& u8(int value) {
        m_bytes.push_back(static_cast<char>(value & 0xFF));
        return *this;
    }
    Table& zeros(int count) {
        m_bytes.append(static_cast<size_t>(count), '\0');
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

uint32_t checksum(const std::string& data) {
    uint32_t sum = 0;
    for (size_t index = 0; index < data.size(); index += 4) {
        uint32_t word = 0;
        for (size_t byte = 0; byte < 4; ++byte) {
            word = (word << 8) | (index + byte < data.size() ? static_cast<uint8_t>(data[index + byte]) : 0);
        }
        sum += word;
    }
    return sum;
}

} // namespace

std::string glyphlessTrueTypeFont() {
    const int glyphCount = glyphlessGlyphCount + 1; // and .notdef
    const int widest = glyphlessGlyphCount * glyphlessWidthStep;
    Table head;
    head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0).u16(unitsPerEm);
    head.zeros(16);                                            // created and modified
    head.u16(0).u16(descent & 0xFFFF).u16(widest).u16(ascent); // bounding box
    head.u16(0).u16(8).u16(2).u16(0).u16(0); // style, smallest size, direction, short offsets, glyph format

    Table hhea;
    hhea.u32(0x00010000).u16(ascent).u16(descent & 0xFFFF).u16(0).u16(widest).u16(0).u16(0).u16(widest);
    hhea.u16(1).u16(0).u16(0).zeros(8).u16(0).u16(glyphCount);

    Table maxp;
    // Four points in one contour; one zone, without twilight points.
    maxp.u32(0x00010000).u16(glyphCount).u16(4).u16(1).zeros(4).u16(1).zeros(16);

    // Each glyph is the box its character occupies: readers that extract text drop characters of glyphs
    // without an outline, and in rendering mode 3 no outline is ever drawn.
    Table hmtx;
    Table glyf;
    Table loca; // offsets in half bytes
    hmtx.u16(0).u16(0);
    loca.u16(0); // .notdef is empty
    for (int glyph = 1; glyph < glyphCount; ++glyph) {
        const int advance = glyph * glyphlessWidthStep;
        hmtx.u16(advance).u16(0);
        loca.u16(static_cast<int>(glyf.bytes().size() / 2));
        glyf.u16(1).u16(0).u16(0).u16(advance).u16(ascent); // one contour and its bounds
        glyf.u16(3).u16(0);                                 // its last point; no instructions
        for (int point = 0; point < 4; ++point) {
            glyf.u8(1); // on the curve, coordinates as 16-bit deltas
        }
        glyf.u16(0).u16(advance).u16(0).u16(-advance & 0xFFFF); // x: 0, w, w, 0
        glyf.u16(0).u16(0).u16(ascent).u16(0);                  // y: 0, 0, 800, 800
        glyf.zeros(2);                                          // padding to an even length
    }
    loca.u16(static_cast<int>(glyf.bytes().size() / 2));

    // Sorted by tag, as the table directory must be.
    const std::vector<std::pair<const char*, std::string>> tables = {
        {"glyf", glyf.bytes()}, {"head", head.bytes()}, {"hhea", hhea.bytes()},
        {"hmtx", hmtx.bytes()}, {"loca", loca.bytes()}, {"maxp", maxp.bytes()},
    };
    Table directory;
    directory.u32(0x00010000)
        .u16(static_cast<int>(tables.size()))
        .u16(64)
        .u16(2)
        .u16(static_cast<int>(tables.size()) * 16 - 64);
    std::string body;
    uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
    std::string font = directory.bytes();
    for (const auto& [tag, data] : tables) {
        font.append(tag, 4);
        Table entry;
        entry.u32(checksum(data)).u32(offset).u32(static_cast<uint32_t>(data.size()));
        font += entry.bytes();
        std::string padded = data;
        padded.append((4 - data.size() % 4) % 4, '\0');
        body += padded;
        offset += static_cast<uint32_t>(padded.size());
    }
    return font + body;
}

} // namespace Ferrowind
