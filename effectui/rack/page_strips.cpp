// The controls of the effect section window made from its skin section,
// the effect strips that drive the bound chain's effects, and the
// bypass-all button.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "effects/chains/chain_core.h"
#include "effects/framework/control_scales.h"
#include "effectui/rack/preset_menus.h"
#include "effects/framework/rack_support.h"
#include "effects/services/project_chains.h"
#include "effects/compute/module_value_laws.h"
#include "effectui/rack/audio_fx_page.h"
#include "effectui/rack/rack_popup_kind.h"
#include "effectui/rack/rack_settings_file.h"
#include "engine/core/locks.h"
#include "engine/core/lists.h"
#include "engine/mixing/effect_slots.h"
#include "engine/playback/play_project.h"
#include "engine/services/edit_presetmenu.h"
#include "engine/services/mix_state.h"
#include "engine/services/strings.h"
#include "guikit/framework/skin_data.h"
#include "guikit/legacy/skin_controls.h"
#include "guikit/legacy/skin_description.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "engine/project/clip_level_mark.h"
#include "engine/project/project_shell.h"

namespace rx {

namespace {

// How a strip's switch word enables its controls.
enum class Enable { kOffBitClear, kNeitherBypassNorOff };
// What a fader move does to the preset button afterwards.
enum class After { kUser, kUnchanged, kNoisePrint };

// Describes one strip: the skin keys and ids of its controls, the effect parameter its fader
// drives, and how switch and fader behave. Two numberings meet here: slot indexes effects_, while
// RefreshStrip and AfterStripFader take the row's position in kStrips.
struct StripRow {
  int slot;
  AudioEffectId id;  // the looked-up id (a group id finds the group)
  const char* onOffKey;
  const char* faderKey;
  const char* presetKey;
  const char* editKey;
  int onOff, fader, preset, edit;
  int32_t parameter;
  Enable enable;
  After after;
  bool clearBypass;  // the fader takes the effect out of bypass first
  bool objectOnly;
};

// One row per strip, in the order the strips are looked up.
constexpr StripRow kStrips[] = {
    {kStripDeclicker, 211, "DeclickerOnOffBtn", "DeclickerFader", "DeclickerPresetsBtn", "DeclickerDecracklerEditBtn",
     40717, 40718, 40719, 40632, 0, Enable::kOffBitClear, After::kUser, false, false},
    {kStripDecrackler, 221, "DecracklerOnOffBtn", "DecracklerFader", "DecracklerPresetsBtn", nullptr, 40721, 40722,
     40723, 40632, 0, Enable::kOffBitClear, After::kUser, false, false},
    {kStripDeclipper, 193, "DeClipperOnOffBtn", "DeClipperFader", "DeClipperPresetsBtn", "DeClipperEditBtn", 40663,
     40664, 40665, 40666, 2, Enable::kNeitherBypassNorOff, After::kUser, false, false},
    {kStripDenoiser, 350, "DenoiserOnOffBtn", "DenoiserFader", "DenoiserPresetsBtn", "DenoiserEditBtn", 40725, 40726,
     40727, 40729, 1, Enable::kOffBitClear, After::kNoisePrint, false, false},
    {kStripDehisser, 201, "DehisserOnOffBtn", "DehisserFader", "DehisserPresetsBtn", "DehisserEditBtn", 40730, 40731,
     40732, 40734, 1, Enable::kOffBitClear, After::kUser, false, false},
    {kStripStereoEnhancer, 235, "StereoEnhancerOnOffBtn", "StereoEnhancerFader", "StereoEnhancerPresetsBtn",
     "StereoEnhancerEditBtn", 40735, 40736, 40737, 40739, 13, Enable::kOffBitClear, After::kUser, false, false},
    {kStripEqualiser, 101, "EQOnOffBtn", "EQEnhancerFader", "EQPresetsBtn", "EQEditBtn", 40740, 40741, 40742, 40744, 10,
     Enable::kNeitherBypassNorOff, After::kUnchanged, true, false},
    {kStripBrilliance, 239, "BrillianceOnOffBtn", "BrillianceFader", "BrilliancePresetsBtn", "BrillianceEditBtn", 40671,
     40674, 40672, 40673, 2, Enable::kNeitherBypassNorOff, After::kUnchanged, true, false},
    {kStripSoundCloner, 362, "SoundClonerOnOffBtn", "SoundClonerFader", "SoundClonerPresetsBtn", "SoundClonerEditBtn",
     40675, 40678, 40676, 40677, 1, Enable::kNeitherBypassNorOff, After::kUnchanged, true, false},
    {kStripDynamics, 80, "DynamicsOnOffBtn", "DynamicsFader", "DynamicsPresetsBtn", "DynamicsEditBtn", 40745, 40746,
     40747, 40749, 0, Enable::kOffBitClear, After::kUser, false, false},
    {kStripMultiband, 238, "BandoraOnOffBtn", "BandoraFader", "BandoraPresetsBtn", "BandoraEditBtn", 40667, 40670,
     40668, 40669, 111, Enable::kOffBitClear, After::kUser, false, false},
    {kStripReverb, 21, "ReverbOnOffBtn", "ReverbFader", "ReverbPresetsBtn", "ReverbEditBtn", 40622, 40623, 40624, 40626,
     2, Enable::kOffBitClear, After::kUnchanged, false, true},
};

// Rejects null and values up to 0x10000, the low range Windows never hands out for objects. It
// looks at the address only, so the owner must still keep the chain alive.
bool IsLiveChain(const CAudioEffect* chain) { return reinterpret_cast<uintptr_t>(chain) > 0x10000; }

// The numbered commands of the denoiser (6 load a settings file, 9 compare
// with one) and of the FFT filter (4/5 around a change, 8 load a curve), as
// the effects answer them through their engine-object entry. A command may
// write the file name it took back into its argument: it gets a copy of
// the caller's text.
int EffectCommand(CAudioEffect* effect, int code, const char* argument) {
  // Callers test for a result of at least 0, so the negative value makes a missing effect count as
  // a failed command.
  if (effect == nullptr) return -3;
  // Holds 260 characters and the terminator; snprintf cuts a longer argument. The copy lives only
  // for this call, so a name the effect writes back does not reach the caller.
  char text[261] = {};
  if (argument != nullptr) std::snprintf(text, sizeof text, "%s", argument);
  return effect->GetEngineObject(code, argument != nullptr ? reinterpret_cast<void**>(text) : nullptr);
}

// These two tests choose the menu in ShowEffectPresetMenu and the way its choice is read in
// OnEffectPresetCommand. An id added here changes both sides together, which keeps the chosen menu
// id meaningful.
bool IsDenoiserKind(AudioEffectId id) { return id == 200 || id == 350 || id == 360; }
bool IsFilterKind(AudioEffectId id) { return id == 202 || id == 352 || id == 362; }

// The related effect a pair shares its switch with.
AudioEffectId RelatedEffectId(AudioEffectId id) {
  // Families 21 and 40 are matched by family, so a member with another id still finds its partner.
  // The other pairs need the exact id: 101 gives 102, while an id without a case gives 0, meaning
  // no partner.
  const int family = GetEffectFamilyKind(id);
  switch (family == 21 || family == 40 ? family : int(id)) {
    case 21: return 40;
    case 40: return 21;
    case 101: return 102;
    case 102: return 101;
    case 238: return 400;
    case 400: return 238;
    default: return 0;
  }
}

// A missing effect counts as inactive, as does one with either of the two low switch bits set.
bool NotActive(CAudioEffect* e) { return e == nullptr || (e->GetSwitchFlags() & 0x3u) != 0; }

// The fader rows of a strip found by any of its ids.
const StripRow* RowOfControl(int id) {
  // The first match wins. Edit id 40632 stands in both the declicker and the decrackler row, so it
  // finds the declicker; EditEffect then recognises the pair by that id.
  for (const StripRow& row : kStrips)
    if (row.onOff == id || row.fader == id || row.preset == id || row.edit == id) return &row;
  return nullptr;
}

std::string ReadPathParameter(CAudioEffect* effect, int32_t id) {
  // Zero-filled, so a null effect gives an empty string. The read is limited to 260 bytes and the
  // last byte is set to zero afterwards, so the text ends even when the read fills its whole
  // limit.
  char path[261] = {};
  if (effect != nullptr) (void)effect->ReadBufferParameter(path, id, 260);
  path[260] = '\0';
  return path;
}

}  // namespace

// The related effect of the chain takes the effect's off bit.
void SyncLinkedSwitch(CAudioEffect* effect, CAudioEffect* chain) {
  if (effect == nullptr || chain == nullptr) return;
  const AudioEffectId related = RelatedEffectId(effect->GetEffectId());
  if (related == 0) return;
  CAudioEffect* other = chain->FindEffect(related, 8);
  // The lookup may come back with the effect itself; there is then no second switch to bring into
  // line.
  if (other == nullptr || other == effect) return;
  const uint32_t off = effect->GetSwitchFlags() & 0x2u;
  // Only bit 0x2 is carried over and the partner keeps its others: with 0x2 here and 0x1 there,
  // the partner becomes 0x3. If the bits already agree, nothing is written.
  if ((other->GetSwitchFlags() & 0x2u) != off) (void)other->SetSwitchFlags((other->GetSwitchFlags() & ~0x2u) | off, true);
}

// Switches the effect of the id on and out of bypass and applies preset
// `index`; its related effect follows the switch.
void ApplyLinkedPreset(int index, CAudioEffect* chain, AudioEffectId id) {
  if (chain == nullptr || index < 0) return;
  CAudioEffect* effect = chain->FindEffect(id, 8);
  // The count is raised to at least 1, so index 0 passes even for an effect that reports no
  // presets. With a count of 0, index 1 is refused and the switch word stays as it was.
  if (effect == nullptr || index >= std::max(1, effect->GetPresetCount())) return;
  (void)effect->SetSwitchFlags(effect->GetSwitchFlags() & ~0x3u, true);
  effect->ApplyPreset(index, 0);
  effect->SetFlags(0x8000);
  SyncLinkedSwitch(effect, chain);
}

// ---- controls ---------------------------------------------------------------------------

// Copies the part `from` of a 24-bit picture into another at (x, y), rows
// counted from the top; what falls outside either picture is left out.
void PastePicturePart(CDIB* to, int x, int y, const CDIB* source, const RECT& from) {
  // The copy below moves three bytes per pixel, so a picture of another depth is left alone rather
  // than read with the wrong pixel size.
  if (to == nullptr || source == nullptr || to->GetBitCount() != 24 || source->GetBitCount() != 24) return;
  const uint8_t* in = source->Bits();
  uint8_t* out = to->Bits();
  if (in == nullptr || out == nullptr) return;
  for (int row = from.top; row < from.bottom; ++row) {
    const int ty = y + row - from.top;
    // Clipping is done per row and per pixel, so a part that hangs over an edge is still copied
    // where it fits.
    if (row < 0 || row >= source->GetHeight() || ty < 0 || ty >= to->GetHeight()) continue;
    for (int col = from.left; col < from.right; ++col) {
      const int tx = x + col - from.left;
      if (col < 0 || col >= source->GetWidth() || tx < 0 || tx >= to->GetWidth()) continue;
      // The rows lie bottom-up in memory, hence the flipped index: in a picture 100 rows high, top
      // row 0 is memory row 99. Offsets use the stride because rows may be padded beyond width *
      // 3.
      const uint8_t* p = in + size_t(source->GetHeight() - 1 - row) * size_t(source->GetStride()) + size_t(col) * 3;
      uint8_t* q = out + size_t(to->GetHeight() - 1 - ty) * size_t(to->GetStride()) + size_t(tx) * 3;
      q[0] = p[0], q[1] = p[1], q[2] = p[2];
    }
  }
}

// Returns null when the key is null, the skin section has no rectangle for it or the window is not
// created. A skin may therefore leave controls out, and code that fetches one later has to test
// for null.
JN_UniButton* CAudioFXPage::AddButton(const char* key, int id, int style, bool withText) {
  RECT r{};
  if (key == nullptr || ReadSkinControlRect(SkinSection(), key, nullptr, &r) != 1) return nullptr;
  auto button = std::make_unique<JN_UniButton>();
  if (withText) {
    (void)CreateSkinUniButtonWithText(button.get(), key, id, style, menuLook_.text, 12, highlight_.get(), this,
                                      SkinSection(), off_.get(), on_.get(), nullptr);
  } else {
    (void)CreateSkinUniButtonClientRect(button.get(), key, id, style, highlight_.get(), this, SkinSection(), off_.get(),
                                        on_.get(), nullptr);
  }
  if (button->m_hWnd == nullptr) return nullptr;
  JN_UniButton* raw = button.get();
  // The page owns the button from here and the returned pointer only borrows it. A second button
  // under the same id would replace and destroy the first.
  buttons_[id] = std::move(button);
  return raw;
}

JN_Fader* CAudioFXPage::AddFader(const char* key, int id, int range, int defaultValue, int position,
                                 const char* thumbKey, int style) {
  RECT r{};
  if (key == nullptr || ReadSkinControlRect(SkinSection(), key, nullptr, &r) != 1) return nullptr;
  // A skin without the thumb's key keeps the 12-pixel thumb: a failed read
  // leaves its own rectangle, not this one.
  RECT t{0, 0, 12, 12};
  RECT read{};
  const bool haveThumb = thumbKey != nullptr && ReadSkinControlRect(SkinSection(), thumbKey, nullptr, &read) == 1;
  if (haveThumb) t = read;
  // Stays null when the thumb key was not read or there is no "on" picture; the fader is then
  // created without a thumb picture.
  CDIB* thumb = nullptr;
  if (haveThumb && on_ != nullptr) {
    // The fader cuts its thumb (then the thumb at default and the
    // alternate one) out of a full-size picture at its own place: the
    // thumb key's picture is put there three times.
    std::unique_ptr<CDIB>& canvas = thumbs_[thumbKey];
    // The copy is made once per thumb key and kept in thumbs_, so faders naming the same key share
    // it. Each pastes its thumb at its own rectangle, which works as long as those places do not
    // overlap.
    if (!canvas) canvas = std::make_unique<CDIB>(*on_);
    const bool horizontal = (style & JN_Fader::kHorizontal) != 0;
    // The three copies lie side by side for a horizontal fader and below one another otherwise. A
    // thumb 12 wide on a fader starting at x = 100 goes to 100, 112 and 124.
    const int w = t.right - t.left, h = t.bottom - t.top;
    for (int i = 0; i < 3; ++i)
      PastePicturePart(canvas.get(), r.left + (horizontal ? i * w : 0), r.top + (horizontal ? 0 : i * h), on_.get(), t);
    thumb = canvas.get();
  }
  auto fader = std::make_unique<JN_Fader>();
  CreateSkinFader(fader.get(), key, id, range, defaultValue, position, t.right - t.left, t.bottom - t.top, style, this,
                  SkinSection(), off_.get(), thumb, nullptr);
  if (fader->m_hWnd == nullptr) return nullptr;
  JN_Fader* raw = fader.get();
  faders_[id] = std::move(fader);
  return raw;
}

JN_PeakMeterCtrl* CAudioFXPage::AddMeter(const char* key, int id, int range, int style) {
  RECT r{};
  if (key == nullptr || ReadSkinControlRect(SkinSection(), key, nullptr, &r) != 1) return nullptr;
  auto meter = std::make_unique<JN_PeakMeterCtrl>();
  CreateSkinMeter(meter.get(), key, id, range, style, this, SkinSection(), off_.get(), on_.get(), nullptr);
  if (meter->m_hWnd == nullptr) return nullptr;
  JN_PeakMeterCtrl* raw = meter.get();
  meters_[id] = std::move(meter);
  return raw;
}

JN_Static* CAudioFXPage::AddText(const char* key, int id, const char* text, int size, DWORD windowStyle,
                                 const char* section, const CDIB* background) {
  // Both the section and the background can be given by the caller; null falls back to the page's
  // own section and its "off" picture.
  const char* s = section != nullptr ? section : SkinSection();
  RECT r{};
  if (key == nullptr || ReadSkinControlRect(s, key, nullptr, &r) != 1) return nullptr;
  auto control = std::make_unique<JN_Static>();
  CreateSkinStatic(control.get(), key, id, text != nullptr ? text : "", size, RGB(255, 255, 255), windowStyle, 0, this,
                   s, background != nullptr ? background : off_.get(), nullptr);
  if (control->m_hWnd == nullptr) return nullptr;
  JN_Static* raw = control.get();
  // The four analyser panels share one id: each keeps its own window.
  texts_[texts_.count(id) ? id * 16 + int(texts_.size()) : id] = std::move(control);
  return raw;
}

void CAudioFXPage::CreateControls() {
  controlsCreated_ = true;
  const bool project = !IsObjectPage();
  // Read before the controls are made, because buttons with text and the transport area take their
  // text colour from it.
  ReadSectionMenuLook(SkinSection(), &menuLook_);
  if ((kind_ & kAudioFXImportSection) != 0) {
    AddButton("OpenBtn", 40700, 0, false);
    AddButton("RecordBtn", 40701, 0, false);
    AddButton("RipCDBtn", 40702, 0, false);
    AddText("OpenStc", 40640, LoadResString(41788, "Open"), 12, 1, nullptr, nullptr);
    AddText("RecordStc", 40641, LoadResString(41789, "Record"), 12, 1, nullptr, nullptr);
    AddText("RipCDStc", 40642, LoadResString(41790, "Rip CD"), 12, 1, nullptr, nullptr);
  }
  if ((kind_ & kAudioFXExportSection) != 0) {
    AddButton("ExportPodcastBtn", 40697, 0, false);
    AddButton("SaveBtn", 40703, 0, false);
    AddButton("MakeCDBtn", 40704, 0, false);
    AddButton("MakeDVDBtn", 40687, 0, false);
    AddButton("MakeMusicDVDBtn", 40692, 0, false);
    AddText("SaveStc", 40643, LoadResString(41791, "Save"), 12, 1, nullptr, nullptr);
    AddText("MakeCDStc", 40644, LoadResString(41792, "Make CD"), 12, 1, nullptr, nullptr);
    AddText("MakeDVDStc", 40645, LoadResString(41793, "Make DVD"), 12, 1, nullptr, nullptr);
    AddText("MakeMusicDVDStc", 40655, LoadResString(41797, "Make music DVD"), 12, 1, nullptr, nullptr);
  }
  // Exists on the project page only; OnBypassAll therefore looks for it on pages[0], whichever
  // page is running the command.
  if (project) AddButton("BypassFXBtn", kBypassAllButtonId, JN_UniButton::kToggle, false);
  if ((kind_ & (kAudioFXEffectSection | kAudioFXObjectSection)) != 0) {
    AddButton("WizardCleanBtn", 40604, 0, false);
    AddButton("WizardSoundBtn", 40605, 0, false);
    AddButton("WizardCleanMenBtn", 40635, 0, false);
    AddButton("WizardSoundMenBtn", 40636, 0, false);
  }
  if ((kind_ & kAudioFXExportSection) != 0) AddButton("WizardCDBtn", 40607, 0, false);
  if (HasStrips()) CreateStripControls();
  // The object section's own buttons (OK, Cancel, Next ...) and its
  // description are the object controls'.
  CreateAreas();
  // Every control's help text, with its command's menu path and shortcut.
  EnableToolTips(TRUE);
  // The hook runs after the page's own controls and areas exist, and before the first refresh.
  if (auto hook = GetAudioFXPageAreaHooks().createControls) hook(this, kind_);
  ReadMenuLookAndRegion();
  // The object page ticks at 500 ms, which matches the blink timer id 1 and the blink period that
  // ObjectSectionControls declares. Changing either value here also affects that blinking.
  SetTimer(1, IsObjectPage() ? 500 : 1000);
  // Comes last because it writes checks, positions and names into the controls created above.
  UpdateFromChain();
}

void CAudioFXPage::CreateStripControls() {
  // These three faders start at 120 and take it as their default; the rest use 0. The match is by
  // skin key, so a key renamed in kStrips must be renamed here too.
  auto centred = [](const char* key) {
    return std::strcmp(key, "StereoEnhancerFader") == 0 || std::strcmp(key, "EQEnhancerFader") == 0 ||
           std::strcmp(key, "SoundClonerFader") == 0;
  };
  for (const StripRow& row : kStrips) {
    // Applies to the reverb row: the project page gets no reverb controls, although
    // UpdateFromChain still looks the effect up.
    if (row.objectOnly && !IsObjectPage()) continue;
    AddButton(row.onOffKey, row.onOff, JN_UniButton::kToggle, false);
    const int start = centred(row.faderKey) ? 120 : 0;
    AddFader(row.faderKey, row.fader, kControlPositions, start, start, "EffectThumb", JN_Fader::kHorizontal);
    if (JN_UniButton* preset = AddButton(row.presetKey, row.preset, 0, true)) preset->SetFontHeight(12);
    // The decrackler row has no edit key, as it shares the declicker's edit button.
    if (row.editKey != nullptr) AddButton(row.editKey, row.edit, 0, false);
  }
}

void CAudioFXPage::ReadMenuLookAndRegion() {
  ReadSectionMenuLook(SkinSection(), &menuLook_);
  regionPoints_ = 0;
  if (!IsObjectPage()) return;
  const std::vector<POINT> corners = ReadSectionRegion(SkinSection());
  // A section without corner points leaves the window rectangular and regionPoints_ at 0.
  if (corners.empty()) return;
  if (HRGN region = ::CreatePolygonRgn(corners.data(), int(corners.size()), ALTERNATE)) {
    // After a successful call Windows owns the region, so it must not be deleted or used again
    // here.
    SetWindowRgn(region, TRUE);
    regionPoints_ = int(corners.size());
  }
}

// ---- refresh ----------------------------------------------------------------------------

void CAudioFXPage::ShowPresetName(CAudioEffect* effect, JN_UniButton* button, int /*group*/) {
  if (button == nullptr) return;
  // An absent effect blanks the button, while an effect whose settings match no named preset shows
  // the "User" text.
  if (effect == nullptr) {
    button->SetText("");
    return;
  }
  const char* name = effect->GetMatchingPresetDisplayName();
  button->SetText(name != nullptr && *name != '\0' ? name : LoadResString(kPresetUserTextId, "User"));
}

void CAudioFXPage::RefreshStrip(int index) {
  // The index is a position in kStrips, not a slot. The caller must have checked chain_, which is
  // used below without a test.
  const StripRow& row = kStrips[index];
  CAudioEffect* effect = effects_[size_t(row.slot)];
  if (row.slot == kStripDynamics && effect == nullptr) effect = effects_[kStripAdvancedDynamics];
  // A strip without an effect keeps what its controls showed before.
  if (effect == nullptr) return;
  const uint32_t sw = effect->GetSwitchFlags();
  // The two rules differ for an effect that is merely bypassed: with the word 0x1, kOffBitClear
  // leaves the fader enabled and kNeitherBypassNorOff disables it.
  bool faderOn = row.enable == Enable::kOffBitClear ? (sw & 0x2u) == 0 : (sw & 0x3u) == 0;
  bool buttonOn = faderOn;
  if (row.slot == kStripEqualiser) {
    // The button speaks for the pair 101 and 102, the fader for 101 alone. With 101 at 0x2 and 102
    // at 0, the button is checked while the fader stays disabled.
    buttonOn = !((sw & 0x3u) != 0 && NotActive(chain_->FindEffect(102, 8)));
  } else if (row.slot == kStripMultiband) {
    // Here too the partner can keep the button checked, but only the off bit of 238 counts: a
    // bypassed 238 still shows as on.
    buttonOn = !((sw & 0x2u) != 0 && NotActive(chain_->FindEffect(400, 8)));
  } else if (row.slot == kStripDynamics && effect == effects_[kStripAdvancedDynamics]) {
    buttonOn = faderOn = (sw & 0x3u) == 0;
  }
  if (JN_UniButton* b = Button(row.onOff)) b->SetCheck(buttonOn ? 1 : 0);
  // The dynamics strip falls back on effect 237, whose fader value is parameter 22 instead of the
  // row's 0. OnFaderChanged makes the same substitution, and both must agree or the thumb would
  // show a value it does not set.
  const int32_t parameter = effect == effects_[kStripAdvancedDynamics] && row.slot == kStripDynamics ? 22 : row.parameter;
  if (JN_Fader* f = Fader(row.fader)) {
    f->Enable(faderOn ? TRUE : FALSE);
    const int position = GetParameterSliderPosition(effect, parameter);
    // A negative result is no position, so the thumb stays where it is.
    if (position >= 0) f->SetPos(position, FALSE);
  }
  JN_UniButton* preset = Button(row.preset);
  // The denoiser and the sound cloner show the name of a settings file, kept in string parameters
  // 36 and 17, rather than a matching preset.
  if (row.slot == kStripDenoiser) {
    if (preset) preset->SetText(GetPresetDisplayName(ReadPathParameter(effect, 36), "", true).c_str());
  } else if (row.slot == kStripSoundCloner) {
    if (preset) preset->SetText(GetPresetDisplayName(ReadPathParameter(effect, 17), "", false).c_str());
  } else {
    ShowPresetName(effect, preset, 0);
  }
}

// Looks the effects up again and caches them in effects_, which the fader and command handlers
// then use. It has to run after the chain or its effects change, or those handlers would work on
// the old pointers.
void CAudioFXPage::UpdateFromChain() {
  if (m_hWnd == nullptr) return;
  if (IsLiveChain(chain_) && HasStrips()) {
    effects_[kStripDeclicker] = chain_->FindEffect(211, 8);
    effects_[kStripDecrackler] = chain_->FindEffect(221, 8);
    effects_[kStripDeclipper] = chain_->FindEffect(193, 8);
    effects_[kStripDenoiser] = chain_->FindEffect(350, 8);
    effects_[kStripDehisser] = chain_->FindEffect(201, 8);
    effects_[kStripStereoEnhancer] = chain_->FindEffect(235, 8);
    effects_[kStripEqualiser] = chain_->FindEffect(101, 8);
    effects_[kStripBrilliance] = chain_->FindEffect(239, 8);
    effects_[kStripSoundCloner] = chain_->FindEffect(362, 8);
    effects_[kStripDynamics] = chain_->FindEffect(80, 8);
    // Filled only when effect 80 is absent, so the two dynamics slots never both hold an effect.
    // Other methods rely on this when they take the second slot because the first is null.
    effects_[kStripAdvancedDynamics] = effects_[kStripDynamics] == nullptr ? chain_->FindEffect(237, 8) : nullptr;
    effects_[kStripMultiband] = chain_->FindEffect(238, 8);
    effects_[kStripReverb] = chain_->FindEffect(21, 8);
    // Runs after all the lookups, because the dynamics strip reads two slots.
    for (int i = 0; i < int(std::size(kStrips)); ++i) RefreshStrip(i);
  }
  ScopeAreasNow();
  if (pluginStrips_) pluginStrips_->UpdatePluginStrips();
  if (objectControls_) objectControls_->UpdateResampleDisplay(true);
  if (JN_UniButton* bypass = Button(kBypassAllButtonId)) {
    const MasterMixState* m = GetMasterMixState(GetAudioFXRackState().project, false);
    // Without a mix state the button is shown unchecked.
    bypass->SetCheck(m != nullptr && (m->flags & kMasterBypassAllBit) != 0 ? 1 : 0);
  }
  if (transport_) transport_->ShowVolume();
}

// ---- the transport, object and plug-in areas ------------------------------------------

void CAudioFXPage::CreateAreas() {
  transport_ = std::make_unique<AudioFXTransportArea>();
  // Repeated after each area is constructed: areas that do not exist yet are skipped, so a new one
  // gets its project and object only from the next call, which must come before its Create.
  ScopeAreasNow();
  transport_->Create(this, kind_, SkinSection(), off_.get(), on_.get(), highlight_.get(), nullptr, menuLook_.text);
  if (IsObjectPage()) {
    objectControls_ = std::make_unique<ObjectSectionControls>();
    objectControls_->SetHooks(GetObjectSectionHooks());
    ScopeAreasNow();
    objectControls_->Create(this, SkinSection(), off_.get(), on_.get(), highlight_.get(), nullptr);
  }
  if (HasStrips()) {
    // The insert menu's choice comes back to the page by its menu kind.
    if (!GetPluginSlotHost().setMenuKind) GetPluginSlotHost().setMenuKind = [](int kind) { SetAudioFXPageMenuKind(kind); };
    pluginStrips_ = std::make_unique<PluginStripControls>();
    ScopeAreasNow();
    pluginStrips_->Create(this, SkinSection(), off_.get(), on_.get(), highlight_.get(), nullptr);
  }
}

void CAudioFXPage::ScopeAreasNow() {
  ProjektInfo* project = GetAudioFXRackState().project;
  // The rack state is shared by both pages, so the project page passes null here even while an
  // object is bound.
  PlayListEntry* object = IsObjectPage() ? GetAudioFXRackState().object : nullptr;
  if (transport_) transport_->SetScope({project, object});
  if (objectControls_) objectControls_->SetScope(project, object);
  if (pluginStrips_) pluginStrips_->SetScope({project, object, IsObjectPage()});
}

bool CAudioFXPage::AreaCommand(int id, int code) {
  // The shared popup ids: the object page's factors, else the plug-in
  // insert menu.
  if (id >= kRackPopupFirstId && id <= kRackPopupLastId) {
    // Several popup menus share this id range, so the id alone does not tell whose entry was
    // chosen. The kind recorded for the last menu decides, and must have been set before that menu
    // opened.
    const int menuKind = GetAudioFXPageMenuKind();
    if (menuKind == kResampleFactorMenuKind && objectControls_) return objectControls_->OnCommand(id, BN_CLICKED);
    if ((menuKind == kSlotMenuKindBetween || menuKind == kObjectSlotMenuKind || menuKind == kMasterSlotMenuKind) &&
        pluginStrips_) {
      pluginStrips_->InsertPluginFromMenu(UINT(id));
      return true;
    }
    // An unknown kind counts as not handled, which lets OnCommand pass the id on to the command
    // hook.
    return false;
  }
  // The areas are asked in turn and the first to claim the id ends the search.
  if (transport_ && transport_->OnCommand(id, UINT(code))) return true;
  if (objectControls_ && objectControls_->OnCommand(id, UINT(code))) return true;
  return pluginStrips_ && pluginStrips_->OnCommand(id, UINT(code));
}

bool CAudioFXPage::AreaFader(int id, int position) {
  if (transport_ && transport_->OnFaderMoved(id, position)) return true;
  return objectControls_ && objectControls_->OnFaderMoved(id, position);
}

void CAudioFXPage::TakeAreaRefresh() {
  if (transport_ && transport_->TakePendingRefresh()) {
    if (ProjektInfo* project = GetAudioFXRackState().project) (void)RefreshProjectWindowOf(project, 1);
  }
}

// ---- strip commands ---------------------------------------------------------------------

void CAudioFXPage::ToggleEffect(CAudioEffect* effect, JN_UniButton* button, JN_Fader* fader) {
  if (effect == nullptr) return;
  ProjektInfo* project = GetAudioFXRackState().project;
  PlayListEntry* object = GetObject(false);
  // Taken before the switch changes, so the project window is redrawn only when the object gains
  // its first active effect or loses its last.
  const bool wasActive = ObjectHasActiveEffects(project, object);
  uint32_t word = effect->GetSwitchFlags() ^ 0x2u;
  if (button != nullptr) {
    const int check = button->GetCheck();
    // With a button, its check is the wanted state and overrides the flipped word: checked clears
    // 0x2, unchecked sets it. The plain flip counts only when no button is given.
    word = check != 0 ? (word & ~0x2u) : (word | 0x2u);
  }
  word = effect->SetSwitchFlags(word, true);
  effect->SetFlags(0x8000);
  // The controls follow the word the effect returns, not the one requested, so they stay right if
  // the effect does not take the change.
  const bool off = (word & 0x2u) != 0;
  if (fader != nullptr) fader->Enable(off ? FALSE : TRUE);
  if (button != nullptr) button->SetCheck(off ? 0 : 1);
  SyncLinkedSwitch(effect, chain_);
  chainUntouched_ = false;
  if (ObjectHasActiveEffects(project, object) != wasActive && project != nullptr) (void)RefreshProjectWindowOf(project, 1);
  MarkProjectChanged();
}

// Returns true only when this call cleared the off bit; an effect that was already on gives false,
// as does a missing one. Bypass is a separate bit and is not touched here.
bool CAudioFXPage::EnsureEffectOn(CAudioEffect* effect, JN_UniButton* button, JN_Fader* fader) {
  if (effect == nullptr) return false;
  ProjektInfo* project = GetAudioFXRackState().project;
  PlayListEntry* object = GetObject(false);
  const bool wasActive = ObjectHasActiveEffects(project, object);
  bool switched = false;
  if ((effect->GetSwitchFlags() & 0x2u) != 0) {
    const uint32_t word = effect->SetSwitchFlags(effect->GetSwitchFlags() & ~0x2u, true);
    // If the effect keeps its off bit, button and fader stay as they were.
    if ((word & 0x2u) == 0) {
      switched = true;
      effect->SetFlags(0x8000);
      if (button != nullptr) button->SetCheck(1);
      if (fader != nullptr) fader->Enable(TRUE);
    }
  }
  // Also done when the effect was already on, so a partner that had drifted apart is brought back
  // into line.
  SyncLinkedSwitch(effect, chain_);
  if (ObjectHasActiveEffects(project, object) != wasActive && project != nullptr) (void)RefreshProjectWindowOf(project, 1);
  MarkProjectChanged();
  return switched;
}

void CAudioFXPage::RefreshDenoiserNoisePrint(CAudioEffect* denoiser, JN_UniButton* button) {
  const std::string path = ReadPathParameter(denoiser, 37);
  // Parameter 37 names the file to compare with. A result of at least 0 keeps that file as the
  // shown print in parameter 36; a failed comparison or an empty path ends in "User" and clears
  // parameter 36.
  if (!path.empty() && EffectCommand(denoiser, 9, path.c_str()) >= 0) {
    const size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path that ends in a separator has no file name; button and parameter then stay unchanged.
    if (!file.empty()) {
      (void)denoiser->SetStringParameter(path.c_str(), 36, 0);
      if (button != nullptr) button->SetText(GetPresetDisplayName(path, "", true).c_str());
    }
    return;
  }
  if (button != nullptr) button->SetText(LoadResString(kPresetUserTextId, "User"));
  (void)denoiser->SetStringParameter("", 36, 0);
}

void CAudioFXPage::AfterStripFader(int strip, CAudioEffect* effect) {
  const StripRow& row = kStrips[strip];
  JN_UniButton* preset = Button(row.preset);
  switch (row.after) {
    case After::kUser:
      if (preset != nullptr) preset->SetText(LoadResString(kPresetUserTextId, "User"));
      break;
    case After::kNoisePrint:
      RefreshDenoiserNoisePrint(effect, preset);
      break;
    case After::kUnchanged:
      break;
  }
  if (row.slot == kStripDeclipper && effect != nullptr) {
    // The waveform shows the clipping level while the fader moves, on the
    // shown object (none on the project page).
    SetClipLevelDisplay(GetAudioFXRackState().project, IsObjectPage() ? GetObject(false) : nullptr,
                        ClipMarkLevel(effect->GetParameterValueById(2)));
    clipMarkShown_ = true;
  }
}

void CAudioFXPage::OnFaderChanged(int id, int position) {
  const StripRow* row = nullptr;
  for (const StripRow& r : kStrips)
    if (r.fader == id) row = &r;
  // Faders outside the strips go to the transport and object areas first, and to the hook only if
  // neither takes them.
  if (row == nullptr) {
    if (AreaFader(id, position)) return;
    if (auto hook = GetAudioFXPageAreaHooks().fader) (void)hook(this, id, position);
    return;
  }
  chainUntouched_ = false;
  MarkProjectChanged();
  CAudioEffect* effect = effects_[size_t(row->slot)];
  int32_t parameter = row->parameter;
  // Same fallback as in RefreshStrip: without effect 80 the fader drives parameter 22 of effect
  // 237.
  if (row->slot == kStripDynamics && effect == nullptr) {
    effect = effects_[kStripAdvancedDynamics];
    parameter = 22;
  }
  if (effect == nullptr) return;
  JN_Fader* fader = Fader(row->fader);
  (void)EnsureEffectOn(effect, Button(row->onOff), fader);
  // EnsureEffectOn cleared only the off bit. For these rows a bypassed effect also has its fader
  // disabled, so the bypass has to go and the fader be enabled again.
  if (row->clearBypass) {
    (void)effect->SetBypass(false, 0, false);
    if (fader != nullptr) fader->Enable(TRUE);
  }
  // Command 4 opens the change of the filter and command 5 closes it after the parameter is set; a
  // return added between them would leave the pair open.
  if (row->slot == kStripSoundCloner) (void)EffectCommand(effect, 4, nullptr);
  // The multiband strip moves linked band positions together instead of setting a single
  // parameter.
  if (row->slot == kStripMultiband) {
    (void)SetLinkedBandPositions(effect, 111, position, true);
  } else {
    (void)SetParameterFromSliderPosition(effect, parameter, position, true, true);
  }
  if (row->slot == kStripSoundCloner) (void)EffectCommand(effect, 5, nullptr);
  if (parameter == 22 && effect->GetEffectId() == 237) (void)effect->GetEngineObject(1, nullptr);
  // The pointer difference is the row's position in kStrips, the numbering AfterStripFader
  // expects.
  AfterStripFader(int(row - kStrips), effect);
}

void CAudioFXPage::ShowEffectPresetMenu(CAudioEffect* effect, const RECT& rect) {
  if (effect == nullptr) return;
  // Remembered because the choice is handled by id alone: OnEffectPresetCommand, which OnCommand
  // can also call, takes its effect from here.
  popupEffect_ = effect;
  const AudioEffectId id = effect->GetEffectId();
  EffectPresetMenuRequest request;
  request.effect = effect;
  request.menu = menu_.m_hMenu;
  request.owner = m_hWnd;
  request.at = POINT{rect.right, rect.bottom};
  UINT chosen = 0;
  if (IsDenoiserKind(id)) {
    popupKind_ = 49;
    request.firstId = kPresetMenuFirstId;
    request.lastId = 36399;
    chosen = ::ShowNoisePrintMenu(&request);
  } else if (!IsFilterKind(id)) {
    popupKind_ = 0;
    request.firstId = kFirstPresetMenuCommand;
    request.lastId = kLastPresetMenuCommand;
    chosen = ::ShowEffectPresetMenu(&request);
  } else {
    popupKind_ = 18;
    HMENU menu = ::CreatePopupMenu();
    char current[261] = {};
    const std::string path = ReadPathParameter(effect, 17);
    const size_t slash = path.find_last_of("/\\");
    std::snprintf(current, sizeof current, "%s", (slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, so the
    // choice is handled once, below. The menu is not opened when the builder finds no entries.
    if (BuildPresetMenu(menu, "*.frf", current, 0, 0, 512, "", nullptr) > 0)
      chosen = UINT(::TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RETURNCMD, rect.left, rect.bottom, 0, m_hWnd, nullptr));
    ::DestroyMenu(menu);
  }
  // 0 means that the menu was closed without a choice or was never shown.
  if (chosen != 0) OnEffectPresetCommand(int(chosen));
}

void CAudioFXPage::OnEffectPresetCommand(int id) {
  int index = 0;
  // Both id ranges are turned into an index from 0; an id of 34605 outside the first range gives
  // 5.
  if (id >= kFirstPresetMenuCommand && id <= kLastPresetMenuCommand) index = id - kFirstPresetMenuCommand;
  else if (id >= 34600 && id <= 36399) index = id - 34600;
  CAudioEffect* effect = popupEffect_;
  if (effect == nullptr || chain_ == nullptr) {
    UpdateFromChain();
    return;
  }
  const AudioEffectId effectId = effect->GetEffectId();
  if (GetEffectFamilyKind(effectId) == 21) {
    // Menu entries count from 0 and the first stands for preset 1, so index 4 applies preset 5.
    effect->ApplyPreset(index + 1, 0);
    (void)EnsureEffectOn(effects_[kStripReverb] != nullptr ? effects_[kStripReverb] : effect, Button(40622),
                         Fader(40623));
  } else if (IsDenoiserKind(effectId)) {
    char name[261] = {};
    if (::GetPresetMenuFileName(UINT(id), name, sizeof name)) {
      const std::string path = GetPresetFolder("") + name + ".nrd";
      // The menu gives a bare name, so "hum" becomes "hum.nrd" in the preset folder. The effect is
      // switched on only if the file loaded.
      if (EffectCommand(effect, 6, path.c_str()) >= 0) (void)EnsureEffectOn(effect, nullptr, nullptr);
    }
  } else if (!IsFilterKind(effectId)) {
    // Effect 101 uses the menu index as it is; the others are shifted by one. ApplyLinkedPreset
    // refuses an index beyond the preset count.
    ApplyLinkedPreset(effectId == 101 ? index : index + 1, chain_, effectId);
  } else {
    char name[261] = {};
    // Without a menu the same builder looks up the name at an index. The pattern and the 512 must
    // match the call in ShowEffectPresetMenu, or the index would point at another file.
    if (BuildPresetMenu(nullptr, "*.frf", name, sizeof name, index, 512, "", nullptr) == 1) {
      const std::string path = GetPresetFolder("") + name + ".frf";
      (void)EffectCommand(effect, 4, nullptr);
      // The name is stored only after the curve has loaded, since RefreshStrip shows parameter 17
      // as the current preset.
      if (EffectCommand(effect, 8, path.c_str()) >= 0) (void)effect->SetStringParameter(name, 17, 0);
      (void)EffectCommand(effect, 5, nullptr);
    }
  }
  chainUntouched_ = false;
  MarkProjectChanged();
  UpdateFromChain();
}

void CAudioFXPage::EditEffect(int id) {
  if (holder_ == nullptr || chain_ == nullptr) return;
  const StripRow* row = RowOfControl(id);
  if (row == nullptr) return;
  CAudioEffect* effect = effects_[size_t(row->slot)];
  if (row->slot == kStripDynamics && effect == nullptr) effect = effects_[kStripAdvancedDynamics];
  const bool pair = row->edit == 40632;
  // The shared edit button stands for declicker and decrackler together, so it does nothing unless
  // the chain has both.
  if (pair && (effects_[kStripDeclicker] == nullptr || effects_[kStripDecrackler] == nullptr)) return;
  if (effect == nullptr) return;
  // Held in a local so that SetChain gets the holder that was opened, even if opening the editor
  // changes holder_.
  CAudioEffect** holder = holder_;
  (void)OpenEffectInRack(holder, effect->GetEffectId(), true);
  SetChain(holder, 0);
  chainUntouched_ = false;
  if (pair && IsObjectPage()) UpdateAudioFXPage(0);
}

void CAudioFXPage::OnBypassAll() {
  AudioFXRackState& s = GetAudioFXRackState();
  ProjektInfo* project = s.project;
  if (project == nullptr) return;
  CAudioFXPage* projectPage = s.pages[0];
  JN_UniButton* button = projectPage != nullptr ? projectPage->Button(kBypassAllButtonId) : nullptr;
  // The project page's button gives the wanted state. Without it the stored flag is inverted, and
  // a project without a mix state counts as not bypassed, so the result is to bypass.
  const bool bypass = button != nullptr ? button->GetCheck() != 0
                                        : !(GetMasterMixState(project, false) != nullptr &&
                                            (GetMasterMixState(project, false)->flags & kMasterBypassAllBit) != 0);
  if (MasterMixState* m = GetMasterMixState(project, false)) {
    m->flags = bypass ? (m->flags | kMasterBypassAllBit) : (m->flags & ~kMasterBypassAllBit);
  }
  {
    // Held while the master chain and the object chains are switched, and released at the end of
    // the block, before the pages and the project window are redrawn.
    PlayLock lock;
    if (CAudioEffect** master = effects::GetMasterFxChain(project, false); master != nullptr && *master != nullptr) {
      // SetOn remembers the effects' states and RestoreOnState brings them back, so effects that
      // were off before the bypass stay off after it.
      if (bypass) (void)(*master)->SetOn(false, 0, true);
      else (void)(*master)->RestoreOnState();
      EnableMasterWrapperEffects(project);
    }
    for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t; t = ListNextAs(t)) {
      for (PlayListEntry* o = ListFirstAs<PlayListEntry>(&t->si_Objects); o; o = ListNextAs(o)) {
        // Set before the chains are tested, so objects without a chain carry the mark too.
        o->ple_Flags = bypass ? (o->ple_Flags | kObjectBypassAllMark) : (o->ple_Flags & ~kObjectBypassAllMark);
        int32_t count = 0;
        CAudioEffect** chains = effects::GetObjectAudioFXChains(o, &count);
        if (chains == nullptr || count <= 0 || chains[0] == nullptr) continue;
        // Only the object's first chain is switched.
        if (bypass) (void)chains[0]->SetOn(false, 0, true);
        else (void)chains[0]->RestoreOnState();
      }
    }
  }
  UpdateAudioFXPage(this == s.pages[0] ? 1 : 0);
  (void)RefreshProjectWindowOf(project, 1);
}

// ---- commands ---------------------------------------------------------------------------

void CAudioFXPage::OnCommand(int id, int code) {
  if (IsAudioFXPageControlBlocked(m_hWnd, id)) return;
  if ((id >= kFirstPresetMenuCommand && id <= kLastPresetMenuCommand)) {
    OnEffectPresetCommand(id);
    return;
  }
  if (id == kBypassAllButtonId) {
    // The button tells its press and release too, and each switch of the
    // chains remembers what it finds: a second one would remember every
    // effect as off.
    if (code == BN_CLICKED) OnBypassAll();
    return;
  }
  // The menu button and code 2 from the large wizard button lead to the same menu. Other codes of
  // 40604 go on to the areas and the hook.
  if (id == 40635 || (id == 40604 && code == 2)) {
    ShowLoadSaveMenu(0);
    return;
  }
  if (id == 40636 || (id == 40605 && code == 2)) {
    ShowLoadSaveMenu(1);
    return;
  }
  // A press or release is not taken as a strip command, because acting on it as well as on the
  // click would run the command more than once. Those codes pass on to the areas.
  if (const StripRow* row = RowOfControl(id); row != nullptr && code != JNBN_PUSHED && code != JNBN_RELEASED) {
    CAudioEffect* effect = effects_[size_t(row->slot)];
    if (row->slot == kStripDynamics && effect == nullptr) effect = effects_[kStripAdvancedDynamics];
    if (id == row->onOff) {
      ToggleEffect(effect, Button(row->onOff), Fader(row->fader));
    } else if (id == row->preset) {
      // Stays empty if the button is missing; the menu then opens at the screen origin.
      RECT r{};
      if (JN_UniButton* b = Button(id)) b->GetWindowRect(&r);
      ShowEffectPresetMenu(effect, r);
    } else if (id == row->edit) {
      EditEffect(id);
    }
    return;
  }
  if (AreaCommand(id, code)) return;
  // Reached only by ids that neither the strips nor the areas took; the result is ignored because
  // nothing comes after it.
  if (auto hook = GetAudioFXPageAreaHooks().command) (void)hook(this, id, code);
}

}  // namespace rx
