#pragma once
// The analyser window an effect dialog opens beside itself: a floating
// window that shows what the playback sends to the output. Only the phase
// scope (kind 1: one dot per stereo frame, the side signal across and the
// mid signal up, so a mono sound stands on the vertical centre line and
// opposite channels lie on the horizontal one) can be opened this way.
//
// The window takes the master blocks from the playback visualisation feed:
// the mixing thread hands each block over, the window keeps the last 500
// frames of it without waiting (a block that meets the window reading is
// dropped) and redraws every 30 ms when new frames came. When it closes it
// tells its owner with WM_ANALYSER_ENDED and deletes itself.
//
// User-interface thread, except the feed's side noted below.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/ui/dlg/cdialog.h"

inline constexpr UINT WM_ANALYSER_ENDED = 0x480;

class CVisuDlg : public CDialog {
 public:
  enum : int { kPhaseScope = 1 };
  static constexpr int kFramesPerRead = 500;
  static constexpr UINT kTimer = 1, kTickMs = 30;
  static constexpr COLORREF kTraceColour = RGB(120, 255, 120);

  [[nodiscard]] int Kind() const { return kind_; }
  [[nodiscard]] int Group() const { return group_; }
  [[nodiscard]] int FftLength() const { return fftLength_; }
  [[nodiscard]] int SampleRate() const { return sampleRate_; }
  // The frames shown last (interleaved left, right).
  [[nodiscard]] const std::vector<float>& ShownFrames() const { return shown_; }
  // One redraw tick: the newest frames, drawn when they are new.
  void Tick();

  // Mixing thread: the last frames of a block of interleaved stereo
  // frames; never waits, never allocates.
  void TakeBlock(const float* samples, int32_t frames);

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  friend CVisuDlg* OpenDialogAnalyser(CWnd* owner, int kind, int group);
  CVisuDlg(CWnd* owner, int kind, int group);
  ~CVisuDlg() override;
  void Paint(HDC dc);

  CWnd* owner_;
  int kind_, group_;
  int fftLength_ = 2048;
  int sampleRate_ = 44100;
  std::mutex lock_;  // the feed's frames
  std::array<float, 2 * kFramesPerRead> latest_{};
  int latestFrames_ = 0;
  bool fresh_ = false;
  std::vector<float> shown_;
};

// Opens an analyser window of `kind` (1, the phase scope) for the owner
// dialog, fed by `group` (1 the playback), with FFT length 2048 and the rate
// of the project the mixer shows (44100 without one). The window, or null
// when it could not be opened (another kind, or no owner window).
CVisuDlg* OpenDialogAnalyser(CWnd* owner, int kind, int group);
