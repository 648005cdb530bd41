/*
 * Carries out the main frame's own commands, sets their menu and button state, and opens files
 * dropped on the main window. RunFrameCommand and UpdateFrameCommand offer an id to the separate
 * command families first, then to the mouse modes, then to the toolbar commands; an id must pass
 * IsFrameCommand to reach the last two. The mouse mode, the old scheme and the wave drawing mode
 * live in the program settings, while the single mode that temporary modes return to is kept here.
 * Drops pass from DropFilesOnMainFrame through the file check to an import or to OpenFileByType.
 */
#include "shell/frame/frame_commands.h"

#include <algorithm>
#include <cctype>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/import/filecheck.h"
#include "engine/services/project_engine.h"
#include "engine/storage/mmiofile.h"
#include "io/formats/quicktime_import.h"
#include "io/plugins/media_stream_import.h"
#include "engine/storage/systembase.h"
#include "engine/project/project_io.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"
#include "shell/app/language_library.h"
#include "shell/frame/analyser_commands.h"
#include "shell/frame/caption_bar.h"
#include "shell/frame/mixer_window_command.h"
#include "shell/frame/skin_choice_command.h"
#include "shell/frame/tools_window_command.h"
#include "io/mixer/tools_window.h"
#include "shell/frame/colour_commands.h"
#include "shell/frame/frame_openers.h"
#include "shell/frame/help_news.h"
#include "shell/frame/project_placements.h"
#include "platform/ui/win/mdi.h"
#include "shell/frame/switch_commands.h"
#include "shell/frame/uni_toolbar.h"
#include "shell/menus/command_keys_window.h"
#include "shell/services/option_table.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "shell/services/track_cursor.h"
#include "shell/settings/program_settings.h"
#include "shell/view/drop_files.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/open_file.h"
#include "shell/view/vel4_view.h"

