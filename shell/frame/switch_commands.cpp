/*
 * Runs and updates a fixed set of menu commands through one table, kRows, which gives each command
 * id a kind and a value. RunSwitchCommand and UpdateSwitchCommand look up the same row and switch
 * on its kind, so an item's check mark follows the value its command sets. The grid line style and
 * the time display row being configured live in one static FrameValues, apart from the program
 * settings. Changing the resolution or the output width first stops a running playback, while
 * changes to the grid, the video height or the time displays redraw the project windows.
 */
#include "shell/video/video_link.h"
#include "shell/video/video_window.h"
#include "shell/frame/switch_commands.h"

#include <algorithm>

#include "effectui/rack/audio_fx_page.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/playback/dither.h"
#include "engine/playback/transport.h"
#include "engine/services/project_engine.h"
#include "engine/services/unbuilt_commands.h"
#include "engine/storage/systembase.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/menu/menu_constants.h"
#include "shell/app/use_counts.h"
#include "shell/services/dither_dialog.h"
#include "shell/services/project_view.h"
#include "engine/services/settings_flags.h"
#include "shell/settings/program_settings.h"

namespace rx {

namespace {

// A new kind needs a case in both RunSwitchCommand and UpdateSwitchCommand. Neither switch has a
// default, so a kind left out would run as a command that does nothing and returns TRUE, and its
// item would show enabled and unchecked.
enum class Kind {
  kFlag,         // toggles bit `value` of settings word `word`; checked when set (or clear with `checkClear`)
  kResolution,   // playback in 16 bit (1) or float (2)
  kOutputWidth,  // "Flags2" bits 0x300 become `value`
  kMoveMode,
  kGridStyle,
  kVideoHeight,
  kCdMedium,
  kCdUnit,       // value 1: bytes, 0: minutes
  kRowCount,
  kTimeUnit,
  kTimeLine,     // the configured display's row being configured becomes `value`
  kDither,
  kVideoWindow,  // the video window: 0 opens or closes it, 1 to 4 its sizes
};

// `word` and `checkClear` matter only to kFlag rows; the other kinds leave them at their defaults.
struct Row {
  unsigned id;
  Kind kind;
  int value;
  int word = 0;
  bool checkClear = false;
};

constexpr uint32_t kFlags16BitPlayback = 0x40;
constexpr uint32_t kFlags2WidthBits = 0x300;
constexpr int kStopForFormatChange = 17;

// Ids must be unique, since the search stops at the first match; the order of the rows has no
// other effect.
constexpr Row kRows[] = {
    {33956, Kind::kFlag, 0x1, 1},
    {33957, Kind::kFlag, 0x2, 1, true},
    {33274, Kind::kFlag, 0x4000000, 1},
    {33553, Kind::kFlag, 0x400, 2, true},   // no tooltips
    {33589, Kind::kFlag, kFlags2NoAutomaticColours, 2, true},
    {33258, Kind::kResolution, 1},
    {33259, Kind::kResolution, 2},
    {33550, Kind::kOutputWidth, 0x100},
    {33551, Kind::kOutputWidth, 0},
    {33552, Kind::kOutputWidth, 0x200},
    {33261, Kind::kDither, 0},
    {33358, Kind::kMoveMode, 1},
    {33359, Kind::kMoveMode, 2},
    {33360, Kind::kMoveMode, 4},
    {33361, Kind::kMoveMode, 8},
    {33670, Kind::kMoveMode, 16},
    {33672, Kind::kMoveMode, 32},
    {33080, Kind::kMoveMode, 64},
    {32892, Kind::kGridStyle, 0},
    {32893, Kind::kGridStyle, 1},
    {32894, Kind::kGridStyle, 2},
    {32895, Kind::kGridStyle, 4},
    {32896, Kind::kGridStyle, 3},
    {33363, Kind::kGridStyle, 5},
    {33219, Kind::kVideoHeight, 25},
    {33220, Kind::kVideoHeight, 50},
    {33221, Kind::kVideoHeight, 100},
    {33222, Kind::kVideoHeight, 200},
    {33897, Kind::kVideoWindow, 1},
    {33900, Kind::kVideoWindow, 2},
    {33898, Kind::kVideoWindow, 3},
    {33899, Kind::kVideoWindow, 4},
    {42237, Kind::kVideoWindow, 0},
    {42028, Kind::kCdMedium, 0},
    {42029, Kind::kCdMedium, 1},
    {42030, Kind::kCdMedium, 2},
    {42031, Kind::kCdMedium, 3},
    {42032, Kind::kCdMedium, 4},
    {42033, Kind::kCdMedium, 5},
    {42034, Kind::kCdMedium, 6},
    {42035, Kind::kCdMedium, 7},
    {42036, Kind::kCdMedium, 8},
    {42345, Kind::kCdMedium, 15},
    {42346, Kind::kCdMedium, 16},
    {42037, Kind::kCdUnit, 1},
    {42038, Kind::kCdUnit, 0},
    {33354, Kind::kRowCount, 1},
    {33355, Kind::kRowCount, 2},
    {33356, Kind::kRowCount, 3},
    {33357, Kind::kRowCount, 4},
    {33793, Kind::kRowCount, 5},
    {33785, Kind::kTimeUnit, 0},
    {33786, Kind::kTimeUnit, 1},
    {33787, Kind::kTimeUnit, 2},
    {33788, Kind::kTimeUnit, 3},
    {33789, Kind::kTimeUnit, 4},
    {33790, Kind::kTimeUnit, 5},
    {33791, Kind::kTimeUnit, 6},
    {33792, Kind::kTimeUnit, 7},
    {33794, Kind::kTimeUnit, 8},
    {33810, Kind::kTimeUnit, 9},
    {33811, Kind::kTimeUnit, 10},
    {33967, Kind::kTimeUnit, 17},
    {33983, Kind::kTimeUnit, 18},
    {33986, Kind::kTimeUnit, 19},
    {33987, Kind::kTimeUnit, 20},
    {33988, Kind::kTimeUnit, 21},
    {33990, Kind::kTimeUnit, 22},
    {34494, Kind::kTimeUnit, 23},
    {33800, Kind::kTimeLine, 0},
    {33801, Kind::kTimeLine, 1},
    {33802, Kind::kTimeLine, 2},
    {33803, Kind::kTimeLine, 3},
    {33804, Kind::kTimeLine, 4},
};

// Null means the id belongs to another command handler, which the public functions report as false
// or FALSE.
const Row* FindRow(unsigned id) {
  for (const Row& r : kRows)
    if (r.id == id) return &r;
  return nullptr;
}

// Nothing here writes these to the settings, so each run starts with style 0, display 3 and row 0.
struct FrameValues {
  int gridStyle = 0;
  int display = 3, row = 0;
};
FrameValues& Values() {
  static FrameValues v;
  return v;
}

// Covers both project lists of SysBase and does nothing while SysBase is still null.
void RedrawAllProjects() {
  if (SysBase == nullptr) return;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts})
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p))
      (void)RefreshProjectWindow(p, 0);
}

