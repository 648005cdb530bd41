/*
 * Runs the transport, volume and meter controls of the effect rack page. Create makes a control
 * only where the skin describes it, so the methods test for a window before they touch one.
 * Control messages enter through OnCommand and OnFaderMoved and leave through a replaceable table
 * of hooks, whose defaults reach the playback engine; the Update and Show methods carry state back
 * to the controls. The scale functions at the top convert between dB, speed or share and control
 * positions. The hooks and the seek state are shared by all areas, while scrub and drag state
 * belongs to one area.
 */
#include "effectui/services/rack_transport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/records.h"
#include "engine/edit/normalise.h"
#include "engine/edit/object_queries.h"
#include "engine/output/play_range.h"
#include "engine/playback/play_project.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/transport.h"
#include "engine/services/mix_state.h"
#include "engine/services/project_engine.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_controls.h"
#include "engine/project/project_io.h"
#include "platform/ui/bridge/ui_thread.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "engine/services/settings_flags.h"

namespace rx {

// ---- scales ------------------------------------------------------------------------

namespace {

constexpr double kDbStep = 4.8333335;  // positions per dB above -36 dB
constexpr double kLowDbStep = 7.5;     // positions per dB below -36 dB

// Halves away from zero, as the scale's table was made.
long RoundHalfAway(double v) { return static_cast<long>(v < 0 ? v - 0.5 : v + 0.5); }

}  // namespace

// Two straight lines meet at -36 dB, the lower one steeper. 6 dB lies 29 positions above unity;
// -40 dB gives trunc(-30 + 0.5) + 37 = 8. The inner limits of 1000 and -1000 dB keep infinite or
// huge values within what the conversion to long can hold, before the clamp to the fader's range.
// NaN gives 0.
int VolumeFaderPosFromDb(double db) {
  if (std::isnan(db)) return 0;
  const double p = db >= -36.0 ? kVolumeFaderUnity + static_cast<double>(RoundHalfAway(std::min(db, 1000.0) * kDbStep))
                               : std::trunc((std::max(db, -1000.0) + 36.0) * kLowDbStep + 0.5) + 37.0;
  return static_cast<int>(std::clamp(p, 0.0, double(kVolumeFaderRange)));
}

// The inverse of VolumeFaderPosFromDb, exact only to the fader's step: -40 dB goes to position 8,
// which reads back as about -39.87 dB. The factors are the reciprocals of 7.5 and 4.8333335, so a
// change to one pair needs the other changed too.
double VolumeDbFromFaderPos(int position) {
  if (position < 37) return (position - 37) * 0.13333334 - 36.0;
  return (position - kVolumeFaderUnity) * 0.20689656;
}

// Uses the slopes of the volume fader but its own offsets: before the clamp, -6 dB gives 251 - 29
// = 222 and -40 dB gives 75 - 30 = 45.
int MeterPosFromDb(double db) {
  if (std::isnan(db)) return 0;
  double p;
  if (db >= -36.0) {
    const long c = RoundHalfAway(std::min(db, 1000.0) * kDbStep);
    // Levels that round to 0 are split by hand, so that the meter tells just over, at and just
    // under full level apart: 0.05 dB gives 252, 0 and -0.05 dB give 251, and -0.103 dB gives 250.
    if (c != 0) p = double(c) + 251.0;
    else if (db > 0.0) p = 252.0;
    else if (db >= -0.1) p = 251.0;
    else p = 250.0;
  } else {
    p = std::trunc((std::max(db, -1000.0) + 36.0) * kLowDbStep - 0.5) + 75.0;
  }
  return static_cast<int>(std::clamp(p, 0.0, double(kLevelMeterRange)));
}

// Maps the fader to a signed speed, with standstill in the middle and backwards to the left. Near
// the centre the curve is quadratic for fine control: a quarter of the way to the plateau's speed
// is reached at a = 0.135, as (0.135 / 0.27) squared is 0.25.
double ScrubSpeedFromFader(int position) {
  const double x = double(position) / kScrubFaderRange;
  const double a = std::fabs(x - 0.5);
  const double sign = x - 0.5 >= 0.0 ? 1.0 : -1.0;
  if (a < 0.27) {
    const double s = a * 3.7037037;
    return sign * s * s;
  }
  // From 0.27 to 0.37 off the centre the speed stays at exactly 1, so normal speed is easy to hit.
  // Beyond that it climbs in a straight line to 2 at the end of the travel, where a is 0.5.
  if (a <= 0.37) return sign;
  return sign * ((a - 0.37) * 7.6923077 + 1.0);
}

int CdMeterPosFromShare(double share) {
  // Written as a negated comparison so that NaN gives 0 as well. The cap below keeps the cast
  // within int; a share above 1 still gives a position past the range.
  if (!(share > 0.0)) return 0;
  return static_cast<int>(std::min(share * kCdMeterRange + 0.5, 1e9));
}

// Formats the used part of the medium as bytes or as minutes and seconds. A negative, NaN or
// infinite share counts as 0.
std::string CdMeterText(double share, double capacitySeconds, double capacityBytes, bool inBytes) {
  char text[64];
  if (!(share >= 0.0) || !std::isfinite(share)) share = 0.0;
  if (inBytes) {
    double amount = capacityBytes * share;
    const char* unit = "b";
    if (amount >= 1024.0) {
      // Exactly 1 MiB still shows as 1024.0k, and exactly 1 GiB as 1024.0M. 1536 bytes give 1.50k;
      // from 100 of a unit on, one decimal is dropped.
      if (amount <= double(0x100000)) {
        amount /= 1024.0;
        unit = "k";
      } else if (amount > double(1u << 30)) {
        amount /= double(1u << 30);
        unit = "G";
      } else {
        amount /= double(0x100000);
        unit = "M";
      }
    }
    std::snprintf(text, sizeof text, amount >= 100.0 ? "%.1f%s" : "%.2f%s", amount, unit);
  } else {
    const double seconds = std::min(share * capacitySeconds, 1e9);
    const long whole = static_cast<long>(seconds);
    // Minutes run on past 59 instead of turning into hours: 3725 seconds show as 62:05.
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(whole / 60), static_cast<int>(whole % 60));
  }
  return text;
}

