#pragma once
// What every module of the effect rack shares. A module is no window of its
// own: it owns a strip of the rack's background picture and skinned child
// controls of the rack window, and it edits one effect of the chain the rack
// was opened for. The rack hands every control message to all modules; each
// module picks out the ids it took, so ids must never repeat within a rack:
// they come from counters that run on through the modules.
//
// User-interface thread only. Parameter writes reach the effect through its
// own locked setters, so the playback thread may run the effect meanwhile.
#include <cstdint>
#include <string>
#include <vector>

#include "effects/framework/audio_effect.h"
#include "platform/ui/win/winapi.h"
#include "guikit/dib/dib.h"

class CWnd;

namespace rx {

class JN_UniButton;
class JN_Fader;
class JN_Static;
class CJonKnob;
class JN_PeakMeterCtrl;
class CScaledPeakMeter;
class CDualRingCtrl;

// Module types. The rack creates modules by these values; 6, 14 and 18 have
// no module class and create nothing.
enum TModuleID : int {
  kNoModule = 0,
  kEQModule = 1,
  kParEQModule = 2,
  kReverbEchoModule = 3,
  kCompressorModule = 4,
  kUnbuiltModule6 = 6,
  kStereoEnhancerModule = 9,
  kDehisserModule = 10,
  kDenoiserModule = 11,
  kCompressorMbAdvModule = 12,
  kBrillianceEnhancerModule = 13,
  kUnbuiltModule14 = 14,
  kSpectralSimulationModule = 15,
  kDeclickerDecracklerModule = 16,
  kCompressorAdvancedModule = 17,
  kUnbuiltModule18 = 18,
  kDeclipperModule = 20,
};

// One running control id per kind; the rack starts them at these values.
struct ControlIdCounters {
  enum Kind : int { kPresetCommands = 0, kButtons, kKnobs, kFaders, kTexts, kDisplays, kMeters, kKinds };
  static constexpr int32_t kFirst[kKinds] = {41500, 40900, 41000, 41100, 41200, 41300, 41400};
  int32_t ids[kKinds] = {};
  // The counters a rack starts with.
  static ControlIdCounters RackStart();
};

// An A/B compare record: every parameter normalised over its range.
struct ModuleSnapshot {
  struct Entry {
    uint32_t id = 0;  // parameter id | kIdMark
    uint32_t value = 0;
  };
  static constexpr uint32_t kIdMark = 0x10000000u;
  int32_t marker = -1;
  int32_t effectId = 0;
  uint32_t switchWord = 0;
  int32_t count = 0;
  std::vector<Entry> entries;
};

// Help topics of the modules: this plus the module type.
inline constexpr DWORD kRackModuleHelpBase = 0x20385;

class CAudioFXModule {
 public:
  // Cuts the strip `stripKey` of `section` out of the rack's two source
  // pictures and stacks it below the pictures built so far (or starts
  // them): the module's rectangle, control offset and strip picture.
  CAudioFXModule(const char* section, const char* stripKey, const CDIB* normalSource, const CDIB* litSource,
                 CDIB* builtNormal, CDIB* builtLit);
  virtual ~CAudioFXModule();
  CAudioFXModule(const CAudioFXModule&) = delete;
  CAudioFXModule& operator=(const CAudioFXModule&) = delete;

  // With `query` the cache is read from the effect (1 on, 0 bypassed or
  // off); the cache, -1 until the first query.
  virtual int IsSwitchedOn(BOOL query);
  virtual void SetOnStateCache(int value) { onState_ = value; }
  virtual TModuleID GetModuleId() const = 0;
  // Builds the controls; see BeginCreate, TakeControlId, ReservePresetIds.
  virtual void Create(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, ControlIdCounters* ids) = 0;
  // Looks the module's effect up again in the chain.
  virtual void AttachEffect() = 0;
  // Power button, knobs, faders, texts and displays after the effect.
  virtual void UpdateFromEffect() = 0;
  // 1 the rack's Reset button; each module says what 1, 2 and 4 do.
  virtual void Reset(int mode) = 0;
  virtual void UpdateControlValues() {}
  virtual void UpdateModeControls() {}
  // Nonzero stops the rack offering the timer to further modules.
  virtual BOOL OnTimer(UINT /*id*/) { return FALSE; }
  // 1 when the command was one of the module's preset items (applied).
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) = 0;
  // Ids outside the module's buttons are ignored.
  virtual void OnButton(UINT id) = 0;
  virtual void OnFaderChanged(UINT id, int position) = 0;
  virtual BOOL OnControlChanged(void* control, int index) = 0;
  virtual BOOL OnKnobChanged(UINT id, int value) = 0;
  // Opens the module's help topic when the client point lies in its strip
  // or `force` is set: 1, else 0.
  virtual BOOL ShowHelpAt(int x, int y, BOOL force);
  virtual void Refresh(int /*a*/, int /*b*/) {}
  virtual void OnOK() {}
  virtual void OnCancel() {}
  // 0x100 first field, 0x200 second, 2 all, 0 the single field.
  virtual void ApplyEditValues(UINT /*which*/) {}
  // The ApplyEditValues code of one of the module's edit fields (the rack
  // calls it when the field loses the focus), -1 for other controls.
  virtual int EditFieldOf(UINT /*controlId*/) const { return -1; }
  // The text and background colours of one of the module's edit fields;
  // false for other controls (the rack paints them its own way).
  virtual bool EditFieldColours(UINT /*controlId*/, COLORREF* /*text*/, COLORREF* /*background*/) const {
    return false;
  }
  virtual void UpdateMeters() {}
  virtual void SetLevels(float, float, float, float, int, int) {}
  // The rack's demonstration of a module's own switch (the denoiser's low
  // cut): checks it and answers its command, 0 when the module has none.
  virtual int CheckDemonstrationSwitch() { return 0; }

