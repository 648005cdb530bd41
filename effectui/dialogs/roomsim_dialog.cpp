/*
 * Runs the modal dialog of the room simulator and hands the chosen impulse response, with the room
 * settings, to the destructive effect run. The controls write straight into the program-wide
 * settings that S() returns, so RunRoomSimDialog copies settings, dialog state and preset memory
 * before opening and puts them back unless OK was pressed. Edits, faders, room buttons and preset
 * lists all change the same seven values; CheckPreset then finds the matching button and
 * SelectImpulseResponse works out the response's length and redraws the graph. The showing_ flag
 * keeps values written by the program from coming back as user input. Response projects loaded on
 * the way are noted in opened_ and closed after the dialog, except the chosen one.
 */
#include "effectui/dialogs/roomsim_dialog.h"
#include "effectui/dialogs/dialog_command_prefix.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/convolution/channel_pairs.h"
#include "effects/resample/effect_samples.h"
#include "effectui/dialogs/roomsim_graph.h"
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
#include "engine/periphery/waveview.h"
#include "engine/playback/object_positions.h"
#include "engine/playback/play_options.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/strings.h"
#include "engine/storage/filedialogs.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "guikit/controls/dialog_colours.h"
#include "guikit/framework/main_window_message.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"

using rx::ProjektInfo;
using roomsim::RoomValues;
namespace df = dialog_fields;
namespace fs = std::filesystem;

namespace {

constexpr int kNoResponseTextId = 208;
constexpr const char* kNoResponseText = "No impulse response selected!";
// A list entry with this text counts as no choice: the preset loaders leave the values alone and
// OpenWaveNamed finds no project for it.
constexpr const char* kBlank = " ";
// What the response list shows when there is nothing to fold with: no
// standard response in the preset folder and no wave project open.
constexpr const char* kNoResponseFound = "No impulse response found";
constexpr uint32_t kOptionBit = 0x4000;  // the simulator's bit of both option words
constexpr int kDestructiveContext = 1;
// The graph's picture in pixels and its plot inside (labels around it).
constexpr int kPictureWidth = 424, kPictureHeight = 194;
constexpr RECT kPlot{36, 20, 420, 188};

// The number is an identity, not an index: it runs from 2 to 7, and 0 in the dialog state means
// that no row matches. The values must stand in the order Seven writes them, because CheckPreset
// compares the two arrays place by place.
struct PresetRow {
  int number;
  int values[7];  // gain, dry share, diffuse, high, low, length, first reflections
};
// Row i belongs to button kPresetButtons[i], so rows and buttons must be reordered together. Row
// 3, for example, has number 5 and sits behind the button "Unchanged".
constexpr PresetRow kPresetRows[6] = {
    {2, {-5, 50, 40, 100, 100, 40, 80}}, {3, {5, 50, 0, 75, 75, 5, 100}},  {4, {15, 0, 40, 75, 75, 90, 70}},
    {5, {0, 50, 100, 100, 100, 100, 100}}, {6, {-8, 50, 90, 0, 0, 100, 50}}, {7, {-5, 50, 45, 100, 100, 100, 90}},
};

struct RoomField {
  int edit, fader, low, high;
  // Pointer to the setting behind the control, so that one loop can read and write all five fields
  // with s.*f.value.
  int32_t RoomSimSettings::*value;
};
// Gain and dry share are not in this table. Each place that loops over it handles those two
// separately, so a change to how values are shown or read has to be made for them as well.
constexpr RoomField kRoomFields[5] = {
    {CDSP5_GL::kReflectionsEdit, CDSP5_GL::kReflectionsFader, 0, 100, &RoomSimSettings::firstReflections},
    {CDSP5_GL::kDiffuseEdit, CDSP5_GL::kDiffuseFader, 0, 100, &RoomSimSettings::diffuseDamping},
    {CDSP5_GL::kLengthEdit, CDSP5_GL::kLengthFader, 5, 100, &RoomSimSettings::length},
    {CDSP5_GL::kHighEdit, CDSP5_GL::kHighFader, 0, 100, &RoomSimSettings::highDamping},
    {CDSP5_GL::kLowEdit, CDSP5_GL::kLowFader, 0, 100, &RoomSimSettings::lowDamping},
};

// Gives a reference, not a copy: whatever is written through it is at once the setting the preview
// and the effect run use.
RoomSimSettings& S() { return GetRoomSimSettings(); }

void Seven(const RoomSimSettings& s, int out[7]) {
  const int v[7] = {s.gain, s.dryShare, s.diffuseDamping, s.highDamping, s.lowDamping, s.length, s.firstReflections};
  std::copy(std::begin(v), std::end(v), out);
}

bool IEquals(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts to unsigned char are needed since tolower is undefined for negative values, which
  // letters beyond ASCII can have.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IStartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && IEquals(text.substr(0, prefix.size()), prefix);
}

bool IEndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && IEquals(text.substr(text.size() - suffix.size()), suffix);
}


// Finds an open wave project by its exact name, with upper and lower case distinct. The response
// list keeps names, not pointers, so this lookup is repeated whenever the project is needed; if
// two open projects share a name, the first in the system list is taken.
ProjektInfo* OpenWaveNamed(const std::string& name) {
  if (name.empty() || name == kBlank || name == kNoResponseFound || rx::SysBase == nullptr) return nullptr;
  for (ProjektInfo* q = rx::ListFirstAs<ProjektInfo>(&rx::SysBase->sb_Projekts); q; q = rx::ListNextAs(q))
    if (q->pi_Kind == rx::kProjektWave && name == q->pi_Name) return q;
  return nullptr;
}

// Where a response project's file lies: its folder and its name.
// A wave file opened for its samples carries the name of the project made
// of it (".HDP"): the file the user has is the wave beside it.
std::string ResponsePath(const ProjektInfo* r) {
  std::string folder = r->pi_Folder;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  const std::string own = folder + r->pi_Name;
  std::error_code ec;
  if (fs::is_regular_file(own, ec)) return own;
  // "Hall.HDP" becomes "Hall", then "Hall.wav" and its other spellings are tried. When none exists
  // the project's own path is the answer, so the result may name a file that is not there.
  const std::string stem = fs::path(own).replace_extension().string();
  for (const char* extension : {".wav", ".WAV", ".Wav"})
    if (fs::is_regular_file(stem + extension, ec)) return stem + extension;
  return own;
}

// An open wave project of that path, else the file loaded as a response.
ProjektInfo* OpenResponseFile(const std::string& path, bool report, bool* loaded) {
  *loaded = false;
  // A path of "0" stands for no response, in the same sense as in LoadPresetImpulseResponse.
  if (path.empty() || path == "0") return nullptr;
  // A project that is already open comes back with *loaded still false. The caller then does not
  // put it into opened_, so it is not closed when the dialog ends.
  if (ProjektInfo* open = rx::FindProjekt(nullptr, 1, 0, path.c_str())) return open;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return nullptr;
  ProjektInfo* r = LoadEffectSampleFile(path, nullptr, report, 0, kEffectSampleTemporary);
  *loaded = r != nullptr;
  return r;
}

std::string Title(const std::string& path) { return fs::path(path).stem().string(); }

