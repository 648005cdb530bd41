/*
 * Builds one audio effect out of a denoiser, a dehisser and an FFT filter that share a single
 * engine. The three facades hold parameters, buffers and presets and pass their requests to the
 * compound that owns them. The compound makes the engine interface and the noise-print companion
 * on first need, feeds audio blocks through the interface and turns change masks into a rebuild, a
 * mode change or a stream reset. An engine interface has to exist before a noise-print list can be
 * built, a dialog run or a member switched on inside the compound. Saving and loading pack the
 * three members and the compound's own settings into one block of words.
 */
#include "effects/restoration/restoration_effects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/frame_layout.h"
#include "effects/dsp/graph_mapping.h"
#include "effects/framework/sample_fifo.h"
#include "effects/dsp/fft_restoration.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "effects/restoration/fft_filter_presets.h"
#include "effects/restoration/print_profile_file.h"
#include "effects/restoration/noise_print_preview.h"
#include "effects/restoration/noise_prints.h"
#include "engine/core/failure.h"
#include "effects/compute/default_noise_prints.h"
#include "engine/services/edit_presetmenu.h"
#include "effects/compute/magnitude_curves.h"
#include "effects/framework/parameter_rows.h"

namespace {

// ---- the program-wide mains setting ----

std::atomic<int32_t> g_defaultIndex{6};
// Holds 50 or 60, since SetDenoiserMainsFrequency ignores other values. It moves together with
// g_defaultIndex: 50 goes with print row 6, 60 with row 12, and the start values here already form
// such a pair.
std::atomic<int32_t> g_mains{50};
// Stays within 0..2, because the setter drops values outside that range. With 2,
// GetNoisePrintPresetFilter hands out no pattern.
std::atomic<int32_t> g_showMode{0};


// Members and their ids per compound.
struct Ids {
  AudioEffectId compound, denoiser, dehisser, filter;
};
// One row per compound, in the order compound, denoiser, dehisser, filter. The members' ids must
// run on by one: the dehisser and filter facades compute theirs as denoiser id plus 1 and plus 2
// (350 gives 351 and 352), and Member() finds them by comparing those ids with this table.
constexpr Ids kIds[] = {{203, 200, 201, 202}, {353, 350, 351, 352}, {363, 360, 361, 362}};
// An unknown compound id falls back to the first row, the same choice the constructor makes when
// it turns ids other than 353 and 363 into 203.
const Ids& IdsOf(AudioEffectId compound) {
  for (const Ids& i : kIds)
    if (i.compound == compound) return i;
  return kIds[0];
}

// The columns are id, name, minimum, maximum, default and flags. Ids do not follow the row order
// (id 50 is the sixth row), so a position and an id are not interchangeable; Duplicate copies by
// position, the rest of the code here reads by id.
constexpr ParamRow kDenoiserParams[] = {
    {0, "strenghtdehiss", 0, 100, 50, 0},       {1, "mix", 0, 40, 12, 0},
    {2, "SubBassFilterFlag", 0, 1, 0, 0},       {3, "Length", 500, 25000, 2500, 0},
    {4, "AutoLengthFlag", 0, 1, 1, 0},          {50, "SpektrMin", 0.1f, 100000, 8, 0},
    {51, "SpektrMax", 0.1f, 100000, 1600, 0},   {12, "RemovedNoiseFlag", 0, 1, 0, 0},
    {26, "CamcorderNoiseFlag", 0, 1, 0, 0},     {27, "LanguageOptimizedFlag", 0, 1, 0, 0},
    {28, "HumNoiseRatio", 0, 100, 0, 0},        {24, "SpektrMinBackup", 0.1f, 100000, 8, 0},
    {25, "SpektrMaxBackup", 0.1f, 100000, 1600, 0}, {31, "WorkMode", -1, 1, 0, 4},
    {34, "WorkQuality", -1, 1, 0, 0},           {35, "AudioType", -1, 3, 3, 0},
    {32, "HumTrackingFlag", 0, 1, 0, 0},        {33, "AdaptiveThresholdFlag", 0, 1, 0, 0},
    {38, "CurrentOutput", 0, 100, 50, 1},       {39, "StrenghtAdaptive", -25, 25, 0, 0},
    {37, "ShowSpecgram", 0, 1, 0, 0},           {40, "NoisePrintFFTSize", 128, 16384, 2048, 0},
};

// Id 15 serves as the quality of the whole compound: GetQuality and SetQuality read and write it
// here, whichever member asks. Its default 11 agrees with the AudioType default 3, which
// QualityForAudioType also turns into 11.
constexpr ParamRow kDehisserParams[] = {
    {0, "strenghtdehiss", 0, 100, 35, 0},       {1, "mix", 0, 30, 6, 0},
    {6, "bypdehissflag", 0, 1, 0, 0},           {11, "removedhissflag", 0, 1, 0, 0},
    {15, "modefftfilter", 1, 16, 11, 0x404},    {20, "histo", 1, 2, 1, 0x400},
    {21, "hznote", 1, 2, 1, 0x400},             {22, "scalex", 1, 2, 1, 0x400},
    {23, "scaley", 1, 2, 1, 0x400},             {17, "scrolly", 0, 1000, 500, 0},
    {45, "XRangeMin", 0, 1000000, 0, 0},        {46, "XRangeMax", 0, 1000000, 0, 0},
    {47, "YRangeMin", -1000, 1000, 0, 0},       {48, "YRangeMax", -1000, 1000, 0, 0},
    {49, "YWholeMin_Scale1", -1000, 1000, -120, 0}, {50, "YWholeMax_Scale1", -1000, 1000, -40, 0},
    {51, "YWholeMin_Scale2", -1000, 1000, 0.01f, 0}, {52, "YWholeMax_Scale2", -1000, 1000, 1.4125375f, 0},
    {53, "FftScaleFlag", 0, 32768, 0, 1},       {34, "WorkQuality", -1, 1, 0, 0},
    {35, "AudioType", -1, 3, 3, 0},             {33, "AdaptiveThresholdFlag", 0, 1, 0, 0},
    {38, "CurrentOutput", 0, 100, 50, 1},       {39, "StrenghtAdaptive", -25, 25, 0, 0},
};

// The default of id 29 in this table is replaced by Declare with the constructor's choice. Ids 9
// and 30 carry the same defaults as ids 7 and 1 (0 and 20), and a newly built simulation filter
// sets them back to exactly these numbers.
constexpr ParamRow kFilterParams[] = {
    {7, "vol2", -20, 20, 0, 0},                 {9, "vol2old", -20, 20, 0, 0},
    {17, "scrolly", 0, 1000, 0, 0},             {18, "scrollyfilter", 0, 1000, 714, 0},
    {16, "scrollx", 0, 10000, 0, 0},            {19, "zoomx", 0, 1000, 0, 0},
    {20, "histo", 1, 2, 1, 0x400},              {21, "hznote", 1, 2, 1, 0x400},
    {22, "scalex", 1, 2, 2, 0x400},             {23, "scaley", 1, 2, 1, 0x400},
    {45, "XRangeMin", 0, 1000000, 0, 0},        {46, "XRangeMax", 0, 1000000, 0, 0},
    {47, "YRangeMin", -1000, 1000, 0, 0},       {48, "YRangeMax", -1000, 1000, 0, 0},
    {49, "YWholeMin_Scale1", -1000, 1000, -120, 0}, {50, "YWholeMax_Scale1", -1000, 1000, 20, 0},
    {51, "YWholeMin_Scale2", -1000, 1000, 0.000001f, 0}, {52, "YWholeMax_Scale2", -1000, 1000, 1.4125375f, 0},
    {53, "FftScaleFlag", 0, 32768, 0, 0},       {29, "specsimflag", 0, 1, 0, 0},
    {1, "mix", 0, 40, 20, 0},                   {30, "mixold", 0, 40, 20, 0},
    {43, "analysis_mode", -1, 1, -1, 0},
};

// A simulationDefault of 0 or more replaces the default of id 29 and leaves the other rows alone.
// With -1 the row's own default stands, which is why the denoiser and dehisser leave the argument
// out.
template <size_t N>
void Declare(CAudioEffect* e, const ParamRow (&rows)[N], int32_t simulationDefault = -1) {
  for (const ParamRow& r : rows) {
    const float def = (r.id == 29 && simulationDefault >= 0) ? static_cast<float>(simulationDefault) : r.def;
    e->AddParameter(r.id, r.name, r.minimum, r.maximum, def, r.flags);
  }
}

// The dehisser's built-in presets over ids 0, 39, 1, 34, 35, 33; NAN keeps
// the parameter's default.
constexpr float D = NAN;
struct DehissPreset {
  const char* name;
  float values[6];
};
// The order matters, because the compound's constructor applies a preset by its position: index 3
// is the row with 12 for id 1 and 1 for id 33. In the last row the six values mean id 0 = 70, id
// 39 default, id 1 = 8, id 34 default, id 35 = 0 and id 33 default.
const DehissPreset kDehissPresets[] = {
    {"None", {D, D, 0, D, D, D}},
    {"Schwacher Rauschpegel", {30, D, 6, D, D, D}},
    {"Kasettenrek. Pop", {45, D, 12, D, D, D}},
    {"Kasettenrek. Pop unterschiedl. Rauschpegel", {D, D, 12, D, D, 1}},
    {"Kasettenrek. Klassik", {45, D, 12, D, 0, D}},
    {"Alte Bandaufnahmen Pop", {70, D, 12, D, D, D}},
    {"Alte Bandaufnahmen Klassik", {70, D, 8, D, 0, D}},
};
// Position i names the parameter that value i of a preset row belongs to, so this list and the
// rows above must be changed together.
constexpr int32_t kDehissPresetIds[6] = {0, 39, 1, 34, 35, 33};

// The three values start at 0, so an id whose range is not filled in gives 0.
float DefaultOf(CAudioEffect* e, int32_t id) {
  float mn = 0, mx = 0, def = 0;
  e->GetParameterRangeById(id, &mn, &mx, &def);
  return def;
}

// One guard for the member lock.
class MembersLocked {
 public:
  // The lock is held for the guard's lifetime and released on each way out of the scope, including
  // an early return from a search. Copying is forbidden because a second guard would unlock the
  // same chain twice.
  explicit MembersLocked(CAudioEffect* chain) : chain_(chain) { chain_->LockMembers(); }
  ~MembersLocked() { chain_->UnlockMembers(); }
  MembersLocked(const MembersLocked&) = delete;
  MembersLocked& operator=(const MembersLocked&) = delete;

