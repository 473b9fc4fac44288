/*
 * Checks how a start asks an already running program over a local socket in a temporary runtime
 * directory, and what it does when the answer is accepted, refused, missing or when nobody runs.
 * Each listener answers only while the test thread processes Qt events, so the fixture asks from a
 * second thread via std::async and pumps this thread's events until the answer arrives. Several
 * tests occupy the socket path with strangers or a listener that never accepts, to show that a
 * socket file alone is no running program. Raw byte tests pin the wire form: one request line,
 * answered with "accepted\n" or "refused <reason>\n".
 */
#include <app/shell/SingleInstance.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Ferrowind {
namespace {

using namespace std::chrono_literals;
using Kind = SingleInstance::Answer::Kind;

/// Generous for answers that come, short for those that never will.
constexpr SingleInstance::Timeouts patient{5000ms, 5000ms};
// Used where no answer will ever come, so those cases end in well under a second instead of the
// five seconds `patient` allows.
constexpr SingleInstance::Timeouts impatient{400ms, 300ms};

class SingleInstanceTest : public testing::Test {
protected:
    // An ASSERT in SetUp ends the test early; without a valid directory every socket path below
    // would point nowhere.
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid()); }

    /// Asks from another thread, as a later start would, while this thread runs the listener's events.
    SingleInstance::Answer askWhileServing(SingleInstance::Timeouts timeouts,
                                           InstanceRequest request = InstanceRequest::show) {
        // The lambda captures the fixture by reference; the loop below does not return until the
        // future is ready, so the fixture outlives the task.
        std::future<SingleInstance::Answer> answer = std::async(
            std::launch::async, [&] { return SingleInstance(m_runtime.path(), timeouts).ask(request); });
        // Without processEvents here the listener on this thread would never accept, and the ask
        // would end as noAnswer rather than accepted.
        while (answer.wait_for(5ms) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        return answer.get();
    }

    // Asks a throwaway SingleInstance on the same runtime directory for its socket path.
    QString socketPath() const { return SingleInstance(m_runtime.path()).socketPath(); }

    /// Writes `bytes` as a stranger on the socket would and returns what came back before the running
    /// program hung up.
    QByteArray sendRaw(const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        socket.write(bytes);
        QByteArray received;
        // Reads while waiting because the answer can arrive before the hang-up; the readAll after
        // the loop collects anything buffered after the last check.
        serveUntil(
            [&] {
                received += socket.readAll();
                return socket.state() == QLocalSocket::UnconnectedState;
            },
            5000ms);
        return received + socket.readAll();
    }

    /// Runs this thread's events until `done` holds or `limit` passes; whether it held.
    template <typename Condition> static bool serveUntil(Condition done, std::chrono::milliseconds limit) {
        QElapsedTimer timer;
        timer.start();
        // Each round runs events for at most 5 ms; done() is checked again on return so the caller
        // learns whether the condition held, not merely that time ran out.
        while (!done() && timer.elapsed() < limit.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }

    QTemporaryDir m_runtime;
};

/// A handler that accepts every request and counts the requests to show.
SingleInstance::Handler showing(int& shown) {
    // `shown` is captured by reference, so the caller's counter must outlive the listener that
    // keeps this handler.
    return [&shown](InstanceRequest request) -> std::optional<QString> {
        if (request == InstanceRequest::show) {
            ++shown;
        }
        return std::nullopt;
    };
}

/// A listening socket on `path` that never accepts, as a hung program's is: connections wait in its backlog.
class NeverAcceptingListener {
public:
    // `address` is zero-initialised, so the copied name stays NUL-terminated; a failed bind or
    // listen leaves m_listening false.
    explicit NeverAcceptingListener(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::copy(name.begin(), name.end(), address.sun_path);
        m_listening = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_fd, 16) == 0;
    }
    // Closing the descriptor does not unlink the socket file, which is how the next test gets a
    // file left behind by an ended program.
    ~NeverAcceptingListener() { ::close(m_fd); }
    NeverAcceptingListener(const NeverAcceptingListener&) = delete;
    NeverAcceptingListener& operator=(const NeverAcceptingListener&) = delete;

    bool isListening() const { return m_listening; }

private:
    int m_fd;
    bool m_listening = false;
};