namespace rx {

namespace {

// Command ids of the mouse modes.
enum : unsigned {
  // 33011, 33012 and 33013 must stay consecutive and in this order: RunMouseMode and
  // UpdateMouseMode subtract kCmdObjectMode from the id to index their mode tables.
  kCmdRightKey = 33009, kCmdFieldMode = 33010, kCmdObjectMode = 33011, kCmdVolumeMode = 33012,
  kCmdMoveMode = 33013, kCmdUniversalMode = 33351, kCmdCutMode = 33578, kCmdZoomMode = 33302,
  kCmdScrubMode = 33198, kCmdDeleteMode = 33758, kCmdStretchMode = 33740, kCmdDrawVolume = 33137,
  kCmdDrawPan = 33139, kCmdMarkObjects = 33307, kCmdOldScheme = 33353, kCmdDrawWave = 33135,
  kCmdWaveVolume = 33136, kCmdWaveField = 33138,
};
// Bar commands.
enum : unsigned {
  // The customise ids from 33512 and the reset ids from 33522 share one layout: the offset 0, 1, 3
  // or 4 selects the bar and offset 2 is unused. IsFrameCommand repeats these ids as plain
  // numbers, so a change here must be made there too.
  kCmdCustomiseFirst = 33512, kCmdResetAllBars = 33520, kCmdResetBarFirst = 33522, kCmdToolbarStyle = 33517,
};
// The application's language commands (the frame is the last stop of a command).
enum : unsigned { kCmdDefaultLanguage = 32987, kCmdLanguageLibrary = 32988 };
constexpr int kMsgNeedsNewBarStyle = 358;
constexpr int kMsgSwitchBarStyle = 359;
constexpr UINT kMsgCustomiseBar = 1051;
constexpr uint32_t kFlags2NewBarStyle = 0x8;
constexpr int kOptionShiftDrawsPan = 65;
// Two complete mode values for stretching; the stretch command picks one by whether the mode being
// left carries kModeUniversalBit.
constexpr int kStretchUniversal = 10246, kStretchPlain = 8198;

// Starts at kModeCurveObject, so that switching off a temporary mode before anything was
// remembered still has a mode to go to.
struct ModeState {
  int remembered = kModeCurveObject;
};
ModeState& Modes() {
  static ModeState s;
  return s;
}

int Current() { return Settings().MouseMode; }
// Exactly 1 means on; any other stored value counts as off.
bool OldScheme() { return Settings().MouseModeOld == 1; }
void SetOldScheme(bool on) { Settings().MouseModeOld = on ? 1 : 0; }
// The wave drawing mode is stored apart from the mouse mode. kModeRange is its resting value, to
// which the toggles below return it.
int DrawMode() { return Settings().MouseModeP; }

bool IsWaveProject(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektWave; }
// An arrangement shown in wave view, not a wave project: the two tests exclude each other, and
// both are false without a project.
bool IsWaveEditing(const ProjektInfo* p) {
  return p != nullptr && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveViewFlag) != 0;
}
// The modes that belong to arrangements are offered without a project too.
bool ArrangementModesOffered(const ProjektInfo* p) { return p == nullptr || IsPlainArrangement(p); }

// How a mode change repaints the project window: by the universal-mode rule
// (entering or leaving it, unless crowded), not at all, or directly, with
// no object count, when the universal mode is left or always.
enum class Repaint { kUniversalRule, kNone, kLeavingUniversal, kAlways };

// Refreshes without counting objects, unlike RedrawForUniversalMode; a project without a view
// window is left alone.
void RepaintProjectWindow(ProjektInfo* p) {
  if (p != nullptr && GetProjectViewWindow(p) != nullptr) (void)RefreshProjectWindow(p, 1);
}

void ChangeMode(ProjektInfo* p, int mode, Repaint how = Repaint::kUniversalRule) {
  // The old mode has to be read before SetMouseMode, because the repaint rules compare the mode
  // left with the mode entered. Under kUniversalRule, universal to cut repaints, cut to zoom does
  // not.
  const int old = Current();
  SetMouseMode(mode);
  const bool wasUniversal = old == kModeUniversal, isUniversal = mode == kModeUniversal;
  switch (how) {
    case Repaint::kUniversalRule:
      if (wasUniversal != isUniversal) RedrawForUniversalMode(p);
      break;
    case Repaint::kNone: break;
    case Repaint::kLeavingUniversal:
      if (wasUniversal && !isUniversal) RepaintProjectWindow(p);
      break;
    case Repaint::kAlways: RepaintProjectWindow(p); break;
  }
}

// A temporary mode: on, it remembers the mode it leaves (when that mode may
// be returned to); off, it returns there.
void ToggleMode(ProjektInfo* p, int mode, bool on, Repaint how = Repaint::kUniversalRule) {
  // The flag tells whether the mode is active at the moment of the command, so true means leave it
  // and go back to the remembered mode.
  if (on) {
    ChangeMode(p, Modes().remembered, how);
    return;
  }
  // Must come before the change, which replaces the current mode. A temporary mode is not
  // remembered: going from object mode to cut and on to zoom keeps object mode, so leaving zoom
  // returns to object mode and not to cut.
  if (IsRememberedMouseMode(Current())) Modes().remembered = Current();
  ChangeMode(p, mode, how);
}

void DrawVolumeCurve(ProjektInfo* p);

void DrawPanCurve(ProjektInfo* p) {
  const int cur = Current();
  // The curve modes repaint the window themselves when they leave the
  // universal mode, however crowded it is.
  if (cur == kModePanDraw) {
    ChangeMode(p, Modes().remembered, Repaint::kLeavingUniversal);
  } else {
    // This list is shorter than the one in IsRememberedMouseMode and is used instead of it: the
    // pan curve entered from kModeCurve, for example, returns to kModeCurve. From cut, zoom,
    // volume drawing or scrubbing the earlier remembered mode stays.
    const bool keep = cur == kModeCut || cur == kModeZoom || cur == kModeVolumeDraw || cur == kModePanDraw ||
                      (cur & kModeScrubBit) != 0;
    if (!keep) Modes().remembered = cur;
    ChangeMode(p, kModePanDraw, Repaint::kLeavingUniversal);
  }
  // Ends a wave drawing mode on entering as well as on leaving the pan curve.
  Settings().MouseModeP = kModeRange;
}

void DrawVolumeCurve(ProjektInfo* p) {
  // A negative key state means the key is down. The Shift diversion is tested first, so with the
  // option on it applies whatever kind of project is active.
  if (GetOptionValue(kOptionShiftDrawsPan) != 0 && ::GetKeyState(VK_SHIFT) < 0) {
    DrawPanCurve(p);
    return;
  }
  if (IsWaveProject(p)) {
    // In a wave project the command switches only the wave drawing mode: the first call sets
    // kModeWaveVolume, the next one goes back to kModeRange.
    Settings().MouseModeP = DrawMode() == kModeWaveVolume ? kModeRange : kModeWaveVolume;
    // UpdateMouseMode shows a wave drawing mode as checked only while both bits of 0x280 are
    // clear, so they are removed from the mouse mode here.
    SetMouseMode(Current() & ~0x280);
    return;
  }
  ToggleMode(p, kModeVolumeDraw, Current() == kModeVolumeDraw, Repaint::kLeavingUniversal);
  Settings().MouseModeP = kModeRange;
}

// A case that ends in break also refreshes the tools window and the view's cursor at the end; a
// case that returns true skips that. False means the id is no mouse mode, and RunFrameCommand then
// tries the bar commands.
bool RunMouseMode(unsigned id) {
  ProjektInfo* p = GetActiveProject();
  const int cur = Current();
  switch (id) {
    case kCmdRightKey:
      SetMouseMode(0);
      SetOldScheme(true);
      return true;
    case kCmdFieldMode:
      // In a plain arrangement the field mode is a mouse mode of its own. Otherwise it is the
      // resting wave drawing mode combined with kModeCurveObject, and the old scheme flag is left
      // as it was.
      if (IsPlainArrangement(p)) {
        ChangeMode(p, kModeRange);
        SetOldScheme(false);
      } else {
        Settings().MouseModeP = kModeRange;
        ChangeMode(p, kModeCurveObject);
      }
      break;
    case kCmdObjectMode: case kCmdVolumeMode: case kCmdMoveMode: {
      // Indexed by the distance from kCmdObjectMode: 33012 - 33011 = 1 gives kModeCurve.
      static constexpr int kModes[] = {kModeObject, kModeCurve, kModeCurveObject};
      ChangeMode(p, kModes[id - kCmdObjectMode]);
      SetOldScheme(false);
      break;
    }
    case kCmdUniversalMode:
      // From zoom, cut or scrubbing the view repaints itself on the way back.
      ChangeMode(p, kModeUniversal,
                 cur == kModeZoom || cur == kModeCut || (cur & kModeScrubBit) != 0 ? Repaint::kNone
                                                                                     : Repaint::kUniversalRule);
      SetOldScheme(false);
      break;
    case kCmdCutMode: ToggleMode(p, kModeCut, cur == kModeCut); break;
    case kCmdZoomMode:
      ToggleMode(p, kModeZoom, cur == kModeZoom);
      Settings().MouseModeP = kModeRange;
      break;
    case kCmdScrubMode:
      // Scrubbing is recognised by its bit, not by comparing the whole mode, both here and in the
      // update.
      ToggleMode(p, kModeScrubBit, (cur & kModeScrubBit) != 0);
      Settings().MouseModeP = kModeRange;
      return true;
    case kCmdDeleteMode:
      ToggleMode(p, kModeDelete, (cur & kModeDelete) != 0);
      Settings().MouseModeP = kModeRange;
      break;
    case kCmdStretchMode:
      // Written out instead of calling ToggleMode because the value to enter depends on the mode
      // being left; the rule for remembering is the same.
      if ((cur & kModeStretch) != 0) {
        ChangeMode(p, Modes().remembered);
      } else {
        if (IsRememberedMouseMode(cur)) Modes().remembered = cur;
        ChangeMode(p, (cur & kModeUniversalBit) != 0 ? kStretchUniversal : kStretchPlain);
      }
      Settings().MouseModeP = kModeRange;
      break;
    case kCmdDrawVolume: DrawVolumeCurve(p); break;
    case kCmdDrawPan: DrawPanCurve(p); return true;
    case kCmdMarkObjects:
      // Not a toggle: running it again stays in this mode, and nothing is remembered.
      ChangeMode(p, 256);
      SetOldScheme(false);
      return true;
    case kCmdOldScheme:
      // Leaving the old scheme leads to the universal mode, entering it to mode 0. On leaving, the
      // flag is cleared first because kAlways refreshes the window inside ChangeMode, which then
      // runs with the flag already off.
      if (OldScheme()) {
        SetOldScheme(false);
        ChangeMode(p, kModeUniversal, Repaint::kAlways);
      } else {
        ChangeMode(p, 0, Repaint::kLeavingUniversal);
        SetOldScheme(true);
      }
      break;
    case kCmdDrawWave:
      Settings().MouseModeP = DrawMode() == kModeWaveDraw ? kModeRange : kModeWaveDraw;
      SetMouseMode(Current() & ~0x280);
      SetOldScheme(false);
      // Comes last so that in wave view kModeCurveObject replaces the masked mode set two steps
      // earlier.
      if (IsWaveEditing(p)) SetMouseMode(kModeCurveObject);
      return true;
    case kCmdWaveVolume:
      // In wave view the volume is drawn as a curve of the arrangement, so the command becomes the
      // volume curve toggle, including its Shift diversion. Elsewhere it sets the wave volume mode
      // and does not toggle it.
      if (IsWaveEditing(p)) {
        DrawVolumeCurve(p);
        break;
      }
      Settings().MouseModeP = kModeWaveVolume;
      SetOldScheme(false);
      return true;
    case kCmdWaveField:
      Settings().MouseModeP = kModeRange;
      // Takes the volume curve out of the mouse mode, since the update shows this command
      // unchecked in wave view while kModeVolumeDraw is current.
      if (IsWaveEditing(p)) SetMouseMode(Current() & ~kModeVolumeDraw);
      return true;
    default: return false;
  }
  RefreshMouseModeDisplays(p);
  return true;
}

bool UpdateMouseMode(unsigned id, CCmdUI* u) {
  const ProjektInfo* p = GetActiveProject();
  // The stored mode and the one GetMouseMode reports for the project are both needed: some
  // commands compare one, some the other, and zoom accepts either.
  const int cur = Current();
  const int effective = GetMouseMode(p);
  const bool noWaveBits = (cur & 0x280) == 0;
  const bool offered = ArrangementModesOffered(p);
  // Shared by the volume curve command and, in wave view, the wave volume command, so both show
  // the same check there.
  const auto volumeCheck = [&] {
    return IsWaveProject(p) ? DrawMode() == kModeWaveVolume && noWaveBits : cur == kModeVolumeDraw;
  };
  int check = 0;
  bool enable = true;
  switch (id) {
    case kCmdRightKey: check = cur == 0; break;
    case kCmdFieldMode: check = effective == kModeRange; break;
    case kCmdObjectMode: case kCmdVolumeMode: case kCmdMoveMode: {
      static constexpr int kModes[] = {kModeObject, kModeCurve, kModeCurveObject};
      check = effective == kModes[id - kCmdObjectMode];
      enable = offered;
      break;
    }
    case kCmdUniversalMode: check = effective == kModeUniversal; enable = offered; break;
    case kCmdCutMode: check = effective == kModeCut; enable = offered; break;
    case kCmdZoomMode: check = effective == kModeZoom || cur == kModeZoom; break;
    case kCmdScrubMode: check = (cur & kModeScrubBit) != 0; break;
    case kCmdDeleteMode: check = (cur & kModeDelete) != 0; break;
    case kCmdStretchMode: check = (effective & kModeStretch) != 0; enable = offered; break;
    case kCmdDrawVolume: check = volumeCheck(); break;
    case kCmdDrawPan:
      // A disabled command is also shown unchecked, whatever mode is stored; the wave drawing
      // command does the same in a plain arrangement.
      enable = !IsWaveProject(p);
      check = enable && cur == kModePanDraw;
      break;
    case kCmdMarkObjects: check = cur == 256; break;
    case kCmdOldScheme: check = OldScheme() && effective == 0; enable = offered; break;
    case kCmdDrawWave:
      enable = !IsPlainArrangement(p);
      check = enable && DrawMode() == kModeWaveDraw && noWaveBits;
      break;
    case kCmdWaveVolume:
      check = IsWaveEditing(p) ? volumeCheck() : DrawMode() == kModeWaveVolume && noWaveBits;
      break;
    case kCmdWaveField:
      check = DrawMode() == kModeRange && noWaveBits && (!IsWaveEditing(p) || cur != kModeVolumeDraw);
      break;
    default: return false;
  }
  u->Enable(enable ? TRUE : FALSE);
  u->SetCheck(check);
  return true;
}

// Gives null for an empty lookup as well as for a bar that does not exist, so callers test the
// result.
CUniToolBar* BarOf(const FrameBarLookup& bars, int index) { return bars ? bars(index) : nullptr; }

bool RunBarCommand(unsigned id, const FrameBarLookup& bars) {
  // Read once, before anything changes: the style command further down relies on this being the
  // style before the switch.
  const bool newStyle = SettingsFlag(2, kFlags2NewBarStyle);
  // Offset 2 is excluded here, so the -1 in the table is never used as an index. For 33516 the
  // offset is 4 and the table gives bar 2, the range bar.
  if (id >= kCmdCustomiseFirst && id <= kCmdCustomiseFirst + 4 && id != kCmdCustomiseFirst + 2) {
    // 33512 tools, 33513 position, 33515 mouse mode, 33516 range.
    static constexpr int kBarOf[] = {0, 1, -1, 3, 2};
    if (!newStyle) {
      (void)ShowMessageId(kMsgNeedsNewBarStyle, MB_OK);
      return true;
    }
    // The message needs a created window, so a bar object without one is passed over and the
    // command still counts as handled.
    if (CUniToolBar* bar = BarOf(bars, kBarOf[id - kCmdCustomiseFirst]); bar != nullptr && bar->m_hWnd != nullptr)
      (void)bar->SendMessage(kMsgCustomiseBar, 0, 0);
    return true;
  }
  if (id == kCmdResetAllBars) {
    if (!newStyle) {
      (void)ShowMessageId(kMsgNeedsNewBarStyle, MB_OK);
      return true;
    }
    for (int i = 0; i < 4; ++i)
      if (CUniToolBar* bar = BarOf(bars, i)) (void)bar->ResetToolbarButtons();
    return true;
  }
  // Same offsets as for customising: 33525 - 33522 = 3 gives bar 3, the mouse mode bar.
  if (id >= kCmdResetBarFirst && id <= kCmdResetBarFirst + 4 && id != kCmdResetBarFirst + 2) {
    static constexpr int kBarOf[] = {0, 1, -1, 3, 2};
    if (!newStyle) {
      (void)ShowMessageId(kMsgNeedsNewBarStyle, MB_OKCANCEL);
      return true;
    }
    if (CUniToolBar* bar = BarOf(bars, kBarOf[id - kCmdResetBarFirst])) (void)bar->ResetToolbarButtons();
    return true;
  }
  if (id == kCmdToolbarStyle) {
    // Cancel leaves the style as it is but still returns true, because the command was handled.
    if (ShowMessageId(kMsgSwitchBarStyle, MB_OKCANCEL) != IDOK) return true;
    SetSettingsFlagBits(2, kFlags2NewBarStyle, !newStyle);
    // Holds the style before the switch, so the pending mark is set only when the new style has
    // just been turned off. Turning it on again does not clear the mark.
    if (newStyle) ToolbarStyleSwitchPending() = true;
    return true;
  }
  return false;
}

std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a folder: "C:\a.b\song" has its dot at 4 and its
  // slash at 6 and gives an empty extension, while "Song.VIP" gives ".vip".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  // The character is taken as unsigned because tolower is undefined for negative values, which
  // letters outside ASCII can have.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

constexpr uint32_t kOpenFromOutside = 0x40000;

// The project whose view or whose own frame holds the window.
ProjektInfo* ProjectOfWindow(HWND h, bool* isView) {
  *isView = false;
  if (SysBase == nullptr || h == nullptr) return nullptr;
  for (ListHeader* list : {&SysBase->sb_Projekts, &SysBase->sb_PLProjekts}) {
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(list); p != nullptr; p = ListNextAs(p)) {
      const HWND view = GetProjectViewWindow(p);
      if (view == nullptr) continue;
      // The view is tried before its frame: a window inside the view is also inside the frame, so
      // the other order would report every hit as a frame hit.
      for (HWND w = h; w != nullptr; w = ::GetParent(w)) {
        if (w == view) {
          *isView = true;
          return p;
        }
      }
      // The view's own frame window (caption, borders) or anything in it.
      const HWND frame = ::GetParent(view);
      for (HWND w = h; frame != nullptr && w != nullptr; w = ::GetParent(w))
        if (w == frame) return p;
    }
  }
  return nullptr;
}

}  // namespace

