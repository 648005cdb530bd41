#pragma once
// "5 Band Equalizer": five peak bands (gain, frequency, quality) and a
// volume for the destructive EQ of a range. Every change redesigns the
// program-wide block and redraws the curve; the preview plays through the
// block; ".geq" presets. User-interface thread only.
#include <memory>
#include <string>

#include "effectui/dialogs/grapheq_values.h"
#include "effectui/services/effect_preset_list.h"
#include "engine/core/records.h"
#include "guikit/controls/cbeauty_dialog.h"

class CScrollBar;

class CGraphEQ : public rx::CBeautyDialog {
 public:
  enum Ids : int {
    kTemplateId = 1538,
    kVolume = 1117, kVolumeBar = 253,
    kTest = 189, kFilter = 1009, kBypass = 301, kCreateCopy = 308,
    kLoad = 190, kSave = 191, kPresetList = 503, kDelete = 194, kReset = 236,
    kFft = 1016, kFft3d = 1017, kScalePlace = 2417, kMeter = 4271, kPicture = 4025,
    kHelp = 57670,
    kMeterTimer = 11,
  };
  static constexpr int kMeterPeriodMs = 50;
  static constexpr int kGainIds[5] = {1011, 1000, 1001, 1002, 1005};
  static constexpr int kBarIds[5] = {254, 255, 256, 257, 258};
  static constexpr int kFrequencyIds[5] = {302, 303, 304, 305, 306};
  static constexpr int kQualityIds[5] = {1012, 1013, 1018, 1020, 1022};
  inline static constexpr const char* kCaption = "5 Band Equalizer";

  explicit CGraphEQ(rx::ProjektInfo* project);
  ~CGraphEQ() override;

  [[nodiscard]] const grapheq::Values& values() const { return v_; }
  [[nodiscard]] bool createCopy() const { return createCopy_; }
  void SetCreateCopy(bool on) { createCopy_ = on; }
  // Tests: what the dialog did.
  [[nodiscard]] int previewStarts() const { return previewStarts_; }
  // The input and output levels (dB) the meter showed last.
  [[nodiscard]] float meterLevel(int channel) const { return levels_[channel]; }
  [[nodiscard]] int curveDraws() const { return curveDraws_; }
  // The thumb position of a scroll bar (0 at the top).
  [[nodiscard]] int Thumb(int id) const;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  [[nodiscard]] int Rate() const;
  CScrollBar* Bar(int id);
  void ShowAll();
  void Redesign();
  void OnFieldLeft(int id);
  void OnScroll(HWND bar, unsigned code, int thumb);
  void OnTest();
  void LoadPreset(const std::string& path);
  void PaintMeters();
  // The dB scale picture at the top left corner of its place.
  void PaintScale();
  void ShowPreviewLevels();
  void StopPreview();

  rx::ProjektInfo* project_;
  grapheq::Values v_;
  bool createCopy_ = false;
  int busy_ = 0;
  bool previewing_ = false;
  int previewStarts_ = 0, curveDraws_ = 0;
  float levels_[2] = {-100.0f, -100.0f};
  HBITMAP curve_ = nullptr;
  std::unique_ptr<CScrollBar[]> bars_;
  std::unique_ptr<EffectPresetList> presets_;
};

// The graphic EQ step of the destructive processing: 1 after OK (the shared
// block then holds the final design; the create-copy choice goes back into
// the program's options), else 0.
int OpenGraphicEqDialog(rx::ProjektInfo* project);

// Installs the dialog as kind 3's dialog step; Remove takes it back.
void InstallGraphEqDialog();
void RemoveGraphEqDialog();