std::string PagePositionText(int64_t position, int rate) {
  if (rate <= 0 || position < 0) position = 0;
  // Integer arithmetic throughout, so time is cut and not rounded. Position 2866500 at rate 44100
  // is 6500 hundredths, first written as 01:05:00 and then shortened to 01:05.
  const int64_t hundredths = rate > 0 ? position * 100 / rate : 0;
  char text[64];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", static_cast<long>(hundredths / 6000),
                static_cast<long>(hundredths / 100 % 60), static_cast<long>(hundredths % 100));
  std::string s = text;
  // Minutes and seconds are shown; the hundredths only cost room.
  if (s.size() > 3) s.resize(s.size() - 3);
  return s;
}

// ---- volume -----------------------------------------------------------------------

double GetScopeVolumeDb(ProjektInfo* project, PlayListEntry* object) {
  double gain = 0.0;
  if (object) {
    // 65535 is unity gain for an object, so that value reads as 0 dB and 32767 as about -6.02 dB.
    gain = double(object->ple_Gain) / 65535.0;
  } else if (MasterMixState* m = project ? GetMasterMixState(project, false) : nullptr) {
    gain = m->volumeFactor[0];
  } else {
    return 0.0;
  }
  // The logarithm of zero has no finite value, so silence is reported as -1000 dB.
  if (!(gain > 0.0)) return -1000.0;
  return 20.0 * std::log10(gain);
}

// Returns true only when an object's gain was written; AudioFXTransportArea::SetVolumeDb turns
// that into a pending refresh. A master change writes both channels and returns false, as does a
// call that finds nothing to change.
bool SetScopeVolumeDb(ProjektInfo* project, PlayListEntry* object, double db) {
  const double gain = std::pow(10.0, std::clamp(db, -1000.0, 1000.0) * 0.05);
  if (object) {
    // The limit is applied while the gain is still a double, since converting a value too large
    // for uint32_t would be undefined.
    object->ple_Gain = static_cast<uint32_t>(std::clamp(gain * 65535.0, 0.0, double(kObjectGainLimit)));
    return true;
  }
  if (MasterMixState* m = project ? GetMasterMixState(project, false) : nullptr) {
    m->volumeFactor[0] = m->volumeFactor[1] = static_cast<float>(gain);
  }
  return false;
}

// ---- hooks -------------------------------------------------------------------------

