#pragma once
// The real-time mix state of an arrangement's master: EQ, dynamics, the
// surround output channels, the mixer's control table, bus records and
// snapshots, and the records older files kept. The plug-in chains of the
// master belong to the plug-in host, which is not part of this program yet:
// their stored chunks are kept as they were read so that a save writes them
// back unchanged.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/mix_records.h"

struct TAFXStreamInfo;

class CAudioEffect;

namespace rx {

struct PlayListEntry;
struct PluginSlotTable;
struct ProjektInfo;
struct SampleInfo;

inline constexpr int kMixControlEntries = 300;
inline constexpr int kMixBusRecords = 9;
inline constexpr int kMixBusRecordsWritten = 5;
inline constexpr int kMixSnapshotSlots = 8;
inline constexpr size_t kMasterSurroundSize = 4372;

struct MixerSnapshot {
  bool inUse = false;  // slot flag bit 0 and data present
  uint32_t flags = 0;
  std::string name;    // at most 29 characters
  int32_t word = 0;
  std::string data;
  bool operator==(const MixerSnapshot&) const = default;
};

// Which tracks each output unit mixes, as one record that never changes
// once published: bit i of pair p's mask is set when track i (list order)
// ends up on output pair p, directly or through its submix buses.
struct OutputRouting {
  int32_t trackCount = 0;
  int32_t pairs = 0;             // masks held: pairs 0 .. pairs - 1
  int32_t words = 0;             // 64-bit words of one pair's mask
  std::vector<uint64_t> masks;   // pairs x words
  // Null for a pair no track plays on.
  const uint64_t* Mask(int32_t pair) const {
    return pair >= 0 && pair < pairs ? masks.data() + static_cast<size_t>(pair) * words : nullptr;
  }
};

struct MasterMixState {
  MasterMixState() = default;
  MasterMixState(const MasterMixState&) = delete;
  MasterMixState& operator=(const MasterMixState&) = delete;
  ~MasterMixState();  // releases the master chain

