/*
 * Turns the three quit signals into Qt signals on the main thread. The handler writes each
 * signal's number as one byte into a nonblocking pipe. A QSocketNotifier on the read end wakes the
 * event loop, and readPending drains the pipe, emitting received once per byte. install refuses
 * while signalPipe is set, and the destructor restores default handling before clearing it.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Ferrowind {

namespace {

constexpr std::array quitSignals{SIGTERM, SIGINT, SIGHUP};

/// The pipe's write end, read by the handler; -1 while no object is installed.
volatile sig_atomic_t signalPipe = -1;

void onQuitSignal(int signalNumber) {
    // write may change errno, so it is restored afterwards to leave the interrupted code's errno
    // as it was.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to quit; losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : quitSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

} // namespace

std::unique_ptr<QuitSignals> QuitSignals::install(std::string* whyNot, QObject* parent) {
    std::array<int, 2> ends{};
    // O_NONBLOCK keeps the handler from blocking on a full pipe, and it lets readPending's loop
    // stop once the pipe is empty.
    if (signalPipe != -1 || ::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        if (whyNot) {
            *whyNot = signalPipe != -1 ? "The signals are already caught." : std::strerror(errno);
        }
        return nullptr;
    }
    std::unique_ptr<QuitSignals> installed(new QuitSignals(ends[0], ends[1], parent));
    // This is set before the handler goes in, so a signal that arrives at once already has a pipe
    // to write to.
    signalPipe = ends[1];
    setHandler(onQuitSignal);
    return installed;
}

QuitSignals::QuitSignals(int readEnd, int writeEnd, QObject* parent)
    : QObject(parent), m_readEnd(readEnd), m_writeEnd(writeEnd),
      m_notifier(new QSocketNotifier(readEnd, QSocketNotifier::Read, this)) {
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPending);
}

QuitSignals::~QuitSignals() {
    // Default handling returns before the descriptors close, so the handler never writes to a
    // closed or reused descriptor.
    setHandler(SIG_DFL);
    signalPipe = -1;
    ::close(m_readEnd);
    ::close(m_writeEnd);
}

void QuitSignals::readPending() {
    unsigned char byte = 0;
    while (::read(m_readEnd, &byte, 1) == 1) {
        emit received(byte);
    }
}

} // namespace Ferrowind