namespace {

// Fills in the engine-backed hooks. Others, such as popupMenu, playCursorPreview and countUse, get
// no value here, which is why callers test a hook before they call it.
AudioFXTransportHooks DefaultHooks() {
  AudioFXTransportHooks h;
  h.mixerProject = [] { return GetMixerProjekt(); };
  h.activeProject = [] { return GetActiveProject(); };
  h.playing = [] { return IsPlaybackRunning(); };
  h.playingLoop = [] {
    // Loop mode: none of the play-mode bits is set.
    const ProjektInfo* p = GetActiveProject();
    return p && IsPlaybackRunning() && (p->pi_PlayMode & 0x615F788u) == 0;
  };
  h.playPosition = [](ProjektInfo* p) { return GetPlayPosition(p, 0); };
  h.startPlayback = [](ProjektInfo* p, double speed) {
    if (!p) return;
    ResetRangeForPlay(p);
    // Playback starts only after preloading has succeeded; a failed preload leaves the transport
    // stopped.
    if (PreLoadPlay(p, speed, 1)) StartPreLoadedPlay(p, 0);
  };
  h.stopPlayback = [](ProjektInfo*, int mode) { StopPlayback(mode == 1 ? 0x10 : 0); };
  h.stopForSeek = [] { StopPlayback(17); };
  h.moveCursorToStart = [](ProjektInfo* p) {
    if (p) SetCursorPosition(p, 0, 0, 0);
  };
  h.restartAfterSeek = [](ProjektInfo* p) { RestartPlaybackAtCursor(p, 0); };
  // Half a second to start with, growing by a quarter at each repeat.
  h.seekStep = [](ProjektInfo* p) { return int64_t(p && p->pi_Rate > 0 ? p->pi_Rate / 2 : 22050); };
  h.accelerateSeekStep = [](ProjektInfo* p, int64_t step) {
    // At rate 44100 the steps run 22050, 27563, 34454 and so on up to 30 seconds of samples. The
    // added 1 keeps steps below 4 growing, as their quarter is 0.
    const int64_t most = int64_t(p && p->pi_Rate > 0 ? p->pi_Rate : 44100) * 30;
    return std::min(step + step / 4 + 1, most);
  };
  h.seekBy = [](ProjektInfo* p, int64_t delta, bool) {
    if (!p) return;
    // The target stays between 0 and the project's length, so a long step near an end stops at
    // that end. A negative length is treated as 0, because clamp needs its bounds in order.
    const int64_t at = std::clamp<int64_t>(GetCursorPosition(p) + delta, 0, std::max<int64_t>(p->pi_Length, 0));
    SetCursorPosition(p, at, 0, 0);
  };
  h.setPlaySpeed = [](double speed) { (void)SetPlaySpeed(speed); };
  h.setCursor = [](ProjektInfo* p, int64_t position) {
    if (p) SetCursorPosition(p, position, 0, 0);
  };
  h.endPositionDrag = [](ProjektInfo* p, bool restart) {
    RestartPlaybackAtCursor(p, 0);
    // restart is true only if PositionMove stopped a running playback, so dragging while stopped
    // does not start one here.
    if (restart && p && PreLoadPlay(p, 1.875, 1)) StartPreLoadedPlay(p, 0);
  };
  h.normalise = [](ProjektInfo* p, PlayListEntry* o) {
    // Without an object nothing is normalised, so with this default the button acts only on an
    // object page that shows one.
    if (p && o) (void)NormalizeObjectVolumes(p, o, 0, 1.0, 0, 0);
  };
  // A forwarded command reaches the main window as its menu item would.
  h.postCommand = [](UINT command) {
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd()) main->PostMessage(WM_COMMAND, command, 0);
  };
  h.targetMedium = [](ProjektInfo*) { return TargetMedium{}; };
  h.cdMeterInBytes = [] { return false; };
  h.contentEnd = [](ProjektInfo* p) { return GetVipEndPosition(p, 0); };
  h.nowMs = [] { return static_cast<uint32_t>(GetTickCount()); };
  h.videoWindowShown = [] { return !SettingsFlag(8, 0x20000); };
  return h;
}

}  // namespace

// The table is built on first use and shared by all areas. ResetAudioFXTransportHooks assigns into
// the same table, so references to it stay valid, but the functions behind them change.
AudioFXTransportHooks& GetAudioFXTransportHooks() {
  static AudioFXTransportHooks hooks = DefaultHooks();
  return hooks;
}

void ResetAudioFXTransportHooks() { GetAudioFXTransportHooks() = DefaultHooks(); }

// One state for all areas, so a seek repeat carries on even if another area receives the next
// message.
SeekRepeatState& GetSeekRepeatState() {
  static SeekRepeatState state;
  return state;
}

bool SkinHasControl(const char* section, const char* key) {
  RECT r{};
  return ReadSkinControlRect(section, key, nullptr, &r) == 1;
}

// Gives the main menu command behind a control id, or 0 when there is none to forward. Only 40607
// depends on shift and only 40648 on the secondary click.
UINT ForwardedCommandOfControl(int id, bool shift, bool secondary) {
  switch (id) {
    case 40700: return 32983;
    case 40701:
    case 40633: return 32903;
    case 40702: return 33236;
    case 40697: return 42329;
    case 40704: return 42041;
    case 40687: return 39825;
    case 40691: return 39823;
    case 40692: return 34477;
    case 40612: return 33204;
    case 40657: return 33013;
    case 40658: return 33578;
    case 40659: return 33302;
    case 40660: return 33758;
    case 40661: return 33740;
    case 40662: return 33137;
    case 40646: return 32796;
    case 40647: return 32947;
    case 40648: return secondary ? 33536 : 33796;
    case 40649: return 33823;
    case 40600: return 33938;
    case 40601: return 33939;
    case 40602: return 33940;
    case 40604: return 33759;
    case 40605: return 33760;
    case 40606: return 33761;
    case 40607: return shift ? 33761 : 33762;
    case 40688:
    case 40689:
    case 40690: return 33762;
    case 40611: return 57664;
    case 40656: return 42024;
    case 40631: return 33924;
    case 40614: return 33275;
    case 40696: return 42237;
    case 40695: return 42342;
    default: return 0;
  }
}

RECT AnalyzerWindowRect(const RECT& projectPage, const RECT& mainWindow) {
  // The window starts 8 pixels inside the page's right edge and 2 above the main window's bottom.
  // A page with right 300 and bottom 900 in a main window with right 1000 and bottom 700 gives
  // 292, 698, 1000, 900.
  return RECT{projectPage.right - 8, mainWindow.bottom - 2, mainWindow.right, projectPage.bottom};
}

void ToggleMixerProjectPlay() { MySpace(GetMixerProjekt()); }

// ---- the area ----------------------------------------------------------------------

