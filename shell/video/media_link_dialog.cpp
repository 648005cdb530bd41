/*
 * Lets the user link a video, MIDI or wave file to a project and set how it is shown and played.
 * RunMediaLinkDialog runs the dialog and afterwards offers the video's sound and posts the command
 * of a chosen page button. A file name arrives by typing, browsing or dropping, and CheckLinkFile
 * judges it each time. Some boxes write the project's link flags at the click, the others are read
 * in OnOK, which also opens the video and compares the project with the state saved by the
 * constructor.
 */
#include "shell/video/media_link_dialog.h"

#include <strings.h>

#include <algorithm>
#include <utility>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/services/strings.h"
#include "engine/core/time_units.h"
#include "engine/edit/length_limits.h"
#include "engine/services/settings_flags.h"
#include "platform/base/files.h"
#include "platform/base/userbridge.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/filedialog.h"
#include "engine/storage/storage_diskspace.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/frame/window_placement.h"
#include "shell/services/project_view.h"
#include "shell/view/section.h"
#include "shell/video/mci_device.h"
#include "shell/video/video_link.h"
#include "shell/video/video_sound_load.h"
#include "shell/video/video_soundtrack.h"
#include "shell/video/video_window.h"

namespace rx {
namespace {

enum : int {
  kFile = 123, kBrowse = 154, kOffset = 101, kFactor = 188, kPlayAlways = 184, kLoadEachTime = 187,
  kSynchronous = 291, kInMainWindow = 190, kMuted = 185, kShowStrip = 191, kShowFrames = 195, kStored = 4053,
  kObtainAudio = 192, kReplaceAudio = 193, kCopy = 194, kCancelLink = 113, kPreview = 189, kInfo = 102,
  kOverlay = 4627, kPrioritise = 3932, kFlags8Option = 107, kFlags8Inverted = 4864, kDisplayCombo = 4859,
};

constexpr uint32_t kFlags8OptionBit = 0x10;
// Stored the other way round from its box: a checked box means the bit is clear.
constexpr uint32_t kFlags8InvertedBit = 0x100;

// The page buttons: project options, status, mixer set-up, this page,
// information; each other page's command is posted once the dialog closed.
constexpr int kPageOptions = 3817, kPageStatus = 3836, kPageMixer = 3819, kPageThis = 3820, kPageInfo = 3821;
// kPageThis has no entry: its button belongs to the page on show and is handled in OnCommand
// before this table is searched.
constexpr std::pair<int, UINT> kPageCommands[] = {
    {kPageOptions, 33927}, {kPageInfo, 33019}, {kPageMixer, 33870}, {kPageStatus, 33928}};

// The display word's bits the combo sets, by its selection.
constexpr uint32_t kDisplayBits = 0x1D;
// Together the three values cover exactly the bits of kDisplayBits (0x5 | 0x9 | 0x11 = 0x1D), so
// clearing that mask removes whichever selection was stored before. A new entry with another bit
// needs the mask widened too.
constexpr uint32_t kDisplayBySelection[] = {0x5, 0x9, 0x11};

constexpr uint32_t kFlags4PrioritiseVideo = 0x10000;
constexpr uint32_t kFlags7VideoOverlay = 0x20;
constexpr uint32_t kFlags6NoWorkFlowQuestion = 0x40000000;

const char* const kUnsupported = "This file format is not supported. The file cannot be loaded !";

// Builds the dialog's layout in code and registers it under kMediaLinkDialog. The static flag
// keeps this to the first call, so each new dialog may call it freely.
void RegisterTemplate() {
  static bool done = false;
  if (done) return;
  done = true;
  using namespace dlgt;
  ui::dlg::DialogTemplate t = dlgt::Frame("Media link", 300, 252);
  Static(t, 1001, "File name", 8, 8, 60);
  Edit(t, kFile, 8, 18, 262);
  Push(t, kBrowse, "?", 274, 17, 18, 14);
  Static(t, 1002, "SMPTE offset", 8, 38, 60);
  Edit(t, kOffset, 70, 36, 80);
  Static(t, 1003, "FX", 160, 38, 14);
  Edit(t, kFactor, 176, 36, 50);
  Check(t, kPlayAlways, "Play always", 8, 56, 130);
  Check(t, kLoadEachTime, "Load each time", 150, 56, 130);
  Check(t, kSynchronous, "Synchronous with Audio", 8, 70, 130);
  Check(t, kInMainWindow, "Video in Main Window", 150, 70, 140);
  Check(t, kMuted, "Playing Video without Sound", 8, 84, 140);
  Check(t, kShowStrip, "Showing Video track in VIP", 150, 84, 140);
  Check(t, kShowFrames, "Showing current Video Frames", 8, 98, 140);
  Check(t, kStored, "", 150, 98, 20);
  Check(t, kOverlay, "Video overlay", 8, 112, 130);
  Check(t, kPrioritise, "Prioritise video play", 150, 112, 140);
  Push(t, kObtainAudio, "Obtaining Audio from Video...", 8, 130, 140);
  Push(t, kReplaceAudio, "Replacing Audio in orig. Video", 152, 130, 140);
  Push(t, kCopy, "Creating Video/Audio Copy", 8, 148, 140);
  Push(t, kCancelLink, "Cancelling link", 152, 148, 70);
  Push(t, kPreview, "Preview", 226, 148, 66);
  Static(t, kInfo, "", 8, 168, 284, 40);
  OkCancel(t, 214);
  Static(t, 1004, "Video display", 8, 234, 56);
  Combo(t, kDisplayCombo, 66, 232, 70);
  Check(t, kFlags8Option, "Video option 1", 150, 232, 70);
  Check(t, kFlags8Inverted, "Video option 2", 222, 232, 70);
  // Beside OK and Cancel, in the order of the other project pages.
  const std::pair<int, const char*> pages[] = {
      {kPageOptions, "Options"}, {kPageMixer, "Mixer"}, {kPageThis, "Media"}, {kPageInfo, "Info"}, {kPageStatus, "Status"}};
  short x = 8;
  for (const auto& [id, text] : pages) {
    Push(t, id, text, x, 214, 34, 14);
    t.items.back().style |= BS_PUSHLIKE;  // the page on show stays pressed
    // Buttons are 34 units wide with a gap of 2, so they start at 8, 44, 80, 116 and 152.
    // ArrangePageButtons relies on this order when it closes the row up.
    x = static_cast<short>(x + 36);
  }
  Register(kMediaLinkDialog, std::move(t));
}

// Hours, minutes, seconds and milliseconds: 3723004 gives 01:02:03.004. The hours are not wrapped
// at 24. The caller passes no negative time, for which each part would carry its own sign.
std::string FormatTimeCode(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64, ms / 3600000,
                ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return text;
}

// The offset in the project's time unit; an offset before the video's
// start keeps its sign.
std::string OffsetText(const ProjektInfo* p) {
  const int64_t offset = p->pi_SmpteOffset;
  if (offset >= 0) return FormatPositionInProjektUnit(p, offset);
  // The smallest 64-bit value has no positive counterpart, so it is shown as the largest one
  // instead of being negated.
  return "-" + FormatPositionInProjektUnit(p, offset == INT64_MIN ? INT64_MAX : -offset);
}

bool Ends(const std::string& path, const char* ext) {
  const size_t n = std::strlen(ext);
  // The length is tested first, since the pointer arithmetic would otherwise start before the text
  // of a short path. Upper and lower case count as the same.
  return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, ext) == 0;
}

}  // namespace

