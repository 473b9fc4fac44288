#pragma once

#include "MenuItem.h"

#include <vector>

class QMenu;

namespace Ferrowind {

/// Replaces the entries of `menu` with `items`. The items' actions are copied into the menu's actions.
void buildMenu(QMenu& menu, const std::vector<MenuItem>& items);

} // namespace Ferrowind