// True only for files directly in the preset folder; one in a subfolder counts as outside.
// weakly_canonical resolves links and ".." and also accepts paths that do not exist. Slashes at
// the end are dropped because the folder is written with one and parent_path gives none.
bool InPresetFolder(const std::string& path) {
  auto plain = [](const fs::path& p) {
    std::error_code ec;
    std::string s = fs::weakly_canonical(p, ec).string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  const std::string folder = plain(roomsim::PresetFolder());
  return !folder.empty() && plain(fs::path(path).parent_path()) == folder;
}

// The first opening after program start: the room of preset 5 (the
// response unchanged) with the standard response.
void PrepareFirstOpening() {
  RoomSimDialogState& st = GetRoomSimDialogState();
  // Both RunRoomSimDialog and OnInitDialog call this; the flag makes the second call do nothing.
  // After the first opening the settings therefore survive from one dialog to the next.
  if (st.opened) return;
  S() = RoomSimSettings{};
  st.presetNumber = 5;
  st.responseIndex = 0;
  st.surroundReverb = false;
  // Taken after the reset above, so that "Not saved parameters" has valid values to bring back
  // before there has been an OK.
  st.atOk = roomsim::ValuesOf(S());
  roomsim::ForgetGraphInputs();
  st.opened = true;
}

rx::ui::dlg::DialogTemplate RoomSimTemplate() {
  using namespace resample_dialog;
  using I = CDSP5_GL;
  rx::ui::dlg::DialogTemplate t = Frame("Acoustics simulator", 446, 276);
  constexpr DWORD vfader = TBS_VERT | TBS_NOTICKS | WS_TABSTOP;
  // Without WS_VISIBLE a control still exists and can be reached by its id. The hidden crossfade
  // box relies on this: OnInitDialog sets it and OnOK reads it back, so the option passes through
  // the dialog unchanged.
  auto hidden = [](rx::ui::dlg::DialogItem i) {
    i.style &= ~WS_VISIBLE;
    return i;
  };
  auto preset = [](int id, const char* text, short y) {
    // BS_CHECKBOX does not change its mark on a click, unlike the automatic kind. The mark is set
    // by ShowButtons alone, from the settings, and so cannot drift away from them.
    return Item("Button", id, text, 298, y, 74, 13, BS_CHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
  };
  auto pushLike = [](int id, const char* text, short x, short y, short cx) {
    return Item("Button", id, text, x, y, cx, 12, BS_CHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
  };
  struct Column {
    const char* label;
    int fader, edit;
  };
  const Column columns[7] = {{"Dry %", I::kDryFader, I::kDryEdit},
                             {"Gain dB", I::kGainFader, I::kGainEdit},
                             {"Early refl.", I::kReflectionsFader, I::kReflectionsEdit},
                             {"Diffusion", I::kDiffuseFader, I::kDiffuseEdit},
                             {"Length %", I::kLengthFader, I::kLengthEdit},
                             {"Highs", I::kHighFader, I::kHighEdit},
                             {"Lows", I::kLowFader, I::kLowEdit}};
  t.items = {
      Label(1000, "Room type", 10, 8, 48), ListBox(I::kRoomTypes, 60, 8, 150),
      PushButton(I::kLoadRoom, "Load", 214, 7, 36), PushButton(I::kSaveRoom, "Save", 252, 7, 36),
      PushButton(I::kDeleteRoom, "Delete", 290, 7, 36),
      Label(1001, "Response", 10, 24, 48), ListBox(I::kResponseList, 60, 24, 150),
      PushButton(I::kLoadResponse, "File...", 214, 23, 36),
      Label(1002, "Parameters", 10, 40, 48), ListBox(I::kParameterPresets, 60, 40, 150),
      PushButton(I::kLoadParameters, "Load", 214, 39, 36), PushButton(I::kSaveParameters, "Save", 252, 39, 36),
      PushButton(I::kDeleteParameters, "Delete", 290, 39, 36),
      Item("Static", I::kGraph, "", 8, 58, 284, 120, SS_BITMAP),
      Label(1003, "Rooms", 298, 58, 74),
      preset(I::kPresetButtons[0], "Small room", 70), preset(I::kPresetButtons[1], "Bathroom", 84),
      preset(I::kPresetButtons[2], "Cathedral", 98), preset(I::kPresetButtons[3], "Unchanged", 112),
      preset(I::kPresetButtons[4], "Dull hall", 126), preset(I::kPresetButtons[5], "Concert hall", 140),
      pushLike(I::kLinear, "dB lin", 298, 158, 36), pushLike(I::kLogarithmic, "dB log", 336, 158, 36),
      pushLike(I::kNormalQuality, "Normal", 298, 172, 36), pushLike(I::kHighQuality, "High", 336, 172, 36),
      hidden(pushLike(I::kLowQuality, "Low", 336, 172, 36)),
      PushButton(I::kPreview, "&Preview", 380, 7, 60), DefaultButton(IDOK, "&OK", 380, 23, 60),
      PushButton(IDCANCEL, "&Cancel", 380, 39, 60), PushButton(I::kHelp, "&Help", 380, 55, 60),
      PushButton(I::kPlayResponse, "Play response", 380, 77, 60),
      PushButton(I::kPlayOriginal, "Play original", 380, 93, 60),
      CheckBox(I::kFrontReverb, "Front reverb", 380, 117, 62),
      CheckBox(I::kSurroundReverb, "Surround reverb", 380, 131, 64),
      CheckBox(I::kCreateCopy, "Create copy", 380, 145, 62),
      hidden(CheckBox(I::kCrossfade, "Crossfade", 380, 159, 62)),
  };
  // Columns are 40 units apart: column 2 starts at x = 92, with its label at 88, its fader at 98
  // and its edit at 92.
  for (int c = 0; c < 7; ++c) {
    const short x = static_cast<short>(12 + c * 40);
    t.items.push_back(Label(1010 + c, columns[c].label, x - 4, 188, 40));
    t.items.push_back(Item("msctls_trackbar32", columns[c].fader, "", x + 6, 200, 20, 54, vfader));
    t.items.push_back(EditBox(columns[c].edit, x, 256, 30));
  }
  t.items.push_back(Item("Button", 850, "Room and response", 4, 0, 328, 56, BS_GROUPBOX));
  t.items.push_back(Item("Button", 844, "Levels and room", 4, 180, 290, 92, BS_GROUPBOX));
  return t;
}

}  // namespace

RoomSimLastRun& GetRoomSimLastRun() {
  static RoomSimLastRun run;
  return run;
}

RoomSimDialogState& GetRoomSimDialogState() {
  static RoomSimDialogState state;
  return state;
}

bool IsSurroundImpulseResponse(const std::string& name) {
  // The suffix is looked for after the folder and the extension have been cut off, and without
  // regard to case.
  const std::string title = Title(name);
  return IEndsWith(title, rx::kRearSurroundSuffix) || IEndsWith(title, rx::kFrontSurroundSuffix);
}

// The one source of the allowed ranges for typing and for ValidateEdits: 0 to 100, except gain
// with -40 to 20 and length with 5 to 100. An id that is none of the seven edits gives false and
// leaves the outputs untouched. Either output may be null. The fader ranges in OnInitDialog and
// the clamps in FaderMoved must agree with it.
bool CDSP5_GL::EditBounds(int id, int* low, int* high) {
  int l = 0, h = 100;
  switch (id) {
    case kGainEdit: l = -40, h = 20; break;
    case kLengthEdit: l = 5; break;
    case kDryEdit: case kReflectionsEdit: case kDiffuseEdit: case kHighEdit: case kLowEdit: break;
    default: return false;
  }
  if (low) *low = l;
  if (high) *high = h;
  return true;
}

CDSP5_GL::CDSP5_GL(ProjektInfo* project) : rx::CBeautyDialog(kTemplateId, nullptr, rx::BDF_PROGRAM_DEFAULT), project_(project) {
  InitModalIndirect(RoomSimTemplate(), nullptr);
}

CDSP5_GL::~CDSP5_GL() {
  // STM_SETIMAGE only lends the bitmap to the static control, so the dialog has to delete it.
  if (graph_ != nullptr) ::DeleteObject(graph_);
  roomsim::FreeRoomSimGraph();
}

BOOL CDSP5_GL::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  rx::SetEffectDialogCaption(d, kDestructiveContext, -1, nullptr);
  rx::ProcessRunFlag.store(1);
  PrepareFirstOpening();
  RoomSimDialogState& st = GetRoomSimDialogState();
  st.surroundAvailable = false;
  // Faders start at 0, so ranges that do not are shifted: gain -40 to 20 becomes 0 to 60, and
  // length 5 to 100 becomes 0 to 95.
  df::SetupFader(d, kDryFader, 100);
  df::SetupFader(d, kGainFader, 60);
  for (const RoomField& f : kRoomFields) df::SetupFader(d, f.fader, f.edit == kLengthEdit ? 95 : 100);
  // The graph's picture takes the placeholder's place at its own size.
  if (HWND place = ::GetDlgItem(d, kGraph)) {
    ::SetWindowPos(place, nullptr, 0, 0, kPictureWidth, kPictureHeight, SWP_NOMOVE | SWP_NOZORDER);
  }
  roomsim::InitRoomSimGraph(kPlot, rx::GetDialogColours().background);
  roomsim::ForgetGraphInputs();
  // A new opening has no preview to play again.
  GetRoomSimLastRun().valid = false;
  // Filling the lists also loads the selected presets, which write into the edits. The flag is
  // held across the whole step so that these writes are not read as typing.
  showing_ = true;
  FillLists();
  showing_ = false;
  df::Show(d, kCrossfade, false);
  const bool flagged =
      project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual && (project_->pi_Flags & rx::kPiWaveView) != 0;
  df::Show(d, kCreateCopy, !flagged);
  CheckDlgButton(d, kCreateCopy, createCopy ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kCrossfade, crossfade ? BST_CHECKED : BST_UNCHECKED);
  // The front reverb starts checked at each opening, whereas the surround reverb comes back as it
  // was last left.
  CheckDlgButton(d, kFrontReverb, BST_CHECKED);
  CheckDlgButton(d, kSurroundReverb, st.surroundReverb ? BST_CHECKED : BST_UNCHECKED);
  ShowValues();
  CheckPreset();
  roomsim::ForgetGraphInputs();
  SelectImpulseResponse();
  // Set only when the controls show the settings. Until then WindowProc passes fader messages on
  // to the base class, so setting up the controls cannot overwrite the settings.
  initialised_ = true;
  CenterWindow();
  return TRUE;
}

// ---- lists ---------------------------------------------------------------------------

void CDSP5_GL::ShowList(int id, const std::vector<Entry>& entries, int selected) {
  HWND combo = ::GetDlgItem(GetSafeHwnd(), id);
  if (combo == nullptr) return;
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  // Entries must keep the same positions in the combo box as in the vector, because the preset
  // loaders and DeletePreset use the selected position as an index into it.
  for (const Entry& e : entries) ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
  ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

int CDSP5_GL::Selected(int id) const {
  // CB_GETCURSEL answers -1 when nothing is selected; callers either test for a negative value or
  // raise it to 0.
  return static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), id, CB_GETCURSEL, 0, 0));
}

