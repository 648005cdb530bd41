#pragma once
// The one state of the tempo and bar wizard while it is open: the analysed
// project and range with its markers "S" and "E", the wizard position and
// the visible section of the wizard's wave display, the option word the
// pages fill, the tap series, the status text and the analysis results.
// Its operations here are those without a window: the accessors, the
// position and section arithmetic, the cursor steps, the tap tempo with the
// time handed in, the status texts and the writing of the beat list into
// the project's grid markers. The dialog owns the timers and the transport.
//
// User-interface thread. The beat lists it holds are shared with the
// playback thread under their own lock. Positions are 64-bit samples.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/beats/beat_info.h"
#include "effects/beats/tempo_alternatives.h"

namespace rx {

class BeatLists;
struct ProjektInfo;
struct PlayListEntry;

// Option word bits set by the code (the pages set the others).
inline constexpr uint32_t kWizardRewriteMarkers = 0x1;
inline constexpr uint32_t kWizardStatusLocked = 0x2;   // the status text has no "nlocked"
inline constexpr uint32_t kWizardFileTempo = 0x4;      // a zero wizard tempo takes the file's
inline constexpr uint32_t kWizardNoArrangement = 0x8;
inline constexpr uint32_t kWizardUseBarMarkers = 0x400000;
inline constexpr uint32_t kWizardUseQuarters = 0x800000;
inline constexpr uint32_t kWizardTapLocked = 0x8000000;
inline constexpr uint32_t kWizardMarkersRewritten = 0x10000000;

// Bits of the state's `analysisMode`, set by the callers of the analysis.
inline constexpr uint32_t kAnalysisFeedLists = 0x1;      // the block loop hands onsets and tempo results to the lists
inline constexpr uint32_t kAnalysisSecondPass = 0x2;     // a second pass whose results go to the lists
inline constexpr uint32_t kAnalysisPitchClasses = 0x4;   // the onset tracker feeds the pitch classes
inline constexpr uint32_t kAnalysisAskPitchClasses = 0x8;  // asks for 0x4 during a run
inline constexpr uint32_t kAnalysisFiftySeconds = 0x10;  // the progress covers at most 50 s a pass

// Timer ids of the wizard dialog.
enum WizardTimer : int {
  kTimerTapSeries = 100,  // 2000 ms after each later tap: the series ends
  kTimerTapToEnd = 101,   // from the first tap to "E"
  kTimerRefresh = 102,    // 15 ms while playing
  kTimerTapReset = 103,   // 2000 ms after a tap, 3000 ms after a bar-start mark
  kTimerCursor = 104,     // 10 ms while a cursor key is held
  kTimerMouse = 105,
  kTimerPlayPosition = 106,
};

// What a tap asks of the dialog.
struct TapOutcome {
  bool startPlayback = false;  // the first tap while not playing
  bool seriesEnded = false;
  bool muteMetronome = false;
  bool locked = false;         // the tapped tempo met a tempo of the beat lists
  float tempo = 0.0f;
  int restartTapReset = 0;     // ms for timer 103 (0: leave it)
  int restartSeries = 0;       // ms for timer 100
  int startToEnd = 0;          // ms for timer 101
};

class BeatWizardState {
 public:
  // Back to the wizard's start: colours, texts, position -1, no taps, no
  // targets, option 0x1 only.
  void Reset();

  // ---- options
  [[nodiscard]] bool IsOptionSet(uint32_t mask) const { return (options & mask) == mask; }
  void SetOption(uint32_t mask, bool on) { options = on ? (options | mask) : (options & ~mask); }
  void ClearOption(uint32_t mask) { options &= ~mask; }

  // ---- tempo and bars
  // The beat lists' selected tempo (120 without one); when that is 0 and
  // kWizardFileTempo is set, the project's stored file tempo.
  float GetWizardTempo();
  // Clamps the index to 0..count-1 and gives it to the beat lists; true
  // when no clamping was needed.
  bool SetBarOffset(int index, int count);
  [[nodiscard]] int GetBarOffset();

  // ---- status
  // kWizardStatusLocked follows whether a non-empty text lacks "nlocked".
  void SetWizardStatusText(const std::string& text);
  // "Locked: %.2f" (kWizardTapLocked set) or "Unlocked: %.2f" (cleared).
  void SetLockedStatus(bool locked, float tempo);

  // ---- position and section
  // The position clamped to ["S", "E"]; the section follows when it leaves
  // it (centred without keepView, shifted just far enough with it).
  void SetWizardPosition(int64_t position, bool keepView, int64_t rate);
  // The scroll bar's fraction (0..1): the section's centre, or with
  // setPosition the position.
  void ScrollWizardDisplay(double fraction, bool setPosition);
  // The step of a held cursor key at tick t (1, 2, ...): the rate / 100
  // for the first 19 ticks, down to the rate / 2 from the 120th on.
  [[nodiscard]] static int64_t CursorStep(int tick, int64_t rate);

  // ---- taps (the time in ms handed in, the play position when playing)
  TapOutcome TapTempo(int64_t nowMs, bool playing, int64_t playPosition, int64_t rate);
  // Timers 100, 101 and 103: the series ends and its marks go.
  void EndTapSeries();

  // ---- beat markers
  // The grid's bar and quarter markers replaced by the selected beats of
  // the beat lists (one per position after the last one added, of its kind
  // of bar start or quarter); the number added.
  int WriteBeatListToMarkers(ProjektInfo* project);

  // ---- the state
  ProjektInfo* project = nullptr;
  std::unique_ptr<BeatLists> beatList;
  int64_t rangeStart = 0, rangeEnd = 0;
  int64_t startMarker = 0, endMarker = 0;  // positions of "S" and "E"
  int64_t position = -1;
  int64_t windowLength = 0;
  int64_t sectionStart = 0, sectionEnd = 0;
  double scrollFraction = 0.0;
  int64_t playWindow = 0;
  uint32_t options = 0;
  uint32_t analysisMode = 0;
  int tapCount = -1;
  int64_t tapReference = 0, tapCountingPos = 0;
  int64_t tapStartTime = 0, tapFirstTime = 0;
  std::vector<int64_t> tapPositions;
  int64_t tapSpan = 0, tapFirstPos = 0, tapLastPos = 0;
  int tapTotal = 0;
  std::string statusText;
  uint32_t displayForeColour = 0, displayBackColour = 0;
  uint32_t remixForeColour = 0, remixBackColour = 0;
  double fileTempo = 0.0;
  int64_t firstBeat = 0, phasePosition = 0;
  int phaseType = 0, alternativeIndex = 0, alternativeCount = 0;
  float wizardTempo = 0.0f;
  int barOffset = 0, barPhase = 0, followedAgent = 0;
  // What the last analysis pass found (WizardAnalysisStatus).
  int analysisStatus = 0;
  // The tempi the agents of the last analysis ran at besides the found one
  // (its thirds, halves ... and the second and third tempo), read until
  // the next analysis; `alternativeCount` rows, the found tempo's row at
  // `alternativeIndex`.
  TempoAlternatives alternatives;
  PlayListEntry* targetObject = nullptr;
  ProjektInfo* targetArrangement = nullptr;
  // The beat display: the selected beats as the beat lists export them,
  // read and changed under the lists' lock while a playback may export.
  std::vector<int64_t> gridPositions;
  std::vector<BeatInfoWord> gridWords;
  bool beatsAvailable = false;
  bool showBars = false;
  bool analysed = false;
  bool startPage = false;
  int metronomeBarCounter = 0;
};

// The program's one wizard state.
BeatWizardState& GetBeatWizardState();

}  // namespace rx
