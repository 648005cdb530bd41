#pragma once
// The transport, volume and meter controls of the effect section window:
// play, loop preview, record, stop, rewind, fast backward and forward, the
// scrub and position faders with the time display, the CD meter with its
// medium button and duration text, the CPU-load text, and the volume fader
// with its two level meters and the normalise button. The page window
// creates one area, hands it the messages of these controls and calls its
// refreshes; the area reaches playback and the main window only through
// the hooks below, so the page and the tests can bind it.
//
// User-interface thread only, except SetCpuText (any thread, see there).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/old_fader.h"
#include "guikit/legacy/old_meter.h"
#include "platform/ui/win/winapi.h"

namespace rx {

struct ProjektInfo;
struct PlayListEntry;
class CDIB;

// ---- scales (pure) ------------------------------------------------------------------
inline constexpr int kVolumeFaderRange = 273;
inline constexpr int kVolumeFaderUnity = 211;
inline constexpr int kLevelMeterRange = 332;
inline constexpr int kScrubFaderRange = 240;
inline constexpr int kScrubFaderCentre = 120;
inline constexpr int kPositionFaderRange = 240;
inline constexpr int kCdMeterRange = 240;

// 211 is 0 dB, 37 is -36 dB; clamped to 0..273.
[[nodiscard]] int VolumeFaderPosFromDb(double db);
[[nodiscard]] double VolumeDbFromFaderPos(int position);
// 0..332; -36 dB is 77, just below 0 dB is 251, above it 252.
[[nodiscard]] int MeterPosFromDb(double db);
// The scrub fader's speed: 0 at the centre, a plateau of 1.0 either side,
// +-2.0 at the ends.
[[nodiscard]] double ScrubSpeedFromFader(int position);
// The CD meter's position for the used share of the medium.
[[nodiscard]] int CdMeterPosFromShare(double share);
// The CD meter's text: "%02d:%02d" of the used minutes and seconds, or in
// bytes the used amount with "b", "k", "M" or "G".
[[nodiscard]] std::string CdMeterText(double share, double capacitySeconds, double capacityBytes, bool inBytes);
// The position display: minutes and seconds of a position at a rate.
[[nodiscard]] std::string PagePositionText(int64_t position, int rate);

// The page's controls are made only for the keys its skin section holds,
// so a skin without one gives a page without that control.
[[nodiscard]] bool SkinHasControl(const char* section, const char* key);

// ---- the volume of a page's scope ---------------------------------------------------
// An object's gain word (65535 = 0 dB, kept in 0..0x7FFF0000) or, without
// an object, the project's two master gains (1.0 = 0 dB).
[[nodiscard]] double GetScopeVolumeDb(ProjektInfo* project, PlayListEntry* object);
// True when an object's gain changed (its window is to be refreshed).
bool SetScopeVolumeDb(ProjektInfo* project, PlayListEntry* object, double db);

// ---- what the area asks of playback and the main window ----------------------------
// The target medium of the CD meter.
struct TargetMedium {
  std::string name = "Audio CD 74 min.";
  double seconds = 4440.0;
  double bytes = 4440.0 * 176400.0;
};

// The named popup menus the area opens (their items are main-menu commands).
inline constexpr const char* kPlayMenuName = "POPUP_PLAY";
inline constexpr const char* kCdMeterMenuName = "POPUP_CDMETER";

// Every hook may stay empty: its action is then left out (the defaults go
// through the engine's transport where it has the operation).
struct AudioFXTransportHooks {
  std::function<ProjektInfo*()> mixerProject;
  std::function<ProjektInfo*()> activeProject;
  std::function<bool()> playing;
  // True while the active project plays in loop mode.
  std::function<bool()> playingLoop;
  std::function<int64_t(ProjektInfo*)> playPosition;
  std::function<void(ProjektInfo*, double speed)> startPlayback;
  // mode 1: the stop button (the cursor follows the stop setting); 0 a toggle.
  std::function<void(ProjektInfo*, int mode)> stopPlayback;
  std::function<void(ProjektInfo*)> playCursorPreview;
  std::function<void(ProjektInfo*)> moveCursorToStart;
  std::function<void(ProjektInfo*)> restartAfterSeek;
  std::function<int64_t(ProjektInfo*)> seekStep;
  std::function<int64_t(ProjektInfo*, int64_t step)> accelerateSeekStep;
  std::function<void(ProjektInfo*, int64_t delta, bool first)> seekBy;
  std::function<void(double speed)> setPlaySpeed;
  std::function<void(bool on)> setScrubbing;
  // Moves the cursor for the position fader and lets the view follow.
  std::function<void(ProjektInfo*, int64_t position)> setCursor;
  // The end of a position drag: playback restarts at the cursor when it
  // ran before the drag.
  std::function<void(ProjektInfo*, bool restart)> endPositionDrag;
  // The project's tooltip: cancelled at a scrub start, shown during it.
  std::function<void(ProjektInfo*, const std::string* text)> projectTooltip;
  // Posts a main-menu command to the main window.
  std::function<void(UINT command)> postCommand;
  // Opens a named popup menu (kPlayMenuName, kCdMeterMenuName) at a screen
  // point; the shell installs it.
  std::function<void(const char* menu, POINT at)> popupMenu;
  // The position fader stops a running playback (StopPlayback with 17).
  std::function<void()> stopForSeek;
  // The object page names its object as the wizard's before a wizard runs.
  std::function<void(PlayListEntry* object)> wizardObject;
  // "SaveBtn": the shown project to an audio file in the remembered export
  // format; then the continue flag of long operations is set back.
  std::function<void(ProjektInfo*)> exportProject;
  // Counts the use of a button in the usage statistics.
  std::function<void(int controlId)> countUse;
  // Normalise of the page's scope (object page: the object; else the master).
  std::function<void(ProjektInfo*, PlayListEntry* object)> normalise;
  std::function<TargetMedium(ProjektInfo*)> targetMedium;
  std::function<bool()> cdMeterInBytes;
  // End of the project's last object in frames.
  std::function<int64_t(ProjektInfo*)> contentEnd;
  std::function<uint32_t()> nowMs;
  // The video toggle starts checked unless the settings hide the video
  // window (bit 0x20000 of the eighth settings word).
  std::function<bool()> videoWindowShown;
};
// The program's hooks, with the defaults of this build filled in.
AudioFXTransportHooks& GetAudioFXTransportHooks();
// Back to the defaults (tests).
void ResetAudioFXTransportHooks();

// The command the page's forwarding buttons post (0 when the control
// forwards nothing). `shift` is the Shift key for the CD wizard button,
// `secondary` a secondary click (the surround button's editor).
[[nodiscard]] UINT ForwardedCommandOfControl(int controlId, bool shift, bool secondary);

// The analyser window's normal-state rectangle beside the project page:
// from 8 pixels inside the page's right edge to the main window's right
// edge, from 2 pixels above the main window's bottom to the page's bottom.
[[nodiscard]] RECT AnalyzerWindowRect(const RECT& projectPage, const RECT& mainWindow);

// Starts playback of the mixer's project, or stops what plays (the rack's
// play button).
void ToggleMixerProjectPlay();

// ---- the area -----------------------------------------------------------------------
class AudioFXTransportArea {
 public:
  enum : int {
    kPlay = 40615,
    kPlayLoop = 40616,
    kStop = 40617,
    kRewind = 40618,
    kFastBackward = 40619,
    kFastForward = 40620,
    kPositionText = 40621,
    kRecord = 40633,
    kPlayMenu = 40637,
    kAnalyzer = 40614,
    kPositionFader = 40654,
    kCdMeterMedium = 40693,
    kVoiceOver = 40695,
    kVideoWindow = 40696,
    kScrubFader = 40698,
    kCdMeter = 40709,
    kCpuText = 40710,
    kVolumeFader = 40711,
    kLeftMeter = 40713,
    kRightMeter = 40714,
    kVolumeText = 40716,
    kNormalise = 40757,
    kCdDurationText = 40758,
    kRackPlay = 40856,
    kRackStop = 40857,
  };
  // The section kinds of the page (bit values).
  enum : int { kEffectSection = 1, kImportSection = 2, kExportSection = 4, kObjectSection = 8 };
  // What the area is bound to: the shown project and, on the object page,
  // the shown object. The page gives it at creation and on every binding.
  struct Scope {
    ProjektInfo* project = nullptr;
    PlayListEntry* object = nullptr;
  };

