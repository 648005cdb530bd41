#pragma once
// The surround transitions (".sut" files of the preset folder) offered in
// the crossfade menu of an arrangement's objects. User-interface thread.
#include "platform/ui/win/winapi.h"

namespace rx {

struct PlayListEntry;

// The first item id of the transition list; the chosen item reaches the
// document's popup-list range.
inline constexpr UINT kTransitionItemFirst = 34600;
// The submenu's "None": checked while the object plays no transition.
inline constexpr UINT kTransitionNoneItem = 42027;

// Appends one item per transition file of the preset folder to `submenu`
// (ids from kTransitionItemFirst in the preset list's order, which is the
// order ApplySurroundTransition counts), the object's current transition
// checked, and checks "None" when it has none. The number appended.
int FillCrossfadeCurveMenu(HMENU submenu, const PlayListEntry* object);
// The same under the transitions' own name (the object popup fills its
// submenu through FillCrossfadeCurveMenu).
int BuildTransitionMenu(HMENU menu, const PlayListEntry* object);

}  // namespace rx
