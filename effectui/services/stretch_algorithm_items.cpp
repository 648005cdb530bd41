/*
 * Sets the enabled state of the whole list first, then moves the selection only if that left it on
 * a disabled item.
 */
#include "effectui/services/stretch_algorithm_items.h"

#include "effects/resample/resample_settings.h"
#include "guikit/controls/pz_combobox.h"

namespace rx {

bool EnableAlgorithmItems(PZ_ComboBox* combo, bool automation, int from, bool patcher) {
  if (!combo) return false;
  const int count = combo->GetCount();
  for (int i = 0; i < count; ++i) {
    // The enabled flag shares the item data, so it is masked off; data 0 gives entry 1.
    const int entry = static_cast<int>(combo->GetItemData(i) & ~kPZCB_ItemEnabled) + 1;
    int kind = 0;
    (void)GetStretchAlgorithmName(entry, &kind);
    const bool enabled = IsStretchAlgorithmAllowed(automation ? 1 : 0, kind) != 0 && !(patcher && entry == 1);
    combo->EnableItem(i, enabled ? TRUE : FALSE);
  }
  const int selected = combo->GetCurSel();
  if (selected < 0 || combo->IsItemEnabled(selected)) return false;
  // With 8 items, a `from` of 8 starts at 0; the search does not wrap.
  for (int i = from >= 0 && from < count ? from : 0; i < count; ++i) {
    if (!combo->IsItemEnabled(i)) continue;
    combo->SetCurSel(i);
    return combo->GetCurSel() != selected;
  }
  // Nothing enabled was found, so the disabled item stays selected.
  return false;
}

}  // namespace rx
