/*
 * Creates, resets, converts, copies and frees the mix settings of tracks, the master and single
 * objects. Track settings are embedded in the track record and object settings hang off the object
 * as pool memory, while a project's master state sits in a mutex-guarded registry and is made on
 * first request. Distortion curves are reference-counted, so code that copies or overwrites
 * dynamics settings must add or drop a reference around it. Several initialisers clear owned
 * pointers without freeing them, so release comes before re-initialising. The last functions
 * describe the play buffer to effects in three contexts.
 */
#include "engine/services/mix_state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "effects/framework/audio_effect.h"
#include "effects/framework/fill_context.h"
#include "effects/services/project_objectfx.h"
#include "effects/simple/mix_echo_buffers.h"
#include "engine/core/lists.h"
#include "engine/core/memory.h"
#include "engine/core/records.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/mixing/surround_setup.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/track_meters.h"
#include "engine/project/projects.h"
#include "engine/services/eq_kernels.h"
#include "engine/services/master_bus.h"
#include "engine/storage/systembase.h"
#include "engine/mixing/object_placement.h"
#include "engine/mixing/output_routing.h"
#include "engine/mixing/track_mix.h"
#include "engine/mixing/mixer_services.h"
#include "engine/mixing/plugin_release.h"
#include "engine/project/project_io.h"

