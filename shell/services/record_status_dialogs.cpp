/*
 * Shows a running recording's elapsed time, free space and time left, and ends the recording when
 * disk, memory, file size or the user's limit runs out. UpdateRecordStatus does that work from
 * recordedFrames and the armed tracks; when nothing is left it goes through OnOK, the same way as
 * the button. g_window names the open status window, so that StopRecordingThatCannotGoOn can reach
 * it and a close is not done twice. A second dialog shows what a recording device can do and sets
 * the sample width that the space calculation uses.
 */
#include "shell/services/record_status_dialogs.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_names.h"
#include "engine/recording/record_state.h"
#include "engine/recording/record_take.h"
#include "engine/recording/record_transport.h"
#include "engine/recording/record_units.h"
#include "engine/services/strings.h"
#include "platform/audio/wave.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/shell.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/device_caps.h"
#include "platform/ui/dlg/template_builder.h"
#include "shell/services/recorder_window.h"
#include "engine/core/runtime.h"
#include "engine/storage/storage_diskspace.h"

namespace rx {
namespace {

constexpr int kElapsed = 146, kSpace = 225, kSpaceLabel = 544, kRamLabel = 545, kLeft = 147;
constexpr int kLimitOn = 546, kLimit = 715, kTakeName = 155, kNextTake = 145, kMarkerName = 248;
constexpr int kMarker = 144, kPause = 5;
// 16 MB of the disk are held back: they never count as room for recording, so recording stops
// before the disk is really full.
constexpr int64_t kDiskReserve = 0x1000000;
constexpr int kSmpteFramesPerSecond = 25;

// The status window now open, or null. It does not own the window; OnInitDialog sets it and the
// closing paths clear it.
CRecordMulti* g_window = nullptr;

void RegisterTemplates() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Recording", 240, 150);
  Static(t, 1146, "Time:", 8, 8, 50);
  Static(t, kElapsed, "", 60, 8, 80);
  Static(t, kSpaceLabel, "Disk:", 8, 22, 50);
  // This label has no width and is never seen. It keeps the word "RAM:" for UpdateRecordStatus,
  // which copies it over the disk label when only memory is recorded to.
  Static(t, kRamLabel, "RAM:", 8, 22, 0, 0);
  Static(t, kSpace, "", 60, 22, 120);
  Static(t, 1147, "Left:", 8, 36, 50);
  Static(t, kLeft, "", 60, 36, 80);
  Check(t, kLimitOn, "Limit:", 8, 50, 50);
  Edit(t, kLimit, 60, 48, 70);
  Static(t, 1155, "Take:", 8, 68, 50);
  Edit(t, kTakeName, 60, 66, 100);
  Push(t, kNextTake, "Next", 164, 66, 30, 12);
  Static(t, 1248, "Marker:", 8, 86, 50);
  Edit(t, kMarkerName, 60, 84, 100);
  Push(t, kMarker, "Set", 164, 84, 30, 12);
  Push(t, 149, "M", 198, 84, 16, 12);
  Push(t, 4722, "N", 216, 84, 16, 12);
  Push(t, 150, "", 8, 102, 10, 10);
  Push(t, 151, "", 20, 102, 10, 10);
  Check(t, kPause, "Pause", 8, 116, 60);
  OkCancel(t, 130);
  Register(kRecordMultiDialog, std::move(t));

  DialogTemplate caps = dlgt::Frame("Record capabilities", 260, 210);
  AddDeviceCapsControls(caps, 34);
  Radio(caps, 325, "16 Bit", 8, 124, 50, true);
  Radio(caps, 327, "32 Bit", 60, 124, 50, false);
  AddWdmChoice(caps, 140);
  Push(caps, 39135, "Level control...", 8, 190, 70);
  OkCancel(caps, 190);
  Register(kWaveInCapsDialog, std::move(caps));
}

}  // namespace

// The limit in milliseconds, one hour at the start. Callers write through the reference, and the
// value holds for as long as the program runs; it counts only while kRuntimeRecordLimit is set.
int64_t& RecordLengthLimitMs() {
  static int64_t limit = 3600000;
  return limit;
}

// Functions placed here take over from the system's own answers for free disk space and memory; an
// empty one leaves the system call in use.
RecordSpaceProbe& GetRecordSpaceProbe() {
  static RecordSpaceProbe probe;
  return probe;
}