TimeDisplayRows& Displays() { return Settings().TimeDisplays; }

}  // namespace

int PlaybackResolution() { return SettingsFlag(1, kFlags16BitPlayback) ? 1 : 2; }
int ObjectMoveMode() { return Settings().ObjectMode; }
int GridLineStyle() { return Values().gridStyle; }

void SetConfiguredTimeDisplay(int display, int row) {
  // Both values index the rows and counts of the time displays without a further check, so they
  // are limited here: display 7 becomes 3, row -1 becomes 0.
  Values().display = std::clamp(display, 0, 3);
  Values().row = std::clamp(row, 0, 4);
}

void SetTimeDisplayUnit(int unit) {
  Displays().rows[Values().display][Values().row] = unit;
  // The time displays draw from the settings at their next paint.
  RedrawAllProjects();
}

bool SetTimeDisplayLine(int line) {
  if (line < 0 || line >= Displays().count[Values().display]) return false;
  Values().row = line;
  RedrawAllProjects();
  return true;
}

int ConfiguredTimeDisplayRow() { return Values().row; }

std::string DitherMenuText(const std::string& current) {
  static constexpr const char* kTypes[] = {"-----", "Linear", "Triang.", "POW-R 1", "POW-R 2", "POW-R 3"};
  std::string type, suffix;
  // In 16-bit playback the fixed text replaces the dither type, and no suffix is added.
  if (PlaybackResolution() != 2) {
    type = "16 Bit internal";
  } else {
    const int t = GetDitherSettings().type;
    // A type outside 1..6 leaves the name empty, and then the whole bracketed group is left out,
    // suffix included.
    if (t >= 1 && t <= 6) type = kTypes[t - 1];
    // This is the output width bit that command 33552 sets; it takes precedence over the bit in
    // word 6.
    if (SettingsFlag(2, 0x200)) suffix = ",16 Bit in/out";
    else if (SettingsFlag(6, 0x80000000u)) suffix = ",16 Bit out";
  }
  const size_t tab = current.find('\t');
  std::string text = current.substr(0, tab);
  const std::string shortcut = tab == std::string::npos ? std::string() : current.substr(tab);
  // The item's own text is read back at each update, so the old group must go first or the groups
  // would pile up. With type 4 in float playback and no suffix, "Dither (Linear)" plus a tab and
  // shortcut becomes "Dither (POW-R 1)" plus the same tab and shortcut. On an empty text the
  // search fails first, so back() is not reached.
  if (const size_t open = text.rfind(" ("); open != std::string::npos && text.back() == ')') text.resize(open);
  if (!type.empty()) text += " (" + type + suffix + ")";
  return text + shortcut;
}

