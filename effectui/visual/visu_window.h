#pragma once
// One analyser display of a window group: its own settings, the analyser
// it registered with the group, the buffers the analyser fills and the
// picture drawn from them. It is shown in an analyser dialog (CVisuDlg),
// which gives it the client area to draw into; the picture is kept in a
// memory bitmap the size of that area, drawn into by each tick (only what
// changed: the new spectrogramme column, the phase scope's last frames,
// the changed bar parts) and copied to the screen by the dialog's paint.
//
// An effect dialog may own a window (the owner dialog): it is told of the
// window's close (1152), of a further window opened from it (1170) and of
// a change of kind (1171); such a window stores neither slots nor kind
// defaults.
//
// User-interface thread.
#include <cstdint>
#include <string>
#include <vector>

#include "effectui/visual/core/visu_analyzer.h"
#include "effectui/visual/core/visu_group_window.h"
#include "effectui/visual/core/visu_scales.h"
#include "effectui/visual/core/visu_settings.h"
#include "platform/ui/win/winapi.h"

class CWnd;
class CVisuDlg;

namespace rx {

class VisuWindowList;

inline constexpr UINT kVisuMsgClosed = 1152, kVisuMsgMoved = 1153, kVisuMsgOpened = 1170, kVisuMsgKindChanged = 1171;
// Fixed colours of the drawing.
inline constexpr COLORREF kVisuTextColour = 0xF0CA9A, kVisuBoxColour = 0x51423B, kVisuLevelEdge = 0x007F7F,
                          kVisuOverColour = 0x0000FF;

// A member of its group's one window list (VisuWindowList::Windows): the
// group numbers, finds, stores and closes it; its dialog destroys it.
class VisuWindow : public VisuGroupWindow {
 public:
  // A window of the settings' kind made by its group (registered, numbered)
  // in its dialog at the settings' rectangle; null for a kind without an
  // analyser (5, 9 and any unknown) or when the dialog could not be made.
  // `owner` an effect or record dialog, or null.
  static VisuWindow* Open(CWnd* parent, const VisuSettings& settings, VisuWindowList& group,
                          CWnd* owner = nullptr);
  // Lets both groups make their windows (CreateWindow, OpenWindows) as
  // VisuWindows; the dialogs of `group` have `parent` from now on (the
  // main window, the record window for the record group, null none).
  static void InstallFactory(VisuWindowList& group, CWnd* parent);
  ~VisuWindow() override;

  [[nodiscard]] VisuSettings* MutableSettings() { return &Settings(); }
  [[nodiscard]] char GroupLetter() const;
  [[nodiscard]] CVisuDlg* Dialog() const { return dialog_; }
  [[nodiscard]] HWND GetSafeHwnd() const;
  [[nodiscard]] CWnd* OwnerDialog() const { return static_cast<CWnd*>(const_cast<void*>(Owner())); }
  // Takes changed settings: the analyser is made anew for them, the
  // display laid out again.
  void ApplySettings();
  // Another kind with its defaults (the stored defaults of the kind in
  // this group over the built-in ones), in the same place; the settings of
  // the old kind are stored as its defaults first. False, the window
  // unchanged, for a kind without an analyser.
  bool ChangeKind(int32_t kind);
  // Stores the settings as the defaults of the kind in this group
  // ("..._Def_P_Fft1" of the program's profile); not for an effect's window.
  void StoreKindDefaults() const;
  // Grows with each activation: the most recent window has the largest.
  [[nodiscard]] uint64_t ActivationStamp() const { return Stamp(); }
  void Activate();
  // The settings with the dialog's present rectangle, as a slot keeps them.
  [[nodiscard]] VisuSettings SettingsForSlot() const;
  // The timer step: analyse what arrived, draw when there was something.
  bool Tick();
  // Takes the rate of the mixer's project (kept while there is none); the
  // spectra's bands follow it. True when it changed.
  bool UpdateSampleRate();
  // What the last tick delivered (see VisuResult) and the oscillograph's
  // or phase scope's samples.
  [[nodiscard]] const std::vector<MeterBand>& Records() const { return records_; }
  [[nodiscard]] const std::vector<float>& BandEdges() const { return edges_; }
  [[nodiscard]] const std::vector<float>& Samples() const { return wave_; }
  [[nodiscard]] int32_t SamplesPerChannel() const { return samplesPerChannel_; }
  [[nodiscard]] bool HasResult() const { return shown_; }
  [[nodiscard]] int32_t SampleRate() const { return sampleRate_; }
  // Whether the window's analyser is registered with the group.
  [[nodiscard]] bool Registered() const { return Registration() != 0; }
  // The kind's menu text and the source: "Spectroscope (Master)".
  [[nodiscard]] std::string Caption() const;
  [[nodiscard]] static const char* KindText(int32_t kind);

  // ---- Drawing ----

