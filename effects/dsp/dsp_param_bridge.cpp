/*
 * Reads and writes effect parameters by number or by name and hands out the effects' shared
 * buffers. A call finds its effect through the engine's references or takes the served effect,
 * then checks that the effect declares the id. For ids it does not declare, many of the methods
 * fall back to the engine's settings records, where tables give each name a field offset and type.
 * Bypass is answered from the effect's own switches, ahead of the tables. Buffers come from the
 * effect first and the engine second, and use counters keep AddToBuffer off a buffer in use.
 * Statistics stay held until ReleaseStatistics.
 */
#include "effects/dsp/dsp_param_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "effects/dsp/dsp_engine.h"
#include "effects/framework/audio_effect.h"

namespace {

// A null effect counts as one that declares nothing, so callers can pass a reference unchecked.
// The outputs are written only on success; otherwise the caller's values stay as they were.
bool Declares(CAudioEffect* e, int32_t id, float* mn = nullptr, float* mx = nullptr, float* def = nullptr) {
  float a = 0, b = 0, c = 0;
  const bool yes = e != nullptr && e->GetParameterRangeById(id, &a, &b, &c);
  if (yes) {
    if (mn) *mn = a;
    if (mx) *mx = b;
    if (def) *def = c;
  }
  return yes;
}

float ReadDeclared(CAudioEffect* e, int32_t id, float* mn, float* mx, float* def) {
  return Declares(e, id, mn, mx, def) ? e->GetParameterValueById(id) : 0.0f;
}

// A write to an undeclared id is dropped. With useDefault the declared default replaces value, and
// def is sure to be filled because Declares has succeeded.
void WriteDeclared(CAudioEffect* e, int32_t id, float value, bool useDefault, bool notify, bool flag) {
  float def = 0;
  if (!Declares(e, id, nullptr, nullptr, &def)) return;
  e->SetParameterValueById(id, useDefault ? def : value, notify, flag);
}

// Field kinds of the fallback records.
enum FieldKind : int { kFloat = 0, kInt = 1, kShort = 2, kNone = 3 };
// One parameter with two homes: id addresses it in the effect, while kind and offset locate it in
// the engine's record when the effect does not declare the id.
struct NameRow {
  const char* name;
  int32_t id;
  FieldKind kind;
  size_t offset;
};

// The record arrives untyped, so the bytes are copied with memcpy; reading through a cast pointer
// could break the aliasing rules.
float ReadField(const void* record, const NameRow& r) {
  const char* p = static_cast<const char*>(record) + r.offset;
  switch (r.kind) {
    case kFloat: { float v; std::memcpy(&v, p, 4); return v; }
    case kInt: { int32_t v; std::memcpy(&v, p, 4); return static_cast<float>(v); }
    case kShort: { int16_t v; std::memcpy(&v, p, 2); return static_cast<float>(v); }
    default: return 0.0f;
  }
}

// For the integer kinds value must fit an int32, since the conversion is undefined beyond that.
// Fractions are cut toward 0, so 2.9 is stored as 2.
void WriteField(void* record, const NameRow& r, float value) {
  char* p = static_cast<char*>(record) + r.offset;
  switch (r.kind) {
    case kFloat: std::memcpy(p, &value, 4); break;
    case kInt: { const int32_t v = static_cast<int32_t>(value); std::memcpy(p, &v, 4); break; }
    case kShort: {
      // Keeps the low 16 bits: 65537 is stored as 1 and 40000 as -25536.
      const int16_t v = static_cast<int16_t>(static_cast<int32_t>(value) & 0xFFFF);
      std::memcpy(p, &v, 2);
      break;
    }
    default: break;
  }
}

// N comes from the table itself, so a new row needs no count elsewhere. The match respects case,
// and a null name finds nothing.
template <size_t N>
const NameRow* Find(const NameRow (&rows)[N], const char* name) {
  if (name == nullptr) return nullptr;
  for (const NameRow& r : rows)
    if (std::strcmp(r.name, name) == 0) return &r;
  return nullptr;
}

using DN = DenoiserValues;
// Mix and mix are two rows because the search respects case; both lead to the same id and field.
// The kind must agree with the field's type, as ReadField and WriteField take the byte count from
// it.
const NameRow kDenoiserNames[] = {
    {"ampfaktor", 0, kFloat, offsetof(DN, ampfaktor)},
    {"Mix", 1, kFloat, offsetof(DN, mix)},
    {"mix", 1, kFloat, offsetof(DN, mix)},
    {"SubBassFilterFlag", 2, kInt, offsetof(DN, subBassFilterFlag)},
    {"Length", 3, kInt, offsetof(DN, length)},
    {"AutoLengthFlag", 4, kInt, offsetof(DN, autoLengthFlag)},
    {"SpektrMinBackup", 24, kFloat, offsetof(DN, spektrMinBackup)},
    {"SpektrMaxBackup", 25, kFloat, offsetof(DN, spektrMaxBackup)},
    {"SpektrMin", 50, kFloat, offsetof(DN, spektrMin)},
    {"SpektrMax", 51, kFloat, offsetof(DN, spektrMax)},
    {"inversflag", 12, kInt, offsetof(DN, inversflag)},
    {"CamcorderNoiseFlag", 26, kInt, offsetof(DN, camcorderNoiseFlag)},
    {"LanguageOptimizedFlag", 27, kInt, offsetof(DN, languageOptimizedFlag)},
    {"HumNoiseRatio", 28, kFloat, offsetof(DN, humNoiseRatio)},
    {"NoisePrintFFTSize", 40, kInt, offsetof(DN, noisePrintFftSize)},
};

using DH = DehisserSettingsRecord;
const NameRow kDehisserNames[] = {
    {"ampfaktor", 0, kFloat, offsetof(DH, ampfaktor)},
    {"Mix", 1, kFloat, offsetof(DH, mix)},
    {"mix", 1, kFloat, offsetof(DH, mix)},
    {"inversflag", 11, kShort, offsetof(DH, inversflag)},
    {"volume", 192, kFloat, offsetof(DH, volume)},
};

using BF = BandFilterSettingsRecord;
const NameRow kBandFilterNames[] = {
    {"Quality", 0, kFloat, offsetof(BF, quality)},
    {"freq1", 1, kFloat, offsetof(BF, freq1)},
    {"freq2", 2, kFloat, offsetof(BF, freq2)},
    {"freq3", 3, kFloat, offsetof(BF, freq3)},
    {"Flankensteilheit", 4, kFloat, offsetof(BF, flankensteilheit)},
    {"TwoChannelFlag", 5, kInt, offsetof(BF, twoChannelFlag)},
    {"FilterType", 6, kInt, offsetof(BF, filterType)},
    {"MuteFlag", 7, kInt, offsetof(BF, muteFlag)},
    {"MuteChannel", 8, kInt, offsetof(BF, muteChannel)},
    {"scalex1", 9, kFloat, offsetof(BF, scalex1)},
    {"scaley1", 10, kFloat, offsetof(BF, scaley1)},
    {"Band", 12, kInt, offsetof(BF, band)},
    {"LinkFlag", 13, kInt, offsetof(BF, linkFlag)},
    {"filterordnung1", 64, kFloat, offsetof(BF, filterordnung1)},
    {"filterordnung2", 65, kFloat, offsetof(BF, filterordnung2)},
    {"filterordnung3", 66, kFloat, offsetof(BF, filterordnung3)},
};

// Band parameters: ids base + step x (band - 1).
struct BandRow {
  const char* name;
  // Band 3 of threshold is id 18 + 8 x 2 = 34; band 4 of comp_gain is 71 + 10 x 3 = 101.
  int32_t base, step;
  FieldKind kind;
  // Counted from the start of one band group, not of the whole record; the band picks the group
  // first.
  size_t offset;
};
using BG = MultibandBandGroup;
const BandRow kBandNames[] = {
    {"center", 16, 8, kFloat, offsetof(BG, center)},        {"ratio", 17, 8, kFloat, offsetof(BG, ratio)},
    {"threshold", 18, 8, kFloat, offsetof(BG, threshold)},  {"thresgain", 19, 8, kFloat, offsetof(BG, thresgain)},
    {"attack", 20, 8, kFloat, offsetof(BG, attack)},        {"release", 21, 8, kFloat, offsetof(BG, release)},
    {"typ", 22, 8, kFloat, offsetof(BG, typ)},              {"volband", 23, 8, kFloat, offsetof(BG, volband)},
    {"limit_thres", 70, 10, kFloat, offsetof(BG, limitThres)}, {"comp_gain", 71, 10, kFloat, offsetof(BG, compGain)},
    {"expan_thres", 72, 10, kFloat, offsetof(BG, expanThres)}, {"expan_ratio", 73, 10, kFloat, offsetof(BG, expanRatio)},
    {"time_mode", 74, 10, kShort, offsetof(BG, timeMode)},  {"soft", 75, 10, kFloat, offsetof(BG, soft)},
    {"comp_mode", 76, 10, kInt, offsetof(BG, compMode)},
};
// Attack, release and the time mode pass the caller's extra as notify.
bool PassesExtra(const char* name) {
  // time_mode is not matched here; SetMultibandBandParameter tests it on its own.
  return std::strcmp(name, "attack") == 0 || std::strcmp(name, "release") == 0;
}

// The order matters: entry i names buffer 11 + i, so Analysebuffer is 13 and AnalysebufferBackup
// is 16.
const char* const kSpectrumNames[] = {"NBQKanal1",       "NBQKanal2",       "Analysebuffer",
                                      "NBQKanal1Backup", "NBQKanal2Backup", "AnalysebufferBackup"};

}  // namespace

