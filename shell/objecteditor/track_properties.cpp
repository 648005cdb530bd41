/*
 * Runs the modal track dialog of an arrangement as a loop: ShowTrackInfoDialog copies a track's
 * values into a fresh CTrackInfo, runs it, applies the result and goes on by the exit code to a
 * neighbouring track, to another layout or out. Routing, record name, RAM switch and record folder
 * are written while the dialog is open; name, colour, link, surround and the recording options
 * wait in its fields until OnOK. RoutingStep and ApplyTrackInfo commit with one merge key, so
 * their undo steps can join. The record setting read before the dialog opens is what Cancel puts
 * back. The templates must be registered before a dialog is built.
 */
#include "shell/objecteditor/track_properties.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/failure.h"
#include "engine/core/runtime.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/arr_undo.h"
#include "engine/edit/edit_notify.h"
#include "engine/mixing/output_routing.h"
#include "engine/mixing/track_mix.h"
#include "engine/periphery/folders.h"
#include "engine/playback/track_meters.h"
#include "engine/projectfile/project_records.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_transport.h"
#include "engine/services/project_checks.h"
#include "engine/services/settings_flags.h"
#include "engine/services/strings.h"
#include "io/mixer/mixer_refresh.h"
#include "io/surround/surround_switch.h"
#include "platform/audio/wave.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/menu/menu_constants.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/dialogs/browse_for_folder.h"
#include "shell/document/device_commands.h"
#include "shell/frame/colour_commands.h"
#include "shell/frame/window_placement.h"
#include "shell/services/project_view.h"
#include "shell/services/storage_filedialog.h"
#include "shell/settings/program_settings.h"
#include "shell/view/track_devices.h"
#include "shell/view/track_header_values.h"
#include "shell/view/track_switches.h"

