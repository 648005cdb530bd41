/*
 * Builds and runs the modal recording dialog: it registers a dialog template, fills the controls
 * from settings and the project, and turns each control's notification into a change of recording
 * state. OnInitDialog picks the armed track, rate, resolution and target files; after that
 * OnCommand passes commands to OnButton, whose handlers update the state and then redraw the
 * controls, status and file name from it. Choices live in several places at once (window members,
 * settings words, the record query settings, the track and the shared record state), so a handler
 * has to keep them in step. OnOK and OnCancel both go through CloseCommon, and OpenRecordWindow
 * builds a new window when a layout change asks for one.
 */
#include "shell/services/recorder_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/output/mixdown.h"
#include "engine/project/objects.h"
#include "engine/project/projects.h"
#include "engine/recording/record_names.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_take.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_unit_ops.h"
#include "engine/recording/record_units.h"
#include "engine/services/strings.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "effectui/services/visualisation_opening.h"
#include "shell/services/input_device_list.h"
#include "shell/services/record_options.h"
#include "engine/core/runtime.h"
#include "engine/services/settings_flags.h"
#include "engine/core/time_texts.h"
#include "platform/ui/dlg/template_builder.h"

namespace rx {
namespace {

using ui::dlg::DialogTemplate;

constexpr DWORD kCheckBox = BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP;
// Has no WS_TABSTOP, so the first radio button of each group adds it together with WS_GROUP. A
// group runs to the next control with WS_GROUP, and within it Windows clears the other auto radio
// buttons when one is clicked; a new radio button must therefore stand inside the right group.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP;
// A check box drawn as a push button: it stays down while ticked, so Check and SetCheck work on
// Record, Pause, Monitor and Visualisation as on a plain box.
constexpr DWORD kToggle = BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP | WS_BORDER;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL;

// The window now open, or null. OnInitDialog sets it and the destructor clears it, so a Rec that
// has been constructed but not yet shown is not found here.
Rec* g_window = nullptr;

// Settings words.
constexpr uint32_t kFlagsPlayWhileRecording = 0x200;
// A mask has a meaning only together with the number of its settings word, the first argument of
// SettingsFlag: the kFlags names belong to word 1, kFlags3 to word 3 and kFlags4 to word 4. The
// same value can occur twice: 0x20000 is CD recognition in word 3 and kFlags4Box517Set in word 4.
constexpr uint32_t kFlagsVipObject = 0x400;
constexpr uint32_t kFlagsWaveFormat = 0x800;
constexpr uint32_t kFlagsPreload = 0x4000;
constexpr uint32_t kFlagsResample = 0x800000;
constexpr uint32_t kFlags32Bit = 0x1000000;
constexpr uint32_t kFlags3AutoMonitor = 0x2;
constexpr uint32_t kFlags3CdRecognition = 0x20000;
constexpr uint32_t kFlags3AutoStop = 0x80000;
constexpr uint32_t kFlags3Compact = 0x200000;
// Stored inverted: the bit is set when box 127 is cleared, so a settings word of zero shows the
// box ticked.
constexpr uint32_t kFlags3Option127Off = 0x10000000;
constexpr uint32_t kFlags4Bits24 = 0x40;
constexpr uint32_t kFlags4TakeSuffix = 0x10000000;
// Tells that box 517 has a value of its own in kFlags4Box517. While it is clear, OnInitDialog
// takes the state of the box from bit 0x4 of settings word 2.
constexpr uint32_t kFlags4Box517Set = 0x20000;
constexpr uint32_t kFlags4Box517 = 0x40000;

// OnButton uses the list position of box 4075 as an index into this array, with 4 as the limit, so
// order and length have to match what OnInitDialog adds to the list.
const char* const kRates[] = {"48000", "44100", "32000", "22050"};

// Builds the layout in code, in dialog units. The ids are the contract with the rest of the class:
// OnInitDialog, OnButton and UpdateRecordControls address the controls by these numbers, so an id
// changed here has to change there too.
DialogTemplate RecordWindowTemplate() {
  DialogTemplate t = dlgt::Frame("Record", 400, 250);
  auto add = [&t](const char* cls, int id, const char* text, short x, short y, short cx, short cy, DWORD style) {
    t.items.push_back({cls, id, text, x, y, cx, cy, style});
  };
  // Transport.
  add("Button", 3, "&Record", 10, 8, 50, 16, kToggle);
  add("Button", 4, "&Stop ", 64, 8, 50, 16, kPush);
  add("Button", 5, "Record &pause", 118, 8, 60, 16, kToggle);
  add("Button", 324, "Monitor", 182, 8, 50, 16, kToggle);
  add("Button", 1, "Close", 340, 8, 50, 16, kPush);
  add("Button", 57670, "&Help", 340, 28, 50, 14, kPush);
  // Times.
  add("Static", 146, "00:00:00.0", 10, 30, 70, 10, kLabel);
  add("Static", 147, "00:00:00", 90, 30, 70, 10, kLabel);
  add("Static", 225, "", 170, 30, 80, 10, kLabel);
  add("Static", 544, "", 170, 42, 80, 10, kLabel);
  // Zero size and no WS_VISIBLE: the control exists and can be reached by its id, but does not
  // appear in this layout.
  add("Static", 545, "RAM free:", 0, 0, 0, 0, 0);
  add("Static", 548, "Disk free:", 0, 0, 0, 0, 0);
  // Format.
  add("Button", 108, "Mono", 10, 50, 40, 10, kRadio | WS_GROUP | WS_TABSTOP);
  add("Button", 118, "Stereo", 54, 50, 40, 10, kRadio);
  add("Button", 964, "Left input", 98, 50, 50, 10, kRadio);
  add("Button", 965, "Right input", 150, 50, 50, 10, kRadio);
  // Invisible here, yet OnOK still reads its tick when it stores the channel setting.
  add("Button", 251, "Stereo (&L && R)", 0, 0, 0, 0, BS_AUTOCHECKBOX);
  add("Button", 325, "16 Bit", 10, 64, 40, 10, kRadio | WS_GROUP | WS_TABSTOP);
  add("Button", 327, "&24 Bit", 54, 64, 40, 10, kRadio);
  add("Button", 328, "32 Bit", 98, 64, 40, 10, kRadio);
  add("Button", 117, "RAM", 10, 78, 40, 10, kRadio | WS_GROUP | WS_TABSTOP);
  add("Button", 120, "&HD", 54, 78, 40, 10, kRadio);
  // CBS_DROPDOWN gives an edit field for typed rates, unlike the pick-only kDropList. The height
  // of a combo box includes its dropped list, which is why 80 units do not overlap the controls
  // below.
  add("ComboBox", 4075, "", 150, 64, 50, 80, CBS_DROPDOWN | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL);
  add("Edit", 407, "", 204, 64, 40, 12, kEdit);
  add("Button", 319, "Resamp. to 44.1", 150, 78, 70, 10, kCheckBox);
  add("ComboBox", 483, "", 250, 64, 70, 60, kDropList);
  add("Button", 659, "Format options...", 250, 78, 70, 14, kPush);
  add("Static", 678, "", 10, 92, 200, 10, kLabel);
  add("Static", 679, "", 10, 102, 200, 10, kLabel);
  add("Button", 125, "&Wave Format", 250, 96, 70, 10, kCheckBox);
  add("Button", 126, "Preload", 250, 108, 70, 10, kCheckBox);
  add("Button", 127, "Trim silence", 250, 120, 70, 10, kCheckBox);
  add("Button", 3991, "Take suffix", 250, 132, 70, 10, kCheckBox);
  add("Button", 517, "Device option", 250, 144, 70, 10, kCheckBox);
  // Device and tracks.
  add("Static", 208, "Soundcard:", 10, 118, 40, 10, kLabel);
  add("ComboBox", 159, "", 54, 116, 140, 80, kDropList);
  add("Static", 1006, "Track 1", 10, 132, 40, 10, kLabel);
  add("Button", 657, "<", 54, 130, 14, 12, kPush);
  add("Button", 630, ">", 70, 130, 14, 12, kPush);
  add("ComboBox", 4073, "", 90, 130, 100, 60, kDropList);
  // Files.
  add("Static", 232, "", 10, 148, 200, 10, kLabel);
  add("Button", 233, "...", 214, 146, 16, 12, kPush);
  add("Button", 228, "Erzeuge &VIP Objekt", 10, 160, 100, 10, kCheckBox);
  add("Static", 229, "", 112, 160, 100, 10, kLabel);
  add("Button", 230, "...", 214, 158, 16, 12, kPush);
  // The label is UTF-8; the two escapes form one letter. The second escape ends correctly because
  // the following h is not a hexadecimal digit.
  add("Button", 227, "Abspielen w\xC3\xA4hrend der Aufnahme", 10, 172, 150, 10, kCheckBox);
  add("Edit", 247, "", 164, 170, 50, 12, kEdit);
  // Takes and markers.
  add("Edit", 155, "", 10, 186, 80, 12, kEdit);
  add("Button", 145, "Next take", 94, 186, 40, 12, kPush);
  add("Button", 144, "Marker", 140, 186, 40, 12, kPush);
  add("Edit", 248, "Marker 1", 184, 186, 80, 12, kEdit);
  add("Button", 149, "|<", 268, 186, 16, 12, kPush);
  add("Button", 4722, ">|", 286, 186, 16, 12, kPush);
  add("Button", 692, "Auto CD track recognition", 10, 202, 100, 10, kCheckBox);
  add("Button", 693, "Auto record stop", 112, 202, 80, 10, kCheckBox);
  add("Button", 999, "Set CD track marker", 196, 200, 80, 12, kPush);
  add("ComboBox", 4245, "", 280, 200, 60, 60, kDropList);
  // Timed recording.
  add("Button", 546, "active", 10, 216, 31, 10, kCheckBox);
  add("Static", 5470, "Record length:", 42, 216, 50, 10, kLabel);
  add("Edit", 547, "", 94, 214, 60, 12, kEdit);
  add("Button", 550, "active", 160, 216, 31, 10, kCheckBox);
  add("Static", 5490, "Record start:", 192, 216, 50, 10, kLabel);
  add("Edit", 549, "", 244, 214, 50, 12, kEdit);
  // Levels.
  add("Static", 442, "", 350, 60, 19, 113, SS_LEFT);
  add("Static", 443, "", 372, 60, 19, 113, SS_LEFT);
  add("Static", 686, "", 300, 180, 90, 12, kLabel);
  add("Button", 1094, "Automatic...", 340, 46, 50, 12, kPush);
  add("Button", 39135, "Level control...", 300, 232, 60, 12, kPush);
  add("Button", 235, "Visualisation", 10, 232, 50, 12, kToggle);
  add("Button", 237, "Settings", 62, 232, 40, 12, kPush);
  add("Button", 236, "Reset", 104, 232, 30, 12, kPush);
  add("Button", 700, "Options...", 140, 232, 40, 12, kPush);
  add("Button", 712, "Compact", 184, 232, 40, 12, kPush);
  add("Button", 714, "Full", 228, 232, 30, 12, kPush);
  // An anchor without content: EnterCompactLayout takes its left edge as the new left border of
  // the window, so moving it changes what the compact layout cuts off.
  add("Static", 713, "", 150, 0, 1, 1, 0);
  add("Static", 551, "", 0, 0, 0, 0, 0);
  return t;
}

// Follows a virtual project shown as a wave view to the wave project behind it. Anything else,
// including null or a view without a linked project, comes back unchanged, so the result still
// needs a check of its kind where that matters.
ProjektInfo* LinkedWave(ProjektInfo* p) {
  if (p && p->pi_Kind == kProjektVirtual && (p->pi_Flags & kPiWaveView) && p->pi_LinkedWaveProjekt) {
    return p->pi_LinkedWaveProjekt;
  }
  return p;
}

// Returns the zero-based position of the track, or -1 when it is not in the list. It compares
// addresses and does not read through the track pointer, so UpdateRecordControls can ask about a
// track that has since been removed. The project itself must not be null.
int GetTrackIndex(const ProjektInfo* p, const SampleInfo* track) {
  int i = 0;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++i) {
    if (t == track) return i;
  }
  return -1;
}

bool ArmedUsable(const SampleInfo* t) {
  return t && (t->si_MixFlags & kTrackRecordArmed) && !(t->si_MixFlags & kTrackRecordMuted);
}

}  // namespace