bool& ToolbarStyleSwitchPending() {
  static bool pending = false;
  return pending;
}

bool IsRememberedMouseMode(int mode) {
  // Stretching and scrubbing are tested by bit below, since the stretch command stores two
  // different values; the modes listed here are compared whole.
  if (mode == kModeCut || mode == kModeZoom || mode == kModeCurve || mode == kModeVolumeDraw ||
      mode == kModePanDraw || mode == kModeDelete)
    return false;
  return (mode & (kModeStretch | kModeScrubBit)) == 0;
}

int RememberedMouseMode() { return Modes().remembered; }
// Forgets only the remembered mode; the current mode is in the settings and stays.
void ResetFrameModeState() { Modes() = ModeState{}; }

int CountObjectsInSight(const ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind != kProjektVirtual) return 0;
  // Keeps the index inside the panes that exist: with 2 displays and active display 5 the pane is
  // 1, and with 0 displays it is 0.
  const int pane = std::clamp(project->pi_ActiveDisplay, 0, std::clamp(project->pi_Displays, 1, 3) - 1);
  const int first = project->pi_VisibleStartChannels[pane], end = project->pi_VisibleEndChannels[pane];
  int objects = 0, index = 0;
  // The end track is not included: a span from 2 to 5 counts tracks 2, 3 and 4, and the walk stops
  // there.
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t != nullptr && index < end;
       t = ListNextAs(t), ++index) {
    if (index < first) continue;
    const ViewMapping& sight = t->si_Views[pane];
    for (const PlayListEntry* e = ListFirstAs<PlayListEntry>(&t->si_Objects); e != nullptr; e = ListNextAs(e)) {
      const PlayListEntry* o = ResolveEntry(e);
      // Both comparisons are strict, so touching is not overlapping: with sight from 1000 to 2000,
      // an object from 500 to 1000 is not counted and one from 1999 to 3000 is. Entries that
      // resolve to nothing are skipped.
      if (o != nullptr && o->ple_StartZeit < sight.vm_Last && o->ple_EndZeit > sight.vm_First) ++objects;
    }
  }
  return objects;
}

