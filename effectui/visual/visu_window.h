#pragma once
// A floating analyser window of the playback group: it owns one analyser
// registered with the group, analyses on its 30 ms timer (the group's
// tick: the ring is sized there when a feed asked for another size) and
// draws the result: the oscillograph's trace, the peak meter's bars with
// their held peaks, the spectroscope's bands, or the value of the
// correlation, direction and bit meters.
//
// User-interface thread.
#include <cstdint>
#include <string>
#include <vector>

#include "effectui/visual/core/visu_analyzer.h"
#include "effectui/visual/core/visu_settings.h"
#include "platform/ui/dlg/cdialog.h"

namespace rx {

class VisuWindowList;

class VisuWindow : public CDialog {
 public:
  static constexpr UINT kTimer = 1, kTickMs = 30;

  // A window of the settings' kind at the settings' rectangle; null for a
  // kind without an analyser (5, 9 and any unknown) or when the window
  // could not be made.
  static VisuWindow* Open(CWnd* parent, const VisuSettings& settings, VisuWindowList& group);

  [[nodiscard]] int32_t Kind() const { return settings_.type; }
  [[nodiscard]] const VisuSettings& Settings() const { return settings_; }
  // The plot area in client coordinates.
  [[nodiscard]] RECT PlotRect() const;
  // The settings the analyser commands change; ApplySettings makes the
  // window take them (its analyser is made anew for them).
  [[nodiscard]] VisuSettings* MutableSettings() { return &settings_; }
  void ApplySettings();
  // Another kind with its built-in defaults, in the same place; false, the
  // window unchanged, for a kind without an analyser.
  bool ChangeKind(int32_t kind);
  // Grows with each activation: the most recent window has the largest.
  [[nodiscard]] uint64_t ActivationStamp() const { return stamp_; }
  // The settings with the window's present rectangle, as a slot keeps them.
  [[nodiscard]] VisuSettings SettingsForSlot() const;
  // One tick: analyse what arrived, redraw when there was something.
  void Tick();
  // What the last tick delivered: the display records (a channel's or a
  // band's level in word 0, its held peak in word 2) and the bands' upper
  // edges in Hz; whether anything arrived since the window opened.
  [[nodiscard]] const std::vector<MeterBand>& Records() const { return records_; }
  [[nodiscard]] const std::vector<float>& BandEdges() const { return edges_; }
  [[nodiscard]] bool HasResult() const { return shown_; }
  // The caption: the kind's menu text, " (Record)" for the record group.
  [[nodiscard]] std::string Caption() const;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  VisuWindow(const VisuSettings& settings, VisuWindowList& group);
  ~VisuWindow() override;
  bool CreateAnalyser();
  void Paint(HDC dc);

  VisuSettings settings_;
  VisuWindowList& group_;
  uint32_t id_ = 0;
  int32_t sampleRate_ = 44100;
  VisuResult result_;
  std::vector<MeterBand> records_;
  std::vector<float> edges_;
  std::vector<float> wave_;
  bool shown_ = false;  // a result arrived since the window opened
  uint64_t stamp_ = 0;
};

// The built-in settings of a kind (peak hold 500 ms, fall 1736 ms, the
// kind's range, bands, FFT set-up, palette and colours, and its default
// rectangle); false for kind 5, kinds below 0 and above 9.
bool SetBuiltInVisuDefaults(VisuSettings& settings, int32_t kind);

// The open playback windows, oldest first.
[[nodiscard]] const std::vector<VisuWindow*>& OpenPlaybackVisuWindows();
// The window activated last (or opened last), null with none open: the
// analyser commands act on it.
[[nodiscard]] VisuWindow* MostRecentPlaybackVisuWindow();

}  // namespace rx
