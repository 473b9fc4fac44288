#pragma once

#include "ScreenshotEdit.h"

#include <map>
#include <set>
#include <vector>

namespace Ferrowind {

/// The edits of every part of a capture by 0-based part index. A part without edits has no key, so two
/// dictionaries are equal exactly when every part holds the same edits.
using PartEdits = std::map<int, std::vector<ScreenshotEdit>>;

/// The edit list of `part`, empty when it has none.
std::vector<ScreenshotEdit> editsOfPart(const PartEdits& partEdits, int part);

/// Stores `edits` as the list of `part`, or removes the part's key when the list is empty.
void setEditsOfPart(PartEdits& partEdits, int part, std::vector<ScreenshotEdit> edits);

/// The parts whose lists differ between the two; a key present on one side only is a difference.
std::set<int> changedParts(const PartEdits& before, const PartEdits& after);

} // namespace Ferrowind