 private:
  CAudioEffect* chain_;
};

// The switch rule of the facades: alone with capability 0x100000 the on/off
// bit stays; with an owner a switch-on needs an engine interface. Answers
// true when the request may go on to the base.
bool MaySwitch(CAudioEffect* self, CCompoundDenoisDehiss* owner, uint32_t* word) {
  // Bit 0x2 set means off. Going from 0x2 to 0x0 is therefore a switch-on, and only then is the
  // owner asked for an engine; a request that switches off or leaves the state alone does not
  // create one.
  const uint32_t current = self->GetSwitchFlags();
  if (owner == nullptr) {
    // The caller's word is changed in place: with the capability, a request of 0x0 while the
    // current word holds 0x2 becomes 0x2, while the other bits pass as requested.
    if (self->HasCapability(0x100000)) *word = (*word & ~0x2u) | (current & 0x2u);
    return true;
  }
  // EnsureEngineInterface answers 0 when no engine could be made, and that refuses the switch-on.
  // The facades then return their current word unchanged, so a member does not show as on without
  // an engine behind it.
  const bool switchingOn = (*word & 0x2u) == 0 && (current & 0x2u) != 0;
  return !(switchingOn && owner->EnsureEngineInterface() == 0);
}

}  // namespace

// ---- program-wide operations ----

DenoiserMainsSetting GetDenoiserMainsSetting() {
  DenoiserMainsSetting s;
  s.defaultIndex = g_defaultIndex.load();
  s.mainsFrequency = g_mains.load();
  s.showMode = g_showMode.load();
  return s;
}

// A frequency other than 50 or 60 leaves the frequency and the default print as they are, and a
// show mode outside 0..2 leaves the mode. A caller can so change one setting by passing an
// out-of-range value for the other, such as (0, 2) for the mode alone.
void SetDenoiserMainsFrequency(int32_t frequency, int32_t showMode) {
  if (frequency == 50) {
    g_defaultIndex = 6;
    g_mains = 50;
  } else if (frequency == 60) {
    g_defaultIndex = 12;
    g_mains = 60;
  }
  if (showMode >= 0 && showMode <= 2) g_showMode = showMode;
}

// The row is checked against the table's size, and a row outside it gives the name in row 6. The
// denoiser takes this name when it is constructed, so a later change of the mains setting does not
// rename the print of an existing effect.
const char* DefaultNoisePrintName() {
  const int32_t row = g_defaultIndex.load();
  return row >= 0 && row < kBuiltInNoisePrintRows ? BuiltInNoisePrintNames[row] : BuiltInNoisePrintNames[6];
}

void GetNoisePrintPresetFilter(char* pattern, int32_t size, uint32_t* flags) {
  // When it returns here, pattern and flags are left untouched, so the caller must have filled
  // them with its own defaults before the call.
  if (g_showMode.load() == 2 || pattern == nullptr || size < 1 || flags == nullptr) return;
  *flags |= 2;
  std::snprintf(pattern, static_cast<size_t>(size), "%s.nrd", g_mains.load() == 50 ? "*60Hz*" : "*50Hz*");
}

// The value is rounded first, so 2.4 counts as 2 and gives quality 2, while 2.6 counts as 3 and
// gives 11. Types outside 0..3, the range's own -1 among them, give -1, which the callers take as
// leaving the quality alone.
int32_t QualityForAudioType(float audioType) {
  const long t = std::lround(audioType);
  if (t >= 0 && t <= 2) return 2;
  if (t == 3) return 11;
  return -1;
}

// ---- the denoiser ----

CVirtualDenoiser::CVirtualDenoiser(CCompoundDenoisDehiss* owner, const TAFXStreamInfo* stream)
    : CVirtualAudioEffect(4, stream), name_(DefaultNoisePrintName()) {
  // The owner is set before anything else, because Owner() and through it the effect id and the
  // engine depend on this link.
  SetCompoundChain(owner);
  Declare(this, kDenoiserParams);
  float noise[kDefaultSpectrumBins], analysis[kDefaultSpectrumBins];
  const int32_t n = FillDefaultNoiseSpectrum(noise);
  // Both channels start with the same default spectrum. Buffers and value rows are looked up
  // separately, so a number can occur in both: 12 is RemovedNoiseFlag among the rows and NBQKanal2
  // here. Ids 11 to 13 are the ones GetExtraData and SetExtraData reach as index 1 to 3.
  AddBufferParameter(11, "NBQKanal1", 2050, noise, n, 0);
  AddBufferParameter(12, "NBQKanal2", 2050, noise, n, 0);
  AddBufferParameter(13, "Analysebuffer", 2050, analysis, FillDefaultAnalysisSpectrum(analysis), 0);
  AddBufferParameter(14, "NBQKanal1Backup", 2050, nullptr, 0, 0);
  AddBufferParameter(15, "NBQKanal2Backup", 2050, nullptr, 0, 0);
  AddBufferParameter(16, "AnalysebufferBackup", 2050, nullptr, 0, 0);
  AddStringParameter(35, "NoiseSampleName", 260, nullptr, 0, 8);
  AddStringParameter(36, "PresetName", 260, nullptr, 0, 8);
  AddStringParameter(37, "LastPresetNameTemp", 260, nullptr, 0, 9);
  AddBufferParameter(30, "draw_temp", 4100, nullptr, 0, 1);
  AddStringParameter(18, "noisesamplename", 25, nullptr, 0, 8);
  AddStringParameter(41, "presetname", 25, nullptr, 0, 8);
}

namespace {
// Whether the list's entry stands for the print of that name: the name
// itself, or "NoisePrint", which the material's print keeps also while the
// list shows it as "NoisePrint*".
bool ListedUnder(const std::string& entry, const std::string& name) {
  // The reverse does not hold: asking for "NoisePrint*" does not find an entry "NoisePrint". The
  // name held in name_ is the form without the star, which RefreshNoisePrintSelection takes care
  // of.
  return entry == name || (name == "NoisePrint" && entry == "NoisePrint*");
}
}  // namespace

// Gives null when the facade stands in no chain or in a chain of another kind, so the methods that
// can run outside the compound test the result before using it.
CCompoundDenoisDehiss* CVirtualDenoiser::Owner() const {
  return dynamic_cast<CCompoundDenoisDehiss*>(const_cast<CVirtualDenoiser*>(this)->GetCompoundChain());
}

// The list is built on first need, not at construction, because it needs the engine interface and
// the companion. If either is missing, listReady_ stays false and the next call tries again.
void CVirtualDenoiser::InitNoisePrintList() {
  if (listReady_) return;
  CCompoundDenoisDehiss* o = Owner();
  if (o == nullptr || o->EnsureEngineInterface() < 0 || o->Interface() == nullptr || o->Companion() == nullptr) return;
  // The flag goes up before the work starts, so a call that comes back through Companion() during
  // the build returns at once instead of building a second time.
  listReady_ = true;
  // The inverse state is read before the list is built and written back afterwards, so the setting
  // survives whatever the build does to it.
  const bool inverted = IsNoisePrintInverted();
  PrepareNoisePrintEngine();
  o->Companion()->PrepareForProject();
  (void)LoadNoisePrintList();
  SetNoisePrintInverted(inverted);
}

// The entry to the noise-print list for nearly all methods below: it builds the list when needed.
// A non-null answer also proves that the owner and its interface exist, which is why some callers
// follow Owner()->Interface() without testing again.
CDSP1* CVirtualDenoiser::Companion() {
  InitNoisePrintList();
  CCompoundDenoisDehiss* o = Owner();
  return listReady_ && o != nullptr && o->Interface() != nullptr ? o->Companion() : nullptr;
}

void CVirtualDenoiser::PrepareNoisePrintEngine() {
  CCompoundDenoisDehiss* o = Owner();
  if (o != nullptr && o->Interface() != nullptr) o->Interface()->PrepareStages();
}

bool CVirtualDenoiser::LoadNoisePrintList() {
  CCompoundDenoisDehiss* o = Owner();
  // Asks the owner directly and not through this class's Companion(), since InitNoisePrintList is
  // the caller and the list is what is being built here.
  CDSP1* c = o != nullptr && o->Interface() != nullptr ? o->Companion() : nullptr;
  if (c == nullptr) return false;
  c->BuildNoisePrintList(name_);
  return true;
}

// 3 stands for an id not worked out yet. It is settled once an owner is known and then kept;
// without an owner 200 is answered but not stored, so a facade placed in a compound later still
// gets that compound's id.
AudioEffectId CVirtualDenoiser::GetEffectId(int) {
  if (effectId_ == 3) {
    CCompoundDenoisDehiss* o = Owner();
    if (o == nullptr) return 200;
    effectId_ = o->DenoiserId();
  }
  return effectId_;
}

const char* CVirtualDenoiser::GetEffectName() { return "Denoiser/Dehisser/FFT Filter"; }

uint32_t CVirtualDenoiser::SetSwitchFlags(uint32_t word, bool notify) {
  if (!MaySwitch(this, Owner(), &word)) return GetSwitchFlags();
  return CAudioEffect::SetSwitchFlags(word, notify);
}

void CVirtualDenoiser::OnReset() {
  if (CCompoundDenoisDehiss* o = Owner()) o->OnReset();
  if (HasFlag(EFFECT_ENGINE_CREATED)) ApplyParameterChanges(2);
}

namespace {
// The callers' file-name buffers of the settings-file codes.
constexpr size_t kFileNameBuffer = 260;
}  // namespace

const char* const kDamagedNoisePrintText =
    "The noise print cannot be taken: the chosen stretch holds damaged samples (not a number or infinite). "
    "Choose another stretch of background noise.";

// The meaning of argument depends on the code: for 1, 2 and 6 to 9 it is really a char pointer,
// for 10 an int32_t pointer, and only for 3 a place for a pointer. Codes within 1..10 make a
// missing engine interface first, even those that merely read the name.
int CVirtualDenoiser::GetEngineObject(int code, void** argument) {
  if (code < 1 || code > 10) return -10;
  CCompoundDenoisDehiss* o = Owner();
  if (o != nullptr && o->Interface() == nullptr) o->EnsureEngineInterface();
  CDSPEngine* engine = o != nullptr && o->Interface() != nullptr ? o->Interface()->Engine() : nullptr;
  switch (code) {
    case 1: {
      const char* text = reinterpret_cast<const char*>(argument);
      if (text == nullptr) return -3;
      if (text[0] == '\0') return -1;
      name_ = text;
      return 0;
    }
    case 2: {
      char* out = reinterpret_cast<char*>(argument);
      if (out == nullptr) return -3;
      // At most 255 characters and a closing zero are written, so the caller's buffer must hold
      // 256 bytes, as those in AssignFrom and Duplicate do.
      const size_t n = std::min<size_t>(name_.size(), 255);
      std::memcpy(out, name_.data(), n);
      out[n] = '\0';
      return 0;
    }
    case 3:
      if (o == nullptr) return -4;
      if (argument == nullptr) return -3;
      *argument = o->Interface();
      return 0;
    // Codes 4 and 5 set the list's state by hand. After 4 the list is taken as ready without being
    // built; after 5 the next Companion() builds it again.
    case 4: listReady_ = true; return 0;
    case 5: listReady_ = false; return 0;
    case 10:
      if (engine == nullptr || argument == nullptr) return -2;
      *reinterpret_cast<int32_t*>(argument) = engine->FFTLength();
      return 0;
    case 6:
    case 7: {
      char* buffer = reinterpret_cast<char*>(argument);
      if (engine == nullptr || buffer == nullptr) return -2;
      // The name "NoisePrint" stands for a print taken from the material that has not been stored
      // under a name of its own. Writing settings that refer to it is refused with a message and
      // -11.
      if (code == 7 && name_ == "NoisePrint") {
        rx::ShowMessageId(362, rx::mb::kIconWarning);
        return -11;
      }
      if (code == 7 && name_.empty()) return -2;
      // The buffer is read for at most 259 bytes, so a missing zero does not lead past its end.
      // The name can change in the call and is written back with its zero, so the caller must
      // provide the full 260 bytes.
      std::string file(buffer, strnlen(buffer, kFileNameBuffer - 1));
      const bool ok = code == 6 ? ReadNoisePrintSettings(this, o->Dehisser(), &file)
                                : WriteNoisePrintSettings(this, o->Dehisser(), true, &file, name_);
      const size_t n = std::min<size_t>(file.size(), kFileNameBuffer - 1);
      std::memcpy(buffer, file.data(), n);
      buffer[n] = '\0';
      return ok ? 0 : -2;
    }
    case 8:
    case 9: {
      const char* file = reinterpret_cast<const char*>(argument);
      if (file == nullptr) return -2;
      const bool ok = code == 8 ? DeleteNoisePrintSettings(file)
                                : NoisePrintSettingsMatch(this, o != nullptr ? o->Dehisser() : nullptr, o != nullptr, file);
      return ok ? 0 : -2;
    }
    default:
      return -2;
  }
}