  AudioFXTransportArea();
  ~AudioFXTransportArea();
  AudioFXTransportArea(const AudioFXTransportArea&) = delete;
  AudioFXTransportArea& operator=(const AudioFXTransportArea&) = delete;

  // Creates the controls of `kind` that the skin section names on `page`:
  // the transport, scrub, position, analyser, video and CD-meter group on
  // a project page (bit 8 clear), the volume group with kinds 1 and 8.
  // Images are cut from the three section pictures (off, on, highlight);
  // `offset` moves the skin rectangles. A key missing from the section
  // leaves its control without a window. `textColour` is the page's text
  // colour for its text buttons (the skin's own key for one comes first).
  void Create(CWnd* page, int kind, const char* section, const CDIB* off, const CDIB* on, const CDIB* highlight,
              const POINT* offset, COLORREF textColour = RGB(255, 232, 23));
  // A new project of the scope is measured on the CD meter at once (none:
  // the meter is emptied), so a page made before a project was bound does
  // not wait for a medium command to show it.
  void SetScope(const Scope& scope);
  [[nodiscard]] const Scope& GetScope() const { return scope_; }
  [[nodiscard]] bool IsObjectPage() const { return (kind_ & kObjectSection) != 0; }

  // WM_COMMAND of a control of the area, and of the page's buttons that
  // only forward a main-menu command (ForwardedCommandOfControl) and
  // "SaveBtn"; false for any other id (the page handles it).
  bool OnCommand(int id, UINT code);
  // The fader messages 1230/1231 (id, position); false for another fader.
  bool OnFaderMoved(int id, int position);
  // A left-button release over the page: a running scrub springs back.
  void OnLeftButtonUp();
  // The page's timer, release and double click: a pending object refresh.
  // True when the project window is to be refreshed now.
  bool TakePendingRefresh();