CDSPParamBridge::CDSPParamBridge(CDSPEngine* engine, CAudioEffect* effect) : engine_(engine), effect_(effect) {}

// Asks the engine at each call, so no reference is kept here that could go stale. A result other
// than null also proves that engine_ is set, which the denoiser and dehisser methods by name rely
// on when they call engine_->Settings() without a check.
CAudioEffect* CDSPParamBridge::Ref(int32_t which) const {
  return engine_ != nullptr ? engine_->EffectReference(static_cast<EngineEffectRef>(which)) : nullptr;
}
CAudioEffect* CDSPParamBridge::FilterEffect() const { return Ref(kRefFFTFilter); }
CAudioEffect* CDSPParamBridge::BandEffect() const { return effect_ != nullptr ? effect_ : Ref(kRefBandFilter); }

// Property 1 counts only if the call answers 0 and the rate is positive. In all other cases 44100
// is assumed, so callers never get a rate of 0 to divide by.
int CDSPParamBridge::GetSampleRate() {
  CAudioEffect* e = Ref(kRefCompound) != nullptr ? Ref(kRefCompound) : effect_;
  int32_t rate = 0;
  if (e != nullptr && e->GetProperty(1, &rate) == 0 && rate > 0) return rate;
  return 44100;
}

// ---- by id ----

float CDSPParamBridge::GetDenoiserParameterById(int32_t id, float* mn, float* mx, float* def) {
  CAudioEffect* e = Ref(kRefDenoiser);
  if (e == nullptr || id == -1) return 0.0f;
  if (id == 13) return e->IsActive() ? 0.0f : 1.0f;
  return ReadDeclared(e, id, mn, mx, def);
}

void CDSPParamBridge::SetDenoiserParameterById(int32_t id, float value, bool useDefault) {
  CAudioEffect* e = Ref(kRefDenoiser);
  if (e == nullptr || id == -1) return;
  if (id == 13) {
    // Exactly 1 sets the bypass; any other value, 0.5 too, lifts it.
    e->SetBypass(value == 1.0f);
    return;
  }
  WriteDeclared(e, id, value, useDefault, false, true);
}

float CDSPParamBridge::GetDehisserParameter(int32_t id, float* mn, float* mx, float* def) {
  CAudioEffect* e = Ref(kRefDehisser);
  if (e == nullptr || id == -1) return 0.0f;
  if (id == 6) return e->IsActive() ? 0.0f : 1.0f;
  return ReadDeclared(e, id, mn, mx, def);
}

// The dehisser has its bypass at id 6 where the denoiser has it at 13, and its writes by id notify
// while the denoiser's do not.
void CDSPParamBridge::SetDehisserParameter(int32_t id, float value, bool useDefault) {
  CAudioEffect* e = Ref(kRefDehisser);
  if (e == nullptr || id == -1) return;
  if (id == 6) {
    e->SetBypass(value == 1.0f);
    return;
  }
  WriteDeclared(e, id, value, useDefault, true, true);
}

// The vocoder is read and written with two pairs of bypass ids.
float CDSPParamBridge::VocoderGet(int32_t id, int32_t bypassId, float* mn, float* mx, float* def) {
  CAudioEffect* e = Ref(kRefVocoder);
  if (e == nullptr || id == -1) return 0.0f;
  if (id == bypassId) return e->IsBypassed() ? 1.0f : 0.0f;
  return ReadDeclared(e, id, mn, mx, def);
}