std::string CDSP5_GL::SelectedText(int id) const {
  const int at = Selected(id);
  if (at < 0) return "";
  char text[300] = {};
  ::SendDlgItemMessage(GetSafeHwnd(), id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
  return text;
}

void CDSP5_GL::FillLists() {
  HWND d = GetSafeHwnd();
  // The responses have to be listed before the presets, since loading a room preset selects its
  // response in this list.
  FillResponseList();
  FillPresetLists();
  // Values changed at the last OK are no preset: the lists say so.
  roomsim::PresetMemory& m = roomsim::GetPresetMemory();
  if (m.roomChanged) {
    ::SendDlgItemMessage(d, kRoomTypes, CB_SETCURSEL, 0, 0);
    df::Enable(d, kDeleteRoom, false);
  }
  if (m.parameterChanged) {
    ::SendDlgItemMessage(d, kParameterPresets, CB_SETCURSEL, 0, 0);
    df::Enable(d, kDeleteParameters, false);
  }
  // The flags serve one opening only. They have by now kept FillPresetLists from loading presets
  // over the values of the last OK; OnOK works them out anew.
  m.roomChanged = m.parameterChanged = false;
}

// Builds both preset lists from the files in the preset folder. Entry 0 is "not saved" and has an
// empty title; in all the entries made from files the title is the file name without its
// extension, from which the path is built again later, while the text is what the user reads.
void CDSP5_GL::FillPresetLists() {
  HWND d = GetSafeHwnd();
  roomsim::PresetMemory& m = roomsim::GetPresetMemory();
  const std::string folder = roomsim::PresetFolder();
  const std::string notSaved = rx::ResString(roomsim::kNotSavedTextId, roomsim::kNotSavedText);
  auto files = [&folder](const char* extension) {
    std::vector<std::string> paths;
    std::error_code ec;
    // With an error code a missing or unreadable folder gives an empty list instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.is_regular_file(ec) && IEquals(e.path().extension().string(), extension)) paths.push_back(e.path().string());
    // A directory is read in no set order. Sorting keeps the remembered index pointing at the same
    // preset as long as the files stay the same.
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  rooms_ = {{notSaved, ""}};
  for (const std::string& path : files(".rms")) {
    const std::string title = Title(path);
    const std::string shown = rx::GetTranslatedPresetName(path, title, true);
    if (shown.empty()) continue;
    // Two files whose translated names are equal would look the same in the list, so only the
    // first is kept.
    if (std::none_of(rooms_.begin(), rooms_.end(), [&](const Entry& e) { return e.text == shown; }))
      rooms_.push_back({shown, title});
  }
  parameters_ = {{notSaved, ""}};
  for (const std::string& path : files(".rsp")) parameters_.push_back({Title(path), Title(path)});
  // Files may have gone since the index was stored: index 5 in a list of three entries becomes 2.
  m.roomIndex = std::clamp(m.roomIndex, 0, static_cast<int>(rooms_.size()) - 1);
  m.parameterIndex = std::clamp(m.parameterIndex, 0, static_cast<int>(parameters_.size()) - 1);
  ShowList(kRoomTypes, rooms_, m.roomIndex);
  ShowList(kParameterPresets, parameters_, m.parameterIndex);
  df::Enable(d, kDeleteRoom, m.roomIndex >= 1);
  df::Enable(d, kDeleteParameters, m.parameterIndex >= 1);
  // Both lists must be filled and selected before this, as the loaders read the selection. The
  // parameter preset is loaded second, so the values it sets replace those of the room.
  if (!m.roomChanged) LoadRoomTypePreset();
  if (!m.parameterChanged) LoadRoomParameterPreset();
}

// Decides which open projects may be folded with the processed one. Only wave projects qualify,
// and neither the project itself nor one whose name begins with "preview", in any case, is
// accepted.
bool CDSP5_GL::IsCandidate(const ProjektInfo* q) const {
  if (q == nullptr || q->pi_Kind != rx::kProjektWave || q == project_) return false;
  if (IStartsWith(q->pi_Name, "preview")) return false;
  // What the processed project itself plays is no response for it.
  if (project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual &&
      (rx::periphery::GetLinkedWaveProjekt(project_) == q || rx::IsProjektUsedByVip(project_, q) != 0))
    return false;
  return true;
}

void CDSP5_GL::AddResponse(ProjektInfo* r) {
  if (r == nullptr) return;
  // The name is the key: a project offered twice, for instance as the last choice and again by the
  // passes in FillResponseList, appears once. The vector and the combo box grow together, so their
  // positions stay equal.
  if (std::find(responses_.begin(), responses_.end(), std::string(r->pi_Name)) != responses_.end()) return;
  responses_.emplace_back(r->pi_Name);
  ::SendDlgItemMessage(GetSafeHwnd(), kResponseList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r->pi_Name));
}

// A name that is not in the list leaves the selection as it is. CB_SETCURSEL sends no selection
// notice to the dialog, so callers must call SelectImpulseResponse themselves to bring current_
// and the graph up to date.
void CDSP5_GL::SelectResponse(const std::string& name) {
  for (size_t i = 0; i < responses_.size(); ++i)
    if (responses_[i] == name) ::SendDlgItemMessage(GetSafeHwnd(), kResponseList, CB_SETCURSEL, i, 0);
}

// The order of the list is the order of adding: the standard response, the one chosen last, open
// waves whose names begin with "rev_", then the other open waves. As the first entry gets
// selected, this order also decides the default.
void CDSP5_GL::FillResponseList() {
  HWND d = GetSafeHwnd();
  ::SendDlgItemMessage(d, kResponseList, CB_RESETCONTENT, 0, 0);
  responses_.clear();
  RoomSimDialogState& st = GetRoomSimDialogState();
  // The standard response of the preset folder, loaded when not open.
  const std::string standard = roomsim::PresetFolder() + roomsim::kStandardResponse;
  bool loaded = false;
  if (ProjektInfo* r = OpenResponseFile(standard, false, &loaded)) {
    // Noted even if the candidate test below turns it down; otherwise the project loaded here
    // would stay open after the dialog.
    if (loaded) opened_.push_back(r);
    if (IsCandidate(r)) AddResponse(r);
  }
  if (rx::SysBase != nullptr) {
    AddResponse(IsCandidate(OpenWaveNamed(st.impulseName)) ? OpenWaveNamed(st.impulseName) : nullptr);
    for (int pass = 0; pass < 2; ++pass) {
      for (ProjektInfo* q = rx::ListFirstAs<ProjektInfo>(&rx::SysBase->sb_Projekts); q; q = rx::ListNextAs(q)) {
        if (!IsCandidate(q)) continue;
        // In pass 0 the test holds for names with the prefix, in pass 1 for those without, so each
        // candidate is offered in exactly one pass.
        if ((pass == 0) == IStartsWith(q->pi_Name, "rev_")) AddResponse(q);
      }
    }
  }
  // The placeholder keeps the list from being empty, which responses_.front() below depends on.
  // OpenWaveNamed refuses this text, so it is never taken for a project.
  if (responses_.empty()) {
    responses_.emplace_back(kNoResponseFound);
    ::SendDlgItemMessage(d, kResponseList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNoResponseFound));
  }
  ::SendDlgItemMessage(d, kResponseList, CB_SETCURSEL, 0, 0);
  // "Not saved parameters" brings back the response of the last OK while
  // it is still open; else the first of the list.
  if (std::find(responses_.begin(), responses_.end(), st.responseAtOk) == responses_.end())
    st.responseAtOk = responses_.front();
}

