/*
 * Launches the program's probe build in a test X session, with its own home, runtime and temporary
 * directories. It then talks to the program over a Unix socket in that home. ask sends one request
 * line and collects the reply until the connection closes or goes quiet, splitting it into lines.
 * value, rect and point parse "key rest" lines from such a reply. The constructor waits until a
 * phase request gets any answer and stores that result in m_answering.
 */
#include "AppProbe.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <sstream>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Ferrowind::Testing {

namespace {

using namespace std::chrono_literals;

/// How long one answer may take: the program answers between its other work, which a loaded machine slows.
constexpr int answerTimeoutMilliseconds = 20000;

} // namespace

AppProbe::AppProbe(XServerSession& session, Options options) {
    // Without a valid temporary home nothing is launched.
    if (!m_home.isValid()) {
        return;
    }
    const QString runtime = m_home.filePath("runtime");
    // The runtime directory is made readable only by its owner, as XDG_RUNTIME_DIR requires.
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    // The program's temporary files (parts, dragged files) stay in the test's home.
    QDir().mkpath(m_home.filePath("tmp"));
    ChildProcess::Options launch;
    // Every XDG location points into the test home, so files the program writes stay there; the
    // suppression file is for the leak sanitiser.
    launch.environment = {"HOME=" + m_home.path().toStdString(),
                          "XDG_CONFIG_HOME=" + m_home.filePath(".config").toStdString(),
                          "XDG_DATA_HOME=" + m_home.filePath(".local/share").toStdString(),
                          "XDG_RUNTIME_DIR=" + runtime.toStdString(),
                          "TMPDIR=" + m_home.filePath("tmp").toStdString(),
                          "QT_QPA_PLATFORM=xcb",
                          "FERROWIND_PLATFORM=x11",
                          "LSAN_OPTIONS=suppressions=" FERROWIND_QT_XCB_LEAKS};
    launch.environment.insert(launch.environment.end(), options.environment.begin(),
                              options.environment.end());
    // The program is told the socket path that ask later connects to.
    std::vector<std::string> command{FERROWIND_APP_PROBE_PATH, "--socket", socketPath()};
    if (options.partHeight) {
        command.insert(command.end(), {"--part-height", std::to_string(*options.partHeight)});
    }
    if (!session.launch(command, launch)) {
        return;
    }
    // Any non-empty reply to phase shows the program is answering; this waits at most 30 seconds.
    m_answering = waitUntil([&] { return !ask("phase").empty(); }, 30s);
}

std::string AppProbe::socketPath() const {
    return m_home.filePath("probe.socket").toStdString();
}

std::vector<std::string> AppProbe::ask(const std::string& request) const {
    const std::string path = socketPath();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    std::string received;
    const std::string line = request + "\n";
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, line.data(), line.size()) == ssize_t(line.size())) {
        pollfd readable{fd, POLLIN, 0};
        char buffer[4096];
        // Reading stops when the peer closes (read returns 0), a read fails, or nothing arrives
        // within the timeout; whatever arrived so far is kept.
        while (::poll(&readable, 1, answerTimeoutMilliseconds) > 0) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            received.append(buffer, size_t(count));
        }
    }
    ::close(fd);
    std::vector<std::string> lines;
    std::istringstream stream(received);
    // A last line without a trailing newline is still returned.
    for (std::string each; std::getline(stream, each);) {
        lines.push_back(each);
    }
    return lines;
}

// A line equal to the key gives an empty value. Otherwise the first line starting with the key and
// a space gives the rest of that line, so "size 3 4" under key "size" gives "3 4".
std::optional<std::string> AppProbe::value(const std::vector<std::string>& answer, const std::string& key) {
    for (const std::string& line : answer) {
        if (line == key) {
            return std::string();
        }
        if (line.starts_with(key + " ")) {
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

std::optional<QRectF> AppProbe::rect(const std::vector<std::string>& answer, const std::string& key) {
    const auto text = value(answer, key);
    if (!text) {
        return std::nullopt;
    }
    std::istringstream numbers(*text);
    double x = 0, y = 0, width = 0, height = 0;
    // Needs four numbers in x, y, width, height order; fewer or non-numeric fields give nullopt.
    if (!(numbers >> x >> y >> width >> height)) {
        return std::nullopt;
    }
    return QRectF(x, y, width, height);
}

std::optional<QPoint> AppProbe::point(const std::vector<std::string>& answer, const std::string& key) {
    const auto text = value(answer, key);
    if (!text) {
        return std::nullopt;
    }
    std::istringstream numbers(*text);
    int x = 0, y = 0;
    if (!(numbers >> x >> y)) {
        return std::nullopt;
    }
    return QPoint(x, y);
}

std::string AppProbe::phase() const {
    // An unanswered or unparsable reply gives an empty phase.
    return value(ask("phase"), "phase").value_or("");
}

bool AppProbe::waitForPhase(const std::string& phase, int seconds) const {
    // Asks again until the phase matches or the given number of seconds has passed.
    return waitUntil([&] { return this->phase() == phase; }, std::chrono::seconds(seconds));
}

} // namespace Ferrowind::Testing
