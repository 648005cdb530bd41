/*
 * Edits the buffer sizes and the disk cache settings along two separate routes. The eight edit
 * values live in "fields": ShowFields writes them to the controls, TakeFields reads them back
 * unchecked, and OnOK reads them through the range checks before OpenCacheDialog applies them. The
 * cache options, the reserve slider and the memory values go straight into the shared settings
 * objects, so Cancel does not undo them. Loading a preset fills "fields" and then shows both
 * groups again.
 */
#include "shell/services/cache_dialog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/strings.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/ddx.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/option_table.h"
#include "shell/services/preset_combo.h"
#include "engine/core/runtime.h"
#include "engine/storage/storage_diskspace.h"
#include "shell/services/storage_filedialog.h"

namespace rx {
namespace {

// Edits.
constexpr int kAutomation = 644, kVst = 4190, kDx = 4192, kDx2 = 4193;
constexpr int kTest = 115, kStudio = 118, kNumber = 122, kRealTime = 140;
// Combos, slider and check boxes.
constexpr int kCaching = 4143, kPreloading = 4144, kBfsCombo = 484, kDxsCombo = 483;
constexpr int kReserve = 579, kReserveText = 586;
constexpr int kNoOptimize = 588, kKeepNear = 587, kShowState = 589, kCacheOn = 4873;
// CacheMem texts with their - and + buttons.
struct MemoryRow {
  int text, minus, plus;
};
// The rows stand for 8, 16, 32 and 64 tracks, in the order of the values arrays in OnInitDialog
// and OnCommand. The index alone ties a row to its setting, so a row moved here would step the
// wrong value.
constexpr MemoryRow kMemoryRows[4] = {{580, 582, 583}, {119, 129, 130}, {581, 131, 132}, {121, 584, 585}};
// OnInitDialog attaches one element of buttons_ to each id. There are 18 ids for 20 elements, so
// more than two additions need a larger array in the class.
constexpr int kColourButtons[] = {125, 126, 127, 128, 136, 137, 142, 143, 190, 191,
                                  192, 193, 194, 195, IDOK, IDCANCEL, 2280, 57670};

// The list index is what CachingTimeOfItem and CachingTimeItem work with, so a text added or moved
// here needs the same change there. The preloading texts depend on their two functions in the same
// way.
constexpr const char* kCachingTexts[] = {"2 s", "4 s", "6 s", "8 s", "10 s", "15 s", "20 s"};
constexpr const char* kPreloadingTexts[] = {"none", "0 %", "25 %", "50 %", "75 %", "100 %"};
constexpr const char* kBfsFilter = "Buffer set-ups (*.bfs)|*.bfs|All Files (*.*)|*.*||";
constexpr const char* kDxsFilter = "DX buffer set-ups (*.dxs)|*.dxs|All Files (*.*)|*.*||";

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Buffer and cache settings", 330, 250);
  const struct {
    int edit, down, up;
    const char* label;
    short y;
  } edits[] = {{kTest, 125, 126, "Test buffer:", 8},
               {kStudio, 127, 128, "Play buffer:", 24},
               {kNumber, 136, 137, "Number of buffers:", 40},
               {kRealTime, 142, 143, "Realtime buffer:", 56}};
  for (const auto& e : edits) {
    Static(t, 1000 + e.edit, e.label, 8, e.y + 2, 70);
    Edit(t, e.edit, 80, e.y, 50);
    Push(t, e.down, "-", 134, e.y, 14, 12);
    Push(t, e.up, "+", 150, e.y, 14, 12);
  }
  Static(t, 1644, "Automation size:", 170, 10, 70);
  Edit(t, kAutomation, 244, 8, 40);
  Static(t, 4191, "VST / DirectX:", 170, 26, 70);
  Edit(t, kVst, 244, 24, 40);
  Edit(t, kDx, 244, 40, 40);
  Edit(t, kDx2, 286, 40, 40);
  Combo(t, kCaching, 80, 76, 60);
  Combo(t, kPreloading, 150, 76, 60);
  Trackbar(t, kReserve, 8, 96, 16, 60, true);
  Static(t, kReserveText, "", 28, 120, 30);
  short y = 96;
  // Each row sits 14 units below the one before: 96, 110, 124 and 138.
  for (const MemoryRow& r : kMemoryRows) {
    Static(t, r.text, "", 80, static_cast<short>(y + 2), 50);
    Push(t, r.minus, "-", 134, y, 14, 12);
    Push(t, r.plus, "+", 150, y, 14, 12);
    y = static_cast<short>(y + 14);
  }
  Check(t, kCacheOn, "Disk cache active", 170, 60, 120);
  Check(t, kNoOptimize, "Optimise play start", 170, 72, 120);
  Check(t, kKeepNear, "Keep pages near the position", 170, 84, 120);
  Check(t, kShowState, "Show the cache state", 170, 96, 120);
  for (int id : {4351, 3817, 3818, 3819}) Static(t, id, "", 170, static_cast<short>(110 + (id % 7) * 2), 100);
  // These four share one place on purpose: RefreshInfo shows at most one of them and hides the
  // rest.
  for (int id : {633, 634, 635, 636}) Static(t, id, "", 280, 110, 40);
  for (int id : {4616, 4617, 4758}) Static(t, id, "", 280, 130, 40);
  Combo(t, kBfsCombo, 8, 160, 100);
  Combo(t, kDxsCombo, 8, 180, 100);
  Push(t, 190, "Load...", 112, 160, 40);
  Push(t, 191, "Save...", 156, 160, 40);
  Push(t, 194, "Delete", 200, 160, 40);
  Push(t, 193, "Load...", 112, 180, 40);
  Push(t, 192, "Save...", 156, 180, 40);
  Push(t, 195, "Delete", 200, 180, 40);
  Push(t, 2280, "Reset", 8, 230);
  Push(t, 57670, "&Help", 62, 230);
  for (int id : {4571, 4572, 4573, 4574}) dlgt::Frame(t, id, 2, 2, 326, 2);
  OkCancel(t, 230);
  Register(kCacheDialog, std::move(t));
}

}  // namespace

