/*
 * Reads fade curve text into a lane in two stages. The parser cuts the text into lines and gathers
 * type, shape and points in a FadeCurveData, touching neither file nor lane; the loader then
 * resolves the path, reads the whole file and scales the points into the lane. The lane is emptied
 * before the path is checked, so a failed load does not keep the former curve.
 */
#include "engine/mixing/fade_curve_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/pools.h"
#include "engine/core/records.h"
#include "engine/services/automation_store.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/storage/envelope_range.h"

namespace rx {

namespace {

constexpr size_t kLineMax = 254;
constexpr size_t kLaneNameMax = 29;

// The integer after `key` in the line, when one can be read there.
bool IntAfter(const std::string& line, size_t keyAt, size_t keyLength, int* out) {
  return std::sscanf(line.c_str() + keyAt + keyLength, "%d", out) == 1;
}

// The caller keeps x, y and lastX across lines, because sscanf leaves unmatched numbers as they
// were: "0.5 0.2" followed by "0.7" gives the point (0.7, 0.2).
void TakeLine(std::string line, FadeCurveData& c, float& x, float& y, float& lastX) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.empty() || line[0] == ';' || line[0] == '#') return;
  // A NUL ends the line for the readers, as in any text line.
  line.resize(std::strlen(line.c_str()));
  // An unreadable number keeps the former type. A later "type=0" lets points be taken again.
  if (const size_t at = line.find("type="); at != std::string::npos) {
    (void)IntAfter(line, at, 5, &c.type);
    return;
  }
  if (line.find("name=") != std::string::npos) return;
  if (const size_t at = line.find("linlog="); at != std::string::npos) {
    int v = c.linlog;
    if (IntAfter(line, at, 7, &v)) c.linlog = std::clamp(v, -100, 100);
    return;
  }
  if (line.find('=') != std::string::npos || c.type != 0) return;
  float unused1 = 0, unused2 = 0;
  (void)std::sscanf(line.c_str(), "%g %g %g %g", &x, &y, &unused1, &unused2);
  // The negated form also rejects NaN, which fails every comparison. As lastX starts at 0, a point
  // at x = 0 is dropped.
  if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f) || !(x > lastX)) return;
  c.points.push_back({x, y});
  lastX = x;
}

}  // namespace

FadeCurveData ParseFadeCurve(std::string_view text) {
  FadeCurveData c;
  float x = 0, y = 0, lastX = 0;
  size_t at = 0;
  while (at < text.size()) {
    // A line ends at its newline or after 254 characters, whichever first.
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    // A line of 300 characters is taken as 254 and then 46, the second piece being parsed as a
    // line of its own.
    end = std::min(end, at + kLineMax);
    TakeLine(std::string(text.substr(at, end - at)), c, x, y, lastX);
    at = end;
  }
  return c;
}

std::string FadeCurvePath(const std::string& fileName, uint32_t flags) {
  std::string name = fileName;
  if ((flags & kCurveAddExtension) != 0 && !name.empty()) name += ".crv";
  if ((flags & kCurveInPresetFolder) == 0) return name;
  std::replace(name.begin(), name.end(), '\\', '/');
  const std::string folder = GetPresetFolder("");
  if (std::string inside = PresetFolderFile(name); !inside.empty()) return inside;
  // Out of the folder: only the file's own name counts.
  const size_t slash = name.rfind('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  // These names would lead to a folder instead of a file in it.
  if (last.empty() || last == "." || last == "..") return {};
  return PresetFolderFile(last);
}

std::string FadeCurveLaneName(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) cut = path.rfind(':');
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  // Only the last extension goes: "a.b.crv" becomes "a.b".
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  if (name.size() > kLaneNameMax) name.resize(kLaneNameMax);
  return name;
}

int LoadFadeCurveFile(RubberBand* lane, const std::string& fileName, int* typeOut, uint32_t flags) {
  if (lane == nullptr) return 100;
  FreeEnvelopePoints(lane);
  lane->laneFlags &= ~kLaneFlagged;
  const std::string path = FadeCurvePath(fileName, flags);
  if (path.empty()) return 100;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return 100;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 100;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const FadeCurveData c = ParseFadeCurve(text);
  if (typeOut != nullptr) *typeOut = c.type;
  if (AddLanePoint(lane, 0, 0.0f) == nullptr) return c.linlog;
  float lastX = 0;
  for (const FadeCurvePoint& p : c.points) {
    // The point (0.5, 0.25) is stored as position 16384, value 8192. If adding fails, the points
    // already stored remain.
    if (AddLanePoint(lane, static_cast<int64_t>(p.x * 32768.0f), p.y * 32768.0f) == nullptr) break;
    lastX = p.x;
  }
  // A curve of another type keeps what was read before its type line, but
  // is no fade: it stays inactive.
  if (c.type == 0) {
    // A curve ending at x = 0.8 gets a closing point at full value; one with its own point at x =
    // 1 keeps that value.
    if (lastX < 1.0f) (void)AddLanePoint(lane, 32768, 32768.0f);
    lane->laneFlags |= kLaneFlagged;
  }
  const std::string name = FadeCurveLaneName(path);
  std::memset(lane->laneName, 0, sizeof lane->laneName);
  // Copying at most size - 1 bytes leaves the last zero as terminator.
  std::memcpy(lane->laneName, name.data(), std::min(name.size(), sizeof lane->laneName - 1));
  return c.linlog;
}

}  // namespace rx