  [[nodiscard]] double GetVolumeDb() const;
  void SetVolumeDb(double db);
  // The fader and "VolTxt" from the scope's volume.
  void ShowVolume();
  void UpdateLevelMeters(double leftDb, double rightDb);
  void ResetLevelMeters();
  void UpdatePositionDisplay(ProjektInfo* project, int64_t position);
  void UpdateTransportButtons(bool playing);
  void UpdateCdMeter(ProjektInfo* project);
  // Any thread (the playback side reports its load): the text is kept
  // under a lock and shown on the user-interface thread, at once when
  // called there, else by a queued job that finds the control still there
  // (the area may be gone by then: the job then does nothing).
  void SetCpuText(const char* text);
  void SetVideoButton(bool on);
  void SetAnalyzerButton(bool on);
  void SetVoiceOverButton(bool on);

  // The controls (a control without a window was not in the skin).
  JN_UniButton play, playLoop, record, stop, rewind, fastBackward, fastForward, analyzer, video, voiceOver,
      cdMedium, normalise;
  JN_Fader scrubFader, positionFader, volumeFader;
  JN_PeakMeterCtrl cdMeter, leftMeter, rightMeter;
  JN_Static positionText, cdDurationText, cpuText, volumeText;

  [[nodiscard]] bool Scrubbing() const { return scrubbing_; }
  [[nodiscard]] double SavedScrubSpeed() const { return savedSpeed_; }

 private:
  void Seek(int id, bool pressed);
  void ScrubStart();
  void ScrubMove(int position);
  void ScrubEnd();
  void PositionMove(int position);
  void PositionEnd();
  void Popup(const char* menu, CWnd* control);
  [[nodiscard]] ProjektInfo* Mixer() const;

  CWnd* page_ = nullptr;
  int kind_ = 0;
  Scope scope_;
  double savedSpeed_ = 1.0;
  bool scrubbing_ = false;
  bool restartAfterDrag_ = false;
  bool refreshPending_ = false;
  struct CpuText;
  std::shared_ptr<CpuText> cpu_;
};

// The fast-forward and backward step shared by every page: the time of
// the last step (0 none) and the step size.
struct SeekRepeatState {
  uint32_t lastStepMs = 0;
  int64_t step = 0;
};
SeekRepeatState& GetSeekRepeatState();

}  // namespace rx
