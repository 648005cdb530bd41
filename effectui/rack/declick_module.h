#pragma once
// The rack module of a chain's declick/decrackle pair: two half-modules
// (power, preset, strength fader and read-out each), a test switch that
// plays what the pair removes, a meter of the peak difference, and a second
// row for click markers, which the master declicker can repair around
// instead of its own detection. In an object rack the marker row works on
// the object whose chain holds the declicker, while the use switch still
// acts on the master declicker.
//
// User-interface thread only.
#include <cstdint>

#include "effectui/rack/rack_module.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/old_fader.h"
#include "guikit/legacy/old_meter.h"

namespace rx {

struct ProjektInfo;
struct PlayListEntry;

class CDeclickerDecracklerModule : public CAudioFXModule {
 public:
  static constexpr const char* kSection = "DeclickerDecrackler";

  CDeclickerDecracklerModule(const CDIB* normalSource, const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit);
  ~CDeclickerDecracklerModule() override;

  TModuleID GetModuleId() const override { return kDeclickerDecracklerModule; }
  void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) override;
  void AttachEffect() override;
  void UpdateFromEffect() override;
  // 4 resets both effects; 1 (2: only an active effect) applies preset 0.
  void Reset(int mode) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnButton(UINT id) override;
  void OnFaderChanged(UINT id, int position) override;
  BOOL OnControlChanged(void*, int) override { return FALSE; }
  BOOL OnKnobChanged(UINT, int) override { return FALSE; }
  // Listening to the difference ends with OK.
  void OnOK() override;
  void UpdateMeters() override;

  [[nodiscard]] CAudioEffect* Declicker() const { return declicker_; }
  [[nodiscard]] CAudioEffect* Decrackler() const { return decrackler_; }
  [[nodiscard]] CAudioEffect* MasterDeclicker() const { return masterDeclicker_; }
  // The rack edits the master chain of the mixer's project.
  [[nodiscard]] bool IsMasterModule() const { return masterDeclicker_ != nullptr && masterDeclicker_ == declicker_; }

  // The controls, for the rack's tests and tooltips.
  JN_UniButton& DeclickerPower() { return declickPower_; }
  JN_UniButton& DecracklerPower() { return decrackPower_; }
  JN_UniButton& TestButton() { return test_; }
  JN_UniButton& UseMarkersButton() { return useMarkers_; }
  JN_UniButton& SetMarkerButton() { return setMarker_; }
  JN_UniButton& DeleteMarkerButton() { return deleteMarker_; }
  JN_UniButton& DeleteAllButton() { return deleteAll_; }
  JN_UniButton& SearchButton() { return search_; }
  JN_Fader& DeclickerFader() { return declickFader_; }
  JN_Fader& DecracklerFader() { return decrackFader_; }
  JN_Fader& MarkerFader() { return markerFader_; }
  JN_Static& DeclickerText() { return declickText_; }
  JN_Static& DecracklerText() { return decrackText_; }
  JN_Static& DeclickerPresetText() { return declickPresetText_; }
  JN_Static& DecracklerPresetText() { return decrackPresetText_; }
  JN_PeakMeterCtrl& PeakMeter() { return peak_; }
  JN_PeakMeterCtrl& MarkerMeter() { return markerPeak_; }

 private:
  void FindMasterDeclicker();
  void SwitchHalf(CAudioEffect* effect, JN_UniButton& power, JN_Static& presetText, JN_Static& valueText);
  void OnDeclickerPower();
  void OnDecracklerPower();
  void ShowHalfPresetMenu(CAudioEffect* effect, HMENU* menu, JN_UniButton& button, int first, int end);
  // A value control of one half moved while its effect is bypassed or off.
  void SwitchOnFirst(CAudioEffect* effect, JN_UniButton& power, void (CDeclickerDecracklerModule::*handler)());
  void OnDeclickerPresetButton();
  void OnDecracklerPresetButton();
  void ApplyDeclickerPreset(int index);
  void ApplyDecracklerPreset(int index);
  void RefreshDeclicker();
  void RefreshDecrackler();
  void ShowUseMarkersState();
  // The effect the test listens to: the declicker's working effect while it
  // is on, else the decrackler's; null when neither is on.
  [[nodiscard]] CAudioEffect* TestTarget() const;
  void UpdateTestButton();
  void OnTestButton();
  void SetTestParameter(int32_t id, float value);
  [[nodiscard]] float GetTestParameter(int32_t id, bool fromMaster) const;
  void EndTest();

  // The click-marker row (declick_marker_row.cpp).
  void CreateMarkerRow(ControlIdCounters* ids);
  void OnMarkerButton(UINT id);
  void OnUseMarkers(bool fromSearch);
  void OnSetClickMarker();
  void OnDeleteClickMarker();
  void OnDeleteAllClickMarkers(bool ask);
  void OnSearchClicks();
  void OnMarkerFader();
  void UpdateMarkerMeter();
  void SetUseFlag(float value);
  [[nodiscard]] PlayListEntry* TargetObject(ProjektInfo* project) const;
  [[nodiscard]] static int64_t CurrentPosition(ProjektInfo* project);

  CAudioEffect* declicker_ = nullptr;
  CAudioEffect* decrackler_ = nullptr;
  CAudioEffect* masterDeclicker_ = nullptr;

  JN_UniButton declickPower_, declickPreset_, decrackPower_, decrackPreset_, test_;
  JN_UniButton useMarkers_, setMarker_, deleteMarker_, deleteAll_, search_;
  JN_Fader declickFader_, decrackFader_, markerFader_;
  JN_Static declickText_, decrackText_, declickPresetText_, decrackPresetText_;
  JN_PeakMeterCtrl peak_, markerPeak_;
  int declickPowerId_ = 0, declickPresetId_ = 0, decrackPowerId_ = 0, decrackPresetId_ = 0, testId_ = 0;
  int useMarkersId_ = 0, setMarkerId_ = 0, deleteMarkerId_ = 0, deleteAllId_ = 0, searchId_ = 0;
  int declickFaderId_ = 0, decrackFaderId_ = 0, markerFaderId_ = 0;
  // The preset commands of both popups: the declicker's from first, the
  // decrackler's after them, up to end (exclusive).
  int popupFirst_ = 0, popupEnd_ = 0, declickPresets_ = 0;
  HMENU declickMenu_ = nullptr, decrackMenu_ = nullptr;
};

}  // namespace rx
