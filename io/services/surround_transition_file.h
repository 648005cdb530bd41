#pragma once
// The text of a surround transition file (".sut"): six point lists A..F,
// each under its header "[SurroundListA]" .. "[SurroundListF]", a point a
// line "pointA000=<t> <v>" numbered without gaps from 000 in its list, t
// and v both 0..1. Lines starting with ';' or '#' and empty lines are
// comments; a line is at most 254 characters (the rest of a longer one
// reads as the next line). Any thread; no state.
#include <array>
#include <string_view>
#include <vector>

namespace rx {

inline constexpr int kTransitionListCount = 6;

struct TransitionPoint {
  float t = 0.0f;
  float v = 0.0f;
};

struct TransitionList {
  bool present = false;  // its header was read: the list replaces what its target held
  std::vector<TransitionPoint> points;
};

struct SurroundTransitionText {
  std::array<TransitionList, kTransitionListCount> lists;  // A..F
};

// Reads `text` into `out`. A point whose number breaks its list's count
// (a gap, a repeat) and the points of a list letter beyond F are skipped,
// as are unknown lines. false, with `out` left empty, for a text that is no
// transition: no list header at all, or a point that does not hold two
// numbers within 0..1.
[[nodiscard]] bool ParseSurroundTransition(std::string_view text, SurroundTransitionText* out);

}  // namespace rx
