#pragma once

#include "InstanceRequest.h"

#include <QString>
#include <QStringList>

namespace Ferrowind {

/// What the program's arguments ask for:
///
///     ferrowind                       start, or show the running program
///     ferrowind show                  the same
///     ferrowind capture area | scrolling | window | display | last-area
///     ferrowind auto-scroll | finish | cancel
///     ferrowind --help | --version
struct CommandLine {
    enum class Action {
        /// Send `request` to the running program, or start one that does it.
        request,
        /// Print `text` on the standard output and end.
        help,
        version,
        /// Print `text`, one line that says what is wrong, on the standard error and end with status 2.
        usageError,
    };

    Action action = Action::request;
    InstanceRequest request = InstanceRequest::show;
    QString text;

    /// `arguments` as QCoreApplication::arguments() gives them, the program's name first.
    static CommandLine parse(const QStringList& arguments);
};

/// The words of the command that asks for `request`, as typed: "capture last-area".
QString commandWords(InstanceRequest request);

} // namespace Ferrowind