// The bypass id is an argument because the two public pairs cross: ById reads it at 14 and writes
// it at 1200, Alt reads it at 1200 and writes it at 14. An id that is not this call's bypass goes
// on as an ordinary parameter.
void CDSPParamBridge::VocoderSet(int32_t id, float value, bool useDefault, int32_t bypassId, bool notify) {
  CAudioEffect* e = Ref(kRefVocoder);
  if (e == nullptr || id == -1) return;
  if (id == bypassId) {
    e->SetBypass(value > 0.5f);
    // Lifting the bypass does not switch on an effect that is off, so that is done as well.
    // Exactly 0.5 lifts the bypass but leaves the switch alone.
    if (value < 0.5f && !e->IsOn()) e->SetOn(true);
    return;
  }
  WriteDeclared(e, id, value, useDefault, notify, true);
}

float CDSPParamBridge::GetVocoderParameterById(int32_t id, float* mn, float* mx, float* def) {
  return VocoderGet(id, 14, mn, mx, def);
}
void CDSPParamBridge::SetVocoderParameterById(int32_t id, float value, bool useDefault) {
  VocoderSet(id, value, useDefault, 1200, false);
}
float CDSPParamBridge::GetVocoderParameterByIdAlt(int32_t id, float* mn, float* mx, float* def) {
  return VocoderGet(id, 1200, mn, mx, def);
}
void CDSPParamBridge::SetVocoderParameterByIdAlt(int32_t id, float value, bool useDefault) {
  VocoderSet(id, value, useDefault, 14, true);
}

namespace {
// The engine's filter settings by id; null for ids it does not keep.
void* FilterField(FFTFilterSettingsRecord* r, int32_t id, bool* isFloat) {
  *isFloat = false;
  // The pointer leads to a float when isFloat is set and to an int32 otherwise. The callers cast
  // by that flag, so a new case must set it to suit its field.
  switch (id) {
    case 7: *isFloat = true; return &r->vol2;
    case 9: *isFloat = true; return &r->vol2old;
    case 14: return &r->bypass;
    case 17: return &r->scrolly;
    case 18: return &r->scrollyfilter;
    case 16: return &r->scrollx;
    case 19: return &r->zoomx;
    case 20: return &r->histo;
    case 21: return &r->hznote;
    case 22: return &r->scalex;
    case 23: return &r->scaley;
    default: return nullptr;
  }
}
}  // namespace

// Searches in a fixed order: the filter effect, the dehisser, the constant for id 5, then the
// engine's filter record. The first that knows the id answers. Without a filter effect the record
// is asked at once, so id 14 then reads its stored bypass field. Only an effect that declares the
// id fills mn, mx and def.
float CDSPParamBridge::GetFilterParameter(int32_t id, float* mn, float* mx, float* def) {
  CAudioEffect* f = FilterEffect();
  if (f != nullptr) {
    if (id == 14) return f->IsActive() ? 0.0f : 1.0f;
    if (Declares(f, id)) return ReadDeclared(f, id, mn, mx, def);
    CAudioEffect* d = Ref(kRefDehisser);
    if (Declares(d, id)) return ReadDeclared(d, id, mn, mx, def);
    if (id == 5) return 2048.0f;
  }
  EngineSettingsRecords* st = engine_ != nullptr ? engine_->Settings() : nullptr;
  if (st == nullptr) return 0.0f;
  bool isFloat = false;
  void* field = FilterField(&st->filter, id, &isFloat);
  if (field == nullptr) return 0.0f;
  return isFloat ? *static_cast<float*>(field) : static_cast<float>(*static_cast<int32_t*>(field));
}

// Writes to the first place that takes the id and stops there, so the engine's record keeps its
// old value when an effect declares the id.
void CDSPParamBridge::SetFilterParameter(int32_t id, float value, bool useDefault) {
  CAudioEffect* f = FilterEffect();
  if (f != nullptr) {
    if (id == 14) {
      f->SetBypass(value > 0.5f);
      if (value < 0.5f && !f->IsOn()) f->SetOn(true);
      return;
    }
    if (Declares(f, id)) {
      WriteDeclared(f, id, value, useDefault, true, true);
      return;
    }
  }
  CAudioEffect* d = Ref(kRefDehisser);
  if (Declares(d, id)) {
    WriteDeclared(d, id, value, useDefault, true, true);
    return;
  }
  EngineSettingsRecords* st = engine_ != nullptr ? engine_->Settings() : nullptr;
  if (st == nullptr) return;
  bool isFloat = false;
  void* field = FilterField(&st->filter, id, &isFloat);
  if (field == nullptr) return;
  if (isFloat) *static_cast<float*>(field) = value;
  else *static_cast<int32_t*>(field) = static_cast<int32_t>(value);
}

// Id 3 is the bypass while there is an effect; without one it is slot 3 of the stored array like
// the others.
float CDSPParamBridge::GetBrillianceParameter(int32_t id) {
  CAudioEffect* e = Ref(kRefBrilliance);
  if (e != nullptr && id == 3) return e->IsBypassed() ? 1.0f : 0.0f;
  if (Declares(e, id)) return e->GetParameterValueById(id);
  EngineSettingsRecords* st = engine_ != nullptr ? engine_->Settings() : nullptr;
  // Ids 0 to 16 index the array directly, so this test is what keeps every other id out of it.
  return st != nullptr && id >= 0 && id <= 16 ? st->brilliance[id] : 0.0f;
}

void CDSPParamBridge::SetBrillianceParameter(int32_t id, float value, bool useDefault) {
  CAudioEffect* e = Ref(kRefBrilliance);
  if (e != nullptr && id == 3) {
    e->SetBypass(value == 1.0f);
    return;
  }
  if (Declares(e, id)) {
    WriteDeclared(e, id, value, useDefault, false, true);
    return;
  }
  EngineSettingsRecords* st = engine_ != nullptr ? engine_->Settings() : nullptr;
  if (st != nullptr && id >= 0 && id <= 16) st->brilliance[id] = value;
}

// ---- by name ----

float CDSPParamBridge::GetDenoiserParameter(const char* name) {
  CAudioEffect* e = Ref(kRefDenoiser);
  if (e == nullptr || name == nullptr) return 0.0f;
  if (std::strcmp(name, "bypflag") == 0 || std::strcmp(name, "BypDenoiseFlag") == 0) return e->IsActive() ? 0.0f : 1.0f;
  const NameRow* r = Find(kDenoiserNames, name);
  if (r == nullptr) return 0.0f;
  if (Declares(e, r->id)) return e->GetParameterValueById(r->id);
  EngineSettingsRecords* st = engine_->Settings();
  return st != nullptr ? ReadField(&st->denoiser, *r) : 0.0f;
}

