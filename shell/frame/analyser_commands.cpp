/*
 * Carries out the menu commands of the analyser windows, keeps their menu items' checks and
 * greying up to date, and loads and saves set-ups and palettes by preset entry. The settings live
 * in a VisuSettings record that belongs elsewhere and is reached through the hooks given to
 * SetAnalyserAccess, so until those are installed most commands do nothing. A command travels from
 * RunAnalyserCommand through the id tables to a change in the active record and then to the apply
 * hook. UpdateAnalyserCommand reads the same tables and record to set the menu state.
 * IsAnalyserCommand is the gate in front of both.
 */
#include "shell/frame/analyser_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/failure.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/services/unbuilt_commands.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"
#include "effectui/analysers/visu_fft_params_dlg.h"
#include "effectui/services/visualisation_opening.h"
#include "effectui/services/visualisation_windows.h"
#include "shell/dialogs/number_dialog.h"
#include "shell/settings/ini_access.h"

namespace rx {

namespace {

// Compared with VisuSettings::type. Types 6, 7 and 9 have no name here and appear as plain numbers
// in kTypes.
enum AnalyserType { kOscillograph = 0, kPhase = 1, kPeakMeter = 2, kSpectroscope = 3, kSpectrogram = 4, kBitMeter = 8 };

constexpr int32_t kFrozenBit = 0x01000000;

// The one set of hooks, built on first use, so it can be filled before or after other statics of
// the program exist. Any hook may be empty, hence the test before each call.
AnalyserAccess& Access() {
  static AnalyserAccess a;
  return a;
}

// Null when no record hook is installed or the hook has no record to give. Callers fetch the
// pointer afresh after a type change instead of keeping the old one.
VisuSettings* Active() { return Access().record ? Access().record() : nullptr; }
void Apply(int meter) {
  if (Access().apply) Access().apply(meter);
}

// `bit` is flipped in VisuSettings::flags; `meter` is the argument handed to the apply hook
// afterwards.
struct FlagToggle {
  unsigned id;
  int32_t bit;
  int meter;
};
constexpr FlagToggle kToggles[] = {{33713, 0x2, 0},    {33712, 0x4, 0},    {33731, 0x8, 1},
                                   {33735, 0x10, 1},   {33836, 0x400, 1},  {33930, 0x4000, 1},
                                   {33855, 0x2000, 1}, {33839, 0x800, 1}};
struct Preset {
  unsigned id;
  int32_t value;
  int32_t fallAfter;  // response presets: the fall time when it is not above the response
};
// The third number is the response plus 100, the same margin KeepFallAboveResponse uses, but here
// it is a floor: with response 100 a fall of 150 is raised to 200, while KeepFallAboveResponse
// would leave 150 alone.
constexpr Preset kResponses[] = {{33732, 100, 200}, {33733, 333, 433}, {33734, 1000, 1100}};
// UpdateAnalyserCommand repeats the values of the response, fall and hold tables as literals to
// decide whether the free-entry items are checked, so a changed preset must be changed there too.
constexpr Preset kFalls[] = {{33850, 434, 0}, {33851, 868, 0}, {33854, 1736, 0}};
constexpr Preset kHolds[] = {{33841, 500, 0}, {33840, 10000, 0}, {33848, -1, 0}};
constexpr Preset kMinimums[] = {{33884, -10, 0}, {33715, -30, 0}, {33716, -60, 0}, {33717, -90, 0}};
constexpr Preset kMaximums[] = {{33931, -6, 0}, {33718, 0, 0}, {33714, 6, 0}};
// The analyser types by their items.
constexpr Preset kTypes[] = {{33708, kOscillograph, 0}, {33709, kPhase, 0},       {33710, kPeakMeter, 0},
                             {33711, kSpectroscope, 0}, {33719, kSpectrogram, 0}, {33969, 6, 0},
                             {33970, 7, 0},             {33971, kBitMeter, 0},    {33984, 9, 0}};
// Band combining (bits 0x60) and the two-bit choice (bits 0x300).
constexpr Preset kCombining[] = {{33727, 0, 0}, {33728, 0x20, 0}, {33729, 0x40, 0}};
constexpr Preset kChoice[] = {{33736, 0x100, 0}, {33737, 0x200, 0}, {33738, 0, 0}, {33739, 0x300, 0}};
// Commands of the analyser windows themselves: the FFT parameters, the
// reset of every window, one more like the last, the window on or off.
constexpr unsigned kWindowCommands[] = {33958, 33837, 33838, 33275};
// The same four ids as in kWindowCommands: the array answers membership, these names pick the
// action. A new window command belongs in both.
constexpr unsigned kCmdAnalyzerWindow = 33275, kCmdFftParameters = 33958, kCmdResetWindows = 33837,
                   kCmdNewWindow = 33838;
constexpr unsigned kCmdReferencePeak = 39765;
constexpr unsigned kCmdLoadSetup = 33859, kCmdSaveSetup = 33860;
constexpr int kTitleLoadSetup = 20011, kTitleSaveSetup = 20013, kFilterSetup = 20012;
constexpr unsigned kCmdUserFall = 33853, kCmdUserResponse = 33862, kCmdUserHold = 33843, kCmdBands = 33863,
                   kCmdNoPalette = 33968;

// Returns the entry and not its value, because 0 is a valid value in several tables
// (kOscillograph, the 0 maximum, the cleared bit choices) and could not be told from a miss.
template <size_t N>
const Preset* Find(const Preset (&table)[N], unsigned id) {
  for (const Preset& p : table)
    if (p.id == id) return &p;
  return nullptr;
}

// False means no value was accepted, and the callers then return without touching the record. The
// label goes to AskNumberFloat before the title, the reverse of the order here.
bool Ask(double* value, int title, const char* titleText, int label, const char* labelText) {
  return AskNumberFloat(value, ResString(label, labelText), ResString(title, titleText));
}

// The fall time never ends at or below the response time.
void KeepFallAboveResponse(VisuSettings& r) {
  // Equality counts as too low: response 500 with fall 500 or 434 gives 600, while a fall of 501
  // stays.
  if (r.peakDecay >= r.peakHoldDownDecay) r.peakHoldDownDecay = r.peakDecay + 100;
}

bool IsType(const VisuSettings& r, std::initializer_list<int> types) {
  return std::find(types.begin(), types.end(), r.type) != types.end();
}

}  // namespace

void SetAnalyserAccess(AnalyserAccess access) { Access() = std::move(access); }
VisuSettings* ActiveAnalyserRecord() { return Active(); }
void ApplyActiveAnalyser(int meter) { Apply(meter); }

// Reads the file into a copy of the active record, so a failed load leaves the window's settings
// as they were. The type is switched first and the whole copy written afterwards, because the
// switch may put another record in place of the old one, and a pointer taken before it must not be
// used.
bool LoadVisualisationSetup(const std::string& path) {
  VisuSettings* active = Active();
  if (active == nullptr) return false;
  VisuSettings copy = *active;
  if (!LoadVisuSetupFile(copy, path)) return false;
  if (copy.type != active->type && Access().changeType) Access().changeType(copy.type);
  // The window may have given itself a new record with its type.
  active = Active();
  if (active == nullptr) return false;
  *active = copy;
  Apply(0);
  return true;
}

std::string AnalyserPresetFolder() { return GetPresetFolder(""); }

namespace {
// Entry n of the preset list of one extension, without it; empty past the list.
std::string PresetEntryName(const char* pattern, int entry) {
  // With a null menu the call is used only for its name output: anything but a result of 1 counts
  // as no such entry and gives an empty string.
  char name[260] = {};
  if (entry < 0 || BuildPresetMenu(nullptr, pattern, name, sizeof name, entry, 0, "", nullptr) != 1) return {};
  return name;
}
}  // namespace

bool LoadVisualisationPresetEntry(int entry) {
  const std::string name = PresetEntryName("*.vis", entry);
  if (name.empty()) return false;
  return LoadVisualisationSetup(AnalyserPresetFolder() + name + ".vis");
}

// The cut to 255 characters is shared by setting and checking a palette, so a long name still
// compares equal to the one stored in the record.
std::string VisualisationPaletteEntryName(int entry) { return PresetEntryName("*.pal", entry).substr(0, 255); }

bool SetVisualisationPaletteEntry(int entry) {
  VisuSettings* r = Active();
  const std::string name = VisualisationPaletteEntryName(entry);
  if (r == nullptr || name.empty()) return false;
  r->palette = name;
  Apply(0);
  return true;
}

// An empty palette is ruled out first; otherwise an entry past the end of the list, whose name is
// empty too, would match it.
bool IsVisualisationPaletteEntryActive(int entry) {
  const VisuSettings* r = Active();
  if (r == nullptr || r->palette.empty()) return false;
  return VisualisationPaletteEntryName(entry) == r->palette;
}

namespace {

std::string SetupFilter() { return ResString(kFilterSetup, "Visualization files (*.vis)|*.vis|All files (*.*)|*.*||"); }

// The set-up file the user picks; empty when cancelled.
std::string PickSetupFile(int title, bool save) {
  std::string folder = AnalyserPresetFolder(), name = "preset.vis", path;
  if (ShowFileDialog(title, folder, name, SetupFilter(), 0, save ? kFileDialogSave | kFileDialogAskReplace : 0u,
                     nullptr, &path) == 0)
    return {};
  // The dot is looked for after the last separator only, so a dot in a folder name does not count:
  // "my.sets/loud" becomes "my.sets/loud.vis". Without any separator, npos + 1 wraps to 0 and the
  // whole name is searched.
  if (save && path.find('.', path.find_last_of("/\\") + 1) == std::string::npos) path += ".vis";
  return path;
}

void LoadSetupCommand() {
  const std::string path = PickSetupFile(kTitleLoadSetup, false);
  if (path.empty()) return;
  if (!LoadVisualisationSetup(path))
    (void)ShowMessageText(("The file \"" + path + "\" holds no visualisation settings. Nothing was changed.").c_str(),
                          MB_OK | MB_ICONWARNING);
}

void SaveSetupCommand() {
  const VisuSettings* r = Active();
  if (r == nullptr) return;
  // Copied before the dialog opens, so the file gets the settings as they were when the command
  // was given, and the record pointer is not needed while the dialog runs.
  const VisuSettings record = *r;
  std::error_code ec;
  // The folder is made first so the dialog has a place to start in. An error here is not reported;
  // if the folder is really unusable, the write below fails and shows its message.
  std::filesystem::create_directories(AnalyserPresetFolder(), ec);
  const std::string path = PickSetupFile(kTitleSaveSetup, true);
  if (path.empty()) return;
  if (!SaveVisualisationSetup(record, path))
    (void)ShowMessageText(("The visualisation settings could not be written to \"" + path + "\".").c_str(),
                          MB_OK | MB_ICONERROR);
}

}  // namespace

bool SaveVisualisationSetup(const VisuSettings& record, const std::string& path) {
  return SaveVisuSetupFile(record, path);
}

// An id missing here is refused by RunAnalyserCommand and UpdateAnalyserCommand before their own
// tests, so a new command must be added here as well as there.
bool IsAnalyserCommand(unsigned id) {
  if (id == kCmdLoadSetup || id == kCmdSaveSetup) return true;
  for (const FlagToggle& t : kToggles)
    if (t.id == id) return true;
  return Find(kResponses, id) || Find(kFalls, id) || Find(kHolds, id) || Find(kMinimums, id) ||
         Find(kMaximums, id) || id == kCmdUserFall || id == kCmdUserResponse || id == kCmdUserHold ||
         id == kCmdBands || id == kCmdNoPalette || Find(kTypes, id) || Find(kCombining, id) || Find(kChoice, id) ||
         id == kCmdReferencePeak || std::find(std::begin(kWindowCommands), std::end(kWindowCommands), id) !=
                                        std::end(kWindowCommands);
}

// FALSE means only that the id is not an analyser command. TRUE is returned even when nothing
// changed, as with no active record or a cancelled question. The window commands come before the
// null test on the record because they must work with no analyser active.
BOOL RunAnalyserCommand(unsigned id) {
  if (!IsAnalyserCommand(id)) return FALSE;
  if (id == kCmdAnalyzerWindow) {
    // Opens the playback group's windows, or closes them when one is open.
    // The windows closed here open again at the next start.
    if (FindVisualisationDialog(0, 0) != nullptr) {
      // The rectangles are stored while the windows still exist, so this has to come before the
      // closing.
      StoreVisualisationWindowRects(TRUE);
      CloseVisualisationWindows();
    } else {
      (void)OpenVisualisationWindows(AfxGetMainWnd(), 1, 1, 2);
    }
    return TRUE;
  }
  if (id == kCmdFftParameters) {
    // The FFT set-up of the spectrum window activated last.
    VisuSettings* r = Active();
    if (r != nullptr && IsType(*r, {kSpectroscope, kSpectrogram}) && EditFftParameters(r)) Apply(0);
    return TRUE;
  }
  if (id == kCmdNewWindow) {
    if (Access().openNew) Access().openNew();
    return TRUE;
  }
  if (id == kCmdResetWindows) {
    if (Access().resetAll) Access().resetAll();
    return TRUE;
  }
  VisuSettings* r = Active();
  if (r == nullptr) return TRUE;
  if (id == kCmdLoadSetup) {
    LoadSetupCommand();
    return TRUE;
  }
  if (id == kCmdSaveSetup) {
    SaveSetupCommand();
    return TRUE;
  }
  // The frozen bit is cleared even when the chosen type is already the current one. The record is
  // fetched again because the type change may have replaced it.
  if (const Preset* t = Find(kTypes, id)) {
    if (r->type != t->value && Access().changeType) Access().changeType(t->value);
    if (VisuSettings* now = Active()) now->flags &= ~kFrozenBit;
    return TRUE;
  }
  if (const Preset* c = Find(kCombining, id)) {
    // Clears the two-bit field before setting it, leaving the other flags alone: flags 0x70 with
    // item 33728 become 0x10, then 0x30. A plain OR would mix the old choice into the new one.
    r->flags = (r->flags & ~0x60) | c->value;
    Apply(0);
    return TRUE;
  }
  if (const Preset* c = Find(kChoice, id)) {
    r->flags = (r->flags & ~0x300) | c->value;
    Apply(0);
    return TRUE;
  }
  if (id == kCmdReferencePeak) {
    double v = r->referencePeak;
    if (!Ask(&v, 1712, "Reference peak", 1713, "Please enter the reference peak")) return TRUE;
    r->referencePeak = static_cast<float>(v);
    Apply(1);
    return TRUE;
  }
  for (const FlagToggle& t : kToggles) {
    if (t.id != id) continue;
    r->flags ^= t.bit;
    Apply(t.meter);
    return TRUE;
  }
  // The branches from here on share the Apply(1) at the end, except the band count, which applies
  // with 0. A cancelled question returns before it.
  if (const Preset* p = Find(kResponses, id)) {
    r->peakDecay = p->value;
    // The fall keeps a margin over the new response: 200, 433 or 1100 at least.
    if (r->peakHoldDownDecay <= p->fallAfter) r->peakHoldDownDecay = p->fallAfter;
  } else if (const Preset* f = Find(kFalls, id)) {
    // A preset can be overridden by the response: 434 with a response of 1000 ends as 1100, and
    // the menu then checks the free-entry item instead of the preset.
    r->peakHoldDownDecay = f->value;
    KeepFallAboveResponse(*r);
  } else if (const Preset* h = Find(kHolds, id)) {
    r->peakHold = h->value;
  } else if (const Preset* mn = Find(kMinimums, id)) {
    r->peakMin = mn->value;
  } else if (const Preset* mx = Find(kMaximums, id)) {
    r->peakMax = mx->value;
  } else if (id == kCmdUserFall) {
    // The record holds the shown number times kFallTimeScale, so it is divided for the question
    // and multiplied back after it. The fall is cut to whole numbers; the response below is
    // rounded.
    double v = std::trunc(r->peakHoldDownDecay * (1.0 / kFallTimeScale));
    if (!Ask(&v, 1702, "Peak decay", 1703, "Please enter the peak decay time [ms per 10 dB]")) return TRUE;
    r->peakHoldDownDecay = static_cast<int32_t>(std::trunc(v * kFallTimeScale));
    KeepFallAboveResponse(*r);
  } else if (id == kCmdUserResponse) {
    double v = std::round(r->peakDecay * (1.0 / kFallTimeScale));
    if (!Ask(&v, 1704, "Speed", 1705, "Please enter the response time [ms]")) return TRUE;
    r->peakDecay = static_cast<int32_t>(std::lround(v * kFallTimeScale));
    KeepFallAboveResponse(*r);
  } else if (id == kCmdUserHold) {
    // A permanent hold shows as 0.
    double v = r->peakHold < 0 ? 0 : r->peakHold;
    if (!Ask(&v, 1700, "Peak hold", 1701, "Please enter the peak hold time [ms]")) return TRUE;
    r->peakHold = static_cast<int32_t>(v);
  } else if (id == kCmdBands) {
    double v = r->analyzerBands;
    if (!Ask(&v, 1706, "Frequency bands", 1707, "Please enter the count of frequency bands")) return TRUE;
    // A spectrogram takes at most half its FFT size in bands, so size 2048 allows 1024; the other
    // types stop at 512. The inner max keeps the upper limit from dropping below 5, since
    // std::clamp is undefined when its limits cross.
    const int most = r->type == kSpectrogram ? r->fftSize / 2 : 512;
    r->analyzerBands = static_cast<int32_t>(std::clamp(v, 5.0, static_cast<double>(std::max(5, most))));
    Apply(0);
    return TRUE;
  } else if (id == kCmdNoPalette) {
    r->palette.clear();
  }
  Apply(1);
  return TRUE;
}

// Starts from unchecked and enabled, then lets the rule for the id's group overwrite both before
// they are passed on together at the end. Window commands are settled first since they need no
// record; the other items are greyed without one.
BOOL UpdateAnalyserCommand(unsigned id, CCmdUI* u) {
  if (u == nullptr || !IsAnalyserCommand(id)) return FALSE;
  const VisuSettings* r = Active();
  const bool window = std::find(std::begin(kWindowCommands), std::end(kWindowCommands), id) != std::end(kWindowCommands);
  if (id == kCmdFftParameters) {
    u->Enable(r != nullptr && IsType(*r, {kSpectroscope, kSpectrogram}) ? TRUE : FALSE);
    u->SetCheck(0);
    return TRUE;
  }
  if (window) {
    // The analyser window's own command is checked while one is open.
    u->Enable(TRUE);
    u->SetCheck(id == kCmdAnalyzerWindow && FindVisualisationDialog(0, 0) != nullptr ? 1 : 0);
    return TRUE;
  }
  if (r == nullptr) {
    u->Enable(FALSE);
    return TRUE;
  }
  bool check = false, enable = true;
  // Bit 0x10 is what item 33735 toggles, so switching that off also greys the band combining
  // items, and the band count further down.
  const bool logBands = (r->flags & 0x10) != 0 && IsType(*r, {kSpectroscope, kSpectrogram});
  if (const Preset* t = Find(kTypes, id)) check = r->type == t->value;
  // The comma keeps both assignments under the one `if`. Split into two statements without braces,
  // the second would set `enable` for every id.
  if (const Preset* c = Find(kCombining, id)) check = (r->flags & 0x60) == c->value, enable = logBands;
  if (const Preset* c = Find(kChoice, id))
    check = (r->flags & 0x300) == c->value, enable = IsType(*r, {kSpectroscope, kSpectrogram});
  if (id == kCmdReferencePeak) enable = r->type == kPeakMeter;
  const bool meters = IsType(*r, {kPeakMeter, kSpectroscope});
  const bool notBits = r->type != kBitMeter;
  for (const FlagToggle& t : kToggles) {
    if (t.id != id) continue;
    check = (r->flags & t.bit) != 0;
    // With bit 0x800 clear the item shows as checked.
    if (id == 33839) check = !check;  // the bit means the hold is off
    if (id == 33930) check = check && IsType(*r, {kPhase, kPeakMeter});
    // Items not named in this chain (33836, 33930, 33855) need the peak meter. Item 33930 can
    // therefore appear checked but greyed on a phase display.
    enable = id == 33713 || id == 33712   ? notBits
             : id == 33735                ? IsType(*r, {kSpectroscope, kSpectrogram})
             : id == 33839                ? meters
             : id == 33731                ? r->palette.empty() && (IsType(*r, {kPeakMeter, kSpectrogram}) ||
                                                                (r->type == kSpectroscope && (r->flags & 0x10) != 0))
                                          : r->type == kPeakMeter;
  }
  if (const Preset* p = Find(kResponses, id)) check = r->peakDecay == p->value, enable = notBits;
  if (const Preset* p = Find(kFalls, id)) check = r->peakHoldDownDecay == p->value, enable = meters;
  if (const Preset* p = Find(kHolds, id)) check = r->peakHold == p->value, enable = meters;
  if (const Preset* p = Find(kMinimums, id))
    check = r->peakMin == p->value, enable = IsType(*r, {kPeakMeter, kSpectroscope, kSpectrogram});
  // The oscillograph accepts the maximums 0 and 6, but not -6.
  if (const Preset* p = Find(kMaximums, id))
    check = r->peakMax == p->value,
    enable = IsType(*r, {kPeakMeter, kSpectroscope, kSpectrogram}) || (p->value != -6 && r->type == kOscillograph);
  // Checked when no preset fits, so a typed fall of 600 marks this item, and typing exactly 868
  // marks the preset instead.
  if (id == kCmdUserFall) check = r->peakHoldDownDecay != 434 && r->peakHoldDownDecay != 868 &&
                                  r->peakHoldDownDecay != 1736, enable = meters;
  if (id == kCmdUserResponse)
    check = r->peakDecay != 100 && r->peakDecay != 333 && r->peakDecay != 1000, enable = r->type != 6 && notBits;
  if (id == kCmdUserHold) check = r->peakHold != 500 && r->peakHold != 10000 && r->peakHold != -1, enable = meters;
  if (id == kCmdBands) enable = (r->flags & 0x10) != 0 && IsType(*r, {kSpectroscope, kSpectrogram});
  if (id == kCmdNoPalette) check = r->palette.empty(), enable = notBits;
  u->Enable(enable ? TRUE : FALSE);
  u->SetCheck(check ? 1 : 0);
  return TRUE;
}

}  // namespace rx
