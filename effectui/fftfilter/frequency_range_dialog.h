#pragma once
// What the offline FFT filter (CDSP6_GL) and the offline dehisser
// (CDSP9_GL) dialogs share: the graph of the working block's curves with
// freehand drawing, the preset row, the rendered preview (replayed while
// nothing changed), the real-time test and the plain playback of the
// marked range, and the OK and Cancel rules (the test stops first; the
// buffers are freed only after the stop). User-interface thread.
#include <cstdint>
#include <string>

#include "effectui/graphs/filter_graph.h"
#include "effectui/graphs/offline_graph.h"
#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "platform/ui/dlg/resources.h"

struct OfflineSpectralSettings;

// The draw-mode and axis choices every offline spectral window shows, by
// the ids each window gives them.
struct SpectrumViewChoiceIds {
  int lines, bars, freqLin, freqLog, dbLin, dbLog;
};
// Ticks those choices of `dialog` as the settings have them; a window
// lacking one of them skips it.
void TickSpectrumViewChoices(HWND dialog, const SpectrumViewChoiceIds& ids, const OfflineSpectralSettings& s);

class OfflineSpectralDialog : public rx::CBeautyDialog {
 public:
  enum CommonIds {
    kGraphArea = 507,
    kPreview = 189,
    kPlayStop = 195,
    kPlayOriginal = 351,
    kPresetList = 981,
    kVolumeText = 804,
    kMakeCopy = 302,
    kDestructOptions = 4144,
    kHelp = 57670,
  };
  OfflineSpectralDialog(UINT templateId, rx::ProjektInfo* project, int32_t kind, int32_t playKind);
  ~OfflineSpectralDialog() override;

  // Tests and the shell: what the dialog did.
  [[nodiscard]] int previewRuns() const { return previewRuns_; }
  [[nodiscard]] int previewReplays() const { return previewReplays_; }
  [[nodiscard]] bool testPlaying() const { return testPlaying_; }
  [[nodiscard]] bool graphPainted() const { return graphPainted_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // A command of the dialog; false for one it does not know.
  virtual bool OnCommandId(int id);
  virtual void SyncControls() = 0;
  // The preset row: the wildcard of the list and the reading of an entry.
  [[nodiscard]] virtual std::string PresetWildcard() const = 0;
  virtual bool LoadPresetEntry(const std::string& name) = 0;

  void Check(int id, bool on) const;
  void SetText(int id, const std::string& text) const;
  void FillPresetList();
  [[nodiscard]] std::string SelectedPreset() const;
  void RepaintGraph();
  // The paint of the dialog's graph; the dehisser has its own.
  virtual void PaintGraph();
  void MarkChanged() { changedSincePreview_ = true; }
  // Analyses the three display sets as an opening does.
  void AnalyseAllSets(float staticSeconds);
  void Preview();
  // A test button: the signal it processes (inputChoice 2 both channels, 1
  // their mono mix, 0 only testChannel, 0 left or 1 right), then the play
  // toggle with `channels`.
  void ToggleTest(int32_t inputChoice = 2, int32_t testChannel = 0, int channels = -1);
  // The play toggle of the tests: a test or preview that plays stops;
  // otherwise the project plays through the run in play kind `playKind`
  // (channels 1 one channel, -1 as the project has them). With Morph_Mode 1
  // "Analyse All" (362), where the dialog has it and it is not checked, is
  // usable only while nothing plays.
  void StartOfflineTestPlay(int playKind, int channels);
  // Stops the test; false when playback still runs.
  bool StopTest();
  bool CloseOk();
  void CloseCancel();

  rx::ProjektInfo* project_;
  int32_t kind_;
  int32_t playKind_;
  bool changedSincePreview_ = true;

 private:
  // One step of a stroke on the graph: the drawn columns written into the
  // curves and repainted.
  void ApplyStroke(bool all);
  // Gives the test's material its own marked range back.
  void ReleaseTestMaterial();

  int previewRuns_ = 0, previewReplays_ = 0;
  bool testPlaying_ = false;
  // The wave project the test plays when it is not the dialog's project
  // (a wave view's file, an arrangement's object file), with the marked
  // range it had.
  rx::ProjektInfo* testMaterial_ = nullptr;
  rx::RangeInfo keptRange_{};

 protected:
  bool graphPainted_ = false;
};

// When the dialog's control 325 (note-name labels) exists and is not
// checked, enables or disables it; otherwise nothing. Note names need the
// logarithmic frequency axis.
void EnableNotesAxisOption(HWND dialog, BOOL enable);
// The "Options..." button (4144) of an effect dialog that processes
// destructively: shown when `shown`, usable once the program installed the
// options dialog. Nothing when the template lacks the button.
void ShowDestructOptionsButton(HWND dialog, bool shown);
// The set-up file dialog of both offline dialogs, in the preset folder:
// false on cancel, else the chosen path in *path.
bool ChooseOfflinePresetFile(bool save, const char* filter, const char* initialName, std::string* path);
