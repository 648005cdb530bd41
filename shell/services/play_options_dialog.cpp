/*
 * Shows a modeless dialog for play speed, output device, screen following, scrubbing and volume,
 * plus two small modal dialogs for device capabilities and pre-loading. The speed inputs are
 * turned into factor_, which UpdateSpeedDisplay limits, shows in the related fields and hands to
 * the engine on request. Most other controls write straight into the shared transport and play
 * options as they are used, so closing with Cancel undoes nothing. TogglePlayDialog creates the
 * single instance held in g_open or closes it, and PostNcDestroy stores the factor and deletes the
 * object.
 */
#include "shell/services/play_options_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effects/tempo/object_tempo.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/output_routing.h"
#include "engine/playback/play_options.h"
#include "engine/storage/systembase.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/recording/record_transport.h"
#include "engine/project/project_io.h"
#include "platform/audio/wave.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/shell.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/device_caps.h"
#include "platform/ui/dlg/template_builder.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

constexpr int kPlayButton = 102, kPlayLoop = 32772, kStop = 32773;
constexpr int kDevice = 157, kCaps = 212, kBuffer = 483, kScroll = 141;
constexpr int kFactor = 301, kSemitones = 302, kRate = 303, kTempo = 304, kResultTempo = 305;
constexpr int kHalf = 4227, kQuarter = 4228, kUnity = 4229, kRateCombo = 4075;
constexpr int kActive = 166, kArrangementVarispeed = 169;
constexpr int kFollow = 163, kSoft = 164, kPage = 165, kAnyZoom = 167, kCursorToStop = 168;
constexpr int kTwoSpeed = 299, kShuttleCmd = 300, kAbsoluteCmd = 306, kScrubCombo = 4055, kJog = 598;
constexpr int kLoopTime = 1000, kVolume = 3925, kVolumeLabel = 3926, kCardMixer = 39135, kWdm = 4755;
constexpr int kMessageStretching = 1187;  // "Timestretching active!"
constexpr int kCapsVolume = 218, kCapsBalance = 219;

// The masks belong to different words of the transport settings, as the digit after "kFlags"
// tells. kFlagsFollow and kFlags5CursorToStop are both 0x1 but never meet, being used on flags and
// flags5.
constexpr uint32_t kFlagsFollow = 0x1, kFlagsPage = 0x2, kFlagsVarispeed = 0x400000;
constexpr uint32_t kFlags3AnyZoom = 0x8000, kFlags5CursorToStop = 0x1;
constexpr uint32_t kFlags4NoDeviceVolume = 0x20000;
constexpr UINT_PTR kVolumeTimer = 1;
constexpr UINT kVolumeTimerMs = 400;

constexpr const char* kRates[] = {"11025", "22050", "32000", "44100", "48000"};
// Must run parallel to kRates: OnInitDialog looks for the project's rate here and uses the index
// to select a text there.
constexpr int32_t kRateValues[] = {11025, 22050, 32000, 44100, 48000};
// The order goes with ScrubModeItem and ScrubModeOfItem, which translate between list position and
// scrub mode.
constexpr const char* kScrubTexts[] = {"Shuttle", "Absolute", "TwoSpeed"};

// The one open dialog, or null. It does not own the object, which deletes itself when its window
// is gone.
Play* g_open = nullptr;
bool g_placed = false;
// Screen position of the top left corner, kept from one opening to the next for as long as the
// program runs.
POINT g_position{};