int CVirtualDenoiser::OpenDialog(EffectDialogContext* context) {
  CCompoundDenoisDehiss* o = Owner();
  return o != nullptr ? o->RunDenoiserDialog(context) : -2;
}

// The returned pointer leads into displayName_ and is overwritten by a later call on the same
// effect, so a caller that keeps the text has to copy it, as the display-name methods below do. A
// name without a translation such as "VCam_X" becomes "Camcorder X"; other unknown names go to the
// base.
const char* CVirtualDenoiser::GetPresetDisplayName(int index, const char* name, bool* flag) {
  // One remembered pair for the program: the list asks for the same names
  // over and over while it is drawn.
  static std::string rememberedName, rememberedDisplay;
  if (name != nullptr && name[0] != '\0') {
    if (rememberedName == name && !rememberedDisplay.empty()) {
      displayName_ = rememberedDisplay;
      return displayName_.c_str();
    }
    std::string shown =
        rx::GetTranslatedPresetName(rx::GetPresetFolder("NoisePrintSamples") + name + ".wav", std::string(), false);
    if (shown.empty() && std::strncmp(name, "VCam_", 5) == 0) shown = std::string("Camcorder ") + (name + 5);
    if (!shown.empty()) {
      rememberedName = name;
      rememberedDisplay = shown;
      displayName_ = shown;
      return displayName_.c_str();
    }
  }
  return CAudioEffect::GetPresetDisplayName(index, name, flag);
}

// The name is carried over first and the list entry second. The name alone is enough when the
// target's list lacks the print; the entry is taken over only when it really stands for the
// source's print. A source of another kind answers -3 before anything is changed.
int CVirtualDenoiser::AssignFrom(CAudioEffect* source, uint32_t flags) {
  auto* from = dynamic_cast<CVirtualDenoiser*>(source);
  if (from == nullptr) return -3;
  char name[256] = {};
  // The name travels as text through codes 2 and 1, since it is a member of this class and not one
  // of the parameters the base knows.
  if (from->GetEngineObject(2, reinterpret_cast<void**>(name)) == 0 && name[0] != '\0')
    GetEngineObject(1, reinterpret_cast<void**>(name));
  // The list always has an entry chosen; its index stands for the source's
  // print only while that entry is the print in use, else a name the list
  // lacks would give way to whatever entry is chosen.
  const int32_t selected = from->GetSelectedNoisePrintIndex();
  const CDSP1* fc = from->Companion();
  if (selected > 0 && fc != nullptr && ListedUnder(fc->Entry(selected - 1), from->NoisePrintName()))
    SelectNoisePrint(selected - 1, nullptr, 0);
  SetNoiseReductionActive(true);
  return CAudioEffect::AssignFrom(source, flags);
}

int CVirtualDenoiser::BeforeOpenDialog() {
  CCompoundDenoisDehiss* o = Owner();
  return o != nullptr ? o->OnDenoiserDialogOpening() : -2;
}

int CVirtualDenoiser::AfterOpenDialog() {
  CCompoundDenoisDehiss* o = Owner();
  return o != nullptr ? o->OnDenoiserDialogClosed() : -2;
}

// The compound is told -1 rather than the member's id, because it gives ids 15 and 44 a meaning of
// their own. Ids 31, 34 and 35 request their engine change here before that call.
int CVirtualDenoiser::OnParametersChanged(int32_t id) {
  CCompoundDenoisDehiss* o = Owner();
  if (id == -3) {
    ApplyParameterChanges(0x80000000u);
    ApplyParameterChanges(8);
    return 1;
  }
  if (id == 31) ApplyParameterChanges(2);
  if (id == 34) ApplyParameterChanges(4);
  if (id == 35 && o != nullptr) {
    const int32_t q = QualityForAudioType(GetParameterValueById(35));
    // The quality is shared through the dehisser's id 15. It is written with notify off and the
    // change is then requested once below; an unchanged quality or an audio type without one (-1)
    // costs no rebuild.
    if (q >= 0 && q != o->GetQuality()) {
      o->SetQuality(static_cast<float>(q), false);
      ApplyParameterChanges(4);
    }
  }
  return o != nullptr ? o->OnParametersChanged(-1) : 0;
}

const void* CVirtualDenoiser::GetExtraData(int32_t* length, int index) {
  // The length is cleared first, so a null answer comes with length 0. Index 0 gives the name with
  // its closing zero; 1 to 3 give buffers 11 to 13 with their length in bytes, so 1025 floats are
  // reported as 4100.
  if (length != nullptr) *length = 0;
  if (index == 0) {
    if (name_.empty()) return nullptr;
    if (length != nullptr) *length = static_cast<int32_t>(name_.size() + 1);
    return name_.c_str();
  }
  if (index < 1 || index > 3) return nullptr;
  // A denoiser that is off and still at its defaults reports no buffers, so its default spectra
  // are not handed out as if they were data of its own.
  if (HasFlag(EFFECT_DEFAULT) && !IsOn()) return nullptr;
  int32_t count = 0;
  void* data = GetBufferData(10 + index, 2050, &count);
  if (data != nullptr && length != nullptr) *length = count * 4;
  return data;
}

// The counterpart of GetExtraData, with length in bytes. The name is read up to its zero or to
// length, so it needs no terminator. A buffer is enlarged when the data is longer than it and is
// not shrunk for shorter data.
int CVirtualDenoiser::SetExtraData(const void* data, int32_t length, int index) {
  if (data == nullptr || length <= 0) return -2;
  if (index == 0) {
    name_.assign(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), static_cast<size_t>(length)));
    return 0;
  }
  if (index < 1 || index > 3) return -2;
  CAudioParameterBuffer* b = GetParameterBuffer(10 + index);
  if (b == nullptr) return -2;
  // The buffer obtained above must be given back with Release() on the way out, and the engine is
  // bound again afterwards so that it works on the buffers as they are after the write. A partial
  // write answers -2.
  const int32_t written = b->Write(data, length, 0, 1, b->Size() < length, false);
  b->Release();
  if (CCompoundDenoisDehiss* o = Owner(); o != nullptr && o->Interface() != nullptr)
    o->Interface()->Engine()->BindRestorationBuffers();
  return written == length ? 0 : -2;
}

// One cursor, walk_, serves the whole effect: this call sets it back and the Next methods move it
// on, so two walks cannot overlap. Without entries the default name is given once and the
// following Next call returns an empty string, which ends the walk.
std::string CVirtualDenoiser::GetFirstNoisePrintName() {
  CDSP1* c = Companion();
  walk_ = 0;
  if (c == nullptr || c->Count() == 0) return DefaultNoisePrintName();
  return c->Entry(walk_++);
}

std::string CVirtualDenoiser::GetNextNoisePrintName() {
  CDSP1* c = Companion();
  if (c == nullptr || walk_ >= c->Count()) return std::string();
  return c->Entry(walk_++);
}

std::string CVirtualDenoiser::GetFirstNoisePrintDisplayName() {
  const std::string name = GetFirstNoisePrintName();
  return name.empty() ? name : std::string(GetPresetDisplayName(-1, name.c_str(), nullptr));
}

std::string CVirtualDenoiser::GetNextNoisePrintDisplayName() {
  const std::string name = GetNextNoisePrintName();
  return name.empty() ? name : std::string(GetPresetDisplayName(-1, name.c_str(), nullptr));
}

// The index counts from 1, so list entry 3 is reported as 4, and 0 stands for no list or no
// choice. GetSelectedNoisePrintIndex counts alike but answers -1 without a list.
std::string CVirtualDenoiser::GetCurrentNoisePrintName(int32_t* index) {
  if (index != nullptr) {
    CDSP1* c = Companion();
    *index = c != nullptr ? 1 + c->Selection() : 0;
  }
  return name_.empty() ? std::string(DefaultNoisePrintName()) : name_;
}

std::string CVirtualDenoiser::GetCurrentNoisePrintDisplayName(int32_t* index) {
  const std::string name = GetCurrentNoisePrintName(index);
  return GetPresetDisplayName(-1, name.c_str(), nullptr);
}

// Looks for the first entry that neither begins with "NoisePrint" nor contains "_User", leaving
// out the material's print and the user's own. If no entry qualifies the last one is taken; -1 is
// given without a list or with an empty one.
int32_t CVirtualDenoiser::GetFirstStoredNoisePrintIndex() {
  CDSP1* c = Companion();
  if (c == nullptr || c->Count() == 0) return -1;
  for (int32_t i = 0; i < c->Count(); ++i) {
    const std::string& e = c->Entry(i);
    if (e.rfind("NoisePrint", 0) != 0 && e.find("_User") == std::string::npos) return i;
  }
  return c->Count() - 1;
}

void CVirtualDenoiser::SetNoiseReductionActive(bool on) {
  CCompoundDenoisDehiss* o = Owner();
  if (o != nullptr && o->Companion() != nullptr) o->Companion()->SetDenoising(on);
}

// Asks the owner's companion directly, as the two setters around it do, so that the question does
// not set off the building of the list. InitNoisePrintList itself relies on this before its list
// is there.
bool CVirtualDenoiser::IsNoisePrintInverted() {
  CCompoundDenoisDehiss* o = Owner();
  return o != nullptr && o->Companion() != nullptr && o->Companion()->IsInverse();
}