void RedrawForUniversalMode(ProjektInfo* project) {
  if (project == nullptr || GetProjectViewWindow(project) == nullptr) return;
  // A crowded arrangement repaints itself as the mouse moves over it; a
  // whole repaint of it would stall the switch. What lies out of sight
  // costs the repaint nothing, so only the objects in sight count.
  if (CountObjectsInSight(project) < kUniversalRepaintLimit) (void)RefreshProjectWindow(project, 1);
}

void RefreshMouseModeDisplays(ProjektInfo* project) {
  // The mode buttons follow through their update handlers at the next idle
  // (the tools window's lamps at once); the view takes the cursor of the
  // new mode at once.
  UpdateToolsWindowState();
  const HWND view = project != nullptr ? GetProjectViewWindow(project) : nullptr;
  // The test matters because InvalidateRect with a null window applies to all windows, not to
  // none.
  if (view != nullptr) ::InvalidateRect(view, nullptr, FALSE);
}

namespace {

// Declared ahead because this function and OpenDroppedPlayList call each other; inPlayList ends
// the recursion after one level.
void OpenDroppedKind(const std::string& path, bool addToRecentFiles, bool inPlayList);

// Every file the play list names, as if dropped one by one; a play list
// among them is not followed (it could name the list itself).
void OpenDroppedPlayList(const std::string& path, bool addToRecentFiles) {
  for (const std::string& entry : PlayListFilesThere(path)) OpenDroppedKind(entry, addToRecentFiles, true);
}

void OpenDroppedKind(const std::string& path, bool addToRecentFiles, bool inPlayList) {
  const std::string ext = LowerExtension(path);
  if (ext == ".dbe" || ext == ".rtf" || ext == ".txt") return;
  int32_t kind = kFtUnknown;
  // A file that cannot be opened keeps kFtUnknown and goes on to OpenFileByType. CheckFile gets
  // the address of the handle, so the handle is tested again before closing, and it is closed
  // before an import or opener takes the path.
  if (MmioHandle h = MyOpen(path, kMmioRead, false); h != nullptr) {
    kind = CheckFile(&h, path, false, false, 0);
    if (h != nullptr) MyClose(h);
  }
  switch (kind) {
    case kFtQuickTime: (void)ImportQuickTimeFile(GetActiveProject(), path); return;
    case kFtMediaStream: (void)ImportWindowsMediaFile(GetActiveProject(), path); return;
    case kFtPlayList:
      if (!inPlayList) OpenDroppedPlayList(path, addToRecentFiles);
      return;
    case kFtObjectFile: return;
    default: break;
  }
  // Projects, audio, layouts and lists open; what the file check does not
  // know is refused there with its message (the cause named). A dropped
  // library is never registered or run as a plug-in.
  ProjektInfo* p = OpenFileByType(path, 1, 1, nullptr, nullptr, kOpenFromOutside);
  // Only a file that produced a project enters the recent files; skipped and imported kinds have
  // returned before this point.
  if (p != nullptr && addToRecentFiles)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path.c_str());
}

}  // namespace