// Registers the layouts of all three dialogs in this file. Every function that opens one of them
// calls this first, since the dialog classes know their layout by id only.
void RegisterTemplates() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Play parameters", 300, 220);
  Push(t, kPlayButton, "Play", 8, 6, 40);
  Push(t, kPlayLoop, "Play loop", 52, 6, 40);
  Push(t, kStop, "Stop", 96, 6, 40);
  Combo(t, kDevice, 8, 24, 150);
  Push(t, kCaps, "?", 162, 24, 14, 12);
  Static(t, 1483, "Play buffer:", 184, 26, 44);
  Combo(t, kBuffer, 230, 24, 60);
  t.items.push_back({"ScrollBar", kScroll, "", 8, 44, 282, 10, SBS_HORZ | WS_VISIBLE | WS_TABSTOP});
  const struct {
    int id;
    const char* label;
    short x, y;
  } edits[] = {{kFactor, "Factor", 8, 62}, {kSemitones, "Semitones", 80, 62}, {kRate, "Rate", 152, 62},
               {kTempo, "Tempo", 8, 90}, {kResultTempo, "Result", 80, 90}};
  for (const auto& e : edits) {
    // Labels take the edit's id plus 1000, so the label of 301 is 1301; other ids in this template
    // have to stay clear of those.
    Static(t, 1000 + e.id, e.label, e.x, e.y, 60);
    Edit(t, e.id, e.x, static_cast<short>(e.y + 10), 60);
  }
  Combo(t, kRateCombo, 224, 72, 66, true);
  Push(t, kHalf, "x 0.5", 152, 98, 30, 12);
  Push(t, kQuarter, "x 0.25", 186, 98, 30, 12);
  Push(t, kUnity, "x 1", 220, 98, 30, 12);
  Check(t, kActive, "Active", 8, 120, 60);
  Check(t, kArrangementVarispeed, "Varispeed for arrangements", 72, 120, 120);
  Check(t, kFollow, "Active (when zoom>1s)", 8, 136, 100);
  Radio(t, kSoft, "Soft", 112, 136, 36, true);
  Radio(t, kPage, "Page", 150, 136, 36, false);
  Check(t, kAnyZoom, "At any zoom", 190, 136, 80);
  Check(t, kCursorToStop, "Cursor to the stop position", 8, 150, 120);
  Check(t, kTwoSpeed, "Two speed", 8, 166, 60);
  Combo(t, kScrubCombo, 72, 164, 70);
  Edit(t, kJog, 150, 164, 40);
  Static(t, 1998, "Loop time\n(Seconds):", 196, 160, 50, 16);
  Edit(t, kLoopTime, 248, 164, 42);
  Static(t, kVolumeLabel, "Vol.", 8, 184, 18);
  Trackbar(t, kVolume, 28, 182, 130, 14, false);
  Push(t, kCardMixer, "Open Card Mixer", 162, 182, 70);
  Check(t, kWdm, "WDM", 236, 184, 40);
  OkCancel(t, 202);
  Register(kPlayDialog, std::move(t));

  DialogTemplate caps = dlgt::Frame("Playback capabilities", 260, 200);
  AddDeviceCapsControls(caps, 84);
  Check(caps, 214, "Hardware pitching  (chase lock synch)", 8, 32, 200);
  Check(caps, kCapsVolume, "Windows Mixer volume", 8, 44, 200);
  Check(caps, kCapsBalance, "Windows Mixer balance", 8, 56, 200);
  Check(caps, 216, "Returns sample-accurate position info", 8, 68, 200);
  AddWdmChoice(caps, 172);
  Push(caps, kCardMixer, "Open Windows &Mixer", 8, 184, 80);
  OkCancel(caps, 184);
  Register(kWaveOutCapsDialog, std::move(caps));

  DialogTemplate wait = dlgt::Frame("Pre-load", 160, 50);
  Static(wait, 1000, "Data are loaded, waiting for Start...", 8, 8, 150);
  wait.items.push_back({"Button", IDOK, "OK", 55, 28, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP});
  Register(kPreloadDialog, std::move(wait));
}

// The format must take exactly one double. Text beyond 63 characters is cut, not written past the
// buffer.
void SetText(HWND d, int id, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  ::SetDlgItemText(d, id, text);
}

// Reads a field as a number and reports through ok whether there was one. Trailing text is
// ignored, so "1.5x" gives 1.5, while an empty field, "abc", "inf" or "nan" fail. The returned
// value has no use when ok is false.
double EditValue(HWND d, int id, bool* ok) {
  const std::string text = ::GetDlgItemString(d, id);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  *ok = end != text.c_str() && std::isfinite(v);
  return v;
}

// Drops the dialog's int result, giving InstallPreloadWait a function without arguments or result
// to hand over.
void ShowPreloadWaitModal() { ShowPreloadWaitDialog(); }

}  // namespace

Play::Play(CWnd* parent) : CBeautyDialog(kPlayDialog, parent, BDF_PROGRAM_DEFAULT) {}

Play::~Play() {
  // The comparison keeps an instance that was never the open one from clearing the pointer to
  // another.
  if (g_open == this) g_open = nullptr;
}

// The state is the flag in the transport settings, not a copy in the dialog, so a change made
// elsewhere counts at once.
bool Play::Varispeed() const { return (GetTransportSettings().flags & kFlagsVarispeed) != 0; }

