#pragma once
// The rack modules of the simple compressor (effect group 80) and of the
// advanced dynamics (effect 237): one layout and one implementation. Five
// knobs (threshold, ratio, attack and release on a tenfold-per-48-steps
// law, gain), a ring display of the effect's two graph points, level and
// reduction meters, power, A/B, reset and presets; Kind holds where the two
// differ. User-interface thread only.
#include "effectui/rack/rack_module.h"
#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/old_meter.h"

namespace rx {

// The attack and release knobs: a knob of its own kind, nothing added.
class CAttackKnob : public CJonKnob {
 public:
  ~CAttackKnob() override = default;
};

class CCompressorModule : public CAudioFXModule {
 public:
  CCompressorModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CCompressorModule() override;

  TModuleID GetModuleId() const override { return kCompressorModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  // 1 preset 0; 2 preset 0 while the effect is active; 4 the effect reset.
  void Reset(int mode) override;
  void UpdateControlValues() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT, int) override {}
  BOOL OnControlChanged(void* control, int index) override;
  BOOL OnKnobChanged(UINT id, int value) override;
  void UpdateMeters() override;

  enum Knob : int { kThreshold, kRatio, kAttack, kRelease, kGain, kKnobs };
  CJonKnob& KnobAt(int k) { return *knobs_[k]; }
  JN_UniButton& Power() { return power_; }
  JN_UniButton& AB() { return ab_; }
  JN_UniButton& ResetButton() { return reset_; }
  JN_Static& PresetName() { return presetText_; }
  JN_PeakMeterCtrl& Meter(int i) { return meters_[i]; }
  CDualRingCtrl& Rings() { return rings_; }
  // The meter position of a value of meter i (0..3: left, right level,
  // left, right reduction) over its parameter's range; -1 without range.
  int MeterPosition(int i, float value);

 public:
  // What differs between the two classes.
  struct Kind {
    TModuleID id;
    AudioEffectId effect;  // searched with flags 8 (80 is the group)
    int32_t knob[kKnobs];  // threshold, ratio, attack, release, gain
    int32_t meter[4];      // left, right level; left, right reduction
    int reductionStyle;
    bool advanced;         // requests, meter law, reset button preset 1
  };

 protected:
  CCompressorModule(const Kind& kind, const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal,
                    CDIB* builtLit);

 private:
  void OnPower();
  void OnPowerChecked() override { OnPower(); }
  void ApplyPresetIndex(int index);
  void UpdateRings();
  void ResetMeters();
  void Request(int code);

  Kind kind_;
  JN_UniButton power_, ab_, reset_, preset_;
  JN_Static presetText_;
  CJonKnob threshold_, ratio_, gain_;
  CAttackKnob attack_, release_;
  CJonKnob* knobs_[kKnobs] = {&threshold_, &ratio_, &attack_, &release_, &gain_};
  CDualRingCtrl rings_;
  JN_PeakMeterCtrl meters_[4];
  int savedAB_ = 0;
  bool metersLive_ = false;
};

class CCompressorAdvancedModule : public CCompressorModule {
 public:
  CCompressorAdvancedModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  TModuleID GetModuleId() const override { return kCompressorAdvancedModule; }
};

}  // namespace rx
