/*
 * Shows a slot table as a list of headers and plug-ins and carries out the editor's commands on
 * it. No rows are kept: they are built from the table again whenever needed, so a row number holds
 * only until the next change. A command goes from the row to its plug-in, then where needed to its
 * index in list order and from there to a table slot. The group is a flag on the plug-in, not a
 * place in the table, so slots of both groups may be mixed. A change waits a limited time for the
 * play lock and leaves the table alone when refused.
 */
#include "io/plugins/plugin_chain_rows.h"

#include <utility>

#include "engine/core/locks.h"
#include "engine/core/play_lock_within.h"
#include "engine/projectfile/riff_bytes.h"
#include "io/plugins/plugin_chunks.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_preset_files.h"

namespace rx {

// One pass per group, each in slot order and skipping empty slots. Slots {A post, empty, B pre, C
// post} give {2, 0, 3}; a position in this result is what a row carries as `vstIndex`.
std::vector<int> PluginChainRows::SlotsInOrder() const {
  std::vector<int> out;
  const PluginSlotTable* t = *table_;
  if (t == nullptr) return out;
  for (const bool pre : {true, false}) {
    for (size_t i = 0; i < t->slots.size(); ++i) {
      const VSTPlugin* p = t->slots[i];
      if (p != nullptr && ((p->Flags() & kVstPluginPreFader) != 0) == pre) out.push_back(static_cast<int>(i));
    }
  }
  return out;
}

int PluginChainRows::PreCount() const {
  int n = 0;
  if (*table_ == nullptr) return 0;
  for (const VSTPlugin* p : (*table_)->slots) {
    if (p != nullptr && (p->Flags() & kVstPluginPreFader)) ++n;
  }
  return n;
}

// With a post chain, one pre and two post plug-ins give seven rows: headers at 0 and 1, the pre
// plug-in at 2, headers at 3 and 4, the post ones at 5 and 6 with list indices 1 and 2. Without a
// table the VST headers are left out as well.
std::vector<PluginChainRow> PluginChainRows::Rows() const {
  std::vector<PluginChainRow> rows;
  const std::vector<int> slots = SlotsInOrder();
  // Without a post chain every plug-in belongs to the single part, whatever its flag says.
  const int pre = hasPost_ ? PreCount() : static_cast<int>(slots.size());
  auto plugins = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      VSTPlugin* p = (*table_)->slots[static_cast<size_t>(slots[static_cast<size_t>(k)])];
      rows.push_back(PluginChainRow{p->GetName(), (p->Flags() & kVstPluginBypassed) ? 0 : 1, k, p});
    }
  };
  const bool table = *table_ != nullptr;
  if (hasPost_) rows.push_back(PluginChainRow{kChainPreHeader, -1, -2, nullptr});
  if (table) {
    rows.push_back(PluginChainRow{kChainVstHeader, -1, -1, nullptr});
    plugins(0, pre);
  }
  if (hasPost_) {
    rows.push_back(PluginChainRow{kChainPostHeader, -1, -2, nullptr});
    if (table) {
      rows.push_back(PluginChainRow{kChainVstHeader, -1, -1, nullptr});
      plugins(pre, static_cast<int>(slots.size()));
    }
  }
  return rows;
}

// Takes any number, so a command given no selection (-1) finds no plug-in and does nothing.
VSTPlugin* PluginChainRows::PluginAt(int row) const {
  const std::vector<PluginChainRow> rows = Rows();
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].plugin : nullptr;
}

// `plugin` must not be null: header rows carry null and the first of them would match.
int PluginChainRows::RowOfPlugin(const VSTPlugin* plugin) const {
  const std::vector<PluginChainRow> rows = Rows();
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].plugin == plugin) return static_cast<int>(r);
  }
  return -1;
}

int PluginChainRows::Insert(VSTPlugin* plugin, int selected) {
  if (plugin == nullptr) return selected;
  bool toPre = false;
  if (hasPost_) {
    int postHeader = -1;
    const std::vector<PluginChainRow> rows = Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].text == kChainPostHeader) postHeader = static_cast<int>(r);
    }
    // The post header's own row counts as post: with that header at row 3, a selection of 0 to 2
    // goes to the pre group and 3 or more to the post group.
    toPre = selected < 0 || selected < postHeader;
  }
  int slot = 0;
  {
    PlayLockWithin lock(kPlugInWaitMs);
    if (!lock.Held()) {
      // The caller has already given up its reference, so a refused plug-in is released here, not
      // handed back.
      ReleaseVstPlugin(plugin, 0);
      TellPlugInsDoNotAnswer();
      return selected;
    }
    // While one plug-in is solo a new one is not heard either.
    if (*table_ != nullptr && (*table_)->solo != nullptr) plugin->AddFlags(kVstPluginBypassed);
    if (toPre) {
      slot = InsertPluginIntoSlotTable(table_, plugin, kSlotEndOfPreFader);
    } else {
      plugin->ClearFlags(kVstPluginPreFader);
      slot = InsertPluginIntoSlotTable(table_, plugin, kSlotFirstFree);
    }
  }
  if (slot == 0) {
    ReleaseVstPlugin(plugin, 0);
    return -1;
  }
  return RowOfPlugin(plugin);
}