// The handler runs on this thread only while events are served, so the count is awaited separately
// from each answer.
TEST_F(SingleInstanceTest, TheRunningProgramAcknowledgesAndShowsItself) {
    SingleInstance running(m_runtime.path(), patient);
    int shown = 0;
    ASSERT_TRUE(running.listen(showing(shown)));
    EXPECT_EQ(askWhileServing(patient).kind, Kind::accepted);
    EXPECT_TRUE(serveUntil([&] { return shown == 1; }, 5000ms));
    EXPECT_EQ(askWhileServing(patient).kind, Kind::accepted) << "every later start is answered";
    EXPECT_TRUE(serveUntil([&] { return shown == 2; }, 5000ms));
}

TEST_F(SingleInstanceTest, WithNobodyListeningAStartRunsAndMakesTheSocketItsOwn) {
    // No socket file exists yet, so the first ask reports noneRunning.
    EXPECT_EQ(askWhileServing(impatient).kind, Kind::noneRunning);
    {
        // A program that ended without removing its socket left the file behind.
        NeverAcceptingListener ended(socketPath());
        ASSERT_TRUE(ended.isListening());
    }
    // The file remains with no listener behind it; the ask must still report noneRunning and a
    // later listen must succeed over it.
    ASSERT_TRUE(QFile::exists(socketPath()));
    EXPECT_EQ(askWhileServing(impatient).kind, Kind::noneRunning);
    SingleInstance next(m_runtime.path(), patient);
    int shown = 0;
    EXPECT_TRUE(next.listen(showing(shown)));
    EXPECT_EQ(askWhileServing(patient).kind, Kind::accepted);
}

TEST_F(SingleInstanceTest, StrangersOnTheSocketAreNoRunningProgramAndAreTakenOver) {
    const struct Case {
        const char* name;
        std::function<std::shared_ptr<void>(const QString& path)> occupy;
    } cases[] = {
        {"a listener that never accepts",
         [](const QString& path) { return std::make_shared<NeverAcceptingListener>(path); }},
        {"a stranger that hangs up at once",
         [](const QString& path) {
             auto server = std::make_shared<QLocalServer>();
             server->listen(path);
             // The server itself is the connection's context object, so the slot goes away
             // together with the server when the case's occupant is released.
             QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [raw = server.get()] {
                 while (QLocalSocket* socket = raw->nextPendingConnection()) {
                     socket->disconnectFromServer();
                 }
             });
             return server;
         }},
        {"a stranger that accepts and keeps silent",
         [](const QString& path) {
             auto server = std::make_shared<QLocalServer>();
             server->listen(path);
             return server;
         }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Removes the socket file left by the previous case's occupant before a new one takes the
        // path.
        QLocalServer::removeServer(socketPath());
        // Held as shared_ptr<void> so occupants of different types fit one case type; each is
        // released at the end of its iteration.
        const std::shared_ptr<void> occupant = testCase.occupy(socketPath());
        // Nobody holds the lock, so nothing that listens there is a running program: the start runs at once,
        // without waiting for an answer.
        SingleInstance started(m_runtime.path(), patient);
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(started.ask(InstanceRequest::show).kind, Kind::noneRunning);
        // Under `patient` timeouts of 5000 ms, finishing within 3000 ms shows the start did not
        // wait for the occupant to answer.
        EXPECT_LT(waited.elapsed(), 3000);
        int shown = 0;
        // Listening must succeed although the stranger still sits on the path.
        ASSERT_TRUE(started.listen(showing(shown)));
        EXPECT_EQ(askWhileServing(patient).kind, Kind::accepted);
        EXPECT_TRUE(serveUntil([&] { return shown == 1; }, 5000ms));
    }
}

