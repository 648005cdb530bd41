#pragma once
// The offline FFT filter dialog: analyses the marked range into three
// display sets (static, dynamic start, dynamic end), lets the user shape
// their filter curves with the mouse and the curve commands, previews,
// tests in real time and keeps presets; OK filters the range through the
// destructive processing (with undo). User-interface thread.
#include <memory>

#include "effectui/fftfilter/range_filter_options.h"
#include "effectui/fftfilter/frequency_range_dialog.h"

class CDSP6_GL : public OfflineSpectralDialog {
 public:
  enum Ids {
    kStatic = 369, kDynamicStart = 370, kDynamicEnd = 371,
    kEditAnalyse = 343, kEditFilter = 344, kEditMatch = 345,
    kLines = 315, kBars = 316,
    kFreqLin = 312, kFreqLog = 313,
    kDbLin = 311, kDbLog = 309,
    kHz = 324, kNotes = 325,
    kZoomIn = 333, kZoomOut = 334, kZoomAll = 349, kZoomMax = 348,
    kScrollDown = 1141, kScrollUp = 1142,
    kAnalyseAll = 362, kAnalyseToFilter = 353, kReset = 352, kInvert = 374, kLimit = 373, kMatch = 375,
    kFilterZoomFader = 1016, kLevelZoomFader = 1017, kVolumeFader = 1018, kScrollFader = 1019,
    kSave = 1021, kLoad = 1022, kDelete = 115,
    kSettings = 1009,
    kPaneGone = 0x7F01,  // internal: the pane closed
  };
  static constexpr UINT kTemplateId = 226;
  explicit CDSP6_GL(rx::ProjektInfo* project);
  ~CDSP6_GL() override;
  INT_PTR DoModal() override;
  // The open settings pane, or null.
  [[nodiscard]] CFFTFILTERSUBCLASS_GL* pane() const { return pane_.get(); }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool OnCommandId(int id) override;
  void SyncControls() override;
  [[nodiscard]] std::string PresetWildcard() const override { return "*.fff"; }
  bool LoadPresetEntry(const std::string& name) override;

 private:
  // The volume as "-7.6 dB" under its fader.
  void ShowOfflineVolume();
  // The four faders at the settings they show (those the template has).
  void SyncOfflineFaders();
  // A fader moved: its setting, the curves' volume, the graph.
  bool OnFader(HWND fader);
  void OnZoom();
  // Command 1009: the settings pane beside the dialog.
  void OnSettings();
  // The pane is gone: OK and Settings answer again.
  void OnSettingsPaneClosed();
  // The preset list of the dialog, refilled after Save, Load and Delete.
  void FillOfflineFftPresetList() { FillPresetList(); }
  // The pane reanalyses, redraws and shows a set-up it read here.
  friend class CFFTFILTERSUBCLASS_GL;
  std::unique_ptr<CFFTFILTERSUBCLASS_GL> pane_;
  bool notesWanted_ = false;
  bool wholeRangeAnalysed_ = false;
};

// The dialog step of kind 32: OK leaves the working block pending for the
// processor. 1 after OK.
int RunOfflineFftFilterDialog(rx::ProjektInfo* project);