CCacheDialog::CCacheDialog(CWnd* parent) : CBeautyDialog(kCacheDialog, parent, BDF_PROGRAM_DEFAULT) {
  // Read once for each dialog; OnCommand uses it to choose the table of sizes that the - and +
  // buttons step through.
  oldAlignment_ = UseOldBufferAlignment(platform::kProgramIni);
}

CCacheDialog::~CCacheDialog() = default;

// Runs when UpdateData is called. Each range check directly follows the exchange of its own field,
// the order that MFC style DDV routines rely on to point the user to the control that failed.
void CCacheDialog::DoDataExchange(CDataExchange* dx) {
  CBeautyDialog::DoDataExchange(dx);
  DDX_Text(dx, kAutomation, fields.automationSize);
  DDV_MinMaxInt(dx, fields.automationSize, 32, 1024);
  DDX_Text(dx, kVst, fields.vstBuffer);
  DDV_MinMaxInt(dx, fields.vstBuffer, -1, 128000);
  DDX_Text(dx, kDx, fields.directXBuffer);
  DDV_MinMaxInt(dx, fields.directXBuffer, -1, 128000);
  DDX_Text(dx, kDx2, fields.directXBuffer2);
  DDV_MinMaxInt(dx, fields.directXBuffer2, -1, 128000);
  DDX_Text(dx, kTest, fields.testBuffer);
  DDV_MinMaxInt(dx, fields.testBuffer, 16, 262144);
  DDX_Text(dx, kStudio, fields.studioBuffer);
  DDV_MinMaxInt(dx, fields.studioBuffer, 16, 26214400);
  DDX_Text(dx, kNumber, fields.bufferNumber);
  DDV_MinMaxInt(dx, fields.bufferNumber, 2, 9);
  DDX_Text(dx, kRealTime, fields.realTimeBufferSize);
}

// Writes the values as signed numbers, so the -1 that the plug-in buffers may hold appears as
// "-1". No range is checked here.
void CCacheDialog::ShowFields() {
  HWND d = GetSafeHwnd();
  ::SetDlgItemInt(d, kAutomation, fields.automationSize, TRUE);
  ::SetDlgItemInt(d, kVst, fields.vstBuffer, TRUE);
  ::SetDlgItemInt(d, kDx, fields.directXBuffer, TRUE);
  ::SetDlgItemInt(d, kDx2, fields.directXBuffer2, TRUE);
  ::SetDlgItemInt(d, kTest, fields.testBuffer, TRUE);
  ::SetDlgItemInt(d, kStudio, fields.studioBuffer, TRUE);
  ::SetDlgItemInt(d, kNumber, fields.bufferNumber, TRUE);
  ::SetDlgItemInt(d, kRealTime, fields.realTimeBufferSize, TRUE);
}