void OpenDroppedFile(const std::string& path, bool addToRecentFiles) {
  OpenDroppedKind(path, addToRecentFiles, false);
}

void DropFilesOnMainFrame(const std::vector<std::string>& files, POINT screen) {
  // While a modal guard is set the whole drop is ignored.
  if (GetModalGuardKind() != 0) return;
  for (const std::string& f : files) {
    // The first ".vip" ends the drop: of a.wav, b.vip and c.vip only b.vip is opened.
    if (LowerExtension(f) == ".vip") {
      (void)OpenFileByType(f, 1, 1, nullptr, nullptr, kOpenFromOutside);
      return;
    }
  }
  bool isView = false;
  ProjektInfo* under = ProjectOfWindow(::WindowFromPoint(screen), &isView);
  if (under != nullptr && under->pi_Kind == kProjektVirtual) {
    if (!isView) return;  // the project's own frame: nothing to open
    // The arrangement under the pointer is passed as the target, and these files are not added to
    // the recent files. A drop on a wave project does not come here but opens each file by its
    // kind.
    for (const std::string& f : files) (void)OpenFileByType(f, 1, 1, under, nullptr, 0x1);
    return;
  }
  for (const std::string& f : files) OpenDroppedFile(f, true);
}

// Has to be kept in step with RunMouseMode and RunBarCommand: an id handled there but not listed
// here is turned away by RunFrameCommand before it reaches them.
bool IsFrameCommand(unsigned id) {
  switch (id) {
    case kCmdRightKey: case kCmdFieldMode: case kCmdObjectMode: case kCmdVolumeMode: case kCmdMoveMode:
    case kCmdUniversalMode: case kCmdCutMode: case kCmdZoomMode: case kCmdScrubMode: case kCmdDeleteMode:
    case kCmdStretchMode: case kCmdDrawVolume: case kCmdDrawPan: case kCmdMarkObjects: case kCmdOldScheme:
    case kCmdDrawWave: case kCmdWaveVolume: case kCmdWaveField:
    case 33512: case 33513: case 33515: case 33516: case 33520: case 33522: case 33523: case 33525: case 33526:
    case kCmdToolbarStyle: case kCmdShortcutEditor: case kCmdHelpTasks: case kCmdDefaultLanguage:
    case kCmdLanguageLibrary:
      return true;
    default:
      return IsAnalyserCommand(id) || IsSwitchCommand(id) || IsColourCommand(id) || IsOpenerCommand(id) ||
             IsPlacementCommand(id) || IsMixerWindowCommand(id) || IsToolsWindowCommand(id) ||
             IsSkinChoiceCommand(id);
  }
}