int PluginChainRows::Remove(int row) {
  VSTPlugin* p = PluginAt(row);
  if (p == nullptr) return row;
  // Slot and list index are both worked out before the removal, which closes the gap and so shifts
  // the slots behind it.
  const std::vector<int> slots = SlotsInOrder();
  const int index = Rows()[static_cast<size_t>(row)].vstIndex;
  VSTPlugin* gone = nullptr;
  {
    PlayLockWithin lock(kPlugInWaitMs);
    if (!lock.Held()) {
      TellPlugInsDoNotAnswer();
      return row;
    }
    gone = RemovePluginFromSlotTable(table_, slots[static_cast<size_t>(index)], kSlotCloseGap | kSlotFreeWhenEmpty);
  }
  // Released outside the lock: switching a plug-in off takes its own time.
  if (gone != nullptr) ReleaseVstPlugin(gone, 0);
  // Counted again because the table may have gone with its last plug-in. Taking out row 6 of 7
  // selects row 5, and an emptied list gives -1.
  const int rows = static_cast<int>(Rows().size());
  return row < rows ? row : rows - 1;
}

// A row with a plug-in proves that there is a table, so `change` may use both without checking for
// null.
template <typename Change>
int PluginChainRows::ChangeUnderPlayLock(int row, Change&& change) {
  VSTPlugin* p = PluginAt(row);
  if (p == nullptr) return row;
  PlayLockWithin lock(kPlugInWaitMs);
  if (!lock.Held()) {
    TellPlugInsDoNotAnswer();
    return row;
  }
  change(p, *table_);
  return row;
}

int PluginChainRows::Mute(int row) {
  return ChangeUnderPlayLock(row, [](VSTPlugin* p, PluginSlotTable* t) {
    if (t->solo != nullptr && t->solo != p) return;
    if (p->Flags() & kVstPluginBypassed) p->ClearFlags(kVstPluginBypassed);
    else p->AddFlags(kVstPluginBypassed);
    // Muting the solo plug-in itself ends solo but leaves the bypass flags that solo gave the
    // others.
    t->solo = nullptr;
  });
}

int PluginChainRows::Solo(int row) {
  return ChangeUnderPlayLock(row, [](VSTPlugin* p, PluginSlotTable* t) {
    // Ending solo clears every bypass, including one set by Mute beforehand: with A muted, Solo on
    // B twice leaves A active. Solo on another plug-in while B is solo passes it straight to that
    // one.
    const bool ending = t->solo == p;
    for (VSTPlugin* q : t->slots) {
      if (q == nullptr) continue;
      if (ending || q == p) q->ClearFlags(kVstPluginBypassed);
      else q->AddFlags(kVstPluginBypassed);
    }
    t->solo = ending ? nullptr : p;
  });
}

bool PluginChainRows::SetMono(bool on) {
  PlayLockWithin lock(kPlugInWaitMs);
  if (!lock.Held()) {
    TellPlugInsDoNotAnswer();
    return false;
  }
  if (*table_ == nullptr) {
    // A missing table already reads as not mono, so switching off makes none.
    if (!on) return true;
    *table_ = new PluginSlotTable;
    (*table_)->slots.assign(kSlotTableStartCapacity, nullptr);
  }
  if (on) (*table_)->options |= kSlotTableMono;
  else (*table_)->options &= ~kSlotTableMono;
  return true;
}

bool PluginChainRows::IsMono() const { return *table_ != nullptr && ((*table_)->options & kSlotTableMono); }

// No selection (-1) lies above the post header and so means the pre group.
bool PluginChainRows::RowIsPre(int row) const {
  if (!hasPost_) return true;
  const std::vector<PluginChainRow> rows = Rows();
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].text == kChainPostHeader) return row < static_cast<int>(r);
  }
  return true;
}

std::vector<std::string> PluginChainRows::CopyGroup(int row) const {
  std::vector<std::string> out;
  const bool pre = RowIsPre(row);
  // Against the playing plug-ins' processing, as a project save reads them.
  const PlayLockWithin lock(kPlugInWaitMs);
  for (const PluginChainRow& r : Rows()) {
    if (r.plugin == nullptr || (hasPost_ && ((r.plugin->Flags() & kVstPluginPreFader) != 0) != pre)) continue;
    const std::vector<uint8_t> record = VstStoredStateBytes(*r.plugin);
    // A plug-in that yields no state is left out, so the copy may hold fewer chunks than the group
    // has plug-ins.
    if (!record.empty()) out.push_back(projectfile::WholeChunk("vstx", record.data(), record.size()));
  }
  return out;
}

