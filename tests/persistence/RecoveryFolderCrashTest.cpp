/*
 * Kills a separate writer process at random moments while it saves one of five known captures into
 * a recovery folder. After every kill, restore must yield exactly one known capture, never a mix,
 * and must prune the killed write's leftovers. The writer program is found at
 * FERROWIND_RECOVERY_WRITER_PATH. It is given the folder, the home path and an index into
 * recoveryCrashStates.
 */
#include "RecoveryCaptures.h"

#include <persistence/RecoveryFolder.h>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

namespace Ferrowind::Testing {
namespace {

namespace fs = std::filesystem;

/// Which known capture a restored one is exactly, pixels and edits; none when it is none of them.
std::optional<size_t> knownStateOf(const RestoredCapture& restored, const std::vector<KnownCapture>& states,
                                   const std::vector<std::vector<QImage>>& pixels) {
    // Metadata and decoded pixels must both match the same state, and the index of the first such
    // state is returned.
    const std::vector<QImage> restoredPixels = pixelsOf(restored.screenshot);
    for (size_t index = 0; index < states.size(); ++index) {
        if (restored.metadata == states[index].metadata && restoredPixels == pixels[index]) {
            return index;
        }
    }
    return std::nullopt;
}

TEST(RecoveryFolderCrashTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewCopyWhole) {
    QTemporaryDir home;
    const fs::path folderPath = fs::path(home.path().toStdString()) / "LastCapture";
    std::vector<KnownCapture> states;
    std::vector<std::vector<QImage>> pixels;
    for (const auto& [variant, revision] : recoveryCrashStates) {
        states.push_back(knownCapture(variant, revision, crashPartWidth, crashPartHeight));
        // Pixels are decoded once up front rather than after every kill.
        pixels.push_back(pixelsOf(states.back().screenshot));
    }
    RecoveryFolder folder(folderPath, home.path());
    // A complete copy exists from the start, so "no copy" is never a right answer.
    ASSERT_TRUE(folder.save(states[0].screenshot, states[0].metadata));

    // A fixed seed repeats the same choice of captures and kill delays on every run.
    std::mt19937 random(20261214);
    std::set<size_t> seen;
    constexpr int kills = 50;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(kill);
        QProcess writer;
        writer.start(FERROWIND_RECOVERY_WRITER_PATH,
                     {QString::fromStdString(folderPath.string()), home.path(),
                      QString::number(random() % states.size())});
        // Output from the writer marks that it has started, and the kill comes between 0 and 150
        // ms after that.
        ASSERT_TRUE(writer.waitForReadyRead(10000)) << writer.readAllStandardError().toStdString();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 150'000));
        ASSERT_EQ(::kill(pid_t(writer.processId()), SIGKILL), 0);
        writer.waitForFinished();
        // CrashExit confirms that the signal ended the writer rather than a normal exit.
        EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit) << writer.readAllStandardError().toStdString();

        const auto restored = folder.restore();
        ASSERT_TRUE(restored) << restored.error().text();
        ASSERT_TRUE(*restored) << "a complete copy was always on disk";
        const std::optional<size_t> state = knownStateOf(**restored, states, pixels);
        ASSERT_TRUE(state) << "a copy that mixes two captures";
        seen.insert(*state);
        // Restoring pruned what the killed write left: the kept originals and the metadata remain.
        std::set<std::string> entries;
        for (const auto& entry : fs::directory_iterator(folderPath)) {
            entries.insert(entry.path().filename().string());
        }
        EXPECT_EQ(entries, (std::set<std::string>{"Capture.json",
                                                  RecoveryFolder::originalsName((*restored)->metadata.id)}));
    }
    // At least three of the five states must show up across the 50 kills, which shows that some
    // kills landed after a save had completed.
    EXPECT_GE(seen.size(), 3u) << "the writer got far enough to change the copy";
}

} // namespace
} // namespace Ferrowind::Testing
