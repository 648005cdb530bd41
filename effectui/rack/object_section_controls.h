#pragma once
// The controls only the object section of the effect section window has:
// the resample strip that changes an object's play speed and pitch
// together (records played at the wrong speed, material at the wrong
// rate) with its fifteen factors, OK / Close / Cancel / Next / Previous /
// Help, the object's play toggle and its blinking description, and the
// slide in and out of the page. Cancel puts the object back as it was when
// the page was bound (its chains, gain and other properties) but leaves it
// where it is now.
//
// The page window creates one ObjectSectionControls, hands it the
// messages of these controls and its timers, and binds it through the
// hooks. User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "guikit/controls/menu.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/old_fader.h"
#include "platform/ui/win/winapi.h"

namespace rx {

struct ProjektInfo;
struct PlayListEntry;
class CDIB;

// ---- resample factors -----------------------------------------------------------------
inline constexpr int kResampleFactorCount = 15;
inline constexpr UINT kFirstResampleFactorItem = 34601;  // menu items 34601..34615 (menu kind 40)
inline constexpr int kResampleFactorMenuKind = 40;
struct ResampleFactorEntry {
  int stringId;
  const char* text;
  double factor;
};
[[nodiscard]] const ResampleFactorEntry& ResampleFactorAt(int index);
// Any index outside the table means 1.0.
[[nodiscard]] double ResampleFactorOfIndex(int index);
// The entry within 0.001 of the factor, -1 for none.
[[nodiscard]] int MatchResampleFactor(double factor);
// The entry's text, or the factor as "%.3f".
[[nodiscard]] std::string ResampleFactorText(double factor);
// The object's factor: the inverse of its resample value (1.0 without an
// object or below a value of 0.1).
[[nodiscard]] double ObjectResampleFactor(const PlayListEntry* object);
// Clamps to 0.1..10, marks the object resampled and gives it the pitch and
// the stretch of the factor. Nothing without an object.
void SetObjectResampleFactor(ProjektInfo* project, PlayListEntry* object, double factor);
// The fader (0..240) fine-tunes about one semitone around the even
// semitone value of the factor.
[[nodiscard]] int ResampleFaderPosOfFactor(double factor);
[[nodiscard]] double ResampleFactorOfFader(double currentFactor, int position);
// The factor menu: the fifteen entries (the current one checked) with the
// separators after entries 2, 8 and 12.
void FillResampleFactorMenu(CDynMenu* menu, double currentFactor);

// ---- Cancel --------------------------------------------------------------------------------
// Under PlayLock the object takes back every property of `backup` except
// its place: its start and end move by where it is now. Its chains are
// reverted from their edit copies (the copies begun when the page was
// bound), so the chains it plays are again those it had. Plug-in slots, the
// filter graph and the video link stay the object's (a backup record holds
// none of them). False without object or backup.
bool RestoreObjectFromBackup(ProjektInfo* project, PlayListEntry* object, const PlayListEntry* backup);

// The object's name for the page: the CD track it plays in (its name, or
// "Track_%d"), numbered " %2d" among the track's objects when it is not
// the first or lies in no CD track. The detailed form (the description's
// tooltip) adds its start in the project's time unit, its source file and
// the source's channels, bits and rate. `formatPosition` gives the time
// unit's text (seconds with three decimals when empty).
[[nodiscard]] std::string BuildObjectDescription(
    ProjektInfo* project, const PlayListEntry* object, bool detail,
    const std::function<std::string(ProjektInfo*, int64_t)>& formatPosition = {});

// The neighbour on the object's track (+1 next, -1 previous), null for none.
[[nodiscard]] PlayListEntry* NeighbourObjectOnTrack(ProjektInfo* project, PlayListEntry* object, int direction);

// ---- the controls ---------------------------------------------------------------------------
class ObjectSectionControls {
 public:
  enum : int {
    kCloseBtn = 40603,
    kResampleEdit = 40627,
    kNextBtn = 40628,
    kPreviousBtn = 40629,
    kCancelBtn = 40630,
    kObjectPlay = 40631,
    kOkBtn = 40634,
    kHelpBtn = 40638,
    kResampleOnOff = 40639,
    kResetBtn = 40686,
    kResampleFader = 40651,
    kResamplePresets = 40652,
    kShowObject = 40708,
    kDescription = 40755,
  };
  static constexpr UINT kBlinkTimer = 1;
  static constexpr UINT kBlinkPeriodMs = 500;
  static constexpr UINT kSlideTimer = 2;
  static constexpr int kSlideStep = 10;
  static constexpr uint32_t kBlinkLengthMs = 3000;
  static constexpr int kHelpTopic = 133223;