BOOL RunFrameCommand(unsigned id, const FrameBarLookup& bars) {
  if (IsAnalyserCommand(id)) return RunAnalyserCommand(id);
  if (IsSwitchCommand(id)) return RunSwitchCommand(id);
  if (IsColourCommand(id)) return RunColourCommand(id);
  if (IsOpenerCommand(id)) return RunOpenerCommand(id);
  if (IsMixerWindowCommand(id)) return RunMixerWindowCommand(id);
  if (IsToolsWindowCommand(id)) return RunToolsWindowCommand(id);
  if (IsSkinChoiceCommand(id)) return RunSkinChoiceCommand(id);
  // The cast gives null when there is no main window or it is not an MDI frame, and that null is
  // passed on.
  if (IsPlacementCommand(id)) return RunPlacementCommand(id, dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()));
  if (id == kCmdShortcutEditor) {
    // Its OK puts hidden or shown commands on the menu bar.
    (void)ShowShortcutEditor(3);
    return TRUE;
  }
  if (id == kCmdHelpTasks) {
    ShowHelpAssistant(true, nullptr);
    return TRUE;
  }
  if (id == kCmdDefaultLanguage || id == kCmdLanguageLibrary) {
    (void)SwitchLanguageLibrary(id == kCmdLanguageLibrary);
    return TRUE;
  }
  if (!IsFrameCommand(id)) return FALSE;
  if (RunMouseMode(id)) return TRUE;
  return RunBarCommand(id, bars) ? TRUE : FALSE;
}

