/*
 * Starts a program with fork and execvpe, in a process group of its own, and owns it until it
 * ends. One pipe can carry its standard output, standard error or file descriptor 3 back to this
 * process. `readLine` buffers what arrives on the read end and hands it out a line at a time.
 * `isRunning` reaps the child with `waitpid` and keeps its status. `stop`, which the destructor
 * and move assignment also call, closes the pipe, sends SIGTERM and then SIGKILL after five
 * seconds. A moved-from object holds -1 for both the process id and the read end, so it ends
 * nothing.
 */
#include "ChildProcess.h"
#include "WaitUntil.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <utility>

extern char** environ;

namespace Ferrowind::Testing {

namespace {

/// This process's environment with the given entries added or replaced.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& changes) {
    // Keyed by the text before the first '=', so a later entry replaces an earlier one of the same
    // name and the changes override what is inherited. For example, an inherited "HOME=/root" and
    // a change "HOME=/tmp/x" leave only "HOME=/tmp/x". An entry without '=' is keyed by its whole
    // text. The result comes out sorted by name.
    std::map<std::string, std::string> entries;
    auto add = [&entries](const std::string& entry) {
        const size_t equals = entry.find('=');
        entries[entry.substr(0, equals)] = entry;
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        add(*entry);
    }
    for (const std::string& entry : changes) {
        add(entry);
    }
    std::vector<std::string> result;
    for (auto& [name, entry] : entries) {
        result.push_back(std::move(entry));
    }
    return result;
}

// The pointers point into `strings`, so that vector must stay unchanged while they are used; the
// trailing null ends the list as execvpe requires.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& string : strings) {
        pointers.push_back(string.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

Expected<ChildProcess, std::string> ChildProcess::start(const std::vector<std::string>& command,
                                                        const Options& options) {
    int pipeEnds[2] = {-1, -1};
    // One pipe serves whichever stream is chosen; O_CLOEXEC keeps both ends from passing through
    // the child's exec unless one is moved onto the target descriptor.
    const bool piped = options.readsOutput || options.readsErrors || options.passesPipeAsFd3;
    if (piped && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return unexpected(std::string("pipe: ") + std::strerror(errno));
    }
    // Everything the child needs is made before it forks: after that it may only make system calls.
    std::vector<std::string> arguments = command;
    std::vector<std::string> environment = mergedEnvironment(options.environment);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    const pid_t parent = getpid();
    // Standard error wins over standard output, which wins over descriptor 3 when more than one
    // option is set.
    const int target = options.readsErrors ? STDERR_FILENO : options.readsOutput ? STDOUT_FILENO : 3;

    const pid_t pid = fork();
    if (pid == 0) {
        // Ended with the test even when the test crashes, so that nothing outlives it holding its output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would ever come, so the
        // child gives up at once.
        if (getppid() != parent) {
            _exit(127);
        }
        setpgid(0, 0); // a group of its own keeps the terminal's signals away
        if (piped) {
            // When the write end already has the target's number, dup2 would do nothing and
            // close-on-exec would stay set, so the flag is cleared instead. A descriptor made by
            // dup2 does not carry the flag.
            if (pipeEnds[1] == target) {
                fcntl(target, F_SETFD, 0);
            } else {
                dup2(pipeEnds[1], target);
            }
        }
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when exec failed; 127 is the status a shell uses for a command it cannot
        // run.
        _exit(127);
    }
    if (piped) {
        // Without this close the read end would never see end of file, because this process would
        // still hold a write end.
        close(pipeEnds[1]);
    }
    if (pid < 0) {
        if (piped) {
            close(pipeEnds[0]);
        }
        return unexpected("Can’t start " + command.front() + ": " + std::strerror(errno));
    }
    return ChildProcess(pid, piped ? pipeEnds[0] : -1);
}

// The source keeps -1 in both fields, so its destructor neither signals nor closes anything.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_readEnd(std::exchange(other.m_readEnd, -1)),
      m_buffered(std::move(other.m_buffered)), m_waitStatus(other.m_waitStatus) {}

// Ends whatever program this object held before it takes over the other's.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        stop();
        m_pid = std::exchange(other.m_pid, -1);
        m_readEnd = std::exchange(other.m_readEnd, -1);
        m_buffered = std::move(other.m_buffered);
        m_waitStatus = other.m_waitStatus;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::isRunning() {
    if (m_pid <= 0) {
        return false;
    }
    int status = 0;
    // A result other than the child's own id, such as 0 while it runs or -1 on error, counts as
    // running. After reaping, the id is cleared so that `stop` signals nothing.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        m_waitStatus = status;
        return false;
    }
    return true;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    // Lines already buffered are returned first. When poll times out or is interrupted, the loop
    // checks the deadline again. A read of zero at end of file returns nothing, and any
    // unterminated rest in the buffer is never handed out.
    const auto deadline = std::chrono::steady_clock::now() + underLoad(timeout);
    while (m_readEnd >= 0) {
        if (const size_t end = m_buffered.find('\n'); end != std::string::npos) {
            std::string line = m_buffered.substr(0, end);
            m_buffered.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd readable{m_readEnd, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char chunk[256];
        const ssize_t count = read(m_readEnd, chunk, sizeof chunk);
        if (count <= 0) {
            return std::nullopt;
        }
        m_buffered.append(chunk, static_cast<size_t>(count));
    }
    return std::nullopt;
}

void ChildProcess::stop() {
    // Closing the read end first means a child blocked on writing to a full pipe is not stuck
    // while it is asked to end.
    if (m_readEnd >= 0) {
        close(m_readEnd);
        m_readEnd = -1;
    }
    if (m_pid <= 0) {
        return;
    }
    kill(m_pid, SIGTERM);
    // `isRunning` reaps the child as soon as it exits, so the wait status is kept on this path;
    // after SIGKILL it is not.
    if (!waitUntil([this] { return !isRunning(); }, std::chrono::seconds(5))) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

} // namespace Ferrowind::Testing