namespace rx {

namespace {

// The project record has no slot for the master state, so it is kept here by
// project. A project that is gone from the open lists (or whose address was
// reused by a different project) loses its entry on the next look-up.
struct Entry {
  // The project's pi_Created when the entry was made. It tells a new project at a reused address
  // from the one the state belongs to.
  int64_t created;
  std::unique_ptr<MasterMixState> state;
};

// Guards the map, not the states in it: callers go on using a returned state after the lock is
// released. The mutex is not recursive, so nothing called with it held may look up a master state.
std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::map<const ProjektInfo*, Entry>& Registry() {
  static std::map<const ProjektInfo*, Entry> r;
  return r;
}

bool SameProject(const Entry& e, const ProjektInfo* p) {
  return e.created == p->pi_Created;
}

}  // namespace

// Runs when the registry entry goes or when FreeProjectMixState lets its pointer go. The slot
// table and the two plug-in slots are released there beforehand, while the state's fields still
// exist.
MasterMixState::~MasterMixState() {
  if (masterChain != nullptr) masterChain->Release();
  ReleaseDynamicsCurve(&runDistortion);
  delete routing.load();
}

MixEcho DefaultMixEcho() {
  // Mode 0 at full level: what an echo record without levels reads as.
  MixEcho e{};
  e.w[2] = 32767;
  e.w[8] = 0;
  e.w[9] = 32767;
  return e;
}

// ---- records -------------------------------------------------------------------------

void InitEqBands(EqBand* bands, int count) {
  if (bands == nullptr) return;
  for (int i = 0; i < count; ++i) {
    float frequency = i == 0 ? 100.0f : 1000.0f;
    // Later tests override earlier ones, so their order matters: with four bands, index 3 is set
    // to 1000, then 10000, and ends at 5000.
    if (i >= 2) frequency = 10000.0f;
    if (count >= 4 && i >= 3) frequency = 5000.0f;
    bands[i] = EqBand{0.0f, frequency, 1.0f, i == 0 ? 1 : i == 2 ? 2 : 0};
  }
}

void InitChannelEq(ChannelEq* eq) {
  if (eq == nullptr) return;
  // The clearing also covers the filter sections and the output gain, so a fresh EQ has no
  // analyser bit set when ReleaseObjectEqIfFlat looks for one.
  std::memset(eq, 0, sizeof *eq);
  InitEqBands(eq->bands, 4);
}

namespace {
DynamicsSettings DynamicsDefault(float attack, float release, float threshold, int32_t type) {
  DynamicsSettings d{};
  d.Attack = attack;
  d.Release = release;
  d.Threshold = threshold;
  d.Ratio = 1.0f;
  d.Gate = -100.0f;
  d.DistDB = -20;
  d.Type = type;
  return d;
}
}  // namespace

DynamicsSettings StandardDynamicsDefault() { return DynamicsDefault(50.0f, 150.0f, -10.0f, 1); }
DynamicsSettings FastDynamicsDefault() { return DynamicsDefault(2.0f, 6.0f, -0.2f, 3); }

void ResetDynamicsState(DynamicsSettings* dyn) {
  if (dyn == nullptr) return;
  // The counter is refilled from the length already in the settings, so holdLength has to be
  // computed before this call.
  dyn->holdCounter = dyn->holdLength;
  dyn->running[0] = 0.0f;  // the window's peak
  dyn->running[1] = 0.0f;  // the peak at the last window end
  dyn->running[2] = -1.0f;
  dyn->currentGain = 1.0f;
  dyn->runningWord = 0.0f;  // gain step
  dyn->ownerWord = -1;
}

namespace {
// The dynamics settings' words in record order: the eight parameters, the
// computed words and the detector's running words up to its hold counter.
constexpr int kDynamicsRecordWords = 26;
// The hold counter must be word 25, at byte 100, so that the 104 bytes copied to and from a record
// end just after it. A field inserted ahead of it would shift the stored words; these checks stop
// the build instead.
static_assert(offsetof(DynamicsSettings, holdCounter) == (kDynamicsRecordWords - 1) * 4);
static_assert(sizeof(MixDynamics::params) == kDynamicsRecordWords * 4);
}  // namespace

// The floats are stored as bit patterns, not converted: quality 1.0 becomes 0x3F800000, and
// EqBandFromRecord gets exactly the same value back.
MixEqBand EqBandRecord(const EqBand& band) {
  return MixEqBand{{std::bit_cast<int32_t>(band.gain), std::bit_cast<int32_t>(band.frequency),
                    std::bit_cast<int32_t>(band.quality), band.type}};
}

EqBand EqBandFromRecord(const MixEqBand& record) {
  return EqBand{std::bit_cast<float>(record.w[0]), std::bit_cast<float>(record.w[1]), std::bit_cast<float>(record.w[2]),
                record.w[3]};
}

// The words go over bit by bit because they need not be plain numbers: ReleaseObjectEqIfFlat, for
// one, reads word 14 of an EQ section as flags.
MixParamBand ParamBandRecord(const FilterSectionState& section) {
  MixParamBand r{};
  for (int i = 0; i < 15; ++i) r.w[i] = std::bit_cast<int32_t>(section.w[i]);
  return r;
}

FilterSectionState ParamBandFromRecord(const MixParamBand& record) {
  FilterSectionState s{};
  for (int i = 0; i < 15; ++i) s.w[i] = std::bit_cast<float>(record.w[i]);
  return s;
}

MixDynamics DynamicsRecord(const DynamicsSettings& dyn) {
  MixDynamics r{};
  // Every word of the leading part is a 32-bit float or integer.
  std::memcpy(r.params, &dyn, sizeof r.params);
  r.wordA = dyn.ownerWord;
  r.flags = static_cast<uint32_t>(dyn.ownerFlags) & 0x44Cu;
  return r;
}

// Replaces the settings together with the detector's running words, but merges the flags. With
// live flags 0x5 and record flags 0x400, bit 0x1 stays, bit 0x4 is cleared and 0x400 is set,
// giving 0x401.
void ApplyDynamicsRecord(const MixDynamics& record, DynamicsSettings* dyn) {
  if (dyn == nullptr) return;
  std::memcpy(dyn, record.params, sizeof record.params);
  dyn->ownerWord = record.wordA;
  // The analyser feeds are the open dialogs', not the record's.
  dyn->ownerFlags = static_cast<int32_t>((static_cast<uint32_t>(dyn->ownerFlags) & ~0x44Cu) | (record.flags & 0x44Cu));
}

namespace {

// The three parameter words of the reverb a new track starts with.
void SetDefaultReverbParams(TrackMixSettings* tms) {
  // The same three values are kept twice, as floats in the reverb state and as doubles in
  // reverbParams. A change to one set of defaults must be made in the other too.
  tms->reverb.roomSize = 20.0f;
  tms->reverb.decayMs = 1500.0f;
  tms->reverb.damping = 0.75f;
  tms->reverbParams[0] = 20.0;
  tms->reverbParams[1] = 1500.0;
  tms->reverbParams[2] = 0.75;
}

}  // namespace

void InitTrackMixSettings(TrackMixSettings* tms) {
  if (tms == nullptr) return;
  // This wipes owned pointers without freeing them. Settings that have been in use must be
  // released first, as FreeMixClipboards does.
  std::memset(tms, 0, sizeof *tms);
  InitChannelEq(&tms->eq);
  tms->flags = 0x400000;
  tms->dynamics = StandardDynamicsDefault();
  tms->echo = DefaultEchoSettings();
  SetDefaultReverbParams(tms);
  // The default order fills 13 of the 20 bytes, its closing 0 included; the rest are already 0
  // from the clearing above.
  std::memcpy(tms->slotOrder, kDefaultSlotOrder, sizeof kDefaultSlotOrder);
  tms->volume = 0x7fff;
  tms->gain = 0x7fff;
  tms->stripWord1 = -0x20000;
  tms->lastWord = 0;
  // The surround set-up's defaults are the panner's.
  if (const auto init = GetSurroundPannerHooks().initTrackSetup) init(tms);
}

void FreeTrackBusInput(TrackMixSettings* tms) {
  if (tms == nullptr) return;
  // The memory goes first, then the whole record is blanked, because the read pointer points into
  // that memory as well.
  FreeTrackMixBuffer(&tms->busInput);
  tms->busInput = TrackBusInput{};
}

// ---- the master state -----------------------------------------------------------------

MasterMixState* GetMasterMixState(ProjektInfo* project, int trackIndex, int force) {
  if (project == nullptr) return nullptr;
  if (project->pi_Kind == kProjektWave && force == 0) return nullptr;
  // Index 0, negative indexes and 0xffff lead to the master; 1 to 0xfffe name ordinary tracks and
  // give null. A state that does not exist yet is created on this path.
  if (trackIndex > 0 && trackIndex != 0xffff) return nullptr;
  return MasterMixStateOf(project, true);
}

// Stricter than the overload above: it accepts virtual projects alone, has no force, and lets the
// caller look without creating.
MasterMixState* GetMasterMixState(ProjektInfo* project, bool create) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return nullptr;
  return MasterMixStateOf(project, create);
}