BOOL Play::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  // The project being played takes precedence over the active one, as its rate and tempo are what
  // the speed applies to. Without either, a rate of 22050 and a tempo of 100 stand in.
  project_ = GetPlaybackProject();
  if (project_ == nullptr) project_ = GetActiveProject();
  rate_ = project_ != nullptr && project_->pi_Rate > 0 ? project_->pi_Rate : 22050;
  // -1 means a rate that is not in the list. 44100 gives index 3, while 96000 stays at -1 and
  // leaves the combo without a selection.
  rateIndex_ = -1;
  for (int i = 0; i < 5; ++i) {
    if (kRateValues[i] == rate_) rateIndex_ = i;
  }
  tempo_ = project_ != nullptr && project_->pi_Tempo > 0.0 ? project_->pi_Tempo : 100.0;
  // With varispeed on, the engine's speed is the current factor. With it off the dialog sends 1.0
  // to the engine, so the user's factor has to come from where PostNcDestroy stored it.
  factor_ = Varispeed() ? GetPlaySpeed() : ReadPlayFactor();
  resultingTempo_ = project_ != nullptr ? tempo_ * factor_ : 100.0;
  device_ = GetTransportSettings().outputDevice;

  const int buttons[] = {IDOK, IDCANCEL, kCaps, kCardMixer, kPlayButton, kStop};
  for (int i = 0; i < 6; ++i) AttachDialogButton(buttons_[i], buttons[i], this);
  const int devices = audio::WaveOutDeviceCount();
  // A device gets its entry even when no name was obtained. Skipping one would shift the rest, and
  // the list position is used as the device number here and in OnDeviceChosen.
  for (int i = 0; i < devices; ++i) {
    char name[128] = {};
    (void)GetWaveOutDeviceName(i, name, sizeof name, 0);
    ::SendDlgItemMessage(d, kDevice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  }
  ::SendDlgItemMessage(d, kDevice, CB_SETCURSEL, device_, 0);
  for (const char* text : kPlayBufferTexts) ::SendDlgItemMessage(d, kBuffer, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  ::SendDlgItemMessage(d, kBuffer, CB_SETCURSEL, PlayBufferItem(GetTransportSettings().studioBuffer), 0);
  for (const char* text : kRates) ::SendDlgItemMessage(d, kRateCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  ::SendDlgItemMessage(d, kRateCombo, CB_SETCURSEL, rateIndex_, 0);
  for (const char* text : kScrubTexts) ::SendDlgItemMessage(d, kScrubCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  const PlayOptionsState& s = GetPlayOptionsState();
  ::SendDlgItemMessage(d, kScrubCombo, CB_SETCURSEL, ScrubModeItem(s.scrubMode), 0);
  ::CheckDlgButton(d, kTwoSpeed, s.scrubMode == kScrubTwoSpeed ? BST_CHECKED : BST_UNCHECKED);
  SetText(d, kJog, "%f", s.scrubJog);
  // Stored in milliseconds, shown in seconds: 2500 appears as "2.500". OnEditDone converts back.
  SetText(d, kLoopTime, "%.3f", s.loopTimeMs / 1000.0);
  SetText(d, kTempo, "%f", tempo_);
  ::SendDlgItemMessage(d, kScroll, SBM_SETRANGE, 0, kSpeedScrollMax);
  // 0xFFFF does not fit the 16-bit halves of TBM_SETRANGE.
  ::SendDlgItemMessage(d, kVolume, TBM_SETRANGEMIN, FALSE, 0);
  ::SendDlgItemMessage(d, kVolume, TBM_SETRANGEMAX, TRUE, 0xFFFF);
  ShowDeviceVolume();
  // The timer calls ShowDeviceVolume again and again, so the slider follows volume changes made
  // outside this dialog.
  SetTimer(kVolumeTimer, kVolumeTimerMs, nullptr);
  ::CheckDlgButton(d, kActive, Varispeed() ? BST_CHECKED : BST_UNCHECKED);
  ShowFollowState();
  // Opening the dialog must not change the speed, hence no apply; the fields and the scroll bar
  // are only filled.
  UpdateSpeedDisplay(false, false);
  // First opening: 30 pixels from the bottom right of the work area.
  RECT window{};
  GetWindowRect(&window);
  if (!g_placed) {
    RECT work{};
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // With a work area 1920 wide and a window of 400, the left edge lands at 1920 - 400 - 30 =
    // 1490. Later openings take the position left by SavePosition.
    g_position = {work.right - (window.right - window.left) - 30, work.bottom - (window.bottom - window.top) - 30};
    g_placed = true;
  }
  SetWindowPos(nullptr, g_position.x, g_position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// The three dependent controls are enabled only while following is on. Their flags are kept when
// greyed, so the earlier choice returns with the box.
void Play::ShowFollowState() {
  HWND d = GetSafeHwnd();
  const TransportSettings& t = GetTransportSettings();
  const bool follow = (t.flags & kFlagsFollow) != 0;
  ::CheckDlgButton(d, kFollow, follow ? BST_CHECKED : BST_UNCHECKED);
  ::CheckRadioButton(d, kSoft, kPage, (t.flags & kFlagsPage) ? kPage : kSoft);
  ::CheckDlgButton(d, kAnyZoom, (t.flags3 & kFlags3AnyZoom) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(d, kCursorToStop, (t.flags5 & kFlags5CursorToStop) ? BST_CHECKED : BST_UNCHECKED);
  for (int id : {kSoft, kPage, kAnyZoom}) ::EnableWindow(::GetDlgItem(d, id), follow);
}

// The common end of each speed change. With apply the engine gets the new speed; without it only
// the display changes. keepScroll is for the scroll bar's own handler, which has already placed
// the thumb, so the position is not computed again from the factor.
void Play::UpdateSpeedDisplay(bool apply, bool keepScroll) {
  HWND d = GetSafeHwnd();
  // Limiting comes first, so the fields, the resulting tempo and the engine work with the same
  // value.
  factor_ = LimitSpeedFactor(factor_);
  if (!keepScroll) ::SendDlgItemMessage(d, kScroll, SBM_SETPOS, ScrollFromSpeedFactor(factor_), TRUE);
  SetText(d, kFactor, "%f", factor_);
  // A rate the user has just typed stays as written instead of being replaced by the one computed
  // from the factor.
  if (!rateTyped_) {
    char text[24];
    std::snprintf(text, sizeof text, "%d", ShownRate(rate_, factor_));
    ::SetDlgItemText(d, kRate, text);
  }
  // A tempo of 120 at factor 1.5 results in 180. The result is kept as a member because a change
  // of the base tempo starts from it.
  resultingTempo_ = tempo_ * factor_;
  SetText(d, kResultTempo, "%f", resultingTempo_);
  // A factor of zero corresponds to no number of semitones, so that field is left as it is.
  if (factor_ != 0.0) {
    semitones_ = SemitonesOfFactor(factor_);
    char text[16];
    std::snprintf(text, sizeof text, "%d", semitones_);
    ::SetDlgItemText(d, kSemitones, text);
  }
  // While varispeed is off the engine gets 1.0; the chosen factor is shown and remembered but has
  // no effect.
  if (apply) SetPlaySpeed(Varispeed() ? factor_ : 1.0);
}

void Play::OnVolumeMoved() {
  // With this flag set the device's volume is left alone, though the slider can still be moved.
  if ((GetTransportSettings().flags4 & kFlags4NoDeviceVolume) != 0) return;
  const int position = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kVolume, TBM_GETPOS, 0, 0));
  // The slider counts downwards from full volume: position 0 is 0xFFFF, and 0x4000 gives 0xBFFF.
  // That level goes into both halves of the volume word, so the two channels come out equal.
  const uint32_t level = 0xFFFFu - static_cast<uint32_t>(std::clamp(position, 0, 0xFFFF));
  (void)audio::WaveOutSetVolume(device_, level | (level << 16));
}

// Shows the low half of the volume word, turned round as in OnVolumeMoved. If the device does not
// report a volume, the slider stays where it is.
void Play::ShowDeviceVolume() {
  uint32_t volume = 0;
  if (audio::WaveOutGetVolume(device_, &volume) != audio::kWaveNoError) return;
  ::SendDlgItemMessage(GetSafeHwnd(), kVolume, TBM_SETPOS, TRUE, 0xFFFF - static_cast<LPARAM>(volume & 0xFFFF));
}

void Play::OnRateCombo() {
  HWND d = GetSafeHwnd();
  const std::string text = ::GetDlgItemString(d, kRateCombo);
  // Text without a leading number reads as 0. TypedPlayRate settles what is used, given the
  // project's rate, and the result is shown in place of what was typed.
  const int32_t typed = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
  const int32_t used = TypedPlayRate(typed, rate_);
  char shown[24];
  std::snprintf(shown, sizeof shown, "%d", used);
  ::SetDlgItemText(d, kRateCombo, shown);
  // The project plays at the chosen rate from here on; the speed is unity.
  playRate_ = used;
  factor_ = 1.0;
  UpdateSpeedDisplay(true, false);
}

// Takes a field over once editing has ended. An unreadable number is ignored, leaving the old
// value in force and the text on screen. The speed fields go on to UpdateSpeedDisplay, while jog
// and loop time return early because they do not affect the speed.
void Play::OnEditDone(int id) {
  HWND d = GetSafeHwnd();
  bool ok = false;
  const double v = EditValue(d, id, &ok);
  if (!ok) return;
  // Any valid entry ends the special treatment of a typed rate; the rate case below sets it again.
  rateTyped_ = false;
  switch (id) {
    case kFactor:
      factor_ = v;
      break;
    case kSemitones:
      factor_ = SemitoneFactor(TypedSemitones(v));
      break;
    case kRate:
      // The factor is the typed rate against the project's own: 22050 in a 44100 project gives
      // 0.5.
      factor_ = rate_ > 0 ? v / rate_ : 1.0;
      rateTyped_ = true;
      break;
    case kTempo:
      // A new base tempo keeps the resulting tempo and lets the factor follow. Zero is replaced by
      // 1.0 first, as it cannot serve as a base.
      tempo_ = v == 0.0 ? 1.0 : v;
      factor_ = FactorOfTempo(resultingTempo_, tempo_);
      break;
    case kResultTempo:
      factor_ = FactorOfTempo(v, tempo_);
      break;
    case kJog:
      GetPlayOptionsState().scrubJog = v;
      return;
    case kLoopTime:
      // Seconds are limited to 1 to 100000 before conversion: 2.5 is stored as 2500 and 0.2 as
      // 1000. The upper end gives 100000000, which still fits an int.
      GetPlayOptionsState().loopTimeMs = static_cast<int>(std::lround(std::clamp(v, 1.0, 100000.0) * 1000.0));
      return;
    default:
      return;
  }
  UpdateSpeedDisplay(true, false);
}

// Stores the choice in three places and then corrects the tracks. Without SysBase there are no
// projects to walk, but the settings have been changed by then.
void Play::OnDeviceChosen() {
  const int sel = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kDevice, CB_GETCURSEL, 0, 0));
  if (sel < 0) return;
  device_ = sel;
  // The choice is the program's play device: single-device play, the bounce
  // and the mixer's default output pair all follow it, and the exit keeps it.
  TransportSettings& t = GetTransportSettings();
  t.outputDevice = sel;
  t.playDevice = sel;
  GetProgramDefaults().playDevice = sel;
  // Tracks routed to a device that does not exist play on the chosen one.
  const int last = audio::WaveOutDeviceCount() - 1;
  if (SysBase == nullptr) return;
  for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p; p = ListNextAs(p)) {
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
      // With two devices the last number is 1, so a track on 3 moves to the chosen device while
      // one on 0 or 1 stays where it was.
      if (t->si_OutputNumber > last) t->si_OutputNumber = sel;
    }
    // The routing is published once per project after its tracks were looked at, whether or not
    // one was changed.
    PublishOutputRouting(p);
  }
}

