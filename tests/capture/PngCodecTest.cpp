/*
 * Tests the PNG codec: encoding and decoding round trips checked against Qt's own reader, decoding
 * files that Qt's encoder wrote, rejection of truncated, corrupt or oversized input, reading the
 * size from the header alone, atomic file writes, and error messages that name the file. The
 * helpers in the anonymous namespace give the tests byte spans, a translucent image, a list of
 * chunk types and a hand-built header. That header carries a correct CRC from zlib's crc32, so
 * only its claimed size can get it refused.
 */
#include <capture/PngCodec.h>
#include <support/CaptureTestSupport.h>
#include <support/SyntheticPage.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <zlib.h>

#include <string>
#include <vector>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

namespace {

// The span points into the QByteArray's own storage, so it is valid only while that array lives
// and is not changed.
std::span<const uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())};
}

/// A translucent image: every pixel has its own alpha.
QImage translucentImage() {
    QImage image(37, 21, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is (x*7 + y*3) % 256, so pixel (0,0) is fully transparent and pixel (36,20)
            // gets 312 % 256 = 56. Red at most 216 and green at most 240 stay within a byte.
            image.setPixelColor(x, y, QColor(x * 6, y * 12, 200, (x * 7 + y * 3) % 256));
        }
    }
    return image;
}

/// Decoded by Qt's own reader, which shares no code with the codec.
QImage readWithQt(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

std::vector<std::string> chunkTypes(const QByteArray& png) {
    std::vector<std::string> types;
    // Starts after the 8-byte signature. Each chunk is a 4-byte big-endian length, a 4-byte type,
    // its data and a 4-byte CRC, so for example IHDR (length 13) at offset 8 puts the next chunk
    // at 33. The loop stops once fewer than 8 bytes remain for a length and type.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(png.constData() + at);
        const uint32_t length =
            (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (bytes[2] << 8) | bytes[3];
        types.emplace_back(png.constData() + at + 4, 4);
        at += 12 + length;
    }
    return types;
}

/// A PNG signature and a header chunk (with a correct checksum) claiming the given size.
QByteArray headerClaiming(uint32_t width, uint32_t height) {
    QByteArray data("\x89PNG\r\n\x1a\n", 8);
    // The chunk type followed by 13 data bytes: width and height big-endian, bit depth 8, colour
    // type 2 (RGB), then zero compression, filter and interlace methods. The CRC covers these 17
    // bytes.
    const uint8_t chunk[17] = {'I',
                               'H',
                               'D',
                               'R',
                               static_cast<uint8_t>(width >> 24),
                               static_cast<uint8_t>(width >> 16),
                               static_cast<uint8_t>(width >> 8),
                               static_cast<uint8_t>(width),
                               static_cast<uint8_t>(height >> 24),
                               static_cast<uint8_t>(height >> 16),
                               static_cast<uint8_t>(height >> 8),
                               static_cast<uint8_t>(height),
                               8,
                               2,
                               0,
                               0,
                               0};
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk, sizeof chunk);
    // The length field (13) is big-endian. No image data chunk follows, so the claimed size can
    // only be judged from this header.
    data.append("\0\0\0\x0d", 4);
    data.append(reinterpret_cast<const char*>(chunk), sizeof chunk);
    for (int shift = 24; shift >= 0; shift -= 8) {
        data.append(static_cast<char>((crc >> shift) & 0xFF));
    }
    return data;
}

} // namespace