// The registry keeps ownership of the state returned. Its address holds while other entries come
// and go, since the map stores a pointer to it, but it ends when the project's own entry is
// erased.
MasterMixState* MasterMixStateOf(ProjektInfo* project, bool create) {
  if (project == nullptr) return nullptr;
  std::lock_guard<std::mutex> g(RegistryLock());
  auto& reg = Registry();
  for (auto it = reg.begin(); it != reg.end();) {
    // The project asked for is exempt from the sweep, so one that is not in the open lists can
    // still have a state.
    if (it->first != project && !IsValidVip(it->first) && !IsValidPhysicalPI(it->first)) {
      // The playing section has to be withdrawn before the entry is erased, because erasing
      // destroys the state it was made from.
      WithdrawPlayingMasterSection(it->second.state.get());
      it = reg.erase(it);
    } else {
      ++it;
    }
  }
  auto it = reg.find(project);
  // The address matches but the creation stamp does not: the old state belonged to another project
  // and must not be handed to this one.
  if (it != reg.end() && !SameProject(it->second, project)) {
    WithdrawPlayingMasterSection(it->second.state.get());
    reg.erase(it);
    it = reg.end();
  }
  if (it != reg.end()) return it->second.state.get();
  if (!create) return nullptr;
  Entry e{project->pi_Created, std::make_unique<MasterMixState>()};
  // A state made here gets its channels' echo defaults but does not pass through
  // InitMasterMixState; ApplyProjectMixDefaults makes that call for a new arrangement.
  for (auto& ch : e.state->channels) ch.echo = DefaultMixEcho();
  MasterMixState* s = e.state.get();
  reg.emplace(project, std::move(e));
  return s;
}

