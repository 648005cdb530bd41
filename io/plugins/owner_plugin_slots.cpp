/*
 * Looks up, inserts, removes, bypasses and opens the VST plug-ins held in the slot tables of the
 * master, the tracks and the objects. A list position is first turned into a table slot; the table
 * or a plug-in's flags then change under the play lock, and the owner's switch and the project's
 * modified mark follow after the lock is let go. When the lock cannot be had within kPlugInWaitMs
 * the operation is given up and the user told. Masters and tracks share one path for slot
 * operations, while objects have their own, because their list order and their switch differ.
 */
#include "io/plugins/owner_plugin_slots.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/effect_slots.h"
#include "engine/services/mix_state.h"
#include "effects/framework/audio_effect.h"
#include "effects/services/project_chains.h"
#include "io/mixer/master_plugin_controls.h"
#include "io/mixer/mixer_hooks.h"
#include "engine/core/play_lock_within.h"
#include "io/plugins/plugin_chain_editor.h"
#include "io/plugins/plugin_chunks.h"
#include "io/plugins/plugin_host_start.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/plugins/vst_project_plugins.h"
#include "io/vst/vst_editor_window.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_creation.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/ui/bridge/msgbox_flags.h"

namespace rx {

namespace {

// The first two marks mean "on" when set, the third means "off" when set. So making plug-ins heard
// sets the mark on a master or track but clears it on an object.
constexpr uint32_t kMasterPluginsOnMark = 0x800;  // MasterMixState::flags
constexpr uint32_t kTrackPluginsOnMark = 0x800;   // TrackMixSettings::flags
constexpr uint32_t kObjectEffectsAllOff = 0x100;  // ple_Flags1
// The mixer-FX wrapper of the master chain through which the master's
// plug-in slots are heard.
constexpr int kMasterPluginWrapperEffect = 305;

// The table slots of the flat list in list order: the pre-fader group
// first, then the others.
std::vector<int> ListedSlots(const PluginSlotTable* table, bool objectOrder) {
  std::vector<int> out;
  if (table == nullptr) return out;
  // Example: slot 0 holds a post-fader plug-in, slot 1 nothing, slot 2 a pre-fader one, slot 3 a
  // post-fader one. A track or master lists 2, 0, 3; an object lists 0, 2, 3. Positions therefore
  // cannot be used as slot numbers, nor carried over from one kind of owner to the other.
  for (const bool pre : {true, false}) {
    for (size_t i = 0; i < table->slots.size(); ++i) {
      const VSTPlugin* p = table->slots[i];
      if (p == nullptr) continue;
      if (!objectOrder && ((p->Flags() & kVstPluginPreFader) != 0) != pre) continue;
      out.push_back(static_cast<int>(i));
    }
    // Object order takes all plug-ins in the first pass; a second pass would list them twice.
    if (objectOrder) break;
  }
  return out;
}

// Gives -1 for a position outside the list. A null table has an empty list, so callers that test
// for -1 never reach into a null table.
int TableSlotOf(const PluginSlotTable* table, int position) {
  const std::vector<int> slots = ListedSlots(table, false);
  return position >= 0 && position < static_cast<int>(slots.size()) ? slots[position] : -1;
}

// The master's plug-ins are what its table holds from now on: stored
// "vstx" bytes (a chain file's, beside the table) would bring back what the
// user took out.
void TableOwnsTheMasterPlugins(MasterMixState* m) { ReplaceStoredVstChunks(&m->pluginChunks, {}); }

// The master's plug-ins are heard through the master chain's plug-in
// wrapper and only while the master's plug-ins are switched on.
void SwitchMasterPluginsOn(ProjektInfo* project, MasterMixState* m) {
  m->flags |= kMasterPluginsOnMark;
  // The mark above is set even when no wrapper can be had; only the enabling of the wrapper
  // depends on it.
  if (EnsureMasterPluginWrapper(project)) EnableMasterWrapperEffects(project);
}

// The plug-in's own window, titled with its place in the project.
void ShowEditorOf(ProjektInfo* project, VSTPlugin* plugin) {
  std::string place;
  (void)FindVstPluginInProject(project, plugin->Effect(), &place);
  (void)ShowVstEditor(plugin, place);
}

VstPluginList& BuiltList() {
  VstPluginList& list = GetVstPluginList();
  // Built on first use and kept. The result of the build is dropped, so callers have to cope with
  // a list that lacks the entry they want.
  if (!list.IsBuilt()) (void)list.Build(ProgramVstPluginFolders());
  return list;
}

// Puts a made plug-in into the first free slot of a table the mix may run.
bool PlaceInTable(void** owner, VSTPlugin* plugin) {
  // The plug-in is taken over whatever happens: it ends up in the table or is released here. After
  // false the caller must not touch it again.
  int slot = 0;
  {
    PlayLockWithin lock(kPlugInWaitMs);
    if (!lock.Held()) {
      ReleaseVstPlugin(plugin, 0);
      TellPlugInsDoNotAnswer();
      return false;
    }
    // Read only once the lock is held. The insertion gets the pointer's address and may change it,
    // as when the owner had no table yet, so it is stored again afterwards.
    auto* table = static_cast<PluginSlotTable*>(*owner);
    slot = InsertPluginIntoSlotTable(&table, plugin, kSlotFirstFree);
    *owner = table;
  }
  // Slot 0 from the insertion means that the plug-in found no place.
  if (slot == 0) ReleaseVstPlugin(plugin, 0);
  return slot != 0;
}

// Expects a table slot, not a list position. False for a negative slot, a lock that was not had,
// or a slot that gave no plug-in. Slot numbers and table pointers fetched before a removal are out
// of date after it and must be looked up again.
bool RemoveFromTable(void** owner, int slot) {
  if (slot < 0) return false;
  VSTPlugin* gone = nullptr;
  {
    PlayLockWithin lock(kPlugInWaitMs);
    if (!lock.Held()) {
      TellPlugInsDoNotAnswer();
      return false;
    }
    auto* table = static_cast<PluginSlotTable*>(*owner);
    // Taken out under the lock, released after it: the last release
    // switches the plug-in off, which may take the plug-in's time.
    gone = RemovePluginFromSlotTable(&table, slot, kSlotCloseGap | kSlotFreeWhenEmpty);
    *owner = table;
  }
  if (gone != nullptr) ReleaseVstPlugin(gone, 0);
  return gone != nullptr;
}

}  // namespace

// True when the master chain holds the wrapper at the end. One that is already there is left as it
// is, even switched off; SwitchMasterPluginsOn enables it in a separate step.
bool EnsureMasterPluginWrapper(ProjektInfo* project) {
  CAudioEffect** chain = nullptr;
  if (GetMasterChainEffect(project, kMasterPluginWrapperEffect, true, -1, &chain) != nullptr) return true;
  // The lookup also hands back the chain, which is needed when the wrapper is not found. Without a
  // chain there is nothing to insert into.
  if (chain == nullptr || *chain == nullptr) return false;
  // A chain read from a file that has no wrapper (written without one, or
  // by a program whose master chain held none) gets it in its master
  // place, switched on: the table alone plays nowhere.
  CAudioEffect* wrapper = InsertEffectIntoChain(*chain, kMasterPluginWrapperEffect, effects::kChainKindMaster);
  if (wrapper == nullptr) return false;
  (void)wrapper->SetOn(true);
  (void)wrapper->SetBypass(false);
  return true;
}

// The position counts in the pre-fader-first list. The plug-in stays the table's: the pointer must
// not be kept past a removal.
VSTPlugin* MasterSlotPlugin(ProjektInfo* project, int position) {
  MasterMixState* m = project != nullptr ? GetMasterMixState(project, false) : nullptr;
  if (m == nullptr) return nullptr;
  const int slot = TableSlotOf(m->dxChain, position);
  return slot >= 0 ? m->dxChain->slots[slot] : nullptr;
}

std::string GetMasterSlotEffectName(ProjektInfo* project, int position) {
  const VSTPlugin* p = MasterSlotPlugin(project, position);
  return p != nullptr ? p->GetName() : std::string();
}

// Counts filled slots only, so valid positions run from 0 to this count less 1, whatever gaps the
// table has.
int CountMasterSlotEffects(ProjektInfo* project) {
  MasterMixState* m = project != nullptr ? GetMasterMixState(project, false) : nullptr;
  return m != nullptr ? static_cast<int>(ListedSlots(m->dxChain, false).size()) : 0;
}

namespace {

// An operation on a position of a master's or a track's list (its table
// at `owner`); `switchedOn` marks the owner's plug-ins on, `removed` is what
// a removal owes the owner besides.
template <class SwitchedOn, class Removed>
int TableSlotOperation(ProjektInfo* project, void** owner, int position, int operation, SwitchedOn switchedOn,
                       Removed removed) {
  // The position is resolved before the lock is taken, and an empty one ends here with 0. A result
  // of 0 is thus not one single answer: it also stands for a refused lock, and for a plug-in that
  // is not bypassed.
  const int slot = TableSlotOf(static_cast<PluginSlotTable*>(*owner), position);
  if (slot < 0) return 0;
  VSTPlugin* p = static_cast<PluginSlotTable*>(*owner)->slots[slot];
  switch (operation) {
    case kSlotOpQuery:
      return (p->Flags() & kVstPluginBypassed) != 0 ? 1 : 0;
    case kSlotOpBypass: {
      // A toggle that returns the new state: a plug-in with the mark set gives false here, loses
      // the mark, and the result is 0; one without it gets the mark and the result is 1.
      const bool bypass = (p->Flags() & kVstPluginBypassed) == 0;
      {
        PlayLockWithin lock(kPlugInWaitMs);
        if (!lock.Held()) {
          TellPlugInsDoNotAnswer();
          return 0;
        }
        if (bypass) p->AddFlags(kVstPluginBypassed);
        else p->ClearFlags(kVstPluginBypassed);
      }
      // A plug-in brought back would stay silent while its owner's plug-ins are off, so the owner
      // is switched on too. Bypassing leaves the owner's switch alone.
      if (!bypass) switchedOn();
      (void)MarkMixModified(project);
      return bypass ? 1 : 0;
    }
    // Opening also ends a bypass, so that what the user adjusts in the window can be heard.
    case kSlotOpOpen:
      {
        PlayLockWithin lock(kPlugInWaitMs);
        if (!lock.Held()) {
          TellPlugInsDoNotAnswer();
          return 0;
        }
        p->ClearFlags(kVstPluginBypassed);
      }
      switchedOn();
      (void)MarkMixModified(project);
      // Shown after the lock is released, so the mix is not held up while the window opens.
      ShowEditorOf(project, p);
      return 1;
    case kSlotOpRemove:
      // The owner's follow-up and the modified mark are due only when a plug-in really came out.
      if (!RemoveFromTable(owner, slot)) return 0;
      removed();
      (void)MarkMixModified(project);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int MasterSlotEffectOperation(ProjektInfo* project, int position, int operation) {
  MasterMixState* m = project != nullptr ? GetMasterMixState(project, false) : nullptr;
  if (m == nullptr) return 0;
  void* owner = m->dxChain;
  const int result = TableSlotOperation(
      project, &owner, position, operation, [&] { SwitchMasterPluginsOn(project, m); },
      [&] {
        // The table pointer is brought up to date before the stored chunks are dropped, so the
        // master's state already shows the table after the removal.
        m->dxChain = static_cast<PluginSlotTable*>(owner);
        TableOwnsTheMasterPlugins(m);
        m->flags |= kMasterPluginsOnMark;
      });
  m->dxChain = static_cast<PluginSlotTable*>(owner);
  return result;
}

// Uses the same pre-fader-first order as the master's list. A null track or an empty position
// gives null.
VSTPlugin* TrackSlotPlugin(SampleInfo* track, int position) {
  if (track == nullptr) return nullptr;
  const auto* table = static_cast<const PluginSlotTable*>(track->si_MixSettings.dxChain);
  const int slot = TableSlotOf(table, position);
  return slot >= 0 ? table->slots[slot] : nullptr;
}

std::string GetTrackSlotEffectName(SampleInfo* track, int position) {
  const VSTPlugin* p = TrackSlotPlugin(track, position);
  return p != nullptr ? p->GetName() : std::string();
}

int TrackSlotEffectOperation(ProjektInfo* project, SampleInfo* track, int position, int operation) {
  if (project == nullptr || track == nullptr) return 0;
  TrackMixSettings& m = track->si_MixSettings;
  // The field itself is handed over, so a changed table pointer lands in the track directly. A
  // removal leaves the track's plug-in mark as it was, hence the empty last function.
  return TableSlotOperation(
      project, &m.dxChain, position, operation, [&] { m.flags |= kTrackPluginsOnMark; }, [] {});
}

int CopyTrackSlotPlugin(ProjektInfo* project, SampleInfo* from, int position, SampleInfo* to) {
  if (project == nullptr || to == nullptr) return 0;
  VSTPlugin* source = TrackSlotPlugin(from, position);
  if (source == nullptr) return 0;
  // A second instance is made from the source, which stays in its own table untouched.
  VSTPlugin* copy = LoadVstPluginForSlot(BuiltList(), source, true);
  if (copy == nullptr) return 0;
  // Both marks are cleared before the source's are added, so the copy matches even if it was made
  // with one set: a source that is bypassed but post-fader gives a copy with just the bypass mark.
  copy->ClearFlags(kVstPluginBypassed | kVstPluginPreFader);
  copy->AddFlags(source->Flags() & (kVstPluginBypassed | kVstPluginPreFader));
  if (!PlaceInTable(&to->si_MixSettings.dxChain, copy)) return 0;
  to->si_MixSettings.flags |= kTrackPluginsOnMark;
  (void)MarkMixModified(project);
  return 1;
}

// Counts in plain slot order and ignores the pre-fader mark, unlike the lists of tracks and the
// master.
VSTPlugin* ObjectSlotPlugin(PlayListEntry* object, int position) {
  if (object == nullptr) return nullptr;
  const auto* table = static_cast<const PluginSlotTable*>(object->ple_PluginSlots);
  const std::vector<int> slots = ListedSlots(table, true);
  return position >= 0 && position < static_cast<int>(slots.size()) ? table->slots[slots[position]] : nullptr;
}

int ObjectSlotEffectOperation(ProjektInfo* project, PlayListEntry* object, int position, int operation) {
  VSTPlugin* p = ObjectSlotPlugin(object, position);
  if (p == nullptr) return 0;
  switch (operation) {
    case kSlotOpQuery:
      return (p->Flags() & kVstPluginBypassed) != 0 ? 1 : 0;
    case kSlotOpBypass:
    case kSlotOpOpen: {
      // True only for a toggle of a plug-in that is now active. Opening always gives false and so
      // clears the mark below.
      const bool bypass = operation == kSlotOpBypass && (p->Flags() & kVstPluginBypassed) == 0;
      {
        PlayLockWithin lock(kPlugInWaitMs);
        if (!lock.Held()) {
          TellPlugInsDoNotAnswer();
          return 0;
        }
        if (bypass) p->AddFlags(kVstPluginBypassed);
        else p->ClearFlags(kVstPluginBypassed);
      }
      // An object with all its effects off would keep the plug-in silent, so that mark goes as
      // soon as one is brought back or opened.
      if (!bypass) object->ple_Flags1 &= ~kObjectEffectsAllOff;
      (void)MarkMixModified(project);
      if (operation == kSlotOpOpen) ShowEditorOf(project, p);
      return operation == kSlotOpOpen ? 1 : (bypass ? 1 : 0);
    }
    case kSlotOpRemove: {
      // The table has not changed since ObjectSlotPlugin found a plug-in at this position, so the
      // same list order has an entry for it.
      const std::vector<int> slots = ListedSlots(static_cast<PluginSlotTable*>(object->ple_PluginSlots), true);
      if (!RemoveFromTable(&object->ple_PluginSlots, slots[position])) return 0;
      (void)MarkMixModified(project);
      return 1;
    }
    default:
      return 0;
  }
}

int InsertPluginByCommand(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, unsigned command,
                          int position) {
  // Returns 1 when the owner's plug-ins changed, by a removal, an insertion or both.
  if (project == nullptr || command < kNoEffectMenuCommand || command > kLastVstMenuCommand) return 0;
  // An object takes precedence over a track; the master is meant only when both are null.
  MasterMixState* master = object == nullptr && track == nullptr ? GetMasterMixState(project, false) : nullptr;
  if (object == nullptr && track == nullptr && master == nullptr) return 0;
  int changed = 0;
  if (position >= 0) {
    // Replace mode: the effect at the position goes first.
    if (master != nullptr) {
      changed = MasterSlotEffectOperation(project, position, kSlotOpRemove);
    } else {
      void** owner = object != nullptr ? &object->ple_PluginSlots : &track->si_MixSettings.dxChain;
      const std::vector<int> slots = ListedSlots(static_cast<PluginSlotTable*>(*owner), object != nullptr);
      // A position past the end of the list removes nothing, and the insertion still goes ahead.
      if (position < static_cast<int>(slots.size()) && RemoveFromTable(owner, slots[position])) changed = 1;
    }
    // With a position given, "No effect" is a plain removal.
    if (command == kNoEffectMenuCommand) return changed;
  }
  // From here on the exits return `changed`, so a removal already done is reported even when no
  // new plug-in follows it.
  if (command < kFirstVstMenuCommand) return changed;
  const VstPluginList& list = BuiltList();
  // The first VST menu command gives entry 0, the next entry 1, and so on.
  const int n = static_cast<int>(command - kFirstVstMenuCommand);
  if (list.EffectEntry(n) == nullptr) return changed;
  VSTPlugin* plugin = CreateVstEffect(list, n, 0);
  if (plugin == nullptr) return changed;  // the creation told the user
  if (position == kInsertBypassed) plugin->AddFlags(kVstPluginBypassed);
  void** owner = nullptr;
  void* masterOwner = master != nullptr ? master->dxChain : nullptr;
  if (object != nullptr) owner = &object->ple_PluginSlots;
  else if (track != nullptr) owner = &track->si_MixSettings.dxChain;
  else owner = &masterOwner;
  // The new plug-in goes into the first free slot, not to the position that was replaced. If it
  // finds no place it has already been released.
  const bool placed = PlaceInTable(owner, plugin);
  if (master != nullptr) master->dxChain = static_cast<PluginSlotTable*>(masterOwner);
  if (!placed) return changed;
  if (master != nullptr) {
    // Stored chunks are dropped only now that the plug-in is in the table; a failed insertion
    // leaves them in place.
    TableOwnsTheMasterPlugins(master);
    SwitchMasterPluginsOn(project, master);
  } else if (object != nullptr) {
    object->ple_Flags1 &= ~kObjectEffectsAllOff;
  } else {
    // A plug-in put on a track is heard: the track's plug-ins come on.
    track->si_MixSettings.flags |= kTrackPluginsOnMark;
  }
  (void)MarkMixModified(project);
  return 1;
}

void OpenMasterPluginChainEditor(ProjektInfo* project, bool switchOn) {
  MasterMixState* m = project != nullptr ? GetMasterMixState(project, true) : nullptr;
  if (m == nullptr) return;
  // Opening alone need not change the project; only a caller that asks for the switch gets it
  // marked as modified here.
  if (switchOn) {
    SwitchMasterPluginsOn(project, m);
    (void)MarkMixModified(project);
  }
  (void)OpenPluginChainEditor(&m->dxChain, true, "DirectX / VST Plug-Ins Master", " - Master", [project, m] {
    // The function handed to the editor keeps `project` and `m` as plain pointers, so both must
    // outlive the last call the editor makes to it.
    TableOwnsTheMasterPlugins(m);
    SwitchMasterPluginsOn(project, m);
    (void)MarkMixModified(project);
    // The console's master slots name what the chain holds now: the
    // editor stays open beside them.
    (void)RefreshMasterPluginControls(project);
  });
}

void OpenObjectPluginChainEditor(ProjektInfo* project, PlayListEntry* object) {
  if (project == nullptr || object == nullptr) return;
  // An object without a name gets an empty title, since a string must not be built from null.
  const std::string name = object->ple_Name != nullptr ? object->ple_Name : "";
  (void)OpenPluginChainEditor(reinterpret_cast<PluginSlotTable**>(&object->ple_PluginSlots), false, name,
                              " - \"" + name + "\"", [project, object] {
                                // `object` is held as a plain pointer too and must still exist
                                // whenever the editor calls this.
                                object->ple_Flags1 &= ~kObjectEffectsAllOff;
                                (void)MarkMixModified(project);
                              });
}

}  // namespace rx