  CAudioEffect* GetEffect() const { return effect_; }
  CAudioEffect* GetSecondEffect() const { return secondEffect_; }
  CAudioEffect* GetChain() const { return chain_; }
  // Bit 0 bypassed, bit 1 off; 0 without effect.
  WORD GetSwitchFlags() const;
  // Marks the parameters changed when the word changed.
  void SetSwitchFlags(WORD flags);
  void SwitchEffect(BOOL on);
  BOOL GetParameterRange(int32_t id, float* minimum, float* maximum, float* def) const;
  float GetParameter(int32_t id) const;
  void SetParameter(int32_t id, float value);
  // Control positions 0..240 (0 without effect or range).
  int GetSliderPosition(int32_t id) const;
  void SetFromSliderPosition(int32_t id, int position);
  // The name of the preset that equals the current values, or "".
  std::string GetPresetName() const;
  // The preset text a module shows: the name, or "User" when none matches.
  std::string PresetText() const;
  void ShowToolTipText(const std::string& text);
  // Both rings 0..240 with the mark at 120, at the effect's graph points 0
  // (x) and 1 (y). Nothing without effect or display.
  static void InitDualRing(CAudioEffect* effect, CDualRingCtrl* rings);
  static void TakeSnapshot(CAudioEffect* effect, ModuleSnapshot* snapshot);
  // Puts an effect of the snapshot's id into the chain in place of the
  // current one (stored through `effect`) and gives it the values.
  void RestoreSnapshot(const ModuleSnapshot* snapshot, CAudioEffect** effect, BOOL switchAfter);
  // Creates the effect's engine once for all modules and openings (the
  // framework's CreateEngine, then an engine update); whether it exists.
  static BOOL PrepareEffect(CAudioEffect* effect);

  const RECT& Rect() const { return rect_; }
  POINT ControlOffset() const { return offset_; }
  const CDIB* StripPicture() const { return &strip_; }
  const ControlIdCounters& FirstIds() const { return first_; }
  const ControlIdCounters& LastIds() const { return last_; }
  bool OwnsId(ControlIdCounters::Kind kind, UINT id) const;
  int PresetButtonId() const { return presetButtonId_; }
  int PresetMenuBase() const { return presetMenuBase_; }
  // The first and one past the last preset-menu command of the module.
  int FirstPresetCommand() const { return first_.ids[ControlIdCounters::kPresetCommands]; }
  int PresetCommandEnd() const { return presetEnd_; }
  int BypassWhenOff() const { return bypassWhenOff_; }
  const char* Section() const { return section_.c_str(); }
  CWnd* Parent() const { return parent_; }

  // Preset menu style: heights and colours, defaults unless the skin says.
  struct PresetMenuStyle {
    int textHeight = 11;
    COLORREF background = RGB(43, 137, 255);
    COLORREF text = RGB(255, 232, 23);
    int selectedHeight = 12;
    COLORREF selectedBackground = RGB(255, 232, 23);
    COLORREF selectedText = RGB(43, 137, 255);
  };
  const PresetMenuStyle& MenuStyle() const { return menuStyle_; }

