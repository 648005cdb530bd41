#pragma once
// The mixer's view (first strip, visible strips, hidden sections, scale and
// frame placement) kept in the arrangement's mixer bus records, which the
// project file carries as its "mix1" chunks: so that a mixer closed, saved
// and opened again shows what it showed. Slot 0 is the current view.
//
// User-interface thread only.
#include "io/mixer/mixer_view_state.h"

namespace rx {

struct ProjektInfo;

// The view the slot holds; false when the project keeps none there or the
// slot is not marked valid.
[[nodiscard]] bool GetKeptMixerView(ProjektInfo* project, int slot, MixerViewState* view);
// Stores the mixer's present view in the slot and marks it valid; does
// nothing without a mixer.
void SaveMixerViewState(ProjektInfo* project, int slot);
// Gives the mixer the view the slot holds: the sections whose hide bits
// differ are hidden or shown (their hide buttons follow), then the visible
// count and the first strip. 1 when a view was applied.
int RestoreMixerViewState(ProjektInfo* project, int slot);

// The section toggle buttons of the tail and head (421 "HIDEAUX_BUTTON",
// 422 FX, ...): the group the button hides; 0 for other ids.
[[nodiscard]] int SectionOfHideButton(int id);
// A hide button switched: its section hides (on) or shows, the window's
// height follows, and the view is kept. 1 when the section changed.
int OnSectionHideButton(ProjektInfo* project, int id, bool on);

}  // namespace rx