// Gives the selected response for a preview or for OK and remembers its name for the next opening.
// Without a usable one it shows a message and returns null. Preview then stops; OnOK still closes
// the dialog, and RunRoomSimDialog returns null, so no effect is run.
ProjektInfo* CDSP5_GL::ChosenResponse() {
  const std::string name = SelectedText(kResponseList);
  ProjektInfo* r = name == "Preview" ? nullptr : OpenWaveNamed(name);
  if (r == nullptr || r == project_) {
    (void)rx::ShowMessageText(rx::ResString(kNoResponseTextId, kNoResponseText).c_str(), 0);
    return nullptr;
  }
  GetRoomSimDialogState().impulseName = r->pi_Name;
  return r;
}

// Brings everything that depends on the selected response up to date: current_, the surround
// boxes, the response length, the taps and the graph. It reads the combo box, so the selection
// must be set before the call, and it must run again after the length value has changed.
void CDSP5_GL::SelectImpulseResponse() {
  HWND d = GetSafeHwnd();
  RoomSimDialogState& st = GetRoomSimDialogState();
  const std::string name = SelectedText(kResponseList);
  current_ = OpenWaveNamed(name);
  if (current_ != nullptr) st.impulseName = name;
  // Surround needs both a response whose name ends in one of the surround suffixes and a virtual
  // project; with anything else the two reverb boxes are disabled.
  st.surroundAvailable =
      current_ != nullptr && IsSurroundImpulseResponse(name) && project_ != nullptr && project_->pi_Kind == rx::kProjektVirtual;
  df::Enable(d, kSurroundReverb, st.surroundAvailable);
  df::Enable(d, kFrontReverb, st.surroundAvailable);
  // R and T of the response, as the engine will take them.
  RoomSimSettings& s = S();
  const rx::SampleInfo* first = current_ != nullptr ? rx::ListFirstAs<rx::SampleInfo>(&current_->pi_Samples) : nullptr;
  // The first track alone gives the length. No response, or one without tracks, gives 0 frames and
  // therefore 0 taps.
  s.responseLength = std::min(first != nullptr ? rx::conv::TrackFrames(first) : 0, rx::conv::kRoomSimMaxResponse);
  // The length setting is a percentage of the response: 40 with 48000 frames gives 19200 taps. The
  // clamp keeps the share within 1 to 100 whatever the setting holds.
  s.taps = static_cast<int64_t>(static_cast<double>(std::clamp(s.length, 1, 100)) * static_cast<double>(s.responseLength) * 0.01);
  // This runs on each step of most faders, so the picture is drawn again only when something it
  // depends on has changed.
  if (roomsim::GraphInputsChanged(s, current_)) RedrawGraph();
}

void CDSP5_GL::RedrawGraph() {
  HWND d = GetSafeHwnd();
  HWND place = d != nullptr ? ::GetDlgItem(d, kGraph) : nullptr;
  if (place == nullptr) return;
  HDC screen = ::GetDC(d);
  if (screen == nullptr) return;
  // Made once and drawn over from then on. It has to be compatible with the screen's DC: a new
  // memory DC holds a monochrome bitmap, and one made from it would have no colours.
  if (graph_ == nullptr) graph_ = ::CreateCompatibleBitmap(screen, kPictureWidth, kPictureHeight);
  HDC dc = ::CreateCompatibleDC(screen);
  // The former bitmap is selected again before the DC is deleted, which frees graph_ for the
  // static control; a bitmap can be selected into only one DC at a time.
  HGDIOBJ old = ::SelectObject(dc, graph_);
  roomsim::DrawRoomSimGraph(dc, current_, S());
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(d, screen);
  ::SendMessage(place, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(graph_));
}

// ---- values --------------------------------------------------------------------------

void CDSP5_GL::ShowValues() {
  HWND d = GetSafeHwnd();
  if (d == nullptr) return;
  const RoomSimSettings& s = S();
  // The former state is put back rather than false, because this also runs inside OnInitDialog's
  // longer showing_ phase and must not end it early.
  const bool was = showing_;
  showing_ = true;
  df::SetEditInteger(d, kGainEdit, s.gain);
  // The gain fader is shifted by 40: -5 dB is position 35.
  df::SetFader(d, kGainFader, s.gain + 40);
  df::SetEditInteger(d, kDryEdit, s.dryShare);
  df::SetFader(d, kDryFader, s.dryShare);
  for (const RoomField& f : kRoomFields) {
    df::SetEditInteger(d, f.edit, s.*f.value);
    df::SetFader(d, f.fader, f.edit == kLengthEdit ? s.*f.value - 5 : s.*f.value);
  }
  showing_ = was;
  ShowButtons();
}

void CDSP5_GL::ShowButtons() {
  HWND d = GetSafeHwnd();
  const RoomSimSettings& s = S();
  // Number 6 marks no button, although PresetClicked does store it.
  const int number = GetRoomSimDialogState().presetNumber;
  for (int i = 0; i < 6; ++i)
    CheckDlgButton(d, kPresetButtons[i], kPresetRows[i].number == number && number != 6 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kLinear, s.levelDisplay == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kLogarithmic, s.levelDisplay == 2 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kNormalQuality, s.quality == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, kHighQuality, s.quality == 2 ? BST_CHECKED : BST_UNCHECKED);
}