// State that outlives a single window: the last position, the number of windows placed so far and
// the take counter. It is created at the first call and kept until the program ends.
RecordWindowGlobals& GetRecordWindowGlobals() {
  static RecordWindowGlobals g;
  return g;
}

Rec* GetRecordWindow() { return g_window; }

void RegisterRecordWindowTemplates() {
  RegisterStandardControls();
  static std::once_flag once;
  // Each constructed window comes through here by way of ChooseTemplate; call_once keeps the
  // dialog from being added to the module a second time.
  std::call_once(once, [] {
    ui::dlg::ResourceModule& m = ui::dlg::ProgramModule();
    m.AddDialog(kRecordWindowDialog, RecordWindowTemplate());
  });
}

namespace {
// The full layout, when the resources hold it and compact is not asked for.
UINT ChooseTemplate(UINT templateId) {
  // Registration has to come first, because this runs while the arguments for the base class are
  // being worked out, before any other code of the constructor.
  RegisterRecordWindowTemplates();
  if (!SettingsFlag(3, kFlags3Compact) && ui::dlg::FindDialogTemplate(kRecordWindowFullDialog) != nullptr) {
    return kRecordWindowFullDialog;
  }
  return templateId;
}
}  // namespace

// The template may differ from the one asked for, so the member TemplateId is read back from the
// base class. Rate and channel mode are only starting values here; OnInitDialog may replace them
// with those of the project or the track.
Rec::Rec(CWnd* parent, UINT templateId) : CBeautyDialog(ChooseTemplate(templateId), parent) {
  TemplateId = CBeautyDialog::TemplateId();
  SampleRate = ReadProgramIniInt("Record", "RecordSampleRate", 44100);
  ChannelMode = ReadProgramIniInt("Record", "Mono", 2);
  GetRecordWindowGlobals().takesThisSession = 0;
  RecordState().RecordFormat = ReadProgramIniInt("Factors", "DefaultRecordFormatType", 0);
}

Rec::~Rec() {
  RecordState().RecordWindowOpen = 0;
  // The comparison keeps the destructor of one window from clearing the pointer to another one
  // that has registered itself in the meantime.
  if (g_window == this) g_window = nullptr;
}

// ---- small helpers ---------------------------------------------------------------------------

bool Rec::Check(int id) const { return ::IsDlgButtonChecked(GetSafeHwnd(), id) == BST_CHECKED; }
void Rec::SetCheck(int id, bool on) { ::CheckDlgButton(GetSafeHwnd(), id, on ? BST_CHECKED : BST_UNCHECKED); }
// Skips an id the current template does not have, so the same rules can serve layouts with
// different sets of controls.
void Rec::Enable(int id, bool on) {
  if (HWND c = ::GetDlgItem(GetSafeHwnd(), id)) ::EnableWindow(c, on ? TRUE : FALSE);
}
void Rec::SetText(int id, const std::string& text) {
  // Writes only when the text differs. This avoids flicker on repeated updates and spares edit
  // fields an EN_CHANGE, which for field 155 would lead back into OnButton.
  if (Text(id) != text) ::SetDlgItemText(GetSafeHwnd(), id, text.c_str());
}
std::string Rec::Text(int id) const { return GetDlgItemString(GetSafeHwnd(), id); }

