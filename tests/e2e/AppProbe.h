#pragma once

#include "XServerSession.h"

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace Ferrowind::Testing {

/// `ferrowind-app-probe` on a test's X server: the program as a user runs it, in a home of the test's own,
/// which answers what it shows (see AppProbeProgram.cpp for the requests).
class AppProbe {
public:
    struct Options {
        /// Rows a part of a scrolling capture holds at most; the program's own limit when absent.
        std::optional<int> partHeight;
        /// Added to the program's environment ("QT_SCALE_FACTOR=2").
        std::vector<std::string> environment;
    };

    /// Starts the program and waits until it answers; `started()` tells whether it did.
    AppProbe(XServerSession& session, Options options);

    bool started() const { return m_answering; }
    /// The folder that is the program's home.
    const QTemporaryDir& home() const { return m_home; }
    /// Leaves the home folder in place after the test, for looking at what a failure left there.
    void keepHome() { m_home.setAutoRemove(false); }

    /// The answer to one request, line by line; empty when the program did not answer.
    std::vector<std::string> ask(const std::string& request) const;
    /// The rest of the first line of `answer` that starts with `key`, if any.
    static std::optional<std::string> value(const std::vector<std::string>& answer, const std::string& key);
    /// The same, read as a rectangle "x y w h" or a point "x y".
    static std::optional<QRectF> rect(const std::vector<std::string>& answer, const std::string& key);
    static std::optional<QPoint> point(const std::vector<std::string>& answer, const std::string& key);

    /// The capture's phase ("idle", "selecting", "capturing", "preview", …).
    std::string phase() const;
    /// Waits until the capture reaches `phase`; false when it did not within `seconds`.
    bool waitForPhase(const std::string& phase, int seconds = 20) const;

private:
    std::string socketPath() const;

    QTemporaryDir m_home;
    bool m_answering = false;
};

} // namespace Ferrowind::Testing