BOOL UpdateFrameCommand(unsigned id, CCmdUI* update) {
  // Each family test also requires an update object; without one, control falls through to the
  // FALSE below.
  if (update != nullptr && IsAnalyserCommand(id)) return UpdateAnalyserCommand(id, update);
  if (update != nullptr && IsSwitchCommand(id)) return UpdateSwitchCommand(id, update);
  if (update != nullptr && IsColourCommand(id)) return UpdateColourCommand(id, update);
  if (update != nullptr && IsOpenerCommand(id)) return UpdateOpenerCommand(id, update);
  if (update != nullptr && IsMixerWindowCommand(id)) return UpdateMixerWindowCommand(id, update);
  if (update != nullptr && IsToolsWindowCommand(id)) return UpdateToolsWindowCommand(id, update);
  if (update != nullptr && IsPlacementCommand(id)) return UpdatePlacementCommand(id, update);
  if (update != nullptr && id == kNewsButtonId) {
    CWnd* frame = AfxGetMainWnd();
    update->Enable(frame != nullptr && NewsButtonEnabled(frame->GetSafeHwnd()) ? TRUE : FALSE);
    return TRUE;
  }
  // Commands without an update routine of their own, such as the skin choice, the shortcut editor
  // and the language commands, pass this test and are simply enabled at the end.
  if (update == nullptr || !IsFrameCommand(id)) return FALSE;
  if (UpdateMouseMode(id, update)) return TRUE;
  // The check is inverted: the item is checked while the new bar style is off.
  if (id == kCmdToolbarStyle) update->SetCheck(SettingsFlag(2, kFlags2NewBarStyle) ? 0 : 1);
  update->Enable(TRUE);
  return TRUE;
}

}  // namespace rx