// True for a real wave project and for a virtual project in wave view. IsArrangement covers the
// other virtual projects, so the two exclude each other for those kinds; without a project both
// are false.
bool Rec::IsWaveProject() const {
  return Project && (Project->pi_Kind == kProjektWave || (Project->pi_Flags & kPiWaveView));
}
bool Rec::IsArrangement() const {
  return Project && Project->pi_Kind == kProjektVirtual && !(Project->pi_Flags & kPiWaveView);
}
bool Rec::Compressed() const {
  // Any format other than wave counts as compressed, even before an encoder exists. With the wave
  // format it takes an active encoder of that same kind.
  return RecordState().RecordFormat != kRecordFormatWave || (RecordState().RecordEncoder && RecordState().RecordEncoderKind == RecordState().RecordFormat);
}

// The 32-bit flag wins if both flags are set, and 16 is what remains when neither is. Code that
// changes the resolution therefore has to write both flags, as SetResolution does.
int Rec::ResolutionBits() const {
  if (SettingsFlag(1, kFlags32Bit)) return 32;
  if (SettingsFlag(4, kFlags4Bits24)) return 24;
  return 16;
}

// The resolution is held in the radio buttons, in two settings words and in the query settings.
// All three are reset together, since recording and display read different ones.
void Rec::ForceSixteenBit() {
  SetCheck(325, true);
  SetCheck(327, false);
  SetCheck(328, false);
  SetSettingsFlagBits(1, kFlags32Bit, false);
  SetSettingsFlagBits(4, kFlags4Bits24, false);
  GetRecordQuerySettings().bits24 = GetRecordQuerySettings().bits32 = false;
}

// The track's own device comes before the program-wide setting. A device number at or above
// kRecordUnitCount, as can remain from a machine with more inputs, falls back to device 0.
int Rec::RecordDevice() const {
  if (RecordTrack) return RecordTrack->si_InputDevice >= kRecordUnitCount ? 0 : RecordTrack->si_InputDevice;
  const int d = ReadProgramIniInt("Special", "RecordDevice", 0);
  return d >= 0 && d < kRecordUnitCount ? d : 0;
}

// Without a record track this is unit 0, whatever device the program setting names.
RecordUnit* Rec::CurrentUnit() const { return &RecordUnits()[RecordTrack ? RecordDevice() : 0]; }

void Rec::ShowCompressedOneTrackMessage(bool now) {
  const char* text = LoadResString(kTextCompressedOneTrack,
                                   "Recording of compressed Audio is available for only one track.");
  // At opening the box waits until the window is up.
  if (!now && PostMessageBoxRequest(text, 0) == 1) return;
  ShowMessageText(text, 0);
}

// ---- opening ---------------------------------------------------------------------------------

