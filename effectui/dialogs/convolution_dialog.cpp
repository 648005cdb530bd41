/*
 * Lets the user choose an open wave project as impulse response, with gain and dry share, and
 * answers that project to the effect system, which does the processing. InstallConvolutionDialog
 * registers the step that runs RunConvolutionDialog; this fills the option boxes from the
 * program's option words, shows CDSP3 and stores the boxes after OK. Edits, faders, room buttons
 * and preset files all work on the one block of GetConvolutionSettings. ShowValues brings the
 * controls in line with that block, and showing_ keeps the change notices this causes from being
 * taken for typing.
 */
#include "effectui/dialogs/convolution_dialog.h"
#include "effectui/dialogs/dialog_command_prefix.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effectui/dialogs/view_span.h"
#include "effectui/dynamics/dialog_fields.h"
#include "effectui/resample/resample_dialog_items.h"
#include "effectui/services/effect_dialog_caption.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_kinds.h"
#include "engine/edit/fx_preview.h"
#include "engine/edit/wave_undo.h"
#include "engine/mixing/effect_slots.h"
#include "engine/periphery/waveview.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "guikit/controls/dialog_colours.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/scrollbar.h"

using rx::ProjektInfo;
namespace df = dialog_fields;

namespace {

constexpr int kNoResponseTextId = 210;
constexpr const char* kNoResponseText = "No impulse response chosen!";
// The list's first entry when no response is remembered. OpenWaveNamed takes it for no name, so
// leaving it selected counts as no choice.
constexpr const char* kBlank = " ";
constexpr uint32_t kOptionBit = 0x8000;  // the convolution's bit of both option words
constexpr int kDestructiveContext = 1;

// The seven values of a preset row: gain, dry share, the five room values.
struct PresetRow {
  int number;
  int values[7];
};
// The order must match kPresetButtons, because buttons and rows are paired by position while the
// numbers start at 2. The first row means gain -5 dB, dry share 60 % and room values 40, 80, 80,
// 10, 10.
constexpr PresetRow kPresetRows[6] = {
    {2, {-5, 60, 40, 80, 80, 10, 10}}, {3, {-5, 55, 10, 95, 20, 0, 30}}, {4, {0, 0, 95, 80, 90, 50, 0}},
    {5, {-5, 50, 100, 100, 100, 0, 0}}, {6, {-8, 70, 90, 50, 100, 0, 0}}, {7, {-5, 65, 95, 30, 100, 10, 10}},
};
// An edit, its bar and its entry in the settings' room array share one index, so both tables have
// to keep the same order.
constexpr int kRoomEdits[5] = {CDSP3::kRoom0Edit, CDSP3::kRoom1Edit, CDSP3::kRoom2Edit, CDSP3::kRoom3Edit,
                               CDSP3::kRoom4Edit};
constexpr int kRoomBars[5] = {CDSP3::kRoom0Bar, CDSP3::kRoom1Bar, CDSP3::kRoom2Bar, CDSP3::kRoom3Bar,
                              CDSP3::kRoom4Bar};

// Tells the first opening in this run of the program, which sets the defaults, from later ones,
// which keep the settings.
bool g_opened = false;

// One state for all openings: a new dialog's preset list is given the same object as the one
// before it.
PresetListState& ConvolutionPresetState() {
  static PresetListState state;
  return state;
}

int RoomIndex(int id) {
  for (int i = 0; i < 5; ++i)
    if (kRoomEdits[i] == id) return i;
  return -1;
}

// Lays the settings out in the order of PresetRow's values, so that CheckPreset can compare the
// two arrays directly.
void Values(const ConvolutionSettings& s, int out[7]) {
  out[0] = s.gain;
  out[1] = s.dryShare;
  for (int i = 0; i < 5; ++i) out[2 + i] = s.room[i];
}

// Ignores case: "Preview 3" matches. A shorter name such as "Prev" ends the loop at its
// terminator, which differs from the letter expected there, so nothing behind it is read.
bool StartsWithPreview(const char* name) {
  static const char kPrefix[] = "preview";
  // sizeof counts the terminator, so i + 1 keeps the comparison to the seven letters.
  for (size_t i = 0; i + 1 < sizeof kPrefix; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
  return true;
}


// Null for an empty or blank name and when no open wave project bears it. The comparison is exact,
// and of two projects with the same name the first in the program's list is answered.
ProjektInfo* OpenWaveNamed(const std::string& name) {
  if (name.empty() || name == kBlank || rx::SysBase == nullptr) return nullptr;
  for (ProjektInfo* q = rx::ListFirstAs<ProjektInfo>(&rx::SysBase->sb_Projekts); q; q = rx::ListNextAs(q))
    if (q->pi_Kind == rx::kProjektWave && name == q->pi_Name) return q;
  return nullptr;
}

rx::ui::dlg::DialogTemplate ConvolutionTemplate() {
  using namespace resample_dialog;
  using I = CDSP3;
  rx::ui::dlg::DialogTemplate t = Frame("Convolution", 332, 192);
  constexpr DWORD vfader = TBS_VERT | TBS_NOTICKS | WS_TABSTOP;
  // A hidden control still exists, so its value can be set, read and checked like that of a
  // visible one.
  auto hidden = [](rx::ui::dlg::DialogItem i) {
    i.style &= ~WS_VISIBLE;
    return i;
  };
  // BS_CHECKBOX does not toggle by itself when clicked; CheckPreset decides which button looks
  // pressed.
  auto preset = [](int id, const char* text, short y) {
    return Item("Button", id, text, 168, y, 76, 13, BS_CHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
  };
  t.items = {
      Label(1000, "One of the open wave projects:", 12, 12, 200), ListBox(I::kResponseList, 12, 24, 238),
      Label(1001, "Gain (dB)", 18, 58, 50), Label(1002, "Dry share (%)", 86, 58, 60),
      Item("msctls_trackbar32", I::kGainFader, "", 28, 72, 20, 74, vfader),
      Item("msctls_trackbar32", I::kDryFader, "", 100, 72, 20, 74, vfader),
      EditBox(I::kGainEdit, 20, 150, 36), EditBox(I::kDryEdit, 92, 150, 36),
      Label(1003, "Room presets", 168, 58, 76),
      preset(I::kPresetButtons[0], "Small room", 72), preset(I::kPresetButtons[1], "Corridor", 86),
      preset(I::kPresetButtons[2], "Wet only", 100), preset(I::kPresetButtons[3], "Half and half", 114),
      preset(I::kPresetButtons[4], "Distant", 128), preset(I::kPresetButtons[5], "Large room", 142),
      Label(1004, "Presets", 8, 176, 30), ListBox(I::kPresetList, 40, 174, 170),
      PushButton(I::kLoad, "&Load", 216, 174, 34), PushButton(I::kSave, "&Save", 254, 174, 34),
      PushButton(I::kDelete, "Delete", 292, 174, 34),
      PushButton(I::kPreview, "&Preview", 266, 8, 60), DefaultButton(IDOK, "&OK", 266, 26, 60),
      PushButton(IDCANCEL, "&Cancel", 266, 42, 60), PushButton(I::kHelp, "&Help", 266, 58, 60),
      CheckBox(I::kCreateCopy, "Create copy", 266, 80, 60), hidden(CheckBox(I::kCrossfade, "Crossfade", 266, 94, 60)),
      // The room values the presets carry: served, never shown (they do not
      // change the fold).
      hidden(EditBox(I::kRoom0Edit, 266, 110, 20)), hidden(EditBox(I::kRoom1Edit, 266, 110, 20)),
      hidden(EditBox(I::kRoom2Edit, 266, 110, 20)), hidden(EditBox(I::kRoom3Edit, 266, 110, 20)),
      hidden(EditBox(I::kRoom4Edit, 266, 110, 20)),
      hidden(Item("ScrollBar", I::kRoom0Bar, "", 266, 110, 8, 40, SBS_VERT)),
      hidden(Item("ScrollBar", I::kRoom1Bar, "", 266, 110, 8, 40, SBS_VERT)),
      hidden(Item("ScrollBar", I::kRoom2Bar, "", 266, 110, 8, 40, SBS_VERT)),
      hidden(Item("ScrollBar", I::kRoom3Bar, "", 266, 110, 8, 40, SBS_VERT)),
      hidden(Item("ScrollBar", I::kRoom4Bar, "", 266, 110, 8, 40, SBS_VERT)),
      // Last, so that the frames stay behind what they surround.
      Item("Button", I::kResponseFrame, "Impulse response", 4, 2, 254, 40, BS_GROUPBOX),
      Item("Button", I::kLevelFrame, "Level", 4, 46, 254, 122, BS_GROUPBOX),
  };
  return t;
}

}  // namespace

// The ranges for typing and for the check before OK, Save and Preview. False means that the id is
// no value field; either pointer may be null. The third room value starts at 20, the other four at
// 0.
bool CDSP3::EditBounds(int id, int* low, int* high) {
  int l = 0, h = 100;
  switch (id) {
    case kGainEdit: l = -40, h = 20; break;
    case kDryEdit: case kRoom0Edit: case kRoom1Edit: case kRoom3Edit: case kRoom4Edit: break;
    case kRoom2Edit: l = 20; break;
    default: return false;
  }
  if (low) *low = l;
  if (high) *high = h;
  return true;
}

CDSP3::CDSP3(ProjektInfo* project)
    : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT),
      project_(project),
      presets_(PresetFormat{"cvl", "(*.cvl)|*.cvl|(*.*)|*.*||", ""}, &ConvolutionPresetState(), {}) {
  InitModalIndirect(ConvolutionTemplate(), nullptr);
  EffectPresetList::Hooks hooks;
  // The file is read straight into the shared settings, and the controls then show what those
  // hold.
  hooks.read = [this](const std::string& path) {
    (void)ReadConvolutionPreset(path, &GetConvolutionSettings());
    ShowValues();
  };
  hooks.write = [](PresetWrite& w) { return WriteConvolutionPreset(w.ini(), GetConvolutionSettings()); };
  // The offline entry chosen by the user stands for the plain start values;
  // listing the presets at the opening keeps what the settings hold.
  hooks.restore = [this](EffectPresetList::Special) {
    if (listing_) return;
    ConvolutionSettings& s = GetConvolutionSettings();
    // Gain and dry share alone are reset; the room values stay as they are.
    s.gain = static_cast<int16_t>(kConvolutionPresetDefaultGain);
    s.dryShare = 0;
    ShowValues();
  };
  hooks.refresh = [this] { df::ShowPresetList(GetSafeHwnd(), kPresetList, kDelete, presets_); };
  // The list is built a second time because the hooks capture this dialog and are complete only
  // here. They stay bound to this object, so it must stay in place while the list is in use.
  presets_ = EffectPresetList(PresetFormat{"cvl", "(*.cvl)|*.cvl|(*.*)|*.*||", ""}, &ConvolutionPresetState(),
                              std::move(hooks));
}

BOOL CDSP3::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  rx::SetEffectDialogCaption(d, kDestructiveContext, -1, nullptr);
  rx::ProcessRunFlag.store(1);
  if (!g_opened) {
    GetConvolutionSettings() = ConvolutionSettings{};
    g_opened = true;
  }
  // 61 positions cover the gain from -40 to 20 dB, since a fader counts from 0.
  df::SetupFader(d, kGainFader, 60);
  df::SetupFader(d, kDryFader, 100);
  // The third bar runs from 0 to 80 for values from 20 to 100, so its position is the value less
  // 20.
  for (int i = 0; i < 5; ++i) ::SetScrollRange(::GetDlgItem(d, kRoomBars[i]), SB_CTL, 0, i == 2 ? 80 : 100, FALSE);
  listing_ = true;
  presets_.Show(false);
  listing_ = false;
  df::ShowPresetList(d, kPresetList, kDelete, presets_);
  df::Show(d, kCrossfade, false);
  const bool flagged =
      project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual && (project_->pi_Flags & rx::kPiWaveView) != 0;
  // The view of a wave gets no "Create copy" box.
  df::Show(d, kCreateCopy, !flagged);
  // The boxes are set even while hidden, because OnOK reads them back and RunConvolutionDialog
  // stores the result.
  CheckDlgButton(d, kCreateCopy, createCopy ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kCrossfade, crossfade ? BST_CHECKED : BST_UNCHECKED);
  FillResponseList();
  ShowValues();
  // Raised last, so that notices sent while the controls are set up change no settings.
  initialised_ = true;
  CenterWindow();
  return TRUE;
}