void Play::OnBufferChosen() {
  const int sel = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kBuffer, CB_GETCURSEL, 0, 0));
  if (sel < 0) return;
  // Running playback is stopped before its buffer setting changes; it is not started again here.
  if (Playback().playing.load() != 0) StopPlayback(0x11);
  GetTransportSettings().studioBuffer = PlayBufferOfItem(sel);
}

// One button for starting and stopping, decided in a fixed order: the two ftil states first, then
// running playback, and a start only if none of them applied. Without an active project the press
// ends in a stop as well.
void Play::OnPlay() {
  PlaybackGlobals& g = Playback();
  ProjektInfo* project = GetActiveProject();
  if (g.ftil.load() == 1) {
    StopPlayback(0x11);
    return;
  }
  // In this state the press only resets it to 0 and neither stops nor starts anything.
  if (g.ftil.load() == 2) {
    g.ftil.store(0);
    return;
  }
  if (g.playing.load() != 0 || project == nullptr) {
    StopPlayback(0x10);
    return;
  }
  project->pi_PlayMode = 0x8;
  const uint32_t now = audio::TimeGetTime();
  // A second press within 200 ms is the same press bouncing.
  if (g.spaceStarted.load() && now - g.lastSpaceStart.load() < 200) return;
  // The time is noted only for an accepted press, so a series of bounces is measured from the
  // first one. spaceStarted tells that there is a time to compare with, which lets the very first
  // press through.
  g.lastSpaceStart.store(now);
  g.spaceStarted.store(true);
  // An arrangement that records or plays live goes through the record
  // transport.
  if (project->pi_Kind == kProjektVirtual && (GetTransportSettings().flags & 0xC)) {
    StartPlay(project, TransportStartRate(project), kStartNoStatusDialog);
    return;
  }
  // Playing starts only after the pre-load succeeded; otherwise nothing is started.
  if (PreLoadPlay(project, GetPlaySpeed(), 1)) StartPreLoadedPlay(project, 0);
}