BOOL Rec::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  // From here on GetRecordWindow returns this window, including for code called by the steps
  // below.
  g_window = this;
  RecordWindowGlobals& g = GetRecordWindowGlobals();
  RecordStateBlock& rs = RecordState();
  HWND d = GetSafeHwnd();
  // 1. The record-armed track of an arrangement.
  if (IsArrangement()) {
    SampleInfo* at = GetTrack(Project, Project->pi_CurrentTrack);
    // The current track is preferred when it is armed and not muted, otherwise the first such
    // track in the list is taken. With tracks 2 and 4 armed, a current track 4 is chosen itself,
    // while a current track 3 leads to track 2.
    RecordTrack = ArmedUsable(at) ? at : nullptr;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&Project->pi_Samples); t && !RecordTrack; t = ListNextAs(t)) {
      if (ArmedUsable(t)) RecordTrack = t;
    }
  }
  // 2. A wave project has no tracks to step through.
  if (!IsArrangement()) {
    // This also applies to a window without a project, as IsArrangement is false there too.
    for (int id : {1006, 657, 630}) ::ShowWindow(::GetDlgItem(d, id), SW_HIDE);
  }
  // 3. Tooltips, meters, the timer and the open mark.
  if (tooltip_.Create(this)) {
    tooltip_.SetMaxTipWidth(400);
    tooltip_.SetDelayTime(TTDT_AUTOPOP, 32767);
  }
  LayoutRecordMeters();
  RecordState().LevelMonitorStarted = 0;
  // Timer 1 fires every 500 ms and reaches OnRecordTimer through WindowProc. CloseCommon stops it
  // under the same number.
  SetTimer(1, 500, nullptr);
  rs.RecordWindowOpen = 1;
  // 4. Placement.
  RECT r{};
  ::GetWindowRect(d, &r);
  // The first window goes to the lower right of the screen, later ones to the position WindowProc
  // last stored. On a work area 1920 wide, a window of 600 starts at 1920 - 600 - 163 = 1157; on a
  // small screen the result is held at 0 so that the title stays within reach.
  if (g.windowCount > 0) {
    ::SetWindowPos(d, nullptr, g.left, g.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    const int x = GetSystemMetrics(SM_CXFULLSCREEN) - (r.right - r.left) - 163;
    const int y = GetSystemMetrics(SM_CYFULLSCREEN) - (r.bottom - r.top) - 30;
    ::SetWindowPos(d, nullptr, std::max(x, 0), std::max(y, 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ++g.windowCount;
  }
  // 6. Check boxes of the CD-track recognition and the automatic stop.
  const bool recognition = SettingsFlag(3, kFlags3CdRecognition);
  SetCheck(692, recognition);
  SetCheck(693, SettingsFlag(3, kFlags3AutoStop));
  // Setting markers by hand and automatic recognition exclude each other, so button 999 is enabled
  // exactly when the preset list is not. OnButton repeats this pair for box 692.
  Enable(999, !recognition);
  Enable(4245, recognition);
  // 7. Recognition presets.
  HWND presets = ::GetDlgItem(d, 4245);
  ::SendMessage(presets, CB_RESETCONTENT, 0, 0);
  const std::pair<int, const char*> presetTexts[] = {{1190, "Vinyl"}, {1191, "Tape"}, {1192, "CD/DVD"}, {1197, "Internet"}};
  for (const auto& [id, text] : presetTexts) {
    ::SendMessage(presets, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadResString(id, text)));
  }
  // There are four entries, 0 to 3; a stored value outside that range selects the first. While
  // recognition is off, -1 leaves the list without a selection.
  int preset = ReadProgramIniInt("Factors", "CursorActivePreset", 0);
  if (preset < 0 || preset > 3) preset = 0;
  ::SendMessage(presets, CB_SETCURSEL, recognition ? preset : static_cast<WPARAM>(-1), 0);
  // 8. Timed recording.
  monitorModes_.Attach(4073, this);
  lengthEdit_.SubclassDlgItem(547, this);
  startEdit_.SubclassDlgItem(549, this);
  lengthEdit_.Setup(44100);
  startEdit_.Setup(1, true);
  // The field counts samples at a fixed 44100 per second, whatever the recording rate, and
  // OnButton converts back with the same number. The lower limit of 1000 ms gives a position of
  // 44100.
  lengthEdit_.SetPosition(MsToSamplesAtRate(44100, std::max<int64_t>(RecordLengthLimitMs(), 1000)));
  startEdit_.SetPosition(ReadProgramIniInt("Factors", "RecordStartTime", 0));
  SetCheck(546, (RuntimeFlags.load() & kRuntimeRecordLimit) != 0);
  SetCheck(550, (RuntimeFlags.load() & kRuntimeTimedStart) != 0);
  SetCheck(127, !SettingsFlag(3, kFlags3Option127Off));
  SetCheck(3991, SettingsFlag(4, kFlags4TakeSuffix));
  SetCheck(517, SettingsFlag(4, kFlags4Box517Set) ? SettingsFlag(4, kFlags4Box517) : SettingsFlag(2, 0x4));
  // 9. Record button, controls and rate.
  SetCheck(3, rs.Recording.load() || GetRecordQuerySettings().waitingForSync);
  HWND rates = ::GetDlgItem(d, 4075);
  for (const char* rate : kRates) ::SendMessage(rates, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rate));
  HWND formats = ::GetDlgItem(d, 483);
  for (const char* f : {"Wave", "MP3", "Ogg Vorbis", "Wave (RAM)"}) {
    ::SendMessage(formats, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f));
  }
  // A first pass with the values known so far. Project, track and format change them further down,
  // which is why the same call comes again near the end.
  UpdateRecordControls();
  SetRecordRate(0, false);
  // 10. Memory or hard-disk recording.
  // "Record" "HD" holds the memory mode of the last window.
  MemoryMode = Project ? GetProjektMemoryMode(Project) : (ReadProgramIniInt("Record", "HD", 0) ? 1 : 0);
  GetRecordQuerySettings().recordToDisk = MemoryMode != 1;
  SetCheck(117, MemoryMode == 1);
  SetCheck(120, MemoryMode != 1);
  // Mode 2 only fills the device list. It has to come before the call with mode 0, which selects
  // an entry in that list.
  ShowRecordTrack(2);
  // 11. Resolution: the settings, or what a wave project holds.
  int bits = ResolutionBits();
  // A wave project keeps the resolution of its first sample, because the recording goes into that
  // same project. If it is empty or the sample has some other depth, 16 bits are used. The choice
  // is then written back to flags and query settings, so the stored setting follows the project.
  if (ProjektInfo* w = LinkedWave(Project); w && w->pi_Kind == kProjektWave) {
    const SampleInfo* s = ListFirstAs<SampleInfo>(&w->pi_Samples);
    const bool file24 = s && s->si_Bits == 24;
    bits = file24 ? 24 : (s && s->si_Bits == 32) ? 32 : 16;
  }
  SetSettingsFlagBits(4, kFlags4Bits24, bits == 24);
  SetSettingsFlagBits(1, kFlags32Bit, bits == 32);
  GetRecordQuerySettings().bits24 = bits == 24;
  GetRecordQuerySettings().bits32 = bits == 32;
  SetCheck(325, bits == 16);
  SetCheck(327, bits == 24);
  SetCheck(328, bits == 32);
  SetCheck(126, SettingsFlag(1, kFlagsPreload));
  // 12. The arrangement object box.
  if (!rs.Recording.load()) {
    if (IsArrangement()) SetSettingsFlagBits(1, kFlagsVipObject, true);
    else SetSettingsFlagBits(1, kFlagsVipObject | kFlagsPlayWhileRecording, false);
  }
  SetCheck(228, SettingsFlag(1, kFlagsVipObject));
  Enable(229, SettingsFlag(1, kFlagsVipObject));
  Enable(230, SettingsFlag(1, kFlagsVipObject));
  SetCheck(125, SettingsFlag(1, kFlagsWaveFormat));
  // 13. Targets still open.
  RecordUnit* unit = CurrentUnit();
  // The record units outlive the window, so their targets may point to projects that have been
  // closed meanwhile. Such pointers are dropped here, before anything below reads them, and the
  // name goes back to its default.
  for (RecordTarget& t : unit->targets) {
    if (t.project && !IsValidPhysicalPI(t.project)) {
      t.project = nullptr;
      recordName_ = "NEW1.HDP";
    }
  }
  if (unit->arrangement && !IsValidVip(unit->arrangement)) {
    unit->arrangement = nullptr;
    arrangementName_ = "NEW.VIP";
  }
  // The take name the first take gets: without it the first take of a
  // window had no name at all.
  NextTakeName(Project, 0);
  SetText(155, GetTakeNameState().buffer);
  // 14. By project kind.
  if (IsWaveProject()) {
    // For a wave view, the linked wave project is the target, not the virtual project that shows
    // it. Channel mode and rate come from there as well.
    ProjektInfo* w = LinkedWave(Project);
    ChannelMode = (w->pi_FileFlags & kSiStereo) ? 2 : 0;
    unit->targets[0].project = w;
    unit->targets[0].used = 1;
    // An empty target in the second slot keeps one left over from an earlier recording from being
    // used along with the project.
    unit->targets[1] = RecordTarget{};
    recordName_ = w->pi_Name;
    // The recording goes into the project itself, so its folder is the
    // record folder.
    GetRecordTransportSettings().recordFolder = w->pi_Folder;
    TakeProjectRate(w);
  } else if (IsArrangement()) {
    ChannelMode = 2;
    TakeProjectRate(Project);
    unit->arrangement = Project;
    arrangementName_ = Project->pi_Name;
    // Needs the RecordTrack found in step 1. Without one it supplies the default name, and only if
    // no name has been set.
    MakeTrackRecordFileName();
  } else {
    // Without a project there is nothing to play along with, so both the option and its box are
    // switched off.
    SetSettingsFlagBits(1, kFlagsPlayWhileRecording, false);
    SetCheck(227, false);
    Enable(227, false);
  }
  // 15. File names and the offset.
  SetText(229, arrangementName_);
  SetText(247, FormatMsTime(ReadProgramIniInt("Factors", "RecordWhilePlayOffset", 0), 0));
  SetCheck(227, SettingsFlag(1, kFlagsPlayWhileRecording));
  ShowRecordFileName();
  // 16. The format list and the status.
  const int f = RecordState().RecordFormat;
  ::SendMessage(formats, CB_SETCURSEL, MemoryMode == 1 ? 3 : f == kRecordFormatMp3 ? 1 : f == kRecordFormatOgg ? 2 : 0, 0);
  UpdateRecordStatus();
  ShowRecordTrack(0);
  UpdateRecordControls();
  ShowFormatText(false);
  // 17. Compressed audio goes to one track only.
  if (Compressed() && RecordTrack && CountArmedTracksOf(Project) > 1) ShowCompressedOneTrackMessage(false);
  // 18. Title and the level help.
  char title[256] = {};
  ::GetWindowText(d, title, sizeof title);
  // Keeps the window's caption as it is once setup is complete.
  TitleText = title;
  Enable(1094, true);
  ::ShowWindow(::GetDlgItem(d, 1094), SW_SHOW);
  // 5. Level monitoring (after the controls are set).
  if (IsArrangement() && (RuntimeFlags.load() & kRuntimeAutoMonitor)) {
    // The runtime flag opens the monitor for an arrangement even if the stored setting is off; in
    // all other cases the stored setting decides.
    g.reopenLevelMonitor = true;
    StartLevelMonitor(0);
  } else {
    g.reopenLevelMonitor = SettingsFlag(3, kFlags3AutoMonitor);
    if (g.reopenLevelMonitor) StartLevelMonitor(0);
  }
  SetCheck(324, rs.LevelMonitorOn.load() != 0);
  return TRUE;
}

// ---- the rules -------------------------------------------------------------------------------