void SetDitherMenuText(CCmdUI* update) {
  // An update object without a menu, such as one for a toolbar button, has no text to rebuild.
  if (update == nullptr || update->m_pMenu == nullptr) return;
  char buffer[256] = {};
  // The item is read by its position, not its id; the buffer holds up to 255 characters and the
  // terminator.
  if (update->m_pMenu->GetMenuString(update->m_nIndex, buffer, sizeof buffer, MF_BYPOSITION) <= 0) return;
  update->SetText(DitherMenuText(buffer).c_str());
}

int RunDitherDialog() { return OpenDitherDialog(); }

bool IsSwitchCommand(unsigned id) { return FindRow(id) != nullptr; }

BOOL RunSwitchCommand(unsigned id) {
  const Row* r = FindRow(id);
  if (r == nullptr) return FALSE;
  ProgramSettings& s = Settings();
  switch (r->kind) {
    case Kind::kFlag:
      // Writes the opposite of the bit's present state. `checkClear` plays no part here, as it
      // only turns the check mark round.
      SetSettingsFlagBits(r->word, static_cast<uint32_t>(r->value), !SettingsFlag(r->word, static_cast<uint32_t>(r->value)));
      break;
    case Kind::kResolution:
      // No plug-in this version hosts depends on the play format, so the
      // format changes without a question.
      if (IsPlaybackRunning()) (void)StopPlayback(kStopForFormatChange);
      SetSettingsFlagBits(1, kFlags16BitPlayback, r->value == 1);
      break;
    case Kind::kOutputWidth:
      if (IsPlaybackRunning()) (void)StopPlayback(kStopForFormatChange);
      // Both width bits are cleared before the new one is set, so at most one remains: 0x100
      // followed by command 33552 gives 0x200, not 0x300. The other bits of the word are kept.
      SetSettingsFlags(2, (GetSettingsFlags(2) & ~kFlags2WidthBits) | static_cast<uint32_t>(r->value));
      break;
    case Kind::kDither: (void)RunDitherDialog(); break;
    case Kind::kMoveMode: s.ObjectMode = r->value; break;
    case Kind::kGridStyle:
      Values().gridStyle = r->value;
      RedrawAllProjects();
      break;
    case Kind::kVideoHeight:
      s.VideoHeight = r->value;
      RedrawAllProjects();
      break;
    case Kind::kVideoWindow:
      if (r->value == 0) {
        CVideoWindow::Instance().ToggleVideoWindow(CVideoWindow::Instance().Exists());
      } else {
        // The size is chosen by the command id; the row's value 1 to 4 only tells these items from
        // the toggle.
        CVideoWindow::Instance().SetVideoSize(id);
      }
      break;
    case Kind::kCdMedium:
      s.CDMediumType = r->value;
      RecordUsageEvent("CDMeter Medium changed.fct");
      UpdateCDMeter(GetAudioFXRackState().project);
      break;
    case Kind::kCdUnit:
      // Only bit 0 changes; the remaining medium flags are kept.
      s.CDMediumFlags = r->value != 0 ? s.CDMediumFlags | 1 : s.CDMediumFlags & ~1;
      RecordUsageEvent("CDMeter Medium changed.fct");
      UpdateCDMeter(GetAudioFXRackState().project);
      break;
    case Kind::kRowCount:
      Displays().count[Values().display] = r->value;
      RedrawAllProjects();
      break;
    case Kind::kTimeUnit: SetTimeDisplayUnit(r->value); break;
    // A line the display does not have changes nothing, yet the command still counts as handled
    // and returns TRUE.
    case Kind::kTimeLine: (void)SetTimeDisplayLine(r->value); break;
  }
  return TRUE;
}

