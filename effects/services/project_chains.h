#pragma once
// Where a project's effect chains live (the master chain of the mix state,
// the chains of each track and of each audio object), which effects they get
// by default, and how they are made, repaired, searched and released.
// A chain is always reached through a holder: a cell that owns one
// reference to it.
#include <cstdint>
#include <vector>

#include "effects/framework/audio_effect.h"

namespace rx {
struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
struct TrackMixSettings;
}  // namespace rx

namespace rx::effects {

// Chain kinds.
constexpr int kChainKindObject = 0;
constexpr int kChainKindTrack = 3;
constexpr int kChainKindMaster = 6;

// The default members of each chain, in chain order.
inline constexpr int32_t kMasterChainIds[15] = {193, 210, 203, 353, 363, 235, 239, 102,
                                                101, 238, 400, 305, 237, 304, 149};
inline constexpr int32_t kObjectChainIds[14] = {193, 210, 203, 353, 363, 235, 239,
                                                102, 101, 238, 400, 237, 24,  46};
inline constexpr int32_t kTrackChainIds[2] = {25, 46};
inline constexpr int32_t kRestorationIds[4] = {193, 210, 203, 353};

// The id a chain holds for an effect: a spectral facade's compound id,
// else the id itself.
AudioEffectId ChainMemberIdOf(AudioEffectId id);

// The module ids the rack and the mixer show for a kind (0 past the count).
int GetDefaultEffectIdCount(int kind);
AudioEffectId GetDefaultEffectId(int kind, int index);
// Whether an effect id belongs to the default set of a chain kind; the
// spectral facades count as their compound chains.
bool IsDefaultEffectId(AudioEffectId id, int kind);
bool IsValidEffectContextKind(int kind);

// Same object, or found by id in the chain (following further members of
// the id with search flag 0x100 until the effect itself is met).
bool IsEffectInChain(CAudioEffect* chain, CAudioEffect* effect, uint32_t flags);

// The settings an effect gets in a chain of a kind are those a chain's
// insertion gives it (ApplyEffectInsertMode, effects/chains).

// Releases the chain a holder holds and clears the holder.
void ReleaseChainHolder(CAudioEffect** holder);

// --- Master chain. Not on the audio thread. ---
// The master chain's holder (null for a project without a mix state, which
// is made on demand with `create`).
CAudioEffect** GetMasterFxChain(ProjektInfo* project, bool create);
// Builds the master chain anew from the master list and puts it into the
// holder; the old chain is released only once the new one exists. False
// when the chain could not be made (the old one stays).
bool InitMasterAudioFXChain(CAudioEffect** holder, ProjektInfo* project);
// Builds the master chain when the project has none; an existing chain,
// with the user's settings, stays. True when a chain exists afterwards.
bool EnsureMasterAudioFXChain(ProjektInfo* project);
// Appends every master effect the chain lacks (in master order); builds a
// chain when the holder is empty. The number of effects added, -1 on failure.
int RepairMasterAudioFXChain(CAudioEffect** holder);
void DeleteMasterAudioFXChain(ProjektInfo* project);
bool IsEffectInMasterChain(ProjektInfo* project, CAudioEffect* effect);
// The master holder and count 1 of a multitrack project; null and 0 otherwise.
CAudioEffect** GetMasterAudioFXChains(ProjektInfo* project, int32_t* count);

// --- Track chains. ---
// count 0 builds an empty chain, -1 the track list, another count the given
// list; without a list the track's chains are released. The chain at entry
// 0 is replaced only once the new one exists. False when nothing was built.
bool InitTrackAudioFX(ProjektInfo* project, SampleInfo* track, const int32_t* ids, int count);
// Releases every chain of a track; with a keep id the effect of that id is
// taken out of each chain first and the chains that still have members
// stay. The number of chains kept.
int ReleaseTrackAudioFX(TrackMixSettings* mix, AudioEffectId keepId);
void DeleteTrackAudioFX(SampleInfo* track);
bool TrackHasAudioFX(const SampleInfo* track);
CAudioEffect** GetTrackAudioFXChains(SampleInfo* track, int32_t* count);
SampleInfo* FindTrackWithEffect(CAudioEffect* effect, ProjektInfo* project);

// --- Object chains. ---
bool IsAudioObject(const PlayListEntry* object);
// Multitrack projects only: count -1 the object list, 0 an empty chain,
// another count the given list. The new chain is built before the old one
// is released, so a failed build leaves the object's chain as it was.
bool InitObjectAudioFX(ProjektInfo* project, PlayListEntry* object, const int32_t* ids, int count);
CAudioEffect** GetObjectAudioFXChains(PlayListEntry* object, int32_t* count);
// The chain at index (clamped into the array) of an audio object, or null.
CAudioEffect* GetObjectChainAt(PlayListEntry* object, int index);
PlayListEntry* FindObjectWithEffect(CAudioEffect* effect, ProjektInfo* project, uint32_t flags, char* name,
                                    int nameSize);

// --- Visits (the disk size estimate). ---
// The effect modules of the arrangement's master chain, of a track's chains
// and of an object's chains, appended to `modules`: a chain's members, an
// effect that is no chain itself; empty holders are passed over.
void VisitArrangementEffects(ProjektInfo* project, std::vector<CAudioEffect*>& modules);
void VisitTrackEffects(SampleInfo* track, std::vector<CAudioEffect*>& modules);
void VisitObjectEffects(PlayListEntry* object, std::vector<CAudioEffect*>& modules);

// --- Sample formats (AFXSampleFormat). ---
// 7 when the engine runs in float, else 6.
int GetEngineSampleFormat();
// The formats an object's chain works in: 6 and 6 outside float mode; in
// float mode output 7, and input 7 unless the object's 16-bit source feeds a
// switched-on short/float converter in chain 0. 0, -2 without an object.
int GetObjectSampleFormats(PlayListEntry* object, int* input, int* output);
// Its two helpers: bit 0x20 of the object's flag word (1 or 0); and, for
// the object's first chain, preset 1 applied to its switched-on sample
// converter (effect 15): 1 when it was, 0 without one.
[[nodiscard]] int IsObjectFlag20(const PlayListEntry* object);
int ApplyConverterPreset(PlayListEntry* object);
// Gives an object's chain its formats (unless it plays locally and the
// given effect plays too); -4 when the effect still lacks a format, else 0.
int SyncObjectChainFormats(PlayListEntry* object, CAudioEffect** holder, CAudioEffect* effect);
// Gives an effect without formats those of its context (2 object, 3 track,
// 4 master); true when it ends with both.
bool EnsureEffectSampleFormats(CAudioEffect* effect, int contextKind, ProjektInfo* project, SampleInfo* track,
                               PlayListEntry* object);

// --- Switching and stopping. ---
void SwitchAllProjectEffectsOff(ProjektInfo* project);
void RestoreAllProjectEffects(ProjektInfo* project);
void StopObjectChainsLocalPlay(PlayListEntry* object);
void StopProjectChainsLocalPlay(ProjektInfo* project);
// A chain whose tempo/pitch member changed (state flag 0x10000) ends its
// local play so that the next start picks the change up.
bool StopChainAfterTempoChange(CAudioEffect* chain);
bool StopObjectChainAfterTempoChange(PlayListEntry* object);
void StopAllObjectChainsLocalPlay(ProjektInfo* project);
bool ChainHasActiveReverbOrEcho(CAudioEffect* chain);
// The object whose chain reports the highest effect group (the earlier on a
// tie); an object without chains only while none is taken yet.
PlayListEntry* FindObjectWithHighestEffectGroup(ProjektInfo* project);
// The master chain repaired after a load: the master effects it lacks are
// appended. The number appended, -1 without a master chain holder.
int RefreshMasterAudioFXChain(ProjektInfo* project);

// --- Copies. ---
// A new array (memory type 27) of `count` duplicates; null entries stay
// null. On any failure every duplicate made is released and null returned.
CAudioEffect** DuplicateChainList(CAudioEffect* const* chains, int32_t count, uint32_t flags);
// Frees an array from DuplicateChainList after releasing its chains.
void FreeChainList(CAudioEffect** chains, int32_t count);
// Mode 1 rebuilds the chain from the restoration set; mode 6 removes the
// restoration effects. Other modes change nothing.
int ApplyRestorationIdList(CAudioEffect* chain, int mode);

}  // namespace rx::effects