TEST_F(SingleInstanceTest, ARunningProgramThatDoesNotAnswerIsNeverJoinedByASecond) {
    const struct Case {
        const char* name;
        bool listening; ///< else it holds the lock and has not listened yet
    } cases[] = {
        {"stopped while listening", true},
        {"stopped before it listens", false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SingleInstance running(m_runtime.path(), patient);
        if (testCase.listening) {
            // A handler returning nullopt accepts every request.
            ASSERT_TRUE(running.listen([](InstanceRequest) { return std::nullopt; }));
        } else {
            // An ask that finds nobody leaves `running` holding the instance without listening
            // yet.
            ASSERT_EQ(running.ask(InstanceRequest::show).kind, Kind::noneRunning);
        }
        // This thread runs no events while the start asks, as a stopped program runs none.
        const SingleInstance::Answer answer =
            std::async(std::launch::async, [&] {
                return SingleInstance(m_runtime.path(), impatient).ask(InstanceRequest::show);
            }).get();
        EXPECT_EQ(answer.kind, Kind::noAnswer);
        // The listener lives in this same process, so its reported process id is getpid(); without
        // a listener the reason has no process id.
        const std::string expected =
            testCase.listening ? "the running Ferrowind (process " + std::to_string(::getpid()) + ")"
                               : "the running Ferrowind did not answer";
        EXPECT_TRUE(answer.reason.toStdString().starts_with(expected)) << answer.reason.toStdString();
        EXPECT_TRUE(answer.reason.contains("did not answer within 1 second; it may be stopped or too busy"))
            << answer.reason.toStdString();
        // After a missed answer the second program still must not be able to listen.
        EXPECT_FALSE(SingleInstance(m_runtime.path(), patient).listen([](InstanceRequest) {
            return std::nullopt;
        })) << "a second program listens";
    }
}

TEST_F(SingleInstanceTest, AStartWhileTheRunningProgramEndsRunsOnceItHasEnded) {
    // Held in a unique_ptr so it can be destroyed midway through the test.
    auto running = std::make_unique<SingleInstance>(m_runtime.path(), patient);
    ASSERT_EQ(running->ask(InstanceRequest::show).kind, Kind::noneRunning);
    std::future<SingleInstance::Answer> answer = std::async(std::launch::async, [&] {
        return SingleInstance(m_runtime.path(), patient).ask(InstanceRequest::show);
    });
    // The second start blocks for at least these 300 ms while `running` exists; reset() then
    // releases it and the start ends as noneRunning.
    EXPECT_EQ(answer.wait_for(300ms), std::future_status::timeout) << "the start waits while it runs";
    running.reset();
    EXPECT_EQ(answer.get().kind, Kind::noneRunning);
}

TEST_F(SingleInstanceTest, IncompleteRequestsAreDroppedAndCompleteOnesStillAnswered) {
    // Long enough for the piecewise request below to arrive in time on a busy machine.
    SingleInstance running(m_runtime.path(), {5000ms, 1000ms});
    int shown = 0;
    ASSERT_TRUE(running.listen(showing(shown)));
    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int index = 0; index < 40; ++index) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(socketPath());
        // Odd indices send "sh", even ones send nothing; none of the 40 connections ever completes
        // a request.
        socket->write(index % 2 ? "sh" : "");
        held.push_back(std::move(socket));
    }
    const auto allDropped = [&] {
        return std::all_of(held.begin(), held.end(), [](const std::unique_ptr<QLocalSocket>& socket) {
            return socket->state() == QLocalSocket::UnconnectedState;
        });
    };
    EXPECT_TRUE(serveUntil(allDropped, 5000ms)) << "held connections are closed by the running program";
    EXPECT_EQ(shown, 0);

    // A request that arrives in pieces within the time allowed is answered.
    QLocalSocket slow;
    slow.connectToServer(socketPath());
    slow.write("sh");
    // A condition that never holds just serves events for 100 ms, so the request arrives in two
    // pieces.
    serveUntil([] { return false; }, 100ms);
    slow.write("ow\n");
    // Nine bytes is the length of "accepted\n".
    EXPECT_TRUE(serveUntil([&] { return slow.bytesAvailable() >= 9; }, 3000ms));
    EXPECT_EQ(slow.readAll(), QByteArray("accepted\n"));
    EXPECT_TRUE(serveUntil([&] { return shown == 1; }, 3000ms));
    EXPECT_EQ(askWhileServing(patient).kind, Kind::accepted);
}