void CVirtualDenoiser::SetNoisePrintInverted(bool on) {
  CCompoundDenoisDehiss* o = Owner();
  if (o != nullptr && o->Companion() != nullptr) o->Companion()->SetInverse(on);
}

int32_t CVirtualDenoiser::GetSelectedNoisePrintIndex() {
  CDSP1* c = Companion();
  return c != nullptr ? 1 + c->Selection() : -1;
}

// The name counts only when the index is negative, and among several matching entries the last one
// is taken. A low byte in flags makes the call select without applying: flags 1 answers 0x101 on
// success and 1 on failure. Without it, success goes on to ApplyParameterChanges.
int CVirtualDenoiser::SelectNoisePrint(int32_t index, const char* name, uint32_t flags) {
  CDSP1* c = Companion();
  if (c == nullptr) return 0;
  if (index < 0 && name != nullptr) {
    for (int32_t i = 0; i < c->Count(); ++i)
      if (ListedUnder(c->Entry(i), name)) index = i;
  }
  const bool ok = c->Select(index);
  if ((flags & 0xFF) != 0) return (ok ? 0x100 : 0) | static_cast<int>(flags & 0xFF);
  // An index or name the list lacks (a stored setting from another list)
  // keeps the print in use.
  if (!ok) return 0;
  return ApplyParameterChanges(8);
}

// Brings name_, the list's choice and the stored name parameter into line after a selection. An
// accepted print gives its name to the effect; a refused one is undone in the list by choosing the
// entry that still matches name_.
bool CVirtualDenoiser::RefreshNoisePrintSelection() {
  CDSP1* c = Companion();
  if (c == nullptr) return false;
  if (c->ApplySelectedNoisePrint() && c->Selection() >= 0) {
    // The material's print goes by one name, whichever project it is from.
    name_ = c->Entry(c->Selection()) == "NoisePrint*" ? "NoisePrint" : c->Entry(c->Selection());
    // The sample file the print comes from, for the effect's own record.
    if (const std::string file = c->SelectedNoiseSampleFile(); !file.empty())
      SetStringParameter(file.substr(0, 259).c_str(), 18, 0);
  } else if (c->Selection() >= 0 && c->Entry(c->Selection()) != name_) {
    // A refused print leaves the one in use chosen.
    for (int32_t i = 0; i < c->Count(); ++i)
      if (ListedUnder(c->Entry(i), name_)) (void)c->Select(i);
  }
  // Owner and interface need no test here, because Companion() gave a non-null list above. The
  // buffers are bound again in both cases, whether the print was accepted or refused.
  Owner()->Interface()->Engine()->BindRestorationBuffers();
  // Cut to 259 characters so that the text and its closing zero fit the 260 declared for string
  // 35. name_ itself keeps its full length.
  const std::string stored = name_.substr(0, 259);
  SetStringParameter(stored.c_str(), 35, 0);
  return true;
}

int64_t CVirtualDenoiser::NoisePrintFrames() {
  int32_t rate = 0;
  GetProperty(1, &rate);
  return NoisePrintLength(GetParameterValueById(3), GetParameterValueById(4) > 0.5f, rate);
}

int CVirtualDenoiser::TakeNoisePrint(const float* samples, int64_t frames, int32_t channels) {
  CDSP1* c = Companion();
  if (c == nullptr) return 0;
  // A print made from damaged samples would turn every output into noise
  // of its own: such a stretch is refused, with the reason.
  if (samples != nullptr && frames > 0 && channels > 0) {
    // The product is formed in 64 bits, and the check runs over the whole stretch handed in, even
    // if the print then uses only its beginning.
    const int64_t count = frames * channels;
    for (int64_t i = 0; i < count; ++i) {
      if (!std::isfinite(samples[i])) {
        rx::ShowMessageText(kDamagedNoisePrintText, rx::mb::kIconWarning);
        return 0;
      }
    }
  }
  Owner()->Interface()->PrepareStages();  // the print is taken with the engine's own frames
  // The print's length, but never less than one of the engine's analysis
  // frames where the samples hold one: the large frames of the highest
  // qualities span more than the automatic quarter second, and a shorter
  // stretch would give no print at all.
  const CDSPEngine* engine = Owner()->Interface()->Engine();
  // The longer of the two lengths wins, and the samples at hand limit it. With 11025 frames wanted
  // and an analysis span of 16384, a stretch of 20000 frames gives 16384, and one of 12000 gives
  // 12000.
  const int64_t length = std::max(NoisePrintFrames(), engine != nullptr ? engine->NoisePrintSpan() : 0);
  if (!c->TakeNoisePrintFromSamples(samples, std::min(frames, length), channels)) return 0;
  // The name is set before the refresh, because the refresh falls back to the entry matching name_
  // if the print is refused. The other ways of taking a print keep the same order.
  name_ = "NoisePrint";
  RefreshNoisePrintSelection();
  return 1;
}

void CVirtualDenoiser::AdoptNoiseProfile(const float* combined, const float* first, const float* second,
                                         int32_t bins) {
  // All three spectra must be there, or nothing is changed. The combined one goes to buffer 13,
  // the first and second to buffers 11 and 12, so the effect holds the profile even when no list
  // can be made to adopt it.
  if (combined == nullptr || first == nullptr || second == nullptr || bins < 1) return;
  const auto bytes = static_cast<int32_t>(sizeof(float)) * bins;
  (void)SetExtraData(combined, bytes, 3);
  (void)SetExtraData(first, bytes, 1);
  (void)SetExtraData(second, bytes, 2);
  CCompoundDenoisDehiss* o = Owner();
  if (o != nullptr && o->Interface() == nullptr) (void)o->CreateEngineInterface();
  // The list is set up (and its selection applied) before the profiles
  // join it, so that they are what stays applied.
  CDSP1* c = Companion();
  name_ = "NoisePrint";
  if (c != nullptr && c->AdoptNoisePrintSpectra(first, second, bins)) RefreshNoisePrintSelection();
}

// The span around the position is worked out first and reported through clamped even when the call
// then takes nothing. Its start is in frames, so it is multiplied by the channels to reach the
// interleaved samples.
int CVirtualDenoiser::TakeNoisePrintFromMaterial(const float* samples, int64_t frames, int32_t channels,
                                                 int64_t position, int64_t rangeLeft, int64_t rangeRight,
                                                 bool* clamped) {
  const NoisePrintTake t = NoisePrintTakeSpan(position, rangeLeft, rangeRight, frames, NoisePrintFrames());
  if (clamped != nullptr) *clamped = t.clamped;
  if (samples == nullptr || channels < 1 || t.length < 1) return 0;
  return TakeNoisePrint(samples + t.start * channels, t.length, channels);
}

// With a source the print is cut out of that project and position is not used; without one it
// comes from the material at position. clamped is set to false at once, so it has a value on each
// way out.
int CVirtualDenoiser::TakeNoisePrint(rx::ProjektInfo* source, void* object, int64_t position, bool* clamped) {
  CDSP1* c = Companion();
  if (clamped != nullptr) *clamped = false;
  if (c == nullptr) return 0;
  rx::ProjektInfo* made =
      source != nullptr ? c->TakeNoisePrintFromProject(source, object) : c->TakeNoisePrintFromMaterial(nullptr, position, clamped);
  if (made == nullptr) return 0;
  name_ = "NoisePrint";
  RefreshNoisePrintSelection();
  return 1;
}

int CVirtualDenoiser::AddUserNoisePrint(const char* name, uint32_t, bool overwrite) {
  CDSP1* c = Companion();
  if (c == nullptr) return 0;
  // A print cut out of a project becomes a file of the noise-print folder.
  if (c->HasNoisePrintProject()) return c->StoreUserNoisePrint(name, nullptr, overwrite);
  return c->AddUserNoisePrint(name, overwrite);
}

int CVirtualDenoiser::PlayNoisePrintSample() {
  CDSP1* c = Companion();
  if (c == nullptr || !c->HasNoisePrintSample()) return 0;
  const int32_t channels = c->NoisePrintSampleChannels();
  const std::vector<float>& samples = c->NoisePrintSamples();
  int32_t rate = 0;
  GetProperty(1, &rate);
  // The division needs at least one channel, hence the max. A stream that has no rate yet plays
  // the sample at 44100.
  return PlayNoisePrintPreview(samples.data(), static_cast<int64_t>(samples.size()) / std::max(channels, 1), channels,
                               rate > 0 ? rate : 44100);
}

int CVirtualDenoiser::PlayNoisePrintSource() {
  if (name_ == "NoisePrint") return PlayNoisePrintSample();
  CDSP1* c = Companion();
  return c != nullptr ? c->PlayCurrentNoisePrint() : 0;
}

int CVirtualDenoiser::PlayNoisePrint() {
  CDSP1* c = Companion();
  return c != nullptr ? c->PlayCurrentNoisePrint() : 0;
}

int CVirtualDenoiser::PlayNoiseSample() {
  CDSP1* c = Companion();
  return c != nullptr ? c->PlayTakenNoisePrint() : 0;
}

// Stores the sample under one fixed name and overwrites it, so a new sample takes the place of the
// one kept before. Answers 1 only when the list reports exactly 1.
int CVirtualDenoiser::StoreNoisePrintSample() {
  CDSP1* c = Companion();
  if (c == nullptr) return 0;
  // A print cut out of a project is kept as a file of the noise-print folder.
  if (c->HasNoisePrintProject()) return c->SaveNoisePrintSample();
  if (!c->HasNoisePrintSample()) return 0;
  return c->AddUserNoisePrint("PrivateNoisePrintSample", true) == 1 ? 1 : 0;
}

void CVirtualDenoiser::DiscardTemporaryNoisePrint() {
  if (CDSP1* c = Companion()) c->DropNoisePrint();
}

// ---- the dehisser ----

CVirtualDehisser::CVirtualDehisser(CCompoundDenoisDehiss* owner, const TAFXStreamInfo* stream)
    : CVirtualAudioEffect(4, stream) {
  SetCompoundChain(owner);
  Declare(this, kDehisserParams);
  AddStringParameter(41, "presetname", 25, nullptr, 0, 8);
  // The gaps in a preset are filled here with the parameters' own defaults, so this must follow
  // Declare. They have to be found with isnan, since NAN compares unequal even to itself. In the
  // row with 45 and 12, id 39 becomes 0 and id 35 becomes 3.
  for (const DehissPreset& p : kDehissPresets) {
    float values[6];
    for (int i = 0; i < 6; ++i) values[i] = std::isnan(p.values[i]) ? DefaultOf(this, kDehissPresetIds[i]) : p.values[i];
    AddPreset(p.name, values, kDehissPresetIds, 6);
  }
}

CCompoundDenoisDehiss* CVirtualDehisser::Owner() const {
  return dynamic_cast<CCompoundDenoisDehiss*>(const_cast<CVirtualDehisser*>(this)->GetCompoundChain());
}