BOOL Play::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND d = GetSafeHwnd();
  TransportSettings& t = GetTransportSettings();
  auto checked = [d](int box) { return ::IsDlgButtonChecked(d, box) == BST_CHECKED; };
  // The fields take effect when the focus leaves them, not with each key, so a half-typed number
  // never becomes the speed.
  if (code == EN_KILLFOCUS) {
    OnEditDone(id);
    return TRUE;
  }
  // This test has to precede the general one for CBN_SELCHANGE below, which would swallow the
  // message.
  if (id == kRateCombo && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS)) {
    if (code == CBN_SELCHANGE) {
      const int sel = static_cast<int>(::SendDlgItemMessage(d, kRateCombo, CB_GETCURSEL, 0, 0));
      // When the selection changes, the combo's edit part still holds the old text. OnRateCombo
      // reads that text, so the chosen one is written there first.
      if (sel >= 0) ::SetDlgItemText(d, kRateCombo, kRates[sel]);
    }
    OnRateCombo();
    return TRUE;
  }
  if (code == CBN_SELCHANGE) {
    if (id == kDevice) OnDeviceChosen();
    if (id == kBuffer) OnBufferChosen();
    if (id == kScrubCombo) {
      const int sel = static_cast<int>(::SendDlgItemMessage(d, kScrubCombo, CB_GETCURSEL, 0, 0));
      if (sel >= 0) GetPlayOptionsState().scrubMode = ScrubModeOfItem(sel);
    }
    return TRUE;
  }
  if (code != BN_CLICKED) return CBeautyDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kPlayButton:
      OnPlay();
      return TRUE;
    case kPlayLoop:
      OnEditDone(kLoopTime);
      return TRUE;
    case kStop:
      StopPlayback(0x12);
      return TRUE;
    case kCaps:
      ShowWaveOutCaps(-1);
      return TRUE;
    case kHalf:
    case kQuarter:
    case kUnity:
      factor_ = id == kHalf ? 0.5 : id == kQuarter ? 0.25 : 1.0;
      UpdateSpeedDisplay(true, false);
      return TRUE;
    case kActive:
      if (checked(kActive)) t.flags |= kFlagsVarispeed;
      else t.flags &= ~kFlagsVarispeed;
      // Switching off plays at normal speed but leaves factor_ alone, so switching on again
      // returns to the speed shown.
      SetPlaySpeed(checked(kActive) ? factor_ : 1.0);
      return TRUE;
    case kArrangementVarispeed:
      if (checked(kArrangementVarispeed)) {
        // Objects stretched by their tempo effect already play at their
        // own speed; a varispeed on top would be a second stretch.
        ProjektInfo* active = GetActiveProject();
        if (active != nullptr && active->pi_Kind == kProjektVirtual &&
            GetObjectStretchState(active, nullptr, nullptr) == 2) {
          ShowMessageId(kMessageStretching, 0);
          ::CheckDlgButton(d, kArrangementVarispeed, BST_UNCHECKED);
          return TRUE;
        }
        ::CheckDlgButton(d, kActive, BST_UNCHECKED);
        t.flags |= kFlagsVarispeed;
        SetPlaySpeed(factor_);
      } else {
        t.flags &= ~kFlagsVarispeed;
        SetPlaySpeed(1.0);
      }
      return TRUE;
    case kFollow:
      if (checked(kFollow)) t.flags |= kFlagsFollow;
      else t.flags &= ~kFlagsFollow;
      // Refreshes the boxes from the flags and enables or greys the controls that depend on
      // following.
      ShowFollowState();
      return TRUE;
    case kSoft:
      t.flags &= ~kFlagsPage;
      return TRUE;
    case kPage:
      t.flags |= kFlagsPage;
      return TRUE;
    case kAnyZoom:
      if (checked(kAnyZoom)) t.flags3 |= kFlags3AnyZoom;
      else t.flags3 &= ~kFlags3AnyZoom;
      return TRUE;
    case kCursorToStop:
      if (checked(kCursorToStop)) t.flags5 |= kFlags5CursorToStop;
      else t.flags5 &= ~kFlags5CursorToStop;
      return TRUE;
    case kTwoSpeed:
    case kShuttleCmd:
    case kAbsoluteCmd:
      // The mode can be set from here and from the combo, so the combo is moved to match.
      // ScrubModeItem turns the mode into its list position.
      GetPlayOptionsState().scrubMode = id == kTwoSpeed ? kScrubTwoSpeed : id == kShuttleCmd ? kScrubShuttle : kScrubAbsolute;
      ::SendDlgItemMessage(d, kScrubCombo, CB_SETCURSEL, ScrubModeItem(GetPlayOptionsState().scrubMode), 0);
      return TRUE;
    case kCardMixer:
      OpenSystemMixer(d, nullptr);
      return TRUE;
    default:
      return CBeautyDialog::OnCommand(wParam, lParam);
  }
}

