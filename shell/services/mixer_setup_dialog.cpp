/*
 * Edits a copy of a project's mixer set-up and writes it back only when the dialog ends with IDOK.
 * RunMixerSetupDialog registers the template, fills the dialog's data from the project, runs it
 * modally and then applies the result. While it is open, ShowAll carries data to the controls and
 * TakeAll carries the controls back to data. A handler that changes a count therefore calls
 * TakeAll first and ShowAll last, or text typed elsewhere would be overwritten. Presets replace
 * data through LoadPreset, and page buttons close through OnOK, leaving a command that is posted
 * after the set-up was applied.
 */
#include "shell/services/mixer_setup_dialog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/mixing/effect_slots.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/strings.h"
#include "platform/base/userbridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/preset_combo.h"
#include "engine/core/runtime.h"
#include "shell/services/storage_filedialog.h"

namespace rx {
namespace {

constexpr int kPresetCombo = 483;
constexpr int kKeepTracks = 1094, kKeepBusses = 1095, kKeepAuxes = 1096, kKeepMasters = 1099;
constexpr int kTracks = 768, kBusses = 763, kAuxes = 764, kExtraBusses = 766, kExtraAuxes = 772;
// These two boxes stand for bit 1 and bit 2 of data.masterMode, so a mode of 3 has both checked.
constexpr int kMaster0 = 4482, kMaster1 = 4483;
constexpr int kDeviceMode = 484, kPlayRecord = 485, kStartTrack = 770, kDeviceTracks = 771;
constexpr int kMasterDynamicsOff = 767;
// Pairs of label and pattern separated by bars, with a double bar closing the list. Loading and
// saving share it.
constexpr const char* kFilter = "Mixer Setup files (*.mis)|*.mis;|All Files (*.*)|*.*||";
// Page buttons and the commands they post.
constexpr int kPages[][2] = {{3817, 33927}, {3836, 33928}, {3820, 32972}, {3821, 33019}};
// OnInitDialog attaches buttons_[i] to entry i, and buttons_ has exactly these 16 places. An id
// added here needs a larger array in the class.
constexpr int kColourButtons[] = {190, 191, 194, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, IDOK, IDCANCEL, 57670};

// Builds the dialog's layout in code and registers it under kMixerSetupDialog. The constructor
// passes on nothing but that id, so this has to run before the dialog is created.
void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Project Mixer Setup", 300, 230);
  short x = 4;
  // The project pages' buttons, named as on the other pages.
  const struct {
    int id;
    const char* name;
  } pages[] = {{3817, "Options"}, {3836, "Status"}, {3819, "Mixer"}, {3820, "Media"}, {3821, "Info"}};
  // The buttons are 56 wide and start 58 apart, which leaves a gap of 2. The fifth starts at 4 + 4
  // * 58 = 236 and ends at 292, inside the frame's width of 300.
  for (const auto& page : pages) {
    Push(t, page.id, page.name, x, 4, 56, 12);
    x = static_cast<short>(x + 58);
  }
  Combo(t, kPresetCombo, 8, 22, 120);
  Push(t, 190, "Load...", 132, 22, 40);
  Push(t, 191, "Save...", 176, 22, 40);
  Push(t, 194, "Delete", 220, 22, 40);
  const struct {
    int keep, edit, minus, plus;
    const char* label;
    short y;
  } rows[] = {{kKeepTracks, kTracks, 123, 124, "Tracks", 44},
              {kKeepBusses, kBusses, 125, 126, "Submix busses", 60},
              {kKeepAuxes, kAuxes, 127, 128, "AUX busses", 76}};
  for (const auto& r : rows) {
    Check(t, r.keep, "keep", 8, r.y, 30);
    // The label's id comes from the row's height: 44 gives 865, 60 gives 866 and 76 gives 867.
    // Rows closer than 16 units would end up sharing an id.
    Static(t, 865 + (r.y - 44) / 16, r.label, 44, static_cast<short>(r.y + 1), 60);
    Edit(t, r.edit, 108, r.y, 40);
    Push(t, r.minus, "-", 152, r.y, 14, 12);
    Push(t, r.plus, "+", 168, r.y, 14, 12);
  }
  Check(t, kKeepMasters, "keep", 8, 96, 30);
  Check(t, kMaster0, "Master", 44, 96, 60);
  Check(t, kMaster1, "Surround master", 108, 96, 80);
  Edit(t, kExtraBusses, 190, 60, 30);
  Push(t, 129, "-", 224, 60, 14, 12);
  Push(t, 130, "+", 240, 60, 14, 12);
  Edit(t, kExtraAuxes, 190, 76, 30);
  Push(t, 131, "-", 224, 76, 14, 12);
  Push(t, 132, "+", 240, 76, 14, 12);
  Static(t, 486, "Surround", 190, 44, 60);
  Static(t, 116, "", 258, 44, 30);
  for (int id : {1141, 1090, 1092}) Push(t, id, "", 190, static_cast<short>(96 + (id % 3) * 14), 60, 12);
  Combo(t, kDeviceMode, 8, 140, 120);
  Combo(t, kPlayRecord, 132, 140, 80);
  Edit(t, kStartTrack, 216, 140, 30);
  Edit(t, kDeviceTracks, 250, 140, 30);
  Check(t, kMasterDynamicsOff, "Master dynamics off", 8, 160, 100);
  Static(t, 769, "", 8, 172, 10);
  Static(t, 872, "", 8, 184, 10);
  Push(t, 117, "", 120, 160, 10, 10);
  for (int id : {4571, 4572, 4573}) dlgt::Frame(t, id, 2, 38, 296, 2);
  Push(t, 57670, "&Help", 8, 210);
  OkCancel(t, 210);
  Register(kMixerSetupDialog, std::move(t));
}

// The position in this list is the value of data.deviceMode: ShowAll selects by it and TakeAll
// reads it back, so 3 means "from the set-up". Reordering the texts would change the meaning of
// set-ups already saved.
constexpr const char* kDeviceModes[] = {"none", "default devices", "one device per track", "from the set-up",
                                        "mono pairs", "", "mono pairs on the default output"};
// List positions again, here 0 to 2 for data.devicePlayRecord.
constexpr const char* kPlayRecordTexts[] = {"outputs", "inputs", "outputs and inputs"};

// Reads a signed number from a field. Zero is a valid entry, so success is judged by the ok flag
// and not by the value: "0" gives 0, while an empty field, "abc" or a number too large gives the
// fallback.
int GetNumber(HWND d, int id, int fallback) {
  BOOL ok = FALSE;
  const int v = static_cast<int>(::GetDlgItemInt(d, id, &ok, TRUE));
  return ok ? v : fallback;
}

}  // namespace

