/*
 * Turns the program's arguments into a CommandLine using QCommandLineParser: help or version text,
 * a one-line usage error, or an InstanceRequest for the running program. The `commands` table
 * drives three things: it writes the command list in the help description, it matches the
 * positional words, and `commandWords` uses it to map a request back to what the user would type.
 * Matching compares the leading words with each entry's words split on spaces, taking entries in
 * table order.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <array>

namespace Ferrowind {

namespace {

// One command a user can type: the request it sends, its words, and its line in the help text.
struct Command {
    InstanceRequest request;
    /// The words after the program's name.
    const char* words;
    const char* description;
};

// Table order sets both the help listing and the matching order; the first entry whose words match
// the leading arguments wins. Each request appears once, so `commandWords` finds a single entry.
constexpr std::array commands{
    Command{InstanceRequest::show, "show", "Open the Ferrowind window (the same as no command)"},
    Command{InstanceRequest::captureArea, "capture area", "Select an area and capture it"},
    Command{InstanceRequest::captureScrolling, "capture scrolling",
            "Select an area inside a window and capture it while it scrolls"},
    Command{InstanceRequest::captureWindow, "capture window", "Choose a window and capture it"},
    Command{InstanceRequest::captureDisplay, "capture display", "Capture the display under the pointer"},
    Command{InstanceRequest::captureLastArea, "capture last-area", "Capture the last area again"},
    Command{InstanceRequest::autoScroll, "auto-scroll",
            "Start, pause or resume Auto-scroll in the running scrolling capture"},
    Command{InstanceRequest::finish, "finish", "Finish the running capture"},
    Command{InstanceRequest::cancel, "cancel", "Cancel the running capture"},
};

// The negative field width left-aligns each command in 20 columns. For example, "capture area" (12
// characters) is followed by 8 spaces, then its description.
QString description() {
    QString text = QStringLiteral(
        "Takes still and scrolling screenshots. A command goes to the running Ferrowind; Ferrowind starts "
        "first when it is not running (except for auto-scroll, finish and cancel).\n\nCommands:\n");
    for (const Command& command : commands) {
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(command.words), -20)
                    .arg(QString::fromLatin1(command.description));
    }
    return text;
}

// The request is only a placeholder here; for a usage error the text is what gets printed.
CommandLine usageError(const QString& line) {
    return {CommandLine::Action::usageError, InstanceRequest::show, line};
}

QString quoted(const QString& word) {
    return QStringLiteral("“") + word + QStringLiteral("”");
}

/// The command the positional words name, or the usage error they are.
CommandLine requestFrom(const QStringList& words) {
    // No positional words gives the default CommandLine: a `request` of `show`, the same as typing
    // "show".
    if (words.isEmpty()) {
        return {};
    }
    for (const Command& command : commands) {
        const QStringList expected = QString::fromLatin1(command.words).split(QLatin1Char(' '));
        // `mid` returns at most the expected number of words. A lone "capture" therefore gives
        // ["capture"], which differs from ["capture", "area"], so that entry does not match.
        if (words.mid(0, expected.size()) != expected) {
            continue;
        }
        // Extra words after a full command are an error. For example, "capture area now" gives:
        // “capture area” takes nothing more, but was given “now”.
        if (words.size() > expected.size()) {
            return usageError(
                QStringLiteral("%1 takes nothing more, but was given %2")
                    .arg(quoted(expected.join(QLatin1Char(' '))), quoted(words[expected.size()])));
        }
        return {CommandLine::Action::request, command.request, {}};
    }
    // "capture" with a missing or unknown target gets a message that lists the valid targets. For
    // example, "capture screen" gives: cannot capture “screen”; choose one of area, scrolling,
    // window, display or last-area.
    if (words.first() == QLatin1String("capture")) {
        const QString targets = QStringLiteral("area, scrolling, window, display or last-area");
        if (words.size() == 1) {
            return usageError(QStringLiteral("capture needs what to capture: ") + targets);
        }
        return usageError(
            QStringLiteral("cannot capture %1; choose one of %2").arg(quoted(words[1]), targets));
    }
    return usageError(QStringLiteral("unknown command %1 (see ferrowind --help)").arg(quoted(words.first())));
}

} // namespace

// The help description is built from the same table that `requestFrom` matches against, so the
// help and the accepted commands cannot disagree.
CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(description().trimmed());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands above."),
                                 QStringLiteral("[command]"));
    // `parse` fails, for example, on an unknown option. The parser's full stop is removed so the
    // help hint can follow on the same line.
    if (!parser.parse(arguments)) {
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.'))) {
            error.chop(1);
        }
        return usageError(error + QStringLiteral(" (see ferrowind --help)"));
    }
    // Help is checked before version, so when both are given the help text wins.
    if (parser.isSet(help)) {
        return {Action::help, InstanceRequest::show, parser.helpText()};
    }
    if (parser.isSet(version)) {
        return {Action::version, InstanceRequest::show,
                QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion() + QLatin1Char('\n')};
    }
    return requestFrom(parser.positionalArguments());
}

// Returns an empty string when no table entry sends `request`.
QString commandWords(InstanceRequest request) {
    for (const Command& command : commands) {
        if (command.request == request) {
            return QString::fromLatin1(command.words);
        }
    }
    return {};
}

} // namespace Ferrowind