// Takes over a typed value as soon as it is a whole number in range, and moves the fader with it.
// Other text is ignored and the last good value stays: on the way to a length of 40, the "4" is
// below 5 and skipped, then "40" is taken. ValidateEdits deals with text that is still wrong at
// the end.
void CDSP5_GL::EditChanged(int id) {
  int low = 0, high = 0;
  if (!EditBounds(id, &low, &high)) return;
  long v = 0;
  if (!df::WholeNumber(df::EditText(GetSafeHwnd(), id, 10), &v) || v < low || v > high) return;
  HWND d = GetSafeHwnd();
  RoomSimSettings& s = S();
  if (id == kGainEdit) {
    s.gain = static_cast<int16_t>(v);
    df::SetFader(d, kGainFader, s.gain + 40);
    CheckPreset();
    // Gain has no part in the response length or the taps, so the way ends here; the other fields
    // go on to SelectImpulseResponse.
    return;
  }
  if (id == kDryEdit) {
    s.dryShare = static_cast<int32_t>(v);
    df::SetFader(d, kDryFader, s.dryShare);
  }
  for (const RoomField& f : kRoomFields) {
    if (f.edit != id) continue;
    s.*f.value = static_cast<int32_t>(v);
    df::SetFader(d, f.fader, id == kLengthEdit ? s.*f.value - 5 : s.*f.value);
  }
  CheckPreset();
  SelectImpulseResponse();
}

void CDSP5_GL::FaderMoved(int id, int position) {
  HWND d = GetSafeHwnd();
  RoomSimSettings& s = S();
  // Writing the edit below makes it report a change. With the flag set, OnCommand does not pass
  // this to EditChanged, which would set the fader again while the user drags it.
  showing_ = true;
  if (id == kGainFader) {
    s.gain = static_cast<int16_t>(std::clamp(position, 0, 60) - 40);
    df::SetEditInteger(d, kGainEdit, s.gain);
  } else if (id == kDryFader) {
    s.dryShare = std::clamp(position, 0, 100);
    df::SetEditInteger(d, kDryEdit, s.dryShare);
  }
  for (const RoomField& f : kRoomFields) {
    if (f.fader != id) continue;
    // The length fader begins at 5 percent: position 35 is a length of 40, and the top position 95
    // is 100.
    s.*f.value = f.edit == kLengthEdit ? std::clamp(position, 0, 95) + 5 : std::clamp(position, 0, 100);
    df::SetEditInteger(d, f.edit, s.*f.value);
  }
  showing_ = false;
  CheckPreset();
  SelectImpulseResponse();
}

void CDSP5_GL::PresetClicked(int number) {
  for (const PresetRow& row : kPresetRows) {
    if (row.number != number) continue;
    RoomSimSettings& s = S();
    s.gain = static_cast<int16_t>(row.values[0]);
    s.dryShare = row.values[1];
    s.diffuseDamping = row.values[2];
    s.highDamping = row.values[3];
    s.lowDamping = row.values[4];
    s.length = row.values[5];
    s.firstReflections = row.values[6];
    // Must be stored before ShowValues, which ends in ShowButtons and marks the button from this
    // number. Quality and level display are not part of a row and stay as they are.
    GetRoomSimDialogState().presetNumber = number;
  }
  ShowValues();
  SelectImpulseResponse();
}

// Finds the room whose seven values all equal the current ones. From preset 5, moving the gain
// from 0 to 1 is enough to give number 0 and clear the mark; moving it back marks the button
// again.
void CDSP5_GL::CheckPreset() {
  int now[7];
  Seven(S(), now);
  int& number = GetRoomSimDialogState().presetNumber;
  number = 0;
  for (const PresetRow& row : kPresetRows) {
    // The sixth row is never marked: its button only sets values.
    if (row.number != 6 && std::equal(std::begin(now), std::end(now), std::begin(row.values))) number = row.number;
  }
  ShowButtons();
}

// Needed before the settings are used or saved: EditChanged skips text it cannot accept, so an
// edit may show something that is not in the settings. OK, the preview and saving a preset stop
// when this gives false.
bool CDSP5_GL::ValidateEdits() {
  static constexpr int kEdits[] = {kGainEdit, kDryEdit, kDiffuseEdit, kReflectionsEdit, kLengthEdit, kHighEdit, kLowEdit};
  return df::CheckWholeEdits(GetSafeHwnd(), kEdits, [this](int id, int* low, int* high) { (void)EditBounds(id, low, high); });
}

// ---- listening -----------------------------------------------------------------------

void CDSP5_GL::Preview() {
  if (project_ == nullptr) return;
  // Only playback started by another button is stopped here; pressing the same button again leaves
  // it to the calls further down.
  if (last_ != Action::kPreview) (void)rx::StopPlayback(17);
  last_ = Action::kPreview;
  RoomSimLastRun& run = GetRoomSimLastRun();
  RoomSimDialogState& st = GetRoomSimDialogState();
  if (!ValidateEdits()) {
    // What the last run was made with comes back.
    if (run.valid) {
      // Begins with the current values and replaces just the seven of the room, so that the level
      // display stays as the user has set it.
      RoomValues v = roomsim::ValuesOf(S());
      v.gain = run.values.gain;
      v.dryShare = run.values.dryShare;
      v.diffuseDamping = run.values.diffuseDamping;
      v.highDamping = run.values.highDamping;
      v.lowDamping = run.values.lowDamping;
      v.length = run.values.length;
      v.firstReflections = run.values.firstReflections;
      roomsim::PutValues(v, &S());
      ShowValues();
      SelectImpulseResponse();
    }
    return;
  }
  st.responseIndex = std::max(0, Selected(kResponseList));
  const std::string name = SelectedText(kResponseList);
  // If values, preset number, response and list position are those of the last run and its preview
  // project still exists, that project is played again and the effect need not be computed a
  // second time. A new input that changes the sound has to be added to this comparison.
  if (run.valid && run.values == roomsim::ValuesOf(S()) && run.presetNumber == st.presetNumber &&
      run.response == OpenWaveNamed(name) && run.responseIndex == st.responseIndex && rx::GetPreviewProjekt() != nullptr) {
    (void)rx::StartPreviewProjektPlay();
    return;
  }
  ProjektInfo* r = ChosenResponse();
  if (r == nullptr) return;
  // Recorded before the start; if nothing plays afterwards, the entry is made invalid below, so
  // the next press computes again.
  run = RoomSimLastRun{true, roomsim::ValuesOf(S()), st.presetNumber, r, st.responseIndex};
  // Static, so that the address handed on stays good after this function has returned.
  static rx::SurroundRoomSettings hand;
  hand.impulse = r;
  hand.engineSettings = &S();
  const int played = PreviewOnWave(project_, [](ProjektInfo* wave) { return rx::StartEffectPreview(wave, rx::kFxRoomSim, &hand); });
  if (played == 0 && rx::Playback().playing.load() == 0) run.valid = false;
}

void CDSP5_GL::Play(Action action) {
  if (last_ != action) (void)rx::StopPlayback(17);
  last_ = action;
  if (action == Action::kPlayResponse) {
    // When the list names no open project, nothing is played and no message appears.
    if (ProjektInfo* r = OpenWaveNamed(SelectedText(kResponseList))) (void)rx::PlayFromDialog(r, 1, 0);
    return;
  }
  ProjektInfo* p = project_;
  // In a virtual project that is no file view, the selected object is the original: its own wave
  // is played within the object's range. Without a selected object the project itself is played.
  if (p != nullptr && p->pi_Kind == rx::kProjektVirtual && !IsFileView(p)) {
    int32_t track = 0;
    if (rx::PlayListEntry* o = rx::FindSelectedTrackObject(p, &track, 0)) {
      rx::SetPreviewRangeFromObject(o->ple_PI, o, p);
      p = o->ple_PI;
    }
  }
  if (p != nullptr) (void)rx::PlayFromDialog(p, 0, 0);
}

