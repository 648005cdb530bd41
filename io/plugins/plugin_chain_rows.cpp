#include "io/plugins/plugin_chain_rows.h"

#include <utility>

#include "engine/core/locks.h"
#include "engine/core/play_lock_within.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/vst/vst_plugin.h"

namespace rx {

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

std::vector<PluginChainRow> PluginChainRows::Rows() const {
  std::vector<PluginChainRow> rows;
  const std::vector<int> slots = SlotsInOrder();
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

VSTPlugin* PluginChainRows::PluginAt(int row) const {
  const std::vector<PluginChainRow> rows = Rows();
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].plugin : nullptr;
}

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
    toPre = selected < 0 || selected < postHeader;
  }
  int slot = 0;
  {
    PlayLockWithin lock(kPlugInWaitMs);
    if (!lock.Held()) {
      ReleaseVstPlugin(plugin, 0);
      TellPlugInsDoNotAnswer();
      return selected;
    }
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
  const int rows = static_cast<int>(Rows().size());
  return row < rows ? row : rows - 1;
}

int PluginChainRows::Mute(int row) {
  VSTPlugin* p = PluginAt(row);
  if (p == nullptr) return row;
  PlayLockWithin lock(kPlugInWaitMs);
  if (!lock.Held()) {
    TellPlugInsDoNotAnswer();
    return row;
  }
  if (p->Flags() & kVstPluginBypassed) p->ClearFlags(kVstPluginBypassed);
  else p->AddFlags(kVstPluginBypassed);
  return row;
}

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
  if (hasPost_ && i == PreCount() - 1) {
    {
      PlayLockWithin lock(kPlugInWaitMs);
      if (!lock.Held()) {
        TellPlugInsDoNotAnswer();
        return row;
      }
      p->ClearFlags(kVstPluginPreFader);
    }
    return RowOfPlugin(p);
  }
  if (i + 1 >= static_cast<int>(slots.size())) return row;
  SwapSlots(slots[static_cast<size_t>(i)], slots[static_cast<size_t>(i + 1)]);
  return RowOfPlugin(p);
}

int PluginChainRows::MoveUp(int row) {
  VSTPlugin* p = PluginAt(row);
  if (p == nullptr) return row;
  const std::vector<int> slots = SlotsInOrder();
  const int i = Rows()[static_cast<size_t>(row)].vstIndex;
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