// Collects the lines of the info field from whatever is known: the engine, then the decoder's
// figures, then the size of the file. Each part is left out when its source is absent, so a
// project without a link and without engines gives an empty text.
std::string BuildVideoInfoText(const ProjektInfo* p) {
  std::string text;
  const VideoEngines* e = FindVideoEngines(p);
  if (e && e->directShow) {
    text += std::string(kEngineDirectShow) + "\r\n";
  } else if (e && !e->engineText.empty()) {
    text += e->engineText + "\r\n";
  }
  // The window's decoder is preferred and the strip's stands in for it; with neither open there
  // are no frame rate, size or length lines.
  const video::VideoDecoder* d = e ? (e->windowDecoder ? e->windowDecoder.get() : e->stripDecoder.get()) : nullptr;
  if (d != nullptr) {
    if (!(e && e->directShow)) {
      // With the setting on, overlay is reported while no video window exists yet; once one
      // exists, its surface must be active as well.
      const bool overlay = SettingsFlag(7, kFlags7VideoOverlay) &&
                           (!CVideoWindow::Instance().Exists() || CVideoWindow::Instance().Surface().IsActive());
      text += overlay ? "Display: Video Overlay\r\n" : "Display: Frame Blitting\r\n";
    }
    char line[96];
    std::snprintf(line, sizeof line, "Framerate: %.2f fps \r\nVideosize: %d x %d \r\n", d->FramesPerSecond(),
                  d->Width(), d->Height());
    text += line;
    // A decoder's negative length is shown as zero, which keeps FormatTimeCode within its range.
    text += "Length: " + FormatTimeCode(std::max<int64_t>(d->DurationMs(), 0)) + "   ";
  }
  if (p != nullptr && p->pi_MediaPath[0] && platform::FileExists(p->pi_MediaPath)) {
    text += "Filesize: " + FormatByteSize(platform::FileSize(p->pi_MediaPath));
  }
  return text;
}