int PluginChainRows::PasteGroup(int row, const std::vector<std::string>& chunks) {
  // Settled before anything changes, since `row` means something else once plug-ins come and go.
  const bool pre = RowIsPre(row);
  // Made aside first: a plug-in that cannot be made takes nothing away.
  std::vector<VSTPlugin*> made;
  for (const std::string& chunk : chunks) {
    VSTPlugin* p = LoadVstPluginFromChunk("", chunk, kVstChainFileLoadOptions);
    if (p == nullptr) continue;
    if (hasPost_ && pre) p->AddFlags(kVstPluginPreFader);
    else p->ClearFlags(kVstPluginPreFader);
    // The copied one's open editor stays with it: a paste opens none.
    p->ClearFlags(kVstPluginEditorOpen);
    made.push_back(p);
  }
  std::vector<VSTPlugin*> gone;
  int placed = 0;
  {
    PlayLockWithin lock(kPlugInWaitMs);
    if (!lock.Held()) {
      TellPlugInsDoNotAnswer();
      // These are in no table yet, so nothing else would release them.
      for (VSTPlugin* p : made) ReleaseVstPlugin(p, 0);
      return -1;
    }
    if (PluginSlotTable* t = *table_) {
      // From the last slot down, because closing a gap moves later plug-ins forward: going up,
      // taking out slot 1 would bring slot 2 into its place and skip it.
      for (int i = static_cast<int>(t->slots.size()) - 1; i >= 0; --i) {
        const VSTPlugin* q = t->slots[static_cast<size_t>(i)];
        if (q == nullptr || (hasPost_ && ((q->Flags() & kVstPluginPreFader) != 0) != pre)) continue;
        // Freeing an emptied table is not asked for here, as the loop still reads `t`; that waits
        // until the new plug-ins are in.
        if (VSTPlugin* out = RemovePluginFromSlotTable(table_, i, kSlotCloseGap)) gone.push_back(out);
      }
    }
    for (VSTPlugin* p : made) {
      if (*table_ != nullptr && (*table_)->solo != nullptr) p->AddFlags(kVstPluginBypassed);
      if (InsertPluginIntoSlotTable(table_, p, hasPost_ && pre ? kSlotEndOfPreFader : kSlotFirstFree) == 0) {
        // One the table does not take is released with the old ones, after the lock.
        gone.push_back(p);
        continue;
      }
      ++placed;
    }
    // A table left with nothing to keep goes, as a deleted last plug-in's does.
    if (*table_ != nullptr) (void)RemovePluginFromSlotTable(table_, -1, kSlotFreeWhenEmpty);
  }
  // Released outside the lock: switching a plug-in off takes its own time.
  for (VSTPlugin* p : gone) ReleaseVstPlugin(p, 0);
  return placed;
}

// Takes table slots, not rows or list indices. Each plug-in brings its group flag along, so
// callers swap within one group.
void PluginChainRows::SwapSlots(int a, int b) {
  PlayLockWithin lock(kPlugInWaitMs);
  if (!lock.Held()) {
    TellPlugInsDoNotAnswer();
    return;
  }
  std::swap((*table_)->slots[static_cast<size_t>(a)], (*table_)->slots[static_cast<size_t>(b)]);
}

int PluginChainRows::MoveDown(int row) {
  VSTPlugin* p = PluginAt(row);
  if (p == nullptr) return row;
  const std::vector<int> slots = SlotsInOrder();
  const int i = Rows()[static_cast<size_t>(row)].vstIndex;
  // Tested before the end of the list: with an empty post group the last pre plug-in is also the
  // last of all, yet can still change group.
  if (hasPost_ && i == PreCount() - 1) {
    {
      PlayLockWithin lock(kPlugInWaitMs);
      if (!lock.Held()) {
        TellPlugInsDoNotAnswer();
        return row;
      }
      p->ClearFlags(kVstPluginPreFader);
    }
    // Looked up because the slot decides the place in the new group: with slots {C post, A pre, B
    // pre}, B moved down lands after C.
    return RowOfPlugin(p);
  }
  if (i + 1 >= static_cast<int>(slots.size())) return row;
  // Neighbours in the list need not be neighbours in the table: with {A pre, C post, B pre},
  // moving A down swaps slots 0 and 2 and leaves C alone.
  SwapSlots(slots[static_cast<size_t>(i)], slots[static_cast<size_t>(i + 1)]);
  return RowOfPlugin(p);
}

int PluginChainRows::MoveUp(int row) {
  VSTPlugin* p = PluginAt(row);
  if (p == nullptr) return row;
  const std::vector<int> slots = SlotsInOrder();
  const int i = Rows()[static_cast<size_t>(row)].vstIndex;
  // The pre count is also the list index of the first post plug-in. This comes before the check
  // for the top, so that with an empty pre group index 0 can still move across.
  if (hasPost_ && i == PreCount()) {
    {
      PlayLockWithin lock(kPlugInWaitMs);
      if (!lock.Held()) {
        TellPlugInsDoNotAnswer();
        return row;
      }
      p->AddFlags(kVstPluginPreFader);
    }
    return RowOfPlugin(p);
  }
  if (i <= 0) return row;
  SwapSlots(slots[static_cast<size_t>(i)], slots[static_cast<size_t>(i - 1)]);
  return RowOfPlugin(p);
}

}  // namespace rx