void Rec::UpdateRecordControls() {
  const bool running = RecordState().Recording.load() || GetRecordQuerySettings().waitingForSync;
  const bool idle = !running;
  const bool wave = IsWaveProject();
  bool allow16 = true, allow24 = true, allow32 = true;
  const bool compressed = Compressed();
  if (compressed) {
    // Encoders take 16-bit samples at the usual rates.
    ForceSixteenBit();
    // The new rate is assigned first, since 0 tells SetRecordRate to keep SampleRate and just
    // display it. A project rate of 96000 thus becomes 44100 here, whereas the clamp in
    // SetRecordRate alone would give 48000.
    if (SampleRate > 48000) {
      SampleRate = 44100;
      SetRecordRate(0, false);
    }
    const int kind = RecordState().RecordEncoder ? RecordState().RecordEncoderKind : RecordState().RecordFormat;
    // MP3 is held to four rates, so 24000 turns into 44100. Ogg Vorbis keeps such a rate.
    if (kind == kRecordFormatMp3 && SampleRate != 22050 && SampleRate != 32000 && SampleRate != 44100 &&
        SampleRate != 48000) {
      SampleRate = 44100;
      SetRecordRate(0, false);
    }
    allow16 = allow24 = allow32 = false;
  }
  if (MemoryMode == 1 && !compressed) {
    // Plain recording into memory does not offer 24 bits. A choice made earlier, for example
    // before switching from disk to memory, is therefore reset to 16 and not just greyed out; 32
    // bits remain available.
    if (Check(327) || SettingsFlag(4, kFlags4Bits24)) ForceSixteenBit();
    allow24 = false;
  }
  Enable(659, idle && !(MemoryMode == 1 && !compressed));
  if (wave) {
    // The wave project fixes the sample format, so no resolution can be chosen for it and the rate
    // list is emptied.
    allow16 = allow24 = allow32 = false;
    HWND rates = ::GetDlgItem(GetSafeHwnd(), 4075);
    ::SendMessage(rates, CB_RESETCONTENT, 0, 0);
  }
  // With a project, the window cannot be closed by these buttons while a recording runs or waits;
  // without a project they stay enabled.
  Enable(1, !Project || idle);
  Enable(2, !Project || idle);
  const bool reloadable = RecordState().RecordFormat == kRecordFormatWave || RecordState().RecordFormat == kRecordFormatMp3 ||
                          RecordState().RecordFormat == kRecordFormatOgg;
  if (reloadable) {
    Enable(228, idle);
    SetCheck(228, SettingsFlag(1, kFlagsVipObject));
  } else {
    Enable(228, false);
    SetCheck(228, false);
  }
  // The track may have been deleted, or the project may have become a wave view. This check has to
  // stand before the loop below and before every use of the track's fields.
  if (RecordTrack && (!IsArrangement() || GetTrackIndex(Project, RecordTrack) < 0)) RecordTrack = nullptr;
  bool before = false, after = false;
  if (IsArrangement() && RecordTrack) {
    bool seen = false;
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&Project->pi_Samples); t; t = ListNextAs(t)) {
      if (t == RecordTrack) seen = true;
      else if (t->si_MixFlags & kTrackRecordArmed) (seen ? after : before) = true;
    }
  }
  Enable(657, before);
  Enable(630, after);
  for (int id : {324, 235, 483, 233, 230, 159, 4075}) Enable(id, idle);
  Enable(325, idle && allow16);
  Enable(328, idle && allow32);
  Enable(327, idle && allow24);
  for (int id : {108, 118, 964, 965}) Enable(id, idle && !wave);
  const bool option127 = IsArrangement() && SettingsFlag(1, kFlagsWaveFormat);
  Enable(127, option127);
  // Where the option does not apply, the box is shown cleared, but the stored flag keeps its value
  // and returns to view once the option applies again.
  SetCheck(127, option127 && !SettingsFlag(3, kFlags3Option127Off));
  const bool externalSync = false;  // no sync input in this build
  Enable(550, !externalSync);
  Enable(3991, !compressed);
  // Compressed recording shows the box ticked and locked without touching the stored flag, so the
  // user's own choice reappears with the wave format.
  SetCheck(3991, compressed || SettingsFlag(4, kFlags4TakeSuffix));
  Enable(551, true);
}

// A positive oldRate replaces SampleRate, while 0 keeps it. After that the rate is clamped and
// both rate fields, the status and the format line are brought up to date.
void Rec::SetRecordRate(int oldRate, bool ask) {
  if (ask) {
    // The device layer takes the rate it is asked for.
    if (oldRate > 0) SampleRate = oldRate;
  } else if (oldRate > 0) {
    SampleRate = oldRate;
  }
  // Holds for stored and typed values alike: 0 from unreadable text becomes 8000, and 96000
  // becomes 48000.
  SampleRate = std::clamp(SampleRate, 8000, 48000);
  UpdateRecordStatus();
  const std::string text = std::to_string(SampleRate);
  SetText(4075, text);
  SetText(407, text);
  // Resampling to 44100 makes no sense at 44100 itself and is not offered below 22050. At 48000
  // the box is enabled; at 16000 it is disabled and the stored option is cleared as well.
  const bool resampleAllowed = SampleRate >= 22050 && SampleRate != 44100;
  Enable(319, resampleAllowed);
  if (SampleRate < 22050) {
    SetCheck(319, false);
    SetSettingsFlagBits(1, kFlagsResample, false);
  }
  ShowFormatText(false);
}

void Rec::TakeProjectRate(ProjektInfo* project) {
  if (!project) return;
  // An arrangement hands over its rate once. The flag set below marks that, so when the window is
  // opened again a rate chosen since then is not overwritten; a wave project has no such limit and
  // sets its rate each time.
  if (project->pi_Kind == kProjektVirtual && (project->pi_Flags2 & kPi2RecordRate)) return;
  SampleRate = project->pi_Rate;
  WriteProgramIniInt("Record", "RecordSampleRate", SampleRate);
  if (project->pi_Kind == kProjektVirtual) project->pi_Flags2 |= kPi2RecordRate;
  SetText(4075, std::to_string(SampleRate));
  SetText(407, std::to_string(SampleRate));
}

// Modes are 0 for mono, 2 for stereo and 3 for the left input. The level monitor is stopped before
// the change and restarted after it, so that it does not run on with the old input.
void Rec::SetChannelMode(int mode) {
  StopLevelMonitor();
  ChannelMode = mode;
  if (RecordTrack) RecordTrack->si_InputMode = mode == 0 ? kInputMonoMix : mode == 2 ? kInputStereo : kInputLeft;
  GetRecordQuerySettings().channelMode = mode;
  StartLevelMonitor(0);
  UpdateRecordStatus();
  ShowFormatText(true);
}

// A mode other than 0 means memory. The track carries its own flag for this, so the choice is also
// kept there, not just in the window.
void Rec::SetMemoryMode(int mode) {
  MemoryMode = mode;
  if (RecordTrack) {
    if (mode) RecordTrack->si_MixFlags |= kTrackMemoryRecord;
    else RecordTrack->si_MixFlags &= ~kTrackMemoryRecord;
  }
  GetRecordQuerySettings().recordToDisk = mode == 0;
  const size_t dot = recordName_.rfind('.');
  // Swaps the extension: NEW1.HDP becomes NEW1.rap for memory and the other way round for disk. A
  // name without a dot just gets the extension added, because substr with npos takes the whole
  // string.
  recordName_ = recordName_.substr(0, dot) + (mode ? ".rap" : ".HDP");
  ShowRecordFileName();
  UpdateRecordStatus();
}

// Leaves the radio buttons alone, as Windows has already switched them by the click that leads
// here. ForceSixteenBit has no click behind it and sets them itself.
void Rec::SetResolution(int bits) {
  SetSettingsFlagBits(4, kFlags4Bits24, bits == 24);
  SetSettingsFlagBits(1, kFlags32Bit, bits == 32);
  GetRecordQuerySettings().bits24 = bits == 24;
  GetRecordQuerySettings().bits32 = bits == 32;
  UpdateRecordStatus();
  ShowFormatText(false);
}