namespace {

// A newly linked video of `videoMs` shows whole in the first pane: from 0
// to the audio position its end maps to (the link's offset and factor, at
// the project's rate), an arrangement growing to hold it; a wave project
// keeps its length and shows as much of the video as it has.
void ShowVideoSpan(ProjektInfo* p, double videoMs) {
  int64_t end = static_cast<int64_t>(AudioPositionOf(p, videoMs));
  // A pane section needs at least two positions, so a video that maps to less leaves the view as
  // it is.
  if (end < 2) return;
  if (end > p->pi_Length && p->pi_Kind == kProjektVirtual) (void)SetProjektLengthAndRedraw(p, end, 0);
  // Taken after the attempt to grow, whose result is ignored: if the project stayed shorter, the
  // section ends at its real length and not beyond it.
  end = std::min(end, p->pi_Length);
  ViewMapping* m = GetMasterMapping(p, 0);
  if (m == nullptr || end < 2) return;
  m->vm_First = 0;
  m->vm_Last = end;
  ApplyPaneSection(p, 0, 0, 0);
}

}  // namespace

// The word is read from the ini on each call and not cached, so a value stored by
// SetVideoDisplayWord counts at the next read. The fallback is the word of the first selection,
// 0x5.
uint32_t VideoDisplayWord() {
  return static_cast<uint32_t>(ReadProgramIniInt("Setup", "VideoDisplay", static_cast<int>(kDisplayBySelection[0])));
}

void SetVideoDisplayWord(uint32_t word) { WriteProgramIniInt("Setup", "VideoDisplay", static_cast<int>(word)); }

BEGIN_MESSAGE_MAP(CMidiLink, CBeautyDialog)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

CMidiLink::CMidiLink(ProjektInfo* project, CWnd* parent)
    : CBeautyDialog(kMediaLinkDialog, parent, BDF_PROGRAM_DEFAULT), project_(project) {
  // The base class was given only the template's id, so the template has to be registered before
  // the dialog is created.
  RegisterTemplate();
  if (project != nullptr) {
    // The state at opening, against which OnOK decides whether the project changed. It has to be
    // taken here because CheckLinkFile, called while the dialog is set up, already alters the link
    // flags.
    openPath_ = project->pi_MediaPath;
    openFlags_ = project->pi_LinkFlags;
    openOffset_ = project->pi_SmpteOffset;
    openFactor_ = project->pi_SpeedFactor;
  }
}

// Enables or disables the controls that make sense only for a video. Replacing the audio and
// cancelling the link are not in the list and keep their state.
void CMidiLink::EnableVideoOptions(BOOL on) {
  for (int id : {kObtainAudio, kCopy, kShowFrames, kShowStrip, kMuted, kInMainWindow, kStored}) {
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), id), on);
  }
}

// Finds out what can play the file, sets the two flags that follow from it and enables the
// matching controls. The attempts run in order: the internal probe, a playable AVI, the media
// device, then the graph engine; the first that accepts the file ends the search. FALSE means an
// empty path or a file that none of them takes. The path is not stored here; that is the caller's
// part.
BOOL CMidiLink::CheckLinkFile(const std::string& path) {
  HWND d = GetSafeHwnd();
  if (path.empty()) {
    EnableVideoOptions(FALSE);
    return FALSE;
  }
  // Both flags describe the file judged before and are cleared before the new one is tried. An
  // empty path has already returned and leaves them as they were.
  project_->pi_LinkFlags &= ~(kLinkInternal | kLinkVideoWindow);
  // Any result other than 0 means the internal engine takes the file. A result of 1 still links it
  // but leaves obtaining the audio disabled.
  if (const int r = ProbeVideoFile(path); r != 0) {
    project_->pi_LinkFlags |= kLinkInternal | kLinkVideoWindow;
    ::EnableWindow(::GetDlgItem(d, kObtainAudio), r != 1);
    ::EnableWindow(::GetDlgItem(d, kCopy), FALSE);
    for (int id : {kShowStrip, kShowFrames, kStored}) ::EnableWindow(::GetDlgItem(d, id), TRUE);
    ::EnableWindow(::GetDlgItem(d, kMuted), (project_->pi_LinkFlags & kLinkDirectShow) != 0);
    ::EnableWindow(::GetDlgItem(d, kInMainWindow), FALSE);
    return TRUE;
  }
  if (IsPlayableAvi(path, true)) {
    EnableVideoOptions(TRUE);
    return TRUE;
  }
  EnableVideoOptions(FALSE);
  ::CheckDlgButton(d, kShowFrames, BST_UNCHECKED);
  ::CheckDlgButton(d, kShowStrip, BST_UNCHECKED);
  // A sequencer or a waveform file plays through the media device.
  int device = 0;
  // Opened only as a test and closed at once: a video file is held by one device, so a device left
  // open would make the next open of the same path fail.
  if (MciOpen(path, 0, &device) == 0) {
    MciClose(device);
    return TRUE;
  }
  return CanDirectShowOpen(path) ? TRUE : FALSE;
}

