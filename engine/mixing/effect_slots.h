#pragma once
// The vocabulary of effect slots that the mixer, the object editor, the
// rack, the menus and the effect dialogs share: slot names and short
// names, the chain effect behind a slot, the on/off switch of every slot of
// a track, the master and an object (FxSwitchOp), and the openers of slot
// editors, effect dialogs and effect racks.
//
// User-interface thread only.
#include <cstdint>
#include <string>

#include "platform/ui/wintypes.h"
#include "effects/framework/audio_effect.h"

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
struct TrackMixSettings;

// The operations of a slot switch.
enum FxSwitchOp : int {
  kFxQuerySettings = -4,   // the slot has settings (dynamics, echo, distortion)
  kFxQueryConfigured = -3,
  kFxQueryOn = -2,
  kFxToggle = -1,
  kFxOff = 0,
  kFxOn = 1,
  kFxOffUnlessConfigured = 2,
  kFxOnIfConfigured = 3,
  kFxOnWhenConfigured = 4,
  kFxClearSettings = 128,
};

// ---- names and maps --------------------------------------------------------------------
[[nodiscard]] const char* GetTrackFxSlotName(int slot, bool shortName);
[[nodiscard]] const char* GetEffectShortName(int effectId);
[[nodiscard]] int SlotToEffectId(int slot);
[[nodiscard]] int WrapperEffectToSlot(int effectId);
[[nodiscard]] int EffectOrderCode(int effectId);
[[nodiscard]] int GetEffectFamilyKind(int effectId);
[[nodiscard]] int GetEffectContainerId(int effectId);
[[nodiscard]] int IsProtectedSpectralEffect(int effectId);

// ---- switches: the state after the operation (0/1) or the queried value; -1 for a
// slot not handled or a missing settings record --------------------------------------------
int SwitchTrackFx(ProjektInfo* project, SampleInfo* track, int slot, int op, void* owner);
int SwitchMasterFx(ProjektInfo* project, int slot, int op, int trackIndex);
// The state in the low half; when a flag word changed, the new flag word
// in the high half.
int64_t SwitchObjectFx(ProjektInfo* project, PlayListEntry* object, int slot, int op);

// ---- chain effects ---------------------------------------------------------------------
CAudioEffect* GetTrackChainEffect(ProjektInfo* project, SampleInfo* track, int effectId, bool create,
                                  CAudioEffect*** outChains);
// Inserts an effect by the ordering rule of a list type (0 object, 3
// track): after the nearest present effect that stands before it in the
// list type's default order, else (objects) after the converter or the
// tempo container, else before the first present effect that follows it;
// 156 goes first and 150 right after it. A member of a compound container
// that is present is made active instead. The effect of the id's family,
// or null.
CAudioEffect* InsertEffectIntoChain(CAudioEffect* chain, int effectId, int listType);
// The effect of the id's family in the object's first chain; with create
// the chain and the effect are made (a reverb brings its no-echo
// companion 46).
CAudioEffect* GetOrCreateObjectEffect(PlayListEntry* object, int effectId, bool create, CAudioEffect*** outChains);
CAudioEffect* GetMasterChainEffect(ProjektInfo* project, int effectId, bool create, int trackIndex,
                                   CAudioEffect*** outChains);
// 1 when the chain is on and not bypassed and holds an effect of the id
// list that is on and not bypassed.
int ChainHasActiveEffectOfGroup(CAudioEffect* chain, const int32_t* ids, int count);

// Takes an effect out of a chain: a member of a compound container is only
// marked inactive (capability 128) while the container keeps an active
// member, else the container goes; any other effect is removed. 0, or a
// negative effect result.
int RemoveChainEffect(CAudioEffect* chain, CAudioEffect* effect);
int RemoveChainEffectById(CAudioEffect* chain, int effectId);
// Every mixer-FX wrapper effect of the master chain is switched on and
// taken out of bypass.
void EnableMasterWrapperEffects(ProjektInfo* project);
// The mixer's reset of the master chain: every member switched off, then
// the mixer-FX wrappers on again (EnableMasterWrapperEffects), so that the
// master's modules answer their switches as in a new arrangement. The
// number of members switched off.
int ResetMasterChainSwitches(ProjektInfo* project);
// The n-th (from 0) id of the object list whose family is in the object's
// first chain; 0 when there is none.
int GetObjectChainEffectByIndex(PlayListEntry* object, int n);
// Deletes the object's chains when the first holds no effect.
void RemoveEmptyObjectChain(PlayListEntry* object);
// Restores a stored master chain order: for each code byte in turn the
// first master effect with that order code (not a protected spectral
// effect) moves right after the one placed for the byte before.
void ReorderMasterChain(ProjektInfo* project, const std::string& codes);