namespace {

// A control the skin does not describe has no window; using the handle as the test lets one code
// path serve skins with different sets of controls.
bool Exists(const CWnd& w) { return w.GetSafeHwnd() != nullptr; }

void Button(JN_UniButton* b, const char* key, int id, int flags, CWnd* page, const char* section, const CDIB* off,
            const CDIB* on, const CDIB* highlight, const POINT* offset) {
  if (SkinHasControl(section, key))
    (void)CreateSkinUniButtonClientRect(b, key, id, flags, highlight, page, section, off, on, offset);
}

void Fader(JN_Fader* f, const char* key, const char* thumbKey, int id, int range, int defaultValue, int value,
           int flags, CWnd* page, const char* section, const CDIB* off, const CDIB* on, const POINT* offset) {
  if (!SkinHasControl(section, key)) return;
  RECT thumb{};
  int w = 10, h = 10;
  // A skin without a thumb rectangle gets a thumb of 10 by 10, and an empty or reversed rectangle
  // still gives at least 1 by 1.
  if (GetSkinRect(section, thumbKey, &thumb) == 1) {
    w = std::max<int>(1, thumb.right - thumb.left);
    h = std::max<int>(1, thumb.bottom - thumb.top);
  }
  CreateSkinFader(f, key, id, range, defaultValue, value, w, h, flags, page, section, off, on, offset);
  // The window was shown before its pictures were set.
  if (f->GetSafeHwnd()) f->Invalidate(FALSE);
}

void Meter(JN_PeakMeterCtrl* m, const char* key, int id, int range, int flags, CWnd* page, const char* section,
           const CDIB* off, const CDIB* on, const POINT* offset) {
  if (!SkinHasControl(section, key)) return;
  CreateSkinMeter(m, key, id, range, flags, page, section, off, on, offset);
  if (m->GetSafeHwnd()) m->Invalidate(FALSE);
}

void Text(JN_Static* t, const char* key, int id, const char* text, int height, DWORD style, CWnd* page,
          const char* section, const CDIB* background, const POINT* offset) {
  if (SkinHasControl(section, key))
    CreateSkinStatic(t, key, id, text, height, RGB(255, 255, 255), style, 0, page, section, background, offset);
}

}  // namespace

ProjektInfo* AudioFXTransportArea::Mixer() const {
  const auto& h = GetAudioFXTransportHooks();
  return h.mixerProject ? h.mixerProject() : nullptr;
}

// The kind flags choose the groups. Without kObjectSection the transport controls are made; with
// kEffectSection or kObjectSection the volume controls follow. An effect section alone therefore
// has both groups, an object section just the volume one, and the voice-over button needs
// kEffectSection.
void AudioFXTransportArea::Create(CWnd* page, int kind, const char* section, const CDIB* off, const CDIB* on,
                                  const CDIB* highlight, const POINT* offset, COLORREF textColour) {
  page_ = page;
  kind_ = kind;
  const auto& h = GetAudioFXTransportHooks();
  if (!(kind & kObjectSection)) {
    Button(&play, "TransportPlayBtn", kPlay, JN_UniButton::kToggle, page, section, off, on, highlight, offset);
    // Playback may already be running when the page is built, so the button must start out
    // pressed.
    if (Exists(play) && h.playing && h.playing()) play.SetCheck(1);
    Button(&playLoop, "TransportPlayLoopBtn", kPlayLoop, JN_UniButton::kToggle, page, section, off, on, highlight,
           offset);
    Button(&record, "TransportRecBtn", kRecord, 0, page, section, off, on, highlight, offset);
    Button(&stop, "TransportStopBtn", kStop, 0, page, section, off, on, highlight, offset);
    Button(&rewind, "TransportRewindBtn", kRewind, 0, page, section, off, on, highlight, offset);
    Button(&fastBackward, "TransportFbwdBtn", kFastBackward, JN_UniButton::kFastRepeat, page, section, off, on,
           highlight, offset);
    Button(&fastForward, "TransportFfwdBtn", kFastForward, JN_UniButton::kFastRepeat, page, section, off, on,
           highlight, offset);
    Text(&positionText, "TransportPosition", kPositionText, "", 20, 257, page, section, off, offset);
    Button(&analyzer, "AnalyzerBtn", kAnalyzer, JN_UniButton::kToggle, page, section, off, on, highlight, offset);
    Fader(&scrubFader, "ScrubFader", "ScrubThumb", kScrubFader, kScrubFaderRange, kScrubFaderCentre,
          kScrubFaderCentre, JN_Fader::kHorizontal | JN_Fader::kSpring, page, section, off, on, offset);
    Button(&video, "VideoWindowBtn", kVideoWindow, JN_UniButton::kToggle, page, section, off, on, highlight, offset);
    // Without the hook the video window counts as shown.
    if (Exists(video)) video.SetCheck(!h.videoWindowShown || h.videoWindowShown() ? 1 : 0);
    Fader(&positionFader, "TransportPositionFader", "TransportPositionThumb", kPositionFader, kPositionFaderRange, 0,
          0, JN_Fader::kHorizontal, page, section, off, on, offset);
    // A scope set before Create had no controls to show it, so the position is filled in here, and
    // the medium's meter further down.
    if (scope_.project && h.playPosition) UpdatePositionDisplay(scope_.project, h.playPosition(scope_.project));
    // A text button: the medium's name in the page's text colour, not the
    // button's default black on the dark skin.
    Button(&cdMedium, "CDMeterPresetsBtn", kCdMeterMedium, 0, page, section, off, on, highlight, offset);
    if (Exists(cdMedium)) {
      cdMedium.SetFontHeight(12);
      ApplySkinButtonText(&cdMedium, section, "CDMeterPresetsBtn", textColour, 12);
    }
    Meter(&cdMeter, "CDMeter", kCdMeter, kCdMeterRange, JN_PeakMeterCtrl::kHorizontal, page, section, off, on,
          offset);
    Text(&cdDurationText, "CDDurationTxt", kCdDurationText, "", 12, 257, page, section, off, offset);
    Text(&cpuText, "CPUUsageTxt", kCpuText, "", 12, 257, page, section, off, offset);
    if (scope_.project) UpdateCdMeter(scope_.project);
  }
  if (kind & (kEffectSection | kObjectSection)) {
    Fader(&volumeFader, "VolFader", "VolThumb", kVolumeFader, kVolumeFaderRange, kVolumeFaderUnity,
          kVolumeFaderUnity, 0, page, section, off, on, offset);
    Meter(&leftMeter, "VolLeftMeter", kLeftMeter, kLevelMeterRange, 0, page, section, off, on, offset);
    Meter(&rightMeter, "VolRightMeter", kRightMeter, kLevelMeterRange, 0, page, section, off, on, offset);
    Text(&volumeText, "VolTxt", kVolumeText, "0.0", 12, 257, page, section, off, offset);
    Button(&normalise, "VolNormaliseBtn", kNormalise, 0, page, section, off, on, highlight, offset);
    if (kind & kEffectSection)
      Button(&voiceOver, "VoiceOverBtn", kVoiceOver, JN_UniButton::kToggle, page, section, off, on, highlight,
             offset);
  }
}

