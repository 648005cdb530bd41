#pragma once
// The 32-bit word that describes one beat between the beat lists, the grid
// list of a project and the wizard's beat display: bar start, grid beat,
// the beat selector, chord entries, a bar number, a weight and the edited
// mark. A grid marker's kind word is such a word. Any thread (pure values).
#include <algorithm>
#include <cstdint>

namespace rx {

using BeatInfoWord = uint32_t;

inline constexpr BeatInfoWord kBeatInfoBarStart = 0x1;      // first beat of a bar ("Bar")
inline constexpr BeatInfoWord kBeatInfoQuarter = 0x2;       // a beat of the grid ("Quar")
inline constexpr BeatInfoWord kBeatInfoBeatSelector = 0x4;  // "Beat" markers of the marker list
inline constexpr BeatInfoWord kBeatInfoPitch = 0x8;         // chord entry ("Pitch")
inline constexpr BeatInfoWord kBeatInfoChordWord = 0x10;    // set in every chord word
inline constexpr BeatInfoWord kBeatInfoEdited = 0x40000000; // moved or marked in the display

inline constexpr int kBeatInfoMostBar = 4095;
inline constexpr int kBeatInfoMostWeight = 15;

[[nodiscard]] inline int GetBeatInfoBar(BeatInfoWord w) { return static_cast<int>((w >> 12) & 0xFFF); }
// The bar number in place, capped at 4095 (negative: 0).
[[nodiscard]] inline BeatInfoWord MakeBeatInfoBar(int64_t bar) {
  return static_cast<BeatInfoWord>(std::clamp<int64_t>(bar, 0, kBeatInfoMostBar)) << 12;
}
[[nodiscard]] inline int GetBeatInfoWeight(BeatInfoWord w) { return static_cast<int>((w >> 24) & 0xF); }
// The weight in place, capped at 15 (negative: 0).
[[nodiscard]] inline BeatInfoWord MakeBeatInfoWeight(int weight) {
  return static_cast<BeatInfoWord>(std::clamp(weight, 0, kBeatInfoMostWeight)) << 24;
}
// Root note in bits 12..19, chord code in 20..27.
[[nodiscard]] inline BeatInfoWord MakeBeatInfoChord(int root, int code) {
  return ((static_cast<BeatInfoWord>(code & 0xFF) << 8) | static_cast<BeatInfoWord>(root & 0xFF)) << 12;
}
[[nodiscard]] inline bool IsBeatInfoEdited(BeatInfoWord w) { return (w & kBeatInfoEdited) != 0; }
inline void SetBeatInfoEdited(BeatInfoWord* w, bool edited) {
  *w = edited ? (*w | kBeatInfoEdited) : (*w & ~kBeatInfoEdited);
}

}  // namespace rx