// Takes the same route as GetDenoiserParameter, so a value put in the record is read back from
// there as long as the effect does not declare the id. An unknown name is dropped silently.
void CDSPParamBridge::SetDenoiserParameter(const char* name, float value) {
  CAudioEffect* e = Ref(kRefDenoiser);
  if (e == nullptr || name == nullptr) return;
  if (std::strcmp(name, "bypflag") == 0 || std::strcmp(name, "BypDenoiseFlag") == 0) {
    e->SetBypass(value == 1.0f);
    return;
  }
  const NameRow* r = Find(kDenoiserNames, name);
  if (r == nullptr) return;
  if (Declares(e, r->id)) {
    e->SetParameterValueById(r->id, value, false, false);
    return;
  }
  if (EngineSettingsRecords* st = engine_->Settings()) WriteField(&st->denoiser, *r, value);
}

float CDSPParamBridge::GetDehisserParameterByName(const char* name) {
  CAudioEffect* e = Ref(kRefDehisser);
  if (e == nullptr || name == nullptr) return 0.0f;
  if (std::strcmp(name, "bypflag") == 0 || std::strcmp(name, "BypDehissFlag") == 0) return e->IsActive() ? 0.0f : 1.0f;
  const NameRow* r = Find(kDehisserNames, name);
  if (r == nullptr) return 0.0f;
  if (Declares(e, r->id)) return e->GetParameterValueById(r->id);
  EngineSettingsRecords* st = engine_->Settings();
  return st != nullptr ? ReadField(&st->dehisser, *r) : 0.0f;
}

void CDSPParamBridge::SetDehisserParameterByName(const char* name, float value) {
  CAudioEffect* e = Ref(kRefDehisser);
  if (e == nullptr || name == nullptr) return;
  if (std::strcmp(name, "bypflag") == 0 || std::strcmp(name, "BypDehissFlag") == 0) {
    e->SetBypass(value == 1.0f);
    return;
  }
  const NameRow* r = Find(kDehisserNames, name);
  if (r == nullptr) return;
  if (Declares(e, r->id)) {
    e->SetParameterValueById(r->id, value, false, false);
    return;
  }
  if (EngineSettingsRecords* st = engine_->Settings()) WriteField(&st->dehisser, *r, value);
}

float CDSPParamBridge::GetBandParameter(const char* name) {
  CAudioEffect* e = BandEffect();
  const NameRow* r = Find(kBandFilterNames, name);
  if (e == nullptr || r == nullptr) return 0.0f;
  if (Declares(e, r->id)) return e->GetParameterValueById(r->id);
  EngineSettingsRecords* st = engine_->Settings();
  return st != nullptr ? ReadField(&st->band, *r) : 0.0f;
}

float CDSPParamBridge::SetBandParameter(const char* name, float value, int32_t extra) {
  CAudioEffect* e = BandEffect();
  const NameRow* r = Find(kBandFilterNames, name);
  if (e == nullptr || r == nullptr) return 0.0f;
  if (Declares(e, r->id)) {
    // Only FilterType, id 6, can notify, and then only if extra is not 0.
    e->SetParameterValueById(r->id, value, r->id == 6 ? extra != 0 : false, false);
  } else if (EngineSettingsRecords* st = engine_->Settings()) {
    WriteField(&st->band, *r, value);
  }
  return value;
}

// preset_loading_flag belongs to no band: it is read at id 116 before the band check, so band does
// not matter for it. The other names need a band from 1 to 4.
float CDSPParamBridge::GetMultibandBandParameter(const char* name, int32_t band) {
  CAudioEffect* e = BandEffect();
  if (e == nullptr || name == nullptr) return 0.0f;
  if (std::strcmp(name, "preset_loading_flag") == 0) return e->GetParameterValueById(116);
  if (band < 1 || band > 4) return 0.0f;
  for (const BandRow& r : kBandNames) {
    if (std::strcmp(r.name, name) != 0) continue;
    const int32_t id = r.base + r.step * (band - 1);
    if (Declares(e, id)) return e->GetParameterValueById(id);
    EngineSettingsRecords* st = engine_->Settings();
    if (st == nullptr) return 0.0f;
    // A temporary NameRow lets ReadField serve the band table too. Bands count from 1 and the
    // array from 0, hence band - 1.
    return ReadField(&st->multiband.bands[band - 1], NameRow{r.name, id, r.kind, r.offset});
  }
  return 0.0f;
}

void CDSPParamBridge::SetMultibandBandParameter(const char* name, float value, int32_t band, int32_t extra) {
  CAudioEffect* e = BandEffect();
  if (e == nullptr || name == nullptr || band < 1 || band > 4) return;
  for (const BandRow& r : kBandNames) {
    if (std::strcmp(r.name, name) != 0) continue;
    const int32_t id = r.base + r.step * (band - 1);
    // Names other than these three never notify, whatever extra is.
    const bool notify = (PassesExtra(name) || std::strcmp(name, "time_mode") == 0) ? extra != 0 : false;
    if (Declares(e, id)) e->SetParameterValueById(id, value, notify, false);
    return;
  }
}

float CDSPParamBridge::GetMultibandParameter(const char* name) {
  CAudioEffect* e = BandEffect();
  if (e == nullptr || name == nullptr) return 0.0f;
  if (std::strcmp(name, "bypflag") == 0) return e->IsBypassed() ? 1.0f : 0.0f;
  EngineSettingsRecords* st = engine_->Settings();
  struct Row {
    const char* name;
    int32_t id;
  } rows[] = {{"vol", 11}, {"DisPrevFlag", 14}, {"PrevLen", 141}, {"faktor1", 60}, {"faktor2", 61},
              {"faktor3", 62}, {"faktor4", 63}};
  for (const Row& r : rows) {
    if (std::strcmp(r.name, name) != 0) continue;
    if (Declares(e, r.id)) return e->GetParameterValueById(r.id);
    if (st == nullptr) return 0.0f;
    if (r.id == 11) return st->multiband.vol;
    if (r.id == 14) return static_cast<float>(st->multiband.disPrevFlag);
    if (r.id == 141) return static_cast<float>(st->multiband.prevLen);
    // faktor1 to faktor4 are ids 60 to 63, so faktor3 reads bandFactors[2]. The other three ids
    // must be handled before this line: id 11 would give the index -49.
    return st->bandFactors[r.id - 60];
  }
  return 0.0f;
}

// ---- buffers ----

