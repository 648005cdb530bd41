#include "io/services/surround_transition_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace rx {

namespace {

constexpr size_t kMostLineChars = 254;
constexpr std::string_view kListHeader = "[SurroundList";

// Splits as a line reader with a 255-byte buffer does: a line ends at its
// line feed or after 254 characters. A zero byte ends the text of a line.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool Next(std::string* line) {
    if (at_ >= text_.size()) return false;
    const size_t n = std::min(kMostLineChars, text_.size() - at_);
    const std::string_view rest = text_.substr(at_, n);
    const size_t feed = rest.find('\n');
    const std::string_view raw = feed == std::string_view::npos ? rest : rest.substr(0, feed);
    at_ += feed == std::string_view::npos ? n : feed + 1;
    line->assign(raw.substr(0, raw.find('\0')));
    while (!line->empty() && (line->back() == '\r' || line->back() == '\n')) line->pop_back();
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// A time or value past its range is held at the nearer end: a hand-edited
// or foreign file with a point a little outside still plays its path, and
// the lanes never get a time before the fade or after it. What is no
// number at all (NaN) cannot be held anywhere.
bool ToUnitRange(float* f) {
  if (std::isnan(*f)) return false;
  *f = std::clamp(*f, 0.0f, 1.0f);
  return true;
}

}  // namespace

bool ParseSurroundTransition(std::string_view text, SurroundTransitionText* out) {
  if (out == nullptr) return false;
  *out = SurroundTransitionText{};
  SurroundTransitionText read;
  bool anyList = false;
  int list = -1;  // no list, or a letter beyond F: its points are skipped
  int counter = 0;
  LineReader lines(text);
  std::string line;
  while (lines.Next(&line)) {
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.compare(0, kListHeader.size(), kListHeader) == 0) {
      const char letter = line.size() > kListHeader.size() ? line[kListHeader.size()] : '\0';
      list = letter >= 'A' && letter <= 'F' ? letter - 'A' : -1;
      if (list >= 0) {
        // Only lists A..F make a transition: a file of other letters alone
        // holds nothing to apply, as an empty one.
        anyList = true;
        read.lists[list].present = true;
        read.lists[list].points.clear();
      }
      counter = 0;
      continue;
    }
    if (list < 0) continue;
    char key[24];
    std::snprintf(key, sizeof key, "point%c%03d=", 'A' + list, counter);
    const char* at = std::strstr(line.c_str(), key);
    if (at == nullptr) continue;
    TransitionPoint p;
    if (std::sscanf(at + std::strlen(key), "%f %f", &p.t, &p.v) != 2 || !ToUnitRange(&p.t) || !ToUnitRange(&p.v))
      return false;
    read.lists[list].points.push_back(p);
    ++counter;
  }
  if (!anyList) return false;
  *out = std::move(read);
  return true;
}

std::string FormatSurroundTransition(
    const std::array<std::vector<TransitionSourcePoint>, kTransitionListCount>& lists, int64_t length) {
  std::string out;
  char line[96];
  for (int i = 0; i < kTransitionListCount; ++i) {
    const char letter = static_cast<char>('A' + i);
    std::snprintf(line, sizeof line, "[SurroundList%c]\n", letter);
    out += line;
    const std::vector<TransitionSourcePoint>& points = lists[static_cast<size_t>(i)];
    if (points.empty()) continue;
    // A long recorded path would make a file the reader walks line by line
    // for seconds; about 500 points keep its shape.
    const auto within = static_cast<size_t>(std::count_if(
        points.begin(), points.end(), [&](const TransitionSourcePoint& p) { return p.position <= length; }));
    const size_t step = within > 500 ? within / 500 : 0;
    const double span = length > 0 ? static_cast<double>(length) : 1.0;
    int written = 0;
    for (size_t k = 0; k < points.size(); ++k) {
      const TransitionSourcePoint& p = points[k];
      if (p.position > length) break;
      // The last point kept is the last one within the length: points past
      // it are never written, so keeping the list's own last would lose the
      // end of the path.
      if (step > 1 && k % step != 0 && k + 1 != within) continue;
      std::snprintf(line, sizeof line, "point%c%03d=%f %f\n", letter, written++,
                    static_cast<double>(p.position) / span, p.v);
      out += line;
    }
    out += "\n";
  }
  return out;
}

}  // namespace rx
