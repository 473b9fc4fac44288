#pragma once

#include <QString>

namespace Ferrowind {

/// Why a part could not be rendered. The capture layer reports it as its own export failure.
enum class RenderFailure { exportFailed };

/// The user-facing description.
QString message(RenderFailure failure);

} // namespace Ferrowind