int64_t RecordDiskFreeBytes(const std::string& folder) {
  const RecordSpaceProbe& probe = GetRecordSpaceProbe();
  return probe.diskFreeBytes ? probe.diskFreeBytes(folder) : GetDiskFreeBytes(folder);
}

int64_t RecordMemoryFreeBytes() {
  const RecordSpaceProbe& probe = GetRecordSpaceProbe();
  if (probe.memoryFreeBytes) return probe.memoryFreeBytes();
  struct sysinfo info {};
  // A failed query counts as no memory at all. sysinfo gives its amounts in units of mem_unit
  // bytes, hence the multiplication.
  if (::sysinfo(&info) != 0) return 0;
  return static_cast<int64_t>(info.freeram + info.freeswap) * info.mem_unit;
}

// Hours, minutes, seconds and frames of 1/25 second, rounded down: 66150 frames at 44100 are 1500
// ms and give 00:00:01:12. Negative lengths show as zero, and a rate of 0 or less counts as 44100.
std::string RecordTimeText(int64_t frames, int32_t rate) {
  if (rate <= 0) rate = 44100;
  const int64_t ms = std::max<int64_t>(frames, 0) * 1000 / rate;
  char text[48];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02ld", static_cast<long>(ms / 3600000),
                static_cast<long>(ms / 60000 % 60), static_cast<long>(ms / 1000 % 60),
                static_cast<long>(ms % 1000 * kSmpteFramesPerSecond / 1000));
  return text;
}

CRecordMulti::CRecordMulti(CWnd* parent) : CBeautyDialog(kRecordMultiDialog, parent, BDF_PROGRAM_DEFAULT) {
  // -1 means that no position was stored; OnInitDialog then leaves the window where it was
  // created.
  windowX = platform::GetProfileInt(platform::kProgramIni, "RecordDisplay", "WindowX", -1);
  windowY = platform::GetProfileInt(platform::kProgramIni, "RecordDisplay", "WindowY", -1);
}

// The window may be gone by now, so the position comes from the last TakePosition. g_window is
// cleared only when it still names this object, as another window may have taken its place.
CRecordMulti::~CRecordMulti() {
  platform::WriteProfileInt(platform::kProgramIni, "RecordDisplay", "WindowX", windowX);
  platform::WriteProfileInt(platform::kProgramIni, "RecordDisplay", "WindowY", windowY);
  if (g_window == this) g_window = nullptr;
  RecordState().RecordWindowOpen = 0;
}

int32_t CRecordMulti::Rate() const {
  if (GetTransportSettings().flags & 0x800000) return 44100;
  return project != nullptr && project->pi_Rate > 0 ? project->pi_Rate : 44100;
}

// The sums are bytes for one sample frame, not for a second. With 24 bits, a stereo track to disk
// and a mono track to memory give 6 and 3. Tracks not armed are left out, and 32 bits goes before
// 24 when both are set.
void CRecordMulti::GetRecordByteRates(int* hardDisk, int* memory) const {
  *hardDisk = *memory = 0;
  if (project == nullptr) return;
  const RecordQuerySettings& q = GetRecordQuerySettings();
  const int bytes = q.bits32 ? 4 : q.bits24 ? 3 : 2;
  for (const SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
    if (!(t->si_MixFlags & kTrackRecordArmed)) continue;
    const int add = t->si_InputMode == kInputStereo ? 2 * bytes : bytes;
    ((t->si_MixFlags & kTrackMemoryRecord) ? *memory : *hardDisk) += add;
  }
}

