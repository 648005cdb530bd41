#pragma once
// Fade curve files (".crv"): a text file of lines, at most 254 characters
// each (longer lines are read in pieces of 254).
//   empty, or starting with ";" or "#"   ignored
//   containing "type="                    the curve type (an integer; 0 default)
//   containing "name="                    ignored: the name is the file's
//   containing "linlog="                  the lin/log shape, held to -100..100 (100 default)
//   any other line with "="               ignored
//   otherwise, while the type is 0        a point "x y [a b]" (x, y in 0..1)
// Keys are found anywhere in their line and tested in that order. A point
// counts only with both coordinates in 0..1 and x beyond the last point's
// (the start point (0, 0) comes first); numbers missing from a line keep
// the values of the line before.
//
// Any thread for the parse; loading into a lane on the user-interface
// thread (each point added takes the list lock).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rx {

struct RubberBand;

struct FadeCurvePoint {
  float x = 0, y = 0;
};

struct FadeCurveData {
  int type = 0;
  int linlog = 100;
  // The points taken after the start point, in rising x (none after a
  // type line other than 0).
  std::vector<FadeCurvePoint> points;
};

// The curve of a file's text. Never fails: what cannot be read is skipped.
[[nodiscard]] FadeCurveData ParseFadeCurve(std::string_view text);

// LoadFadeCurveFile's flags.
inline constexpr uint32_t kCurveInPresetFolder = 0x1;  // the name is of the curve folder
inline constexpr uint32_t kCurveAddExtension = 0x2;    // ".crv" is appended

// The file a curve name stands for. In the curve folder (the root preset
// folder) a name can only reach a file below that folder: one that would
// leave it ("../x", an absolute path) is taken by its last part in the
// folder. Without kCurveInPresetFolder the name is the path. Empty when no
// file name is left.
[[nodiscard]] std::string FadeCurvePath(const std::string& fileName, uint32_t flags);

// The lane's name of a curve file: its name without folder and without
// its last extension, cut to 29 characters.
[[nodiscard]] std::string FadeCurveLaneName(const std::string& path);

// Reads a curve file into a curve lane (positions and values x 32768): the
// lane is emptied and made inactive, then holds (0, 0), the file's points
// and, unless a point at x = 1 was read, (32768, 32768), and is active;
// a file of a type other than 0 leaves the lane inactive, holding the start
// point and the points read before its type line.
// The lane takes the file's name. `typeOut` (optional) gets the type (0
// first). The result is the file's lin/log shape, 100 when it has none,
// cannot be opened, or the lane is null (the lane then stays empty and
// inactive).
int LoadFadeCurveFile(RubberBand* lane, const std::string& fileName, int* typeOut, uint32_t flags);

}  // namespace rx
