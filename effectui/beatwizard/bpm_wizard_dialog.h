#pragma once
// The tempo and bar wizard's dialog: one page at a time (the analysis
// start, the automatic analysis, the tempo and off-beat correction, the
// bar start, the manipulations) above the wave display with its beat grid,
// the transport, the metronome, the tempo display, the status line and the
// phase hints; Back, Next/Apply and Cancel walk the pages, Apply writes the
// grid and runs the chosen actions. The wizard's state is the program's
// one BeatWizardState.
//
// User-interface thread only. The wizard's playback here moves the
// position along the wall clock (SetWizardClock) and is drawn over the wave.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "effectui/beatwizard/wave_peaks.h"
#include "effectui/controls/stacked_pages.h"
#include "effectui/services/hv_status.h"

namespace rx {
struct ProjektInfo;
struct SampleInfo;
class BeatWizardState;
}  // namespace rx

// The clock of the taps and the playback, in ms (tests hand in their own).
using WizardClock = int64_t (*)();
void SetWizardClock(WizardClock clock);

class CDlgBPMWizzard;

class CBpmWizardPage : public TStackedPageBeauty {
 public:
  CBpmWizardPage(UINT templateId, CDlgBPMWizzard* wizard, const char* layoutFile, int phase);
  [[nodiscard]] int Phase() const { return phase_; }
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnActivatePage() override;
  void OnDeactivatePage() override;
  void UpdatePage(int) override { Refresh(); }
  virtual void Refresh() {}

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  virtual void Register() {}
  virtual void OnCommandId(int id, int code) { (void)id, (void)code; }
  void Reg(const char* name, int id) { RegisterControl(name, id, nullptr, nullptr); }
  bool Checked(int id) const;
  void Check(int id, bool on) const;
  void Show(int id, bool on) const;
  void Enable(int id, bool on) const;
  CDlgBPMWizzard* wizard_;
  const char* layoutFile_;
  int phase_;
};

class CDlgBPMWizzard : public TStackedDialogBeauty {
 public:
  enum Ids : int {
    kTemplate = 2857,
    kHintsForPhase = 2226,
    kCreateRemix = 1024,
    kAdaptTempo = 1025,
    kInfoOnly = 1023,
    kPlaceholder = 2224,
    kGroupPhase = 2225,
    kSeparator = 1248,
    kImage = 728,
    kStatus = 403,
    kDetectBpm = 1042,
    kMetronome = 736,
    kMetroVolume = 707,
    kHideHints = 1069,
    kHintsFrame = 1068,
    kHints = 1067,
    kNo = 3188,
    kYes = 1022,
    kShowHints = 1093,
    kHelp = 57670,
    kCancel = 3185,
    kNextOk = 3186,
    kBack = 3187,
    kMute = 1043,
    kPlay = 3962,
    kStop = 3963,
    kRewind = 3965,
    kForward = 3964,
    kTransport = 708,
    kYes2 = 1026,
    kPlaceholder2 = 2914,
    kStaticGroup1 = 5070,
  };
  static constexpr UINT kWizardMessage = 0x0400 + 255;  // WM_USER + 255
  static constexpr const char* kLayoutFile = "CDlgBPMWizzard.ini";
  static constexpr const char* kLayoutFolder = "qvgui.4.0/";
  static constexpr int kPageStart = 5147, kPage1 = 2858, kPage2 = 2859, kPage4 = 2861, kPage5 = 2862;

  CDlgBPMWizzard(rx::ProjektInfo* project, rx::SampleInfo* sample, CWnd* parent, int flags);
  ~CDlgBPMWizzard() override;

  // Registers the dialog's and the pages' templates (once).
  static void RegisterTemplates();

  // The phase code of the shown page, -1 with none.
  [[nodiscard]] int GetWizardPhase();
  void ShowWizardPhase(int code);
  void RefreshWizardControls();
  void UpdateTempoDisplay();
  void RedrawWizardDisplay();
  // The key handling the pages offer their keys to first: true consumed.
  bool HandleWizardKey(const MSG* msg);
  BOOL PreTranslateMessage(MSG* msg) override;
  [[nodiscard]] bool Playing() const { return playing_; }
  void ToggleWizardPlay();
  // Wizard message 3 before an analysis, from the start page (no range
  // start yet): the analysis set-up of the re-analysis, the lists left out,
  // and the status line cleared.
  void QuickAnalysis();
  bool RunWizardAnalysis();
  void TapTempo(bool barMode);
  void HandleWizardMessage(int code);
  [[nodiscard]] int64_t Rate() const;
  [[nodiscard]] int Flags() const { return flags_; }
  // The metronome gain of a fader position (1 dB steps, -20 to 0 dB).
  static float MetronomeGain(int position);
  // Ctrl+Left / Ctrl+Right: the section length by 0.8 / 1.2.
  void ZoomSection(bool in);
  rx::BeatWizardState& State() const;
  void PostWizard(int code) { PostMessage(kWizardMessage, 0, code); }

 protected:
  BOOL OnInitDialog() override;
  TStackedPageBeauty* CreatePage(UINT pageId) override;
  void OnPageShown(UINT pageId, BOOL shown) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override { CancelHandling(); }

 private:
  void OnCommandId(int id);
  void CancelHandling();
  void OkHandling();
  void StopPlay();
  void ShowHintsPanel(bool show, bool force);
  void Next();
  void Back();
  void GoToIndex(int index);
  [[nodiscard]] int PageIndex() { return GetActivePageNumber() - 1; }
  RECT DisplayRect() const;
  void ComputePeaks();
  void OnTimerId(UINT_PTR id);
  void EndTapSeriesNow();
  void MouseDown(POINT pt);
  void MouseMove(POINT pt, bool button);
  // The status line: its text (also the control's window text), and the
  // bar of the analysis' progress or of the play's position.
  void ShowStatus(const std::string& text);
  void ShowPlayPosition(int64_t at);

  rx::ProjektInfo* project_;
  rx::SampleInfo* sample_;
  int flags_;
  int previousPage_ = 0;
  int highestPage_ = 0;
  bool playing_ = false;
  int64_t playStartMs_ = 0, playStartPos_ = 0;
  int hitCode_ = 0;
  bool dragging_ = false;
  bool hintsShown_ = false;
  bool hintsMeasured_ = false;
  int fullHeight_ = -1, shortHeight_ = -1;
  bool quickStart_ = false;
  int cursorMove_ = 0, cursorTicks_ = 0;
  HV_Status status_;
  std::vector<float> peaks_;
  int64_t peaksStart_ = -1, peaksEnd_ = -1;
  // The blocks of the shown section read so far.
  rx::WavePeakCache blockPeaks_;
  const rx::SampleInfo* blockPeaksSample_ = nullptr;
  int64_t blockPeaksLimit_ = -1;
};