void CRecordMulti::UpdateRecordStatus() {
  // Once OnOK has set stopped, further calls do nothing, so a late update cannot stop the
  // recording a second time.
  if (project == nullptr || stopped || GetSafeHwnd() == nullptr) return;
  HWND d = GetSafeHwnd();
  const int32_t rate = Rate();
  ::SetDlgItemText(d, kElapsed, waitingForSync ? "Waiting for Sync" : RecordTimeText(recordedFrames, rate).c_str());
  const std::string folder = RecordFolderFor(project);
  const int64_t diskFree = std::max<int64_t>(RecordDiskFreeBytes(folder) - kDiskReserve, 0);
  int hd = 0, ram = 0;
  GetRecordByteRates(&hd, &ram);
  const bool limitOn = (RuntimeFlags.load() & kRuntimeRecordLimit) != 0;
  // Everything below is compared in sample frames: an hour at 44100 is 158760000 of them.
  const int64_t limitFrames = RecordLengthLimitMs() * rate / 1000;
  const char drive = folder.empty() ? '/' : folder[0];
  int64_t left = 0;
  bool noSpace = false, fileLimit = false;
  if (hd > 0 || ram > 0) {
    int64_t fits = 0;
    int frameBytes = hd;
    // As soon as one track goes to disk, only the disk is measured; memory counts when all armed
    // tracks record there. With 4 bytes a frame, 400000000 free bytes make 100000000 frames, about
    // 37 minutes 47 seconds at 44100.
    if (hd > 0) {
      fits = diskFree / hd;
      ::SetDlgItemText(d, kSpace, (std::string(1, drive) + ": " + RecordTimeText(fits, rate)).c_str());
    } else {
      ::SetDlgItemText(d, kSpaceLabel, GetDlgItemString(d, kRamLabel).c_str());
      const int64_t memory = RecordMemoryFreeBytes();
      // Subtracted after the division, so the reserve is 1048576 frames and grows in bytes with
      // the number of tracks.
      fits = std::max<int64_t>(memory / ram - 1048576, 0);
      ::SetDlgItemText(d, kSpace, RecordTimeText(fits, rate).c_str());
      frameBytes = ram;
    }
    // The busiest file of a frame decides when the 2 GB limit comes: never
    // show more time than the writer allows.
    const int64_t fileLeft = kRecordFileLimit / std::max(frameBytes, 1) - recordedFrames;
    left = std::min(fits, fileLeft);
    noSpace = fits <= 0;
    fileLimit = fileLeft <= 0;
    // The file limit and the user's limit count from the start of the recording, so the recorded
    // frames come off. The free space is measured anew at each call and already is what remains.
    // The smallest of the three decides.
    if (limitOn) left = std::min(left, limitFrames - recordedFrames);
    left = std::max<int64_t>(left, 0);
    ::SetDlgItemText(d, kLeft, RecordTimeText(left, rate).c_str());
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "%c: %d MB", drive, static_cast<int>(diskFree / (1024 * 1024)));
    ::SetDlgItemText(d, kSpace, text);
    left = 1;  // nothing recorded to disk or memory: only the limit counts
    if (limitOn) {
      left = std::max<int64_t>(limitFrames - recordedFrames, 0);
      ::SetDlgItemText(d, kLeft, RecordTimeText(left, rate).c_str());
    }
  }
  const bool limitReached = limitOn && recordedFrames >= limitFrames;
  if (limitReached || left <= 0) {
    // A full disk and the size limit of a record file are told apart: only
    // a disk without room is "full".
    if (noSpace && !limitReached) RecordState().RecordDiskFull = 1;
    // Stops the recording and closes the window. Only local values are used after it, and the
    // message comes last so that the recording does not run on while it waits for the user.
    OnOK();
    if (fileLimit && !noSpace && !limitReached) {
      ShowMessageText(LoadResString(kTextRecordFileLimit,
                                    "The size of a Wave File cannot exceed 2 Gigabytes. The work will be "
                                    "interrupted. Please distribute the audio data between various smaller files!"),
                      0);
    }
  }
}

