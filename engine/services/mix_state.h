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

struct ProjektInfo;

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
  int32_t words[2] = {0, 0};          // "PROI" 504, 508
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
  // The master effect chain (one reference held), null when none.
  ::CAudioEffect* masterChain = nullptr;
  // The chain list as the file stored it, and the form the chain read from
  // it writes: while the chain still writes that form it has not been
  // edited, and the stored bytes (with effects this program cannot make)
  // are written back.
  std::string storedChain;
  std::string loadedChainForm;
  // The master section as the mix runs it: the left and right volume
  // factors, the overloads counted while they were applied, and the switch
  // that takes the section's effects (not its volume) out.
  float volumeFactor[2] = {1.0f, 1.0f};
  uint32_t overloads[2] = {0, 0};
  bool sectionEffectsOff = false;
  // The master peaks of the ten output pairs (10 left, then 10 right;
  // 33000 = clip), written by the master stage, cleared per buffer.
  int32_t masterPeaks[20] = {};
  // The name of the mixer set-up preset applied last (at most 99
  // characters), which the mixer shows.
  std::string mixerSetupName;
  // The output routing the units mix by (PublishOutputRouting): swapped
  // whole by the user-interface thread and read by the mixing thread
  // without a lock. A replaced record may still be read by a buffer being
  // mixed, so it waits in retiredRoutings until no unit plays the project.
  std::atomic<const OutputRouting*> routing{nullptr};
  std::vector<std::unique_ptr<const OutputRouting>> retiredRoutings;
};

// The master mix state of a virtual project, made on first use when `create`
// is set; null for wave projects and undo snapshots without one.
MasterMixState* GetMasterMixState(ProjektInfo* project, bool create);
// The mix's accessor: null for a null project, for a wave project unless
// forced, and for a track index above 0 other than 0xffff; else the state,
// made on first use.
MasterMixState* GetMasterMixState(ProjektInfo* project, int trackIndex, int force);
MasterMixState* MasterMixStateOf(ProjektInfo* project, bool create);
// Frees the bus input a track's settings hold.
void FreeTrackBusInput(TrackMixSettings* tms);
// Releases the project's master mix record. Called when a project goes away.
void ReleaseProjektMixState(ProjektInfo* project);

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
MixDynamics DefaultMixDynamics();
MixEcho DefaultMixEcho();

}  // namespace rx
