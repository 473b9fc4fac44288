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
using Answer = SingleInstance::Answer;

/// Generous for answers that come, short for those that never will.
constexpr SingleInstance::Timeouts patient{5000ms, 5000ms};
constexpr SingleInstance::Timeouts impatient{400ms, 300ms};

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runtime.isValid()); }

    /// Asks from another thread, as a later start would, while this thread runs the listener's events.
    Answer askWhileServing(SingleInstance::Timeouts timeouts) {
        std::future<Answer> answer = std::async(std::launch::async, [&] {
            return SingleInstance(m_runtime.path(), timeouts).askRunningToShow();
        });
        while (answer.wait_for(5ms) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        return answer.get();
    }

    QString socketPath() const { return SingleInstance(m_runtime.path()).socketPath(); }

    /// Runs this thread's events until `done` holds or `limit` passes; whether it held.
    template <typename Condition> static bool serveUntil(Condition done, std::chrono::milliseconds limit) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limit.count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }

    QTemporaryDir m_runtime;
};

/// A listening socket on `path` that never accepts, as a hung program's is: connections wait in its backlog.
class NeverAcceptingListener {
public:
    explicit NeverAcceptingListener(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::copy(name.begin(), name.end(), address.sun_path);
        m_listening = ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      ::listen(m_fd, 16) == 0;
    }
    ~NeverAcceptingListener() { ::close(m_fd); }
    NeverAcceptingListener(const NeverAcceptingListener&) = delete;
    NeverAcceptingListener& operator=(const NeverAcceptingListener&) = delete;

    bool isListening() const { return m_listening; }

private:
    int m_fd;
    bool m_listening = false;
};

TEST_F(SingleInstanceTest, TheRunningProgramAcknowledgesAndShowsItself) {
    SingleInstance running(m_runtime.path(), patient);
    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));
    EXPECT_EQ(askWhileServing(patient), Answer::shown);
    EXPECT_TRUE(serveUntil([&] { return shown == 1; }, 5000ms));
    EXPECT_EQ(askWhileServing(patient), Answer::shown) << "every later start is answered";
    EXPECT_TRUE(serveUntil([&] { return shown == 2; }, 5000ms));
}

TEST_F(SingleInstanceTest, WithNobodyListeningAStartRunsAndMakesTheSocketItsOwn) {
    EXPECT_EQ(askWhileServing(impatient), Answer::noneRunning);
    {
        // A program that ended without removing its socket left the file behind.
        NeverAcceptingListener ended(socketPath());
        ASSERT_TRUE(ended.isListening());
    }
    ASSERT_TRUE(QFile::exists(socketPath()));
    EXPECT_EQ(askWhileServing(impatient), Answer::noneRunning);
    SingleInstance next(m_runtime.path(), patient);
    EXPECT_TRUE(next.listen([] {}));
    EXPECT_EQ(askWhileServing(patient), Answer::shown);
}

TEST_F(SingleInstanceTest, ListenersThatDoNotAcknowledgeAreReportedAndTakenOver) {
    const struct Case {
        const char* name;
        std::function<std::shared_ptr<void>(const QString& path)> occupy;
    } cases[] = {
        {"a hung program that never accepts",
         [](const QString& path) { return std::make_shared<NeverAcceptingListener>(path); }},
        {"a stranger that hangs up at once",
         [](const QString& path) {
             auto server = std::make_shared<QLocalServer>();
             server->listen(path);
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
        QLocalServer::removeServer(socketPath());
        const std::shared_ptr<void> occupant = testCase.occupy(socketPath());
        testing::internal::CaptureStderr();
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(askWhileServing(impatient), Answer::noAnswer);
        EXPECT_LT(waited.elapsed(), 3000) << "the start does not hang";
        EXPECT_NE(testing::internal::GetCapturedStderr().find("did not answer"), std::string::npos);
        // This start runs and takes the socket over, so later starts reach it.
        SingleInstance started(m_runtime.path(), patient);
        int shown = 0;
        ASSERT_TRUE(started.listen([&] { ++shown; }));
        EXPECT_EQ(askWhileServing(patient), Answer::shown);
        EXPECT_TRUE(serveUntil([&] { return shown == 1; }, 5000ms));
    }
}

TEST_F(SingleInstanceTest, IncompleteRequestsAreDroppedAndCompleteOnesStillAnswered) {
    // Long enough for the piecewise request below to arrive in time on a busy machine.
    SingleInstance running(m_runtime.path(), {5000ms, 1000ms});
    int shown = 0;
    ASSERT_TRUE(running.listen([&] { ++shown; }));
    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int index = 0; index < 40; ++index) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(socketPath());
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
    serveUntil([] { return false; }, 100ms);
    slow.write("ow\n");
    EXPECT_TRUE(serveUntil([&] { return slow.bytesAvailable() >= 6; }, 3000ms));
    EXPECT_EQ(slow.readAll(), QByteArray("shown\n"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(askWhileServing(patient), Answer::shown);
}

} // namespace
} // namespace Ferrowind