void AudioFXTransportArea::Popup(const char* menu, CWnd* control) {
  const auto& h = GetAudioFXTransportHooks();
  if (!h.popupMenu) return;
  POINT at{0, 0};
  // The menu opens at the lower left corner of its control, or at the mouse pointer when there is
  // no control window.
  if (control && Exists(*control)) {
    RECT r{};
    control->GetWindowRect(&r);
    at = POINT{r.left, r.bottom};
  } else {
    (void)GetCursorPos(&at);
  }
  h.popupMenu(menu, at);
}

// Returns true when the id belongs to this area, even if this notification code does nothing, and
// false for ids it does not know.
bool AudioFXTransportArea::OnCommand(int id, UINT code) {
  const auto& h = GetAudioFXTransportHooks();
  const bool secondary = code == 2;
  switch (id) {
    case kPlay:
    case kRackPlay:
    case kPlayLoop: {
      // The play and loop buttons open the play menu on a secondary click; kRackPlay has no menu,
      // and its secondary click falls to the test below.
      if (secondary && id != kRackPlay) {
        Popup(kPlayMenuName, id == kPlay ? static_cast<CWnd*>(&play) : &playLoop);
        return true;
      }
      if (code != BN_CLICKED) return true;
      ProjektInfo* p = Mixer();
      // While anything plays, all three ids act as stop, the loop button included; only from
      // standstill do they differ.
      if (h.playing && h.playing()) {
        if (h.stopPlayback) h.stopPlayback(p, 0);
      } else if (id == kPlayLoop) {
        if (h.playCursorPreview) h.playCursorPreview(p);
      } else if (p && h.startPlayback) {
        h.startPlayback(p, 1.0);
      }
      // The state is asked for again because a start can fail or have no hook; the buttons must
      // show what really plays and not what was clicked.
      UpdateTransportButtons(h.playing && h.playing());
      return true;
    }
    case kPlayMenu:
      if (code == BN_CLICKED) Popup(kPlayMenuName, nullptr);
      return true;
    case kStop:
    case kRackStop:
      if (code == BN_CLICKED || (id == kRackStop && secondary)) {
        // Stop goes to the active project with mode 1, whereas the play button stops the mixer's
        // project with mode 0. The default hooks turn these modes into different stop flags.
        if (h.stopPlayback) h.stopPlayback(h.activeProject ? h.activeProject() : nullptr, 1);
        UpdateTransportButtons(h.playing && h.playing());
      }
      return true;
    case kRewind:
      if (code == BN_CLICKED) {
        ProjektInfo* p = Mixer();
        if (p && h.moveCursorToStart) h.moveCursorToStart(p);
        // The restart takes up the cursor, so it has to follow the move.
        if (p && h.restartAfterSeek) h.restartAfterSeek(p);
      }
      return true;
    case kFastBackward:
    case kFastForward: {
      if (code != BN_CLICKED && code != JNBN_PUSHED) return true;
      const JN_UniButton& b = id == kFastForward ? fastForward : fastBackward;
      // Press, repeat and release arrive through the same two codes; the button's own state tells
      // them apart. Down makes a step, up ends the seek.
      Seek(id, Exists(b) && b.IsDown());
      return true;
    }
    case kCdMeterMedium:
      if (code == BN_CLICKED) Popup(kCdMeterMenuName, &cdMedium);
      return true;
    case kNormalise:
      if (code == BN_CLICKED && h.normalise) {
        h.normalise(scope_.project, IsObjectPage() ? scope_.object : nullptr);
        // Normalising can change the gain, so fader and text are read back from it.
        ShowVolume();
      }
      return true;
    case kScrubFader:
      if (code == JNBN_PUSHED) ScrubStart();
      else if (code == JNBN_RELEASED) ScrubEnd();
      return true;
    case kPositionFader:
      if (code == JNBN_RELEASED) PositionEnd();
      return true;
    case kVolumeFader:
      return true;
    default:
      break;
  }
  constexpr int kSave = 40703;
  if (id == kSave) {
    if (code == BN_CLICKED && scope_.project && h.exportProject) {
      h.exportProject(scope_.project);
      if (h.countUse) h.countUse(id);
    }
    return true;
  }
  // Buttons that only forward a command of the main menu; the section
  // buttons do it when they are pressed, the others when clicked, and the
  // surround button's secondary click opens its editor.
  const bool sectionButton = id >= 40600 && id <= 40602;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const UINT command = ForwardedCommandOfControl(id, shift, secondary);
  if (command == 0) return id == 40705 || id == 40706 || id == 40756;  // buttons without an action
  const bool fires = sectionButton ? code == JNBN_PUSHED : (code == BN_CLICKED || (secondary && id == 40648));
  if (!fires) return true;
  const bool wizard = id == 40604 || id == 40605 || id == 40607;
  // The object is handed over before the command is posted, so it is in place when the command
  // gets handled.
  if (wizard && IsObjectPage() && scope_.object && h.wizardObject) h.wizardObject(scope_.object);
  if (h.postCommand) h.postCommand(command);
  // The uses of these are counted.
  if ((id == 40700 || id == 40704 || id == 40687) && h.countUse) h.countUse(id);
  return true;
}