// ---- presets -------------------------------------------------------------------------

void CDSP5_GL::RepaintIfChanged(const RoomValues& before, const ProjektInfo* response) {
  ShowValues();
  // Callers must copy the values and current_ before they load anything. The comparison then shows
  // whether the load changed something, and the response is worked out again only in that case.
  if (!(before == roomsim::ValuesOf(S())) || response != current_) SelectImpulseResponse();
}

// Loads the entry selected in the room list: a preset file from elsewhere, the values of the last
// OK, or a preset of the folder. The values go into S(), and a copy goes into roomLoaded when they
// came from a file, so that OnOK can tell whether the user has changed them since.
void CDSP5_GL::LoadRoomTypePreset() {
  HWND d = GetSafeHwnd();
  roomsim::PresetMemory& m = roomsim::GetPresetMemory();
  RoomSimDialogState& st = GetRoomSimDialogState();
  int at = Selected(kRoomTypes);
  // With nothing selected, the first real preset is tried; the next line leaves if the list has
  // none.
  if (at < 0) at = 1;
  if (at >= static_cast<int>(rooms_.size())) return;
  m.roomIndex = at;
  const RoomValues before = roomsim::ValuesOf(S());
  const ProjektInfo* response = current_;
  const Entry& e = rooms_[static_cast<size_t>(at)];
  if (e.text == kBlank) return;
  // This test must come before the one for an empty title, because the entry for a file outside
  // the folder has an empty title too.
  if (e.text == rx::ResString(roomsim::kOutsideTextId, roomsim::kOutsideText)) {
    df::Enable(d, kDeleteRoom, false);
    m.roomIndex = 0;
    roomsim::ReadRoomPresetKeys(m.outsidePath, &S());
    m.roomLoaded = roomsim::ValuesOf(S());
    LoadPresetImpulseResponse(m.outsidePath);
  } else if (e.title.empty()) {
    // "Not saved parameters": the values and the response of the last OK.
    df::Enable(d, kDeleteRoom, false);
    roomsim::PutValues(st.atOk, &S());
    m.roomIndex = 0;
    // The response is selected before SelectImpulseResponse runs, since that reads the selection
    // from the list.
    SelectResponse(st.responseAtOk);
    ShowValues();
    CheckPreset();
    SelectImpulseResponse();
  } else {
    const std::string file = roomsim::PresetFolder() + e.title + ".rms";
    roomsim::ReadRoomPresetKeys(file, &S());
    m.roomLoaded = roomsim::ValuesOf(S());
    LoadPresetImpulseResponse(file);
    // Read only after the preset's response has been loaded, as that may select another entry.
    // OnOK compares with this name.
    m.roomLoadedResponse = SelectedText(kResponseList);
    df::Enable(d, kDeleteRoom, true);
    CheckPreset();
  }
  RepaintIfChanged(before, response);
}

// Does for the parameter list what LoadRoomTypePreset does for rooms, but without a response:
// these presets carry values only, so the selected response stays.
void CDSP5_GL::LoadRoomParameterPreset() {
  HWND d = GetSafeHwnd();
  roomsim::PresetMemory& m = roomsim::GetPresetMemory();
  int at = Selected(kParameterPresets);
  if (at < 0) at = 1;
  if (at >= static_cast<int>(parameters_.size())) return;
  m.parameterIndex = at;
  const RoomValues before = roomsim::ValuesOf(S());
  const Entry& e = parameters_[static_cast<size_t>(at)];
  if (e.text == kBlank) return;
  if (e.text == rx::ResString(roomsim::kOutsideTextId, roomsim::kOutsideText)) {
    df::Enable(d, kDeleteParameters, false);
    m.parameterIndex = 0;
    roomsim::ReadRoomPresetKeys(m.outsidePath, &S());
    m.parameterLoaded = roomsim::ValuesOf(S());
  } else if (e.title.empty()) {
    df::Enable(d, kDeleteParameters, false);
    roomsim::PutValues(GetRoomSimDialogState().atOk, &S());
    m.parameterIndex = 0;
  } else {
    roomsim::ReadRoomPresetKeys(roomsim::PresetFolder() + e.title + ".rsp", &S());
    m.parameterLoaded = roomsim::ValuesOf(S());
    df::Enable(d, kDeleteParameters, true);
  }
  CheckPreset();
  RepaintIfChanged(before, current_);
}

// Looks for the response of a room preset in three steps: at the stored path, then under the same
// file name in the preset folder, then by asking the user. A stored "/old/Hall.wav" is thus also
// found as "Hall.wav" beside the presets. If the user declines, the response selected before
// stays.
void CDSP5_GL::LoadPresetImpulseResponse(const std::string& file) {
  const std::string path = roomsim::PresetResponsePath(file);
  bool loaded = false;
  ProjektInfo* r = OpenResponseFile(path, false, &loaded);
  if (r == nullptr && path != "0") r = OpenResponseFile(roomsim::PresetFolder() + fs::path(path).filename().string(), false, &loaded);
  if (loaded) opened_.push_back(r);
  if (r == nullptr) {
    // The response has moved: the user may find it, and the preset then
    // names it where it is now.
    const std::string question = rx::ResString(roomsim::kResponseMissingTextId, roomsim::kResponseMissingText);
    const std::string use = rx::ResString(21362, "Use"), cancel = rx::ResString(21368, "Cancel");
    if (rx::TwoReqTexts(question.c_str(), use.c_str(), cancel.c_str(), nullptr, 0) != 1) return;
    r = LoadResponseFile();
    if (r != nullptr) (void)roomsim::StorePresetResponsePath(file, ResponsePath(r));
  }
  // A preset made on another project may name this one's file: folded with
  // itself it would only clip. The response chosen before stays.
  if (r == nullptr || !IsCandidate(r)) return;
  // After LoadResponseFile this is a repetition without effect, since a name already listed is not
  // added again.
  AddResponse(r);
  SelectResponse(r->pi_Name);
  SelectImpulseResponse();
}

// Lets the user pick a response file, then lists and selects it. Null means that the file dialog
// was left, the file could not be loaded, or the project is no candidate. A project loaded and
// then turned down is still in opened_ and closes with the others.
ProjektInfo* CDSP5_GL::LoadResponseFile() {
  roomsim::PresetMemory& m = roomsim::GetPresetMemory();
  // Folder 4 is the one for responses; PresetFileCommand uses 0 to 3 for loading and saving rooms
  // and parameters.
  if (m.folders[4].empty()) m.folders[4] = roomsim::PresetFolder();
  std::string name, path;
  const std::string filter = rx::ResString(roomsim::kResponseFilterTextId, roomsim::kResponseFilterText);
  if (rx::ShowFileDialog(roomsim::kResponseTitleTextId, m.folders[4], name, filter, 0, 0, nullptr, &path) != 1 ||
      path.empty())
    return nullptr;
  bool loaded = false;
  ProjektInfo* r = OpenResponseFile(path, true, &loaded);
  if (loaded) opened_.push_back(r);
  if (r == nullptr || !IsCandidate(r)) return nullptr;
  AddResponse(r);
  SelectResponse(r->pi_Name);
  SelectImpulseResponse();
  return r;
}

void CDSP5_GL::ChoseInFolder(int listId, int deleteId, const std::string& title) {
  roomsim::PresetMemory& m = roomsim::GetPresetMemory();
  std::vector<Entry>& list = listId == kRoomTypes ? rooms_ : parameters_;
  // Compared by title, the file name, because the text of a room may be translated.
  auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.title == title; });
  if (it == list.end()) {
    const std::string file = roomsim::PresetFolder() + title + (listId == kRoomTypes ? ".rms" : ".rsp");
    list.push_back({listId == kRoomTypes ? rx::GetTranslatedPresetName(file, title, true) : title, title});
    // push_back may move the vector's storage and make the old iterator invalid, so it is fetched
    // anew. The new entry stays last until the lists are filled again in sorted order.
    it = list.end() - 1;
  }
  const int at = static_cast<int>(it - list.begin());
  ShowList(listId, list, at);
  (listId == kRoomTypes ? m.roomIndex : m.parameterIndex) = at;
  df::Enable(GetSafeHwnd(), deleteId, true);
}

