/*
 * Gives the user-facing text for each render failure; a value outside the enumeration gives an
 * empty string.
 */
#include "RenderFailure.h"

namespace Ferrowind {

QString message(RenderFailure failure) {
    switch (failure) {
    case RenderFailure::exportFailed:
        return QStringLiteral("The screenshot could not be exported.");
    }
    return {};
}

} // namespace Ferrowind
