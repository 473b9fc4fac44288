#pragma once

#include "EvalCorpus.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Ferrowind::OcrEval {

/// What a piece of drawn text stands on; cards and banners are the hard grounds of white text on colour.
enum class Surface { plain, card, banner };

/// One drawn piece of text and where it went, in pixels of the page's image.
struct TruthItem {
    QString text;
    QRectF box;
    Surface surface = Surface::plain;
};

/// A rendered screenshot of a window and the text it shows.
struct EvalPage {
    QString name;
    QString layout;
    QString theme;
    QString family;
    int pixelSize = 14;
    int scale = 1;
    /// Drawn without antialiasing, as terminals with bitmap fonts (xterm's core fonts) show text.
    bool aliased = false;
    QImage image;
    std::vector<TruthItem> truth;
};

/// The font families of one set of the evaluation: the tuning set, the held-out set and the unseen set draw
/// with different faces. Families that are not installed are left out.
struct EvalFonts {
    QStringList proportional;
    QStringList monospace;
    /// `set` 0 (tuning), 1 (held out) or 2 (unseen: faces neither of the others uses).
    static EvalFonts of(int set);
};

/// Page `index` of a set: its layout, theme, font, size and scale follow from the index and the seed, its
/// text from the corpus. Needs a QGuiApplication.
EvalPage renderPage(int index, uint32_t seed, const EvalCorpus& corpus, const EvalFonts& fonts);

QString surfaceName(Surface surface);

} // namespace Ferrowind::OcrEval