// Never creates a state. While an output unit mode is set, an output other than the default play
// device gets null, so the master settings apply to that one device.
MasterMixState* GetOutputMixState(ProjektInfo* project, int32_t outputId) {
  if (project == nullptr) return nullptr;
  if (Playback().outputUnitMode.load() != 0 && outputId != GetProgramDefaults().playDevice) return nullptr;
  return MasterMixStateOf(project, false);
}

void InitMasterMixState(MasterMixState* state) {
  if (state == nullptr) return;
  state->flags = 0x400000;
  EqBand bands[4];
  InitEqBands(bands, 4);
  for (int i = 0; i < 4; ++i) state->eq[i] = EqBandRecord(bands[i]);
  for (auto& b : state->param) b = MixParamBand{};
  DynamicsSettings d = StandardDynamicsDefault();
  state->dynamics = MixDynamics{};
  // Just the parameter words are taken over. The owner word and flags keep the zeros set above,
  // which leaves the dynamics switched off.
  std::memcpy(state->dynamics.params, DynamicsRecord(d).params, sizeof state->dynamics.params);
  state->volumeFactor[0] = state->volumeFactor[1] = 1.0f;
  state->overloads[0] = state->overloads[1] = 0;
  state->sectionEffectsOff = false;
  state->suggestedPrePlugin = 0;
  state->suggestedPostPlugin = 0;
  std::fill(std::begin(state->masterPeaks), std::end(state->masterPeaks), 0);
}

void SetDefaultTrackMixSettings(TrackMixSettings* tms) {
  if (tms == nullptr) return;
  InitTrackMixSettings(tms);
  // Every track of a new arrangement has its EQ switched in (flat).
  tms->flags = 0x40;
  tms->auxSends = nullptr;
}

// For a new arrangement: the tracks' settings are cleared without freeing, so they must not own
// anything yet.
void ApplyProjectMixDefaults(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return;
  int32_t index = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t), ++index) {
    SetDefaultTrackMixSettings(&t->si_MixSettings);
    // The index counts from 0, so the panner's start set-up goes to the second track alone.
    if (index != 1) continue;
    if (const auto start = GetSurroundPannerHooks().applyStartSetup) start(&t->si_MixSettings);
  }
  MasterMixState* master = GetMasterMixState(project, 0, 0);
  if (master == nullptr) return;
  InitMasterMixState(master);
  // These two must follow InitMasterMixState, which sets both to 0; the flag below has to wait for
  // the same reason.
  master->suggestedPrePlugin = 13;
  master->suggestedPostPlugin = 3;
  const SampleInfo* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first != nullptr && first->si_Channels == 2) master->flags |= 0x1;
}

namespace {

// A track's plug-ins: its two slot objects (released for good with 0x1000,
// else closed) and its slot table.
void ReleaseTrackPlugins(TrackMixSettings* m, uint32_t flags) {
  ReleaseTrackPluginSlots(m, flags);
  ReleaseOwnedSlotTable(&m->dxChain, 14);
}

}  // namespace

// Works at two depths. Without 0x10000000 it frees the effect chains, echo buffers and curve; with
// it, also plug-ins, sends, bus input and extensions. Bit 0x1000 is read inside that second part,
// so passing it alone leaves the plug-ins in place.
void FreeTrackMixResources(SampleInfo* track, uint32_t flags) {
  if (track == nullptr) return;
  TrackMixSettings& m = track->si_MixSettings;
  ReleaseEffectChainArray(m.fxChains, m.fxChainCount);
  // Echo buffers and the curve are the track's alone: a copy over these
  // settings (undo, paste) clears the pointers without freeing them.
  FreeEchoBuffers(&m.echo, &m.reverb);
  ReleaseDynamicsCurve(&m.dynamics);
  if ((flags & 0x10000000) != 0) {
    // The aux sends and plug-in slots stay with a track that stays: the
    // copies over it (undo) do not carry them.
    ReleaseTrackPlugins(&m, flags & 0x1000);
    FreeAuxSends(&m);
    FreeTrackBusInput(&m);
    FreeTrackMixExtension(track);
    FreeTrackSurroundExtra(track);
  }
}