float* CDSPParamBridge::GetBuffer(int32_t id, int32_t count, int32_t* outCount) {
  if (outCount != nullptr) *outCount = 0;
  CAudioEffect* e = effect_;
  // The denoiser stands in for a missing effect and for the dehisser. If it has no data either,
  // the engine's own buffer is next.
  if (e == nullptr || e == Ref(kRefDehisser)) e = Ref(kRefDenoiser);
  if (e != nullptr) {
    int32_t got = 0;
    if (void* data = e->GetBufferData(id, count, &got)) {
      if (outCount != nullptr) *outCount = got;
      return static_cast<float*>(data);
    }
  }
  if (engine_ == nullptr) return nullptr;
  // A count of 0 asks for the usual size: an FFT length of 4096 gives 4098. GetFilterBuffer does
  // not add the 2.
  if (count == 0 && engine_->FFTLength() > 0) count = engine_->FFTLength() + 2;
  return engine_->GetOwnBuffer(id, count, outCount);
}

float* CDSPParamBridge::GetFilterBuffer(int32_t id, int32_t count, int32_t* outCount) {
  if (outCount != nullptr) *outCount = 0;
  CAudioEffect* e = effect_;
  if (e == nullptr || e == Ref(kRefDehisser)) e = FilterEffect();
  if (e != nullptr) {
    int32_t got = 0;
    if (void* data = e->GetBufferData(id, count, &got)) {
      if (outCount != nullptr) *outCount = got;
      return static_cast<float*>(data);
    }
  }
  if (engine_ == nullptr) return nullptr;
  if (count == 0) count = engine_->FFTLength();
  return engine_->GetOwnBuffer(id, count, outCount);
}

float* CDSPParamBridge::GetNoiseSpectrum(const char* name, int32_t count, int32_t* outCount) {
  if (outCount != nullptr) *outCount = 0;
  if (name == nullptr) return nullptr;
  for (int32_t i = 0; i < 6; ++i)
    if (std::strcmp(name, kSpectrumNames[i]) == 0) return GetBuffer(11 + i, count, outCount);
  return nullptr;
}

// The pointers are dropped, as the point is to ask for both buffers at full size: a length of 4096
// asks for 4098. Lengths below 2 do nothing.
void CDSPParamBridge::PrepareBuffers(int32_t fftLength) {
  if (fftLength < 2) return;
  int32_t got = 0;
  // The noise prints hold a value per bin of the longest frame; the filter
  // curve follows the FFT size through the compound's reconfiguration.
  for (int32_t id : {11, 12}) GetBuffer(id, fftLength + 2, &got);
}

// Ids 13, 30 and 44 have counters of their own. The rest share one, so a user of buffer 11 also
// keeps AddToBuffer off buffer 12.
std::atomic<int32_t>& CDSPParamBridge::CountFor(int32_t id) {
  switch (id) {
    case 13: return analysisUses_;
    case 30: return drawUses_;
    case 44: return buffer44Uses_;
    default: return generalUses_;
  }
}

// Counts a user in or out and tells whether the count is then exactly 1. A take that answers false
// has still been counted, so it needs its release too. AddToBuffer goes by the same counters and
// writes nothing while a take is outstanding.
bool CDSPParamBridge::AcquireBufferUse(int32_t id, bool take) {
  std::atomic<int32_t>& c = CountFor(id);
  const int32_t now = take ? c.fetch_add(1) + 1 : c.fetch_sub(1) - 1;
  return now == 1;
}

bool CDSPParamBridge::HasScaleFlag() {
  CAudioEffect* e = effect_ != nullptr ? effect_ : FilterEffect();
  if (e == nullptr || !Declares(e, 53)) return false;
  return (static_cast<int32_t>(e->GetParameterValueById(53)) & 1) != 0;
}

// Puts source into a buffer unless someone else is using it. The answer is the number of other
// users left, and it is 0 as well when the call turns back early, so it does not tell whether
// anything was written. Modes above 1 add; 0 and 1 overwrite.
int CDSPParamBridge::AddToBuffer(const float* source, int32_t count, int32_t id, float gain, int32_t mode,
                                 int32_t divisor) {
  if (source == nullptr) return 0;
  // These checks come before the counter is raised, so their returns need no matching subtraction.
  if ((id == 13 || id == 30 || id == 44) && HasScaleFlag()) return 0;
  if (id == 13 && analysisReserved_.load() != 0) return 0;
  std::atomic<int32_t>& uses = CountFor(id);
  // Increment and test rest on one atomic step, so two callers at once cannot both see 1. The
  // later one skips its write rather than wait, and its block is left out.
  if (uses.fetch_add(1) + 1 == 1) {
    int32_t n = 0;
    float* target = GetFilterBuffer(id, 0, &n);
    if (target != nullptr && count > 0 && n > 0) {
      // A negative mode is its positive twin with the divisor forced to 2: with gain 1, mode -2
      // adds half of each sample and mode -1 copies at half level.
      if (mode < 0) {
        mode = -mode;
        divisor = 2;
      }
      const float d = divisor > 0 ? static_cast<float>(divisor) : 1.0f;
      // The shorter length rules; past it the target keeps its old values.
      const int32_t m = count < n ? count : n;
      if (mode > 1) {
        for (int32_t i = 0; i < m; ++i) target[i] += gain / d * source[i];
      } else {
        std::memcpy(target, source, static_cast<size_t>(m) * sizeof(float));
        // Mode 1 divides, mode 0 copies at the plain gain. With gain 3 and divisor 3, mode 1 gives
        // f = 1 and the scaling pass is skipped.
        const float f = mode == 1 ? gain / d : gain;
        if (std::fabs(f - 1.0f) > 1e-6f)
          for (int32_t i = 0; i < m; ++i) target[i] *= f;
      }
    }
  }
  return uses.fetch_sub(1) - 1;
}

// Hands out the statistics and keeps the reference in heldStatistics_ until ReleaseStatistics
// gives it back. While it is held, a further call gets null and a count of 0. The dynamics effect
// is preferred to the multiband one.
void* CDSPParamBridge::AcquireStatistics(int32_t* outRecordCount) {
  if (outRecordCount != nullptr) *outRecordCount = 0;
  CAudioEffect* e = Ref(kRefDynamics) != nullptr ? Ref(kRefDynamics) : Ref(kRefMultibandDynamics);
  if (e == nullptr) return nullptr;
  void* answer = nullptr;
  // The counter keeps simultaneous callers apart during this call, heldStatistics_ does so between
  // calls. The increment is evaluated first and so happens even when the statistics are held,
  // which is why the subtraction below has no condition.
  if (statisticsUses_.fetch_add(1) + 1 == 1 && heldStatistics_ == nullptr) {
    if (CAudioParameterBuffer* b = e->GetParameterBuffer(43)) {
      if (b->Data() != nullptr) {
        heldStatistics_ = b;
        // A record takes 20 bytes here, so 200 bytes count as 10 records and a remainder is cut
        // off.
        if (outRecordCount != nullptr) *outRecordCount = b->Size() / 20;
        answer = b->Data();
      } else {
        // A buffer without data is not held, so its reference must be given back here;
        // ReleaseStatistics would never see it.
        b->Release();
      }
    }
  }
  statisticsUses_.fetch_sub(1);
  return answer;
}

