/*
 * Gives the rack's modules their common working parts: skinned controls with ids of their own, a
 * preset menu, a power switch and A/B compare, all acting on the effect held in effect_.
 * BeginCreate stores the chain, parent window and pictures, and has to run before the control
 * helpers and ReservePresetIds, which read them. Ids taken are recorded in first_ and last_, so
 * OwnsId and PresetOfCommand can later sort messages by range. Edits go to the effect through the
 * setters here and come back to the controls through the derived class's UpdateFromEffect.
 * RestoreSnapshot can exchange the effect itself, so effect_ may point elsewhere after OnABButton.
 */
#include "effectui/rack/rack_module.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "effects/chains/chain_core.h"
#include "effects/framework/control_scales.h"
#include "effects/framework/effect_factory.h"
#include "effectui/rack/preset_menus.h"
#include "effectui/rack/audio_fx_rack.h"
#include "effectui/services/rack_skin.h"
#include "engine/services/strings.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/bitmap_windows.h"
#include "guikit/legacy/jn_static.h"
#include "guikit/legacy/jn_unibutton.h"
#include "guikit/legacy/jon_knob.h"
#include "guikit/legacy/old_fader.h"
#include "guikit/legacy/old_meter.h"
#include "guikit/legacy/skin_controls.h"
#include "guikit/legacy/skin_description.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"

