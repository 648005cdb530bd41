#pragma once
// The text of a surround transition file (".sut"): six point lists A..F,
// each under its header "[SurroundListA]" .. "[SurroundListF]", a point a
// line "pointA000=<t> <v>" numbered without gaps from 000 in its list, t
// and v both 0..1 (read clamped to it). Lines starting with ';' or '#' and empty lines are
// comments; a line is at most 254 characters (the rest of a longer one
// reads as the next line). Any thread; no state.
#include <array>
#include <cstdint>
#include <string>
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
// as are unknown lines. A time or value outside 0..1 is clamped to it.
// false, with `out` left empty, for a text that is no transition: no list
// header at all, or a point that does not hold two numbers.
[[nodiscard]] bool ParseSurroundTransition(std::string_view text, SurroundTransitionText* out);

// One list as the writer finds it: points in time order, `position` in
// samples from the transition's start, `v` already scaled to 0..1.
struct TransitionSourcePoint {
  int64_t position = 0;
  double v = 0.0;
};

// The text of a transition file from the six lists A..F over a transition
// of `length` samples: every list's header, its points at or before the
// length with t = position / length (a list of more than 500 such points
// thinned to every (count / 500)-th, its last point always kept), and an
// empty line after a list that has points. A list without points writes
// only its header.
[[nodiscard]] std::string FormatSurroundTransition(
    const std::array<std::vector<TransitionSourcePoint>, kTransitionListCount>& lists, int64_t length);

}  // namespace rx
