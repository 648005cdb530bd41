#pragma once
// How an audio object is stretched: the algorithm code its tempo/pitch
// effect uses, the object's own stretch-mode bits that remember the user's
// choice, and the table the batch dialog offers.
#include <cstdint>
#include <functional>

namespace rx {
struct PlayListEntry;
struct ProjektInfo;
}  // namespace rx

// Stretch-mode bits of ple_Flags2.
inline constexpr uint32_t kStretchResample = 0x20;
inline constexpr uint32_t kStretchResampleVariant = 0x80;
inline constexpr uint32_t kStretchModeBits = 0x10 | 0x20 | 0x10000 | 0x20000 | 0x200000 | 0x1000000 | 0x10000000;

struct StretchOption {
  int32_t code, group, option, variant;
};
inline constexpr StretchOption kStretchOptionTable[7] = {
    {8, 0, 1, 0}, {512, 0, 2, 0}, {4, 0, 3, 0}, {16, 0, 4, 0}, {32, 0, 5, 0}, {1, 1, 0, 0}, {128, 1, 0, 1},
};

bool GetStretchAlgorithmOption(int32_t code, int32_t* group, int32_t* option, int32_t* variant);
// 1 with the code of the row, 0 when there is none.
int FindStretchAlgorithmByOption(int32_t group, int32_t option, int32_t variant, int32_t* code);
uint32_t StretchAlgorithmModeBit(int32_t code);
int32_t GetStretchModeAlgorithmOfWord(uint32_t flags2);
int32_t GetObjectStretchAlgorithmFromFlags(const rx::PlayListEntry* object);
// Takes the mode bits over from the algorithm the object's effect uses.
bool StoreObjectStretchAlgorithmFlags(rx::PlayListEntry* object);
// Chooses and sets the algorithm that the object's settings need.
void UpdateObjectStretchAlgorithm(rx::PlayListEntry* object, rx::ProjektInfo* project);

// At the start of playback: every object of every track whose source is a
// RAM or disk sample gets its algorithm updated; the playback fill context
// drops flag 0x1 and its tempo engine takes the play-buffer length.
void UpdateProjectStretchAlgorithms(rx::ProjektInfo* project);
// At the end of playback: the objects of an arrangement (not one that shows
// a wave project) release chains that hold no effect any more; the playback
// fill context is refreshed and reset.
void CleanProjectObjectEffects(rx::ProjektInfo* project);
// The keyboard nudge: adds `step` to the pitch of every selected object of
// an arrangement that is not in resample mode. True when a pitch changed.
bool ShiftSelectedObjectsPitch(rx::ProjektInfo* project, float step);
// The arrangement view shows its object hint (string 654) for the first
// object a nudge changed, when the object's handle is visible in the current
// pane; the view installs this. Without it no hint is shown.
void SetObjectPitchHintShower(std::function<void(rx::ProjektInfo*, rx::PlayListEntry*)> shower);
