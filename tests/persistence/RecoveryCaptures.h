#pragma once

#include <capture/CapturedScreenshot.h>
#include <persistence/CaptureRecoveryMetadata.h>

#include <QImage>
#include <QUuid>

#include <utility>
#include <vector>

namespace Ferrowind::Testing {

/// Pixels that differ every fourth row and every sixteenth column and from one seed to the next, so that a
/// part read back from the wrong file or a mixed copy never compares equal.
QImage patternImage(int width, int height, int seed);

/// One of a few known captures of the recovery tests, with its parts in memory.
struct KnownCapture {
    CapturedScreenshot screenshot;
    CaptureRecoveryMetadata metadata;
};

/// Capture `variant` (its own id, parts and pixels) with edits, history and corrections over several parts;
/// `revision` changes only the edits, as further editing of the same capture would.
KnownCapture knownCapture(int variant, int revision, int width = 240, int height = 900, int parts = 3);

/// The captures the crash test's writer cycles through, as (variant, revision), and the size of their parts.
inline constexpr std::pair<int, int> recoveryCrashStates[] = {{1, 0}, {1, 1}, {2, 0}, {3, 0}, {2, 1}};
inline constexpr int crashPartWidth = 320;
inline constexpr int crashPartHeight = 1200;

/// The parts' pixels, decoded; empty images for parts that cannot be read.
std::vector<QImage> pixelsOf(const CapturedScreenshot& screenshot);

} // namespace Ferrowind::Testing