  uint32_t flags = 0;                 // master mix flags ("PROI" 500)
  MixEqBand eq[4]{};
  MixParamBand param[4]{};
  MixDynamics dynamics{};
  MixDynamics limiter{};              // older files only
  MixDynamics multiband[4]{};         // older files only
  std::array<uint8_t, 64> oldFilter{};     // "mufi"
  std::array<uint8_t, 40> oldDehiss{};     // "dhss"
  std::array<uint8_t, 84> oldEnhancer{};   // "ster"
  std::array<uint8_t, 40> oldProject{};    // "sdhs"
  std::vector<float> oldFilterCurve;       // "fffi": 1024 values when read
  bool hasOldRecords = false;              // any of the four above was read
  // The master surround set-up as stored (the panner owns its meaning);
  // empty until one is read, then written back as it came.
  std::string surround;
  MixChannelSettings channels[6]{};
  // The mixer's control table: 300 entries of 32 bytes (word 0 the entry
  // number); empty when the project has none.
  std::vector<std::array<uint8_t, 32>> controlTable;
  bool rebuildStrips = false;         // a control entry was read: the mixer rebuilds its strips
  // Bus records 0 to 8, 72 bytes each; written (0 to 4) once the project has them.
  std::array<std::array<uint8_t, 72>, kMixBusRecords> busRecords{};
  bool hasBusRecords = false;
  MixerSnapshot snapshots[kMixSnapshotSlots];
  // Stored plug-in chains: the first and second master chains and the VST
  // slots, then the chains of the surround output groups. Whole chunks.
  std::vector<std::string> pluginChunks;
  std::vector<std::string> surroundPluginChunks;
  // "vstx" chunks (whole) whose plug-in a load could not make (not found,
  // or its state not readable): kept so that a save gives them back.
  std::vector<std::string> missingVstChunks;
  // The master effect chain (one reference held), null when none.
  ::CAudioEffect* masterChain = nullptr;
  // The chain list as the file stored it, and the form the chain read from
  // it writes: while the chain still writes that form it has not been
  // edited, and the stored bytes (with effects this program cannot make)
  // are written back.
  std::string storedChain;
  std::string loadedChainForm;
  // The master section as the mix runs it: the left and right volume
  // factors (the master faders; kept in "PROI" 504 and 508), the overloads
  // counted while they were applied, and the switch that takes the
  // section's effects (not its volume) out.
  float volumeFactor[2] = {1.0f, 1.0f};
  uint32_t overloads[2] = {0, 0};
  bool sectionEffectsOff = false;
  // The master EQ and distortion as the mix runs them. The stored records
  // above hold only settings; these are made from them when play is
  // prepared (PrepareMasterSection), so a block only reads and filters:
  // the bands designed at the project rate with their filter history, and
  // the distortion settings with the curve they were built into (one
  // reference held).
  ChannelEq runEq{};
  DynamicsSettings runDistortion{};
  // The master peaks of the ten output pairs (10 left, then 10 right;
  // 33000 = clip), written by the master stage, cleared per buffer.
  int32_t masterPeaks[20] = {};
  // Entries (1-19) of the built-in plug-in table whose names the effect
  // rack shows for the master's empty pre and post plug-in slots; 0 none.
  int32_t suggestedPrePlugin = 0;
  int32_t suggestedPostPlugin = 0;
  // The master's plug-in slot table (null when it has none).
  PluginSlotTable* dxChain = nullptr;
  // The master's pre and post filter chains: slot objects of the plug-in
  // host, as a track's (null when none). The section reads them while the
  // mix holds PlayLock; they go with the project (FreeProjectMixState).
  void* pluginPre = nullptr;
  void* pluginPost = nullptr;
  // The name of the mixer set-up preset applied last (at most 99
  // characters), which the mixer shows.
  std::string mixerSetupName;
  // The output routing the units mix by (PublishOutputRouting): swapped
  // whole by the user-interface thread and read by the mixing thread
  // without a lock. A replaced record may still be read by a buffer being
  // mixed, so it waits in retiredRoutings until no unit plays the project.
  std::atomic<const OutputRouting*> routing{nullptr};
  // The largest block (frames) the units playing the project were prepared
  // for: a track record made while they play gets its bus input at this
  // size.
  int32_t playFrames = 0;
  std::vector<std::unique_ptr<const OutputRouting>> retiredRoutings;
};

// ---- user-interface thread ------------------------------------------------------
// The master mix state of a virtual project, made on first use when `create`
// is set; null for wave projects and undo snapshots without one.
MasterMixState* GetMasterMixState(ProjektInfo* project, bool create);
// The mix's accessor: null for a null project, for a wave project unless
// forced, and for a track index above 0 other than 0xffff; else the state,
// made on first use.
MasterMixState* GetMasterMixState(ProjektInfo* project, int trackIndex, int force);
MasterMixState* MasterMixStateOf(ProjektInfo* project, bool create);
// The project's state (never made here) when outputId is the output the
// master plays on: any output while one unit serves every project, else
// the default play device only. Null otherwise. Takes the registry lock:
// not on the mixing thread, which keeps its unit's snapshot.
[[nodiscard]] MasterMixState* GetOutputMixState(ProjektInfo* project, int32_t outputId);
// The defaults of a new arrangement's master: flags 0x400000 (EQ off),
// unity volume, the default EQ bands, the standard dynamics default (its
// output gain zeroed). Keeps what the record holds of the program (the
// published routing, the master chain).
void InitMasterMixState(MasterMixState* state);
// A new track's settings: the defaults with flags 0x40 (EQ switched in,
// flat), the reverb's start parameters and no aux sends.
void SetDefaultTrackMixSettings(TrackMixSettings* tms);
// A new arrangement's mix: every track the default settings with flags
// 0x40 (the second track the surround start set-up), the master its
// defaults with the suggested plug-ins 13 (pre) and 3 (post) and flag 0x1
// when the first track has two channels.
void ApplyProjectMixDefaults(ProjektInfo* project);
// Frees the bus input a track's settings hold.
void FreeTrackBusInput(TrackMixSettings* tms);
// Frees what a track's mix settings own and clears the pointers, so a
// second call does nothing: the effect chains, the echo and reverb
// buffers, the distortion curve reference, the plug-in slots (released for
// good with 0x1000, else closed) and the aux sends. With 0x10000000 also
// the bus input and the track's mix extension.
void FreeTrackMixResources(SampleInfo* track, uint32_t flags);
// Called when a project goes away (and before its file's master is read):
// frees every track's mix resources and the master record with its
// plug-in slot table and chain.
void FreeProjectMixState(ProjektInfo* project);
// After a project was read from its file: the tracks' run-time words
// (buffers, curves, designed EQs) come from the file's writer and mean
// nothing here. Each track (its resources freed first when freeFirst)
// gets its pointers cleared, its echo buffers made when the echo is on,
// its distortion curve rebuilt at the project rate and, with surround,
// its surround EQ designed afresh; the master drops its plug-in slots and
// its section's distortion curve is built from the record read.
void ReinitProjectRealtimeStates(ProjektInfo* project, int freeFirst);
// The surround EQ of a surround track is designed again when the project
// rate changed, and its history cleared.
void ResetTrackSurroundEq(ProjektInfo* project, SampleInfo* track);

// The track mix clipboard. Copy takes the track's settings (its plug-in
// slots duplicated, its chains copied), dropping what the clipboard held.
// Paste answers 0 with an empty clipboard and 1 for a null track; else the
// target's resources go and it takes the clipboard's settings, keeping its
// own aux sends; 2.
void CopyTrackMixToClipboard(ProjektInfo* project, SampleInfo* track);
int PasteTrackMixFromClipboard(ProjektInfo* project, SampleInfo* track);
// At shut-down: what the clipboard holds.
void FreeMixClipboards();
// The mixer's reset of a track: dynamics and distortion back to the
// standard default and off, the EQ bands to their defaults with output
// gain 0 and the EQ off, the echo and reverb freed and at their defaults,
// plug-in slots and chains released and the slots off.
void ResetTrackMix(ProjektInfo* project, SampleInfo* track);

// ---- object EQ and dynamics ---------------------------------------------------------
// Made on demand by the editors and released when back at their defaults.
// The object's EQ, made (default bands) on first use; null for a null object
// or when memory ran out.
[[nodiscard]] ChannelEq* GetOrCreateObjectEq(PlayListEntry* object);
// The object's EQ, or the shared default (re-initialised on every call)
// for readers that must not make one.
[[nodiscard]] const ChannelEq* GetObjectEqOrDefault(const PlayListEntry* object);
void FreeObjectEq(PlayListEntry* object);
// Frees the EQ when it is flat: object EQ switch (0x400) off, analyser
// off, no band heard, output gain within 0.0001 of 0 and every band the
// default one.
void ReleaseObjectEqIfFlat(PlayListEntry* object);
// 0 when neither has an EQ, 1 when one has, else 1 when a band differs.
[[nodiscard]] int ObjectEqDiffers(const PlayListEntry* a, const PlayListEntry* b);
// The object's dynamics when it has one. Otherwise mode 1 makes one from
// source (the standard default when null) with a curve of its own built
// at the project rate; mode 2 makes a copy of source sharing its curve;
// mode -1 answers the shared default (never stored); others null.
[[nodiscard]] DynamicsSettings* GetOrCreateObjectDynamics(PlayListEntry* object, int mode,
                                                         const DynamicsSettings* source,
                                                         const ProjektInfo* project);
// The editors of an object's dynamics and distortion ask for the same
// record under this name (its distortion settings live in it).
[[nodiscard]] inline DynamicsSettings* GetOrCreateObjectDistortion(PlayListEntry* object, int mode,
                                                                  const DynamicsSettings* defaults,
                                                                  const ProjektInfo* project) {
  return GetOrCreateObjectDynamics(object, mode, defaults, project);
}
// 1 when exactly one is null or the settings (the first eight words and the
// output gain) differ.
[[nodiscard]] int ObjectDynamicsDiffers(const DynamicsSettings* a, const DynamicsSettings* b);
// Drops the curve of a distortion that is off and has no settings, then
// frees the record unless it is on or equals the standard default.
void ReleaseObjectDynamicsIfDefault(PlayListEntry* object);
// Frees the object's dynamics record (its curve reference too).
void FreeObjectDynamics(PlayListEntry* object);
// The distortion curve is shared by reference: Release drops this
// record's reference (the last frees the table) and clears the pointer.
void ReleaseDynamicsCurve(DynamicsSettings* dyn);
void AddDynamicsCurveRef(DynamicsSettings* dyn);

// Stream descriptions that the mix gives effects before play: the offline
// one (the master stage's container, renders) and that of an object's chain
// (fed by the object stream source). Block and look-ahead lengths follow the
// play buffer and the engine format; a rate of 0 or less is not stored.
void InitEffectStreamInfoOffline(TAFXStreamInfo* info, const ProjektInfo* project);
void InitEffectStreamInfoObject(TAFXStreamInfo* info, const ProjektInfo* project);
// The description of a track's chains in the real-time mix: real time
// (flags 128, context 3), no look-ahead, one block of the play buffer.
void InitEffectStreamInfoRealtime(TAFXStreamInfo* info, const ProjektInfo* project);

// Default records.
MixEcho DefaultMixEcho();

}  // namespace rx