namespace rx {

namespace {

// RegisterLayout creates the controls under these ids and the dialog's handlers find them by the
// same ids. The short layout leaves out the record file, folder, channel and format controls, so
// an id here need not have a window.
enum : int {
  kName = 243, kOutput = 446, kInput = 447, kRecordFile = 123, kRecordFolder = 124, kChooseFile = 448,
  kChooseFolder = 449, kNamePopup = 470, kAllOutput = 462, kAllInput = 463, kLinked = 248, kSurround = 249,
  kRam = 252, kStereo = 255, kMono = 251, kLeft = 253, kRight = 254, kPlayWhileRecording = 227, kBits16 = 325,
  kBitsFloat = 327, kHardwareMonitoring = 517, kRecordArm = 4194, kColour = 34480, kNoColour = 471,
  kPrevious = 535, kNext = 534, kNextOutput = 467, kNextInput = 468, kNextBoth = 469, kLayoutStandard = 3959,
  kLayoutStandard2 = 3960, kLayoutShort = 3961, kHidden = 855, kFrameTop = 4195, kFrameBottom = 4196,
};
// The two tables run in parallel: position i of one is the radio button for position i of the
// other, and that position is what channelRadio holds. Reordering one alone would store an input
// mode the user did not choose.
constexpr int kChannelRadios[] = {kStereo, kMono, kLeft, kRight};
constexpr int kChannelModes[] = {kInputStereo, kInputMonoMix, kInputLeft, kInputRight};

constexpr uint32_t kFlagsPlayWhileRecording = 0x200;     // settings word 1
constexpr uint32_t kFlagsFloatRecording = 0x1000000;     // settings word 1
constexpr uint32_t kFlags2HardwareMonitoring = 0x4;      // settings word 2
// Either bit counts as armed for the Record button, for handing the arming on and for the device
// conflict check. Arming from here sets kTrackRecordArmed alone.
constexpr uint32_t kArmedBits = kTrackRecordArmed | kTrackRecordMuted;
constexpr int kTextSubmix = 1088;
constexpr const char* kPlacement = "TrackInfo";
constexpr size_t kNameLimit = 127;
// A take is a file of the record folder: its name with the extension must
// be a name Linux can give a file.
constexpr size_t kRecordNameLimit = 255;
// The project file keeps the record folder (its trailing '/' included) in
// a field of fixed size, ended by a zero.
constexpr size_t kRecordFolderLimit = projectfile::ProjectInfoChunk::kDialogFolderSize - 1;

bool IsArrangement(const ProjektInfo* p) { return p != nullptr && p->pi_Kind == kProjektVirtual; }

// Both kinds of slash end a folder, so "a/b\c.wav" gives "c.wav". A path that ends in a slash
// gives an empty name, which CleanRecordName replaces.
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
// Cuts at the last dot, so "a.b.wav" gives "a.b". A dot in first place is part of the name, and
// ".wav" stays whole. It expects a name without its folder: in "x.y/take" the cut would fall
// inside the folder.
std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
std::string WithExtension(const std::string& name, const char* extension) { return WithoutExtension(name) + extension; }

// A name longer than the field is cut and still ended by a zero. The argument is a string of its
// own, so callers may pass a name derived from this very field without source and target
// overlapping.
void StoreRecordName(SampleInfo* t, const std::string& name) {
  std::snprintf(t->si_RecordFileName, sizeof t->si_RecordFileName, "%s", name.c_str());
}

// A typed or chosen file name: no folder, the name part made safe, the
// extension of the recording kind.
std::string CleanRecordName(const std::string& typed, bool ram) {
  // The extension must go before the separators are replaced, since its dot would turn into '_' as
  // well. "/a/My take.1.wav" becomes "My take.1", then "My_take_1", and is stored as
  // "My_take_1.HDP" for a hard-disk take.
  std::string base = WithoutExtension(FileNameOf(typed));
  ReplaceNameSeparators(base);
  if (base.empty()) base = "Take";
  return base + (ram ? ".rap" : ".HDP");
}

void SetCheck(HWND d, int id, bool on) { ::CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND d, int id) { return ::IsDlgButtonChecked(d, id) == BST_CHECKED; }
// A control the layout does not have is passed over, so callers need not know which template is in
// use.
void Enable(HWND d, int id, bool on) {
  if (HWND c = ::GetDlgItem(d, id)) ::EnableWindow(c, on ? TRUE : FALSE);
}
void Show(HWND d, int id, bool on) {
  if (HWND c = ::GetDlgItem(d, id)) ::ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}

void AddCombo(HWND d, int id, const std::string& text) {
  ::SendDlgItemMessage(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}
// The drop-down as wide as its longest entry (about 6 pixels a character).
void WidenDropDown(HWND d, int id, size_t longest) {
  ::SendDlgItemMessage(d, id, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(std::max<size_t>(longest * 6 + 24, 100)), 0);
}

// The submix buses after the track, in order (their track indices).
std::vector<int> SubmixBusesAfter(const ProjektInfo* p, const SampleInfo* track) {
  // One pass over the tracks: the number of buses found so far is also the number of the next one
  // asked for, so a match moves the search on. This relies on the bus numbers rising with the
  // track index. The position in the result is the entry's place after the devices in the output
  // list.
  std::vector<int> buses;
  for (int i = 0; const SampleInfo* t = GetTrackByIndex(p, i); ++i) {
    if (GetBusTrackNumber(p, track, static_cast<int>(buses.size())) == i) buses.push_back(i);
    (void)t;
  }
  return buses;
}

// Builds the dialog in code. The full layout puts the recording controls into the upper frame and
// moves what follows down; everything below hangs on y, so a new row means a new y and not new
// numbers for each button.
void RegisterLayout(UINT id, bool full) {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Track Information", 330, full ? 244 : 150);
  Frame(t, kFrameTop, 4, 4, 322, full ? 150 : 72);
  Static(t, 1400, "Name:", 10, 10, 60);
  Edit(t, kName, 74, 8, 160);
  Static(t, 1401, "Output:", 10, 26, 60);
  Combo(t, kOutput, 74, 24, 160, false, 120);
  Push(t, kAllOutput, "all tracks", 240, 23, 50, 13);
  Static(t, 1402, "Record device:", 10, 42, 60);
  Combo(t, kInput, 74, 40, 160, false, 120);
  Push(t, kAllInput, "all tracks", 240, 39, 50, 13);
  Check(t, kLinked, "Linked tracks", 10, 58, 80);
  Check(t, kSurround, "Surround mode", 96, 58, 80);
  Push(t, kColour, "Colour...", 182, 56, 52, 13);
  Push(t, kNoColour, "No colour", 240, 56, 50, 13);
  short y = 78;
  if (full) {
    Static(t, 1403, "Record file:", 10, 80, 60);
    Edit(t, kRecordFile, 74, 78, 160);
    Push(t, kChooseFile, "...", 240, 77, 20, 13);
    Push(t, kNamePopup, "Names", 264, 77, 40, 13);
    Static(t, 1404, "Record folder:", 10, 96, 60);
    Edit(t, kRecordFolder, 74, 94, 160);
    Push(t, kChooseFolder, "...", 240, 93, 20, 13);
    Radio(t, kStereo, "Stereo", 10, 114, 50, true);
    Radio(t, kMono, "Mono", 62, 114, 50, false);
    Radio(t, kLeft, "Left", 114, 114, 50, false);
    Radio(t, kRight, "Right", 166, 114, 50, false);
    // Stays down while the track is armed.
    t.items.push_back({"Button", kRecordArm, "Record", 240, 112, 50, 13,
                       BS_PUSHBUTTON | BS_PUSHLIKE | WS_VISIBLE | WS_TABSTOP});
    Check(t, kRam, "Record to RAM", 10, 128, 80);
    Check(t, kPlayWhileRecording, "Play during recording", 96, 128, 100);
    Check(t, kHardwareMonitoring, "Hardware monitoring", 200, 128, 100);
    Radio(t, kBits16, "16 bit", 10, 140, 50, true);
    Radio(t, kBitsFloat, "32-bit float", 62, 140, 70, false);
    y = 158;
  }
  Frame(t, kFrameBottom, 4, y, 322, 34);
  Push(t, kPrevious, "<< Previous", 10, static_cast<short>(y + 4), 56, 13);
  Push(t, kNext, "Next >>", 70, static_cast<short>(y + 4), 56, 13);
  Push(t, kNextOutput, "Next output", 130, static_cast<short>(y + 4), 60, 13);
  Push(t, kNextInput, "Next input", 194, static_cast<short>(y + 4), 60, 13);
  Push(t, kNextBoth, "Next both", 258, static_cast<short>(y + 4), 60, 13);
  // The layout buttons stay down for the layout in use.
  const auto layoutButton = [&t, y](int id, const char* text, short x, short cx) {
    t.items.push_back({"Button", id, text, x, static_cast<short>(y + 18), cx, 13,
                       BS_PUSHBUTTON | BS_PUSHLIKE | WS_VISIBLE | WS_TABSTOP});
  };
  layoutButton(kLayoutStandard, "Standard", 10, 56);
  layoutButton(kLayoutStandard2, "Full", 70, 56);
  layoutButton(kLayoutShort, "Short", 130, 60);
  Push(t, kHidden, "", 300, static_cast<short>(y + 18), 10, 13);
  const short buttons = static_cast<short>(y + 40);
  Push(t, IDOK, "OK", 160, buttons, 50);
  Push(t, IDCANCEL, "Cancel", 214, buttons, 50);
  Push(t, 57670, "&Help", 268, buttons, 50);
  // The height given at the start is replaced by the one the buttons lead to: y = 158 gives 198
  // for the buttons and 218 in the full layout, y = 78 gives 118 and 138 in the short one.
  t.cy = static_cast<short>(buttons + 20);
  Register(id, std::move(t));
}

void RegisterTemplates() {
  RegisterStandardControls();
  RegisterLayout(kTrackInfoStandard, true);
  RegisterLayout(kTrackInfoShort, false);
  // A track that is switched off uses the full layout under an id of its own. OnCommand tells it
  // by that id and lets the layout buttons simply close the dialog.
  RegisterLayout(kTrackInfoOff, true);
}

// An immediate routing change of the dialog: one undo step that later
// ones of the dialog merge into; the headers and the mixer show it.
template <typename Change>
void RoutingStep(ProjektInfo* p, Change change) {
  // Begin comes before the change because the step has to hold the state before it; when it fails,
  // the project is left untouched. The return type of the callable decides at compile time whether
  // it can report that nothing changed: one that returns nothing is committed each time it runs.
  ArrangementEditStep step;
  if (!step.Begin(p)) return;
  // A change that can find nothing to do says so and takes no step.
  if constexpr (std::is_same_v<decltype(change()), bool>) {
    if (!change()) {
      step.Discard();
      return;
    }
  } else {
    change();
  }
  // Published after the change so that the new routing goes out, and after the discard path has
  // returned, so that a change with no effect neither publishes nor raises the change count.
  PublishOutputRouting(p);
  ++p->pi_ChangeCount;
  (void)step.Commit(kTrackRoutingStep, kTrackRoutingMergeKey);
  (void)RefreshMixerValues(p);
  (void)RefreshProjectWindow(p, 5);
}

}  // namespace

// ---- names ------------------------------------------------------------------------------

void ReplaceNameSeparators(std::string& text) {
  for (char& c : text) {
    // Compared as unsigned because plain char may be signed: the bytes of a UTF-8 letter would
    // then be negative and count as control characters. They stay as they are, and the length does
    // not change: "Mix 1/2" becomes "Mix_1_2".
    const auto u = static_cast<unsigned char>(c);
    if (c == ' ' || c == '.' || c == ':' || c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
  }
}

std::string RecordNameByPattern(const std::string& projectFile, const std::string& currentRecordName, int currentN,
                                const std::string& trackName, int n, int command) {
  // Works on its arguments alone, with both track numbers counted from 1. For the project file
  // "/a/Song.x" and track 3 named "Bass" the patterns give "Song_03.wav", "03_Bass.wav",
  // "Bass.wav" and "Song_Bass.wav".
  const std::string projectName = WithoutExtension(FileNameOf(projectFile));
  char number[16];
  std::snprintf(number, sizeof number, "%02d", n);
  std::string name;
  switch (command) {
    case kCmdRecordNameProject: name = projectName + "_" + number; break;
    case kCmdRecordNameNumbered: {
      std::string base = WithoutExtension(FileNameOf(currentRecordName));
      // "take_03" on the third track counts from "take": its own number goes.
      char own[16];
      std::snprintf(own, sizeof own, "_%02d", currentN);
      // The size test keeps at least one character, so a name that is just "_03" is not emptied.
      // "take_05" on the third track keeps its number, as the suffix is not the track's own: the
      // fifth track then gets "take_05_05".
      if (base.size() > 3 && base.compare(base.size() - 3, 3, own) == 0) base.resize(base.size() - 3);
      name = base + "_" + number;
      break;
    }
    case kCmdRecordNameTrack: name = trackName; break;
    case kCmdRecordNameNumberTrack: name = std::string(number) + "_" + trackName; break;
    case kCmdRecordNameProjectTrack: name = projectName + "_" + trackName; break;
    // An empty result means the command is no name pattern. A known command cannot give one, since
    // ".wav" is appended to whatever the pattern yields.
    default: return {};
  }
  // Done before the extension is added, whose dot would otherwise be replaced too. Track names may
  // hold spaces and slashes, so the finished name is treated as a whole.
  ReplaceNameSeparators(name);
  return name + ".wav";
}

int ApplyRecordNamePattern(ProjektInfo* p, const SampleInfo* current, int command) {
  if (!IsArrangement(p)) return 0;
  // Counted from 1 like the number in the names; it stays 0 when the current track is not in the
  // arrangement.
  int currentN = 0;
  for (int i = 0; const SampleInfo* t = GetTrackByIndex(p, i); ++i) {
    if (t == current) currentN = i + 1;
  }
  // Every name comes from the current track's record name as it was.
  const std::string own = current != nullptr ? current->si_RecordFileName : "";
  int named = 0;
  for (int i = 0; SampleInfo* t = GetTrackByIndex(p, i); ++i) {
    const std::string name = RecordNameByPattern(p->pi_Name, own, currentN, t->si_TrackName, i + 1, command);
    // The command is the same for each track, so an unknown one stops at the first track and
    // returns 0 with no name changed.
    if (name.empty()) return named;
    StoreRecordName(t, name);
    ++named;
  }
  return named;
}

// Takes the first object of each track, by its own name or by the file name of its source without
// folder and extension. Tracks without objects, or whose object yields an empty name, keep theirs.
// The count returned lets the caller drop its undo step when it is 0.
int NameTracksFromObjects(ProjektInfo* p, bool sourceNames) {
  if (!IsArrangement(p)) return 0;
  int renamed = 0;
  for (int i = 0; SampleInfo* t = GetTrackByIndex(p, i); ++i) {
    const PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects);
    if (o == nullptr) continue;
    std::string name;
    if (!sourceNames) name = o->ple_Name != nullptr ? o->ple_Name : "";
    else if (o->ple_PI != nullptr) name = WithoutExtension(FileNameOf(o->ple_PI->pi_Name));
    if (name.empty()) continue;
    std::snprintf(t->si_TrackName, sizeof t->si_TrackName, "%s", name.c_str());
    ++renamed;
  }
  return renamed;
}

// ---- devices ----------------------------------------------------------------------------

void HandNextOutputDevice(const SampleInfo* t, SampleInfo* next, int deviceCount) {
  if (t == nullptr || next == nullptr) return;
  // The next device is held to the last one: of four devices, 1 leads to 2 and 3 stays at 3. With
  // no device at all the result is 0, not a negative number.
  const int own = std::max(0, GetTrackOutputPair(t));
  const int d = std::max(0, std::min(own + 1, deviceCount - 1));
  const int32_t pan = t->si_MixSettings.pan;
  // With this bit set the output number is a track index; it must go, or the device number written
  // below would be read as a bus.
  next->si_TrackFlags &= ~kBusToSubmix;
  // Pan close to the far left or right counts as hard. A left half on device 0 at -32768 gives the
  // next track device 0 at 32768; that track, recording the right input, then gives its follower
  // device 1 at -32768. In other cases the next track keeps its own pan.
  if (t->si_InputMode == kInputLeft && pan < -32700) {
    // The two halves of one stereo input play on one device, side by side.
    next->si_OutputNumber = own;
    next->si_MixSettings.pan = 32768;
  } else if (t->si_InputMode == kInputRight && pan >= 32701) {
    next->si_OutputNumber = d;
    next->si_MixSettings.pan = -32768;
  } else {
    next->si_OutputNumber = d;
  }
}

void HandNextRecordDevice(const SampleInfo* t, SampleInfo* next, int deviceCount) {
  if (t == nullptr || next == nullptr) return;
  const int d = std::max(0, std::min(t->si_InputDevice + 1, deviceCount - 1));
  const bool armed = (t->si_MixFlags & kArmedBits) != 0;
  // Read before the device is overwritten, since arming below depends on whether the device
  // changes.
  const int oldDevice = next->si_InputDevice;
  bool arm = false;
  // Left and right halves share a device, then the next pair moves on: device 0 left gives device
  // 0 right, which gives device 1 left. Stereo and mono tracks pass their mode on with the
  // following device.
  if (t->si_InputMode == kInputLeft) {
    next->si_InputDevice = t->si_InputDevice;
    next->si_InputMode = kInputRight;
    arm = armed;
  } else {
    next->si_InputDevice = d;
    next->si_InputMode = t->si_InputMode == kInputRight ? kInputLeft : t->si_InputMode;
    // At the last device the number cannot rise, and the next track may already be on it; then it
    // is not armed along. The function sets the arm bit but does not clear it, so a track that was
    // armed stays so.
    arm = armed && d != oldDevice;
  }
  if (arm) next->si_MixFlags |= kTrackRecordArmed;
}

// A mode outside the table shows as the first radio, stereo. Turning that radio back into a mode
// does not give the old one, and ApplyTrackInfo uses this to recognise such a track.
int RecordChannelRadio(int inputMode) {
  for (int i = 0; i < 4; ++i) {
    if (kChannelModes[i] == inputMode) return i;
  }
  return 0;
}
int RecordChannelOfRadio(int radio) { return kChannelModes[std::clamp(radio, 0, 3)]; }

// Appends to the list without emptying it first, unlike the two fill functions below, so it
// expects a new combo box.
void FillSampleRateCombo(HWND dialog, int controlId, bool withUnit) {
  if (dialog == nullptr || ::GetDlgItem(dialog, controlId) == nullptr) return;
  for (const char* rate : {"22050", "32000", "44100", "48000"}) {
    AddCombo(dialog, controlId, withUnit ? std::string(rate) + " Hz" : rate);
  }
}

// The list holds the devices first and then the submix buses, and OutputChosen reads an entry's
// position back by the same rule. With 3 devices and buses at track indices 5 and 8, entry 1 is
// device 1 and entry 4 is the bus at 8. Changing the order here means changing it there.
int FillTrackOutputCombo(HWND d, int id, const ProjektInfo* p, const SampleInfo* track) {
  if (d == nullptr || ::GetDlgItem(d, id) == nullptr || track == nullptr) return 0;
  ::SendDlgItemMessage(d, id, CB_RESETCONTENT, 0, 0);
  const int devices = audio::WaveOutDeviceCount();
  size_t longest = 0;
  int entries = 0;
  for (int i = 0; i < devices; ++i) {
    audio::WaveCaps caps;
    std::string name = audio::WaveOutGetCaps(i, &caps) == 0 ? caps.name : "";
    // A device that gives no name still gets an entry. Leaving it out would shift the ones after
    // it, and the position is the device number.
    if (name.empty()) name = "Output " + std::to_string(i + 1);
    longest = std::max(longest, name.size());
    AddCombo(d, id, name);
    ++entries;
  }
  const std::string word = ResString(kTextSubmix, "Track");
  int selection = GetTrackOutputPair(track);
  // Less one, because it is compared with track indices counted from 0. The selection starts as
  // the output device and is replaced when one of the listed buses is the target.
  const int target = GetTrackSubmixTarget(nullptr, track) - 1;
  int position = 0;
  for (int bus : SubmixBusesAfter(p, track)) {
    // The index comes from a walk over this same arrangement just before, so the track is there.
    const SampleInfo* b = GetTrackByIndex(p, bus);
    char text[256];
    if (b->si_TrackName[0] != 0) std::snprintf(text, sizeof text, "Submix: %s (%s %2d)", b->si_TrackName, word.c_str(), bus + 1);
    else std::snprintf(text, sizeof text, "Submix (%s %2d)", word.c_str(), bus + 1);
    longest = std::max(longest, std::strlen(text));
    AddCombo(d, id, text);
    if (bus == target) selection = devices + position;
    ++position;
    ++entries;
  }
  ::SendDlgItemMessage(d, id, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  WidenDropDown(d, id, longest);
  return entries;
}

void FillRecordDeviceCombo(HWND d, int id, int selection) {
  if (d == nullptr || ::GetDlgItem(d, id) == nullptr) return;
  ::SendDlgItemMessage(d, id, CB_RESETCONTENT, 0, 0);
  size_t longest = 0;
  // As in the output list, the position is the device number: InputChosen stores it in the track
  // unchanged, so an input without a name is listed too.
  for (int i = 0; i < audio::WaveInDeviceCount(); ++i) {
    audio::WaveCaps caps;
    std::string name = audio::WaveInGetCaps(i, &caps) == 0 ? caps.name : "";
    if (name.empty()) name = "Input " + std::to_string(i + 1);
    longest = std::max(longest, name.size());
    AddCombo(d, id, name);
  }
  ::SendDlgItemMessage(d, id, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  WidenDropDown(d, id, longest);
}

namespace {

// Whether the project file can keep `folder` whole; when not, the user is
// told the limit and that the record folder stays `current`.
bool RecordFolderFits(std::string folder, const std::string& current) {
  // The closing '/' is stored with the folder and so counts towards the limit. The folder is a
  // copy, so the caller's text does not gain the slash.
  if (folder.empty() || folder.back() != '/') folder += '/';
  if (folder.size() <= kRecordFolderLimit) return true;
  ShowMessageText(("A record folder may have at most " + std::to_string(kRecordFolderLimit) +
                   " characters. The folder stays " + current + ".").c_str(),
                  0x30);
  return false;
}

}  // namespace

// ---- the dialog -------------------------------------------------------------------------

CTrackInfo::CTrackInfo(UINT templateId, ProjektInfo* project, SampleInfo* track, int trackIndex, CWnd* parent)
    : CBeautyDialog(templateId, parent, BDF_PROGRAM_DEFAULT),
      project_(project),
      track_(track),
      trackIndex_(trackIndex),
      template_(templateId) {}

// The public fields must be set before DoModal, since they fill the controls here. Input, output,
// arming and the record name are read from the track itself, because the dialog writes those
// straight into it.
BOOL CTrackInfo::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  char caption[300];
  std::snprintf(caption, sizeof caption, ResString(635, "Track Information for track %d").c_str(), trackIndex_ + 1);
  std::string title = caption;
  if (track_->si_TrackName[0] != 0) title += std::string(": ") + track_->si_TrackName;
  ::SetWindowText(d, title.c_str());
  ::SendDlgItemMessage(d, kName, EM_LIMITTEXT, kNameLimit, 0);
  ::SendDlgItemMessage(d, kRecordFile, EM_LIMITTEXT, kRecordNameLimit, 0);
  ::SetDlgItemText(d, kName, name.c_str());
  SetCheck(d, kLinked, linked);
  SetCheck(d, kSurround, surround);
  SetCheck(d, kRam, ramRecording);
  SetCheck(d, kPlayWhileRecording, playWhileRecording);
  SetCheck(d, kHardwareMonitoring, hardwareMonitoring);
  SetCheck(d, floatRecording ? kBitsFloat : kBits16, true);
  SetCheck(d, kChannelRadios[std::clamp(channelRadio, 0, 3)], true);
  SetCheck(d, kRecordArm, (track_->si_MixFlags & kArmedBits) != 0);
  FillRecordDeviceCombo(d, kInput, track_->si_InputDevice);
  (void)FillTrackOutputCombo(d, kOutput, project_, track_);
  // While the track goes to a submix its output number is a track index and no device that the
  // other tracks could take. AllTracksOutput tests the same bit again.
  Enable(d, kAllOutput, (track_->si_TrackFlags & kBusToSubmix) == 0);
  // Has to follow the setting of the RAM check box above, which it reads to choose the extension
  // shown.
  ShowRecordName();
  ::SetDlgItemText(d, kRecordFolder, periphery::GetDefaultFolder(periphery::kFolderKindRecord, project_).c_str());
  // Mono (both inputs mixed) needs two channels to mix.
  Show(d, kMono, track_->si_Channels == 2);
  const bool hasNext = GetTrackByIndex(project_, trackIndex_ + 1) != nullptr;
  for (int id : {kNext, kNextOutput, kNextInput, kNextBoth}) Enable(d, id, hasNext);
  Enable(d, kPrevious, trackIndex_ > 0);
  // Both buttons stand for the one full template and go down together. For a track that is
  // switched off none of the three is down.
  SetCheck(d, kLayoutStandard, template_ == kTrackInfoStandard);
  SetCheck(d, kLayoutStandard2, template_ == kTrackInfoStandard);
  SetCheck(d, kLayoutShort, template_ == kTrackInfoShort);
  Show(d, kHidden, false);
  (void)colourButton_.Attach(kColour, this, ButtonFaceColour(), 0, 0xA0A0A0, 1);
  // The button was attached with the plain face colour; a colour of the track's own replaces it
  // here.
  ShowColour();
  (void)frames_[0].Attach(kFrameTop, this, kFrameEtched);
  (void)frames_[1].Attach(kFrameBottom, this, kFrameEtched);
  (void)RestoreWindowPlacement(this, kPlacement, false, false);
  return TRUE;
}

void CTrackInfo::ShowColour() {
  colourButton_.faceColour = colour < 0 ? ButtonFaceColour() : static_cast<COLORREF>(colour);
  // A dark colour keeps its caption readable.
  const COLORREF c = colourButton_.faceColour;
  // The three colour bytes are summed and compared with 330: pure red gives 255 and a white
  // caption, red and green together give 510 and a black one.
  const int light = (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
  colourButton_.textColour = light < 3 * 110 ? 0xFFFFFF : 0;
  if (HWND button = ::GetDlgItem(GetSafeHwnd(), kColour)) ::InvalidateRect(button, nullptr, TRUE);
}

void CTrackInfo::ShowRecordName() {
  const std::string stored = track_->si_RecordFileName;
  // A hard-disk take is stored as "take.HDP" but shown as "take.wav"; a RAM take is shown as
  // stored. An empty name stays empty, where adding the extension would show a bare ".wav".
  const bool ram = Checked(GetSafeHwnd(), kRam);
  ::SetDlgItemText(GetSafeHwnd(), kRecordFile, ram || stored.empty() ? stored.c_str() : WithExtension(stored, ".wav").c_str());
}

void CTrackInfo::RecordNameTyped() {
  const std::string typed = ::GetDlgItemString(GetSafeHwnd(), kRecordFile);
  if (typed.empty()) return;
  // The name is rebuilt from what the field shows, so leaving "take.wav" untouched stores
  // "take.HDP" again. The field is then refilled, and the user sees what cleaning made of the
  // text.
  const std::string clean = CleanRecordName(typed, Checked(GetSafeHwnd(), kRam));
  // A name typed without its extension could still grow past what a file
  // name may hold: refused, never cut, so the take is the file it names.
  if (clean.size() > kRecordNameLimit) {
    ShowMessageText(("A record file name may have at most " + std::to_string(kRecordNameLimit) +
                     " characters with its extension. The name stays as it was.").c_str(),
                    0x30);
    ShowRecordName();
    return;
  }
  StoreRecordName(track_, clean);
  ShowRecordName();
}

// The tests run from the cheapest on: empty, unchanged, too long, not writable. A refusal puts the
// folder in force back into the field, so the field does not show a folder that is not used.
void CTrackInfo::RecordFolderTyped() {
  HWND d = GetSafeHwnd();
  std::string folder = ::GetDlgItemString(d, kRecordFolder);
  const std::string current = periphery::GetDefaultFolder(periphery::kFolderKindRecord, project_);
  if (folder.empty()) {
    ::SetDlgItemText(d, kRecordFolder, current.c_str());
    return;
  }
  // Closed before the comparison, because a typed "/takes" has to equal a current "/takes/". An
  // unchanged folder then returns before SetDefaultFolder, and merely leaving the field writes
  // nothing.
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  if (folder == current) return;
  // A longer folder would come back cut from the saved project, and the
  // takes after a reopen would go somewhere else.
  if (!RecordFolderFits(folder, current)) {
    ::SetDlgItemText(d, kRecordFolder, current.c_str());
    return;
  }
  // Takes are written there: a folder that cannot be written (or climbs
  // out with "..") is refused before a recording finds it.
  if (!IsPathAllowed(folder, 1)) {
    ShowMessageText(("The record folder \"" + folder + "\" cannot be written. The folder stays " + current + ".").c_str(),
                    0x30);
    ::SetDlgItemText(d, kRecordFolder, current.c_str());
    return;
  }
  periphery::SetDefaultFolder(periphery::kFolderKindRecord, project_, folder);
  ::SetDlgItemText(d, kRecordFolder, folder.c_str());
}

void CTrackInfo::ChooseRecordFolder() {
  std::string folder = periphery::GetDefaultFolder(periphery::kFolderKindRecord, project_);
  if (!BrowseForFolder(21294, &folder, nullptr, GetSafeHwnd())) return;
  // Whether the folder can be written matters for hard-disk recording. Its length is tested in
  // either case, since the project file keeps the folder in a field of fixed size.
  if (!Checked(GetSafeHwnd(), kRam) && !IsPathAllowed(folder, 1)) return;
  if (!RecordFolderFits(folder, periphery::GetDefaultFolder(periphery::kFolderKindRecord, project_))) return;
  periphery::SetDefaultFolder(periphery::kFolderKindRecord, project_, folder);
  ::SetDlgItemText(GetSafeHwnd(), kRecordFolder, folder.c_str());
}

void CTrackInfo::ChooseRecordFile() {
  const bool ram = Checked(GetSafeHwnd(), kRam);
  VelFileDialogRequest request;
  request.save = true;
  request.askReplace = true;  // nothing below asks before replacing
  request.title = ResString(21292, "Record file");
  request.filter = ram ? ResString(21263, "RAM projects|*.rap||") : ResString(21265, "Wave files|*.wav||");
  request.initialFolder = periphery::GetDefaultFolder(periphery::kFolderKindRecord, project_);
  // The suggested name gets the extension the filter shows: a stored "take.HDP" is offered as
  // "take.wav", or as "take.rap" when recording to RAM.
  request.initialName = ram ? WithExtension(track_->si_RecordFileName, ".rap") : WithExtension(track_->si_RecordFileName, ".wav");
  if (RunVelFileDialog(request) == 0 || request.paths.empty()) return;
  const std::string& path = request.paths.front();
  const size_t slash = path.find_last_of('/');
  // Cut after the slash, so the closing '/' stays: "/takes/a.wav" gives "/takes/", the form in
  // which RecordFolderTyped passes a folder on.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // A hard-disk take is written into the chosen folder: one that cannot
  // be written keeps the record folder and the name as they were.
  if (!ram) {
    if (!IsPathAllowed(folder, 1) ||
        !RecordFolderFits(folder, periphery::GetDefaultFolder(periphery::kFolderKindRecord, project_))) {
      return;
    }
    periphery::SetDefaultFolder(periphery::kFolderKindRecord, project_, folder);
    ::SetDlgItemText(GetSafeHwnd(), kRecordFolder, folder.c_str());
  }
  // CleanRecordName drops the folder from the path. For a RAM take the choice therefore sets the
  // name and leaves the record folder alone.
  StoreRecordName(track_, CleanRecordName(path, ram));
  ShowRecordName();
}

void CTrackInfo::OutputChosen() {
  HWND d = GetSafeHwnd();
  const int index = static_cast<int>(::SendDlgItemMessage(d, kOutput, CB_GETCURSEL, 0, 0));
  if (index < 0) return;
  const int devices = audio::WaveOutDeviceCount();
  int output = index;
  uint32_t toSubmix = 0;
  // Entries past the devices are buses: with 3 devices and buses at 5 and 8, entry 4 gives output
  // 8 with the submix bit. The list is worked out anew, so a position it no longer has is refused
  // and not used as an index.
  if (index >= devices) {
    const std::vector<int> buses = SubmixBusesAfter(project_, track_);
    if (index - devices >= static_cast<int>(buses.size())) return;
    output = buses[static_cast<size_t>(index - devices)];
    toSubmix = kBusToSubmix;
  }
  RoutingStep(project_, [&] {
    // The linked partner follows, so both halves play to the same place. There may be no partner,
    // hence the null test.
    for (SampleInfo* t : {track_, GetLinkedTrack(track_)}) {
      if (t == nullptr) continue;
      t->si_OutputNumber = output;
      // Number and bit are written together: the bit decides whether the number means a device or
      // a track.
      t->si_TrackFlags = (t->si_TrackFlags & ~kBusToSubmix) | toSubmix;
    }
  });
  Enable(d, kAllOutput, toSubmix == 0);
}

void CTrackInfo::InputChosen() {
  const int index = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kInput, CB_GETCURSEL, 0, 0));
  if (index < 0) return;
  // The position in the list is the device number. The linked partner gets the same device; the
  // input modes of both stay as they are.
  RoutingStep(project_, [&] {
    for (SampleInfo* t : {track_, GetLinkedTrack(track_)}) {
      if (t != nullptr) t->si_InputDevice = index;
    }
  });
}

void CTrackInfo::AllTracksOutput() {
  if ((track_->si_TrackFlags & kBusToSubmix) != 0) return;
  RoutingStep(project_, [&] {
    const int32_t output = track_->si_OutputNumber;
    for (int i = 0; SampleInfo* t = GetTrackByIndex(project_, i); ++i) {
      t->si_OutputNumber = output;
      // Tracks that went to a submix leave it: with the bit still set, the device number would be
      // taken for a track index.
      t->si_TrackFlags &= ~kBusToSubmix;
    }
  });
}

void CTrackInfo::AllTracksInput() {
  RoutingStep(project_, [&] {
    const int32_t device = track_->si_InputDevice;
    for (int i = 0; SampleInfo* t = GetTrackByIndex(project_, i); ++i) t->si_InputDevice = device;
  });
}

// The kind of recording is held twice, in the track's flag and in the extension of its record
// name, and both change here together: "take.HDP" becomes "take.rap" and back. An empty name is
// left empty and does not become a bare extension.
void CTrackInfo::RamRecordingSwitched() {
  const bool ram = Checked(GetSafeHwnd(), kRam);
  if (ram) track_->si_MixFlags |= kTrackMemoryRecord;
  else track_->si_MixFlags &= ~kTrackMemoryRecord;
  const std::string stored = track_->si_RecordFileName;
  if (!stored.empty()) StoreRecordName(track_, WithExtension(stored, ram ? ".rap" : ".HDP"));
  ShowRecordName();
}

void CTrackInfo::ShowNamePopup() {
  HMENU menu = ::CreatePopupMenu();
  const std::pair<int, const char*> items[] = {
      {kCmdRecordNameProject, "Project name_nn"},   {kCmdRecordNameNumbered, "This record name_nn"},
      {kCmdRecordNameTrack, "Track name"},          {kCmdRecordNameNumberTrack, "nn_Track name"},
      {kCmdRecordNameProjectTrack, "Project name_Track name"},
  };
  for (const auto& [id, text] : items) (void)::AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(id), text);
  (void)::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  (void)::AppendMenu(menu, MF_STRING, kCmdTrackNamesFromObjects, "Track names from the first objects");
  (void)::AppendMenu(menu, MF_STRING, kCmdTrackNamesFromSources, "Track names from the first objects' files");
  POINT at{};
  RECT r{};
  // The menu opens under the button, or at the mouse when the button's place cannot be had.
  if (HWND button = ::GetDlgItem(GetSafeHwnd(), kNamePopup); button != nullptr && ::GetWindowRect(button, &r)) {
    at = POINT{r.left, r.bottom};
  } else {
    (void)::GetCursorPos(&at);
  }
  // TPM_RETURNCMD makes the call return the chosen id, so no command reaches OnCommand; 0 means
  // the menu was dismissed.
  const int chosen = static_cast<int>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, GetSafeHwnd(), nullptr));
  ::DestroyMenu(menu);
  if (chosen == kCmdTrackNamesFromObjects || chosen == kCmdTrackNamesFromSources) {
    // Returning a bool lets RoutingStep drop the step when no track got a new name.
    RoutingStep(project_, [&] { return NameTracksFromObjects(project_, chosen == kCmdTrackNamesFromSources) > 0; });
    // The name field is refilled after this: OnOK reads the name from it and would otherwise put
    // the old one back over the new.
    RedrawArrangement(project_);
    ::SetDlgItemText(GetSafeHwnd(), kName, track_->si_TrackName);
  } else if (chosen != 0 && ApplyRecordNamePattern(project_, track_, chosen) > 0) {
    // The dialog shows the kind of the recording the user chose.
    if ((track_->si_MixFlags & kTrackMemoryRecord) != 0) StoreRecordName(track_, WithExtension(track_->si_RecordFileName, ".rap"));
    ShowRecordName();
  }
}

