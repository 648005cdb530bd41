#pragma once
// The rack module of the multiband stereo enhancer: stereo width, panorama
// and maximizer faders, two volume faders in decibels that can move
// together, single-band or multiband operation, a ring display of the
// effect's two graph points, two level meters and a stereo meter display.
//
// User-interface thread only.
#include "effectui/rack/rack_module.h"
#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/old_fader.h"
#include "guikit/legacy/old_meter.h"
#include "guikit/legacy/user_bitmap_ctrl.h"

namespace rx {

class CStereoEnhancerModule : public CAudioFXModule {
 public:
  static constexpr const char* kStripSection = "StereoFX";
  // The controls' keys are written "stereofx" in skins; the reader matches
  // section names without regard to case, so the strip's section serves.

  CStereoEnhancerModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CStereoEnhancerModule() override;

  TModuleID GetModuleId() const override { return kStereoEnhancerModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  void Reset(int mode) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT id, int position) override;
  BOOL OnControlChanged(void* control, int index) override;
  BOOL OnKnobChanged(UINT, int) override { return FALSE; }
  void UpdateMeters() override;

  JN_UniButton& PowerButton() { return power_; }
  JN_UniButton& LinkButton() { return link_; }
  JN_UniButton& MultibandButton() { return multiband_; }
  CScaledFader& LeftVolume() { return volLeft_; }
  CScaledFader& RightVolume() { return volRight_; }
  JN_Fader& EnhancerFader() { return enhancer_; }
  JN_Fader& PanoramaFader() { return panorama_; }
  JN_Fader& MaximizerFader() { return maximizer_; }
  JN_Static& LeftVolumeText() { return volLeftText_; }
  JN_Static& RightVolumeText() { return volRightText_; }
  JN_Static& PresetLabel() { return presetText_; }
  CScaledPeakMeter& LeftMeter() { return peakLeft_; }
  CScaledPeakMeter& RightMeter() { return peakRight_; }
  CDualRingCtrl& Rings() { return rings_; }
  CUserBitmapCtrl& StereoMeter() { return stereoMeter_; }
  [[nodiscard]] bool StereoMeterActive() const { return stereoMeterActive_; }

 private:
  void OnPowerButton();
  void ApplyPresetIndex(int index);
  void UpdateFaders();
  void UpdateRings();
  void ShowVolume(double db, bool left);
  void ResetMeters();
  void SwitchOnFirst();
  // The user moved one volume fader: its value goes into its parameter and,
  // with the link on, the other side follows by the same step.
  void OnVolumeFader(CScaledFader& lead, CScaledFader& other, int32_t leadId, int32_t otherId, bool left);
  [[nodiscard]] static double FaderValue(const CScaledFader& fader);

  JN_UniButton power_, preset_, reset_, link_, multiband_;
  JN_Static presetText_, volLeftText_, volRightText_;
  CScaledFader volLeft_, volRight_;
  JN_Fader enhancer_, panorama_, maximizer_;
  CScaledPeakMeter peakLeft_, peakRight_;
  CDualRingCtrl rings_;
  CUserBitmapCtrl stereoMeter_;
  bool stereoMeterActive_ = false;  // the stereo meter display's active flag, read by its painter
  uint64_t meterBlocks_ = 0;  // the feed's block count at the stereo meter's last redraw
  bool ringsPlaced_ = false;
  int powerId_ = 0, presetId_ = 0, resetId_ = 0, linkId_ = 0, multibandId_ = 0;
  int volLeftId_ = 0, volRightId_ = 0, enhancerId_ = 0, panoramaId_ = 0, maximizerId_ = 0;
};

}  // namespace rx
