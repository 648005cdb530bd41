/*
 * Keeps the two installed callbacks and forwards calls to them, with a fixed answer while none is
 * set.
 */
#include "guikit/legacy/legacy_hooks.h"

namespace rx {
namespace {

// A function-local static is built on first use, so installing works even during static
// initialisation; an empty hook brings back the default answer.
RackControlLockedHook& LockedHook() {
  static RackControlLockedHook hook;
  return hook;
}

LegacyFileDialogHook& DialogHook() {
  static LegacyFileDialogHook hook;
  return hook;
}

}  // namespace

void SetRackControlLockedHook(RackControlLockedHook hook) { LockedHook() = std::move(hook); }

int IsRackControlLocked(HWND parent, int id) { return LockedHook() ? LockedHook()(parent, id) : 0; }

void SetLegacyFileDialogHook(LegacyFileDialogHook hook) { DialogHook() = std::move(hook); }

BOOL ShowLegacyFileDialog(int titleId, std::string* folder, std::string* fileName, int filterId, UINT flags) {
  return DialogHook() ? DialogHook()(titleId, folder, fileName, filterId, flags) : FALSE;
}

}  // namespace rx
