/*
 * Checks exportNameStamp. The time 11:22:33 at a +3600-second offset is stamped as 10-22-33Z in
 * UTC, with hyphens in place of colons, followed by the UUID's first eight hex digits in upper
 * case; called with no arguments, it uses the current time and a new UUID.
 */
#include <output/ExportNameStamp.h>

#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Ferrowind;

namespace {

TEST(ExportNameStampTest, StampsUtcTimeAndTheStartOfAUuid) {
    const QDateTime local(QDate(2025, 3, 4), QTime(11, 22, 33), QTimeZone(3600));
    const QUuid unique(QStringLiteral("1f3a9c2b-0000-4000-8000-000000000000"));
    EXPECT_EQ(exportNameStamp(local, unique), QStringLiteral("Ferrowind 2025-03-04T10-22-33Z 1F3A9C2B"));

    const QRegularExpression shape(
        QStringLiteral("^Ferrowind \\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ [0-9A-F]{8}$"));
    EXPECT_TRUE(shape.match(exportNameStamp()).hasMatch());
    EXPECT_NE(exportNameStamp(), exportNameStamp()); // fresh UUIDs keep two exports in one second apart
}

} // namespace