void CTrackInfo::ChooseColour() {
  uint32_t chosen = colour < 0 ? 0 : static_cast<uint32_t>(colour);
  // Qualified because the member of the same name hides the function. The mask keeps the three
  // colour bytes, so the result is not negative and cannot be taken for "no colour".
  if (rx::ChooseColour(&chosen)) colour = static_cast<int32_t>(chosen & 0xFFFFFF);
  ShowColour();
}

// Previous, Next and the layout buttons leave by way of OK, so this track's values are applied
// before the loop moves on. The exit code has to be in place before the dialog ends, as the loop
// reads it right after.
void CTrackInfo::EndWith(int code) {
  exitCode = code;
  SaveWindowPlacement(this, kPlacement);
  OnOK();
}

BOOL CTrackInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  const bool click = code == BN_CLICKED;
  const bool hasNext = GetTrackByIndex(project_, trackIndex_ + 1) != nullptr;
  // False for a track that is switched off, whose template does not depend on the layout: its
  // layout buttons then end with kTrackInfoDone, which closes the dialog as OK does.
  const bool layouts = template_ == kTrackInfoStandard || template_ == kTrackInfoShort;
  switch (id) {
    case kOutput:
      if (code == CBN_SELCHANGE) OutputChosen();
      return TRUE;
    case kInput:
      if (code == CBN_SELCHANGE) InputChosen();
      return TRUE;
    case kRecordFile:
      // Taken when the field is left and not at each key, since the cleaning would rewrite the
      // text under the user's hands.
      if (code == EN_KILLFOCUS) RecordNameTyped();
      return TRUE;
    case kRecordFolder:
      if (code == EN_KILLFOCUS) RecordFolderTyped();
      return TRUE;
    case kAllOutput: if (click) AllTracksOutput(); return TRUE;
    case kAllInput: if (click) AllTracksInput(); return TRUE;
    case kRam: if (click) RamRecordingSwitched(); return TRUE;
    case kChooseFolder: if (click) ChooseRecordFolder(); return TRUE;
    case kChooseFile: if (click) ChooseRecordFile(); return TRUE;
    case kNamePopup: if (click) ShowNamePopup(); return TRUE;
    case kColour: if (click) ChooseColour(); return TRUE;
    case kNoColour:
      if (click) {
        colour = -1;
        ShowColour();
      }
      return TRUE;
    case kRecordArm:
      if (click) {
        ToggleRecordArm(project_, trackIndex_, 0, -1);
        // The button shows what the track's flags say after the call and not its own last state.
        SetCheck(d, kRecordArm, (track_->si_MixFlags & kArmedBits) != 0);
      }
      return TRUE;
    case kPrevious: if (click && trackIndex_ > 0) EndWith(kTrackInfoPrevious); return TRUE;
    case kNext: if (click && hasNext) EndWith(kTrackInfoNext); return TRUE;
    case kNextOutput: if (click && hasNext) EndWith(kTrackInfoNextOutput); return TRUE;
    case kNextInput: if (click && hasNext) EndWith(kTrackInfoNextInput); return TRUE;
    case kNextBoth: if (click && hasNext) EndWith(kTrackInfoNextBoth); return TRUE;
    case kLayoutStandard: if (click) EndWith(layouts ? kTrackInfoLayoutStandard : kTrackInfoDone); return TRUE;
    case kLayoutStandard2: if (click) EndWith(layouts ? kTrackInfoLayoutStandard2 : kTrackInfoDone); return TRUE;
    case kLayoutShort: if (click) EndWith(layouts ? kTrackInfoLayoutShort : kTrackInfoDone); return TRUE;
    default: break;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

void CTrackInfo::OnOK() {
  HWND d = GetSafeHwnd();
  // Enter in a field takes what it holds first.
  if (::GetFocus() == ::GetDlgItem(d, kRecordFile)) RecordNameTyped();
  // Enter does not move the focus, so the notification that normally takes the text has not come
  // yet.
  if (::GetFocus() == ::GetDlgItem(d, kRecordFolder)) RecordFolderTyped();
  name = ::GetDlgItemString(d, kName).substr(0, kNameLimit);
  linked = Checked(d, kLinked);
  surround = Checked(d, kSurround);
  ramRecording = Checked(d, kRam);
  playWhileRecording = Checked(d, kPlayWhileRecording);
  floatRecording = Checked(d, kBitsFloat);
  hardwareMonitoring = Checked(d, kHardwareMonitoring);
  // If none of the four radios is checked, channelRadio keeps the value it was opened with.
  for (int i = 0; i < 4; ++i) {
    if (Checked(d, kChannelRadios[i])) channelRadio = i;
  }
  SaveWindowPlacement(this, kPlacement);
  EndDialog(IDOK);
}

// Saves the window's place and leaves the fields alone. What was already written to the track is
// put back by ShowTrackInfoDialog, which holds the earlier record setting.
void CTrackInfo::OnCancel() {
  SaveWindowPlacement(this, kPlacement);
  EndDialog(IDCANCEL);
}

// ---- the loop ---------------------------------------------------------------------------

namespace {

// Whether the settings word has the bit, and setting it.
bool Flag(int word, uint32_t bit) { return (GetSettingsFlags(word) & bit) != 0; }

// The record file name, the RAM switch and the arrangement's record
// folder: the dialog writes them as the user types (the name popup and the
// file chooser show what the next take is called), so the loop keeps what
// the track had when the dialog opened to count them on OK and to put them
// back on Cancel.
struct RecordSetting {
  std::string name;
  bool ram = false;
  bool ownFolder = false;
  std::string folder;
  bool operator==(const RecordSetting&) const = default;
};

RecordSetting RecordSettingOf(const ProjektInfo* p, const SampleInfo* t) {
  RecordSetting r;
  r.name = t->si_RecordFileName;
  r.ram = (t->si_MixFlags & kTrackMemoryRecord) != 0;
  r.ownFolder = periphery::HasOwnRecordFolder(p);
  // Without a folder of its own the text stays empty, so a different program-wide folder does not
  // count as a change of this arrangement.
  if (r.ownFolder) r.folder = periphery::GetDefaultFolder(periphery::kFolderKindRecord, p);
  return r;
}

// Used to undo a cancelled dialog and, in ApplyTrackInfo, to go back to the opening state and
// forward again.
void PutRecordSetting(ProjektInfo* p, SampleInfo* t, const RecordSetting& r) {
  StoreRecordName(t, r.name);
  if (r.ram) t->si_MixFlags |= kTrackMemoryRecord;
  else t->si_MixFlags &= ~kTrackMemoryRecord;
  // An arrangement without a folder of its own lets its takes follow its
  // file wherever it is saved: it must not come back with one.
  if (r.ownFolder) periphery::SetDefaultFolder(periphery::kFolderKindRecord, p, r.folder);
  else if (periphery::HasOwnRecordFolder(p)) periphery::ForgetProjektFolders(p);
}

// OK: the dialog's values go into the track, in one undo step. `opened`
// is the record setting the track had when the dialog opened: the state
// before the step holds it, and a change of it alone counts as a change.
void ApplyTrackInfo(ProjektInfo* p, SampleInfo* t, int index, const CTrackInfo& d, const RecordSetting& opened) {
  // The dialog has already written these settings, so they are kept aside and the opening ones put
  // back before Begin. With "a.HDP" at opening and "b.HDP" typed, the step starts from "a.HDP",
  // and undo leads there.
  const RecordSetting typed = RecordSettingOf(p, t);
  PutRecordSetting(p, t, opened);
  ArrangementEditStep step;
  // Without a step the track stays with the record setting it had at opening, and none of the
  // dialog's values are applied.
  if (!step.Begin(p)) return;
  PutRecordSetting(p, t, typed);
  bool changed = typed.name != opened.name || typed.ram != opened.ram || typed.ownFolder != opened.ownFolder ||
                 typed.folder != opened.folder;
  // Compares the whole word before and after, so setting a bit that is already set does not make
  // an undo step.
  const auto set = [&changed](uint32_t& word, uint32_t bits, bool on) {
    const uint32_t before = word;
    word = on ? word | bits : word & ~bits;
    changed = changed || word != before;
  };
  // A track that has no channel of the four yet keeps it until the user
  // chooses one: the stereo radio it shows is no choice.
  const int mode = RecordChannelOfRadio(d.channelRadio);
  // The first test asks whether the track's mode is one of the four; if so, a different radio is
  // stored. For an unknown mode the dialog shows radio 0: left at 0, both tests fail and the mode
  // stays; on radio 2, the second holds and kInputLeft is stored.
  if (mode != t->si_InputMode && (RecordChannelOfRadio(RecordChannelRadio(t->si_InputMode)) == t->si_InputMode ||
                                  d.channelRadio != RecordChannelRadio(t->si_InputMode))) {
    t->si_InputMode = mode;
    changed = true;
  }
  // These two belong to the program's settings and not to the track, so they do not count as a
  // change and stay set when the step is discarded.
  SetSettingsFlagBits(1, kFlagsFloatRecording, d.floatRecording);
  SetSettingsFlagBits(1, kFlagsPlayWhileRecording, d.playWhileRecording);
  if (d.name != t->si_TrackName) {
    std::snprintf(t->si_TrackName, sizeof t->si_TrackName, "%s", d.name.substr(0, kNameLimit).c_str());
    changed = true;
  }
  if (d.surround != ((t->si_MixFlags & kTrackSurround) != 0)) {
    (void)SetTrackSurround(p, t, d.surround ? 1 : 0, 0);
    changed = true;
  }
  set(t->si_MixFlags, kTrackMemoryRecord, d.ramRecording);
  const bool monitoringWas = Flag(2, kFlags2HardwareMonitoring);
  // Storing the bit is enough unless hardware monitoring is being switched off while the inputs
  // are open; that case has to close and reopen them. The old state is read above, before the bit
  // is touched.
  if (d.hardwareMonitoring || !monitoringWas || !IsInputMonitoringOn(p)) {
    SetSettingsFlagBits(2, kFlags2HardwareMonitoring, d.hardwareMonitoring);
  } else {
    // The inputs open again without the hardware's monitoring, at the
    // arrangement's rate: every armed track records at it.
    (void)CloseInputMonitoring(p);
    SetSettingsFlagBits(2, kFlags2HardwareMonitoring, false);
    (void)OpenInputMonitoring(p, p->pi_Rate);
  }
  set(t->si_Flags, kTrackStereoLinked, d.linked);
  if (SampleInfo* partner = GetLinkedTrack(t)) set(partner->si_Flags, kTrackStereoLinked, d.linked);
  // Comes after the input mode was set, since the conflicts are judged by the mode the track now
  // has.
  if ((t->si_MixFlags & kArmedBits) != 0) {
    (void)ResolveRecordDeviceConflicts(p, t->si_InputDevice, index, t->si_InputMode, true);
  }
  // Compared before the colour is stored; the other way round a new colour would be missed and the
  // step discarded.
  changed = changed || t->si_Colour != d.colour;
  t->si_Colour = d.colour;
  if (!changed) {
    step.Discard();
  } else {
    ++p->pi_ChangeCount;
    (void)step.Commit(kTrackRoutingStep, kTrackRoutingMergeKey);
  }
  RedrawArrangement(p);
  (void)RefreshMixerValues(p);
}

// kTrackInfoNextBoth meets both conditions, and the two changes then make one undo step. The
// values handed on are those ApplyTrackInfo has just stored in the track.
void HandOn(ProjektInfo* p, SampleInfo* t, SampleInfo* next, int code) {
  RoutingStep(p, [&] {
    if (code == kTrackInfoNextOutput || code == kTrackInfoNextBoth) HandNextOutputDevice(t, next, audio::WaveOutDeviceCount());
    if (code == kTrackInfoNextInput || code == kTrackInfoNextBoth) HandNextRecordDevice(t, next, audio::WaveInDeviceCount());
  });
}

}  // namespace

// Returns 1 when the user ends with OK, and 0 for a bad index, a project that is no arrangement,
// or Cancel. Tracks applied on the way by Previous or Next stay applied when a later one is
// cancelled.
int ShowTrackInfoDialog(ProjektInfo* p, int index) {
  if (!IsArrangement(p) || GetTrackByIndex(p, index) == nullptr) return 0;
  RegisterTemplates();
  ProgramSettings& settings = Settings();
  // Any stored mode other than the short one counts as the full layout.
  UINT layout = settings.TrackinfoDlgMode == static_cast<int>(kTrackInfoShort) ? kTrackInfoShort : kTrackInfoStandard;
  // The track is looked up again in each round, because the index may have moved; after a layout
  // change the same track opens anew with the values just applied.
  for (SampleInfo* t = GetTrackByIndex(p, index); t != nullptr; t = GetTrackByIndex(p, index)) {
    // Chosen for this round alone: the layout variable is untouched, so the next track that is on
    // opens in the user's layout.
    const UINT templateId = (t->si_MixFlags & kTrackOff) != 0 ? kTrackInfoOff : layout;
    CTrackInfo dialog(templateId, p, t, index, AfxGetMainWnd());
    dialog.name = t->si_TrackName;
    dialog.linked = (t->si_Flags & kTrackStereoLinked) != 0;
    dialog.surround = (t->si_MixFlags & kTrackSurround) != 0;
    dialog.ramRecording = (t->si_MixFlags & kTrackMemoryRecord) != 0;
    dialog.playWhileRecording = Flag(1, kFlagsPlayWhileRecording);
    dialog.floatRecording = Flag(1, kFlagsFloatRecording);
    dialog.hardwareMonitoring = Flag(2, kFlags2HardwareMonitoring);
    dialog.colour = t->si_Colour;
    dialog.channelRadio = RecordChannelRadio(t->si_InputMode);
    const std::string hd = settings.HDDirectory, ram = settings.RamDirectory;
    // Must be read before DoModal, because the dialog writes the record name, RAM switch and
    // folder while it runs.
    const RecordSetting opened = RecordSettingOf(p, t);
    INT_PTR result = IDCANCEL;
    {
      // The inner scope ends the guard with the dialog, before any value is applied.
      ModalGuard guard(-1);
      result = dialog.DoModal();
    }
    if (result != IDOK) {
      // What the user cancelled does not stay: not the record name, the
      // RAM switch or the record folder typed into the dialog.
      settings.HDDirectory = hd;
      settings.RamDirectory = ram;
      PutRecordSetting(p, t, opened);
      return 0;
    }
    ApplyTrackInfo(p, t, index, dialog, opened);
    // Looked up before the switch moves the index, so it is the neighbour of the track just
    // edited.
    SampleInfo* next = GetTrackByIndex(p, index + 1);
    switch (dialog.exitCode) {
      // Cannot fall below 0: OnCommand lets this code through for a track index above 0.
      case kTrackInfoPrevious: --index; break;
      case kTrackInfoNext: ++index; break;
      case kTrackInfoNextOutput:
      case kTrackInfoNextInput:
      case kTrackInfoNextBoth:
        if (next != nullptr) HandOn(p, t, next, dialog.exitCode);
        ++index;
        break;
      case kTrackInfoLayoutStandard:
      case kTrackInfoLayoutStandard2:
        layout = kTrackInfoStandard;
        settings.TrackinfoDlgMode = static_cast<int>(layout);
        break;
      case kTrackInfoLayoutShort:
        layout = kTrackInfoShort;
        settings.TrackinfoDlgMode = static_cast<int>(layout);
        break;
      // Plain OK and kTrackInfoDone end here. Input monitoring and the project window are brought
      // up to date once, on leaving, and not after each track.
      default:
        (void)UpdateInputMonitoring(p);
        NotifyPositionChanged(p, 0, 17, 0);
        (void)RefreshProjectWindow(p, 0);
        return 1;
    }
  }
  return 0;
}

}  // namespace rx