BOOL CRecordMulti::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // Has to be set before UpdateRecordStatus below: with no space left that call already ends in
  // OnOK, which closes the window only when g_window names it.
  g_window = this;
  char text[32];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(RecordLengthLimitMs()));
  ::SetDlgItemText(d, kLimit, text);
  ::CheckDlgButton(d, kLimitOn, (RuntimeFlags.load() & kRuntimeRecordLimit) ? BST_CHECKED : BST_UNCHECKED);
  NextTakeName(project, 0);
  ::SetDlgItemText(d, kTakeName, GetTakeNameState().buffer.c_str());
  RecordState().RecordWindowOpen = 1;
  int armed = project != nullptr ? CountArmedTracksOf(project) : 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, armed == 1 ? " - %d track active" : " - %d tracks active", armed);
  CString caption;
  GetWindowText(caption);
  std::string title = std::string(caption) + buf;
  if (externalSync) title += " - extern Sync";
  if (project != nullptr && IsInputMonitoringOn(project)) title += " - Punch In Modus";
  SetWindowText(title.c_str());
  ::CheckDlgButton(d, kPause, RecordState().RecordPaused.load() ? BST_CHECKED : BST_UNCHECKED);
  UpdateRecordStatus();
  // Only a window that is not modal goes back to its stored place. KeepOnScreen follows in either
  // case, as the screens may have changed since the position was saved.
  if (!modal && windowX >= 0 && windowY >= 0) {
    SetWindowPos(nullptr, windowX, windowY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  KeepOnScreen();
  return TRUE;
}

void CRecordMulti::KeepOnScreen() {
  RECT r{};
  GetWindowRect(&r);
  const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN), top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int right = left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int bottom = top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (right <= left || bottom <= top) return;
  int x = r.left, y = r.top;
  // Enough of the window stays on the screen to be taken with the mouse.
  y = std::max(y, top);
  y = std::min(y, bottom - 40);
  // At least 60 pixels stay visible at the left edge and 40 at the right. With the screen starting
  // at 0, a window 300 wide at x -290 would show only 10 pixels and is moved to -240.
  if (x + (r.right - r.left) < left + 60) x = left + 60 - (r.right - r.left);
  x = std::min(x, right - 40);
  if (modal) {
    if (CWnd* frame = AfxGetMainWnd()) {
      RECT f{};
      frame->GetWindowRect(&f);
      // A modal window whose bottom comes lower than 22 pixels above the main window's bottom is
      // moved up by the excess.
      if (r.bottom > f.bottom - 22) y -= r.bottom - (f.bottom - 22);
    }
  }
  if (x != r.left || y != r.top) SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Has to run while the window still exists. Without one the last known position is kept for the
// destructor to store.
void CRecordMulti::TakePosition() {
  if (GetSafeHwnd() == nullptr) return;
  RECT r{};
  GetWindowRect(&r);
  windowX = r.left;
  windowY = r.top;
}

void CRecordMulti::OnOK() {
  // While the question about keeping the recording is open, OK is ignored, and with it the
  // automatic stop from UpdateRecordStatus.
  if (RecordState().KeepTrackDialogOpen.load()) return;
  TakePosition();
  // Set before the stop, so that a status update arriving while StopRecording works returns at
  // once.
  stopped = true;
  StopRecording(project, true);
  // Tested only after StopRecording, as the window may have been closed in the meantime. A modal
  // window has to end through EndDialog so that DoModal returns.
  if (g_window == this) {
    if (modal) {
      EndDialog(IDOK);
    } else {
      g_window = nullptr;
      DestroyWindow();
    }
  }
}

// Cancel means two things: a modal window stops the recording just like OK, while a modeless one
// only closes and the recording goes on.
void CRecordMulti::OnCancel() {
  TakePosition();
  if (modal) {
    stopped = true;
    StopRecording(project, true);
    EndDialog(IDCANCEL);
    return;
  }
  if (g_window == this) g_window = nullptr;
  DestroyWindow();
}

BOOL CRecordMulti::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  if (id == kLimitOn && code == BN_CLICKED) {
    SetRuntimeFlag(kRuntimeRecordLimit, ::IsDlgButtonChecked(d, kLimitOn) == BST_CHECKED);
    return TRUE;
  }
  // Read when the field is left, not at each key: the first digit of 3600000 alone would be a
  // limit of 3 ms and would end a running recording. Negative input becomes 0.
  if (id == kLimit && code == EN_KILLFOCUS) {
    const std::string text = GetDlgItemString(d, kLimit);
    RecordLengthLimitMs() = std::max<int64_t>(std::strtoll(text.c_str(), nullptr, 10), 0);
    return TRUE;
  }
  if (id == kNextTake && code == BN_CLICKED) {
    NextTakeName(project, 1);
    ::SetDlgItemText(d, kTakeName, GetTakeNameState().buffer.c_str());
    return TRUE;
  }
  if (id == kTakeName && code == EN_CHANGE) {
    // Typing goes straight into the shared take name, cut to 128 bytes; the field itself may show
    // more.
    GetTakeNameState().buffer = GetDlgItemString(d, kTakeName).substr(0, 128);
    return TRUE;
  }
  if (id == kPause && code == BN_CLICKED) {
    SetRecordPause(::IsDlgButtonChecked(d, kPause) == BST_CHECKED);
    return TRUE;
  }
  if ((id == 150 || id == 151) && code == BN_CLICKED) return TRUE;
  return CBeautyDialog::OnCommand(wParam, lParam);
}

