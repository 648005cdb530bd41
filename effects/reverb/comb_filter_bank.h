#pragma once
// A bank of up to twelve parallel comb or all-pass filters whose delays
// lie between one and one and a half times a base length, averaged: a
// destructive effect over the marked range of every channel of a wave
// project of more than 8 bits, with an undo step; and its preview fill.
//
// User-interface thread, except the preview fill (playback thread: it
// allocates nothing, its filters start empty for every block).
#include <cstdint>
#include <string>

#include "engine/core/records.h"

namespace rx {
struct AudioOutUnit;
}

struct CombBankSettings {
  int16_t kind = 1;        // 1 comb, 2 all-pass, 3 no filtering (the dry signal)
  float coefficient = 0.9595f;
  int16_t baseLength = 185;  // samples
  int32_t first = 0;         // first filter that takes part
  int32_t last = 12;         // one past the last
};

CombBankSettings& GetCombBankSettings();

namespace rx::comb {

inline constexpr int kCombFilters = 12;
inline constexpr int kFilteringTextId = 21313;  // "At Filtering"
inline constexpr int kOnly16BitTextId = 21417;
inline constexpr int kCombPreviewKind = 31;

struct CombBankDesign {
  int32_t lengths[kCombFilters];
  float gains[kCombFilters];
  float average;  // 1 / (last - first)
};

// The bank of the settings; false (and `why` says what) for a base length
// below 1 or above 16000, a first filter below 0, a last filter above 12 or
// not above the first, or a coefficient that is not a number.
bool DesignCombBank(const CombBankSettings& s, CombBankDesign* design, std::string* why);

// One channel of a track (values at offset + i x stride), frames [start,
// end): the L11 frames before the range (as many as there are) fill the
// history first; every frame of the range is rewritten. 1 done or stopped
// by the user, 0 when memory or a cursor could not be had (the channel is
// unchanged then).
int RunCombFilterBank(SampleInfo* track, int64_t start, int64_t end, int channel, int channels,
                      const CombBankSettings& s);

// The command's run: checks (wave project, writable, more than 8 bits, a
// marked range, settings the bank can hold: each refused with its
// message), one undo step, every channel of every track. 1 done, 0
// refused or failed (the project as before).
int ApplyCombFilterBank(ProjektInfo* project);

// User-interface thread, before and after the preview plays: the
// preview's filters are made from the settings as they are then (false
// when the bank cannot hold them or memory ran out; the fill then plays
// silence).
bool BeginCombBankPreview();
void EndCombBankPreview();
// Playback thread: the preview unit's block (16-bit, interleaved as the
// project's first track) from the unit's position through the bank.
int CombFilterBankPreviewFill(rx::AudioOutUnit* unit, uint8_t* block, int bytes);

}  // namespace rx::comb
