#pragma once
// The surround panner set-up of an object or track: where the source sits
// in the room, where an object's fades carry it to, the panner's running
// state and the set-up's two channel EQs. One fixed 1252-byte record; a
// track embeds it in its mix settings (as plain storage, which the engine
// leaves to this layer), an object holds one when it has surround settings.
#include <cstddef>
#include <cstdint>

#include "engine/mixing/kernel_records.h"
#include "engine/services/mix_records.h"

namespace rx {

struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;

// A place in the room and how the source sounds there (32 words). The room
// runs from 0 to 1000 on both axes: x from left to right, y from the front
// to the rear; 500 is the middle.
struct SurroundPlacement {
  int32_t on;              // 1: the panner runs (the first placement only)
  uint32_t flags;          // kSurroundEqMade...
  int32_t x;               // 0 left .. 1000 right
  int32_t reservedA[4];
  int32_t y;               // 0 front .. 1000 rear
  int32_t reservedB[14];
  float gain;              // linear gain of the panned source
  float divergence;        // per cent of the source also given to the neighbouring speakers (panner window)
  int32_t lfeLevel;        // share sent to the LFE, per cent (panner window)
  int32_t lfeMode;
  int32_t reservedC;
  int32_t automation;      // 1: the placement follows the mixer's automation
  int32_t reservedD[4];
};
static_assert(sizeof(SurroundPlacement) == 32 * 4);

inline constexpr uint32_t kSurroundFirstEqMade = 0x1;
inline constexpr uint32_t kSurroundSecondEqMade = 0x2;

// The gains of a moving source glide: the panner keeps the last
// kSurroundHistory places it was asked for (x and y, one pair per
// kSurroundStep frames) and their running sums, and pans by their mean.
inline constexpr int kSurroundHistory = 16;
inline constexpr int32_t kSurroundStep = 64;
// Frames between two reports of the panner's place to its window; play
// starts at this minimum so that the window follows at once.
inline constexpr int32_t kSurroundMinUpdateInterval = 2000;

struct SurroundPannerState {
  int32_t updateInterval;
  int32_t untilReport;           // frames left until the next report
  int32_t shown[2];              // the place last reported (x, y)
  int32_t historyFill;           // places held; 0: the next place fills the history
  int32_t historyAt;             // where the next place goes
  int32_t sums[2];               // running sums of the held x and y
  int32_t history[2 * kSurroundHistory];
};
static_assert(sizeof(SurroundPannerState) == 40 * 4);

struct SurroundSetup {
  SurroundPlacement placement;   // words 0-31: where the source sits
  SurroundPannerState state;     // words 32-71
  ChannelEq eq[2];               // words 72-227: made on request (GetSurroundEq)
  int32_t reserved[30];          // words 228-257
  SurroundPlacement transition;  // words 258-289: where an object's fades carry it
  int32_t reserved2[23];         // words 290-312
};
static_assert(sizeof(SurroundSetup) == kSurroundSetupBytes);
static_assert(offsetof(SurroundSetup, placement.x) == 2 * 4 && offsetof(SurroundSetup, placement.y) == 7 * 4);
static_assert(offsetof(SurroundSetup, transition.x) == 260 * 4 && offsetof(SurroundSetup, transition.y) == 265 * 4);
static_assert(offsetof(SurroundSetup, placement.gain) == 22 * 4 && offsetof(SurroundSetup, placement.automation) == 27 * 4);

// ---- any thread, on a set-up its caller owns ----------------------------------------------
// Re-constructs the set-up with its defaults: both placements in the middle
// (500) near the front (220), gain 1.0, divergence 68 %, LFE 40 %, panner
// off, no EQ made, an empty history and the minimum update interval.
void InitSurroundSetup(SurroundSetup* setup);
// The panner starts afresh: running sums, history and report countdown
// cleared, the update interval at its minimum. Nothing for null.
void ResetSurroundPanner(SurroundSetup* setup);
// What the set-up holds while it plays (the panner state) is let go; the
// settings stay. The record owns no memory, so this is the panner reset.
void FreeSurroundState(SurroundSetup* setup);
// The start set-up of a new arrangement's second track: both placements at
// 500 across and 533 deep, divergence 77 %, LFE 48 %.
void ApplySurroundStartSetup(SurroundSetup* setup);
// The set-up's first or second channel EQ, given its default bands the
// first time it is asked for; null for a null set-up.
[[nodiscard]] ChannelEq* GetSurroundEq(SurroundSetup* setup, int second);

// ---- user-interface thread (the mixing thread only reads) ---------------------------------
// The object's set-up, created with the defaults when `create` is set; null
// when it is missing (or memory runs out).
SurroundSetup* GetObjectSurroundSetup(PlayListEntry* object, int create);
// Frees the object's set-up and clears the pointer.
void FreeSurroundSetup(PlayListEntry* object);
// The set-up embedded in the track's mix settings; null for null.
[[nodiscard]] SurroundSetup* GetTrackSurroundSetup(SampleInfo* track);
[[nodiscard]] SurroundSetup* GetTrackSurroundSetup(TrackMixSettings* settings);
// Routes the track (list index) through the surround panner afresh: the
// track's surround flag and the panner's on word set, the panner state
// reset; its placement stays. Used after a bounce and by the room
// simulation for the track it made.
void SetTrackSurround(ProjektInfo* project, int trackIndex);
// The panner window of a track. This build has none: nothing opens, 0.
int OpenSurroundPanner(ProjektInfo* project, SampleInfo* track);

}  // namespace rx