AudioEffectId CVirtualDehisser::GetEffectId(int) {
  if (effectId_ == 3) {
    CCompoundDenoisDehiss* o = Owner();
    if (o == nullptr) return 201;
    // Relies on the ids in kIds running on by one: compound 363 has denoiser 360, which makes this
    // 361. Without an owner 201 is answered and not stored.
    effectId_ = o->DenoiserId() + 1;
  }
  return effectId_;
}

const char* CVirtualDehisser::GetEffectName() { return "Denoiser/Dehisser/FFT Filter"; }

uint32_t CVirtualDehisser::SetSwitchFlags(uint32_t word, bool notify) {
  if (!MaySwitch(this, Owner(), &word)) return GetSwitchFlags();
  const uint32_t before = GetSwitchFlags();
  const uint32_t after = CAudioEffect::SetSwitchFlags(word, notify);
  // The word is compared with what the base made of it, not with what was asked for. Only a real
  // change of the two low bits, with WorkQuality at 1, requests a change with 0x100, the bit
  // UpdateEngine answers with a stream reset and a new latency.
  if (((before ^ after) & 0x3u) != 0 && std::fabs(GetParameterValueById(34) - 1.0f) < 1e-6f) ApplyParameterChanges(0x100);
  return after;
}

void CVirtualDehisser::OnReset() {
  if (CCompoundDenoisDehiss* o = Owner()) o->OnReset();
}

// A missing interface is made on demand. If that fails the answer is still 0 with a null pointer
// in out, so the caller has to look at the pointer as well.
int CVirtualDehisser::GetEngineObject(int code, void** out) {
  if (code != 1) return -10;
  CCompoundDenoisDehiss* o = Owner();
  if (out == nullptr) return -3;
  if (o == nullptr) return -4;
  if (o->Interface() == nullptr) o->EnsureEngineInterface();
  *out = o->Interface();
  return 0;
}

int CVirtualDehisser::OpenDialog(EffectDialogContext* context) {
  CCompoundDenoisDehiss* o = Owner();
  return o != nullptr ? o->RunDehisserDialog(context) : -2;
}

int CVirtualDehisser::BeforeOpenDialog() {
  CCompoundDenoisDehiss* o = Owner();
  return o != nullptr ? o->OnDehisserDialogOpening() : -2;
}

int CVirtualDehisser::AfterOpenDialog() {
  CCompoundDenoisDehiss* o = Owner();
  return o != nullptr ? o->OnDehisserDialogClosed() : -2;
}

// Unlike the other two facades this one passes id 15 on as it is, because the compound reacts to
// that id with a rebuild for the new quality. Its other ids go on as -1.
int CVirtualDehisser::OnParametersChanged(int32_t id) {
  CCompoundDenoisDehiss* o = Owner();
  if (id == 34) ApplyParameterChanges(4);
  if (id == 35 && o != nullptr) {
    const int32_t q = QualityForAudioType(GetParameterValueById(35));
    if (q >= 0 && q != o->GetQuality()) {
      o->SetQuality(static_cast<float>(q), false);
      ApplyParameterChanges(4);
    }
  }
  if (o == nullptr) return 0;
  return o->OnParametersChanged(id == 15 ? 15 : -1);
}

// ---- the FFT filter ----

CVirtualFFT_Filter::CVirtualFFT_Filter(CCompoundDenoisDehiss* owner, const TAFXStreamInfo* stream,
                                       bool spectralSimulation)
    : CVirtualAudioEffect(0x30004, stream) {
  SetCompoundChain(owner);
  Declare(this, kFilterParams, spectralSimulation ? 1 : 0);
  // The curve starts at 1.0 throughout, a filter that changes nothing until something is drawn or
  // loaded.
  std::vector<float> flat(2050, 1.0f);
  AddStringParameter(17, "pathname", 260, nullptr, 0, 0);
  AddBufferParameter(10, "bufferfilter", 2050, flat.data(), 2050, 0);
  AddBufferParameter(13, "analyse_temp", 2050, nullptr, 0, 1);
  AddBufferParameter(28, "load_temp", 2050, nullptr, 0, 1);
  AddBufferParameter(29, "analyse_learn_temp", 2050, nullptr, 0, 1);
  AddBufferParameter(30, "draw_temp", 2050, nullptr, 0, 1);
  AddStringParameter(41, "presetname", 25, nullptr, 0, 8);
}

CCompoundDenoisDehiss* CVirtualFFT_Filter::Owner() const {
  return dynamic_cast<CCompoundDenoisDehiss*>(const_cast<CVirtualFFT_Filter*>(this)->GetCompoundChain());
}

AudioEffectId CVirtualFFT_Filter::GetEffectId(int) {
  if (effectId_ == 3) {
    CCompoundDenoisDehiss* o = Owner();
    if (o == nullptr) return 202;
    effectId_ = o->DenoiserId() + 2;
  }
  return effectId_;
}

const char* CVirtualFFT_Filter::GetEffectName() { return "Denoiser/Dehisser/FFT Filter"; }

uint32_t CVirtualFFT_Filter::SetSwitchFlags(uint32_t word, bool notify) {
  if (!MaySwitch(this, Owner(), &word)) return GetSwitchFlags();
  return CAudioEffect::SetSwitchFlags(word, notify);
}

void CVirtualFFT_Filter::OnReset() {
  if (CCompoundDenoisDehiss* o = Owner()) o->OnReset();
}

// The FFT length n is settled before the code is looked at, with 2048 as the value without an
// engine. engine stays null until its restoration state exists, so the cases that test it answer
// -2 instead of working on a half-built engine.
int CVirtualFFT_Filter::GetEngineObject(int code, void** argument) {
  if (code < 1 || code > 11) return -1;
  CCompoundDenoisDehiss* o = Owner();
  int32_t n = 2048;
  CDSPEngine* engine = nullptr;
  if (o != nullptr) {
    // A freshly made interface can name another FFT length than its engine holds. The two are
    // brought together here, because the buffers in the cases below are asked for with n.
    if (o->Interface() == nullptr && o->EnsureEngineInterface() >= 0 && o->Interface() != nullptr) {
      n = o->Interface()->GetFFTLength();
      if (o->Interface()->Engine()->FFTLength() != n) o->Interface()->Configure(n, -1);
    }
    if (o->Interface() != nullptr) {
      n = o->Interface()->GetFFTLength();
      CDSPEngine* e = o->Interface()->Engine();
      if (e != nullptr && e->Restoration() != nullptr) engine = e;
    }
  }
  CDSPParamBridge* bridge = engine != nullptr ? engine->Bridge() : nullptr;
  switch (code) {
    case 1:
      if (argument == nullptr) return -1;
      *argument = bridge;
      return bridge != nullptr ? 0 : -4;
    case 2:
      if (argument == nullptr) return -2;
      if (o == nullptr) return -4;
      *argument = o->Interface();
      return 0;
    case 3:
      if (engine == nullptr) return -2;
      engine->SetFilterViewDefaults();
      return 0;
    case 4: analysisHeld_ = true; return -1;
    case 5: analysisHeld_ = false; return -1;
    case 7: {
      if (engine == nullptr || bridge == nullptr) return -2;
      // The reset comes before the buffer is fetched, so the pointer belongs to the state after
      // it.
      Reset();
      int32_t count = 0;
      float* analysis = bridge->GetFilterBuffer(13, n, &count);
      RestorationEngineState* r = engine->Restoration();
      if (analysis == nullptr || !r->filterCurve.Present()) return -2;
      const int64_t m = std::min<int64_t>(count, r->filterCurve.floats);
      // The curve is cleared as a whole before the copy. With 1025 curve values and 1000 analysis
      // values the last 25 stay 0 instead of keeping part of the former curve.
      std::fill(r->filterCurve.data, r->filterCurve.data + r->filterCurve.floats, 0.0f);
      std::copy(analysis, analysis + m, r->filterCurve.data);
      engine->PublishFilterCurve();
      return 0;
    }
    case 11:
      if (engine == nullptr || argument == nullptr) return -2;
      *reinterpret_cast<int32_t*>(argument) = engine->FFTLength();
      return 0;
    case 8: {
      const char* path = reinterpret_cast<const char*>(argument);
      if (path == nullptr) return -2;
      int32_t rate = 0;
      GetProperty(1, &rate);
      if (!LoadFftPreset(this, path, rate, n)) return -2;
      if (engine != nullptr) engine->PublishFilterCurve();  // the stage plays the loaded curve
      // A sound-clone preset brings a reference spectrum: the filter is
      // built against the material at hand, learned with the object check
      // at the FFT size the filter plays.
      if (GetParameterValueById(29) <= 0.5f) return 0;
      if (engine == nullptr || bridge == nullptr) return -2;
      engine->Graph().filterView.Resolution = n;
      if (engine->LearnSpectrum(this, true) != 1) return -2;
      int32_t learnedCount = 0, loadedCount = 0, curveCount = 0;
      const float* learned = bridge->GetFilterBuffer(29, n, &learnedCount);
      const float* loaded = bridge->GetFilterBuffer(28, n, &loadedCount);
      float* curve = bridge->GetFilterBuffer(10, n, &curveCount);
      if (curve == nullptr) return -2;
      // A spectrum counts only if it covers at least half the FFT size, 1024 values for n = 2048;
      // a shorter one is passed as null. The call may still fail, and then the two settings below
      // stay as they are and -2 is answered after the curve has been published.
      const bool built = engine->BuildSimulationFilter(learnedCount >= n / 2 ? learned : nullptr,
                                                       loadedCount >= n / 2 ? loaded : nullptr, curve, curveCount, n);
      if (built) {
        bridge->SetFilterParameter(9, 0.0f);
        bridge->SetFilterParameter(30, 20.0f);
      }
      // The stage plays what the buffer holds now: the new filter or the flat one.
      engine->ScaleNoiseProfile(true);
      engine->PublishFilterCurve();
      return built ? 0 : -2;
    }
    case 6: {
      if (engine == nullptr || bridge == nullptr) return -2;
      // The spectrum is learned at the FFT size the filter plays.
      engine->Graph().filterView.Resolution = n;
      if (engine->LearnSpectrum(this, false) != 1) return -2;
      // While the effect plays locally the drawing buffers and the scaling are left alone, and
      // only id 29 is set. Otherwise the old drawing is cleared and the learned spectrum copied
      // into the shown one, limited to the shorter of the two.
      const bool local = HasFlag(EFFECT_LOCAL_PLAYING);
      if (!local) {
        int32_t drawCount = 0, learnedCount = 0, shownCount = 0;
        if (float* draw = bridge->GetFilterBuffer(30, n, &drawCount))
          std::fill(draw, draw + std::min(drawCount, n), 0.0f);
        const float* learned = bridge->GetFilterBuffer(29, n, &learnedCount);
        float* shown = bridge->GetFilterBuffer(13, n, &shownCount);
        if (learned != nullptr && shown != nullptr) std::copy(learned, learned + std::min(learnedCount, shownCount), shown);
      }
      // The learned spectrum is the reference from now on.
      bridge->SetFilterParameter(29, 1.0f);
      if (!local) engine->ScaleNoiseProfile(true);
      return 0;
    }
    case 9: {
      // The caller's path buffer holds 260 bytes; the final path goes back.
      auto* buffer = reinterpret_cast<char*>(argument);
      if (buffer == nullptr) return -2;
      std::string path(buffer, strnlen(buffer, kFftPresetPathBytes - 1));
      int32_t rate = 0;
      GetProperty(1, &rate);
      if (!SaveFftPreset(this, &path, rate, n)) return -2;
      const size_t m = std::min(path.size(), kFftPresetPathBytes - 1);
      std::memcpy(buffer, path.data(), m);
      buffer[m] = '\0';
      return 0;
    }
    case 10: {
      const char* path = reinterpret_cast<const char*>(argument);
      // A null path and a failed deletion give the same answer, -2.
      return path != nullptr && DeleteFftPreset(path, true) ? 0 : -2;
    }
    default:
      return -2;
  }
}