void FreeProjectMixState(ProjektInfo* project) {
  if (project == nullptr) return;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    FreeTrackMixResources(t, 0x10040000);
  }
  // The state is moved out under the lock and taken apart after it, so releasing plug-ins does not
  // run with the registry locked. The destructor then frees the chain, curve and routing at the
  // end of the function.
  std::unique_ptr<MasterMixState> gone;
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    auto it = Registry().find(project);
    if (it == Registry().end()) return;
    gone = std::move(it->second.state);
    Registry().erase(it);
  }
  // A stopped unit keeps the section published until it is closed; the
  // project goes first when the user closes it.
  WithdrawPlayingMasterSection(gone.get());
  // Through its own field, so that what shows the master's table (its
  // chain editor) is told that the table goes with the project.
  ReleaseOwnedSlotTable(reinterpret_cast<void**>(&gone->dxChain), 14);
  ReleaseOwnedFilterGraph(&gone->pluginPre, 1);
  ReleaseOwnedFilterGraph(&gone->pluginPost, 1);
}

void ResetTrackSurroundEq(ProjektInfo* project, SampleInfo* track) {
  if (track == nullptr) return;
  if (const auto reset = GetSurroundPannerHooks().resetTrackEq) reset(project, track);
}

// Rebuilds buffers and curves from the stored settings. Pass freeFirst non-zero only when the
// pointers in the tracks are live and owned; after settings were read from storage they may be
// meaningless, and freeing them would corrupt memory.
void ReinitProjectRealtimeStates(ProjektInfo* project, int freeFirst) {
  if (project == nullptr) return;
  const int32_t rate = project->pi_Rate > 0 ? project->pi_Rate : 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    TrackMixSettings& m = t->si_MixSettings;
    if (freeFirst != 0) FreeTrackMixResources(t, 0);
    // What follows never frees: the words may hold another program's
    // addresses.
    m.echo.buffer = nullptr;
    m.echo.bufferBytes = 0;
    m.reverb.buffer = nullptr;
    m.reverb.bufferLength = 0;
    // Buffers are made just for echoes that are switched on. The stored feedback is scaled to a
    // fraction for this: 16384 becomes about 0.5.
    if ((m.echo.flags & kEchoOn) != 0) {
      (void)SetupEchoBuffers(project, &m.echo, &m.reverb, static_cast<float>(m.echo.feedback) / 32767.0f,
                           kEchoRingFloat);
    }
    // Cleared before the set-up so that it does not meet a stale curve address.
    m.dynamics.distortionTable = nullptr;
    SetupDynamicsState(&m.dynamics, 2, rate, 0);
    if ((t->si_MixFlags & 0x10000) != 0) ResetTrackSurroundEq(project, t);
  }
  // Looks without creating: a project that has no master state does not get one here.
  if (MasterMixState* master = MasterMixStateOf(project, false)) {
    master->dxChain = nullptr;
    // The master distortion's curve follows the records just read.
    PrepareMasterSection(master, rate);
  }
}

// ---- the track mix clipboard ---------------------------------------------------------------

namespace {

// Holds a whole track record because the copy and free functions work on tracks; just its mix
// settings matter. The constructor gives it valid defaults that own nothing, so FreeMixClipboards
// may run on it even when nothing was ever copied.
struct MixClipboard {
  SampleInfo track{};
  bool full = false;
  MixClipboard() { InitTrackMixSettings(&track.si_MixSettings); }
};

MixClipboard& Clipboard() {
  static MixClipboard c;
  return c;
}

}  // namespace

void CopyTrackMixToClipboard(ProjektInfo* project, SampleInfo* track) {
  if (track == nullptr) return;
  MixClipboard& c = Clipboard();
  // The old contents are released in full, plug-ins for good, before the copy overwrites the
  // pointers to them.
  if (c.full) FreeTrackMixResources(&c.track, 0x10001000);
  CopyTrackMixSettings(project, &c.track, track, 0x4020000);
  c.full = true;
}

