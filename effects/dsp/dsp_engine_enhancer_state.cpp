// The enhancer's parameter copies of the engine: read from and written to
// the effect through the parameter bridge. User-interface thread.
#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"

namespace {

// The enhancer's parameter ids as the bridge serves them.
enum : int32_t {
  // The gaps in the numbering matter: stereo, pan and gain are the first of three consecutive ids
  // each, so 12 to 14, 15 to 17 and 20 to 22 are taken.
  kFreq1 = 1, kFreq2 = 2, kQuality = 3, kScaleX = 4, kScaleY = 5, kMultiband = 7, kVolume = 8, kDirPan = 9,
  kSolo = 10, kSoloBand = 11, kStereo1 = 12, kPan1 = 15, kGain1 = 20,
};
// The six output stage ids lie three apart, so they are listed here instead of being counted up
// from a first id.
constexpr int32_t kOutputStage[6] = {27, 30, 33, 36, 39, 42};

}  // namespace

// Does nothing without a bridge or a record; otherwise every field below is overwritten with the
// effect's present value.
void CDSPEngine::LoadEnhancerState() {
  CDSPParamBridge* b = bridge_;
  EnhancerState* st = enhancer_;
  if (b == nullptr || st == nullptr) return;
  const auto get = [b](int32_t id) { return b->GetEnhancerParameter(id); };
  // The bridge deals only in floats. The cast cuts towards zero, so 2.9 is stored as 2.
  const auto whole = [&get](int32_t id) { return static_cast<int32_t>(get(id)); };
  // Switches become exactly 0 or 1; a value of 0.5 still counts as off.
  const auto on = [&get](int32_t id) { return get(id) > 0.5f ? 1 : 0; };
  st->freq1 = whole(kFreq1);
  st->freq2 = whole(kFreq2);
  st->volume = get(kVolume);
  st->quality = whole(kQuality);
  st->soloBand = whole(kSoloBand);
  st->solo = on(kSolo);
  st->multiband = on(kMultiband);
  st->directionPan = on(kDirPan);
  st->scaleX = whole(kScaleX);
  st->scaleY = whole(kScaleY);
  for (int i = 0; i < 3; ++i) {
    st->stereo[i] = get(kStereo1 + i);
    st->pan[i] = get(kPan1 + i);
    st->gain[i] = get(kGain1 + i);
  }
  for (int i = 0; i < 6; ++i) st->outputStage[i] = get(kOutputStage[i]);
}

// Without a record the engine's own copy is sent. A record that is passed goes to the effect only
// and is not stored in enhancer_, so the two differ until the next load.
void CDSPEngine::ApplyEnhancerState(const EnhancerValues* record) {
  CDSPParamBridge* b = bridge_;
  const EnhancerValues* v = record != nullptr ? record : enhancer_;
  if (b == nullptr || v == nullptr) return;
  const auto set = [b](int32_t id, float value) { b->SetEnhancerParameter(id, value); };
  set(kFreq1, static_cast<float>(v->freq1));
  set(kFreq2, static_cast<float>(v->freq2));
  set(kVolume, v->volume);
  set(kQuality, static_cast<float>(v->quality));
  set(kSoloBand, static_cast<float>(v->soloBand));
  set(kSolo, static_cast<float>(v->solo));
  set(kMultiband, static_cast<float>(v->multiband));
  set(kDirPan, static_cast<float>(v->directionPan));
  set(kScaleX, static_cast<float>(v->scaleX));
  set(kScaleY, static_cast<float>(v->scaleY));
  // Written group by group, the three stereo values before the first pan, whereas loading goes
  // index by index.
  for (int i = 0; i < 3; ++i) set(kStereo1 + i, v->stereo[i]);
  for (int i = 0; i < 3; ++i) set(kPan1 + i, v->pan[i]);
  for (int i = 0; i < 3; ++i) set(kGain1 + i, v->gain[i]);
  for (int i = 0; i < 6; ++i) set(kOutputStage[i], v->outputStage[i]);
}