int CVirtualFFT_Filter::OpenDialog(EffectDialogContext* context) {
  CCompoundDenoisDehiss* o = Owner();
  return o != nullptr ? o->RunFFTFilterDialog(context) : -2;
}

int CVirtualFFT_Filter::OnParametersChanged(int32_t id) {
  CCompoundDenoisDehiss* o = Owner();
  // Volume (7) and mix (1) go straight to the engine as a new scaling, without a rebuild. If there
  // is no engine yet, the values simply wait in the parameters.
  if ((id == 7 || id == 1) && o != nullptr && o->Interface() != nullptr) o->Interface()->Engine()->ScaleNoiseProfile(false);
  return o != nullptr ? o->OnParametersChanged(-1) : 0;
}

// ---- the compound ----

CCompoundDenoisDehiss::CCompoundDenoisDehiss(AudioEffectId id, const TAFXStreamInfo* stream)
    : CCompoundEffChain(id, 0, 0x30001, stream), id_(id == 353 || id == 363 ? id : 203) {
  // The base received the id as passed in, while id_ holds the accepted one. This makes both
  // agree, so an unknown id behaves as 203 throughout.
  SetEffectIdField(id_);
  const Ids& ids = IdsOf(id_);
  // Each member is inserted first and asked for its id afterwards, which settles the id while the
  // owner is known. A member that could not be allocated is left out, and the accessors then give
  // null.
  if (auto* d = new (std::nothrow) CVirtualDenoiser(this, stream)) {
    InsertEffect(d, nullptr, true, nullptr);
    d->GetEffectId();
  }
  if (auto* h = new (std::nothrow) CVirtualDehisser(this, stream)) {
    InsertEffect(h, nullptr, true, nullptr);
    h->GetEffectId();
  }
  if (auto* f = new (std::nothrow) CVirtualFFT_Filter(this, stream, false)) {
    InsertEffect(f, nullptr, true, nullptr);
    f->GetEffectId();
  }
  (void)ids;
  // Looked up once here, so that no later question takes the member lock.
  Denoiser();
  Dehisser();
  Filter();
  // The reset must come before the preset, or it would wipe out what the preset sets. Afterwards
  // id 1 goes from the preset's 12 back to the declared 6, and the flags mark the dehisser as
  // reset and unchanged, so these steps do not pass for a user's edit.
  Reset();
  if (CVirtualDehisser* h = Dehisser()) {
    h->ApplyPreset(3);
    // The reset state keeps the preset's adaptive threshold but leaves as
    // much hiss in the mix as the dehisser's own default says: the preset's
    // 12 dB would make a newly switched-on dehisser twice as strong.
    h->SetParameterValueById(1, DefaultOf(h, 1), false, false);
    h->SetFlags(EFFECT_WAS_RESETED);
    h->ClearFlags(EFFECT_PARAMS_CHANGED);
  }
}

CCompoundDenoisDehiss::~CCompoundDenoisDehiss() {
  // The companion goes first, since it was made with pointers to the interface and its engine.
  delete companion_;
  delete interface_;
  delete[] saved_;
}

AudioEffectId CCompoundDenoisDehiss::GetEffectId(int) { return id_; }
const char* CCompoundDenoisDehiss::GetEffectName() { return "Denoiser/Dehisser/FFT Filter"; }

CAudioEffect* CCompoundDenoisDehiss::Member(AudioEffectId id) {
  // The lock covers the whole walk and is released by the guard also when a match returns early.
  // The three accessors below come here until they have a pointer; a null result is not
  // remembered, so the next question searches again.
  MembersLocked lock(this);
  for (CAudioEffect* m : members_)
    if (m != nullptr && m->GetEffectId() == id) return m;
  return nullptr;
}

// The three members are made with the compound and stay until it goes:
// kept at hand, so that a setting changed in play never takes the lock a
// block holds.
CVirtualDenoiser* CCompoundDenoisDehiss::Denoiser() {
  if (!denoiser_) denoiser_ = dynamic_cast<CVirtualDenoiser*>(Member(IdsOf(id_).denoiser));
  return denoiser_;
}
CVirtualDehisser* CCompoundDenoisDehiss::Dehisser() {
  if (!dehisser_) dehisser_ = dynamic_cast<CVirtualDehisser*>(Member(IdsOf(id_).dehisser));
  return dehisser_;
}
CVirtualFFT_Filter* CCompoundDenoisDehiss::Filter() {
  if (!filter_) filter_ = dynamic_cast<CVirtualFFT_Filter*>(Member(IdsOf(id_).filter));
  return filter_;
}

// The chain that plays the compound asks this before every block, on the
// audio thread, while a settings change may hold the compound's lock: the
// three members stay for the compound's life, so the answer is read from
// them without taking it.
bool CCompoundDenoisDehiss::IsActive() {
  if (!CAudioEffect::IsActive()) return false;
  // The two answers may come from different members. A member that is off but still has unread
  // samples in its FIFO counts as working, yet the compound is active only if some member is
  // switched on as well.
  bool working = false, on = false;
  for (CAudioEffect* m : {static_cast<CAudioEffect*>(denoiser_.load()), static_cast<CAudioEffect*>(dehisser_.load()),
                          static_cast<CAudioEffect*>(filter_.load())}) {
    if (m == nullptr) continue;
    if (m->IsActive() || (m->GetSampleFifo(false) != nullptr && m->GetSampleFifo(false)->Unread() > 0)) working = true;
    if (m->IsOn()) on = true;
  }
  return working && on;
}

CAudioEffect* CCompoundDenoisDehiss::Duplicate(uint32_t flags) {
  CAudioEffect* copy = CCompoundEffChain::Duplicate(flags);
  auto* target = dynamic_cast<CCompoundDenoisDehiss*>(copy);
  // The base's answer is returned as it is when it is not a compound of this kind, or is this very
  // object, since copying onto itself would make no sense.
  if (target == nullptr || target == this) return copy;
  CAudioEffect* sources[3] = {Denoiser(), Dehisser(), Filter()};
  CAudioEffect* targets[3] = {target->Denoiser(), target->Dehisser(), target->Filter()};
  for (int k = 0; k < 3; ++k) {
    CAudioEffect* from = sources[k];
    CAudioEffect* to = targets[k];
    if (from == nullptr || to == nullptr) continue;
    // Copied by position, which works because both sides are of the same class and declared their
    // rows in the same order.
    for (int i = 0; i < from->GetParameterCount(); ++i) to->SetParameterValue(i, from->GetParameterValue(i), false, false);
    if (from->HasFlag(EFFECT_DEFAULT)) to->SetFlags(EFFECT_DEFAULT);
    std::vector<CAudioParameterBuffer*> buffers;
    // The pointers are gathered first and the iteration is closed only after the copying, so they
    // are used while it is still open. The target is resized only if the sizes differ, and each
    // target buffer is given back with Release().
    for (CAudioParameterBuffer* b = from->BeginBufferIteration(); b != nullptr; b = from->NextBuffer()) buffers.push_back(b);
    for (CAudioParameterBuffer* b : buffers) {
      CAudioParameterBuffer* t = to->GetParameterBuffer(b->GetId());
      if (t == nullptr) continue;
      if (b->Data() != nullptr && b->Size() > 0) t->Write(b->Data(), b->Size(), 0, 1, t->Size() != b->Size(), false);
      t->Release();
    }
    from->EndBufferIteration();
    // Only the denoiser has a print name outside its parameters, so it is carried over separately.
    if (k == 0) {
      char name[256] = {};
      if (from->GetEngineObject(2, reinterpret_cast<void**>(name)) == 0 && name[0] != '\0')
        to->GetEngineObject(1, reinterpret_cast<void**>(name));
    }
    uint32_t caps = 0;
    // Capabilities can only be asked for bit by bit here, so the word is put together from 32
    // questions. The target's own are cleared first, so it ends up with exactly the source's set.
    for (int bit = 0; bit < 32; ++bit)
      if (from->HasCapability(1u << bit)) caps |= 1u << bit;
    to->RemoveCapabilityFlags(0xFFFFFFFFu);
    if (caps != 0) to->AddCapabilityFlags(caps);
    // The switch comes last in the loop: turning the copy's member on may make the copy's engine
    // through MaySwitch, and the member's settings and buffers are in place by then.
    to->SetSwitchFlags(from->GetSwitchFlags(), true);
  }
  return copy;
}

// Clears the streams before playback so that nothing left from an earlier run is heard. Without an
// engine there is nothing to clear, and 0 is answered too.
int CCompoundDenoisDehiss::OnGlobalPlayStart() {
  if (interface_ != nullptr) interface_->ResetStreams();
  return 0;
}

int CCompoundDenoisDehiss::OnGlobalPlayStop() {
  if (interface_ != nullptr) interface_->StopStages(false);
  return 0;
}

int CCompoundDenoisDehiss::OnLocalPlayStart() {
  // Prints written into the effects' buffers since the last publication
  // reach the stage from the first block on.
  if (interface_ != nullptr) interface_->Engine()->PublishNoisePrints();
  if (HasFlag(EFFECT_ENGINE_CREATED) && !HasFlag(EFFECT_STARTING_ENGINE)) {
    // 4 is neither of the control bits UpdateEngine looks at, so its plain answer comes back. Mask
    // 0x200 sets the FFT mode and resets the streams without a full reconfiguration, which is not
    // needed when the engine is already there and not just starting.
    uint32_t control = 4;
    return UpdateEngine(0, 0x200, &control) < 0 ? 0 : 9;
  }
  return 0;
}