// What the processed project plays or shows: its own file and the results
// of its earlier edits are no response for it.
bool CDSP3::IsPartOfProcessed(const ProjektInfo* q) const {
  // A wave project needs no such test: FillResponseList leaves out the processed project itself by
  // comparing pointers.
  if (project_ == nullptr || project_->pi_Kind != rx::kProjektVirtual) return false;
  return rx::periphery::GetLinkedWaveProjekt(project_) == q || rx::IsProjektUsedByVip(project_, q) != 0;
}

// A project a file's view made for its edits (an effect or render result it
// plays in place of part of its file): the program's work, not a file the
// user opened.
bool CDSP3::IsViewEditResult(const ProjektInfo* q) {
  // Reads the program's project lists without testing SysBase, so a caller has to do that first,
  // as FillResponseList does.
  for (ProjektInfo* a = rx::ListFirstAs<ProjektInfo>(&rx::SysBase->sb_PLProjekts); a; a = rx::ListNextAs(a)) {
    // The file a view was opened for is played by it too, but remains a choice; only other waves
    // the view uses count as its results.
    if (IsFileView(a) && rx::periphery::GetLinkedWaveProjekt(a) != q && rx::IsProjektUsedByVip(a, q) != 0) return true;
  }
  return false;
}

// Builds the list anew with the remembered response, or a blank, in first place, and selects that
// entry. Pressing OK at once therefore repeats the last choice or reports that none was made.
void CDSP3::FillResponseList() {
  HWND combo = ::GetDlgItem(GetSafeHwnd(), kResponseList);
  if (combo == nullptr) return;
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  ConvolutionSettings& s = GetConvolutionSettings();
  std::vector<std::string> names;
  // The view of a file offers every other file but its own.
  ProjektInfo* own = IsFileView(project_) ? FileViewSpan(project_) : project_;
  ProjektInfo* remembered = OpenWaveNamed(s.impulseName);
  // The wave remembered from an earlier opening may be the very one processed now, and is then
  // dropped.
  if (remembered == project_ || remembered == own) remembered = nullptr;
  names.emplace_back(remembered != nullptr ? remembered->pi_Name : kBlank);
  if (rx::SysBase != nullptr) {
    for (ProjektInfo* q = rx::ListFirstAs<ProjektInfo>(&rx::SysBase->sb_Projekts); q; q = rx::ListNextAs(q)) {
      // The remembered wave already stands at the top and would appear twice. Waves whose names
      // start with "preview", the processed project's own material and the results of view edits
      // are left out.
      if (q->pi_Kind != rx::kProjektWave || q == project_ || q == own || q == remembered ||
          StartsWithPreview(q->pi_Name) || IsPartOfProcessed(q) || IsViewEditResult(q))
        continue;
      names.emplace_back(q->pi_Name);
    }
  }
  for (const std::string& n : names) ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  ::SendMessage(combo, CB_SETCURSEL, 0, 0);
}

