// Writes recovery copies of known captures into a folder, one after another, until it is killed: the other
// side of the test that kills it at random moments and then reads the folder back.
//
//     ferrowind-recovery-writer FOLDER PART-FOLDER FIRST-STATE

#include "RecoveryCaptures.h"

#include <capture/CapturePartDirectory.h>
#include <capture/PngCodec.h>
#include <persistence/RecoveryFolder.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Ferrowind;
using namespace Ferrowind::Testing;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER PART-FOLDER FIRST-STATE\n", argv[0]);
        return 2;
    }
    const QString partParent = QString::fromLocal8Bit(argv[2]);
    auto partFolder = CapturePartDirectory::create(partParent);
    if (!partFolder) {
        std::fprintf(stderr, "%s\n", partFolder.error().explained().c_str());
        return 1;
    }
    std::vector<KnownCapture> states;
    for (const auto& [variant, revision] : recoveryCrashStates) {
        KnownCapture capture = knownCapture(variant, revision, crashPartWidth, crashPartHeight);
        // Some captures hold their parts as files, as a finished capture does: those are copied.
        // They are the test's input, written plainly: the writes under test are those of the loop below.
        if (variant % 2 == 1) {
            for (CapturedPart& part : capture.screenshot.parts) {
                const QString path =
                    QStringLiteral("%1/%2.png").arg((*partFolder)->path()).arg(quintptr(&part));
                const auto png = PngCodec::encode(std::get<CapturedPart::Image>(part.value).image);
                QFile file(path);
                if (!png || !file.open(QIODevice::WriteOnly) || file.write(*png) != png->size()) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    return 1;
                }
                part = {CapturedPart::File{*partFolder, path}};
            }
        }
        states.push_back(std::move(capture));
    }
    RecoveryFolder folder(argv[1], partParent);
    std::printf("ready\n");
    std::fflush(stdout);
    for (size_t next = std::strtoul(argv[3], nullptr, 10);; ++next) {
        const KnownCapture& state = states[next % states.size()];
        if (auto saved = folder.save(state.screenshot, state.metadata); !saved) {
            std::fprintf(stderr, "%s\n", saved.error().text().c_str());
            return 1;
        }
    }
}