int CCompoundDenoisDehiss::AllocateEngine() {
  // Bit 0x80000000 takes over the stream's sample format and reconfigures everything. This must
  // precede the refresh of the print below, which depends on the rate.
  uint32_t control = 1;
  if (UpdateEngine(0, 0x80000000u, &control) < 0) return -4;
  // A built-in print chosen before the stream's rate was known is laid on
  // the bins again: its hum lines sit at their hertz at every rate.
  if (companion_ != nullptr && companion_->SelectionIsBuiltIn()) {
    if (CVirtualDenoiser* d = Denoiser()) d->RefreshNoisePrintSelection();
  }
  // The engine pulls its input through the effect's sample FIFO, a hop and
  // a block at a time: made here, at play start, the playback thread never
  // has to make or grow it.
  const int32_t block = std::max(GetStreamInfo().blockLength, 8 * GetPlayBufferSize());
  const int32_t fft = interface_ != nullptr ? interface_->GetFFTLength() : 2048;
  EnsureFifo(1, 2 * (std::max(block, 0) + 8 * 2 * fft));
  return 9;
}

int CCompoundDenoisDehiss::FreeEngine() {
  if (interface_ == nullptr) return -4;
  interface_->StopStages(false);
  return 0;
}

// Can be called as often as wanted, since an existing interface answers 0 at once; DoProcess
// relies on this with each block. If the companion cannot be allocated the interface is still
// kept, so users of companion_ test it on its own.
int CCompoundDenoisDehiss::CreateEngineInterface() {
  if (interface_ != nullptr) return 0;
  if (CAECInterface::Create(&interface_) < 0) return -4;
  companion_ = new (std::nothrow) CDSP1(interface_->Engine(), interface_);
  interface_->BindEffectByName("Compound", this);
  interface_->BindEffectByName("Dehisser", Dehisser());
  interface_->BindEffectByName("Denoiser", Denoiser());
  interface_->BindEffectByName("FFTFilter", Filter());
  CDSPEngine* e = interface_->Engine();
  e->SetFFTLength(interface_->GetFFTLength());
  e->PrepareRestoration();
  OnParametersChanged(-1);
  CDSPParamBridge* b = e->Bridge();
  if (b != nullptr) {
    if (EngineSettingsRecords* r = e->Settings()) {
      r->filter.vol2 = b->GetFilterParameter(7);
      r->dehisser.ampfaktor = b->GetDehisserParameter(0);
    }
  }
  e->SetEngineMode(GetQuality());
  return 0;
}

// Answers 1 when an engine is there and 0 when it could not be made; MaySwitch reads the 0 as a
// refusal. With an existing interface the call comes down to OnParametersChanged(-1), which
// requests no rebuild.
int CCompoundDenoisDehiss::EnsureEngineInterface() {
  if (interface_ != nullptr) return OnParametersChanged(-1);
  if (GetState() == EFFECT_OPENED) return CreateEngineInterface() >= 0 ? 1 : 0;
  // Outside a stream the interface is still made, so that members can be
  // switched on and their dialogs reach an engine.
  return CreateEngineInterface() >= 0 ? 1 : 0;
}

// The dehisser's id 15 is the one place where the quality is kept, also for the denoiser and the
// filter. Without a dehisser the answer is 0.
int CCompoundDenoisDehiss::GetQuality() {
  CVirtualDehisser* h = Dehisser();
  return h != nullptr ? static_cast<int>(h->GetParameterValueById(15)) : 0;
}

bool CCompoundDenoisDehiss::SetQuality(float value, bool notify) {
  if (CVirtualDehisser* h = Dehisser()) h->SetParameterValueById(15, value, notify, false);
  return true;
}

// The query may be null, in which case only the return value carries the result. Before an engine
// exists the latency is worked out for an FFT length of 2048.
int CCompoundDenoisDehiss::GetLatency(void* query) {
  const int32_t n = interface_ != nullptr ? interface_->GetFFTLength() : 2048;
  EngineLatencyRecord record;
  if (auto* q = static_cast<TAFXLatencyQuery*>(query)) {
    record.blockA = record.blockB = q->blockFrames;
    record.alignRequest = q->wholeBlocks;
  }
  const int32_t latency = GetEngineLatency(GetQuality(), n, &record, false);
  if (auto* q = static_cast<TAFXLatencyQuery*>(query)) {
    q->latency = record.inputLatency;
    q->outputLatency = record.outputLatency;
  }
  return latency;
}

// -1 matches neither id, so the members can report a change without causing a rebuild. Id 44
// requests a change with 2 and the quality, id 15, one with 4.
int CCompoundDenoisDehiss::OnParametersChanged(int32_t id) {
  if (interface_ == nullptr) return 0;
  if (id == 44) ApplyParameterChanges(2);
  if (id == 15) ApplyParameterChanges(4);
  return 1;
}

int CCompoundDenoisDehiss::ConfigureEngine(uint32_t mask, bool carryCurve) {
  if (mask == 0 || interface_ == nullptr || interface_->Engine() == nullptr) return -2;
  CDSPEngine* e = interface_->Engine();
  CAudioEffect* denoiser = e->EffectReference(kRefDenoiser);
  CAudioEffect* dehisser = e->EffectReference(kRefDehisser);
  CAudioEffect* filter = e->EffectReference(kRefFFTFilter);
  // Which member drives follows from its id: 350 is the denoiser of compound 353, 201 the dehisser
  // of 203 and 362 the filter of 363. The first gets its print applied again after a rebuild, the
  // other two keep their curve.
  const bool drives = denoiser != nullptr && denoiser->GetEffectId() == 350;
  const bool carry = carryCurve && ((dehisser != nullptr && dehisser->GetEffectId() == 201) ||
                                    (filter != nullptr && filter->GetEffectId() == 362));
  int32_t oldSize = e->FFTLength(), newSize = 0, workMode = -1;
  if (denoiser != nullptr) {
    workMode = static_cast<int32_t>(denoiser->GetParameterValueById(31));
    // WorkMode 1 needs an FFT length of 4096, the other modes 2048. Without bit 4 in the mask the
    // rebuild runs only if the size really changes: mode 1 on an engine at 2048 does, mode 0 does
    // not.
    newSize = std::fabs(static_cast<float>(workMode) - 1.0f) < 1e-6f ? 4096 : 2048;
    if (oldSize == newSize && (mask & 4) == 0) return 0;
  } else {
    if ((mask & 4) == 0) return 0;
    workMode = -1;
  }
  if (newSize == 0) newSize = oldSize;
  // The stages are stopped before the sizes change and started again before the mode is set. The
  // adaptive state is reset because its values belong to the former frames, and the print is
  // applied after that, on the new bins.
  interface_->StopStages(true);
  interface_->Configure(newSize, workMode);
  interface_->Start();
  e->SetupFFTMode(MapQualityToEngineMode(GetQuality()), 0);
  if (RestorationEngineState* r = e->Restoration()) ResetAdaptiveState(&r->adaptive);
  if (drives) {
    if (CVirtualDenoiser* d = Denoiser()) d->RefreshNoisePrintSelection();
  }
  // The filter's buffers follow the bin grid in every compound; only where
  // the filter or the dehisser drives is the curve carried over.
  if (filter != nullptr && newSize != oldSize) {
    // The change in bytes for one float per FFT point. From 2048 to 4096 it is 8192, so a buffer
    // of 2050 floats (8200 bytes) grows to 4098 (16392 bytes).
    const int32_t delta = (newSize - oldSize) * 4;
    std::vector<double> freqs, gains;
    bool carried = false;
    // The old curve is copied out before the buffers are resized, since afterwards its former
    // points are no longer there to read.
    if (carry) {
      int32_t count = 0;
      const float* curve = static_cast<const float*>(filter->GetBufferData(10, 0, &count));
      const int32_t points = std::min(count, oldSize / 2);
      if (curve != nullptr && points > 0) {
        freqs.resize(static_cast<size_t>(points));
        gains.resize(static_cast<size_t>(points));
        for (int32_t i = 0; i < points; ++i) {
          // The points are placed on a scale where the sample rate is 1000, which does not depend
          // on the FFT length. Bin 512 of 2048 lies at 250, and at 4096 that place is bin 1024.
          // The same 1000 is passed to the interpolation below.
          freqs[static_cast<size_t>(i)] = i * 1000.0 / oldSize;
          gains[static_cast<size_t>(i)] = curve[i];
        }
        carried = true;
      }
    }
    for (int32_t id : {10, 13, 30}) {
      CAudioParameterBuffer* b = filter->GetParameterBuffer(id);
      if (b == nullptr) continue;
      b->Resize(std::max(0, b->Size() + delta));
      b->Release();
    }
    if (carried) {
      int32_t count = 0;
      float* curve = static_cast<float*>(filter->GetBufferData(10, 0, &count));
      const int32_t m = std::min(count, newSize / 2);
      if (curve != nullptr && m > 0) {
        std::vector<float> f(freqs.begin(), freqs.end()), g(gains.begin(), gains.end());
        // Filled with 1.0 first, so a bin the interpolation leaves out passes the signal
        // unchanged. The analysis and drawing buffers are emptied instead of carried over, because
        // their values belong to the old bins.
        std::fill(curve, curve + m, 1.0f);
        InterpolateCurveToBins(curve, m, f.data(), g.data(), static_cast<int32_t>(f.size()), 1000.0f);
      }
      for (int32_t id : {13, 30}) {
        int32_t c = 0;
        if (float* b = static_cast<float*>(filter->GetBufferData(id, 0, &c))) std::fill(b, b + c, 0.0f);
      }
    }
  }
  // Must come after the resizing, so that the engine works with the buffers at their new size.
  e->BindRestorationBuffers();
  return 0;
}

// Expects an interface; UpdateEngine, its caller, tests for one. The FFT length stays as it is,
// while the stages, the mode and the adaptive state are set up anew. 9 is the answer of a run that
// reset the streams.
int CCompoundDenoisDehiss::FullReconfiguration() {
  interface_->ResetStreams();
  const int32_t n = interface_->GetFFTLength();
  interface_->StopStages(true);
  interface_->Configure(n, -1);
  interface_->Start();
  CDSPEngine* e = interface_->Engine();
  e->SetupFFTMode(MapQualityToEngineMode(GetQuality()), 0);
  if (RestorationEngineState* r = e->Restoration()) ResetAdaptiveState(&r->adaptive);
  return 9;
}