  // What the page does for the controls; each hook may stay empty.
  struct Hooks {
    // The object's state when the page bound it (AudioFXRackState's copy).
    std::function<const PlayListEntry*()> backup;
    // Binds another object (ShowAudioFXPage (project, object, 1, 1, -1)).
    std::function<void(ProjektInfo*, PlayListEntry*)> bindObject;
    std::function<void(ProjektInfo*, int mode)> refreshProjectWindow;
    // Centres the visible section on a position (CenterSectionOnPosition).
    std::function<void(ProjektInfo*, int64_t position, int a, int b)> centreSection;
    // The visible section of the project window, false when unknown.
    std::function<bool(ProjektInfo*, int64_t* start, int64_t* end)> visibleSection;
    // The object-editor mark in the arrangement: 1 lit, 0 dark, -1 normal.
    std::function<void(ProjektInfo*, PlayListEntry*, int state)> drawEditorMark;
    std::function<void(int topic)> help;
    // "Reset": the page resets its chain.
    std::function<void()> resetChain;
    std::function<bool()> playing;
    std::function<uint32_t()> nowMs;
    // The program-wide popup-menu kind that tells the main window whose
    // shared menu ids (34600..36399) a chosen item is.
    std::function<void(int kind)> setMenuKind;
    // OK and Close: the edits are kept in the project's undo history.
    std::function<void()> keepEdits;
  };

  ObjectSectionControls() = default;
  ObjectSectionControls(const ObjectSectionControls&) = delete;
  ObjectSectionControls& operator=(const ObjectSectionControls&) = delete;

  // Creates the object-only controls the skin section names on the page.
  void Create(CWnd* page, const char* section, const CDIB* off, const CDIB* on, const CDIB* highlight,
              const POINT* offset);
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // The shown project and object; a new object restarts the blink.
  void SetScope(ProjektInfo* project, PlayListEntry* object);
  [[nodiscard]] PlayListEntry* Object() const { return object_; }

  // WM_COMMAND of these controls and of the factor items; false for others.
  bool OnCommand(int id, UINT code);
  // Fader message of the resample fader; false for other faders.
  bool OnFaderMoved(int id, int position);
  // WM_TIMER of the page; false for other timers.
  bool OnTimer(UINT id);
  // WM_MEASUREITEM / WM_DRAWITEM the page gets for the factor menu's
  // entries: the menu draws them itself, so the page must hand them on or
  // the popup opens empty and only as wide as its frame. False for the
  // items of other menus.
  bool OnMenuItemMessage(UINT msg, LPARAM lParam);
  // Fills the factor menu for the shown object (what the "None" button
  // does before it tracks the menu).
  CDynMenu& PrepareFactorMenu();

  void UpdateResampleDisplay(bool moveFader);
  // The shown object's short description in "FXSectionDescriptionTxt".
  void ShowDescription(const std::string& text);
  // Checked while the shown project plays inside the object.
  void UpdateObjectPlayButton(ProjektInfo* playingProject, int64_t playPosition);
  // The slide-in of a first show (mode 1) and the slide-out of OK, Close
  // and Cancel (mode 2), which closes the page at its end.
  void StartSlide(int mode);
  [[nodiscard]] int SlideMode() const { return slideMode_; }
  [[nodiscard]] int SlideHeight() const { return slideHeight_; }
  [[nodiscard]] double RememberedFactor() const { return rememberedFactor_; }
  // Blink start: -1 to start at the next tick, 0 stopped.
  [[nodiscard]] int64_t BlinkStart() const { return blinkStart_; }

  JN_UniButton resampleOnOff, resampleEdit, resamplePresets, ok, close, cancel, reset, next, previous, help,
      objectPlay, description;
  JN_Fader resampleFader;

 private:
  void SetFactor(double factor);
  void Step(int direction);
  void ShowObject();
  void Cancel();
  void ShowFactorMenu();

  CWnd* page_ = nullptr;
  Hooks hooks_;
  CDynMenu factorMenu_;
  ProjektInfo* project_ = nullptr;
  PlayListEntry* object_ = nullptr;
  double rememberedFactor_ = 1.0;
  int64_t blinkStart_ = 0;
  int slideMode_ = 0;
  int slideHeight_ = 0;
};

}  // namespace rx