// Clearing the pointer lets the next AcquireStatistics succeed and makes a second release do
// nothing.
void CDSPParamBridge::ReleaseStatistics() {
  if (heldStatistics_ == nullptr) return;
  heldStatistics_->Release();
  heldStatistics_ = nullptr;
}

// ---- by id: the other kinds ----

float CDSPParamBridge::GetBandParameterById(int32_t id, float* mn, float* mx, float* def) {
  CAudioEffect* e = BandEffect();
  if (e == nullptr) return 0.0f;
  if (id == 15) return e->IsBypassed() ? 1.0f : 0.0f;
  return ReadDeclared(e, id, mn, mx, def);
}

float CDSPParamBridge::GetDynamicsParameterById(int32_t id) {
  CAudioEffect* e = Ref(kRefDynamics);
  if (e == nullptr) return 0.0f;
  if (id == 8) return e->IsBypassed() ? 1.0f : 0.0f;
  return ReadDeclared(e, id, nullptr, nullptr, nullptr);
}

float CDSPParamBridge::SetDynamicsParameterById(int32_t id, float value, bool useDefault, bool notify) {
  CAudioEffect* e = Ref(kRefDynamics);
  if (e == nullptr) return value;
  if (id == 8) {
    // The tolerance lets a value that has been through arithmetic still count as 1, while 0.99
    // lifts the bypass.
    e->SetBypass(std::fabs(value - 1.0f) <= 1e-6f);
    return value;
  }
  WriteDeclared(e, id, value, useDefault, notify, true);
  return value;
}

float CDSPParamBridge::GetEnhancerParameter(int32_t id, float* mn, float* mx, float* def) {
  CAudioEffect* e = Ref(kRefEnhancer);
  if (e == nullptr || id < 0) return 0.0f;
  // 18 is also the position of bypass in kEnhancerNames, so access by name ends here too.
  if (id == 18) return e->IsBypassed() ? 1.0f : 0.0f;
  return ReadDeclared(e, id, mn, mx, def);
}

void CDSPParamBridge::SetEnhancerParameter(int32_t id, float value, bool useDefault) {
  CAudioEffect* e = Ref(kRefEnhancer);
  if (e == nullptr || id < 0) return;
  if (id == 18) {
    e->SetBypass(std::fabs(value - 1.0f) <= 1e-6f);
    return;
  }
  // The crossover and band settings tell the effect; the rest only change.
  const bool notify = (id >= 0 && id <= 5) || id == 7;
  WriteDeclared(e, id, value, useDefault, notify, true);
}

// ---- the open page ----

void CDSPParamBridge::SetPageOpen(OpenPage page, bool open) {
  if (open) pages_.fetch_or(page);
  else pages_.fetch_and(~static_cast<uint32_t>(page));
}

// A case matches when the whole mask equals that one page. Once a second page adds its bits the
// match is lost and the answer is 0, with no effect asked.
float CDSPParamBridge::GetActiveParameter(int32_t id, float* mn, float* mx, float* def) {
  switch (pages_.load()) {
    case kFilterPage: return GetFilterParameter(id, mn, mx, def);
    case kDehisserPage: return GetDehisserParameter(id, mn, mx, def);
    case kVocoderPage: return GetVocoderParameterById(id, mn, mx, def);
    default: return 0.0f;
  }
}

void CDSPParamBridge::SetActiveParameter(int32_t id, float value, bool useDefault) {
  switch (pages_.load()) {
    case kFilterPage: SetFilterParameter(id, value, useDefault); break;
    case kDehisserPage: SetDehisserParameter(id, value, useDefault); break;
    // The Alt setter is the partner of the getter in GetActiveParameter: both treat id 14 as the
    // bypass.
    case kVocoderPage: SetVocoderParameterByIdAlt(id, value, useDefault); break;
    default: break;
  }
}

// ---- by name: the other kinds ----

namespace {

// Like NameRow but without a field, so names found through it have no fallback in the engine's
// record.
struct IdRow {
  const char* name;
  int32_t id;
  bool passesExtra;
};

template <size_t N>
const IdRow* FindId(const IdRow (&rows)[N], const char* name) {
  if (name == nullptr) return nullptr;
  for (const IdRow& r : rows)
    if (std::strcmp(r.name, name) == 0) return &r;
  return nullptr;
}

// Must list the same names and ids as the rows in GetMultibandParameter, or a name could be
// written but not read.
const IdRow kMultibandNames[] = {
    {"vol", 11, false},     {"DisPrevFlag", 14, true}, {"PrevLen", 141, true}, {"faktor1", 60, false},
    {"faktor2", 61, false}, {"faktor3", 62, false},    {"faktor4", 63, false},
};

// passesExtra does not govern notify in this table; GetVocoderParameter uses it to pick out the
// whole numbers.
const IdRow kVocoderNames[] = {
    {"ampfaktor", 0, false},        {"Mix", 1, false},          {"mix", 1, false},
    {"inversflag", 11, false},      {"volume", 192, false},     {"SmoothTime", 1201, false},
    {"SampleDB", 1202, false},      {"NoiseDB", 1203, false},   {"AmpSmooth", 1204, false},
    {"Formant", 1205, false},       {"GlaettungFilter", 1206, false},
    // These four are whole numbers: the get answers them as 16-bit integers.
    {"winoverfilt", 15, true},      {"StereoZuTraeger", 1207, true}, {"TauscheTraeger", 1208, true},
    {"ShiftFilter", 1209, true},
};

using DY = DynamicsSettingsRecord;
// Version has an id but no field. Undeclared, it reads as 0 and its writes go nowhere, through the
// default branches of ReadField and WriteField.
const NameRow kDynamicsNames[] = {
    {"center", 0, kFloat, offsetof(DY, center)},
    {"ratio", 1, kFloat, offsetof(DY, ratio)},
    {"threshold", 2, kFloat, offsetof(DY, threshold)},
    {"thresgain", 3, kFloat, offsetof(DY, thresgain)},
    {"attack", 4, kFloat, offsetof(DY, attack)},
    {"release", 5, kFloat, offsetof(DY, release)},
    {"typ", 6, kFloat, offsetof(DY, typ)},
    {"volband", 7, kFloat, offsetof(DY, volband)},
    {"soft", 9, kFloat, offsetof(DY, soft)},
    {"comp_mode", 15, kInt, offsetof(DY, compMode)},
    {"limit_thres", 10, kFloat, offsetof(DY, limitThres)},
    {"comp_gain", 11, kFloat, offsetof(DY, compGain)},
    {"expan_thres", 12, kFloat, offsetof(DY, expanThres)},
    {"expan_ratio", 13, kFloat, offsetof(DY, expanRatio)},
    {"time_mode", 14, kShort, offsetof(DY, timeMode)},
    {"DisPrevFlag", 16, kInt, offsetof(DY, disPrevFlag)},
    {"PrevLen", 30, kInt, offsetof(DY, prevLen)},
    {"Version", 31, kNone, 0},
};
// The time settings and the version tell the effect when the caller asks.
bool DynamicsPassesExtra(int32_t id) { return id == 4 || id == 5 || id == 14 || id == 16 || id == 30 || id == 31; }

// The position is the id: filtertype is 0, quality 3, bypass 18. A new name can go at the end but
// not in between, or those after it would address other parameters.
const char* const kEnhancerNames[] = {"filtertype", "freq1",  "freq2",   "quality", "scalex",      "scaley",  "flankensteil",
                                      "twochannel", "volume", "dirpan",  "mute",    "mutechannel", "stereo1", "stereo2",
                                      "stereo3",    "pan1",   "pan2",    "pan3",    "bypass",      "oldvip"};

}  // namespace