// Shows a file from another folder as one general "outside" entry, which is reused if it is
// already there. The remembered index becomes 0, because this entry is not rebuilt at the next
// opening and its position could then belong to another preset.
void CDSP5_GL::ChoseOutside(int listId, int deleteId, const std::string& path) {
  roomsim::PresetMemory& m = roomsim::GetPresetMemory();
  std::vector<Entry>& list = listId == kRoomTypes ? rooms_ : parameters_;
  const std::string text = rx::ResString(roomsim::kOutsideTextId, roomsim::kOutsideText);
  auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.text == text; });
  if (it == list.end()) {
    list.push_back({text, ""});
    it = list.end() - 1;
  }
  ShowList(listId, list, static_cast<int>(it - list.begin()));
  (listId == kRoomTypes ? m.roomIndex : m.parameterIndex) = 0;
  m.outsidePath = path;
  df::Enable(GetSafeHwnd(), deleteId, false);
}

void CDSP5_GL::PresetFileCommand(int id) {
  roomsim::PresetMemory& m = roomsim::GetPresetMemory();
  const bool room = id == kLoadRoom || id == kSaveRoom;
  const bool save = id == kSaveRoom || id == kSaveParameters;
  const int slot = id == kLoadRoom ? 0 : id == kSaveRoom ? 1 : id == kLoadParameters ? 2 : 3;
  // Saving writes S(), so the edits must agree with it first; loading replaces the values anyway.
  if (save && !ValidateEdits()) return;
  if (m.folders[slot].empty()) m.folders[slot] = roomsim::PresetFolder();
  std::string name = id == kSaveRoom ? "*.rms" : room ? "Setup.rms" : "Setup.rsp";
  const std::string filter = room ? rx::ResString(roomsim::kRoomFilterTextId, roomsim::kRoomFilterText)
                                  : rx::ResString(roomsim::kParameterFilterTextId, roomsim::kParameterFilterText);
  std::string path;
  if (rx::ShowFileDialog(roomsim::kPresetTitleTextId, m.folders[slot], name, filter, 0,
                         save ? rx::kFileDialogSave | rx::kFileDialogAskReplace : 0u, nullptr, &path) != 1 ||
      path.empty())
    return;
  const std::string extension = room ? ".rms" : ".rsp";
  // Taken before the file is read, as RepaintIfChanged needs the state from before the load.
  const RoomValues before = roomsim::ValuesOf(S());
  const ProjektInfo* response = current_;
  if (save) {
    // A name typed without the extension gets it: "Hall" is saved as "Hall.rms", which
    // FillPresetLists then finds.
    if (!IEndsWith(path, extension)) path += extension;
    const std::string responsePath = room && current_ != nullptr ? ResponsePath(current_) : "";
    if (!roomsim::WriteRoomPreset(path, S(), responsePath)) {
      (void)rx::ShowMessageText(("Writing error to file " + path).c_str(), 0);
      return;
    }
  } else {
    roomsim::ReadRoomPresetKeys(path, &S());
    (room ? m.roomLoaded : m.parameterLoaded) = roomsim::ValuesOf(S());
    if (room) LoadPresetImpulseResponse(path);
    CheckPreset();
  }
  const int list = room ? kRoomTypes : kParameterPresets, del = room ? kDeleteRoom : kDeleteParameters;
  if (InPresetFolder(path)) ChoseInFolder(list, del, Title(path));
  else ChoseOutside(list, del, path);
  RepaintIfChanged(before, response);
}

void CDSP5_GL::DeletePreset(int id) {
  const bool room = id == kDeleteRoom;
  const int listId = room ? kRoomTypes : kParameterPresets;
  std::vector<Entry>& list = room ? rooms_ : parameters_;
  const int at = Selected(listId);
  // Entry 0 and the outside entry have no title, hence no file in the preset folder that could be
  // deleted.
  if (at < 1 || at >= static_cast<int>(list.size()) || list[static_cast<size_t>(at)].title.empty()) return;
  const std::string file = roomsim::PresetFolder() + list[static_cast<size_t>(at)].title + (room ? ".rms" : ".rsp");
  const std::string question = rx::ResString(21437, "Delete this preset file?");
  const std::string yes = rx::ResString(1067, "Delete"), no = rx::ResString(21368, "Cancel");
  if (rx::TwoReqTexts(question.c_str(), yes.c_str(), no.c_str(), nullptr, 0) != 1) return;
  std::error_code ec;
  // remove also gives false when the file was already gone. Only a file that still exists counts
  // as a failure; otherwise the entry leaves the list.
  if (!fs::remove(file, ec) && fs::exists(file, ec)) {
    (void)rx::ShowMessageText(("The file " + file + " could not be deleted.").c_str(), 0);
    return;
  }
  list.erase(list.begin() + at);
  // The entry above becomes the selected one and is loaded below. Deleting entry 1 leads to entry
  // 0 and so back to the values of the last OK.
  ShowList(listId, list, at - 1);
  df::Enable(GetSafeHwnd(), room ? kDeleteRoom : kDeleteParameters, at - 1 >= 1);
  if (room) LoadRoomTypePreset();
  else LoadRoomParameterPreset();
}

// ---- messages ------------------------------------------------------------------------

LRESULT CDSP5_GL::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const rx::DialogColours& c = rx::GetDialogColours();
  // The colour messages have consecutive numbers, so one range covers them; list boxes are left to
  // the base class. The returned brush is only lent to the system, which does not delete it.
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC && msg != WM_CTLCOLORLISTBOX) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (msg == WM_CTLCOLOREDIT) {
      SetBkColor(dc, c.editBackground);
      return reinterpret_cast<LRESULT>(c.editBrush);
    }
    SetBkColor(dc, c.background);
    return reinterpret_cast<LRESULT>(c.backgroundBrush);
  }
  if (msg == WM_ERASEBKGND) {
    RECT client{};
    GetClientRect(&client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, c.backgroundBrush);
    return TRUE;
  }
  // A nonzero lParam is the window of the control that scrolled; 0 would mean the dialog's own
  // scroll bar.
  if (initialised_ && msg == WM_VSCROLL && lParam != 0) {
    HWND bar = reinterpret_cast<HWND>(lParam);
    FaderMoved(::GetDlgCtrlID(bar), df::FaderPositionOf(bar));
    return 0;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}

