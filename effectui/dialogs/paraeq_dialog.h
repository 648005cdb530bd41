#pragma once
// "Parametric Equalizer": four bands as edit fields, as combined faders and
// as points over the response curve, an output volume, three quick setups,
// ".peq" presets, a preview, a bypass switch and a level meter.
//
// One dialog edits four things: the program-wide offline values of the
// destructive EQ (the preview plays through the shared block, OK hands the
// values to the run), or live the EQ record of an object, a track or the
// master (every change is designed into the record and heard in the mix).
// User-interface thread only.
#include <memory>
#include <string>

#include "effectui/dialogs/paraeq_values.h"
#include "effectui/services/afx_gui_addon.h"
#include "effectui/services/effect_preset_list.h"
#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/framework/small_interfaces.h"

namespace rx {
class CQV_PointField;
struct ChannelEq;
struct MasterMixState;
}  // namespace rx

class CParaEQ : public rx::CBeautyDialog, public rx::CIQV_PointFieldInterface {
 public:
  enum Context : int { kOffline = 1, kObject = 2, kTrack = 3, kMaster = 4 };
  enum Ids : int {
    kTemplateId = 153,
    kUndo = 302, kCrossfade = 4054, kDestructOptions = 4144,
    kVolume = 1117, kVolumeFader = 767, kFaderGroup = 4261,
    kModeFrequency = 4267, kModeGain = 4265, kModeQuality = 4269,
    kPicture = 4025, kMeter = 4271, kPresetList = 502,
    kLoad = 190, kSave = 191, kDelete = 194,
    kSetup1 = 265, kSetup2 = 266, kSetup3 = 267,
    kLowPeak = 770, kLowShelf = 771, kHighPass = 775, kLowType = 596,
    kHighPeak = 772, kHighShelf = 773, kLowPass = 774, kHighType = 597,
    kTest = 189, kTestSolo = 192, kBypass = 310, kReset = 2280, kResetPeak = 236,
    kHelp = 57670,
    kMeterTimer = 11,
    kLatencyTimer = 10,
    // Sent by the owners of a target (the mixer, the object editor) after
    // they changed it: the controls show the values and the bypass again.
    kRefreshMessage = 1200,
  };
  static constexpr int kLatencyPeriodMs = 1000;
  static constexpr int kMeterPeriodMs = 50;
  // Per band: frequency, quality, gain edits and the combined fader.
  static constexpr int kFrequencyIds[4] = {1000, 1003, 1006, 1013};
  static constexpr int kQualityIds[4] = {1001, 1004, 1007, 1014};
  static constexpr int kGainIds[4] = {1002, 1005, 1008, 1015};
  static constexpr int kFaderIds[4] = {4257, 4260, 4259, 4258};
  inline static constexpr const char* kCaption = "Parametric Equalizer";
  inline static constexpr const char* kPicture1 = "v8_style_paraeq.bmp";
  inline static constexpr const char* kPicture2 = "v8_style_paraeq_down.bmp";
  inline static constexpr const char* kPlacementName = "ParaEQ";
  inline static constexpr const char* kTargetEntry = "Parameters of the Mixer or of the object-Editor";
  static constexpr int kFieldWidth = 515, kFieldHeight = 221;
  static constexpr int kPlotLeft = 10;  // the plot area's left edge through the field's own DC

  CParaEQ(rx::ProjektInfo* project, int context, int trackIndex = -1);
  ~CParaEQ() override;

  // Target modes: the record edited (its bands and volume copied in), and
  // what owns it for the bypass switch and the preview range.
  void SetTrackTarget(rx::SampleInfo* track, rx::ChannelEq* eq, rx::ChannelEq* linked = nullptr);
  void SetObjectTarget(rx::PlayListEntry* object, rx::ChannelEq* eq);
  void SetMasterTarget(rx::MasterMixState* master);

  [[nodiscard]] const paraeq::Values& values() const { return v_; }
  void SetValues(const paraeq::Values& v) { v_ = v; }
  [[nodiscard]] bool undoOption() const { return undo_; }
  [[nodiscard]] bool crossfadeOption() const { return crossfade_; }
  void SetOptions(bool undo, bool crossfade) {
    undo_ = undo;
    crossfade_ = crossfade;
  }
  // Tests: what the dialog did.
  [[nodiscard]] int previewStarts() const { return previewStarts_; }
  // The input and output levels (dB) the meter showed last.
  [[nodiscard]] float meterLevel(int channel) const { return levels_[channel]; }
  [[nodiscard]] int curveDraws() const { return curveDraws_; }
  [[nodiscard]] rx::CQV_PointField* pointField() const { return field_.get(); }
  // The add-on part of the effect dialogs (its latency field).
  [[nodiscard]] CAFXGUIAddon& addon() { return addon_; }
  [[nodiscard]] bool latencyShown() const { return latencyShown_; }

  // The point field's hooks.
  void PaintBackground(CWnd* owner, HDC dc) override;
  void OnPointChanged(int x, int y, int index) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  [[nodiscard]] bool Offline() const { return context_ == kOffline; }
  [[nodiscard]] int Rate() const;
  [[nodiscard]] rx::ChannelEq* TargetEq() const;
  void CreatePointField();
  void FillControls();
  void Refresh();
  void ShowFader(int band);
  void ApplyAndDraw(HDC dc);
  void OnFieldLeft(int id);
  void OnFader(int id, int position);
  void OnType(int id);
  void OnSetup(int setup);
  void OnPlay();
  void OnBypass();
  void LoadPreset(const std::string& path);
  void StoreIntoSetup();
  void CloseDown();
  void SavePlacement();
  void RestorePlacement();
  void PaintMeters();
  void ShowPreviewLevels();
  void ShowBypassState();
  void ShowLatency();

  rx::ProjektInfo* project_;
  int context_;
  int trackIndex_;
  rx::SampleInfo* track_ = nullptr;
  rx::PlayListEntry* object_ = nullptr;
  rx::MasterMixState* master_ = nullptr;
  rx::ChannelEq* target_ = nullptr;
  rx::ChannelEq* linked_ = nullptr;
  paraeq::Values v_;
  bool undo_ = false, crossfade_ = false;
  int updating_ = 0;
  bool previewing_ = false;
  int previewStarts_ = 0, curveDraws_ = 0;
  float levels_[2] = {-100.0f, -100.0f};
  std::unique_ptr<rx::CQV_PointField> field_;
  std::unique_ptr<EffectPresetList> presets_;
  CAFXGUIAddon addon_;
  bool latencyShown_ = false;
};

// The parametric EQ step of the destructive processing: the dialog on the
// offline values, its bands kept in the program ini ("ParamEQ_Band1".."4":
// "dB", "f", "q", "Flags"). 1 after OK (the shared block then holds the
// final design), else 0.
int RunParaEqDialogOffline(rx::ProjektInfo* project);
// The live editors: a track's EQ slot, the master's, an object's. 1 when the
// dialog ran; Cancel gives the record back as it was.
int RunTrackParaEq(rx::ProjektInfo* project, rx::SampleInfo* track);
int RunMasterParaEq(rx::ProjektInfo* project);
int RunObjectParaEq(rx::ProjektInfo* project, rx::PlayListEntry* object);

// Installs the dialog as kind 2's dialog step and as the opener of the EQ
// slots of tracks and the master; Remove takes it back.
void InstallParaEqDialogs();
void RemoveParaEqDialogs();