// Returns 0 when nothing has been copied, 1 when there is no track to paste to, and 2 after a
// paste.
int PasteTrackMixFromClipboard(ProjektInfo* project, SampleInfo* track) {
  MixClipboard& c = Clipboard();
  if (!c.full) return 0;
  if (track == nullptr) return 1;
  // The sends stay the track's own: the pointer is saved here and put back after the copy, which
  // may overwrite it.
  void* ownSends = track->si_MixSettings.auxSends;
  FreeTrackMixResources(track, 0x1000);
  // Needed as a separate step, because the call above lacks 0x10000000 and so leaves the plug-ins
  // alone.
  ReleaseTrackPlugins(&track->si_MixSettings, 0x1000);
  CopyTrackMixSettings(project, track, &c.track, 0x4260000);
  track->si_MixSettings.auxSends = ownSends;
  if (project != nullptr) {
    UpdateMixerAll(project);
    PublishOutputRouting(project);
  }
  return 2;
}

void FreeMixClipboards() {
  MixClipboard& c = Clipboard();
  FreeTrackMixResources(&c.track, 0x10001000);
  // Must come after the release, since it clears the pointers. It leaves an empty clipboard that
  // can be filled again.
  InitTrackMixSettings(&c.track.si_MixSettings);
  c.full = false;
}

// Resets the EQ, dynamics, echo, reverb, plug-ins and effect chains. Volume, gain, pan, sends,
// slot order and surround set-up stay as they are.
void ResetTrackMix(ProjektInfo* project, SampleInfo* track) {
  if (track == nullptr) return;
  TrackMixSettings& m = track->si_MixSettings;
  // The curve is released before the assignment below overwrites the pointer to it; the echo
  // buffers further down follow the same order.
  ReleaseDynamicsCurve(&m.dynamics);
  m.dynamics = StandardDynamicsDefault();
  InitChannelEq(&m.eq);
  m.eq.outputGain = 0.0f;
  FreeEchoBuffers(&m.echo, &m.reverb);
  m.echo = DefaultEchoSettings();
  m.reverb = ReverbState{};
  SetDefaultReverbParams(&m);
  ReleaseTrackPlugins(&m, 0x1000);
  ReleaseEffectChainArray(m.fxChains, m.fxChainCount);
  // Switches the plug-in slots and the EQ off and keeps the other bits: 0x840 becomes 0x400040.
  m.flags = (m.flags & ~0x800u) | 0x400000u;
  if (project != nullptr) UpdateMixerAll(project);
}

// ---- object EQ and dynamics ------------------------------------------------------------------

namespace {

ChannelEq& SharedDefaultEq() {
  static ChannelEq eq;
  return eq;
}

bool SameBand(const EqBand& a, const EqBand& b) {
  return a.gain == b.gain && a.frequency == b.frequency && a.quality == b.quality && a.type == b.type;
}

}  // namespace

ChannelEq* GetOrCreateObjectEq(PlayListEntry* object) {
  if (object == nullptr) return nullptr;
  if (object->objectEq == nullptr) {
    // The object owns this memory. FreeObjectEq gives it back with the same size and pool, so the
    // two calls must be changed together.
    auto* eq = static_cast<ChannelEq*>(MyGlobalAllocMemPtr(sizeof(ChannelEq), mem::kPoolMemory));
    if (eq == nullptr) return nullptr;
    InitChannelEq(eq);
    object->objectEq = eq;
  }
  return object->objectEq;
}

// Does not allocate, so looking at an object's EQ does not give it one. Objects without their own
// share one default EQ, which is refilled on each such call.
const ChannelEq* GetObjectEqOrDefault(const PlayListEntry* object) {
  if (object != nullptr && object->objectEq != nullptr) return object->objectEq;
  InitChannelEq(&SharedDefaultEq());
  return &SharedDefaultEq();
}

void FreeObjectEq(PlayListEntry* object) {
  if (object == nullptr || object->objectEq == nullptr) return;
  MyGlobalFreeMemPtr(object->objectEq, sizeof(ChannelEq), mem::kPoolMemory);
  object->objectEq = nullptr;
}