// Makes one seek step while the button is down, and ends the seek when it is up. Without a mixer
// project nothing happens, not even a reset of the repeat state.
void AudioFXTransportArea::Seek(int id, bool pressed) {
  const auto& h = GetAudioFXTransportHooks();
  SeekRepeatState& s = GetSeekRepeatState();
  ProjektInfo* p = Mixer();
  if (!p) return;
  if (!pressed) {
    // Clearing the time makes the next press begin with the base step again.
    s.lastStepMs = 0;
    if (h.restartAfterSeek) h.restartAfterSeek(p);
    return;
  }
  const uint32_t now = h.nowMs ? h.nowMs() : 0;
  bool first = false;
  // A gap of more than 500 ms counts as a new press: steps at 1000 and 1100 ms belong together,
  // one at 1700 starts over. The unsigned difference stays right when the millisecond counter
  // wraps around.
  if (s.lastStepMs == 0 || now - s.lastStepMs > 500) {
    s.step = h.seekStep ? h.seekStep(p) : 0;
    first = true;
  } else {
    const int64_t cursor = GetCursorPosition(p);
    // At the end being sought towards, the step stops growing.
    const bool room = id == kFastForward ? cursor < p->pi_Length : cursor > 0;
    if (room && h.accelerateSeekStep) s.step = h.accelerateSeekStep(p, s.step);
  }
  if (h.seekBy) h.seekBy(p, id == kFastForward ? s.step : -s.step, first);
  // 0 means "no step yet"; a clock standing at 0 still counts as a step.
  s.lastStepMs = now == 0 ? 1 : now;
}

void AudioFXTransportArea::ScrubStart() {
  const auto& h = GetAudioFXTransportHooks();
  ProjektInfo* p = Mixer();
  if (h.projectTooltip) h.projectTooltip(p, nullptr);
  savedSpeed_ = GetPlaySpeed();
  // Set before playback starts, because OnFaderMoved ignores scrub fader moves while this is
  // false.
  scrubbing_ = true;
  if (h.setScrubbing) h.setScrubbing(true);
  const int at = Exists(scrubFader) ? scrubFader.GetPos() : kScrubFaderCentre;
  // Playback begins at the speed of the thumb's present place, which is 0 at the centre.
  if (p && h.startPlayback) h.startPlayback(p, ScrubSpeedFromFader(at));
}

void AudioFXTransportArea::ScrubMove(int position) {
  const auto& h = GetAudioFXTransportHooks();
  const double speed = ScrubSpeedFromFader(position);
  if (h.setPlaySpeed) h.setPlaySpeed(speed);
  if (h.projectTooltip) {
    std::string first = "Scrubbing";
    char number[32];
    std::snprintf(number, sizeof number, "    %.2f", speed);
    first += number;
    h.projectTooltip(Mixer(), &first);
  }
}