void CDSPParamBridge::SetMultibandParameter(const char* name, float value, int32_t extra) {
  CAudioEffect* e = BandEffect();
  if (e == nullptr || name == nullptr) return;
  if (std::strcmp(name, "bypflag") == 0) {
    e->SetBypass(value > 0.5f);
    return;
  }
  const IdRow* r = FindId(kMultibandNames, name);
  if (r != nullptr && Declares(e, r->id)) e->SetParameterValueById(r->id, value, r->passesExtra && extra != 0, false);
}

float CDSPParamBridge::GetVocoderParameter(const char* name) {
  CAudioEffect* e = Ref(kRefVocoder);
  if (e == nullptr || name == nullptr) return 0.0f;
  if (std::strcmp(name, "bypflag") == 0 || std::strcmp(name, "BypDehissFlag") == 0) return e->IsActive() ? 0.0f : 1.0f;
  const IdRow* r = FindId(kVocoderNames, name);
  if (r == nullptr || !Declares(e, r->id)) return 0.0f;
  const float v = e->GetParameterValueById(r->id);
  // The value goes through int32 first, because casting a float outside the 16-bit range straight
  // to int16 is undefined. 2.7 gives 2 and 40000 gives -25536.
  return r->passesExtra ? static_cast<float>(static_cast<int16_t>(static_cast<int32_t>(v))) : v;
}

void CDSPParamBridge::SetVocoderParameter(const char* name, float value) {
  CAudioEffect* e = Ref(kRefVocoder);
  if (e == nullptr || name == nullptr) return;
  if (std::strcmp(name, "bypflag") == 0 || std::strcmp(name, "BypDehissFlag") == 0) {
    e->SetBypass(value == 1.0f);
    return;
  }
  const IdRow* r = FindId(kVocoderNames, name);
  if (r != nullptr && Declares(e, r->id)) e->SetParameterValueById(r->id, value, false, false);
}

float CDSPParamBridge::GetDynamicsParameter(const char* name) {
  CAudioEffect* e = Ref(kRefDynamics);
  if (e == nullptr || name == nullptr) return 0.0f;
  if (std::strcmp(name, "bypass") == 0) return e->IsBypassed() ? 1.0f : 0.0f;
  const NameRow* r = Find(kDynamicsNames, name);
  if (r == nullptr) return 0.0f;
  if (Declares(e, r->id)) return e->GetParameterValueById(r->id);
  EngineSettingsRecords* st = engine_ != nullptr ? engine_->Settings() : nullptr;
  return st != nullptr ? ReadField(&st->dynamics, *r) : 0.0f;
}

// Answers value on every path, even without an effect or with an unknown name, so the result does
// not show what was stored.
float CDSPParamBridge::SetDynamicsParameter(const char* name, float value, int32_t extra) {
  CAudioEffect* e = Ref(kRefDynamics);
  if (e == nullptr || name == nullptr) return value;
  if (std::strcmp(name, "bypass") == 0) {
    e->SetBypass(std::fabs(value - 1.0f) <= 1e-6f);
    return value;
  }
  const NameRow* r = Find(kDynamicsNames, name);
  if (r == nullptr) return value;
  if (Declares(e, r->id)) {
    e->SetParameterValueById(r->id, value, DynamicsPassesExtra(r->id) && extra != 0, false);
  } else if (EngineSettingsRecords* st = engine_ != nullptr ? engine_->Settings() : nullptr) {
    WriteField(&st->dynamics, *r, value);
  }
  return value;
}

// -1 means unknown. The two methods below pass it on, and the access by id turns back on a
// negative id, so an unknown name reads 0 and writes nothing.
int32_t CDSPParamBridge::GetEnhancerParameterId(const char* name) {
  if (name == nullptr) return -1;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kEnhancerNames)); ++i)
    if (std::strcmp(kEnhancerNames[i], name) == 0) return i;
  return -1;
}

float CDSPParamBridge::GetEnhancerParameterByName(const char* name) {
  return GetEnhancerParameter(GetEnhancerParameterId(name));
}

void CDSPParamBridge::SetEnhancerParameterByName(const char* name, float value, bool useDefault) {
  SetEnhancerParameter(GetEnhancerParameterId(name), value, useDefault);
}

// ---- strings ----

void CDSPParamBridge::GetDenoiserString(const char* name, char* dest) {
  CAudioEffect* e = Ref(kRefDenoiser);
  if (e == nullptr || name == nullptr || dest == nullptr) return;
  if (std::strcmp(name, "NoisePrintName") == 0) {
    e->GetEngineObject(2, reinterpret_cast<void**>(dest));
    return;
  }
  EngineSettingsRecords* st = engine_ != nullptr ? engine_->Settings() : nullptr;
  if (st == nullptr) return;
  // n is at most one less than the field size, so dest needs room for that full size, terminator
  // included.
  const size_t n = strnlen(st->denoiser.noisePrintName, sizeof st->denoiser.noisePrintName - 1);
  std::memcpy(dest, st->denoiser.noisePrintName, n);
  dest[n] = '\0';
}

