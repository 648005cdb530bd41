/*
 * Fills and empties the plug-in slots of a chain, restarts or suspends what they hold, and copies
 * whole chains. Functions that may create or delete a table take a pointer to the owner's pointer,
 * which is set to null when the table goes. Plug-in lifetime rests on the reference count: sharing
 * in CloneSlotTable raises it, and removal with kSlotRelease lowers it through ReleaseVstPlugin.
 * Insertion stores the pointer without raising the count, so the caller's reference passes to the
 * table.
 */
#include "io/plugins/plugin_slot_table.h"

#include <algorithm>
#include <memory>

#include "io/vst/vst_editor_window.h"
#include "io/vst/vst_host_environment.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_suite_effects.h"

namespace rx {

namespace {

bool IsPre(const VSTPlugin* p) { return p && (p->Flags() & kVstPluginPreFader); }

}  // namespace

int InsertPluginIntoSlotTable(PluginSlotTable** ref, VSTPlugin* plugin, int index) {
  if (!ref || !plugin) return 0;
  if (!*ref) {
    *ref = new PluginSlotTable;
    (*ref)->slots.assign(kSlotTableStartCapacity, nullptr);
  }
  std::vector<VSTPlugin*>& slots = (*ref)->slots;
  const int capacity = static_cast<int>(slots.size());
  int at = -1;
  if (index >= 0 && index < capacity && !slots[static_cast<size_t>(index)]) {
    at = index;
  } else {
    for (int i = 0; i < capacity; ++i) {
      if (!slots[static_cast<size_t>(i)]) {
        at = i;
        break;
      }
    }
  }
  if (at < 0) {
    // A new array of the grown capacity replaces the old in one step.
    std::vector<VSTPlugin*> grown(static_cast<size_t>(capacity + kSlotTableGrowth), nullptr);
    // No slot is free here, so the first plug-in that is not pre-fader marks the end of the group.
    // With 16 slots and pre-fader plug-ins in 0 to 4, slots 5 to 15 move to 6 to 16, the new one
    // takes 5 and the result is 6.
    if (index == kSlotEndOfPreFader) {
      int firstPost = capacity;
      for (int i = 0; i < capacity; ++i) {
        if (!IsPre(slots[static_cast<size_t>(i)])) {
          firstPost = i;
          break;
        }
      }
      std::copy(slots.begin(), slots.begin() + firstPost, grown.begin());
      std::copy(slots.begin() + firstPost, slots.end(), grown.begin() + firstPost + 1);
      at = firstPost;
    } else {
      std::copy(slots.begin(), slots.end(), grown.begin());
      at = capacity;
    }
    slots.swap(grown);
  } else if (index == kSlotEndOfPreFader) {
    // The free slot moves down past the post-fader plug-ins, whose order stays the same. With
    // pre-fader in 0 and 1, post-fader in 2 and 3 and slot 4 free, the post-fader ones end in 3
    // and 4 and slot 2 is filled.
    while (at > 0 && !IsPre(slots[static_cast<size_t>(at - 1)])) {
      std::swap(slots[static_cast<size_t>(at)], slots[static_cast<size_t>(at - 1)]);
      --at;
    }
  }
  slots[static_cast<size_t>(at)] = plugin;
  if (index == kSlotEndOfPreFader) plugin->AddFlags(kVstPluginPreFader);
  return at + 1;
}

void ReleaseVstPlugin(VSTPlugin* plugin, uint32_t options) {
  if (!plugin) return;
  try {
    // A count of 0 is treated like 1: nobody else holds the plug-in, so it is destroyed whatever
    // the options say.
    if (plugin->References() <= 1) {
      if (plugin->IsLoaded()) plugin->Suspend(true, false);
      delete plugin;
      return;
    }
    if (!(options & kSlotReleaseKeepOpen)) {
      plugin->Suspend(true, false);
      CloseVstEditor(plugin);
    }
    --plugin->References();
  } catch (...) {
  }
}

VSTPlugin* RemovePluginFromSlotTable(PluginSlotTable** ref, int index, uint32_t options) {
  if (!ref || !*ref) return nullptr;
  std::vector<VSTPlugin*>& slots = (*ref)->slots;
  VSTPlugin* taken = nullptr;
  auto takeOut = [&](int i) {
    VSTPlugin* p = slots[static_cast<size_t>(i)];
    if (!p) return;
    // Cleared before the release, because a later plug-in allocated at the same address would
    // otherwise compare equal to the old solo one.
    if ((*ref)->solo == p) (*ref)->solo = nullptr;
    if (options & kSlotCloseGap) {
      // The null added at the end keeps the capacity: 16 slots stay 16 while the later plug-ins
      // move down by one.
      slots.erase(slots.begin() + i);
      slots.push_back(nullptr);
    } else {
      slots[static_cast<size_t>(i)] = nullptr;
    }
    if (options & kSlotRelease) {
      ReleaseVstPlugin(p, options & kSlotReleaseKeepOpen);
    } else {
      taken = p;
    }
  };
  if (options & kSlotAll) {
    // Runs from the top because closing a gap shifts the higher slots down. Going upwards, erasing
    // slot 0 would move slot 1 into its place and the next step would skip it.
    for (int i = static_cast<int>(slots.size()) - 1; i >= 0; --i) takeOut(i);
  } else if (index >= 0 && index < static_cast<int>(slots.size())) {
    takeOut(index);
  }
  const bool empty = std::all_of(slots.begin(), slots.end(), [](VSTPlugin* p) { return !p; });
  // The slots are plain pointers, so deleting the table releases no plug-in by itself;
  // FreeDestructivePluginTable therefore combines kSlotFreeTable with kSlotAll and kSlotRelease.
  if ((options & kSlotFreeTable) || ((options & kSlotFreeWhenEmpty) && empty && (*ref)->options == 0)) {
    delete *ref;
    *ref = nullptr;
  }
  return taken;
}

int CountSlotTablePlugins(const PluginSlotTable* table, uint32_t options) {
  if (!table) return 0;
  int count = 0;
  for (size_t i = 0; i < table->slots.size(); ++i) {
    const VSTPlugin* p = table->slots[i];
    if (!p) continue;
    // Gives the last occupied slot number counted from 1, not a number of plug-ins: with only
    // slots 0 and 3 filled the result is 4. This option wins over the two fader options.
    if (options & kCountHighestSlot) {
      count = static_cast<int>(i) + 1;
    } else if (options & kCountPreFader) {
      count += IsPre(p) ? 1 : 0;
    } else if (options & kCountPostFader) {
      count += IsPre(p) ? 0 : 1;
    } else {
      ++count;
    }
  }
  return count;
}

// The index counts from 0, while InsertPluginIntoSlotTable returns a number from 1.
VSTPlugin* GetSlotTablePlugin(PluginSlotTable* const* ref, int index) {
  if (!ref || !*ref || index < 0 || index >= static_cast<int>((*ref)->slots.size())) return nullptr;
  return (*ref)->slots[static_cast<size_t>(index)];
}

int RestartSlotTable(PluginSlotTable* table, int32_t blockSize, int32_t sampleRate, int32_t channels,
                     uint32_t options) {
  if (!table) return 1;
  if (blockSize < 1) blockSize = GetVstBlockSize();
  for (VSTPlugin* p : table->slots) {
    if (!p || (p->Flags() & kVstPluginNoRestart)) continue;
    // A fresh copy for each plug-in, so a pre-fader override does not carry over to the next: 2
    // channels with 0x800000 gives pre-fader plug-ins 1 and the others 2.
    int32_t c = channels;
    if (IsPre(p)) {
      if (options & 0x800000) c = 1;
      else if (options & 0x1000000) c = 2;
    }
    if (options & 0x2000000) {
      if (c > 0) p->SetChannelCount(c);
    } else {
      p->Restart(blockSize, sampleRate, c);
    }
  }
  return 1;
}

int SuspendSlotTable(PluginSlotTable* table, bool onlyIfOn, bool flush) {
  if (!table) return 1;
  for (VSTPlugin* p : table->slots) {
    if (!p) continue;
    if (p->Flags() & kVstPluginNoRestart) {
      p->AddFlags(kVstPluginSuspendedByTable | kVstPluginParametersChanged);
    } else {
      p->Suspend(onlyIfOn, flush);
    }
  }
  return 1;
}

void GetVstSlotLabel(const PluginSlotTable* table, std::string* text) {
  if (!table || !text) return;
  // Counted rather than written at once, so that " VST" comes last wherever those plug-ins stand
  // between the tagged ones.
  int others = 0;
  for (const VSTPlugin* p : table->slots) {
    if (!p || (p->Flags() & kVstPluginBypassed)) continue;
    const char* tag = GetSuiteEffectTag(p->SuiteIndex());
    if (tag && *tag) {
      *text += " ";
      *text += tag;
    } else {
      ++others;
    }
  }
  if (others > 0) *text += " VST";
}

int CloneSlotTable(PluginSlotTable** destination, const PluginSlotTable* source, uint32_t options,
                   const VstPluginList& list) {
  if (!destination || !source || *destination) return 0;
  // With both special bits set this mode wins, even if kCloneShare is given too;
  // kCloneShareSpecial alone shares every plug-in.
  const bool shareSpecialOnly = (options & kCloneShareSpecial) && (options & kCloneSpecialToo);
  const bool share = !shareSpecialOnly && (options & (kCloneShareSpecial | kCloneShare | kCloneShareOther));
  auto table = std::make_unique<PluginSlotTable>();
  table->slots.assign(source->slots.size(), nullptr);
  table->options = source->options;
  bool placed = false;
  size_t leftOut = 0;
  for (size_t i = 0; i < source->slots.size(); ++i) {
    VSTPlugin* p = source->slots[i];
    if (!p) continue;
    const bool special = p->Flags() & kVstPluginSpecial;
    VSTPlugin* put = nullptr;
    if (share || (shareSpecialOnly && special)) {
      ++p->References();
      put = p;
    } else if (special && !(options & kCloneSpecialToo)) {
      ++leftOut;
      continue;
    } else {
      put = LoadVstPluginForSlot(list, p, (options & kCloneLoaded) != 0);
    }
    // A copy that could not be made leaves its slot empty, unlike a left-out special plug-in,
    // which moves the later ones down.
    if (!put) continue;
    table->slots[i - leftOut] = put;
    // A shared solo plug-in stays the one heard; a copy is heard as the
    // copy's bypass flags say.
    if (source->solo == p && put == p) table->solo = put;
    placed = true;
  }
  // When nothing was placed the new table is freed on return and the result is still 1, so a
  // caller has to look at the destination pointer as well.
  if (placed) *destination = table.release();
  return 1;
}

}  // namespace rx