// More than a query: it stores the list position and, on success, the name that the next opening
// puts first. Without a usable choice it shows a message and answers null.
ProjektInfo* CDSP3::ChosenResponse() {
  HWND d = GetSafeHwnd();
  const int at = static_cast<int>(::SendDlgItemMessage(d, kResponseList, CB_GETCURSEL, 0, 0));
  // CB_GETCURSEL answers -1 when nothing is selected, which is stored as position 0.
  GetConvolutionSettings().lastResponse = std::max(0, at);
  std::string name;
  if (at >= 0) {
    char text[260] = {};
    ::SendDlgItemMessage(d, kResponseList, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    name = text;
  }
  // The name is looked up again among the open projects, as the list holds texts and no pointers.
  ProjektInfo* r = OpenWaveNamed(name);
  if (r == nullptr || r == project_) {
    (void)rx::ShowMessageText(rx::ResString(kNoResponseTextId, kNoResponseText).c_str(), 0);
    return nullptr;
  }
  // snprintf cuts a name too long for the field and still terminates it.
  std::snprintf(GetConvolutionSettings().impulseName, sizeof GetConvolutionSettings().impulseName, "%s", r->pi_Name);
  return r;
}

void CDSP3::ShowValues() {
  HWND d = GetSafeHwnd();
  // The preset hooks can call this while the dialog has no window.
  if (d == nullptr) return;
  const ConvolutionSettings& s = GetConvolutionSettings();
  showing_ = true;
  df::SetEditInteger(d, kGainEdit, s.gain);
  df::SetEditInteger(d, kDryEdit, s.dryShare);
  // The gain is moved to a scale from 0: -5 dB is position 35.
  df::SetFader(d, kGainFader, s.gain + 40);
  df::SetFader(d, kDryFader, s.dryShare);
  for (int i = 0; i < 5; ++i) {
    df::SetEditInteger(d, kRoomEdits[i], s.room[i]);
    ::SetScrollPos(::GetDlgItem(d, kRoomBars[i]), SB_CTL, i == 2 ? s.room[i] - 20 : s.room[i], TRUE);
  }
  showing_ = false;
  CheckPreset();
}

// Unfinished or out-of-range text is ignored and the last good value stays; the complaint is left
// to ValidateEdits. Only the fader or bar follows, not the edit itself, so the text is not
// rewritten under the caret.
void CDSP3::EditChanged(int id) {
  int low = 0, high = 0;
  if (!EditBounds(id, &low, &high)) return;
  long v = 0;
  if (!df::WholeNumber(df::EditText(GetSafeHwnd(), id, 10), &v) || v < low || v > high) return;
  ConvolutionSettings& s = GetConvolutionSettings();
  HWND d = GetSafeHwnd();
  if (id == kGainEdit) {
    s.gain = static_cast<int16_t>(v);
    df::SetFader(d, kGainFader, s.gain + 40);
  } else if (id == kDryEdit) {
    s.dryShare = static_cast<int32_t>(v);
    df::SetFader(d, kDryFader, s.dryShare);
  } else {
    const int i = RoomIndex(id);
    if (i < 0) return;
    s.room[i] = static_cast<int32_t>(v);
    ::SetScrollPos(::GetDlgItem(d, kRoomBars[i]), SB_CTL, i == 2 ? s.room[i] - 20 : s.room[i], TRUE);
  }
  CheckPreset();
}

// The opposite way to EditChanged: the fader sets the value and the edit follows, with showing_ up
// so that its EN_CHANGE is not read back. An id other than the gain fader's is taken for the dry
// share, so callers pass just these two.
void CDSP3::FaderMoved(int id, int position) {
  ConvolutionSettings& s = GetConvolutionSettings();
  HWND d = GetSafeHwnd();
  showing_ = true;
  if (id == kGainFader) {
    // Position 35 gives 35 - 40 = -5 dB.
    s.gain = static_cast<int16_t>(std::clamp(position, 0, 60) - 40);
    df::SetEditInteger(d, kGainEdit, s.gain);
  } else {
    s.dryShare = std::clamp(position, 0, 100);
    df::SetEditInteger(d, kDryEdit, s.dryShare);
  }
  showing_ = false;
  CheckPreset();
}

void CDSP3::PresetClicked(int number) {
  for (const PresetRow& row : kPresetRows) {
    if (row.number != number) continue;
    ConvolutionSettings& s = GetConvolutionSettings();
    s.gain = static_cast<int16_t>(row.values[0]);
    s.dryShare = row.values[1];
    for (int i = 0; i < 5; ++i) s.room[i] = row.values[2 + i];
    // Holds only until ShowValues, whose CheckPreset works the active number out again from the
    // values.
    s.activePreset = number;
  }
  ShowValues();
}

// Derives the pressed button from the values, so that a preset entered by hand lights up and any
// change to one of its seven values puts it out. The row numbered 6, fifth in the table, is passed
// over.
void CDSP3::CheckPreset() {
  ConvolutionSettings& s = GetConvolutionSettings();
  int now[7];
  Values(s, now);
  // No row has number 0, so values that match none leave all six buttons up.
  s.activePreset = 0;
  for (const PresetRow& row : kPresetRows) {
    // The sixth row is never marked: its button only sets values.
    if (row.number != 6 && std::equal(std::begin(now), std::end(now), std::begin(row.values)))
      s.activePreset = row.number;
  }
  HWND d = GetSafeHwnd();
  for (int i = 0; i < 6; ++i)
    CheckDlgButton(d, kPresetButtons[i], kPresetRows[i].number == s.activePreset ? BST_CHECKED : BST_UNCHECKED);
}

// Covers the hidden room fields as well, with the same limits as typing.
bool CDSP3::ValidateEdits() {
  static constexpr int kEdits[] = {kGainEdit, kDryEdit, kRoom0Edit, kRoom1Edit, kRoom2Edit, kRoom3Edit, kRoom4Edit};
  return df::CheckWholeEdits(GetSafeHwnd(), kEdits, [this](int id, int* low, int* high) { (void)EditBounds(id, low, high); });
}

void CDSP3::Preview() {
  if (project_ == nullptr || !ValidateEdits()) return;
  ProjektInfo* r = ChosenResponse();
  if (r == nullptr) return;
  // Counts the presses that got as far as a start, whether or not sound followed. OnOK and
  // OnCancel just ask whether there was one.
  ++previews_;
  // A view previews the wave under its range.
  (void)PreviewOnWave(project_, [r](ProjektInfo* wave) { return rx::StartEffectPreview(wave, rx::kFxConvolution, r); });
}

LRESULT CDSP3::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (LRESULT face = 0; rx::PlainDialogFace(GetSafeHwnd(), msg, wParam, lParam, {}, face)) return face;
  // A vertical trackbar reports its moves as WM_VSCROLL with its window in lParam. The room scroll
  // bars send the same message and are passed on to the base class.
  if (initialised_ && msg == WM_VSCROLL && lParam != 0) {
    HWND bar = reinterpret_cast<HWND>(lParam);
    const int id = ::GetDlgCtrlID(bar);
    if (id == kGainFader || id == kDryFader) {
      FaderMoved(id, df::FaderPositionOf(bar));
      return 0;
    }
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

BOOL CDSP3::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  HWND d = GetSafeHwnd();
  // The shared routing sees each command first: typing, the preset list and its keys. What it
  // answers with kOwn is handled below.
  DialogCommandPrefix prefix = DialogCommandPrefix::Changes(initialised_, [this](int field) {
    if (!showing_) EditChanged(field);
  });
  prefix.presets = &presets_;
  prefix.listId = kPresetList;
  prefix.deleteId = kDelete;
  prefix.ownButtons = true;  // Save checks the fields first
  if (const CommandRoute route = RouteDialogCommand(d, wParam, prefix); route != CommandRoute::kOwn)
    return AnswerRoutedCommand(route, [&] { return rx::CBeautyDialog::OnCommand(wParam, lParam); });
  for (int i = 0; i < 6; ++i) {
    if (id == kPresetButtons[i]) {
      // Button i stands for row i, whose number is i + 2.
      PresetClicked(kPresetRows[i].number);
      return TRUE;
    }
  }
  switch (id) {
    case kPreview:
      Preview();
      return TRUE;
    case kLoad:
      presets_.OnLoadPreset();
      df::ShowPresetList(d, kPresetList, kDelete, presets_);
      return TRUE;
    case kSave:
      // The preset is written from the settings, which lack any typed text that was refused; Save
      // therefore waits until the fields are valid.
      if (!ValidateEdits()) return TRUE;
      presets_.OnSavePreset();
      df::ShowPresetList(d, kPresetList, kDelete, presets_);
      return TRUE;
    case kDelete:
      (void)presets_.OnDeletePreset();
      return TRUE;
    case kHelp:
      return TRUE;
    default:
      return rx::CBeautyDialog::OnCommand(wParam, lParam);
  }
}

void CDSP3::OnOK() {
  if (!ValidateEdits()) return;
  // A preview still playing ends before the range is processed.
  if (previews_ > 0) (void)rx::StopForEffectPreview();
  // The values typed last count even when OK is pressed from within an edit.
  for (int id : {static_cast<int>(kGainEdit), static_cast<int>(kDryEdit)}) EditChanged(id);
  HWND d = GetSafeHwnd();
  createCopy = IsDlgButtonChecked(d, kCreateCopy) == BST_CHECKED;
  crossfade = IsDlgButtonChecked(d, kCrossfade) == BST_CHECKED;
  // Null when nothing usable was chosen. The dialog closes all the same, and RunConvolutionDialog
  // then answers null without starting the effect.
  response_ = ChosenResponse();
  EndDialog(IDOK);
}

void CDSP3::OnCancel() {
  const int at = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kResponseList, CB_GETCURSEL, 0, 0));
  // The list position outlives a cancel: RunConvolutionDialog carries it over when it puts the
  // other settings back.
  GetConvolutionSettings().lastResponse = std::max(0, at);
  response_ = nullptr;
  if (previews_ > 0) (void)rx::StopForEffectPreview();
  rx::CBeautyDialog::OnCancel();
}