void CDSPParamBridge::SetDenoiserString(const char* name, const char* source) {
  CAudioEffect* e = Ref(kRefDenoiser);
  if (e == nullptr || name == nullptr || source == nullptr) return;
  if (std::strcmp(name, "NoisePrintName") == 0) {
    e->GetEngineObject(1, reinterpret_cast<void**>(const_cast<char*>(source)));
    return;
  }
  EngineSettingsRecords* st = engine_ != nullptr ? engine_->Settings() : nullptr;
  if (st == nullptr) return;
  char* to = st->denoiser.noisePrintName;
  // A longer text is cut, which keeps the last byte free for the terminator.
  const size_t n = strnlen(source, sizeof st->denoiser.noisePrintName - 1);
  std::memcpy(to, source, n);
  to[n] = '\0';
}

// Succeeds when the buffer is of kind 8 and takes the whole length. A shorter write counts as a
// failure even though some bytes may have gone in.
bool CDSPParamBridge::SetByteParameter(int32_t id, const void* data, int32_t length) {
  if (effect_ == nullptr || data == nullptr || length < 0) return false;
  CAudioParameterBuffer* b = effect_->GetParameterBuffer(id);
  if (b == nullptr) return false;
  const bool ok = b->GetKind() == 8 && b->Write(data, length, 0, 1, false, false) == length;
  b->Release();
  return ok;
}

// The terminator is sent along: abc is written as 4 bytes, and an empty text still writes 1.
bool CDSPParamBridge::SetStringParameter(int32_t id, const char* text) {
  if (text == nullptr) return false;
  return SetByteParameter(id, text, static_cast<int32_t>(std::strlen(text)) + 1);
}

// The range is two floats in the engine, minimum first. GetDenoiserParameter knows the same two
// names but reads ids 50 and 51 or the denoiser record, so the answers can differ.
float CDSPParamBridge::GetSpectrumRange(const char* name) {
  float* range = engine_ != nullptr ? engine_->SpectrumRange() : nullptr;
  if (range == nullptr || name == nullptr) return 0.0f;
  if (std::strcmp(name, "SpektrMin") == 0) return range[0];
  if (std::strcmp(name, "SpektrMax") == 0) return range[1];
  return 0.0f;
}

void CDSPParamBridge::SetSpectrumRange(const char* name, float value) {
  float* range = engine_ != nullptr ? engine_->SpectrumRange() : nullptr;
  if (range == nullptr || name == nullptr) return;
  if (std::strcmp(name, "SpektrMin") == 0) range[0] = value;
  else if (std::strcmp(name, "SpektrMax") == 0) range[1] = value;
}

// ---- the other buffers ----

bool CDSPParamBridge::SetEnhancerString(int32_t id, const char* text) {
  CAudioEffect* e = Ref(kRefEnhancer);
  if (e == nullptr || text == nullptr) return false;
  CAudioParameterBuffer* b = e->GetParameterBuffer(id);
  if (b == nullptr) return false;
  const int32_t length = static_cast<int32_t>(std::strlen(text)) + 1;
  const bool ok = b->GetKind() == 8 && b->Write(text, length, 0, 1, false, false) == length;
  // The reference is given back whether or not the write succeeded, so the result is kept in ok
  // first.
  b->Release();
  return ok;
}

bool CDSPParamBridge::GetEnhancerString(int32_t id, char* buffer, int32_t length) {
  if (buffer == nullptr || length <= 0) return false;
  // Set before the effect is looked up, so the caller finds an empty string when a later step
  // fails.
  buffer[0] = '\0';
  CAudioEffect* e = Ref(kRefEnhancer);
  if (e == nullptr) return false;
  CAudioParameterBuffer* b = e->GetParameterBuffer(id);
  if (b == nullptr) return false;
  bool ok = false;
  if (b->GetKind() == 8) {
    // One byte is held back for the terminator, so a length of 64 reads at most 63. A negative
    // result counts as 0 and gives an empty string, still with true as the answer.
    const int32_t got = std::max(0, b->Read(buffer, length - 1, 0, 1));
    buffer[got] = '\0';
    ok = true;
  }
  b->Release();
  return ok;
}

// Asks the served effect, then the enhancer reference, and the first that has the data wins. Ids 0
// and 1 can fall back to the engine's taps, which take no notice of count.
float* CDSPParamBridge::GetEnhancerBuffer(int32_t id, int32_t count) {
  for (CAudioEffect* e : {effect_, Ref(kRefEnhancer)}) {
    if (e == nullptr) continue;
    int32_t got = 0;
    if (void* data = e->GetBufferData(id, count, &got)) return static_cast<float*>(data);
  }
  EnhancerState* st = engine_ != nullptr ? engine_->Enhancer() : nullptr;
  if (st == nullptr || (id != 0 && id != 1)) return nullptr;
  return st->taps[id].data;  // "kof1" and "kof2": the crossover taps
}

// The pointers lead into the state of processor 0 and are no copies, so writing through them
// changes that state.
float* CDSPParamBridge::GetDynamicsStateBuffer(int32_t index) {
  AdvancedDynamicsProcessor* p = engine_ != nullptr ? engine_->DynamicsProcessor(0) : nullptr;
  if (p == nullptr) return nullptr;
  AdvancedDynamicsSettings& s = p->State().s;
  switch (index) {
    case 0: return s.gainTable;
    case 1: return s.gainTableCopy;
    case 2: return s.curvePoints;
    default: return nullptr;
  }
}

int CDSPParamBridge::PutBrillianceBuffer(int32_t id, const float* values, int32_t count) {
  CAudioEffect* e = Ref(kRefBrilliance);
  if (e == nullptr || values == nullptr || count <= 0) return 0;
  CAudioParameterBuffer* b = e->GetParameterBuffer(id);
  if (b == nullptr) return 0;
  if (b->GetKind() == 2 && b->Data() != nullptr) {
    // Size is in bytes, so dividing by 4 gives floats: 100 values offered to a buffer of 256 bytes
    // copy 64.
    const int32_t n = std::min(count, b->Size() / 4);
    std::memcpy(b->Data(), values, static_cast<size_t>(n) * sizeof(float));
  }
  // Stands outside the test so that a buffer of another kind is given back too.
  b->Release();
  return 0;
}