// Removes the link from the project and the dialog together: the paths are emptied, the video is
// closed, and the flags for playing, strip and frames are cleared. The change count goes up at
// once, without waiting for OK.
void CMidiLink::CancelLink() {
  HWND d = GetSafeHwnd();
  ::CheckDlgButton(d, kPlayAlways, BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(d, kPlayAlways), FALSE);
  ++project_->pi_ChangeCount;
  project_->pi_LinkFlags &= ~kLinkActive;
  // Emptied along with the edit, so that the edit losing the focus later finds the same empty name
  // on both sides and does nothing.
  project_->pi_MediaPath[0] = 0;
  project_->pi_MediaPath2[0] = 0;
  ::SetDlgItemText(d, kFile, "");
  CloseProjectVideo(project_);
  project_->pi_LinkFlags &= ~(kLinkShowStrip | kLinkShowFrames);
  (void)RefreshProjectWindow(project_, 0);
  EnableVideoOptions(FALSE);
  ::SetDlgItemText(d, kInfo, "");
}

// Links a browsed or dropped file. The former link is cancelled before anything is asked or
// checked, so after a declined question or an unsupported file the project has no link at all.
void CMidiLink::SetLinkFile(const std::string& path) {
  CancelLink();
  if (!SettingsFlag(6, kFlags6NoWorkFlowQuestion)) {
    for (const char* ext : {".mpg", ".vob", ".avi", ".wmv", ".asf", ".mov"}) {
      // The comparison ignores case, so "CLIP.MPG" is asked about too. The question comes once at
      // most, since the loop ends after the first ending that fits.
      if (!Ends(path, ext)) continue;
      const int answer = AfxMessageBox(
          "This video type can not be use for a fast work flow. \n\nIt is recommended to convert the video file into "
          "QVX Format. This video format was specially developed for use in editing systems. \nUse the Quovi video "
          "editing software \"kestrova\" to create QVX Videos.",
          MB_OKCANCEL);
      if (answer != IDOK) return;
      break;
    }
  }
  const uint32_t before = project_->pi_LinkFlags;
  if (!CheckLinkFile(path)) {
    AfxMessageBox((std::string(kUnsupported) + "\n\n\"" + path + "\"").c_str(), MB_OK);
    return;
  }
  // Stored only once the check has passed; a refused file never reaches the project here.
  std::snprintf(project_->pi_MediaPath, sizeof project_->pi_MediaPath, "%s", path.c_str());
  ::SetDlgItemText(GetSafeHwnd(), kFile, path.c_str());
  // The flags start cleared even where the boxes below get checked: OnOK reads the boxes and sets
  // the flags once the video can be shown.
  project_->pi_LinkFlags &= ~(kLinkShowStrip | kLinkShowFrames);
  project_->pi_LinkFlags |= kLinkActive;
  (void)RefreshProjectWindow(project_, 0);
  if (IsPlayableAvi(path, true) || (before & (kLinkInternal | kLinkAviStreams))) {
    ::CheckDlgButton(GetSafeHwnd(), kShowFrames, BST_CHECKED);
    ::CheckDlgButton(GetSafeHwnd(), kShowStrip, BST_CHECKED);
  }
  ::CheckDlgButton(GetSafeHwnd(), kPlayAlways, BST_CHECKED);
  ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kPlayAlways), TRUE);
}