TEST(PngCodecTest, RoundTripsExactlyAndQtReadsTheSamePixels) {
    struct Case {
        const char* name;
        QImage image;
        uint8_t colorType; // as stored in the header: 2 RGB, 6 RGBA
    };
    // Every pixel of the converted image has alpha 255. Expecting colour type 2 means the encoder
    // drops an alpha channel that holds no transparency.
    QImage opaqueRgba = imageOf(makePage(90, 70, 3)).convertToFormat(QImage::Format_RGBA8888);
    const Case cases[] = {
        {"opaque screen content", imageOf(makePage(300, 500, 2)), 2},
        {"alpha channel without transparency", opaqueRgba, 2},
        {"translucent", translucentImage(), 6},
        {"one pixel", imageOf(makePage(1, 1)), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoded = PngCodec::encode(c.image);
        ASSERT_TRUE(encoded.hasValue()) << encoded.error().description;
        // Offset 25 is 8 signature bytes, 4 length, 4 type, 4 width, 4 height and 1 bit depth,
        // which lands on the colour type byte.
        EXPECT_EQ(static_cast<uint8_t>(encoded->at(25)), c.colorType);
        // Nothing but the image: no colour, resolution or text chunks.
        EXPECT_EQ(chunkTypes(*encoded).front(), "IHDR");
        EXPECT_EQ(chunkTypes(*encoded).back(), "IEND");
        for (const std::string& type : chunkTypes(*encoded)) {
            EXPECT_TRUE(type == "IHDR" || type == "IDAT" || type == "IEND") << type;
        }

        const auto decoded = PngCodec::decode(bytesOf(*encoded));
        ASSERT_TRUE(decoded.hasValue()) << decoded.error().description;
        // The decoder returns RGBX for RGB files and RGBA for RGBA files, so the source is
        // converted to that format before it is compared.
        const QImage::Format expectedFormat =
            c.colorType == 6 ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888;
        EXPECT_EQ(decoded->format(), expectedFormat);
        EXPECT_EQ(*decoded, c.image.convertToFormat(expectedFormat));
        // Qt's reader agreeing with the codec shows the encoded file is valid PNG, not just data
        // the codec can read back.
        EXPECT_EQ(readWithQt(*encoded).convertToFormat(expectedFormat), *decoded);
    }
}

TEST(PngCodecTest, DecodesPngsWrittenByOtherEncoders) {
    struct Case {
        const char* name;
        QImage image;
    };
    QImage gray(40, 30, QImage::Format_Grayscale8);
    for (int y = 0; y < gray.height(); ++y) {
        std::memset(gray.scanLine(y), y * 8, static_cast<size_t>(gray.width()));
    }
    QImage indexed = imageOf(makePage(64, 48, 4)).convertToFormat(QImage::Format_Indexed8);
    const Case cases[] = {
        {"grayscale", gray},
        {"palette", indexed},
        {"16 bits per channel", translucentImage().convertToFormat(QImage::Format_RGBA64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray data;
        QBuffer buffer(&data);
        // These formats make Qt's writer produce files in layouts this codec does not write
        // itself. Both results are converted to RGBA8888 before they are compared.
        ASSERT_TRUE(c.image.save(&buffer, "PNG"));
        const auto decoded = PngCodec::decode(bytesOf(data));
        ASSERT_TRUE(decoded.hasValue()) << decoded.error().description;
        EXPECT_EQ(decoded->convertToFormat(QImage::Format_RGBA8888),
                  readWithQt(data).convertToFormat(QImage::Format_RGBA8888));
    }
}

TEST(PngCodecTest, TruncatedOrCorruptDataIsAFailureNotACrash) {
    const QByteArray png = *PngCodec::encode(imageOf(makePage(120, 90, 6)));
    std::vector<std::pair<std::string, QByteArray>> broken;
    // 7 bytes cuts the signature, 8 keeps only the signature, 20 and 32 end inside the IHDR chunk,
    // and 33 is a complete header with no data. Cutting 12 bytes removes the whole IEND chunk, and
    // cutting 1 byte breaks IEND's CRC.
    for (const qsizetype length :
         {qsizetype{0}, qsizetype{7}, qsizetype{8}, qsizetype{20}, qsizetype{32}, qsizetype{33},
          qsizetype{60}, png.size() / 2, png.size() - 12, png.size() - 1}) {
        broken.emplace_back("first " + std::to_string(length) + " bytes", png.left(length));
    }
    QByteArray badHeader = png;
    // Byte 18 lies inside the width field (bytes 16 to 19), so the stored CRC no longer matches.
    badHeader[18] = static_cast<char>(badHeader[18] ^ 0x40); // width changed, checksum not
    broken.emplace_back("header checksum", badHeader);
    QByteArray badData = png;
    // For an image of this size the middle byte is expected to fall within the compressed image
    // data.
    badData[png.size() / 2] = static_cast<char>(badData[png.size() / 2] ^ 0xFF);
    broken.emplace_back("image data", badData);
    // The text is longer than the 33-byte header, so it fails on the signature rather than on
    // length.
    broken.emplace_back("not a PNG", QByteArray("GIF89a and then some more bytes than a header holds"));

    for (const auto& [name, data] : broken) {
        SCOPED_TRACE(name);
        const auto decoded = PngCodec::decode(bytesOf(data));
        ASSERT_FALSE(decoded.hasValue());
        EXPECT_FALSE(decoded.error().description.empty());
    }
}

TEST(PngCodecTest, PixelSizeComesFromTheHeaderAlone) {
    const QByteArray png = *PngCodec::encode(imageOf(makePage(321, 123)));
    // 33 bytes is the signature plus a complete IHDR with its CRC. One byte less is refused, so
    // the size is read only from a header whose checksum can be checked.
    const auto size = PngCodec::pixelSize(bytesOf(png.left(33)));
    ASSERT_TRUE(size.hasValue());
    EXPECT_EQ(*size, QSize(321, 123));
    EXPECT_FALSE(PngCodec::pixelSize(bytesOf(png.left(32))).hasValue());
}

// A few bytes must not make the decoder reserve gigabytes: the claimed size is refused first.
TEST(PngCodecTest, RefusesImagesLargerThanTheLimitsBeforeAllocating) {
    const QByteArray huge = headerClaiming(60000, 60000);
    // pixelSize accepts 60000 by 60000 (3.6 billion pixels) but decode refuses it. The "too large"
    // message shows the size check runs before the missing image data is noticed. A width of 70000
    // or 0 is already refused by pixelSize.
    EXPECT_EQ(*PngCodec::pixelSize(bytesOf(huge)), QSize(60000, 60000));
    const auto decoded = PngCodec::decode(bytesOf(huge));
    ASSERT_FALSE(decoded.hasValue());
    EXPECT_EQ(decoded.error().description, "The PNG image is too large.");
    EXPECT_FALSE(PngCodec::pixelSize(bytesOf(headerClaiming(70000, 10))).hasValue());
    EXPECT_FALSE(PngCodec::pixelSize(bytesOf(headerClaiming(0, 10))).hasValue());
}

TEST(PngCodecTest, WritesFilesAtomically) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("part.png");
    const QImage first = imageOf(makePage(100, 80, 1));
    const QImage second = imageOf(makePage(60, 40, 2));

    ASSERT_TRUE(PngCodec::write(first, path).hasValue());
    ASSERT_TRUE(PngCodec::write(second, path).hasValue());
    EXPECT_EQ(*PngCodec::read(path), second);
    EXPECT_EQ(QImageReader(path).read().convertToFormat(QImage::Format_RGBX8888), second);
    // Listing hidden files as well, only part.png exists, so a rewrite leaves no temporary file
    // beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"part.png"});

    // A failed write leaves nothing behind.
    const QString unreachable = folder.filePath("missing/part.png");
    EXPECT_FALSE(PngCodec::write(first, unreachable).hasValue());
    EXPECT_FALSE(QFile::exists(unreachable));
    // A null image fails, and the file keeps the image from the second write.
    EXPECT_FALSE(PngCodec::write(QImage(), path).hasValue());
    EXPECT_EQ(*PngCodec::read(path), second);
}

TEST(PngCodecTest, ReadingAMissingOrForeignFileFails) {
    QTemporaryDir folder;
    const QString text = folder.filePath("notes.png");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image at all, although it is named like one");
    file.close();
    for (const QString& path : {text, folder.filePath("absent.png")}) {
        SCOPED_TRACE(path.toStdString());
        const auto read = PngCodec::read(path);
        const auto size = PngCodec::pixelSize(path);
        ASSERT_FALSE(read.hasValue());
        ASSERT_FALSE(size.hasValue());
        // The message names the refused file first, then why.
        const std::string named = "“" + path.toStdString() + "”: ";
        // rfind with position 0 checks that the description starts with the quoted path followed
        // by ": ".
        EXPECT_EQ(read.error().description.rfind(named, 0), 0U) << read.error().description;
        EXPECT_EQ(size.error().description.rfind(named, 0), 0U) << size.error().description;
    }
}