  // Lays the display out in `client` (dialog client coordinates) on a
  // picture of canvasW x canvasH (at least the client's right and bottom
  // edges) and redraws it whole. False without a usable area.
  bool Layout(const RECT& client, int canvasW = 0, int canvasH = 0);
  [[nodiscard]] const RECT& PlotRect() const { return plot_; }
  [[nodiscard]] bool LayoutValid() const { return layoutValid_; }
  // Draws the display into the picture: whole, or what changed.
  bool Paint(bool full);
  // Copies the picture to the dialog's device context.
  void Blit(HDC dc) const;
  // The picture's colour at a dialog client point (tests, the journeys'
  // reference); CLR_INVALID outside.
  [[nodiscard]] COLORREF PixelAt(int x, int y) const;
  // Clears the display (and, with `hold`, the held peaks).
  void ResetDisplay(bool clear, bool fullReset) override;
  // A band count below 1 takes the settings'; 0 there gives 5.
  bool SetBandCount(int32_t n);
  // The dialog's zoom sliders: (first, last) the range, start and end the
  // visible part. A spectrum band narrower than 50 Hz is refused.
  bool SetZoomRange(double first, double last, double start, double end, bool spectroscope);
  // "+" and "-" zoom the phase scope; whether the key was used.
  bool OnKey(UINT key);
  [[nodiscard]] int32_t ZoomStep() const { return zoomStep_; }
  [[nodiscard]] const VisuDbScale& DbScale() const { return scale_; }
  [[nodiscard]] const std::vector<COLORREF>& ColourTable() const { return colours_; }
  // The record of band i as drawn last (positions in words 1 and 4).
  [[nodiscard]] int32_t SpectrogrammeColumn() const { return column_; }

  // ---- Closing ----

  // The dialog's close: unregisters the analyser; without an owner the
  // placement is saved, the settings stored as the kind's defaults and,
  // for the group's last window, the slots stored. True only when an owner
  // was told (message 1152).
  bool Close();
  // Opens a further window of default settings beside this one.
  VisuWindow* OpenNew();
  // Called by the dialog as it goes.
  void DialogGone();

  // ---- What the group asks of its windows ----

  bool CreateAnalyzer(uint32_t mode, int32_t frames, int32_t channels) override;
  void ShowDialog(bool show) override;
  void RebuildCaption() override;
  void Update() override { (void)Tick(); }
  void Redraw() override;
  void RequestClose() override;
  void TakePlacement() override { Settings() = SettingsForSlot(); }

 private:
  VisuWindow(const VisuSettings& settings, VisuWindowList& group);
  bool CreateAnalyser();
  // Resets the analyser whole; the correlation, direction and bit meters
  // with their time constants at the window's present rate.
  void ResetAnalyser(VisuAnalyzer& analyser) const;
  void ComputeBandEdges();
  void BuildColourTable();
  void EnsurePicture(int w, int h);
  void DrawScales(HDC dc, bool withTexts);
  void DrawDbScale(HDC dc, bool horizontal);
  void DrawLogFrequencyAxis(HDC dc);
  void DrawMeterBars(HDC dc, bool full);
  void DrawMeterValues(HDC dc);
  void DrawOscillograph(HDC dc);
  void DrawPhase(HDC dc);
  void DrawSpectrum(HDC dc, bool full);
  void DrawSpectrogramme(HDC dc);
  void DrawBarMeter(HDC dc, bool full);
  void DrawBits(HDC dc, bool full);
  [[nodiscard]] bool Horizontal() const;

  CVisuDlg* dialog_ = nullptr;
  CWnd* parent_ = nullptr;
  int32_t sampleRate_ = 44100;
  VisuResult result_;
  std::vector<MeterBand> records_;
  std::vector<float> edges_;
  std::vector<float> wave_;
  std::vector<float> spectrum_;
  std::vector<int32_t> drawnHeights_;
  int32_t samplesPerChannel_ = 0;
  bool shown_ = false;
  bool closed_ = false;

  // Drawing state.
  RECT client_{}, plot_{};
  bool layoutValid_ = false, valuesShown_ = false, labelsShown_ = false;
  int32_t bottomStrip_ = 0, rightStrip_ = 0;
  VisuDbScale scale_;
  std::vector<COLORREF> colours_ = std::vector<COLORREF>(256, 0);
  int32_t zoomStep_ = 0;
  int32_t traceState_ = 0;
  std::vector<POINT> tracePoints_;
  std::vector<POINT> phasePoints_[5];
  int32_t column_ = 0;
  float barSpan_[3] = {};
  VisuBitState drawnBits_;
  bool bitsDrawn_ = false;
  HDC picture_ = nullptr;
  HFONT font_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  int pictureW_ = 0, pictureH_ = 0;
};

// The playback group's own windows (none an effect dialog owns), in
// number order.
[[nodiscard]] std::vector<VisuWindow*> OpenPlaybackVisuWindows();
// Every window of both groups, owned or not.
[[nodiscard]] std::vector<VisuWindow*> AllVisuWindows();
// The window activated last (or opened last) of both groups, the record
// window on equal stamps; null with none open: the analyser commands act
// on it.
[[nodiscard]] VisuWindow* MostRecentPlaybackVisuWindow();
// The window shown in a dialog (the dialog's handle), null for another.
[[nodiscard]] VisuWindow* VisuWindowOf(const CWnd* dialog);

}  // namespace rx