// The slider and the scroll bar both send WM_HSCROLL, and lParam tells them apart by window.
LRESULT Play::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(GetSafeHwnd(), kVolume)) {
    OnVolumeMoved();
    return 0;
  }
  if (msg == WM_TIMER && wParam == kVolumeTimer) {
    ShowDeviceVolume();
    return 0;
  }
  if (msg == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(GetSafeHwnd(), kScroll)) {
    // A scroll bar control does not move its own thumb, so this is the position before the action.
    // The handler works out the new one: 1 for a line, 50 for a page, then limits it and sets it.
    int pos = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), kScroll, SBM_GETPOS, 0, 0));
    const int code = LOWORD(wParam);
    // While dragging, the position arrives in the upper 16 bits of wParam, so kSpeedScrollMax has
    // to stay within a signed 16-bit number.
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) pos = static_cast<short>(HIWORD(wParam));
    else if (code == SB_LINELEFT) pos -= 1;
    else if (code == SB_LINERIGHT) pos += 1;
    else if (code == SB_PAGELEFT) pos -= 50;
    else if (code == SB_PAGERIGHT) pos += 50;
    pos = std::clamp(pos, 0, kSpeedScrollMax);
    ::SendDlgItemMessage(GetSafeHwnd(), kScroll, SBM_SETPOS, pos, TRUE);
    factor_ = SpeedFactorFromScroll(pos);
    rateTyped_ = false;
    // The speed applies at once, also during dragging; the thumb was placed above and is left
    // alone.
    UpdateSpeedDisplay(true, true);
    return 0;
  }
  if (msg == WM_CLOSE) {
    // The position is read while the window still exists. DestroyWindow leads to PostNcDestroy,
    // which deletes this object, so nothing after it may use a member.
    SavePosition();
    DestroyWindow();
    return 0;
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

BOOL Play::PreTranslateMessage(MSG* msg) {
  // The key p closes the dialog, whichever of its controls has the focus. The close is posted, not
  // carried out here, because destroying the window would delete the object while it is still
  // handling this message.
  if (msg->message == WM_CHAR && (msg->wParam == 'p' || msg->wParam == 'P')) {
    PostMessage(WM_CLOSE, 0, 0);
    return TRUE;
  }
  return CBeautyDialog::PreTranslateMessage(msg);
}

void Play::SavePosition() {
  if (GetSafeHwnd() == nullptr) return;
  RECT r{};
  GetWindowRect(&r);
  g_position = {r.left, r.top};
}

// The window is modeless, so it is destroyed directly; the base class would call EndDialog, which
// only suits a modal one.
void Play::OnOK() {
  SavePosition();
  DestroyWindow();
}

// Same course as OK: the options were changed while the dialog was open and are not put back.
void Play::OnCancel() {
  SavePosition();
  DestroyWindow();
}

// The end of the object's life. The factor is kept whichever way the window was closed, so the
// next opening can offer it again. Because of the delete, a Play with a window must come from new,
// and the delete has to remain the last statement.
void Play::PostNcDestroy() {
  WritePlayFactor(factor_);
  GetPlayOptionsState().playFactor = factor_;
  if (g_open == this) g_open = nullptr;
  delete this;
}

void TogglePlayDialog() {
  if (g_open != nullptr) {
    // Sent, not posted, so the dialog is closed and g_open is null by the time this returns.
    g_open->SendMessage(WM_CLOSE, 0, 0);
    return;
  }
  // Controls and templates have to be registered before Create looks for them.
  RegisterStandardControls();
  RegisterTemplates();
  auto* dialog = new Play(nullptr);
  if (!dialog->Create(kPlayDialog, nullptr)) {
    delete dialog;
    return;
  }
  g_open = dialog;
  dialog->ShowWindow(SW_SHOW);
}

BOOL IsPlayDialogOpen() { return g_open != nullptr ? TRUE : FALSE; }

// Null when no dialog is open. The pointer should not be kept, since the object deletes itself on
// closing.
Play* GetPlayDialog() { return g_open; }

// Clears the rate selection and shows the dialog's own factor_ again. The call also applies it, so
// the engine receives that factor, or 1.0 with varispeed off. It has no effect without an open
// dialog.
void RefreshPlayDialogSpeed() {
  if (g_open == nullptr) return;
  ::SendDlgItemMessage(g_open->GetSafeHwnd(), kRateCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  g_open->UpdateSpeedDisplay(true, false);
}

// ---- CWaveOutCaps ----------------------------------------------------------------------------

namespace {

// Shows what one output device can do, asking the device while the dialog opens. The device number
// is fixed at construction.
class CWaveOutCaps : public CBeautyDialog {
 public:
  CWaveOutCaps(int device, CWnd* parent) : CBeautyDialog(kWaveOutCapsDialog, parent, BDF_PROGRAM_DEFAULT), device_(device) {}

 protected:
  BOOL OnInitDialog() override {
    CBeautyDialog::OnInitDialog();
    HWND d = GetSafeHwnd();
    audio::WaveCaps caps;
    // If the capabilities cannot be read, no name is passed on, but the formats are still tried.
    const bool named = audio::WaveOutGetCaps(device_, &caps) == 0;
    FillDeviceCaps(d, named ? caps.name : nullptr, [this](const audio::WaveFormat& format) {
      audio::WaveOut* handle = nullptr;
      // The query flag only asks whether the format would be accepted. No device is opened, so
      // there is no handle to close.
      return audio::WaveOutOpen(&handle, device_, format, nullptr, nullptr, audio::kWaveFormatQuery) == 0;
    });
    // A device with a volume word of its own has the volume and, with
    // its two halves, the balance.
    uint32_t volume = 0;
    const bool ownVolume = audio::WaveOutGetVolume(device_, &volume) == audio::kWaveNoError;
    ::CheckDlgButton(d, kCapsVolume, ownVolume ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(d, kCapsBalance, ownVolume ? BST_CHECKED : BST_UNCHECKED);
    ShowWdmChoice(d);
    return TRUE;
  }
  void OnOK() override {
    // The WDM choice is read from the controls before the base class ends the dialog; cancelling
    // leaves it unchanged.
    TakeWdmChoice(GetSafeHwnd());
    CBeautyDialog::OnOK();
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == kCardMixer && HIWORD(wParam) == BN_CLICKED) {
      OpenSystemMixer(GetSafeHwnd(), nullptr);
      return TRUE;
    }
    return CBeautyDialog::OnCommand(wParam, lParam);
  }

 private:
  int device_;
};

// Adds no behaviour of its own: the text and the OK button come from the template.
class CPreload : public CBeautyDialog {
 public:
  CPreload() : CBeautyDialog(kPreloadDialog, nullptr, BDF_PROGRAM_DEFAULT) {}
};

}  // namespace

int ShowWaveOutCaps(int device) {
  RegisterStandardControls();
  RegisterTemplates();
  // A negative number stands for the present output device; the "?" button of the play dialog
  // passes -1.
  if (device < 0) device = GetTransportSettings().outputDevice;
  CWaveOutCaps dialog(device, nullptr);
  ModalGuard guard(-1);
  return static_cast<int>(dialog.DoModal());
}

int ShowPreloadWaitDialog() {
  RegisterStandardControls();
  RegisterTemplates();
  CPreload dialog;
  ModalGuard guard(-1);
  return static_cast<int>(dialog.DoModal());
}

// Playback code can put up the wait dialog through this pointer without depending on the dialog
// classes. Until it is called, ShowPreloadWaitModal is not registered there.
void InstallPreloadWait() { SetPreloadWaitDisplay(&ShowPreloadWaitModal); }

}  // namespace rx
