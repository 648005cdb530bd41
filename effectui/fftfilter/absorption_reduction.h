#pragma once
// The offline dehisser dialog: absorption and reduction over the analysed
// spectrum of the marked range, overlap and resolution, bypass and inverse
// dehissing, .deh presets; preview, real-time test, and OK dehisses the
// range through the destructive processing (with undo).
// User-interface thread.
#include "effectui/fftfilter/frequency_range_dialog.h"
#include "platform/ui/ctl/afxctl.h"

// The list of .dhf filter presets keeps its own entries: "not saved"
// first, then the presets of the preset folder, read when the list is
// attached and again whenever it drops down (so presets saved or deleted
// since are there); the selection stays on the entry of the same text.
class DhfPresetList : public CComboBox {
 public:
  bool Attach(CWnd* dialog, int id);
  void Refresh();

 protected:
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CDSP9_GL : public OfflineSpectralDialog {
 public:
  enum Ids {
    kLines = 315, kBars = 316,
    kFreqLin = 312, kFreqLog = 313,
    kDbLin = 311, kDbLog = 309,
    kAbsorption = 984, kAbsorptionEdit = 467,
    kMix = 985, kMixEdit = 498,
    kSmooth = 345, kNormal = 343, kHigh = 344,
    kLow = 369, kMedium = 370, kFine = 371,
    kBypass = 500, kInverse = 502,
    kSave = 191, kLoad = 190, kDelete = 196,
    kGraphFrame = 968,
    // The filter presets (.dhf with their curve) and the roll-off filter.
    kSaveFilter = 507, kLoadFilter = 508, kDeleteFilter = 510, kFilterList = 1061,
    kRollOff = 353, kCornerEdit = 533, kSlopeEdit = 534,
    // Commands of controls the dialog keeps hidden.
    kTestLeft = 192, kTestMono = 193, kTestRight = 194,
    kZoomIn = 333, kZoomOut = 334, kZoomMax = 348, kZoomAll = 349,
    kResetFilter = 352, kBypassFilter = 501, kLevelFigureEdit = 468,
    kRangeFull = 504, kRangeBass = 505, kRangeWithoutBass = 506,
    kKHzLabels = 324, kNoteLabels = 325,
    // Smooth if possible, the destructive options, the crossfade option
    // (kept hidden), and the button that saves a filter preset: the save
    // command's own id names the graph's frame, so the button carries an
    // id of its own and sends that command.
    kSmoothOption = 633, kCrossfade = 4054, kSaveFilterButton = 509,
    // The scroll bars (kept hidden): frequency scroll, level and filter
    // zoom, and the mirrors of absorption, mix and level figure.
    kXScroll = 323, kYZoom = 338, kYFilterZoom = 339, kAbsorptionBar = 340, kMixBar = 499, kLevelBar = 341,
  };
  static constexpr UINT kTemplateId = 229;
  // captionContext 1: opened by the destructive processing, which shows
  // the destructive options and names the context in the caption.
  explicit CDSP9_GL(rx::ProjektInfo* project, int captionContext = 0);
  INT_PTR DoModal() override;
  // MM_WOM_DONE (957) of the preview output, for this dialog and the FFT
  // processor: the finished buffers go on to the playback's refill. They
  // are taken from the playback's own mailbox, never from the message's
  // words, which any window may post. 1.
  static LRESULT OnWaveOutDone(WPARAM device, LPARAM header);
  // The "Create Copy" choice as OK left it, and the crossfade option.
  [[nodiscard]] bool undoOption() const { return undoOption_; }
  [[nodiscard]] bool crossfadeOption() const { return crossfadeOption_; }
  [[nodiscard]] int captionContext() const { return captionContext_; }
  // The scroll positions as the bars show them (inverted: the top is the
  // maximum).
  [[nodiscard]] int xScrollPos() const { return xScrollPos_; }
  [[nodiscard]] int yZoomPos() const { return yZoomPos_; }
  [[nodiscard]] int yFilterZoomPos() const { return yFilterZoomPos_; }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool OnCommandId(int id) override;
  void SyncControls() override;
  [[nodiscard]] std::string PresetWildcard() const override { return "*.deh"; }
  bool LoadPresetEntry(const std::string& name) override;
  void PaintGraph() override;

 private:
  void Reanalyse();
  // The .dhf presets: a read with its repaint, the selected entry's
  // deletion (list 1061 fills itself).
  bool LoadFilterPreset(const std::string& path);
  // The .dhf filter presets: the one selected in the list, and the
  // dialog's buttons.
  void LoadSelectedDhfPreset();
  void DeleteSelectedDhfPreset();
  void OnSaveDhfPreset();
  void OnLoadDhfPreset();
  void OnDeleteDhfPreset() { DeleteSelectedDhfPreset(); }
  // The .deh presets of the dialog's preset row.
  void OnSaveDehPreset();
  void OnLoadDehPreset();
  void OnDeleteDehPreset();
  // The rendered preview: both channels, played again while absorption,
  // mix and size are those it was rendered with.
  void OnPreview();
  // The real-time test of both channels as the project has them, or the
  // stop of the test or preview that plays.
  void OnPlayStop();
  // The real-time test (left, mono, right) and the graph's zoom.
  void OnTestLeft() { ToggleTest(0, 0, 1); }
  void OnTestMono() { ToggleTest(1, 1, 1); }
  void OnTestRight() { ToggleTest(0, 1, 1); }
  void OnZoomIn();
  void OnZoomOut();
  void OnZoomAll();
  void OnZoomMax();
  // A typed value of an edit; false for another control.
  bool OnEditChanged(int id);
  void FillDehPresetList() { FillPresetList(); }
  void OnResolution(int32_t n);
  void OnRollOffFilter();
  void OnResetFilter();
  void OnZoom();
  void OnSmoothOption(bool checked);
  // The frequency mapping after an axis or zoom change, and bar 323 at the
  // scroll it gives.
  void RemapFrequencyAxis();
  void SyncScrollBars();
  // Note names only on the logarithmic axis, and there when chosen.
  void SyncNotesAxis();
  CScrollBar* Bar(int id);
  bool OnScroll(UINT msg, unsigned code, int thumb, HWND from);
  void OnAbsorptionEdit(long value);
  void OnMixEdit(long value);
  void OnLevelFigureEdit(long value);
  void OnCornerFrequencyEdit(long value);
  void OnSlopeEdit(long value);
  bool syncing_ = false;
  bool undoOption_ = false, crossfadeOption_ = false;
  int captionContext_ = 0;
  int xScrollPos_ = 10000, yZoomPos_ = 500, yFilterZoomPos_ = 500;
  CScrollBar bars_[6];
  DhfPresetList filterList_;
};


// The roll-off corner (20 .. 2000 Hz) and slope (-200 .. -1 dB per
// octave) of a project; 1000 Hz and -12 until the user sets them.
int32_t RollOffCorner(const rx::ProjektInfo* project);
int32_t RollOffSlope(const rx::ProjektInfo* project);

// The dialog step of kind 35: 1 after OK.
int RunOfflineDehisserDialog(rx::ProjektInfo* project);
// True once the dehisser opened in this program run.
bool& DehisserOpenedBefore();