void Rec::ShowRecordTrack(int mode) {
  int inputMode = 4;
  if (RecordTrack) inputMode = RecordTrack->si_InputMode;
  else inputMode = ChannelMode == 0 ? 8 : ChannelMode == 3 ? 1 : ChannelMode == 4 ? 2 : 4;
  if (mode == 2) {
    FillInputDeviceList(GetSafeHwnd(), 159, inputMode, RecordDevice());
    // Remembers whether the device list was filled for a single channel, left or right.
    oneChannelMode_ = inputMode == 1 || inputMode == 2;
    return;
  }
  if (RecordTrack && Project) {
    char label[32];
    // Tracks are numbered from 1 on screen, while GetTrackIndex counts from 0.
    std::snprintf(label, sizeof label, "Track %d", GetTrackIndex(Project, RecordTrack) + 1);
    SetText(1006, label);
  }
  if (RecordTrack) {
    // With a record track, its input mode overrides whatever the window held, so the window
    // follows the track when stepping from one to the next.
    ChannelMode = inputMode == 1 ? 3 : inputMode == 2 ? 4 : inputMode == 4 ? 2 : 0;
    TrackModeRight = inputMode == 2;
    ::SendMessage(::GetDlgItem(GetSafeHwnd(), 159), CB_SETCURSEL, static_cast<WPARAM>(RecordDevice()), 0);
  }
  SetCheck(118, ChannelMode == 2);
  SetCheck(108, ChannelMode == 0);
  SetCheck(964, ChannelMode == 3);
  SetCheck(965, ChannelMode == 4);
  ShowRecordFileName();
}

void Rec::ShowRecordFileName() {
  // A file name stored with the track replaces the window's own name, for later calls too.
  if (RecordTrack && RecordTrack->si_RecordFileName[0]) recordName_ = RecordTrack->si_RecordFileName;
  std::string folder = platform::GetProfileString(platform::kProgramIni, "Paths", "RecordDirectory", "");
  if (IsWaveProject()) folder = LinkedWave(Project)->pi_Folder;
  // Works on a copy, so the extension shown does not get into recordName_. With NEW1.HDP, disk
  // mode and the wave format, the line ends in NEW1.wav.
  std::string name = recordName_;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  const int f = RecordState().RecordFormat;
  name += MemoryMode == 1 ? ".rap" : f == kRecordFormatWave ? ".wav" : GetExportFileExtension(f);
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  SetText(232, path + name);
}

void Rec::MakeTrackRecordFileName() {
  if (IsArrangement() && RecordTrack) {
    const int index = GetTrackIndex(Project, RecordTrack);
    // The low bits tell memory (1) from disk (2), and a high bit adds the format: MP3 to disk
    // gives 0x80000002. Plain wave adds nothing.
    uint32_t kind = MemoryMode == 1 ? 1 : 2;
    const int f = RecordState().RecordFormat;
    if (f == kRecordFormatMp3) kind |= 0x80000000u;
    if (f == kRecordFormatOgg) kind |= 0x2000000u;
    const std::string base = RecordTrack->si_RecordFileName[0] ? RecordTrack->si_RecordFileName : "Take";
    (void)index;
    recordName_ = MakeTrackRecordName(Project, base, RecordFolderFor(Project), kind,
                                      RecordTrack->si_InputMode == kInputStereo, 0, ResolutionBits());
  } else if (recordName_.empty()) {
    recordName_ = "NEW1.HDP";
  }
}

// Moves to the neighbouring track that is armed and not muted. Going forward, the loop stops at
// the first match behind the current track; going back, it overwrites found until it meets the
// current track, so the nearest one before it is left. With 1, 3 and 5 usable and 5 current, back
// leads to 3. At either end nothing changes.
void Rec::StepRecordTrack(bool next) {
  if (!IsArrangement() || !RecordTrack) return;
  SampleInfo* found = nullptr;
  bool seen = false;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&Project->pi_Samples); t; t = ListNextAs(t)) {
    if (t == RecordTrack) {
      seen = true;
      if (next) continue;
      break;
    }
    if (!ArmedUsable(t)) continue;
    if (next && seen) {
      found = t;
      break;
    }
    if (!next) found = t;
  }
  if (!found) return;
  RecordTrack = found;
  TrackModeSet = false;
  ShowRecordTrack(0);
  // Makes the track current in the project as well, so that the choice survives the window:
  // OnInitDialog looks at the current track first.
  Project->pi_CurrentTrack = GetTrackIndex(Project, found);
  UpdateRecordControls();
}

void Rec::SelectInputDevice() {
  // Recording and monitoring both use the present device, so they are ended before the device
  // number changes. This happens even if the list turns out to have no selection.
  StopRecordFromWindow();
  StopLevelMonitor();
  const int selected = static_cast<int>(::SendMessage(::GetDlgItem(GetSafeHwnd(), 159), CB_GETCURSEL, 0, 0));
  if (selected < 0) return;
  if (RecordTrack) {
    const int old = RecordTrack->si_InputDevice;
    RecordTrack->si_InputDevice = selected;
    // Another armed track on the chosen device with an overlapping input
    // takes the old device: the two swap.
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&Project->pi_Samples); t; t = ListNextAs(t)) {
      // If track A moves from device 0 to device 2 and armed track B already uses 2, B is given 0.
      // The exception is one track on the left and the other on the right input, which can share a
      // device.
      if (t == RecordTrack || !(t->si_MixFlags & kTrackRecordArmed) || t->si_InputDevice != selected) continue;
      const int a = RecordTrack->si_InputMode, b = t->si_InputMode;
      const bool disjoint = (a == kInputLeft && b == kInputRight) || (a == kInputRight && b == kInputLeft);
      if (!disjoint) t->si_InputDevice = old;
    }
    // With several armed tracks each one has its own device, so the program-wide default is left
    // as it is.
    if (CountArmedTracksOf(Project) <= 1) WriteProgramIniInt("Special", "RecordDevice", selected);
  } else {
    WriteProgramIniInt("Special", "RecordDevice", selected);
  }
  // The old peaks belong to the previous device, so they are cleared before monitoring starts on
  // the new one.
  ResetRecordMeters(true, 1024);
  StartLevelMonitor(0);
  UpdateRecordControls();
}

void Rec::SelectRecordFormat() {
  HWND list = ::GetDlgItem(GetSafeHwnd(), 483);
  if (RecordState().Recording.load()) {
    // The format cannot change during a recording, so the list is set back to the entry that
    // matches the running state.
    const int f = RecordState().RecordFormat;
    ::SendMessage(list, CB_SETCURSEL, MemoryMode == 1 ? 3 : f == kRecordFormatMp3 ? 1 : f == kRecordFormatOgg ? 2 : 0, 0);
    return;
  }
  const int entry = static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0));
  // List entries are 0 wave, 1 MP3, 2 Ogg Vorbis and 3 wave in memory. Entries 0 and 3 share the
  // format and differ in memory mode, so both values have to be derived from the one selection.
  RecordState().RecordFormat = entry == 1 ? kRecordFormatMp3 : entry == 2 ? kRecordFormatOgg : kRecordFormatWave;
  const int memory = entry == 3 ? 1 : 0;
  SetCheck(117, memory == 1);
  SetCheck(120, memory == 0);
  SetMemoryMode(memory);
  if (RecordState().RecordFormat != kRecordFormatWave && RecordTrack && CountArmedTracksOf(Project) > 1) {
    ShowCompressedOneTrackMessage(true);
  }
  ShowFormatText(false);
  // Comes after format and memory mode are set, because both go into the name. The display and the
  // control rules then follow from the finished state.
  MakeTrackRecordFileName();
  ShowRecordFileName();
  UpdateRecordControls();
}