CMixerSetup::CMixerSetup(CWnd* parent) : CBeautyDialog(kMixerSetupDialog, parent, BDF_PROGRAM_DEFAULT) {}

// Shows the two master bits and greys the extra bus fields unless the surround bit is set. Greying
// leaves their numbers alone, so they are still there when surround is switched on again.
void CMixerSetup::ShowMasterState() {
  HWND d = GetSafeHwnd();
  ::CheckDlgButton(d, kMaster0, (data.masterMode & 1) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kMaster1, (data.masterMode & 2) ? BST_CHECKED : BST_UNCHECKED);
  for (int id : {kExtraBusses, kExtraAuxes, 486, 116}) ::EnableWindow(::GetDlgItem(d, id), (data.masterMode & 2) != 0);
}

// Mode 0 is "none", where side, start track and device count have no use; any higher mode enables
// them.
void CMixerSetup::ShowDeviceState() {
  HWND d = GetSafeHwnd();
  for (int id : {kPlayRecord, kStartTrack, kDeviceTracks}) ::EnableWindow(::GetDlgItem(d, id), data.deviceMode > 0);
}

// Puts the whole of data on screen, together with masterDynamicsOff, which is a member of the
// dialog and not part of the set-up. Anything typed but not yet read by TakeAll is replaced.
void CMixerSetup::ShowAll() {
  HWND d = GetSafeHwnd();
  ::CheckDlgButton(d, kKeepTracks, data.keepTracks ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kKeepBusses, data.keepBusses ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kKeepAuxes, data.keepAuxes ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kKeepMasters, data.keepMasters ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemInt(d, kTracks, data.tracks, TRUE);
  ::SetDlgItemInt(d, kBusses, data.submixBusses, TRUE);
  ::SetDlgItemInt(d, kAuxes, data.auxBusses, TRUE);
  ::SetDlgItemInt(d, kExtraBusses, data.extraBusses, TRUE);
  ::SetDlgItemInt(d, kExtraAuxes, data.extraAuxes, TRUE);
  ::SetDlgItemInt(d, kStartTrack, data.deviceStartTrack, TRUE);
  ::SetDlgItemInt(d, kDeviceTracks, data.deviceTracks, TRUE);
  ::SendDlgItemMessage(d, kDeviceMode, CB_SETCURSEL, data.deviceMode, 0);
  ::SendDlgItemMessage(d, kPlayRecord, CB_SETCURSEL, data.devicePlayRecord, 0);
  ::CheckDlgButton(d, kMasterDynamicsOff, masterDynamicsOff ? BST_CHECKED : BST_UNCHECKED);
  // The enabled states follow from the same data, so they are refreshed along with the values.
  ShowMasterState();
  ShowDeviceState();
}

// The reverse of ShowAll, with one exception: masterMode is not read here, because OnCommand
// updates it whenever a master box is clicked. A new control needs a line in both methods, or its
// value is lost at the next refresh.
void CMixerSetup::TakeAll() {
  HWND d = GetSafeHwnd();
  auto checked = [d](int id) { return ::IsDlgButtonChecked(d, id) == BST_CHECKED ? 1 : 0; };
  data.keepTracks = checked(kKeepTracks);
  data.keepBusses = checked(kKeepBusses);
  data.keepAuxes = checked(kKeepAuxes);
  data.keepMasters = checked(kKeepMasters);
  // The present value is the fallback, so a field left empty or unreadable keeps the count it had.
  data.tracks = GetNumber(d, kTracks, data.tracks);
  data.submixBusses = GetNumber(d, kBusses, data.submixBusses);
  data.auxBusses = GetNumber(d, kAuxes, data.auxBusses);
  data.extraBusses = GetNumber(d, kExtraBusses, data.extraBusses);
  data.extraAuxes = GetNumber(d, kExtraAuxes, data.extraAuxes);
  data.deviceStartTrack = GetNumber(d, kStartTrack, data.deviceStartTrack);
  data.deviceTracks = GetNumber(d, kDeviceTracks, data.deviceTracks);
  // Without a selection the combo answers -1, which must not reach data as a mode; the old value
  // stays.
  const int mode = static_cast<int>(::SendDlgItemMessage(d, kDeviceMode, CB_GETCURSEL, 0, 0));
  if (mode >= 0) data.deviceMode = mode;
  const int side = static_cast<int>(::SendDlgItemMessage(d, kPlayRecord, CB_GETCURSEL, 0, 0));
  if (side >= 0) data.devicePlayRecord = side;
  // OnInitDialog hides this box, so this reads back what ShowAll last put there.
  masterDynamicsOff = checked(kMasterDynamicsOff) != 0;
}

// Rebuilds the preset list and selects the entry matching presetName, ignoring case. The search
// starts with -1 to cover the list from its top. If no entry matches, the first is selected.
// Setting the selection from code sends no CBN_SELCHANGE, so filling the list does not load a
// preset.
void CMixerSetup::FillPresets() {
  HWND d = GetSafeHwnd();
  FillPresetCombo(d, kPresetCombo, ".mis");
  const int at = static_cast<int>(
      ::SendDlgItemMessage(d, kPresetCombo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(presetName.c_str())));
  ::SendDlgItemMessage(d, kPresetCombo, CB_SETCURSEL, at >= 0 ? at : 0, 0);
}

// The flags tell how to find the file: a name from the list is passed with the preset folder and
// extension flags, a path from the file dialog with 0.
void CMixerSetup::LoadPreset(const std::string& name, uint32_t flags) {
  // The file is read into a copy, so a failed read shows its message and leaves data, name and
  // controls as they were.
  MixerSetupData loaded = data;
  std::string error;
  if (!ReadMixerSetupFile(name, &loaded, flags, &error)) {
    ShowMessageText(error.c_str(), mb::kIconWarning);
    return;
  }
  data = std::move(loaded);
  // The preset name is the file name without folder and extension: "Sets/Large Room.mis" becomes
  // "Large Room".
  presetName = std::filesystem::path(name).stem().string();
  ShowAll();
}

// Saves what is on screen under a chosen path. The controls are read after the file dialog was
// accepted, so cancelling leaves data untouched, and a failed write keeps the old preset name.
void CMixerSetup::SaveAsk() {
  VelFileDialogRequest request;
  request.save = true;
  request.askReplace = true;  // nothing below asks before replacing
  request.title = "Save Mixer Setup";
  request.filter = kFilter;
  request.initialFolder = GetPresetFolder("");
  if (RunVelFileDialog(request) != 1 || request.paths.empty()) return;
  TakeAll();
  std::string error;
  if (!WriteMixerSetupFile(request.paths.front(), data, kSetupAddExtension, &error)) {
    ShowMessageText(error.c_str(), mb::kIconWarning);
    return;
  }
  presetName = std::filesystem::path(request.paths.front()).stem().string();
  // This must follow the new presetName, because FillPresets selects the entry by it.
  FillPresets();
}

// The path is built with the same flags that loading from the list uses, so the entry deleted is
// the file that choosing it would load. The list is refilled only when the helper reports a
// deletion.
void CMixerSetup::DeleteChosen() {
  if (DeleteChosenPreset(GetSafeHwnd(), kPresetCombo, [](const std::string& name) {
        return MixerSetupPath(name, kSetupInPresetFolder | kSetupAddExtension);
      })) {
    FillPresets();
  }
}

BOOL CMixerSetup::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  for (size_t i = 0; i < std::size(kColourButtons); ++i) AttachDialogButton(buttons_[i], kColourButtons[i], this);
  // The template gives the three frames consecutive ids, 4571 to 4573, which this sum relies on.
  for (int i = 0; i < 3; ++i) frames_[i].Attach(4571 + i, this, 1);
  // The combos need their texts before ShowAll runs: selecting an item in an empty list fails and
  // would leave the field blank.
  for (const char* text : kDeviceModes) ::SendDlgItemMessage(d, kDeviceMode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  for (const char* text : kPlayRecordTexts) {
    ::SendDlgItemMessage(d, kPlayRecord, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  ::CheckDlgButton(d, 3819, BST_CHECKED);
  ::EnableWindow(::GetDlgItem(d, 3819), pagesEnabled);
  ::ShowWindow(::GetDlgItem(d, kMasterDynamicsOff), SW_HIDE);
  ::ShowWindow(::GetDlgItem(d, 769), SW_HIDE);
  ShowAll();
  FillPresets();
  return TRUE;
}

// Notifications of the combos and count fields are sorted out first, by id and code together. What
// remains is handled only if it is a click, and the rest goes to the base class.
BOOL CMixerSetup::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  if (id == kPresetCombo && code == CBN_SELCHANGE) {
    const int sel = static_cast<int>(::SendDlgItemMessage(d, kPresetCombo, CB_GETCURSEL, 0, 0));
    char name[260] = {};
    if (sel >= 0) ::SendDlgItemMessage(d, kPresetCombo, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(name));
    // An entry consisting of one blank is not a preset, so choosing it loads nothing.
    if (sel >= 0 && std::string(name) != " ") LoadPreset(name, kSetupInPresetFolder | kSetupAddExtension);
    return TRUE;
  }
  if (code == EN_CHANGE && (id == kTracks || id == kBusses || id == kAuxes)) {
    // Typing a count means it should change.
    ::CheckDlgButton(d, id == kTracks ? kKeepTracks : id == kBusses ? kKeepBusses : kKeepAuxes, BST_UNCHECKED);
    return CBeautyDialog::OnCommand(wParam, lParam);
  }
  if (id == kDeviceMode && code == CBN_SELCHANGE) {
    // TakeAll brings the new mode into data, from which ShowDeviceState then decides what to
    // enable.
    TakeAll();
    ShowDeviceState();
    return TRUE;
  }
  if (code != BN_CLICKED) return CBeautyDialog::OnCommand(wParam, lParam);
  for (const auto& page : kPages) {
    if (id == page[0]) {
      // The command is only remembered here. OnOK ends the dialog as an accepted one, so changes
      // made on this page are applied before the next page is asked for.
      pageCommand = static_cast<UINT>(page[1]);
      OnOK();
      return TRUE;
    }
  }
  switch (id) {
    case 123: case 124: case 125: case 126: case 127: case 128:
    case 129: case 130: case 131: case 132: {
      // Fields typed into but not yet read must get into data now, since ShowAll below rewrites
      // them. It also has to precede the keep flags, which TakeAll would set again from the boxes.
      TakeAll();
      // In each pair the odd id is minus and the even one plus: 123 takes a track away, 124 adds
      // one.
      const bool plus = (id % 2) == 0;
      const bool aux = id == 127 || id == 128 || id == 131 || id == 132;
      // The pairs run upwards in id, so the first bound that holds picks the count; 127 and 128
      // fail 124 and 126 and land on auxBusses.
      int* count = id <= 124 ? &data.tracks
                 : id <= 126 ? &data.submixBusses
                 : id <= 128 ? &data.auxBusses
                 : id <= 130 ? &data.extraBusses
                             : &data.extraAuxes;
      // A count changed by hand can no longer be kept as it is. The extra busses have no keep flag
      // of their own and clear that of the ordinary ones.
      if (id <= 124) data.keepTracks = 0;
      else if (aux) data.keepAuxes = 0;
      else data.keepBusses = 0;
      // Minus stops at 1 for tracks and at 0 for the busses: with one track left, max(0, 1) gives
      // 1 again.
      if (plus) {
        // The limit check takes the extra count before the ordinary one, whichever of the two is
        // being raised. Button 128 passes extraAuxes and then auxBusses; button 132 passes the
        // same two in the same order. Both are the counts before the increase. Tracks are not
        // checked here.
        const bool fits = id <= 124 || (id <= 128 ? CheckMixerBusLimit(aux, aux ? data.extraAuxes : data.extraBusses, *count)
                                                  : CheckMixerBusLimit(aux, *count, aux ? data.auxBusses : data.submixBusses));
        if (fits) ++*count;
      } else {
        *count = std::max(*count - 1, id <= 124 ? 1 : 0);
      }
      ShowAll();
      return TRUE;
    }
    case kMaster0:
    case kMaster1:
      data.masterMode = (::IsDlgButtonChecked(d, kMaster0) == BST_CHECKED ? 1 : 0) |
                        (::IsDlgButtonChecked(d, kMaster1) == BST_CHECKED ? 2 : 0);
      // Both the flag and its box are cleared, because a later TakeAll reads the box and would
      // otherwise bring the flag back.
      data.keepMasters = 0;
      ::CheckDlgButton(d, kKeepMasters, BST_UNCHECKED);
      ShowMasterState();
      return TRUE;
    case 1141:
    case 1090:
    case 1092:
      data.keepMasters = 0;
      ::CheckDlgButton(d, kKeepMasters, BST_UNCHECKED);
      return TRUE;
    case 190: {
      VelFileDialogRequest request;
      request.title = "Load Mixer Setup";
      request.filter = kFilter;
      request.initialFolder = GetPresetFolder("");
      if (RunVelFileDialog(request) == 1 && !request.paths.empty()) LoadPreset(request.paths.front(), 0);
      return TRUE;
    }
    case 191:
      SaveAsk();
      return TRUE;
    case 194:
      DeleteChosen();
      return TRUE;
    case 117:
      return TRUE;  // looks up the current track only
    default:
      return CBeautyDialog::OnCommand(wParam, lParam);
  }
}

// The controls are read before the dialog ends, as RunMixerSetupDialog works from data afterwards.
// The page buttons come through here too.
void CMixerSetup::OnOK() {
  TakeAll();
  EndDialog(IDOK);
}

// Returns 0 without showing anything for a null project, a wave project, one in wave view, or one
// whose set-up cannot be taken.
int RunMixerSetupDialog(ProjektInfo* project) {
  if (project == nullptr || project->pi_Kind == kProjektWave || (project->pi_Flags & kPiWaveView)) return 0;
  RegisterStandardControls();
  RegisterTemplate();
  CMixerSetup dialog(nullptr);
  if (!TakeMixerSetupFromProject(project, &dialog.data)) return 0;
  dialog.presetName = GetMixerSetupName(project);
  int result = 0;
  {
    // The guard covers the modal run alone; its block ends before the project is changed.
    ModalGuard guard(-1);
    result = static_cast<int>(dialog.DoModal());
  }
  if (result == IDOK) {
    project->pi_Flags &= ~(0x40000000u | 0x1u);
    if (dialog.masterDynamicsOff) SwitchMasterFx(project, 4, kFxOff, -1);
    SetMixerSetupName(project, dialog.presetName);
    ApplyMixerSetup(project, &dialog.data);
  }
  // This comes after ApplyMixerSetup, so the page opened next finds the new set-up in the project.
  // The command is non-zero only after a page button, which also gives IDOK.
  if (dialog.pageCommand != 0) platform::GetUserBridge().PostToMainWindow(WM_COMMAND, dialog.pageCommand, 0);
  return result;
}

}  // namespace rx
