#pragma once
// The description of a mixer control under the mouse: what it is, whose
// track, its value with its unit and, for routing controls, where the
// signal goes. Texts of the string table (or of a language library) are
// used as formats only when their conversions are the ones the caller
// passes; any other text is shown as it is with the values appended, so
// that a text such as "%d%n" or "%s" where a number goes can never read or
// write past its arguments. At most 2047 characters.
//
// User-interface thread.
#include <functional>
#include <initializer_list>
#include <string>

namespace rx {

struct ProjektInfo;
struct SctrlControl;
struct SkinSectionEntry;

inline constexpr size_t kDescriptionLimit = 2047;

// One value for a checked format: a whole number, a real or a text.
struct FormatValue {
  enum Kind { kInt, kReal, kText } kind;
  long i = 0;
  double d = 0;
  std::string s;
  FormatValue(int v) : kind(kInt), i(v) {}
  FormatValue(long v) : kind(kInt), i(v) {}
  FormatValue(double v) : kind(kReal), d(v) {}
  FormatValue(const char* v) : kind(kText), s(v ? v : "") {}
  FormatValue(std::string v) : kind(kText), s(std::move(v)) {}
};

// `format` filled with `values` when its conversions are exactly those of
// the values in their order (d i u x X c for numbers, e f g E G for reals,
// s for texts; "%%" a percent sign); otherwise the text as it is, then a
// space and the values as text. The result is at most 2047 characters.
[[nodiscard]] std::string FormatChecked(const std::string& format, std::initializer_list<FormatValue> values);

// The texts of the string table as the descriptions read them; a test or a
// language library installs its own. Empty: the program's string table,
// then the fallback.
using DescriptionStrings = std::function<std::string(int id, const char* fallback)>;
void SetDescriptionStrings(DescriptionStrings strings);

// Where the signal of a control goes, as the mixer knows it.
struct ControlRouting {
  // AUX send `column` of the track: false without a target.
  std::function<bool(int column, std::string* targetName, bool* preFader)> auxTarget;
  std::string outputName;     // the submix bus's name or the output device's
  std::string inputDevice;    // the record input device's name
  std::string mixToFileName;  // the current mix-to-file name
};

// A control as the description sees it.
struct DescribedControl {
  int kind = 0;
  int id = 0;
  int column = 0;
  int track = -1;             // the track index, -1 or 0xffff for none
  double displayValue = 0.0;  // the slider's value in its display units
  std::string trackName;
  ControlRouting routing;
};

// The text for the control; empty when it is not described.
[[nodiscard]] std::string DescribeMixerControl(const DescribedControl& control);
// The same for a control of the mixer (its display value by its to-display
// routine, its track's name and routing from the project).
[[nodiscard]] std::string DescribeMixerControl(SctrlControl* control, ProjektInfo* project,
                                               const ControlRouting& routing = {});

// The routing of track `track` of the project as the descriptions read it:
// its AUX sends' targets (the bus track's name, the pre-fader bit), its
// output (the submix bus's name, else the output device's) and its record
// input device. Empty for a project without arrangement or no such track.
[[nodiscard]] ControlRouting ProjectControlRouting(ProjektInfo* project, int track);

// The plain description of another skinned window's control: the row of
// its id in `table`; none for peak meters and drag bars. Empty when there
// is none.
[[nodiscard]] std::string DescribeSctrlControl(const SctrlControl* control, const SkinSectionEntry* table);

}  // namespace rx