// ---- slot lists --------------------------------------------------------------------------
// Inserts 200 after Pan (75), or at the end, when the list lacks it and
// holds fewer than 20 entries.
void EnsureFxInsertsSlot(SampleInfo* track);

// ---- dialogs and racks -------------------------------------------------------------------
// What the editors of other subsystems open; an empty entry answers "none
// open" (0, or nothing done). The shell installs what exists.
struct EffectSlotHooks {
  void (*recordUsageEvent)(const char* name) = nullptr;
  int (*openTrackEq)(ProjektInfo* project, SampleInfo* track) = nullptr;
  int (*openMasterEq)(ProjektInfo* project) = nullptr;
  int (*openObjectEq)(ProjektInfo* project, PlayListEntry* object) = nullptr;
  int (*openDynamics)(ProjektInfo* project, SampleInfo* track) = nullptr;
  int (*openEcho)(ProjektInfo* project, SampleInfo* track) = nullptr;
  // mode 3 track, 4 master; track -1 for the master.
  int (*openDistortion)(ProjektInfo* project, void* dynamics, int mode, int track) = nullptr;
  int (*openTrackPlugins)(ProjektInfo* project, SampleInfo* track) = nullptr;
  int (*openMasterPlugins)(ProjektInfo* project) = nullptr;
  int (*openSurroundPanner)(ProjektInfo* project, SampleInfo* track) = nullptr;
  // The rack page of an effect family; 0 when no rack module shows it.
  int (*rackModuleOf)(int effectFamily) = nullptr;
  // Runs the rack on modules for a chain: its result (2 OK), 0 none.
  int (*openRack)(const int* modules, int count, CAudioEffect** chainSlot, bool modal) = nullptr;
  void (*setMixerControl)(ProjektInfo* project, int trackIndex, int control, int state) = nullptr;
  void (*updateTrackFxIndicator)(ProjektInfo* project, SampleInfo* track) = nullptr;
  // The screen height in pixels (the VodovIV racks leave out the stereo
  // enhancer below 810).
  int (*screenHeight)() = nullptr;
};
EffectSlotHooks& GetEffectSlotHooks();

// 1 when the dialog ended with OK (see the copy rules in the source).
int OpenEffectDialog(CAudioEffect* effect, CAudioEffect** chainSlot, bool withCopy, EffectDialogContext* context);
// Opens the rack page of one effect of a chain (the denoisers and
// dehissers open their own dialog): 1 when it ended with OK; 0 without
// the effect or a rack.
int OpenEffectInRack(CAudioEffect** chainSlot, int effectId, bool modal);
// Opens the rack with the modules of a rack type: 1 when it ended with OK.
// 0 without a rack.
int OpenEffectRack(ProjektInfo* project, SampleInfo* track, PlayListEntry* object, bool modal, int rackType,
                   CAudioEffect** chainSlot);
// The editor of a slot; flags bit 0 switches the slot on first, bit 1
// applies op 2 afterwards, bit 2 sets option byte 5 of the context.
int OpenTrackFxDialog(ProjektInfo* project, SampleInfo* track, int slot, uint32_t flags, void* owner);
int OpenMasterFxDialog(ProjektInfo* project, int slot, int trackIndex, uint32_t flags);
int OpenMasterFxSlotFromWrapper(int slot, ProjektInfo* project);
[[nodiscard]] bool IsTrackFxContext(const void* dialog, int kind);
// A dialog's caption with its context appended (" - Mixer Track 3"; kind 2
// adds the name of the object whose chain holds `effect`, kind 6 replaces
// the caption); a caption that already names its context is cut there
// first. The dialog's window sets it (effectui/services/effect_dialog_caption.h).
// User-interface thread.
[[nodiscard]] std::string EffectDialogCaption(const std::string& caption, int kind, int number, ::CAudioEffect* effect);

}  // namespace rx