// Frees the EQ when nothing in it is worth keeping: it is switched off, no analyser bit is set,
// the output gain is practically 0 and the bands are at their defaults.
void ReleaseObjectEqIfFlat(PlayListEntry* object) {
  if (object == nullptr || object->objectEq == nullptr) return;
  const ChannelEq& eq = *object->objectEq;
  if ((object->ple_Flags1 & kObjectEqOn) != 0) return;
  uint32_t analyser;
  // The flags share storage with a float, so the bits are copied; converting the value would give
  // a different number.
  std::memcpy(&analyser, &eq.sections[0].w[14], sizeof analyser);
  if ((analyser & 0x1) != 0) return;
  if (EqBandsActive(eq.bands, 4) || std::fabs(eq.outputGain) > 0.0001f) return;
  // Being inaudible is not enough. A band moved from 1000 to 1200 Hz at 0 dB changes no sound, yet
  // it is a setting to keep.
  EqBand defaults[4];
  InitEqBands(defaults, 4);
  for (int i = 0; i < 4; ++i) {
    if (!SameBand(eq.bands[i], defaults[i])) return;
  }
  FreeObjectEq(object);
}

int ObjectEqDiffers(const PlayListEntry* a, const PlayListEntry* b) {
  const ChannelEq* x = a != nullptr ? a->objectEq : nullptr;
  const ChannelEq* y = b != nullptr ? b->objectEq : nullptr;
  if (x == nullptr && y == nullptr) return 0;
  // Presence counts as a difference: an object with an untouched default EQ differs from one with
  // none.
  if (x == nullptr || y == nullptr) return 1;
  for (int i = 0; i < 4; ++i) {
    if (!SameBand(x->bands[i], y->bands[i])) return 1;
  }
  return 0;
}

DynamicsSettings* GetOrCreateObjectDynamics(PlayListEntry* object, int mode, const DynamicsSettings* source,
                                            const ProjektInfo* project) {
  // Settings the object already has win over mode and source. Otherwise mode -1 gives a shared
  // default that must not be freed, 1 makes a copy with a curve of its own, 2 makes a copy that
  // shares the source's curve, and other modes give null.
  if (object != nullptr && object->objectDynamics != nullptr) return object->objectDynamics;
  if (mode == -1) {
    static DynamicsSettings shared = StandardDynamicsDefault();
    return &shared;
  }
  if (object == nullptr || (mode != 1 && mode != 2)) return nullptr;
  auto* d = static_cast<DynamicsSettings*>(MyGlobalAllocMemPtr(sizeof(DynamicsSettings), mem::kPoolMemory));
  if (d == nullptr) return nullptr;
  *d = source != nullptr ? *source : StandardDynamicsDefault();
  // The structure copy duplicated the curve pointer without counting it. Mode 2 adds the missing
  // reference; mode 1 drops the pointer before the set-up, so that a later release cannot take
  // away the source's reference.
  if (mode == 2) {
    AddDynamicsCurveRef(d);
  } else {
    d->distortionTable = nullptr;
    SetupDynamicsState(d, 2, project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 0, 0);
  }
  object->objectDynamics = d;
  return d;
}

int ObjectDynamicsDiffers(const DynamicsSettings* a, const DynamicsSettings* b) {
  if (a == nullptr && b == nullptr) return 0;
  // Settings against none count as different, even when they are at their defaults.
  if (a == nullptr || b == nullptr) return 1;
  // The settings: attack to type, and the make-up gain; the rest is computed.
  if (std::memcmp(a, b, 8 * sizeof(int32_t)) != 0) return 1;
  // Compared separately because the gain lies outside the first eight words; the words left out
  // may change while the detector runs.
  return std::memcmp(&a->Gain, &b->Gain, sizeof a->Gain) != 0 ? 1 : 0;
}

// Works in two stages. The curve goes when neither 0x4 nor 0x8 is set, even if the settings stay:
// flags of 0x400 alone lose the curve and keep the record. The record goes when 0x8 and 0x400 are
// both clear and the values are the standard ones.
void ReleaseObjectDynamicsIfDefault(PlayListEntry* object) {
  if (object == nullptr || object->objectDynamics == nullptr) return;
  DynamicsSettings* d = object->objectDynamics;
  if ((d->ownerFlags & (0x4 | 0x8)) == 0) ReleaseDynamicsCurve(d);
  if ((d->ownerFlags & (0x8 | 0x400)) != 0) return;
  const DynamicsSettings standard = StandardDynamicsDefault();
  if (ObjectDynamicsDiffers(d, &standard) != 0) return;
  FreeObjectDynamics(object);
}

