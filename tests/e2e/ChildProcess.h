#pragma once

#include <common/Expected.h>

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace Ferrowind::Testing {

/// A program the tests start and always end: by its process id when this object goes, and by the system
/// when the test process dies first.
class ChildProcess {
public:
    struct Options {
        /// Added to (or replacing in) this process's environment, "NAME=value".
        std::vector<std::string> environment;
        /// Whether the program's standard output can be read with `readLine`.
        bool readsOutput = false;
        /// Whether the program's standard error can be read with `readLine` (instead of its output).
        bool readsErrors = false;
        /// A pipe whose write end the program gets as file descriptor 3 (Xvfb's -displayfd 3).
        bool passesPipeAsFd3 = false;
    };

    /// Starts `command` (the program's path or name first).
    static Expected<ChildProcess, std::string> start(const std::vector<std::string>& command,
                                                     const Options& options);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    /// Ends the program: SIGTERM, and SIGKILL when it has not ended a few seconds later.
    ~ChildProcess();

    pid_t pid() const { return m_pid; }
    bool isRunning();
    /// How the program ended, as `waitpid` tells it (WIFEXITED, WEXITSTATUS); none while it runs.
    std::optional<int> waitStatus() const { return m_waitStatus; }
    /// The next line the program wrote (standard output or error, or the fd 3 pipe), without its line end;
    /// absent when none came within `timeout` (stretched as `waitUntil` stretches it) or the program closed
    /// it.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    void stop();

private:
    ChildProcess(pid_t pid, int readEnd) : m_pid(pid), m_readEnd(readEnd) {}

    pid_t m_pid = -1;
    int m_readEnd = -1;
    std::string m_buffered;
    std::optional<int> m_waitStatus;
};

} // namespace Ferrowind::Testing
