/*
 * Checks CommandLine::parse against a table of command lines, then checks that the help and
 * version texts agree with the table of instance requests. Each line is split on spaces behind a
 * program name and parsed; a request must match, and a usage error must mention the offending
 * words on a single line. The second test walks instanceRequestNames, so every request is listed
 * in the help and its command words parse back to it.
 */
#include <app/shell/CommandLine.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace Ferrowind {
namespace {

using Action = CommandLine::Action;

// Prepends a program name, since parse receives an argument list whose first word is the program.
// An empty line adds nothing, because splitting "" would give one empty word; the "" case
// therefore tests no arguments at all.
QStringList arguments(const QString& line) {
    QStringList words{QStringLiteral("ferrowind")};
    if (!line.isEmpty()) {
        words += line.split(QLatin1Char(' '));
    }
    return words;
}

TEST(CommandLineTest, EveryCommandIsItsRequestAndAnythingElseIsOneLineThatSaysWhatIsWrong) {
    const struct Case {
        const char* line;
        Action action;
        // Defaults to show and an empty mention, which every text contains, so help and version
        // rows need only two fields.
        InstanceRequest request = InstanceRequest::show;
        /// For usage errors, words the line names.
        const char* mentions = "";
    } cases[] = {
        {"", Action::request, InstanceRequest::show},
        {"show", Action::request, InstanceRequest::show},
        {"capture area", Action::request, InstanceRequest::captureArea},
        {"capture scrolling", Action::request, InstanceRequest::captureScrolling},
        {"capture window", Action::request, InstanceRequest::captureWindow},
        {"capture display", Action::request, InstanceRequest::captureDisplay},
        {"capture last-area", Action::request, InstanceRequest::captureLastArea},
        {"auto-scroll", Action::request, InstanceRequest::autoScroll},
        {"finish", Action::request, InstanceRequest::finish},
        {"cancel", Action::request, InstanceRequest::cancel},
        {"--help", Action::help},
        {"-h", Action::help},
        {"capture area --help", Action::help},
        {"--version", Action::version},
        {"-v", Action::version},
        // Unknown words, missing and extra arguments.
        {"capture", Action::usageError, InstanceRequest::show,
         "area, scrolling, window, display or last-area"},
        {"capture screen", Action::usageError, InstanceRequest::show, "“screen”"},
        {"capture Area", Action::usageError, InstanceRequest::show, "“Area”"},
        {"capture last area", Action::usageError, InstanceRequest::show, "“last”"},
        {"capture-area", Action::usageError, InstanceRequest::show, "unknown command “capture-area”"},
        {"area", Action::usageError, InstanceRequest::show, "unknown command “area”"},
        {"Show", Action::usageError, InstanceRequest::show, "unknown command “Show”"},
        {"quit", Action::usageError, InstanceRequest::show, "unknown command “quit”"},
        {"show now", Action::usageError, InstanceRequest::show, "“show” takes nothing more"},
        {"finish finish", Action::usageError, InstanceRequest::show, "“finish” takes nothing more"},
        {"capture area display", Action::usageError, InstanceRequest::show, "“display”"},
        {"--capture", Action::usageError, InstanceRequest::show, "capture"},
        {"-x show", Action::usageError, InstanceRequest::show, "x"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.line);
        const CommandLine parsed = CommandLine::parse(arguments(QString::fromUtf8(testCase.line)));
        // An ASSERT here ends the whole test at the first wrong action, printing the parsed text.
        ASSERT_EQ(parsed.action, testCase.action) << parsed.text.toStdString();
        switch (testCase.action) {
        case Action::request:
            EXPECT_EQ(parsed.request, testCase.request);
            break;
        case Action::usageError:
            EXPECT_TRUE(parsed.text.contains(QString::fromUtf8(testCase.mentions)))
                << parsed.text.toStdString();
            // Usage errors must fit on one line.
            EXPECT_FALSE(parsed.text.contains(QLatin1Char('\n'))) << "one line";
            break;
        case Action::help:
        case Action::version:
            break;
        }
    }
}

TEST(CommandLineTest, HelpNamesEveryCommandAndVersionTheProgram) {
    const QString help = CommandLine::parse(arguments(QStringLiteral("--help"))).text;
    // Every known request is walked, so a request added to the table without help text or command
    // words fails here.
    for (const auto& [request, name] : instanceRequestNames) {
        SCOPED_TRACE(std::string(name));
        ASSERT_FALSE(commandWords(request).isEmpty());
        // Two leading spaces and a trailing space: each command appears indented and followed by
        // more text, for example "  capture area ".
        EXPECT_TRUE(help.contains(QStringLiteral("  ") + commandWords(request) + QLatin1Char(' ')));
        // Every command's words parse back to its request.
        EXPECT_EQ(CommandLine::parse(arguments(commandWords(request))).request, request);
    }
    EXPECT_TRUE(help.contains(QStringLiteral("--version")));
    const QString version = CommandLine::parse(arguments(QStringLiteral("--version"))).text;
    // Unlike a usage error, the version text ends with a newline: the application name, a space,
    // the version.
    EXPECT_EQ(version, QCoreApplication::applicationName() + QLatin1Char(' ') +
                           QCoreApplication::applicationVersion() + QLatin1Char('\n'));
}

} // namespace
} // namespace Ferrowind
