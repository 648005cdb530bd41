/*
 * Carries out visualisation commands on the most recent playback window, which is looked up again
 * on each call, so no window pointer is kept in between. Changes go straight into that window's
 * own settings and take effect through ApplySettings, while a question about the kind can fall
 * back to a saved slot.
 */
#include "effectui/services/visualisation_target.h"

#include "effectui/services/visualisation_windows.h"
#include "effectui/visual/visu_window.h"

namespace rx {

namespace {
constexpr int32_t kFrozen = 0x1000000;
}  // namespace

VisuSettings* GetVisualisationTarget() {
  VisuWindow* w = MostRecentPlaybackVisuWindow();
  return w != nullptr ? w->MutableSettings() : nullptr;
}

int32_t GetVisualisationTargetKind() {
  if (const VisuSettings* t = GetVisualisationTarget()) return t->type;
  const VisuSettings* slot = VisuSlot(1, 1);
  return slot != nullptr ? slot->type : -1;
}

bool SetVisualisationTargetKind(int32_t kind) {
  VisuWindow* w = MostRecentPlaybackVisuWindow();
  if (w == nullptr || !w->ChangeKind(kind)) return false;
  // The flags are read after ChangeKind, so they are those that go with the new kind; storing them
  // also applies the settings.
  return SetVisualisationTargetFlags(w->Settings().flags & ~kFrozen);
}

bool GetVisualisationTargetFlags(int32_t* flags) {
  const VisuSettings* t = GetVisualisationTarget();
  if (t == nullptr || flags == nullptr) return false;
  *flags = t->flags;
  return true;
}

bool SetVisualisationTargetFlags(int32_t flags) {
  VisuWindow* w = MostRecentPlaybackVisuWindow();
  if (w == nullptr) return false;
  w->MutableSettings()->flags = flags;
  w->ApplySettings();
  return true;
}

bool OpenNewVisualisation() {
  VisuWindow* w = MostRecentPlaybackVisuWindow();
  return w != nullptr && w->OpenNew() != nullptr;
}

bool CanOpenNewVisualisation() {
  // The playback group holds 10 windows of its own (its slots), the record
  // group 5.
  VisuWindow* w = MostRecentPlaybackVisuWindow();
  if (w == nullptr) return true;
  int own = 0;
  // Windows inside an owner dialog take no slot and are not counted. With 9 own playback windows
  // another one fits, with 10 it does not.
  for (VisuWindow* x : AllVisuWindows())
    if (&x->Group() == &w->Group() && x->OwnerDialog() == nullptr) ++own;
  return own < (w->GroupLetter() == 'R' ? kRecordVisSlots : kPlaybackVisSlots);
}

}  // namespace rx