void Rec::ShowFormatText(bool) {
  const int f = RecordState().RecordFormat;
  const char* name = f == kRecordFormatMp3 ? "MP3" : f == kRecordFormatOgg ? "Ogg Vorbis" : "PCM Wave";
  // Shows the rate and depth of the result: with resampling on, a 48000 Hz recording is listed as
  // 44100 Hz, and a compressed one as 16 bits.
  const int rate = SettingsFlag(1, kFlagsResample) ? 44100 : SampleRate;
  char text[128];
  std::snprintf(text, sizeof text, "%s %d Hz %d Bit %s", name, rate, f == kRecordFormatWave ? ResolutionBits() : 16,
                ChannelMode == 0 ? "Mono" : "Stereo");
  SetText(678, text);
}

void Rec::EnterCompactLayout() {
  SetSettingsFlagBits(3, kFlags3Compact, true);
  RECT anchor{};
  ::GetWindowRect(::GetDlgItem(GetSafeHwnd(), 713), &anchor);
  ::ScreenToClient(GetSafeHwnd(), reinterpret_cast<POINT*>(&anchor));
  // The distance from the left window border to the anchor, in pixels. Each child window moves
  // left by this much and the frame loses the same width, so what lay left of the anchor drops out
  // of view.
  const int shift = anchor.left;
  for (HWND c = ::GetWindow(GetSafeHwnd(), GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT cr{};
    ::GetWindowRect(c, &cr);
    ::ScreenToClient(GetSafeHwnd(), reinterpret_cast<POINT*>(&cr));
    ::SetWindowPos(c, nullptr, cr.left - shift, cr.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  }
  RECT wr{};
  ::GetWindowRect(GetSafeHwnd(), &wr);
  ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, wr.right - wr.left - shift, wr.bottom - wr.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  // The meters are placed anew, since the controls they belong to have just moved.
  LayoutRecordMeters();
  ::InvalidateRect(GetSafeHwnd(), nullptr, TRUE);
}

void Rec::LeaveCompactLayout() {
  // The change back needs a new window, and closing this one ends a recording, so nothing happens
  // while one is running.
  if (!SettingsFlag(3, kFlags3Compact) || RecordState().Recording.load()) return;
  SetSettingsFlagBits(3, kFlags3Compact, false);
  // Has to be set before the window closes: OpenRecordWindow reads it once DoModal has returned.
  // With the compact flag cleared, the next constructor can choose the full layout.
  RecreateRequested = TRUE;
  OnCancel();
  // The next window takes its position from here and so opens 218 pixels further left, making room
  // on the side that the compact layout had removed.
  GetRecordWindowGlobals().left -= 218;
}

// ---- commands --------------------------------------------------------------------------------

BOOL Rec::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // OK and Cancel keep the dialog's normal handling, which leads to OnOK and OnCancel.
  if (id == IDOK || id == IDCANCEL) return CBeautyDialog::OnCommand(wParam, lParam);
  OnButton(id, code);
  return TRUE;
}

// One function serves all controls, and the same number can mean different notifications for a
// button, an edit field or a list. Each case therefore checks the code and ignores the rest;
// BN_CLICKED is 0.
void Rec::OnButton(int id, int code) {
  const bool clicked = code == BN_CLICKED;
  const bool lostFocus = code == EN_KILLFOCUS;
  RecordWindowGlobals& g = GetRecordWindowGlobals();
  switch (id) {
    case 3:
      if (clicked) StartRecordFromWindow();
      break;
    case 4:
      if (clicked) StopFromWindow();
      break;
    case 5:
      if (clicked) SetRecordPause(Check(5));
      break;
    case 1:
      if (clicked) OnOK();
      break;
    case 57670:
      break;
    case 108:
      if (clicked) SetChannelMode(0);
      break;
    case 118:
      if (clicked) SetChannelMode(2);
      break;
    case 964:
      if (clicked) SetChannelMode(3);
      break;
    case 117:
      if (clicked) SetMemoryMode(1);
      break;
    case 120:
      if (clicked) SetMemoryMode(0);
      break;
    case 125:
      if (clicked) SetSettingsFlagBits(1, kFlagsWaveFormat, Check(125));
      break;
    case 126:
      if (clicked) SetSettingsFlagBits(1, kFlagsPreload, Check(126));
      break;
    case 127:
      if (clicked) SetSettingsFlagBits(3, kFlags3Option127Off, !Check(127));
      break;
    case 3991:
      if (clicked) SetSettingsFlagBits(4, kFlags4TakeSuffix, Check(3991));
      break;
    case 144:
      if (clicked) SetRecordMarker();
      break;
    case 248:
      if (lostFocus) RenameRecordMarker();
      break;
    case 145:
      if (clicked) {
        // A positive request counts on from the take the name holds; -1
        // would only write the current number into the name again.
        const int counter = Project != nullptr ? Project->pi_TakeNumber : GetTakeNameState().takeNumber;
        NextTakeName(Project, counter + 1);
        SetText(155, GetTakeNameState().buffer);
      }
      break;
    case 155:
      // Each keystroke goes straight into the shared take name, so a recording started without
      // leaving the field already uses it.
      if (code == EN_CHANGE) GetTakeNameState().buffer = Text(155);
      break;
    case 159:
      if (code == CBN_SELCHANGE) SelectInputDevice();
      break;
    case 227:
      if (clicked) SetSettingsFlagBits(1, kFlagsPlayWhileRecording, Check(227));
      break;
    case 228:
      if (clicked) {
        SetSettingsFlagBits(1, kFlagsVipObject, Check(228));
        Enable(229, Check(228));
        Enable(230, Check(228));
      }
      break;
    case 235:
      if (clicked) ToggleRecordVisualisation();
      break;
    case 236:
      if (clicked) ResetRecordMeters(true, RecordState().LevelMonitorOn.load() ? 4096 : ReadProgramIniInt("Factors", "RecordTransferBuffer", 0x4000));
      break;
    case 247:
      if (lostFocus) {
        const int64_t ms = ParseMsTime(Text(247));
        // A negative result stands for text that is no valid time; the stored offset then stays.
        if (ms >= 0) WriteProgramIniInt("Factors", "RecordWhilePlayOffset", static_cast<int>(ms));
      }
      break;
    case 319:
      if (clicked) {
        SetSettingsFlagBits(1, kFlagsResample, Check(319));
        UpdateRecordStatus();
      }
      break;
    case 324:
      if (clicked) ToggleMonitor();
      break;
    case 325:
      if (clicked) SetResolution(16);
      break;
    case 327:
      if (clicked) SetResolution(24);
      break;
    case 328:
      if (clicked) SetResolution(32);
      break;
    case 407:
      if (lostFocus) {
        const int old = SampleRate;
        SampleRate = std::atoi(Text(407).c_str());
        SetRecordRate(old, true);
        SetRecordRate(SampleRate, false);
      }
      break;
    case 483:
      if (code == CBN_SELCHANGE) SelectRecordFormat();
      break;
    case 546:
      if (clicked) {
        SetRuntimeFlag(kRuntimeRecordLimit, Check(546));
        if (Check(546)) {
          // A fixed length and the automatic stop are alternatives, so ticking the length clears
          // the other in the box and in the settings.
          SetCheck(693, false);
          SetSettingsFlagBits(3, kFlags3AutoStop, false);
        }
        UpdateRecordStatus();
      }
      break;
    case 547:
      if (lostFocus) {
        int64_t ms = SamplesToMsAtRate(44100, lengthEdit_.GetPosition());
        // Entries below one second are raised to it and written back to the field: 500 ms becomes
        // 1000 ms, which is position 44100. The field then shows the limit that is really in
        // force.
        if (ms < 1000) {
          ms = 1000;
          lengthEdit_.SetPosition(MsToSamplesAtRate(44100, ms));
        }
        RecordLengthLimitMs() = ms;
        UpdateRecordStatus();
      }
      break;
    case 549:
      if (lostFocus) WriteProgramIniInt("Factors", "RecordStartTime", static_cast<int>(startEdit_.GetPosition()));
      break;
    case 550:
      if (clicked) {
        SetRuntimeFlag(kRuntimeTimedStart, Check(550));
        const bool running = RecordState().Recording.load() || GetRecordQuerySettings().waitingForSync;
        // Ticking the box starts recording right away unless one is running or waiting. Clearing
        // it stops a recording only while that is paused; one already taking in sound goes on.
        if (Check(550) && !running) StartRecordFromWindow();
        else if (!Check(550) && RecordState().Recording.load() && RecordState().RecordPaused.load()) StopFromWindow();
      }
      break;
    case 630:
      if (clicked) StepRecordTrack(true);
      break;
    case 657:
      if (clicked) StepRecordTrack(false);
      break;
    case 692:
      if (clicked) {
        // The new state is derived from the stored flag, not from the box, and SetCheck then
        // aligns the box with it.
        const bool on = !SettingsFlag(3, kFlags3CdRecognition);
        SetSettingsFlagBits(3, kFlags3CdRecognition, on);
        SetCheck(692, on);
        Enable(999, !on);
        Enable(4245, on);
        int preset = ReadProgramIniInt("Factors", "CursorActivePreset", 0);
        if (preset < 0 || preset > 3) preset = 0;
        ::SendMessage(::GetDlgItem(GetSafeHwnd(), 4245), CB_SETCURSEL, on ? preset : static_cast<WPARAM>(-1), 0);
      }
      break;
    case 693:
      if (clicked) {
        const bool on = !SettingsFlag(3, kFlags3AutoStop);
        SetSettingsFlagBits(3, kFlags3AutoStop, on);
        SetCheck(693, on);
      }
      break;
    case 700:
      if (clicked) OpenExtendedRecordOptions();
      break;
    case 712:
      if (clicked) EnterCompactLayout();
      break;
    case 714:
    case 686:
      if (clicked) LeaveCompactLayout();
      break;
    case 999:
      if (clicked) SetCdTrackMarker();
      break;
    case 1094:
      if (clicked) OpenAutoLevelDialog();
      break;
    case 4245:
      if (code == CBN_SELCHANGE) {
        int preset = static_cast<int>(::SendMessage(::GetDlgItem(GetSafeHwnd(), 4245), CB_GETCURSEL, 0, 0));
        if (preset < 0 || preset > 3) preset = 0;
        // Only the choice is stored here, under the key that OnInitDialog reads at the next
        // opening.
        WriteProgramIniInt("Factors", "CursorActivePreset", preset);
      }
      break;
    case 4075:
      if (code == CBN_SELCHANGE || code == CBN_KILLFOCUS) {
        const int old = SampleRate;
        HWND list = ::GetDlgItem(GetSafeHwnd(), 4075);
        const auto sel = ::SendMessage(list, CB_GETCURSEL, 0, 0);
        if (code == CBN_SELCHANGE && sel >= 0 && sel < 4) SampleRate = std::atoi(kRates[sel]);
        else SampleRate = std::atoi(Text(4075).c_str());
        SetRecordRate(old, false);
        SetRecordRate(SampleRate, false);
      }
      break;
    default:
      (void)g;
      break;
  }
}

BOOL Rec::PreTranslateMessage(MSG* msg) {
  // The tooltip control has to see mouse messages before they are dispatched, or it would not
  // notice the pointer resting on a control.
  if (tooltip_.GetSafeHwnd()) tooltip_.RelayEvent(msg);
  return CBeautyDialog::PreTranslateMessage(msg);
}

LRESULT Rec::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER && wParam == 1) {
    OnRecordTimer();
    return 0;
  }
  if (msg == WM_PAINT) {
    // The base class paints first and completes the paint cycle; PaintWindow then draws over the
    // result. It needs a device context from GetDC, because the update region is already used up
    // by then.
    const LRESULT r = CBeautyDialog::WindowProc(msg, wParam, lParam);
    HDC dc = ::GetDC(GetSafeHwnd());
    PaintWindow(dc);
    ::ReleaseDC(GetSafeHwnd(), dc);
    return r;
  }
  if (msg == WM_MOVE && GetSafeHwnd()) {
    RECT r{};
    ::GetWindowRect(GetSafeHwnd(), &r);
    // Also covers the move made by OnInitDialog itself, so a position is known even if the user
    // never drags the window.
    GetRecordWindowGlobals().left = r.left;
    GetRecordWindowGlobals().top = r.top;
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

// ---- closing ---------------------------------------------------------------------------------

void Rec::ToggleRecordVisualisation() {
  // The record group's analysers show what comes in; they are this
  // window's own and close with it.
  if (RecordVisualisationOpen()) {
    CloseRecordVisualisation();
    // The setting is stored in the negative: 1 for closed, 0 for open.
    WriteProgramIniInt("Setup", "HideRecordVisualizer", 1);
  } else {
    if (OpenRecordVisualisation(this) > 0)
      ResetRecordMeters(true, RecordState().LevelMonitorOn.load() ? 4096
                                                                  : ReadProgramIniInt("Factors", "RecordTransferBuffer", 0x4000));
    WriteProgramIniInt("Setup", "HideRecordVisualizer", 0);
  }
  // Asks for the real state again, so the button does not stay pressed if the visualisation failed
  // to open.
  SetCheck(235, RecordVisualisationOpen());
}

// Shared by both ways of closing, and called before the base class ends the dialog, while the
// window and its timer still exist.
void Rec::CloseCommon() {
  // What is open is stored for the next time and closed with the window.
  CloseRecordVisualisation();
  // 1 stands for memory despite the key's name; OnInitDialog reads it in the same sense.
  WriteProgramIniInt("Record", "HD", MemoryMode == 1 ? 1 : 0);
  WriteProgramIniInt("Record", "RecordSampleRate", SampleRate);
  KillTimer(1);
  RecordState().RecordWindowOpen = 0;
}

void Rec::OnOK() {
  StopLevelMonitor();
  GetRecordWindowGlobals().markerNamed = false;
  ResetRecordMeters(false, 0);
  for (int id : {108, 110, 120, 227}) Enable(id, true);
  int mono = 2;
  // The later line wins: 251 gives 1, but a ticked stereo or mono button overrides it. With none
  // of the three ticked, for instance with the left input, the stored value is 2.
  if (Check(251)) mono = 1;
  if (Check(118)) mono = 2;
  if (Check(108)) mono = 0;
  WriteProgramIniInt("Record", "Mono", mono);
  // These members keep the ticks readable after the dialog has closed, when the controls no longer
  // exist.
  WaveFormatOption = Check(125);
  PreloadOption = Check(126);
  ResampleOption = Check(319);
  CloseCommon();
  CBeautyDialog::OnOK();
}

void Rec::OnCancel() {
  // Cancelling ends a running recording first; the level monitor and the rest of the window
  // follow.
  StopRecordFromWindow();
  StopLevelMonitor();
  CloseCommon();
  CBeautyDialog::OnCancel();
}

INT_PTR OpenRecordWindow(ProjektInfo* project) {
  INT_PTR result = IDCANCEL;
  for (;;) {
    // Each pass builds a fresh object, so the constructor chooses the template again from the
    // current settings. Since RecreateRequested belongs to the window, a normal close ends the
    // loop, and the caller gets the result of the last window.
    Rec window(nullptr);
    window.Project = project;
    result = window.DoModal();
    if (!window.RecreateRequested) break;
  }
  return result;
}

}  // namespace rx