void AudioFXTransportArea::ScrubEnd() {
  // Both the fader's release and OnLeftButtonUp can end a scrub; the flag lets the first one
  // through and makes the second do nothing.
  if (!scrubbing_) return;
  const auto& h = GetAudioFXTransportHooks();
  scrubbing_ = false;
  if (h.setScrubbing) h.setScrubbing(false);
  if (h.stopPlayback) h.stopPlayback(Mixer(), 0);
  // Speed goes back to 1 after the stop, so the scrub does not run on at normal speed in between.
  if (h.setPlaySpeed) h.setPlaySpeed(1.0);
  savedSpeed_ = 1.0;
}

void AudioFXTransportArea::OnLeftButtonUp() {
  if (scrubbing_ && Exists(scrubFader)) scrubFader.SetPos(kScrubFaderCentre, TRUE);
  if (scrubbing_) ScrubEnd();
}

// Moves the cursor to the fader's share of the project's length; half the range is the middle of
// the project.
void AudioFXTransportArea::PositionMove(int position) {
  const auto& h = GetAudioFXTransportHooks();
  ProjektInfo* p = Mixer();
  if (!p) return;
  const int64_t at = static_cast<int64_t>(double(std::max<int64_t>(p->pi_Length, 0)) * position / kPositionFaderRange);
  if (h.playing && h.playing()) {
    if (h.stopForSeek) h.stopForSeek();
    // After the first move playback is stopped, so later moves skip this branch; the flag has to
    // last until PositionEnd, or the drag would forget that something was playing.
    restartAfterDrag_ = true;
  }
  if (h.setCursor) h.setCursor(p, at);
}

void AudioFXTransportArea::PositionEnd() {
  const auto& h = GetAudioFXTransportHooks();
  if (h.endPositionDrag) h.endPositionDrag(Mixer(), restartAfterDrag_);
  restartAfterDrag_ = false;
}

bool AudioFXTransportArea::OnFaderMoved(int id, int position) {
  switch (id) {
    case kScrubFader:
      // Moves outside a scrub are taken but change no speed.
      if (scrubbing_) ScrubMove(position);
      return true;
    case kPositionFader:
      PositionMove(position);
      return true;
    case kVolumeFader: {
      const double db = VolumeDbFromFaderPos(position);
      // The text shows what the fader asks for; an object's gain may be limited further when it is
      // stored.
      if (Exists(volumeText)) volumeText.SetNumber(static_cast<float>(db), 1);
      SetVolumeDb(db);
      return true;
    }
    default:
      return false;
  }
}

// Reports a pending refresh once: reading it clears it, so the caller must act on a true result.
// Object gain changes set it, master changes do not.
bool AudioFXTransportArea::TakePendingRefresh() {
  const bool pending = refreshPending_;
  refreshPending_ = false;
  return pending;
}

double AudioFXTransportArea::GetVolumeDb() const {
  return GetScopeVolumeDb(scope_.project, IsObjectPage() ? scope_.object : nullptr);
}

void AudioFXTransportArea::SetVolumeDb(double db) {
  // An object page without an object must stop here, since a null object further down means the
  // master volume and would change the whole project.
  if (IsObjectPage() && !scope_.object) return;
  if (SetScopeVolumeDb(scope_.project, IsObjectPage() ? scope_.object : nullptr, db)) refreshPending_ = true;
}

void AudioFXTransportArea::ShowVolume() {
  const double db = GetVolumeDb();
  if (Exists(volumeFader)) volumeFader.SetPos(VolumeFaderPosFromDb(db), FALSE);
  if (Exists(volumeText)) volumeText.SetNumber(static_cast<float>(std::max(db, -1000.0)), 1);
}

void AudioFXTransportArea::UpdateLevelMeters(double leftDb, double rightDb) {
  const int l = MeterPosFromDb(leftDb), r = MeterPosFromDb(rightDb);
  // With both meters each shows its own channel. A skin with just the left one gets the louder of
  // the two, so a peak on the right is still seen.
  if (Exists(rightMeter)) {
    if (Exists(leftMeter)) leftMeter.SetLevel(l);
    rightMeter.SetLevel(r);
  } else if (Exists(leftMeter)) {
    leftMeter.SetLevel(std::max(l, r));
  }
}

// -100 dB lies far below the scale's lower end, so the position is clamped to 0.
void AudioFXTransportArea::ResetLevelMeters() { UpdateLevelMeters(-100.0, -100.0); }

// Shows the position of the scope's own project; calls for another project, or on an object page,
// are dropped.
void AudioFXTransportArea::UpdatePositionDisplay(ProjektInfo* project, int64_t position) {
  if (IsObjectPage() || !project || project != scope_.project) return;
  const auto& h = GetAudioFXTransportHooks();
  const bool plays = h.playing && h.playing() && GetPlayingProjekt() == project;
  // When this project is not playing, the passed position is replaced by the start of its range.
  // The smaller edge is taken because the two may be in either order: 5000 and 2000 give 2000.
  if (!plays) position = std::min(project->pi_RangeInfo.ri_Left, project->pi_RangeInfo.ri_Right);
  if (Exists(positionText)) positionText.SetText(PagePositionText(position, project->pi_Rate).c_str());
  // A thumb being dragged is left alone, or playback would pull it away from the mouse. The length
  // test keeps the division below from a zero.
  if (Exists(positionFader) && project->pi_Length > 0 && !positionFader.IsDragging())
    positionFader.SetPosQuiet(static_cast<int>(
        std::clamp(double(position) / double(project->pi_Length) * kPositionFaderRange, 0.0, 240.0)));
}