// Fills the controls from the project and the program settings. CheckLinkFile comes last because
// it works on the filled controls: it enables those that suit the file and may uncheck the strip
// and frames boxes again.
BOOL CMidiLink::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  ProjektInfo* p = project_;
  ::CheckDlgButton(d, kSynchronous, (p->pi_LinkFlags & kLinkSynchronous) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kStored, (p->pi_LinkFlags & kLinkStored) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kPrioritise, SettingsFlag(4, kFlags4PrioritiseVideo) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kOverlay, SettingsFlag(7, kFlags7VideoOverlay) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kFlags8Option, SettingsFlag(8, kFlags8OptionBit) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kFlags8Inverted, SettingsFlag(8, kFlags8InvertedBit) ? BST_UNCHECKED : BST_CHECKED);
  ::CheckDlgButton(d, kPageThis, BST_CHECKED);
  ArrangePageButtons();
  if (HWND combo = ::GetDlgItem(d, kDisplayCombo)) {
    for (const char* text : {"Mode 1", "Mode 2", "Mode 3"}) {
      ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // The highest of the tested bits decides the selection: 0x11 selects entry 2, 0x9 entry 1, and
    // anything without 0x10 or 0x8, such as 0x5, entry 0.
    const uint32_t word = VideoDisplayWord();
    ::SendMessage(combo, CB_SETCURSEL, (word & 0x10) ? 2 : (word & 0x8) ? 1 : 0, 0);
  }
  ::DragAcceptFiles(d, TRUE);
  ::ShowWindow(::GetDlgItem(d, kStored), SW_HIDE);
  ::SetDlgItemText(d, kInfo, BuildVideoInfoText(p).c_str());
  const bool hasPath = p->pi_MediaPath[0] != 0;
  ::EnableWindow(::GetDlgItem(d, kPlayAlways), hasPath);
  ::CheckDlgButton(d, kPlayAlways, (p->pi_LinkFlags & kLinkActive) ? BST_CHECKED : BST_UNCHECKED);
  const std::pair<int, uint32_t> checks[] = {{kLoadEachTime, kLinkLoadEachTime}, {kInMainWindow, kLinkInMainWindow},
                                             {kMuted, kLinkMuted},               {kShowStrip, kLinkShowStrip},
                                             {kShowFrames, kLinkShowFrames}};
  for (const auto& [id, bit] : checks) ::CheckDlgButton(d, id, (p->pi_LinkFlags & bit) ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemText(d, kOffset, OffsetText(p).c_str());
  char text[64];
  // Shows the factor in effect and not the stored one, so that ReadEdits can compare with the same
  // value.
  std::snprintf(text, sizeof text, "%g", LinkFactor(p));
  ::SetDlgItemText(d, kFactor, text);
  ::SetDlgItemText(d, kFile, p->pi_MediaPath);
  (void)CheckLinkFile(p->pi_MediaPath);
  return TRUE;
}

// Without a mixer page (a wave project, the wave view of one) the pages
// after it close up.
void CMidiLink::ArrangePageButtons() {
  HWND d = GetSafeHwnd();
  if (project_->pi_Kind == kProjektVirtual && !(project_->pi_Flags & kPiWaveView)) return;
  const auto place = [d](int id) {
    RECT r{};
    if (HWND c = ::GetDlgItem(d, id)) {
      ::GetWindowRect(c, &r);
      ::ScreenToClient(d, reinterpret_cast<POINT*>(&r.left));
      ::ScreenToClient(d, reinterpret_cast<POINT*>(&r.right));
    }
    return r;
  };
  // All three places are read before any button moves, because each button takes the former place
  // of its left neighbour. In template units this page goes from 80 to 44, information from 116 to
  // 80 and status from 152 to 116.
  const RECT mixer = place(kPageMixer), self = place(kPageThis), info = place(kPageInfo);
  if (HWND c = ::GetDlgItem(d, kPageMixer)) {
    ::ShowWindow(c, SW_HIDE);
    ::EnableWindow(c, FALSE);
  }
  const auto moveTo = [d](int id, const RECT& r) {
    if (HWND c = ::GetDlgItem(d, id)) ::MoveWindow(c, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  };
  moveTo(kPageThis, mixer);
  moveTo(kPageInfo, self);
  moveTo(kPageStatus, info);
}

void CMidiLink::OnDropFiles(HDROP drop) {
  char path[1024] = {};
  // Only the first of several dropped files is linked. The drop handle is released after that in
  // either case, as Windows requires of the receiver.
  if (::DragQueryFile(drop, 0, path, sizeof path) > 0) SetLinkFile(path);
  ::DragFinish(drop);
}

// Takes the factor and the offset from their edits into the project. It runs when either edit
// loses the focus and again in OnOK, since an edit may still have the focus when OK is chosen by
// key.
void CMidiLink::ReadEdits() {
  HWND d = GetSafeHwnd();
  const std::string factor = GetDlgItemString(d, kFactor).substr(0, 20);
  // Text that is not a number reads as 0 and fails the test for a positive factor, so the project
  // keeps the factor it had.
  const double f = std::strtod(factor.c_str(), nullptr);
  // A factor left as shown leaves the link alone: a project that never had
  // one (0, played as 1) would otherwise count as changed by every OK.
  if (f > 0 && f != LinkFactor(project_)) project_->pi_SpeedFactor = f;
  // The offset keeps all 64 bits of what was typed. The text as shown
  // leaves it alone: in a coarser unit than samples it is rounded.
  const std::string offset = GetDlgItemString(d, kOffset);
  int64_t typed = 0;
  // An offset that cannot be parsed is ignored, and the project keeps its own.
  if (offset != OffsetText(project_) && ParsePositionInProjektUnit(project_, offset, &typed)) {
    project_->pi_SmpteOffset = typed;
  }
}

// Starts the preview from the beginning of the video, or stops it if it is running. With no linked
// file it takes the stopping path too, so preview_ cannot become true without a path.
void CMidiLink::TogglePreview() {
  if (preview_ || project_->pi_MediaPath[0] == 0) {
    preview_ = false;
    StopVideoPlayback(project_);
    // A link that loads its video each time does not keep it open between plays, so it is closed
    // here as well.
    if (project_->pi_LinkFlags & kLinkLoadEachTime) CloseProjectVideo(project_);
    return;
  }
  // A video that is already open is used as it is. The open flag is set only when opening returned
  // 0, so a failed attempt is made again later, for instance in OnOK.
  if (!(project_->pi_LinkFlags & kLinkOpen) && OpenProjectVideo(project_->pi_MediaPath, project_) == 0) {
    project_->pi_LinkFlags |= kLinkOpen;
  }
  (void)SeekVideo(project_, 0);
  StartVideoPlayback(project_);
  preview_ = true;
}

// Handles clicks first, then the notifications of the edits; what is not recognised goes to the
// base class. The boxes handled here write to the project or the settings at once, while strip,
// frames, synchronous and the remaining settings wait for OnOK.
BOOL CMidiLink::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  const auto checked = [d](int item) { return ::IsDlgButtonChecked(d, item) == BST_CHECKED; };
  const auto flag = [this](uint32_t bit, bool on) {
    project_->pi_LinkFlags = on ? project_->pi_LinkFlags | bit : project_->pi_LinkFlags & ~bit;
  };
  if (code == BN_CLICKED) {
    switch (id) {
      case kPlayAlways: flag(kLinkActive, checked(id)); return TRUE;
      case kLoadEachTime:
        flag(kLinkLoadEachTime, checked(id));
        // A video opened under the old setting is closed now, so that the next play loads it anew.
        if (checked(id)) CloseProjectVideo(project_);
        return TRUE;
      case kMuted: flag(kLinkMuted, checked(id)); return TRUE;
      case kInMainWindow: flag(kLinkInMainWindow, checked(id)); return TRUE;
      case kFlags8Option: SetSettingsFlagBits(8, kFlags8OptionBit, checked(id)); return TRUE;
      // A click may have released the button, so it is pressed again: it marks the page on show.
      case kPageThis: ::CheckDlgButton(d, kPageThis, BST_CHECKED); return TRUE;
      // The click only tells the user about the restart; OnOK stores the setting.
      case kOverlay: AfxMessageBox("Please restart program to reinit video engine !", MB_OK); return TRUE;
      case kCancelLink: CancelLink(); return TRUE;
      case kPreview: TogglePreview(); return TRUE;
      case kReplaceAudio: {
        const std::string text = ReplaceLinkedVideoSound(project_, GetDlgItemString(d, kFile).substr(0, 259));
        AfxMessageBox(text.c_str(), MB_OK);
        return TRUE;
      }
      case kBrowse: {
        CFileDialog dialog(TRUE, nullptr, project_->pi_MediaPath, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                           "MIDI & Video & Wave(*.mid;*.avi;*.wav)|*.mid;*.avi;*.wav|All files (*.*)|*.*|MIDI files "
                           "(*.mid)|*.mid|Video files (*.avi)|*.avi|Wave files (*.wav)|*.wav||",
                           this);
        dialog.m_ofn.title = ResString(21291, "Media file name...");
        if (dialog.DoModal() == IDOK) SetLinkFile(static_cast<const char*>(dialog.GetPathName()));
        return TRUE;
      }
      default: break;
    }
    for (const auto& [page, command] : kPageCommands) {
      if (id != page) continue;
      // Only remembered here. RunMediaLinkDialog posts it after the modal loop has ended, so the
      // next page does not open on top of this one.
      pageCommand_ = command;
      SaveWindowPlacement(this, "System");
      // Changing the page counts as OK: the same checks and the same storing of the settings
      // apply.
      OnOK();
      return TRUE;
    }
  }
  if (id == kFile && code == EN_CHANGE) {
    const bool any = !GetDlgItemString(d, kFile).empty();
    ::EnableWindow(::GetDlgItem(d, kPlayAlways), any);
    // Without a file name there is nothing to play, so the box is cleared as well as disabled.
    if (!any) ::CheckDlgButton(d, kPlayAlways, BST_UNCHECKED);
    return TRUE;
  }
  if (id == kFile && code == EN_KILLFOCUS) {
    const std::string text = GetDlgItemString(d, kFile).substr(0, 259);
    // An unchanged name is neither checked nor reported again. This also covers the empty edit
    // left behind by a refused name.
    if (text == project_->pi_MediaPath) return TRUE;
    CloseProjectVideo(project_);
    std::snprintf(project_->pi_MediaPath, sizeof project_->pi_MediaPath, "%s", text.c_str());
    if (CheckLinkFile(text)) {
      project_->pi_LinkFlags |= kLinkActive;
      ::CheckDlgButton(d, kPlayAlways, BST_CHECKED);
      ::CheckDlgButton(d, kShowStrip, BST_CHECKED);
      ::CheckDlgButton(d, kShowFrames, BST_CHECKED);
    } else if (!text.empty()) {
      AfxMessageBox(kUnsupported, MB_OK);
      ::SetDlgItemText(d, kFile, "");
      project_->pi_MediaPath[0] = 0;
    }
    return TRUE;
  }
  if ((id == kFactor || id == kOffset) && code == EN_KILLFOCUS) {
    ReadEdits();
    return TRUE;
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

// Stores everything and opens the video. The order matters: the file name is settled first,
// because the flags it yields choose the engine; then the edits are read, because offset and
// factor set the span shown; the comparison with the opening state comes last, when all flags are
// final.
void CMidiLink::OnOK() {
  HWND d = GetSafeHwnd();
  // A running preview is stopped before the file name is looked at, since the video it plays may
  // be closed or replaced below.
  if (preview_) TogglePreview();
  // The file name edit may still have the focus: what it holds counts.
  const std::string path = GetDlgItemString(d, kFile).substr(0, 259);
  if (path != project_->pi_MediaPath) {
    // The video open for the former name goes, as when the edit loses the
    // focus; else the new name would be linked while the old video plays.
    CloseProjectVideo(project_);
    std::snprintf(project_->pi_MediaPath, sizeof project_->pi_MediaPath, "%s", path.c_str());
    if (CheckLinkFile(path)) {
      project_->pi_LinkFlags |= kLinkActive;
    } else if (!path.empty()) {
      // Refused as when the edit loses the focus; the dialog stays so that
      // another name can be given, instead of closing on a link that plays
      // nothing and says nothing.
      // The edit is emptied first: the message box takes its focus, and
      // the name must not be refused a second time.
      project_->pi_MediaPath[0] = 0;
      project_->pi_LinkFlags &= ~kLinkActive;
      ::CheckDlgButton(d, kPlayAlways, BST_UNCHECKED);
      ::SetDlgItemText(d, kFile, "");
      AfxMessageBox((std::string(kUnsupported) + "\n\n\"" + path + "\"").c_str(), MB_OK);
      ::SetFocus(::GetDlgItem(d, kFile));
      return;
    }
  }
  ReadEdits();
  SetSettingsFlagBits(7, kFlags7VideoOverlay, ::IsDlgButtonChecked(d, kOverlay) == BST_CHECKED);
  SetSettingsFlagBits(8, kFlags8OptionBit, ::IsDlgButtonChecked(d, kFlags8Option) == BST_CHECKED);
  const bool invertedBefore = SettingsFlag(8, kFlags8InvertedBit);
  // The box is the reverse of the bit, so an unchecked box sets it.
  const bool invertedNow = ::IsDlgButtonChecked(d, kFlags8Inverted) != BST_CHECKED;
  SetSettingsFlagBits(8, kFlags8InvertedBit, invertedNow);
  if (HWND combo = ::GetDlgItem(d, kDisplayCombo)) {
    const auto sel = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
    // Replaces only the selection's bits and keeps the rest of the word: 0x109 with entry 2 chosen
    // becomes 0x100 | 0x11 = 0x111. No selection (-1) counts as entry 0.
    SetVideoDisplayWord((VideoDisplayWord() & ~kDisplayBits) | kDisplayBySelection[sel >= 0 && sel < 3 ? sel : 0]);
  }
  ProjektInfo* p = project_;
  // Cleared first and set again only in the branches below that support them, so a checked box has
  // no effect for a file without a strip or frames.
  p->pi_LinkFlags &= ~(kLinkShowStrip | kLinkShowFrames | kLinkStored);
  const bool strip = ::IsDlgButtonChecked(d, kShowStrip) == BST_CHECKED;
  const bool frames = ::IsDlgButtonChecked(d, kShowFrames) == BST_CHECKED;
  // A link that loads each time gets no video window here, even when it is active.
  const bool playsInWindow = (p->pi_LinkFlags & kLinkActive) && !(p->pi_LinkFlags & kLinkLoadEachTime);
  // Three ways to show the video: AVI streams in an arrangement, the graph engine in the video
  // window, or the internal engine in the other branch. An AVI linked to a wave project fails the
  // first test and is offered to the graph engine.
  if (!(p->pi_LinkFlags & kLinkInternal)) {
    if (IsPlayableAvi(path, true) && p->pi_Kind == kProjektVirtual) {
      if (OpenAviForProject(p, path)) {
        const VideoEngines* e = FindVideoEngines(p);
        // The view is set to the whole video only for a newly chosen file; OK on the same link
        // leaves the user's section alone.
        if (strcasecmp(path.c_str(), openPath_.c_str()) != 0 && e != nullptr && e->aviStreams) {
          ShowVideoSpan(p, static_cast<double>(e->aviStreams->DurationMs()));
        }
        if (strip) p->pi_LinkFlags |= kLinkShowStrip;
        if (frames) p->pi_LinkFlags |= kLinkShowFrames;
      }
    } else if (playsInWindow && !path.empty() && CanDirectShowOpen(path) && OpenDirectShowForProject(p, path)) {
      p->pi_LinkFlags |= kLinkVideoWindow;
      CVideoWindow::Instance().OpenVideoWindow(p, nullptr);
      CVideoWindow::Instance().SeekVideoWindow(VideoTimeOf(p, p->pi_RangeInfo.ri_Left));
    }
  } else if (!path.empty()) {
    // The probe measures in samples at 44100 Hz.
    if (strcasecmp(path.c_str(), openPath_.c_str()) != 0 && ProbeVideoFile(path) != 0) {
      // Samples become milliseconds: 88200 samples are 2000 ms. The probe is repeated in the
      // condition above so that the length read belongs to this file.
      ShowVideoSpan(p, static_cast<double>(ProbedVideoLength()) * 1000.0 / 44100.0);
    }
    if (strip) p->pi_LinkFlags |= kLinkShowStrip;
    if (frames) p->pi_LinkFlags |= kLinkShowFrames;
  }
  // Skipped when the preview or an earlier OK has left the video open.
  if (!(p->pi_LinkFlags & kLinkOpen) && !path.empty() && OpenProjectVideo(path, p) == 0) {
    p->pi_LinkFlags |= kLinkOpen;
  }
  if ((p->pi_LinkFlags & kLinkInternal) && playsInWindow && !path.empty()) {
    p->pi_LinkFlags |= kLinkVideoWindow;
    CVideoWindow::Instance().OpenVideoWindow(p, nullptr);
    // The window starts at the left edge of the project's range, converted to video time, and not
    // at the video's first frame.
    CVideoWindow::Instance().SeekVideoWindow(VideoTimeOf(p, p->pi_RangeInfo.ri_Left));
  }
  p->pi_LinkFlags = ::IsDlgButtonChecked(d, kSynchronous) == BST_CHECKED ? p->pi_LinkFlags | kLinkSynchronous
                                                                          : p->pi_LinkFlags & ~kLinkSynchronous;
  SetSettingsFlagBits(4, kFlags4PrioritiseVideo, ::IsDlgButtonChecked(d, kPrioritise) == BST_CHECKED);
  // Names that differ only in case count as the same file. The flags are compared as a whole, so a
  // flag set above by opening the video counts as a change too.
  const bool changed = invertedBefore != invertedNow || strcasecmp(path.c_str(), openPath_.c_str()) != 0 ||
                       p->pi_LinkFlags != openFlags_ ||
                       static_cast<int32_t>(p->pi_SmpteOffset) != static_cast<int32_t>(openOffset_) ||
                       p->pi_SpeedFactor != openFactor_;
  if (changed) {
    ++p->pi_ChangeCount;
    (void)RefreshProjectWindow(p, 0);
  }
  CBeautyDialog::OnOK();
}

void CMidiLink::OnCancel() {
  // The preview has to end with the dialog, because only the dialog holds the state that stops it.
  if (preview_) TogglePreview();
  CBeautyDialog::OnCancel();
}

// Runs the dialog for one project and returns IDOK or IDCANCEL; without a project it returns
// IDCANCEL and shows nothing.
int RunMediaLinkDialog(ProjektInfo* project) {
  if (project == nullptr) return IDCANCEL;
  // A path that is only a folder names no file.
  const size_t n = std::strlen(project->pi_MediaPath);
  if (n > 0 && project->pi_MediaPath[n - 1] == '/') project->pi_MediaPath[0] = 0;
  // A copy, because the dialog writes the new name into the project's own buffer and the two are
  // compared afterwards.
  const std::string openPath = project->pi_MediaPath;
  CMidiLink dialog(project, AfxGetMainWnd());
  // The state at opening, to tell whether OK changed anything.
  const int result = static_cast<int>(dialog.DoModal());
  // A video newly linked to an arrangement may bring its sound along.
  if (result == IDOK && project->pi_Kind == kProjektVirtual && !(project->pi_Flags & kPiWaveView) &&
      strcasecmp(openPath.c_str(), project->pi_MediaPath) != 0) {
    (void)OfferVideoSound(project, project->pi_MediaPath);
  }
  // Posted and not called directly, so the other page opens from the main window's message loop
  // after this function has returned. Zero means that no page button was used.
  if (dialog.PageCommand() != 0) platform::GetUserBridge().PostToMainWindow(WM_COMMAND, dialog.PageCommand(), 0);
  return result;
}

}  // namespace rx