// Reads the edits without messages or limits, so that steps and presets start from what the user
// has typed. An edit that holds no number leaves its field alone: with studioBuffer at 8192 and
// the edit empty, 8192 stays and the next ShowFields puts it back.
void CCacheDialog::TakeFields() {
  HWND d = GetSafeHwnd();
  auto read = [d](int id, int* value) {
    BOOL ok = FALSE;
    const int v = static_cast<int>(::GetDlgItemInt(d, id, &ok, TRUE));
    if (ok) *value = v;
  };
  read(kAutomation, &fields.automationSize);
  read(kVst, &fields.vstBuffer);
  read(kDx, &fields.directXBuffer);
  read(kDx2, &fields.directXBuffer2);
  read(kTest, &fields.testBuffer);
  read(kStudio, &fields.studioBuffer);
  read(kNumber, &fields.bufferNumber);
  read(kRealTime, &fields.realTimeBufferSize);
}

// Selects the items for the times in force and greys the controls that are disabled while the
// cache is off. The lists must be filled first, as an index without an item cannot be selected.
void CCacheDialog::SyncCombos() {
  HWND d = GetSafeHwnd();
  const DiskCacheSettings& c = GetDiskCacheSettings();
  ::SendDlgItemMessage(d, kCaching, CB_SETCURSEL, CachingTimeItem(c.cachingTime), 0);
  ::SendDlgItemMessage(d, kPreloading, CB_SETCURSEL, PreloadingTimeItem(c.preloadingTime), 0);
  const bool on = !c.deactivated;
  for (int id : {kCaching, kPreloading, kNoOptimize}) ::EnableWindow(::GetDlgItem(d, id), on);
}

// Two of the boxes show the opposite of their setting: kNoOptimize is ticked while keepReadState
// is false, and kCacheOn while deactivated is false. OnCommand inverts the same two when it stores
// a click, so both places must change together.
void CCacheDialog::SyncCacheOptions() {
  HWND d = GetSafeHwnd();
  const DiskCacheSettings& c = GetDiskCacheSettings();
  ::CheckDlgButton(d, kNoOptimize, c.keepReadState ? BST_UNCHECKED : BST_CHECKED);
  ::CheckDlgButton(d, kKeepNear, c.keepNearPosition ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kShowState, c.showState ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kCacheOn, c.deactivated ? BST_UNCHECKED : BST_CHECKED);
  SyncCombos();
}

void CCacheDialog::ShowMemory(int textId, int value) {
  ::SetDlgItemText(GetSafeHwnd(), textId, CacheMemoryText(value).c_str());
}

// The pointer leads into the shared cache memory settings, so a step counts at once and not only
// after OK. The focus then moves from the button to the reserve slider.
void CCacheDialog::StepMemory(int* value, int textId, int direction) {
  *value = StepCacheMemory(*value, direction);
  ShowMemory(textId, *value);
  ::SetFocus(::GetDlgItem(GetSafeHwnd(), kReserve));
}

void CCacheDialog::RefreshInfo() {
  HWND d = GetSafeHwnd();
  const DiskCacheInfo info = GetDiskCacheInfo();
  ProjektInfo* project = GetPlaybackProject();
  // The figures belong to the project held in the cache. If another one is being played, or the
  // dialog is not the active window, the texts are emptied and all four panels hidden.
  const bool show = active_ && project != nullptr && info.cachedProject == project;
  // No control has this id, so without a match the loop at the end hides every panel.
  int panel = -1;
  if (show) {
    const int streams = info.streams;
    // A project without a usable rate is counted at 44100, so the sizes do not come out as zero or
    // negative.
    const int64_t rate = project->pi_Rate > 0 ? project->pi_Rate : 44100;
    // Kept in 64 bits because the products below can pass the int range: a rate of 192000, a
    // cachingTime of 20 and 128 streams at 8 bytes make 3,932,160,000. For 44100, 10 and 4 streams
    // the result is 14,112,000.
    const int64_t caching = GetDiskCacheSettings().cachingTime;
    ::SetDlgItemInt(d, 4351, streams, TRUE);
    ::SetDlgItemText(d, 3817, FormatByteSize(rate * caching * streams * 8).c_str());
    ::SetDlgItemText(d, 3818, (FormatByteSize(rate * info.maxFrameBytes * streams) + "/s").c_str());
    ::SetDlgItemText(d, 3819, FormatByteSize(info.readSize * info.maxFrameBytes).c_str());
    // The limits are inclusive: 8 streams still give 633, 9 give 634 and 33 give 636.
    panel = streams <= 8 ? 633 : streams <= 16 ? 634 : streams <= 32 ? 635 : 636;
  } else {
    for (int id : {4351, 3817, 3818, 3819}) ::SetDlgItemText(d, id, "");
  }
  for (int id : {633, 634, 635, 636}) ::ShowWindow(::GetDlgItem(d, id), id == panel ? SW_SHOW : SW_HIDE);
}