BOOL CRecordMulti::PreTranslateMessage(MSG* msg) {
  // Caught before the dialog's own key handling, which would turn Enter into a press of the
  // default button. In the take field it moves on to the next take name instead.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    const HWND focus = ::GetFocus();
    if (focus == ::GetDlgItem(GetSafeHwnd(), kTakeName)) {
      NextTakeName(project, 1);
      ::SetDlgItemText(GetSafeHwnd(), kTakeName, GetTakeNameState().buffer.c_str());
    }
    // Enter never closes the window: it would stop the recording.
    return TRUE;
  }
  return CBeautyDialog::PreTranslateMessage(msg);
}

LRESULT CRecordMulti::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Catches the ways of closing that pass neither OnOK nor OnCancel; the window still has its
  // position at this message.
  if (msg == WM_DESTROY) TakePosition();
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

CRecordMulti* GetRecordMultiWindow() { return g_window; }

// Returns true once a stop has worked, and false when nothing is recording or no one was there to
// stop it.
bool StopRecordingThatCannotGoOn(RecordUnit* /*unit*/) {
  RecordStateBlock& rs = RecordState();
  if (rs.Recording.load() == 0) return false;
  // Each in turn, until the recording has ended: a window may be open
  // beside a recording it does not run.
  if (Rec* w = GetRecordWindow(); w != nullptr && w->GetSafeHwnd() != nullptr) {
    w->StopFromWindow();
    if (rs.Recording.load() == 0) return true;
  }
  // SendMessage returns only after OnOK has run, so the test that follows sees the result. A
  // posted message would still be waiting then.
  if (CRecordMulti* m = GetRecordMultiWindow(); m != nullptr && m->GetSafeHwnd() != nullptr) {
    ::SendMessage(m->GetSafeHwnd(), WM_COMMAND, IDOK, 0);
    if (rs.Recording.load() == 0) return true;
  }
  // The last resort, for a recording without a window or one its window did not stop.
  if (ProjektInfo* p = RecordState().RecordProject) return StopRecording(p, true) != 0;
  return false;
}

int RunRecordStatusDialog(ProjektInfo* project) {
  RegisterStandardControls();
  RegisterTemplates();
  CRecordMulti dialog(nullptr);
  dialog.project = project;
  // Copied before DoModal because the first status update, inside OnInitDialog, already shows it
  // in place of the time.
  dialog.waitingForSync = GetRecordQuerySettings().waitingForSync;
  ModalGuard guard(-1);
  return static_cast<int>(dialog.DoModal());
}

// ---- CWaveInCaps --------------------------------------------------------------------------------

namespace {

class CWaveInCaps : public CBeautyDialog {
 public:
  CWaveInCaps(int device, CWnd* parent) : CBeautyDialog(kWaveInCapsDialog, parent, BDF_PROGRAM_DEFAULT), device_(device) {}

 protected:
  BOOL OnInitDialog() override {
    CBeautyDialog::OnInitDialog();
    HWND d = GetSafeHwnd();
    const bool bits32 = GetRecordQuerySettings().bits32;
    ::CheckRadioButton(d, 325, 327, bits32 ? 327 : 325);
    audio::WaveCaps caps;
    // When the device gives no data, the dialog still opens, only without a device name.
    const bool named = audio::WaveInGetCaps(device_, &caps) == 0;
    FillDeviceCaps(d, named ? caps.name : nullptr, [this](const audio::WaveFormat& format) {
      audio::WaveIn* handle = nullptr;
      // The query flag only asks whether the device takes the format; no device is opened, so
      // there is no handle to close.
      return audio::WaveInOpen(&handle, device_, format, nullptr, nullptr, audio::kWaveFormatQuery) == 0;
    });
    ShowWdmChoice(d);
    return TRUE;
  }
  void OnOK() override {
    HWND d = GetSafeHwnd();
    // Written to the shared query settings on OK only. From then on GetRecordByteRates counts 4
    // bytes a sample when 32 bits is chosen, and the time left shrinks accordingly.
    GetRecordQuerySettings().bits32 = ::IsDlgButtonChecked(d, 327) == BST_CHECKED;
    TakeWdmChoice(d);
    CBeautyDialog::OnOK();
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == 39135 && HIWORD(wParam) == BN_CLICKED) {
      OpenSystemMixer(GetSafeHwnd(), "/r");
      return TRUE;
    }
    return CBeautyDialog::OnCommand(wParam, lParam);
  }

 private:
  int device_;
};

}  // namespace

int ShowWaveInCaps(int device) {
  RegisterStandardControls();
  RegisterTemplates();
  CWaveInCaps dialog(device, nullptr);
  ModalGuard guard(-1);
  return static_cast<int>(dialog.DoModal());
}

}  // namespace rx