 protected:
  // Step 1 of every Create: keeps chain, rack and pictures, finds the
  // module's effect (search flags 8) and prepares it.
  void BeginCreate(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, AudioEffectId effectId);
  // The effect of the id in the chain (flags 8), null without chain.
  CAudioEffect* FindInChain(AudioEffectId effectId) const;
  // Takes the next id of the kind and records it as the module's.
  int TakeControlId(ControlIdCounters* ids, ControlIdCounters::Kind kind);
  // Controls of the module's section, placed by the control offset and
  // painted from the rack's pictures; each takes the next id of its kind.
  int CreateButton(JN_UniButton* button, const char* key, int flags, ControlIdCounters* ids,
                   const char* text = nullptr);
  int CreateFader(JN_Fader* fader, const char* key, int maximum, int defaultValue, int value, int thumbWidth,
                  int thumbHeight, int flags, ControlIdCounters* ids);
  int CreateKnob(CJonKnob* knob, const char* key, int value, ControlIdCounters* ids);
  int CreateText(JN_Static* text, const char* key, const char* caption, int height, COLORREF colour, int flags,
                 ControlIdCounters* ids);
  int CreateMeter(JN_PeakMeterCtrl* meter, const char* key, int fullScale, int flags, ControlIdCounters* ids);
  int CreateScaledMeter(CScaledPeakMeter* meter, const char* key, int flags, ControlIdCounters* ids);
  // A display window (curve, ring, spectrum) takes its id here and is
  // placed by the caller at DisplayRect.
  int TakeDisplayId(ControlIdCounters* ids) { return TakeControlId(ids, ControlIdCounters::kDisplays); }
  // A ring display named `key` with `caption`: it takes the next display
  // id, shows the rack pictures at its skin rectangle with the cross colour
  // of "<key>_CrossColor" (RGB 240,240,240 by default) and is placed there.
  // False (the window made, not placed) when the key is missing.
  bool CreateRingDisplay(CDualRingCtrl* rings, const char* key, const char* caption, ControlIdCounters* ids);
  // The skin key's rectangle in rack client coordinates; false when missing.
  bool ControlRect(const char* key, RECT* rect) const;
  // Step 3: the six style keys of the module's section.
  void ReadPresetMenuStyle();
  // Step 4: reserves one command per preset item (the effect's preset
  // count, one less when the menu starts at preset 1); nothing without
  // effect. Sets the preset menu base.
  void ReservePresetIds(ControlIdCounters* ids, bool fromPresetOne);
  // The preset of a command of the module's range: its index, else -1.
  int PresetOfCommand(UINT command) const;
  // OnCommand's common part: applies the preset of one of the module's
  // items and brings the controls up to date; TRUE when it was one.
  BOOL ApplyPresetCommand(WPARAM wParam);
  // Opens the preset popup below the preset button's right corner.
  void ShowPresetMenu(CWnd* presetButton);
  // A value control moved while the effect is off or bypassed: the power
  // button is checked and OnPowerChecked runs first.
  void SwitchOnForChange(JN_UniButton* power);
  // The power button was checked for a change: the base switches the
  // effect on; modules with more to do at power on run their handler.
  virtual void OnPowerChecked() { SwitchEffect(TRUE); }
  // The power button pressed: it toggles and switches the effect.
  void OnPowerButton(JN_UniButton* power);
  // A/B compare: checked stores in A and restores B, cleared the reverse;
  // then UpdateFromEffect. Both snapshots are taken by TakeABSnapshots.
  void TakeABSnapshots();
  void OnABButton(BOOL checked);
  // The power button shows the switch word: checked when neither bypassed
  // nor off (unchecked without effect).
  void ShowPowerState(JN_UniButton* power);

  CAudioEffect* effect_ = nullptr;
  CAudioEffect* secondEffect_ = nullptr;
  CAudioEffect* chain_ = nullptr;
  int bypassWhenOff_ = 0;
  CDIB* normal_ = nullptr;
  CDIB* lit_ = nullptr;
  CDIB strip_;
  POINT offset_{0, 0};
  RECT rect_{0, 0, 0, 0};
  CWnd* parent_ = nullptr;
  ControlIdCounters first_;
  ControlIdCounters last_;
  PresetMenuStyle menuStyle_;
  int presetButtonId_ = 0;
  int presetMenuBase_ = 0;
  int presetEnd_ = 0;
  bool presetFromOne_ = true;
  int onState_ = -1;
  ModuleSnapshot snapshotA_;
  ModuleSnapshot snapshotB_;
  std::string section_;
  HMENU presetMenu_ = nullptr;
};

// Where ShowToolTipText sends its texts (the mixer project's tip window);
// null drops them. Returns the sink it replaced.
using RackToolTipSink = void (*)(const char* text);
RackToolTipSink SetRackToolTipSink(RackToolTipSink sink);

}  // namespace rx