namespace rx {

namespace {

std::atomic<RackToolTipSink> g_toolTipSink{nullptr};

// Either bit alone makes the effect count as not on; tests for "on" therefore check both together.
constexpr uint32_t kBypassBit = 0x1;
constexpr uint32_t kOffBit = 0x2;
// The largest 32-bit value. A parameter at the top of its range maps exactly to it, so the
// conversion in TakeSnapshot cannot overflow.
constexpr double kFullScale = 4294967295.0;

// A style key: a colour as three values 0..255, a height 6..100; anything
// else keeps the default.
void ReadMenuColour(const char* section, const char* key, COLORREF* colour) {
  int v[4];
  if (GetSkinValues(section, key, v) != 1) return;
  // All three values are checked before the colour is written, so one bad value keeps the whole
  // default instead of mixing the two.
  for (int i = 0; i < 3; ++i)
    if (v[i] < 0 || v[i] > 255) return;
  *colour = RGB(v[0], v[1], v[2]);
}

void ReadMenuHeight(const char* section, const char* key, int* height) {
  int v[4];
  // Both ends count: 6 and 100 are taken, while 5 or 101 leaves the height as it was.
  if (GetSkinValues(section, key, v) == 1 && v[0] >= 6 && v[0] <= 100) *height = v[0];
}

// The new word, and the parameters marked changed when it differs.
void SetSwitchWord(CAudioEffect* effect, WORD flags) {
  // The word is read back after the write, so the change mark follows what the effect really holds
  // and not what was asked for. Writing the same word again marks nothing.
  if (!effect) return;
  const uint32_t old = effect->GetSwitchFlags();
  effect->SetSwitchFlags(flags, true);
  if (effect->GetSwitchFlags() != old) effect->SetFlags(EFFECT_PARAMS_CHANGED);
}

}  // namespace

// The start values of neighbouring kinds lie 100 apart, so a rack has room for 100 ids of a kind
// before it runs into the next one. Preset commands start highest, at 41500, and can grow past
// that.
ControlIdCounters ControlIdCounters::RackStart() {
  ControlIdCounters c;
  std::copy(std::begin(kFirst), std::end(kFirst), std::begin(c.ids));
  return c;
}

RackToolTipSink SetRackToolTipSink(RackToolTipSink sink) { return g_toolTipSink.exchange(sink); }

// All four pictures are needed to cut the strip. If one is null, the rectangle and control offset
// stay zero and the strip stays empty.
CAudioFXModule::CAudioFXModule(const char* section, const char* stripKey, const CDIB* normalSource,
                               const CDIB* litSource, CDIB* builtNormal, CDIB* builtLit)
    : section_(section ? section : "") {
  strip_.Free();
  if (normalSource && litSource && builtNormal && builtLit)
    LoadRackSkinPart(&rect_, section_.c_str(), stripKey, *normalSource, *litSource, builtNormal, builtLit, &strip_,
                     &offset_);
}

// The effect is not released here, but it is still called, so it has to outlive the module unless
// effect_ is null. The popup menu belongs to the module and goes with it.
CAudioFXModule::~CAudioFXModule() {
  if (effect_) effect_->RemoveCapabilityFlags(0x4000);
  if (presetMenu_) DestroyMenu(presetMenu_);
}

int CAudioFXModule::IsSwitchedOn(BOOL query) {
  // Only a query refreshes the cache; a plain call returns the last known state, even if the
  // effect was switched elsewhere since.
  if (query) onState_ = (GetSwitchFlags() & (kBypassBit | kOffBit)) ? 0 : 1;
  return onState_;
}

BOOL CAudioFXModule::ShowHelpAt(int x, int y, BOOL force) {
  // Right and bottom edges lie outside, so a point on the border of two stacked strips belongs to
  // the lower one only.
  const bool inside = x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom;
  if (!inside && !force) return FALSE;
  // The topic is the base plus the module type: type 1 opens 0x20386. Changing a TModuleID value
  // therefore also changes its help topic.
  if (CWinApp* app = AfxGetApp()) app->WinHelp(kRackModuleHelpBase + static_cast<DWORD>(GetModuleId()), HELP_CONTEXT);
  return TRUE;
}

WORD CAudioFXModule::GetSwitchFlags() const { return effect_ ? static_cast<WORD>(effect_->GetSwitchFlags()) : 0; }

void CAudioFXModule::SetSwitchFlags(WORD flags) { SetSwitchWord(effect_, flags); }

void CAudioFXModule::SwitchEffect(BOOL on) {
  if (!effect_) return;
  uint32_t word = GetSwitchFlags();
  if (on) {
    effect_->NotifySwitchChange(1);
    // Switching on clears both bits, whichever one switched the effect off: a word of 3 becomes 0.
    // Switching off sets just the one bit that bypassWhenOff_ selects and leaves the other as it
    // is.
    word &= ~(kBypassBit | kOffBit);
  } else {
    word |= bypassWhenOff_ ? kBypassBit : kOffBit;
  }
  SetSwitchFlags(static_cast<WORD>(word));
  // A cache of -1 means nobody has asked yet and stays that way, so the first query still reads
  // the effect.
  if (onState_ != -1) onState_ = on ? 1 : 0;
}

BOOL CAudioFXModule::GetParameterRange(int32_t id, float* minimum, float* maximum, float* def) const {
  if (!effect_) return FALSE;
  // The range is read into locals first, so the caller's values are untouched on failure, and each
  // output pointer may be null.
  float lo = 0, hi = 0, d = 0;
  if (!effect_->GetParameterRangeById(id, &lo, &hi, &d)) return FALSE;
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
  if (def) *def = d;
  return TRUE;
}

float CAudioFXModule::GetParameter(int32_t id) const { return effect_ ? effect_->GetParameterValueById(id) : 0.0f; }

void CAudioFXModule::SetParameter(int32_t id, float value) {
  if (effect_) effect_->SetParameterValueById(id, value, true, true);
}

int CAudioFXModule::GetSliderPosition(int32_t id) const {
  // A negative result from the scale lookup is shown as position 0.
  return effect_ ? std::max(0, GetParameterSliderPosition(effect_, id)) : 0;
}

void CAudioFXModule::SetFromSliderPosition(int32_t id, int position) {
  if (effect_) SetParameterFromSliderPosition(effect_, id, position, true, true);
}

std::string CAudioFXModule::GetPresetName() const {
  if (!effect_) return "";
  const char* name = effect_->GetMatchingPresetDisplayName();
  return name ? name : "";
}

std::string CAudioFXModule::PresetText() const {
  const std::string name = GetPresetName();
  return name.empty() ? LoadResString(39999, "User") : name;
}

void CAudioFXModule::ShowToolTipText(const std::string& text) {
  // The sink is loaded once, so the pointer tested is the pointer called even if
  // SetRackToolTipSink exchanges it in between.
  if (const RackToolTipSink sink = g_toolTipSink.load()) sink(text.c_str());
}

void CAudioFXModule::InitDualRing(CAudioEffect* effect, CDualRingCtrl* rings) {
  if (!effect || !rings) return;
  rings->SetXRange(0, 240, 120);
  rings->SetYRange(0, 240, 120);
  rings->SetXValue(static_cast<int>(effect->GetGraphPoint(0)));
  rings->SetYValue(static_cast<int>(effect->GetGraphPoint(1)));
}

bool CAudioFXModule::CreateRingDisplay(CDualRingCtrl* rings, const char* key, const char* caption,
                                       ControlIdCounters* ids) {
  if (!rings) return false;
  COLORREF cross = RGB(240, 240, 240);
  const std::string colourKey = std::string(key ? key : "") + "_CrossColor";
  (void)GetSkinColor(section_.c_str(), colourKey.c_str(), &cross);
  // The id is taken before anything can fail, so the numbering moves on even when the window or
  // its skin rectangle is not there. A window that already exists is kept and only set up and
  // placed again.
  const int id = TakeDisplayId(ids);
  if (!rings->GetSafeHwnd() && !rings->Create(nullptr, caption ? caption : "", WS_CHILD | WS_VISIBLE | 0x100,
                                              RECT{0, 0, 1, 1}, parent_, static_cast<UINT>(id)))
    return false;
  RECT r{};
  if (!ControlRect(key, &r)) return false;
  rings->Setup(normal_, lit_, r.left, r.top, r.right, r.bottom, cross, 0);
  rings->MoveWindow(&r, FALSE);
  return true;
}

// Stores each parameter as a fraction of its range, scaled to 32 bits, together with the effect id
// and switch word. With null arguments the snapshot keeps its old content.
void CAudioFXModule::TakeSnapshot(CAudioEffect* effect, ModuleSnapshot* snapshot) {
  if (!effect || !snapshot) return;
  snapshot->marker = -1;
  snapshot->effectId = effect->GetEffectId();
  snapshot->switchWord = effect->GetSwitchFlags() & 0xFFFFu;
  const int count = std::max(0, effect->GetParameterCount());
  snapshot->entries.clear();
  // Without memory the snapshot ends up with no entries and count 0; restoring it then sets the
  // switch word and no values.
  try {
    snapshot->entries.assign(static_cast<size_t>(count), ModuleSnapshot::Entry{});
  } catch (const std::bad_alloc&) {
    snapshot->entries.clear();
  }
  snapshot->count = static_cast<int32_t>(snapshot->entries.size());
  for (int i = 0; i < snapshot->count; ++i) {
    const int32_t id = effect->GetParameterId(i);
    ModuleSnapshot::Entry& e = snapshot->entries[static_cast<size_t>(i)];
    e.id = static_cast<uint32_t>(id) | ModuleSnapshot::kIdMark;
    float lo = 0, hi = 0, def = 0;
    // An empty range would divide by zero below, so such a parameter is stored as 0, and
    // RestoreSnapshot skips it by the same test.
    if (effect->GetParameterRangeById(id, &lo, &hi, &def) && hi > lo) {
      const double v = std::clamp<double>(effect->GetParameterValueById(id), lo, hi);
      // For a range of 0 to 10, the value 2.5 is the fraction 0.25 and is stored as 1073741824.
      e.value = static_cast<uint32_t>(std::llround((v - lo) / (static_cast<double>(hi) - lo) * kFullScale));
    } else {
      e.value = 0;
    }
  }
}

void CAudioFXModule::RestoreSnapshot(const ModuleSnapshot* snapshot, CAudioEffect** effect, BOOL switchAfter) {
  if (!snapshot || !effect) return;
  CAudioEffect* target = *effect;
  // The chain holds an effect of the snapshot's id in place of the current
  // one (the reverb and echo modules switch between family members). The
  // new one gets the snapshot before it takes its place, so a playing chain
  // starts it with its values and switches, off the audio thread.
  CAudioEffect* replacement = nullptr;
  // The cast gives null without a chain or for another type of effect; then nothing is exchanged,
  // and a snapshot of a different effect id is dropped further down.
  auto* chain = dynamic_cast<CAudioEffChain*>(chain_);
  if (chain && target && target->GetEffectId() != snapshot->effectId) {
    TAFXStreamInfo info = chain->GetStreamInfo();
    replacement = CreateAudioEffect(snapshot->effectId, &info, 0);
    // When the new effect cannot be made, the current one keeps its place, values and switches.
    if (!replacement) {
      *effect = target;
      return;
    }
    target = replacement;
  }
  // Entries are fractions of one effect's ranges and would mean something else in another effect,
  // so the ids must agree before anything is written.
  if (!target || target->GetEffectId() != snapshot->effectId) {
    *effect = target;
    return;
  }
  // The switch word is written once, either before the values or after them, as switchAfter says.
  // OnABButton passes FALSE and gets it before.
  if (!switchAfter) SetSwitchWord(target, static_cast<WORD>(snapshot->switchWord));
  for (int i = 0; i < snapshot->count && i < static_cast<int>(snapshot->entries.size()); ++i) {
    const ModuleSnapshot::Entry& e = snapshot->entries[static_cast<size_t>(i)];
    // A marked entry names its parameter, so the order of the entries does not matter. An unmarked
    // one is matched by its position in the target's parameter list.
    const int32_t id = (e.id & ModuleSnapshot::kIdMark) ? static_cast<int32_t>(e.id & ~ModuleSnapshot::kIdMark)
                                                        : target->GetParameterId(i);
    float lo = 0, hi = 0, def = 0;
    if (!target->GetParameterRangeById(id, &lo, &hi, &def) || !(hi > lo)) continue;
    const double span = static_cast<double>(hi) - lo;
    const double step = span / kFullScale;
    // In a range of -12 to 12, a 0 was stored as 2147483648 and comes back as about 0.0000000028.
    // That is less than one step, about 0.0000000056, so the test below makes it 0 again.
    double value = lo + e.value / kFullScale * span;
    // Rounding through 32 bits must not leave a crumb where the user had 0.
    if (std::fabs(value) < step) value = 0.0;
    target->SetParameterValueById(id, static_cast<float>(value), true, true);
  }
  if (switchAfter) SetSwitchWord(target, static_cast<WORD>(snapshot->switchWord));
  // A replacement exists only if the chain cast succeeded, so chain is not null here. If the
  // exchange is refused, the new effect is released and the caller's pointer still names the old
  // one.
  if (replacement && !chain->ReplaceEffect(*effect, replacement, true, true)) {
    replacement->Release();
    return;  // the chain keeps the effect it had
  }
  *effect = target;
}

BOOL CAudioFXModule::PrepareEffect(CAudioEffect* effect) {
  if (!effect) return FALSE;
  if (!effect->HasFlag(EFFECT_ENGINE_CREATED)) {
    // The framework's engine creation makes the interface and the engine
    // and marks it; the flag then also tells play start that the engine is
    // there, so it is never set without one.
    if (effect->CreateEngine() >= 0 && effect->HasFlag(EFFECT_ENGINE_CREATED)) {
      uint32_t mode = 0;
      (void)effect->UpdateEngine(EFFECT_PARAMS_CHANGED, 0, &mode);
    }
  }
  return effect->HasFlag(EFFECT_ENGINE_CREATED) ? TRUE : FALSE;
}

bool CAudioFXModule::OwnsId(ControlIdCounters::Kind kind, UINT id) const {
  const int32_t first = first_.ids[kind];
  const int32_t last = last_.ids[kind];
  // A first id of 0 means the module took none of this kind. The test works on a closed range, so
  // a module must take its ids of a kind without another module taking some in between.
  return first != 0 && static_cast<int32_t>(id) >= first && static_cast<int32_t>(id) <= last;
}

void CAudioFXModule::BeginCreate(CAudioEffect* chain, CWnd* rack, CDIB* normal, CDIB* lit, AudioEffectId effectId) {
  chain_ = chain;
  parent_ = rack;
  normal_ = normal;
  lit_ = lit;
  // FindInChain searches chain_, so the chain has to be stored first. The effect may be null;
  // PrepareEffect and the helpers accept that.
  effect_ = FindInChain(effectId);
  PrepareEffect(effect_);
}

CAudioEffect* CAudioFXModule::FindInChain(AudioEffectId effectId) const {
  return chain_ ? chain_->FindEffect(effectId, 8) : nullptr;
}

int CAudioFXModule::TakeControlId(ControlIdCounters* ids, ControlIdCounters::Kind kind) {
  if (!ids) return 0;
  const int32_t id = ids->ids[kind]++;
  // The first id taken stays as the lower end while the upper end moves with every further one.
  // This relies on counters that never hand out 0.
  if (first_.ids[kind] == 0) first_.ids[kind] = id;
  last_.ids[kind] = id;
  return id;
}

bool CAudioFXModule::ControlRect(const char* key, RECT* rect) const {
  return ReadSkinControlRect(section_.c_str(), key, &offset_, rect) == 1;
}

int CAudioFXModule::CreateButton(JN_UniButton* button, const char* key, int flags, ControlIdCounters* ids,
                                 const char* text) {
  const int id = TakeControlId(ids, ControlIdCounters::kButtons);
  (void)CreateSkinUniButtonWithText(button, key, id, flags, RGB(255, 255, 255), 11, nullptr, parent_,
                                    section_.c_str(), normal_, lit_, &offset_);
  if (text && button) button->SetText(text);
  return id;
}

int CAudioFXModule::CreateFader(JN_Fader* fader, const char* key, int maximum, int defaultValue, int value,
                                int thumbWidth, int thumbHeight, int flags, ControlIdCounters* ids) {
  const int id = TakeControlId(ids, ControlIdCounters::kFaders);
  CreateSkinFader(fader, key, id, maximum, defaultValue, value, thumbWidth, thumbHeight, flags, parent_,
                  section_.c_str(), normal_, lit_, &offset_);
  return id;
}

int CAudioFXModule::CreateKnob(CJonKnob* knob, const char* key, int value, ControlIdCounters* ids) {
  const int id = TakeControlId(ids, ControlIdCounters::kKnobs);
  CreateSkinKnob(knob, key, id, value, parent_, section_.c_str(), normal_, &offset_);
  // The rack has no frame: the knob sits on its picture's own rectangle.
  RECT r{};
  // Moving the window needs both a created knob and a skin rectangle; otherwise it stays where
  // CreateSkinKnob put it.
  if (knob && knob->GetSafeHwnd() && ControlRect(key, &r)) knob->MoveWindow(&r, FALSE);
  return id;
}

int CAudioFXModule::CreateText(JN_Static* text, const char* key, const char* caption, int height, COLORREF colour,
                               int flags, ControlIdCounters* ids) {
  const int id = TakeControlId(ids, ControlIdCounters::kTexts);
  // The caller's colour and height are passed by address before the control is made, so that a
  // style in the skin can take their place.
  ReadSkinTextStyle(section_.c_str(), key, &colour, &height);
  CreateSkinStatic(text, key, id, caption ? caption : "", height, colour, 0, flags, parent_, section_.c_str(),
                   normal_, &offset_);
  return id;
}

int CAudioFXModule::CreateMeter(JN_PeakMeterCtrl* meter, const char* key, int fullScale, int flags,
                                ControlIdCounters* ids) {
  const int id = TakeControlId(ids, ControlIdCounters::kMeters);
  CreateSkinMeter(meter, key, id, fullScale, flags, parent_, section_.c_str(), normal_, lit_, &offset_);
  return id;
}

int CAudioFXModule::CreateScaledMeter(CScaledPeakMeter* meter, const char* key, int flags, ControlIdCounters* ids) {
  const int id = TakeControlId(ids, ControlIdCounters::kMeters);
  const std::string blocks = std::string(key ? key : "") + "Blocks";
  CreateSkinScaledMeter(meter, key, id, flags, parent_, section_.c_str(), normal_, lit_, &offset_, blocks.c_str());
  return id;
}

void CAudioFXModule::ReadPresetMenuStyle() {
  const char* s = section_.c_str();
  ReadMenuHeight(s, "PresetMenuTxtHeight", &menuStyle_.textHeight);
  ReadMenuColour(s, "PresetMenuBG", &menuStyle_.background);
  ReadMenuColour(s, "PresetMenuFG", &menuStyle_.text);
  ReadMenuHeight(s, "PresetMenuTxtHeightSel", &menuStyle_.selectedHeight);
  ReadMenuColour(s, "PresetMenuBGSel", &menuStyle_.selectedBackground);
  ReadMenuColour(s, "PresetMenuFGSel", &menuStyle_.selectedText);
}

// Must follow BeginCreate, as the preset count comes from effect_. With 5 presets, the counter at
// 41500 and the menu starting at preset 1, the module gets commands 41500 to 41503, the base is
// 41499 and the next module starts at 41504. Without an effect the range is empty: the last id
// lies one below the first.
void CAudioFXModule::ReservePresetIds(ControlIdCounters* ids, bool fromPresetOne) {
  presetFromOne_ = fromPresetOne;
  if (!ids) return;
  const int32_t first = ids->ids[ControlIdCounters::kPresetCommands];
  first_.ids[ControlIdCounters::kPresetCommands] = first;
  presetMenuBase_ = fromPresetOne ? first - 1 : first;
  int items = 0;
  if (effect_) items = std::max(0, effect_->GetPresetCount() - (fromPresetOne ? 1 : 0));
  ids->ids[ControlIdCounters::kPresetCommands] = first + items;
  last_.ids[ControlIdCounters::kPresetCommands] = first + items - 1;
  presetEnd_ = first + items;
}

int CAudioFXModule::PresetOfCommand(UINT command) const {
  const int c = static_cast<int>(command);
  if (!effect_ || c < FirstPresetCommand() || c >= presetEnd_) return -1;
  // The base already allows for a menu that starts at preset 1: with base 41499, command 41500
  // gives preset 1.
  return c - presetMenuBase_;
}

BOOL CAudioFXModule::ApplyPresetCommand(WPARAM wParam) {
  const int preset = PresetOfCommand(LOWORD(wParam));
  if (preset < 0) return FALSE;
  // The effect pointer needs no test here, because PresetOfCommand returns -1 without an effect.
  effect_->ApplyPreset(preset);
  effect_->SetFlags(EFFECT_PARAMS_CHANGED);
  UpdateFromEffect();
  return TRUE;
}

void CAudioFXModule::ShowPresetMenu(CWnd* presetButton) {
  if (!effect_ || !parent_ || !parent_->GetSafeHwnd()) return;
  if (!presetMenu_) presetMenu_ = CreatePopupMenu();
  EffectPresetMenuRequest request;
  request.effect = effect_;
  request.menu = presetMenu_;
  request.firstId = static_cast<UINT>(FirstPresetCommand());
  request.lastId = static_cast<UINT>(std::max(presetEnd_ - 1, FirstPresetCommand()));
  // An empty range opens no menu, since there would be no command to send for a choice.
  if (presetEnd_ <= FirstPresetCommand()) return;
  RECT r{};
  if (presetButton && presetButton->GetSafeHwnd()) presetButton->GetWindowRect(&r);
  request.at = POINT{r.right, r.bottom};
  request.owner = parent_->GetSafeHwnd();
  // A running preset demonstration highlights its item.
  const UINT previous = GetPresetMenuDefaultItem();
  const int demo = GetRackPresetDemoCommand();
  if (demo > 0) SetPresetMenuDefaultItem(static_cast<UINT>(demo));
  const UINT chosen = ShowEffectPresetMenu(&request);
  SetPresetMenuDefaultItem(previous);
  // The choice reaches every module as the rack's command.
  if (chosen != 0) parent_->SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void CAudioFXModule::ShowPowerState(JN_UniButton* power) {
  if (!power || !power->GetSafeHwnd()) return;
  // The effect has to be tested too: GetSwitchFlags gives 0 without one, which would otherwise
  // show as on.
  power->SetCheck(effect_ && !(GetSwitchFlags() & (kBypassBit | kOffBit)) ? 1 : 0);
}

void CAudioFXModule::SwitchOnForChange(JN_UniButton* power) {
  // Does nothing when the effect is already on, so every movement of a control may call it; only
  // the first one switches.
  if (!effect_ || !(GetSwitchFlags() & (kBypassBit | kOffBit))) return;
  if (power && power->GetSafeHwnd()) power->SetCheck(1);
  OnPowerChecked();
}

void CAudioFXModule::OnPowerButton(JN_UniButton* power) {
  if (!power) return;
  if (!effect_) {
    power->SetCheck(0);
    return;
  }
  SwitchEffect(power->GetCheck() ? TRUE : FALSE);
}

void CAudioFXModule::TakeABSnapshots() {
  TakeSnapshot(effect_, &snapshotA_);
  TakeSnapshot(effect_, &snapshotB_);
}

// The current values are stored before the other set is loaded over them, so edits survive going
// back and forth. The controls are updated last, because the restore may have put another effect
// into effect_.
void CAudioFXModule::OnABButton(BOOL checked) {
  if (!effect_) return;
  ModuleSnapshot& store = checked ? snapshotA_ : snapshotB_;
  const ModuleSnapshot& restore = checked ? snapshotB_ : snapshotA_;
  TakeSnapshot(effect_, &store);
  RestoreSnapshot(&restore, &effect_, FALSE);
  UpdateFromEffect();
}

}  // namespace rx