TEST_F(SingleInstanceTest, EveryRequestReachesTheHandlerAndItsRefusalReachesTheCaller) {
    SingleInstance running(m_runtime.path(), patient);
    std::vector<InstanceRequest> handled;
    ASSERT_TRUE(running.listen([&](InstanceRequest request) -> std::optional<QString> {
        handled.push_back(request);
        if (request == InstanceRequest::finish) {
            // The reason spans two lines; the caller receives them joined by a space, since an
            // answer is a single line.
            return QStringLiteral("no capture is running\nand a second line");
        }
        return std::nullopt;
    }));
    // Asks each named request in turn, so the handler must see every entry of the table exactly
    // once.
    for (const auto& [request, name] : instanceRequestNames) {
        SCOPED_TRACE(std::string(name));
        const SingleInstance::Answer answer = askWhileServing(patient, request);
        if (request == InstanceRequest::finish) {
            EXPECT_EQ(answer.kind, Kind::refused);
            EXPECT_EQ(answer.reason, QStringLiteral("no capture is running and a second line"))
                << "a reason is one line";
        } else {
            EXPECT_EQ(answer.kind, Kind::accepted);
        }
        ASSERT_FALSE(handled.empty());
        EXPECT_EQ(handled.back(), request);
    }
    EXPECT_EQ(handled.size(), instanceRequestNames.size());
}

TEST_F(SingleInstanceTest, OnlyTheExactWordsOfARequestAreUnderstood) {
    SingleInstance running(m_runtime.path(), patient);
    int handled = 0;
    ASSERT_TRUE(running.listen([&](InstanceRequest) -> std::optional<QString> {
        ++handled;
        return std::nullopt;
    }));
    const struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray answer;
    } cases[] = {
        {"an unknown word", "quit\n", "refused unknown request\n"},
        {"a known word in capitals", "SHOW\n", "refused unknown request\n"},
        {"a known word with a space", "show \n", "refused unknown request\n"},
        {"a known word with a carriage return", "show\r\n", "refused unknown request\n"},
        {"a command line's words", "capture area\n", "refused unknown request\n"},
        {"a known word with a null byte", QByteArray("show\0x\n", 7), "refused unknown request\n"},
        {"an empty line", "\n", "refused unknown request\n"},
        {"a line as long as a request may be", QByteArray(SingleInstance::maximumRequestSize - 1, 'a') + '\n',
         "refused unknown request\n"},
        {"more than a request holds, without a line end", QByteArray(SingleInstance::maximumRequestSize, 's'),
         "refused request too long\n"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(sendRaw(testCase.bytes), testCase.answer);
    }
    // A sender still writing when the program hangs up may see its connection reset before the answer.
    const QByteArray flood = sendRaw(QByteArray(1 << 20, '\xff'));
    EXPECT_TRUE(flood.isEmpty() || flood == "refused request too long\n") << flood.toStdString();
    EXPECT_EQ(handled, 0);
    // Whatever follows a complete request is left unread, and the request is answered.
    EXPECT_EQ(sendRaw("cancel\nshow\nshow\n"), QByteArray("accepted\n"));
    EXPECT_EQ(handled, 1);
}

} // namespace
} // namespace Ferrowind