// Playing without an active project is shown as stopped. If the skin has no loop button, the play
// button stands for loop playback too.
void AudioFXTransportArea::UpdateTransportButtons(bool playing) {
  const auto& h = GetAudioFXTransportHooks();
  const bool active = h.activeProject && h.activeProject() != nullptr;
  if (playing && active) {
    const bool loop = h.playingLoop && h.playingLoop();
    if (Exists(playLoop)) {
      playLoop.SetCheck(loop ? 1 : 0);
      if (Exists(play)) play.SetCheck(loop ? 0 : 1);
    } else if (Exists(play)) {
      play.SetCheck(1);
    }
    return;
  }
  if (Exists(play)) play.SetCheck(0);
  if (Exists(playLoop)) playLoop.SetCheck(0);
  // Standstill puts the scrub fader back to its centre, and the test spares a redraw when it is
  // there already.
  if (Exists(scrubFader) && scrubFader.GetPos() != kScrubFaderCentre) scrubFader.SetPos(kScrubFaderCentre, TRUE);
}

void AudioFXTransportArea::SetScope(const Scope& scope) {
  const bool otherProject = scope.project != scope_.project;
  scope_ = scope;
  // A changed object or an unchanged project is just stored; the medium's meter depends on the
  // project alone.
  if (!otherProject || IsObjectPage()) return;
  if (scope_.project != nullptr) {
    UpdateCdMeter(scope_.project);
    return;
  }
  // No project: no share of the medium is used; the medium stays named.
  if (Exists(cdDurationText)) cdDurationText.SetText("");
  if (Exists(cdMeter)) cdMeter.SetLevel(0);
}

void AudioFXTransportArea::UpdateCdMeter(ProjektInfo* project) {
  if (IsObjectPage() || !project) return;
  const auto& h = GetAudioFXTransportHooks();
  const TargetMedium medium = h.targetMedium ? h.targetMedium(project) : TargetMedium{};
  const int64_t end = h.contentEnd ? h.contentEnd(project) : 0;
  // 52920000 samples at rate 44100 are 1200 seconds; on a medium of 4800 seconds that is a share
  // of 0.25 and shows as 20:00. An unknown rate or capacity gives 0 instead of a division by zero.
  const double seconds = project->pi_Rate > 0 ? double(end) / project->pi_Rate : 0.0;
  const double share = medium.seconds > 0 ? seconds / medium.seconds : 0.0;
  const bool bytes = h.cdMeterInBytes && h.cdMeterInBytes();
  // Measured again and again while a project is shown: only a change is
  // drawn.
  const std::string text = CdMeterText(share, medium.seconds, medium.bytes, bytes);
  if (Exists(cdDurationText) && cdDurationText.Text() != text) cdDurationText.SetText(text.c_str());
  if (Exists(cdMeter)) cdMeter.SetLevel(CdMeterPosFromShare(share));
  if (Exists(cdMedium) && cdMedium.Text() != medium.name) cdMedium.SetText(medium.name.c_str());
}

// Owned jointly by the area and by updates still queued for the user-interface thread, so a late
// update finds valid memory after the area has gone. The lock guards both the pointer and the
// text.
struct AudioFXTransportArea::CpuText {
  std::mutex lock;
  JN_Static* control = nullptr;  // null once the area is gone
  std::string text;
};

AudioFXTransportArea::AudioFXTransportArea() : cpu_(std::make_shared<CpuText>()) { cpu_->control = &cpuText; }

AudioFXTransportArea::~AudioFXTransportArea() {
  // Waits for an update that is just writing to the control. The pointer is cleared before the
  // members are destroyed, so later updates find null and do nothing.
  std::lock_guard<std::mutex> guard(cpu_->lock);
  cpu_->control = nullptr;
}

void AudioFXTransportArea::SetCpuText(const char* text) {
  {
    // The lock ends with this block, because show takes the same mutex and would block on itself
    // when run directly.
    std::lock_guard<std::mutex> guard(cpu_->lock);
    cpu_->text = text ? text : "";
  }
  // Holds the shared state and not the area itself, which may be destroyed before the call runs.
  // The text is read at that time, so of several queued updates each shows the newest text.
  auto show = [state = cpu_] {
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->control && Exists(*state->control)) state->control->SetText(state->text.c_str());
  };
  if (ui::IsUiThread()) show();
  else (void)ui::PostToUiThread(show);
}

void AudioFXTransportArea::SetVideoButton(bool on) {
  if (Exists(video)) video.SetCheck(on ? 1 : 0);
}

void AudioFXTransportArea::SetAnalyzerButton(bool on) {
  if (Exists(analyzer)) analyzer.SetCheck(on ? 1 : 0);
}

void AudioFXTransportArea::SetVoiceOverButton(bool on) {
  if (Exists(voiceOver)) voiceOver.SetCheck(on ? 1 : 0);
}

}  // namespace rx