BOOL CDSP5_GL::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  HWND d = GetSafeHwnd();
  // The check of showing_ belongs here and not in EditChanged, because OnOK calls EditChanged
  // directly and must get through.
  DialogCommandPrefix prefix = DialogCommandPrefix::Changes(initialised_, [this](int field) {
    if (!showing_) EditChanged(field);
  });
  // Called with the id of the list in which the user has chosen; each list reloads what its entry
  // stands for.
  prefix.listChosen = [this](int list) {
    if (list == kRoomTypes) LoadRoomTypePreset();
    else if (list == kParameterPresets) LoadRoomParameterPreset();
    else if (list == kResponseList) {
      GetRoomSimDialogState().responseIndex = std::max(0, Selected(kResponseList));
      SelectImpulseResponse();
    }
    return true;
  };
  if (const CommandRoute route = RouteDialogCommand(d, wParam, prefix); route != CommandRoute::kOwn)
    return AnswerRoutedCommand(route, [&] { return rx::CBeautyDialog::OnCommand(wParam, lParam); });
  for (int i = 0; i < 6; ++i) {
    if (id == kPresetButtons[i]) {
      // Button and row share the index i, but the row's number is passed on, as PresetClicked
      // searches by number.
      PresetClicked(kPresetRows[i].number);
      return TRUE;
    }
  }
  switch (id) {
    case kPreview: Preview(); return TRUE;
    case kPlayResponse: Play(Action::kPlayResponse); return TRUE;
    case kPlayOriginal: Play(Action::kPlayOriginal); return TRUE;
    case kLinear: case kLogarithmic:
      S().levelDisplay = id == kLinear ? 1 : 2;
      ShowButtons();
      // The level display changes the picture, so the graph is checked again; the quality below
      // needs only its buttons marked.
      SelectImpulseResponse();
      return TRUE;
    case kNormalQuality: case kHighQuality:
      S().quality = id == kNormalQuality ? 1 : 2;
      ShowButtons();
      return TRUE;
    case kSurroundReverb:
      GetRoomSimDialogState().surroundReverb = IsDlgButtonChecked(d, kSurroundReverb) == BST_CHECKED;
      return TRUE;
    case kLoadRoom: case kSaveRoom: case kLoadParameters: case kSaveParameters: PresetFileCommand(id); return TRUE;
    case kDeleteRoom: case kDeleteParameters: DeletePreset(id); return TRUE;
    case kLoadResponse: (void)LoadResponseFile(); return TRUE;
    case kHelp:
      // The main window opens the help.
      (void)rx::SendMainWindowMessage(WM_COMMAND, kHelp, 0);
      return TRUE;
    default: return rx::CBeautyDialog::OnCommand(wParam, lParam);
  }
}

// Checks the edits, stops playback and records what the next opening needs: the values and
// response for "Not saved parameters", the changed marks for both lists and the check boxes. The
// boxes must be read before EndDialog.
void CDSP5_GL::OnOK() {
  if (!ValidateEdits()) return;
  // What the dialog plays ends with it: the responses it loaded close.
  if (last_ != Action::kNone) (void)rx::StopForEffectPreview();
  // The values typed last count even when OK is pressed from within an edit.
  for (int id : {static_cast<int>(kGainEdit), static_cast<int>(kDryEdit)}) EditChanged(id);
  HWND d = GetSafeHwnd();
  RoomSimDialogState& st = GetRoomSimDialogState();
  roomsim::PresetMemory& m = roomsim::GetPresetMemory();
  st.responseIndex = std::max(0, Selected(kResponseList));
  // Set before the dialog ends, since RunRoomSimDialog fetches it afterwards. It is null if no
  // usable response was selected.
  response_ = ChosenResponse();
  const RoomValues now = roomsim::ValuesOf(S());
  // Takes its argument by value, so that evening out the level display does not alter the
  // remembered preset.
  auto differs = [&now](RoomValues loaded) {
    loaded.levelDisplay = now.levelDisplay;  // the level display is no part of a preset's sound
    return !(loaded == now);
  };
  const std::string responseName = SelectedText(kResponseList);
  // A room preset includes its response, so another response alone makes it a changed one; a
  // parameter preset is judged by its values only.
  m.roomChanged = differs(m.roomLoaded) || responseName != m.roomLoadedResponse;
  m.parameterChanged = differs(m.parameterLoaded);
  st.atOk = now;
  st.responseAtOk = responseName;
  st.frontReverb = IsDlgButtonChecked(d, kFrontReverb) == BST_CHECKED;
  st.surroundReverb = IsDlgButtonChecked(d, kSurroundReverb) == BST_CHECKED;
  createCopy = IsDlgButtonChecked(d, kCreateCopy) == BST_CHECKED;
  crossfade = IsDlgButtonChecked(d, kCrossfade) == BST_CHECKED;
  roomsim::FreeRoomSimGraph();
  EndDialog(IDOK);
}

void CDSP5_GL::OnCancel() {
  // The list position is stored even here, and RunRoomSimDialog keeps it when it puts the other
  // state back.
  GetRoomSimDialogState().responseIndex = std::max(0, Selected(kResponseList));
  response_ = nullptr;
  if (last_ != Action::kNone) (void)rx::StopForEffectPreview();
  roomsim::FreeRoomSimGraph();
  rx::CBeautyDialog::OnCancel();
}

ProjektInfo* RunRoomSimDialog(ProjektInfo* project) {
  // Has to come before the copies: they would otherwise hold the state from before the first
  // setup, and Cancel would bring that back.
  PrepareFirstOpening();
  const RoomSimSettings kept = S();
  const RoomSimDialogState keptState = GetRoomSimDialogState();
  const roomsim::PresetMemory keptPresets = roomsim::GetPresetMemory();
  CDSP5_GL dialog(project);
  rx::FxOptionWords& words = rx::GetFxOptionWords();
  dialog.createCopy = (words.undoFunctionFlags & kOptionBit) != 0;
  dialog.crossfade = (words.crossfade & kOptionBit) != 0;
  const INT_PTR answer = dialog.DoModal();
  // The project stays open for the effect run, which is why the loop below leaves it out.
  ProjektInfo* chosen = answer == IDOK ? dialog.response() : nullptr;
  // Responses this opening loaded go again, but the one chosen.
  for (ProjektInfo* q : dialog.opened())
    if (q != chosen && rx::FindProjekt(q->pi_Name, 1, 0, nullptr) == q) (void)rx::CloseProjekt(q, 1);
  if (answer != IDOK) {
    // Cancel: what the user set goes back; the response list keeps its place.
    // The file dialogs keep the folders the user went to.
    RoomSimDialogState& st = GetRoomSimDialogState();
    const int index = st.responseIndex;
    S() = kept;
    st = keptState;
    st.responseIndex = index;
    roomsim::PresetMemory& m = roomsim::GetPresetMemory();
    // The saved memory gets the current folders before it replaces the live one, so the folders
    // survive while all else in it goes back.
    roomsim::PresetMemory back = keptPresets;
    std::copy(std::begin(m.folders), std::end(m.folders), std::begin(back.folders));
    m = back;
    return nullptr;
  }
  // OK without a response: option words and last run stay untouched, but the values set in the
  // dialog are kept.
  if (chosen == nullptr) return nullptr;
  // Changes the simulator's bit alone: switched on, 0x0001 becomes 0x4001; switched off again, it
  // is 0x0001. The other bits of the shared words are preserved.
  auto put = [](uint32_t& word, bool on) { word = on ? (word | kOptionBit) : (word & ~kOptionBit); };
  put(words.undoFunctionFlags, dialog.createCopy);
  put(words.crossfade, dialog.crossfade);
  put(rx::GetWaveUndoSettings().undoFunctionFlags, dialog.createCopy);
  GetRoomSimLastRun() = RoomSimLastRun{true, roomsim::ValuesOf(S()), GetRoomSimDialogState().presetNumber, chosen,
                                       GetRoomSimDialogState().responseIndex};
  return chosen;
}

// Makes this dialog the step that comes before the room simulator's run. The answer is ok only
// with a response; after Cancel the settings pointer is null.
void InstallRoomSimDialog() {
  (void)rx::SetFxDialogStep(rx::kFxRoomSim, [](ProjektInfo* project, int, int) {
    // Static because the answer carries a pointer to it out of this function. Each run of the step
    // overwrites it.
    static rx::SurroundRoomSettings hand;
    rx::FxDialogAnswer a;
    hand.impulse = RunRoomSimDialog(project);
    hand.engineSettings = &S();
    a.ok = hand.impulse != nullptr;
    a.settings = a.ok ? &hand : nullptr;
    const RoomSimDialogState& st = GetRoomSimDialogState();
    // The box alone is not enough: it keeps its mark from an earlier response, so the present one
    // must also allow surround.
    a.surround = st.surroundReverb && st.surroundAvailable;
    a.bothPasses = st.frontReverb;
    return a;
  });
}

void RemoveRoomSimDialog() { (void)rx::SetFxDialogStep(rx::kFxRoomSim, nullptr); }
