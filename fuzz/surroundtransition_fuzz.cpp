// Any bytes as a surround transition file: the reader either refuses the
// text or gives lists of points within 0..1, no more points than the text
// has lines; the lists written out again in the file's own form read back
// with the same points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/services/surround_transition_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rx::SurroundTransitionText read;
  if (!rx::ParseSurroundTransition(text, &read)) {
    for (const rx::TransitionList& list : read.lists)
      if (list.present || !list.points.empty()) std::abort();  // a refusal leaves nothing behind
    return 0;
  }
  // A line ends at its line feed or after 254 characters.
  size_t lines = 1 + size / 254, points = 0;
  for (char c : text) lines += c == '\n';
  std::string again;
  char line[96];
  for (int i = 0; i < rx::kTransitionListCount; ++i) {
    const rx::TransitionList& list = read.lists[i];
    points += list.points.size();
    if (!list.present && !list.points.empty()) std::abort();
    if (!list.present) continue;
    std::snprintf(line, sizeof line, "[SurroundList%c]\n", 'A' + i);
    again += line;
    int n = 0;
    for (const rx::TransitionPoint& p : list.points) {
      if (!(p.t >= 0.0f && p.t <= 1.0f && p.v >= 0.0f && p.v <= 1.0f)) std::abort();
      std::snprintf(line, sizeof line, "point%c%03d=%f %f\n", 'A' + i, n++, p.t, p.v);
      again += line;
    }
    again += "\n";
  }
  if (points > lines) std::abort();
  rx::SurroundTransitionText back;
  if (!rx::ParseSurroundTransition(again, &back)) std::abort();
  for (int i = 0; i < rx::kTransitionListCount; ++i) {
    if (back.lists[i].present != read.lists[i].present) std::abort();
    if (back.lists[i].points.size() != read.lists[i].points.size()) std::abort();
    for (size_t k = 0; k < back.lists[i].points.size(); ++k) {
      if (std::fabs(back.lists[i].points[k].t - read.lists[i].points[k].t) > 1e-6f) std::abort();
      if (std::fabs(back.lists[i].points[k].v - read.lists[i].points[k].v) > 1e-6f) std::abort();
    }
  }
  return 0;
}