void CCacheDialog::FillPresets(int comboId, const char* extension) {
  FillPresetCombo(GetSafeHwnd(), comboId, extension);
}

void CCacheDialog::LoadPreset(const std::string& path, bool dx) {
  if (path.empty()) return;
  // The loader works on "fields" itself, so typed values are taken first; whatever it leaves
  // untouched then still shows what the user entered.
  TakeFields();
  std::string error;
  const bool ok = dx ? LoadDxPreset(path, &fields, &error) : LoadBufferPreset(path, &fields, &error);
  if (!ok) {
    ShowMessageText(error.c_str(), mb::kIconWarning);
    // The edits are not rewritten after a failed load, so the typed texts stay on screen.
    return;
  }
  ShowFields();
  // Reads the shared settings again, so the boxes and combos agree with them after the load.
  SyncCacheOptions();
}

void CCacheDialog::LoadPresetFromCombo(int comboId, const char* extension) {
  HWND d = GetSafeHwnd();
  const int sel = static_cast<int>(::SendDlgItemMessage(d, comboId, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL gives -1 when nothing is selected; there is no name to load then.
  if (sel < 0) return;
  char name[260] = {};
  ::SendDlgItemMessage(d, comboId, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(name));
  // The list holds bare names; the path is built from name and extension, just as DeletePreset
  // does it. The combo id also decides which of the two loaders runs.
  LoadPreset(CachePresetPath(name, extension), comboId == kDxsCombo);
}

void CCacheDialog::LoadPresetFromFile(bool dx) {
  VelFileDialogRequest request;
  request.title = dx ? ResString(20035, "load DX Puffer-Setup") : ResString(20036, "Load Puffer-Setup");
  request.filter = dx ? kDxsFilter : kBfsFilter;
  request.initialFolder = GetPresetFolder("");
  if (RunVelFileDialog(request) != 1 || request.paths.empty()) return;
  LoadPreset(request.paths.front(), dx);
}

void CCacheDialog::SavePreset(bool dx) {
  VelFileDialogRequest request;
  request.save = true;
  request.askReplace = true;  // nothing below asks before replacing
  request.title = dx ? ResString(20031, "Save DX puffer set-up") : ResString(20032, "Save puffer set-up");
  request.filter = dx ? kDxsFilter : kBfsFilter;
  request.initialFolder = GetPresetFolder("");
  if (RunVelFileDialog(request) != 1 || request.paths.empty()) return;
  // Taken only once a file is chosen, so a cancelled file dialog leaves "fields" as it was. The
  // range checks of DoDataExchange do not run here.
  TakeFields();
  std::string error;
  const bool ok = dx ? WriteDxPreset(request.paths.front(), DxPresetFromFields(fields), &error)
                     : WriteBufferPreset(request.paths.front(), BufferPresetFromFields(fields), &error);
  if (!ok) ShowMessageText(error.c_str(), mb::kIconWarning);
  // The list is filled again whether or not the write succeeded.
  FillPresets(dx ? kDxsCombo : kBfsCombo, dx ? kDxPresetExtension : kBufferPresetExtension);
}

void CCacheDialog::DeletePreset(int comboId, const char* extension) {
  (void)DeleteChosenPreset(GetSafeHwnd(), comboId,
                           [extension](const std::string& name) { return CachePresetPath(name, extension); });
}

BOOL CCacheDialog::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  for (size_t i = 0; i < std::size(kColourButtons); ++i) AttachDialogButton(buttons_[i], kColourButtons[i], this);
  for (int i = 0; i < 4; ++i) frames_[i].Attach(4571 + i, this, 1);
  for (const char* text : kCachingTexts) ::SendDlgItemMessage(d, kCaching, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  for (const char* text : kPreloadingTexts) {
    ::SendDlgItemMessage(d, kPreloading, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  FillPresets(kBfsCombo, kBufferPresetExtension);
  FillPresets(kDxsCombo, kDxPresetExtension);
  ::ShowWindow(::GetDlgItem(d, kAutomation), SW_SHOW);
  ::ShowWindow(::GetDlgItem(d, 4191), SW_SHOW);
  ShowFields();
  // What the dialog shows once it is up: the slider, the memory values
  // kept within the table, the flag boxes and the combos.
  ::SendDlgItemMessage(d, kReserve, TBM_SETRANGE, TRUE, MAKELPARAM(0, 5));
  ::SendDlgItemMessage(d, kReserve, TBM_SETPOS, TRUE, (100 - GetDiskCacheSettings().readPageReserve) / 10);
  char text[16];
  std::snprintf(text, sizeof text, "%d %%", GetDiskCacheSettings().readPageReserve);
  ::SetDlgItemText(d, kReserveText, text);
  CacheMemorySettings& m = GetCacheMemorySettings();
  int* values[4] = {&m.mem8Tracks, &m.mem16Tracks, &m.mem32Tracks, &m.mem64Tracks};
  // The limit is written into the settings themselves, not just into the display. Opening the
  // dialog can therefore lower a stored value above CacheMemoryTop(), and Cancel does not bring it
  // back.
  for (int i = 0; i < 4; ++i) {
    *values[i] = std::min(*values[i], CacheMemoryTop());
    ShowMemory(kMemoryRows[i].text, *values[i]);
  }
  // Comes after the combo texts have been added, because it selects items by index.
  SyncCacheOptions();
  return TRUE;
}

BOOL CCacheDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  DiskCacheSettings& c = GetDiskCacheSettings();
  const int* table = BufferStepTable(oldAlignment_);
  auto checked = [d](int box) { return ::IsDlgButtonChecked(d, box) == BST_CHECKED; };
  // The time combos react to CBN_SELCHANGE, the preset combos to CBN_SELENDOK. The latter is also
  // sent when the current item is picked again, so the same preset can be loaded twice in a row.
  if (code == CBN_SELCHANGE || code == CBN_SELENDOK) {
    const int sel = static_cast<int>(::SendDlgItemMessage(d, id, CB_GETCURSEL, 0, 0));
    if (id == kCaching && code == CBN_SELCHANGE && sel >= 0) {
      c.cachingTime = CachingTimeOfItem(sel);
      // The cache size shown depends on the caching time, so it is computed anew. The preloading
      // time does not enter those figures and needs no refresh.
      RefreshInfo();
      return TRUE;
    }
    if (id == kPreloading && code == CBN_SELCHANGE && sel >= 0) {
      c.preloadingTime = PreloadingTimeOfItem(sel);
      return TRUE;
    }
    if (id == kBfsCombo && code == CBN_SELENDOK) {
      LoadPresetFromCombo(kBfsCombo, kBufferPresetExtension);
      return TRUE;
    }
    if (id == kDxsCombo && code == CBN_SELENDOK) {
      LoadPresetFromCombo(kDxsCombo, kDxPresetExtension);
      return TRUE;
    }
  }
  // Selection codes not handled above end here too and go to the base class; below this line only
  // clicks are left.
  if (code != BN_CLICKED) return CBeautyDialog::OnCommand(wParam, lParam);
  CacheMemorySettings& m = GetCacheMemorySettings();
  int* values[4] = {&m.mem8Tracks, &m.mem16Tracks, &m.mem32Tracks, &m.mem64Tracks};
  for (int i = 0; i < 4; ++i) {
    if (id == kMemoryRows[i].minus || id == kMemoryRows[i].plus) {
      StepMemory(values[i], kMemoryRows[i].text, id == kMemoryRows[i].plus ? 1 : -1);
      return TRUE;
    }
  }
  switch (id) {
    case kNoOptimize:
      c.keepReadState = !checked(kNoOptimize);
      return TRUE;
    case kKeepNear:
      c.keepNearPosition = checked(kKeepNear);
      return TRUE;
    case kShowState:
      c.showState = checked(kShowState);
      return TRUE;
    case kCacheOn:
      c.deactivated = !checked(kCacheOn);
      // Only the enabled state of the dependent controls has to follow; the box itself already
      // shows the click.
      SyncCombos();
      return TRUE;
    case 125:
    case 126:
    case 127:
    case 128:
    case 136:
    case 137:
    case 142:
    case 143:
      // Typed numbers are taken before the step, so + goes on from the number on screen.
      // ShowFields afterwards rewrites all eight edits, which also restores any that held no
      // number.
      TakeFields();
      if (id == 125) fields.testBuffer = StepBufferDown(fields.testBuffer, table);
      if (id == 126) fields.testBuffer = StepBufferUp(fields.testBuffer, table);
      if (id == 127) fields.studioBuffer = StepBufferDown(fields.studioBuffer, table);
      if (id == 128) fields.studioBuffer = StepBufferUp(fields.studioBuffer, table);
      if (id == 136) fields.bufferNumber = StepBufferNumber(fields.bufferNumber, -1);
      if (id == 137) fields.bufferNumber = StepBufferNumber(fields.bufferNumber, 1);
      if (id == 142) fields.realTimeBufferSize = StepRealTimeBuffer(fields.realTimeBufferSize, -1);
      if (id == 143) fields.realTimeBufferSize = StepRealTimeBuffer(fields.realTimeBufferSize, 1);
      ShowFields();
      return TRUE;
    case 2280:
      // TakeFields is left out here, so unsaved typing is replaced by the reset values.
      fields = ResetCacheDialogFields();
      ShowFields();
      return TRUE;
    // The ids do not run in parallel: buffer presets use 190 to load, 191 to save and 194 to
    // delete, while the DX presets use 193, 192 and 195.
    case 190:
    case 193:
      LoadPresetFromFile(id == 193);
      return TRUE;
    case 191:
    case 192:
      SavePreset(id == 192);
      return TRUE;
    case 194:
      DeletePreset(kBfsCombo, kBufferPresetExtension);
      return TRUE;
    case 195:
      DeletePreset(kDxsCombo, kDxPresetExtension);
      return TRUE;
    default:
      return CBeautyDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CCacheDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Scroll messages of every vertical bar arrive here, so the control handle in lParam picks out
  // the reserve slider.
  if (msg == WM_VSCROLL && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(GetSafeHwnd(), kReserve)) {
    const int pos = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kReserve, TBM_GETPOS, 0, 0));
    // Positions 0 to 5 stand for 100 down to 50 percent: position 3 stores 70. The top of the
    // vertical slider is thus the largest reserve. OnInitDialog uses the reverse formula, (100 -
    // 70) / 10 = 3.
    GetDiskCacheSettings().readPageReserve = 100 - pos * 10;
    char text[16];
    std::snprintf(text, sizeof text, "%d %%", GetDiskCacheSettings().readPageReserve);
    ::SetDlgItemText(GetSafeHwnd(), kReserveText, text);
    return 0;
  }
  // Sets the flag that RefreshInfo tests, so it has to be stored before that call. The message
  // still goes on to the base class, which does its own work on activation.
  if (msg == WM_ACTIVATE) {
    active_ = LOWORD(wParam) != WA_INACTIVE;
    if (active_) RefreshInfo();
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CCacheDialog::OnOK() {
  // Runs the checks in DoDataExchange. If one fails the dialog stays open and nothing is applied.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

int OpenCacheDialog() {
  RegisterStandardControls();
  RegisterTemplate();
  CCacheDialog dialog(nullptr);
  // Must be set before DoModal, because OnInitDialog shows these values.
  dialog.fields = TakeCacheDialogFields();
  ModalGuard guard(-1);
  const int result = static_cast<int>(dialog.DoModal());
  // Only the edit fields wait for OK. If applying them fails, the message is shown and the plug-in
  // buffer options are not taken over; the result is IDOK even so.
  if (result == IDOK) {
    std::string error;
    if (!ApplyCacheDialogFields(dialog.fields, &error)) ShowMessageText(error.c_str(), mb::kIconWarning);
    else TakePluginBufferOptions();
  }
  return result;
}

}  // namespace rx