// One request leads to at most one kind of restart, the heaviest first: full reconfiguration, then
// 2 or 4, then 0x200, then 0x100. So 0x204 runs ConfigureEngine and skips the 0x200 step. Bits 1
// and 8 are independent of this and are handled before it.
int CCompoundDenoisDehiss::UpdateEngine(uint32_t maskA, uint32_t maskB, uint32_t* control) {
  const uint32_t ctl = control != nullptr ? *control : 0;
  int answer = 0;
  bool touched = false;
  const bool full = (maskA & 0x8038u) != 0 || (maskB & 0x80000000u) != 0;
  if (full || (maskB & (0x100u | 0x200u | 6u)) != 0) touched = true;
  // The format must be known before the reconfiguration further down, which builds the stages on
  // it. A format of 0 means there is none yet, and the engine keeps its own.
  if ((maskB & 0x80000000u) != 0 && interface_ != nullptr) {
    int32_t format = 0;
    if (GetProperty(11, &format) == 0 && format != 0) interface_->Engine()->SetSampleFormat(format, nullptr);
  }
  if ((maskB & 1u) != 0) {
    touched = true;
    if (interface_ == nullptr) answer = -2;
    else interface_->Engine()->ScaleNoiseProfile(false);
  }
  if ((maskB & 8u) != 0) {
    touched = true;
    if (CVirtualDenoiser* d = Denoiser(); d != nullptr && interface_ != nullptr) d->RefreshNoisePrintSelection();
  }
  bool markLatency = false;
  bool ranReset = false;
  if (interface_ != nullptr && answer >= 0) {
    if (full) {
      answer = FullReconfiguration();
      markLatency = (maskB & 0x100u) != 0;
      ranReset = true;
    } else if ((maskB & 6u) != 0) {
      ConfigureEngine(maskB, true);
      interface_->ResetStreams();
      answer = 9;
      markLatency = true;
    } else if ((maskB & 0x200u) != 0) {
      interface_->Engine()->SetupFFTMode(MapQualityToEngineMode(GetQuality()), 0);
      answer = 9;
      interface_->ResetStreams();
      markLatency = (maskB & 0x100u) != 0;
      ranReset = true;
    } else if ((maskB & 0x100u) != 0) {
      interface_->ResetStreams();
      markLatency = true;
      ranReset = true;
    }
  }
  // Whatever changed, the stage hears the curve the filter holds now (a
  // chain or preset load writes it without a word to the engine).
  if (interface_ != nullptr && touched) interface_->Engine()->PublishFilterCurve();
  if (markLatency && HasFlag(EFFECT_LOCAL_PLAYING)) {
    SetFlags(EFFECT_RESTART_PENDING);
    // The engine starts its stream again with the latency of its new frame
    // layout: the chain that plays the compound in place starts its stream
    // again too, muted until that latency is filled, instead of asking its
    // blocks for input that has not come yet.
    RequestChainRestart();
  }
  // A failure goes out before the control bits can cover it. Otherwise bit 1 turns the answer into
  // 11 for a request with any mask set, and bit 2 gives 5 when something was touched. A full run
  // asked for with control 1 so answers 11, with control 4 its plain 9.
  if (answer < 0) return answer;
  if ((ctl & 1u) != 0) {
    if (maskB == 8) return 11;
    if (ranReset && HasFlag(EFFECT_LOCAL_PLAYING)) SetFlags(EFFECT_RESTART_PENDING);
    return (maskA != 0 || maskB != 0) ? 11 : 0;
  }
  if ((ctl & 2u) != 0 && touched) return 5;
  return answer;
}

const uint8_t* CCompoundDenoisDehiss::PullInput(int32_t bytes, bool restart) {
  return GetInputBlock(bytes, restart, nullptr);
}

int CCompoundDenoisDehiss::DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet*) {
  if (buffer == nullptr || bytes < 4) return afx::kBadArgument;
  int32_t format = 0;
  GetProperty(11, &format);
  if (format == 0) return -2;
  if (CreateEngineInterface() < 0 || interface_ == nullptr) return -2;
  // Bit 2 of the format means two channels, otherwise one, and bit 1 means float samples,
  // otherwise 16-bit. A block of 4096 bytes in stereo is therefore 1024 frames of 16-bit or 512
  // frames of float.
  const int32_t channels = (format & 2) != 0 ? 2 : 1;
  if ((format & 1) == 0) {
    const int32_t frames = bytes / (2 * channels);
    return interface_->ProcessBlock16(reinterpret_cast<int16_t*>(buffer), frames, channels) == 1 ? 0 : -2;
  }
  const int32_t frames = bytes / (4 * channels);
  return interface_->ProcessBlock(reinterpret_cast<float*>(buffer), frames, channels) == 1 ? 0 : -2;
}

// The result belongs to this object and lasts until the next save or the end of the compound, so
// the caller must not delete it. Test the pointer and not the length for failure, since the length
// starts at 5 even when null is returned.
const int32_t* CCompoundDenoisDehiss::SaveParametersToBuffer(int32_t* length) {
  if (length != nullptr) *length = 5;
  CAudioEffect* members[3] = {Denoiser(), Dehisser(), Filter()};
  std::vector<std::vector<int32_t>> blocks;
  for (CAudioEffect* m : members) {
    int32_t n = 0;
    const int32_t* w = m != nullptr ? m->SaveParametersToBuffer(&n) : nullptr;
    if (w == nullptr || n < 1) return nullptr;
    // Copied at once, because the member's own buffer is given up in the next step.
    blocks.emplace_back(w, w + n);
    m->FreeSavedParameters();
  }
  int32_t own = 0;
  const int32_t* base = CAudioEffect::SaveParametersToBuffer(&own);
  if (base == nullptr || own < 1) return nullptr;
  blocks.emplace_back(base, base + own);
  size_t sum = 0;
  for (const auto& b : blocks) sum += b.size();
  // Five header words, one index word before each of the four blocks, and the blocks. With blocks
  // of 10, 20, 30 and 5 words the total is 74, and word 4 holds 69, the words that follow the
  // header.
  const size_t total = 5 + 4 + sum;
  auto* words = new (std::nothrow) int32_t[total]();
  if (words == nullptr) return nullptr;
  words[0] = static_cast<int32_t>(total);
  words[1] = GetEffectId();
  words[2] = static_cast<int32_t>(GetSwitchFlags());
  words[3] = 4;
  words[4] = static_cast<int32_t>(sum + 4);
  size_t at = 5;
  for (size_t i = 0; i < blocks.size(); ++i) {
    words[at++] = static_cast<int32_t>(i);
    std::copy(blocks[i].begin(), blocks[i].end(), words + at);
    at += blocks[i].size();
  }
  FreeSavedParameters();
  delete[] saved_;
  saved_ = words;
  if (length != nullptr) *length = static_cast<int32_t>(total);
  return saved_;
}

int CCompoundDenoisDehiss::LoadParametersFromBuffer(const int32_t* words, int32_t availableWords) {
  if (words == nullptr) return afx::kBadArgument;
  // A negative availableWords means the caller does not know the size, and the length in the first
  // word is believed. Otherwise the smaller of the two counts, so a block cut short is not read
  // past its end.
  const int64_t total = availableWords >= 0 ? std::min<int64_t>(availableWords, words[0]) : words[0];
  if (total < 6 || words[1] != GetEffectId() || words[3] != 4) return -2;
  // Check every sub-block before anything changes.
  int64_t starts[4];
  // Word 5 is the first block's index and word 6 its first word, which must be its length. With
  // blocks of 10, 20, 30 and 5 words the starts are 6, 17, 38 and 69, and the last block ends at
  // 74, the total. Indexes must come as 0 to 3 in this order.
  int64_t at = 6;
  for (int i = 0; i < 4; ++i) {
    if (at >= total || words[at - 1] != i) return -2;
    const int64_t len = words[at];
    if (len < 1 || at + len > total) return -2;
    starts[i] = at;
    at += len + 1;
  }
  CAudioEffect* members[3] = {Denoiser(), Dehisser(), Filter()};
  // The members' current settings, to put back when a later load fails.
  std::vector<std::vector<int32_t>> before;
  for (CAudioEffect* m : members) {
    int32_t n = 0;
    const int32_t* w = m != nullptr ? m->SaveParametersToBuffer(&n) : nullptr;
    if (w == nullptr) return -2;
    before.emplace_back(w, w + n);
    m->FreeSavedParameters();
  }
  const uint32_t switchBefore = GetSwitchFlags();
  // Set before the members load, so the former word is kept above for the way back. The loop stops
  // at the first member that fails, and the compound's own parameters load only after all three
  // succeeded.
  SetSwitchFlags(static_cast<uint32_t>(words[2]), true);
  int result = 0;
  int loaded = 0;
  for (; loaded < 3 && result == 0; ++loaded)
    result = members[loaded]->LoadParametersFromBuffer(words + starts[loaded], words[starts[loaded]]);
  if (result == 0) result = CAudioEffect::LoadParametersFromBuffer(words + starts[3], words[starts[3]]);
  if (result != 0) {
    // All three members get their former settings back, including those the failed run had not
    // reached, for which this changes nothing.
    for (int i = 0; i < 3; ++i) members[i]->LoadParametersFromBuffer(before[static_cast<size_t>(i)].data());
    SetSwitchFlags(switchBefore, true);
  }
  return result;
}

// Must run before RunDenoiserDialog, which makes no engine itself and answers -2 without one. The
// page begun here is ended in OnDenoiserDialogClosed.
int CCompoundDenoisDehiss::OnDenoiserDialogOpening() {
  if (Denoiser() == nullptr) return -2;
  EnsureEngineInterface();
  if (interface_ == nullptr) return -2;
  interface_->Engine()->SetEffectReference(kRefCompound, this);
  interface_->BeginDenoiserPage();
  // The rack's module works on the project active now.
  if (companion_ != nullptr) companion_->PrepareForProject();
  return 0;
}

// Prepares the dehisser's page as the denoiser's opening does, but without the companion, since
// the dehisser works with no noise prints.
int CCompoundDenoisDehiss::OnDehisserDialogOpening() {
  if (Dehisser() == nullptr) return -2;
  EnsureEngineInterface();
  if (interface_ == nullptr) return -2;
  interface_->Engine()->SetEffectReference(kRefCompound, this);
  interface_->BeginDehisserPage();
  return 0;
}

int CCompoundDenoisDehiss::OnDenoiserDialogClosed() {
  if (interface_ != nullptr) interface_->EndDenoiserPage();
  return 0;
}

int CCompoundDenoisDehiss::OnDehisserDialogClosed() {
  if (interface_ != nullptr) interface_->EndDehisserPage();
  return 0;
}

int CCompoundDenoisDehiss::RunDenoiserDialog(EffectDialogContext* context) {
  if (interface_ == nullptr) return -2;
  // The page's answer 2 becomes 3, and other answers become 2, a failed page included. The
  // dehisser's dialog translates its answers in the same way.
  return interface_->OpenDenoiserPage(context, Denoiser()) == 2 ? 3 : 2;
}

int CCompoundDenoisDehiss::RunDehisserDialog(EffectDialogContext* context) {
  CVirtualDehisser* h = Dehisser();
  if (h == nullptr || interface_ == nullptr) return -2;
  return interface_->OpenDehisserPage(context, h) == 2 ? 3 : 2;
}

int CCompoundDenoisDehiss::RunFFTFilterDialog(EffectDialogContext* context) {
  CVirtualFFT_Filter* f = Filter();
  if (f == nullptr) return -2;
  // The filter has no opening step here like the other two members, so the engine is made on the
  // spot. Its answers are translated differently as well: -1 becomes 1, 1 becomes 2, and the rest
  // become 3.
  EnsureEngineInterface();
  if (interface_ == nullptr) return -2;
  const int r = interface_->OpenFilterDialog(context, f);
  return r == -1 ? 1 : r == 1 ? 2 : 3;
}

