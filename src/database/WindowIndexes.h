#pragma once

#include "model/GlobalValuesU.h"

namespace kivo {

// Window indexes held outside the window array (the forms of tables and user types, the window
// that steps on an item name) follow the windows when one is deleted: those after it move down
// one place, and those that named the deleted window become -1, a form that is missing.
inline constexpr int kMissingWindow = -1;

// Call after the window at deletedIndex was taken out of the array. When the only window was
// replaced by a fresh one, everything that named it is missing as well.
void renumberAfterWindowDeletion(TProject& project, int deletedIndex);

// The index after the deletion of deletedIndex: unchanged before it, one less after it,
// kMissingWindow for the deleted one itself. Negative indexes stay as they are.
int shiftedWindowIndex(int index, int deletedIndex);

} // namespace kivo