ProjektInfo* RunConvolutionDialog(ProjektInfo* project) {
  // Typing changes the shared settings at once, so what Cancel restores is copied before the
  // dialog opens.
  const ConvolutionSettings kept = GetConvolutionSettings();
  const bool wasOpened = g_opened;
  CDSP3 dialog(project);
  rx::FxOptionWords& words = rx::GetFxOptionWords();
  // The convolution owns one bit in each option word; the dialog sees it as a plain switch.
  dialog.createCopy = (words.undoFunctionFlags & kOptionBit) != 0;
  dialog.crossfade = (words.crossfade & kOptionBit) != 0;
  const INT_PTR answer = dialog.DoModal();
  // Two cases end here. Cancel restores the settings, while OK without a response keeps the values
  // entered; neither touches the option words.
  if (answer != IDOK || dialog.response() == nullptr) {
    if (answer != IDOK) {
      // Cancel: nothing the user set stays but the response list's place.
      ConvolutionSettings& s = GetConvolutionSettings();
      // Saved first, because the assignment that follows overwrites the whole block.
      const int32_t last = s.lastResponse;
      if (wasOpened) s = kept;
      else s = ConvolutionSettings{};
      s.lastResponse = last;
    }
    return nullptr;
  }
  // Changes the convolution's bit and leaves the others alone: 0x8001 switched off becomes 0x0001.
  auto put = [](uint32_t& word, bool on) { word = on ? (word | kOptionBit) : (word & ~kOptionBit); };
  put(words.undoFunctionFlags, dialog.createCopy);
  put(words.crossfade, dialog.crossfade);
  // The settings block stores this word in the program's ini.
  put(rx::GetWaveUndoSettings().undoFunctionFlags, dialog.createCopy);
  return dialog.response();
}

void InstallConvolutionDialog() {
  (void)rx::SetFxDialogStep(rx::kFxConvolution, [](ProjektInfo* project, int, int) {
    rx::FxDialogAnswer a;
    // The chosen response travels to the effect as its settings, and null there means that the
    // effect does not run.
    a.settings = RunConvolutionDialog(project);
    a.ok = a.settings != nullptr;
    return a;
  });
}

// A null step takes the dialog away from the convolution effect again.
void RemoveConvolutionDialog() { (void)rx::SetFxDialogStep(rx::kFxConvolution, nullptr); }