BOOL UpdateSwitchCommand(unsigned id, CCmdUI* u) {
  const Row* r = FindRow(id);
  if (r == nullptr || u == nullptr) return FALSE;
  const ProgramSettings& s = Settings();
  bool check = false;
  switch (r->kind) {
    // For a `checkClear` row the mark is inverted: with bit 0x400 of word 2 set, item 33553 is
    // unchecked.
    case Kind::kFlag: check = SettingsFlag(r->word, static_cast<uint32_t>(r->value)) != r->checkClear; break;
    case Kind::kResolution: check = PlaybackResolution() == r->value; break;
    case Kind::kOutputWidth:
      // Width 0 has no bit of its own to test, so its item is checked when both width bits are
      // clear.
      check = r->value == 0 ? (GetSettingsFlags(2) & kFlags2WidthBits) == 0 : SettingsFlag(2, static_cast<uint32_t>(r->value));
      break;
    case Kind::kDither:
      // The dither item shows its state in its text, so it returns before the shared end, which
      // would set a check mark.
      SetDitherMenuText(u);
      u->Enable(TRUE);
      return TRUE;
    case Kind::kMoveMode: check = s.ObjectMode == r->value; break;
    case Kind::kGridStyle: check = Values().gridStyle == r->value; break;
    case Kind::kVideoHeight: check = s.VideoHeight == r->value; break;
    case Kind::kVideoWindow:
      // The sizes need the window and a video of known size.
      if (r->value == 0) {
        check = CVideoWindow::Instance().Exists();
      } else {
        // The window's project is asked for only when the window exists; a frame width of 0 leaves
        // the size items disabled.
        u->Enable(CVideoWindow::Instance().Exists() && GetVideoFrameSize(CVideoWindow::Instance().Project()).cx > 0);
        u->SetCheck(CVideoWindow::Instance().IsVideoSize(id) ? 1 : 0);
        return TRUE;
      }
      break;
    case Kind::kCdMedium: check = s.CDMediumType == r->value; break;
    // Compares two truth values: the bytes item matches a set bit 0, the minutes item a clear one.
    case Kind::kCdUnit: check = ((s.CDMediumFlags & 1) != 0) == (r->value != 0); break;
    case Kind::kRowCount: check = Settings().TimeDisplays.count[Values().display] == r->value; break;
    case Kind::kTimeUnit: check = Settings().TimeDisplays.rows[Values().display][Values().row] == r->value; break;
    case Kind::kTimeLine:
      u->Enable(r->value < Displays().count[Values().display] ? TRUE : FALSE);
      u->SetCheck(Values().row == r->value ? 1 : 0);
      return TRUE;
  }
  // Reached by the kinds that only worked out `check`; those that set their own enabled state or
  // text have already returned.
  u->Enable(TRUE);
  u->SetCheck(check ? 1 : 0);
  return TRUE;
}

}  // namespace rx