void FreeObjectDynamics(PlayListEntry* object) {
  if (object == nullptr || object->objectDynamics == nullptr) return;
  // The curve must go before the memory, which holds the only pointer this object has to it.
  ReleaseDynamicsCurve(object->objectDynamics);
  MyGlobalFreeMemPtr(object->objectDynamics, sizeof(DynamicsSettings), mem::kPoolMemory);
  object->objectDynamics = nullptr;
}

// Clears the pointer after dropping the reference, so a second call on the same settings does
// nothing and the count falls once per holder.
void ReleaseDynamicsCurve(DynamicsSettings* dyn) {
  if (dyn == nullptr || dyn->distortionTable == nullptr) return;
  const DynamicsEnvironment env = CurrentDynamicsEnvironment();
  // A builder asked for amount 0 drops the reference it is handed.
  if (env.buildDistortionCurve != nullptr) (void)env.buildDistortionCurve(0, dyn->DistDB, dyn->distortionTable);
  dyn->distortionTable = nullptr;
}

// Call this on the copy after copying settings as a structure, so that the copy and its source can
// each release the curve.
void AddDynamicsCurveRef(DynamicsSettings* dyn) {
  if (dyn == nullptr || dyn->distortionTable == nullptr) return;
  const DynamicsEnvironment env = CurrentDynamicsEnvironment();
  if (env.addDistortionCurveRef != nullptr) {
    env.addDistortionCurveRef(dyn->distortionTable);
  } else {
    // Without the table's owner nobody counts: the copy holds none.
    dyn->distortionTable = nullptr;
  }
}


namespace {

// Bytes of one stereo frame: two 4-byte floats or two 16-bit samples.
int32_t EngineFrameBytes() { return ProgramProcessesInFloat() ? 8 : 4; }

void StoreRate(TAFXStreamInfo* info, const ProjektInfo* project) {
  // Without a project or a positive rate, the field keeps what the caller had put there.
  if (project != nullptr && project->pi_Rate > 0) info->sampleRate = project->pi_Rate;
}

}  // namespace

void InitEffectStreamInfoOffline(TAFXStreamInfo* info, const ProjektInfo* project) {
  if (info == nullptr) return;
  const int32_t frames = GetPlayBufferSize();
  info->flags = 16;
  info->contextKind = 0;
  info->blockLength = frames * EngineFrameBytes();
  // Lengths are in bytes. A 1024-frame float buffer gives a block of 8192 and a look-ahead of
  // 1600; below 500 frames there is no look-ahead.
  info->lookAheadLength = frames >= 500 ? 200 * EngineFrameBytes() : 0;
  info->option1 = 0;
  info->playbackThreadMark = 0;
  info->fifoBlockCount = 1;
  info->format = 7;
  StoreRate(info, project);
}

// Leaves format and fifoBlockCount as the caller set them, and records in option2 whether playback
// is running at the time of the call.
void InitEffectStreamInfoObject(TAFXStreamInfo* info, const ProjektInfo* project) {
  if (info == nullptr) return;
  info->flags = 16;
  info->contextKind = 4;
  info->blockLength = GetPlayBufferSize() * EngineFrameBytes();
  info->lookAheadLength = 0;
  StoreRate(info, project);
  info->option1 = 0;
  info->option2 = Playback().playing.load() != 0 ? 1 : 0;
}

// Does not write option1, option2 or playbackThreadMark, so these keep what the caller left in
// them.
void InitEffectStreamInfoRealtime(TAFXStreamInfo* info, const ProjektInfo* project) {
  if (info == nullptr) return;
  info->reserved = 0;
  info->flags = 128;
  info->contextKind = 3;
  info->blockLength = GetPlayBufferSize() * EngineFrameBytes();
  info->lookAheadLength = -1;
  StoreRate(info, project);
  info->fifoBlockCount = 1;
  // The mix hands its track chains stereo float in either engine.
  info->format = 7;
}

}  // namespace rx
