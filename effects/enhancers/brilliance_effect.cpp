/*
 * Declares the enhancer's parameters and presets and turns host calls into work for its engine.
 * Audio from ProcessBlock and DoProcess meets in ProcessInPlace, which runs the block through the
 * engine. Parameter changes that alter the transform ask for a full rebuild with bit 0x80000000,
 * while a play start asks only for a reset with bit 0x200; UpdateEngine tells the two apart. The
 * interface can be null until CreateEngineInterface has succeeded, so methods test it before use.
 */
#include "effects/enhancers/brilliance_effect.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/frame_layout.h"
#include "engine/services/project_engine.h"

namespace {

struct BrilliancePreset {
  const char* name;
  float values[5];
};
// The parameter id for each column of the preset values, in order. The fourth column sets id 7,
// not 3: "Refresh Tape Recordings" sets strength to 6, id 7 to 19 and id 4 to 1.
constexpr int32_t kPresetIds[5] = {0, 1, 2, 7, 4};
constexpr BrilliancePreset kPresets[] = {
    {"Reset", {8500, 15, 0, 19, 0}},
    {"Refresh MPEGSs (128 k) Pop", {8500, 15, 8, 19, 0}},
    {"Refresh MPEGSs (128 k) Songs/ Instrumental", {8500, 15, 7, 18, 1}},
    {"Refresh MPEGSs (128 K) Pop High Quality", {8500, 15, 9, 19, 0}},
    {"Refresh MPEGSs (128 K) Songs/ Instrumental HQ", {8500, 15, 8, 19, 1}},
    {"Refresh Tape Recordings", {8500, 15, 6, 19, 1}},
    {"Excite Techno Songs", {8500, 15, 9, 18, 0}},
};

}  // namespace

// The three numbers after each name are minimum, maximum and default. The "Reset" preset repeats
// the defaults of the five ids it covers, so the two must be changed together.
CBrillianceEnhancer::CBrillianceEnhancer(const TAFXStreamInfo* stream) : CEngineEffect(2, 5, stream, 2) {
  AddParameter(0, "minfreq", 0, 16000, 8500, 0);
  AddParameter(1, "threshold", 0, 30, 15, 0);
  AddParameter(2, "strength", 0, 10, 0, 0);
  AddParameter(7, "modefftfilter", 0, 19, 19, 0);
  AddParameter(8, "internsolution", 1, 3, 1, 0);
  AddParameter(13, "histo", 1, 2, 1, 0);
  AddParameter(15, "scalex", 1, 2, 1, 0);
  AddParameter(16, "scaley", 1, 2, 2, 0);
  AddParameter(3, "bypenhanceflag", 0, 1, 0, 0);
  AddParameter(6, "enhancedonlyflag", 0, 1, 0, 0);
  AddParameter(4, "originalphaseflag", 0, 1, 0, 0);
  AddParameter(5, "correctureflag", 0, 1, 0, 0);
  AddBufferParameter(13, "buffer_analyse_temp", 2048, nullptr, 0, 1);
  AddBufferParameter(30, "buffer_draw_temp", 2048, nullptr, 0, 1);
  for (const BrilliancePreset& p : kPresets) AddPreset(p.name, p.values, kPresetIds, 5);
  Reset();
}

// Strength starts at 0, so a new effect is not audible by its settings alone. The bypass flag
// plays no part in the answer.
bool CBrillianceEnhancer::HasAudibleSetting(int) {
  if (GetParameterValueById(2) > 0.0001f) return true;
  return rx::IsPlaybackRunning() && HasCapability(0x4000);
}

int CBrillianceEnhancer::OnGlobalPlayStart() {
  if (interface_ != nullptr) interface_->ClearAnalysis();
  return CEngineEffect::OnGlobalPlayStart();
}

// Control value 4 sets neither of the two bits UpdateEngine tests, so the call requests the reset,
// refreshes the latency and returns 9. A missing interface gives -4 there, which becomes 0 here.
int CBrillianceEnhancer::OnLocalPlayStart() {
  if (!HasFlag(EFFECT_ENGINE_CREATED)) return 0;
  if (interface_ != nullptr) interface_->ClearAnalysis();
  uint32_t control = 4;
  return UpdateEngine(0, 0x200, &control) >= 0 ? 9 : 0;
}

// The query may be null; the latency is then only returned. With a query, its block size and
// alignment request enter the rule, and both results are stored in it. Only the input latency is
// raised to the live delay.
int CBrillianceEnhancer::GetLatency(void* query) {
  const int32_t q = static_cast<int32_t>(std::lround(GetParameterValueById(7)));
  const int32_t n = CAECBrillianceInterface::BlockLengthOf(GetParameterValueById(8), true);
  EngineLatencyRecord record;
  auto* lq = static_cast<TAFXLatencyQuery*>(query);
  if (lq != nullptr) {
    record.blockA = record.blockB = lq->blockFrames;
    record.alignRequest = lq->wholeBlocks;
  }
  GetEngineLatency(q, n, &record, false);
  // The blocks reach the engine as they are played: a chain must compensate
  // what the output really shows when that is longer than the rule.
  int32_t latency = record.inputLatency;
  if (interface_ != nullptr) latency = std::max(latency, interface_->LiveDelay());
  if (lq != nullptr) {
    lq->latency = latency;
    lq->outputLatency = record.outputLatency;
  }
  return latency;
}

// A null out is refused for command 2 as well, although that command stores nothing. An unknown
// command also answers -1, so only -3 and -4 show that a known command was not carried out.
int CBrillianceEnhancer::GetEngineObject(int command, void** out) {
  if (command < 1 || command > 3) return -1;
  if (out == nullptr) return -3;
  if (CreateEngineInterface() < 0 || interface_ == nullptr) return -4;
  switch (command) {
    case 1: *out = interface_; break;
    case 2: interface_->Engine()->SetupBrillianceAnalysis(); break;
    default: *out = interface_->Engine()->Analysis(); break;
  }
  return -1;
}

int CBrillianceEnhancer::ProcessInPlace(uint8_t* buffer, int32_t bytes) {
  int32_t channels = 0, frames = 0;
  bool asFloat = false;
  return RunEngineBlock(buffer, bytes, &channels, &asFloat, &frames) ? 0 : -2;
}

int CBrillianceEnhancer::ProcessBlock(uint8_t* buffer, int32_t bytes, EffectWorkBufferSet*) {
  if (buffer == nullptr || bytes == 0) return -3;
  return ProcessInPlace(buffer, bytes);
}

// A negative code from the check or from the offline fill ends the call before the engine sees the
// block.
int CBrillianceEnhancer::DoProcess(uint8_t* buffer, int32_t bytes, void*, EffectWorkBufferSet* buffers) {
  const int check = CheckProcessInput(buffer, bytes, buffers);
  if (check < 0) return check;
  if (buffer == nullptr) return -3;
  if (const int r = FillOfflineBlock(buffer, bytes, buffers); r < 0) return r;
  return ProcessInPlace(buffer, bytes);
}

int CBrillianceEnhancer::OpenDialog(EffectDialogContext* context) {
  if (CreateEngineInterface() < 0) return -2;
  // The dialog is a rack module of the user interface.
  return CAudioEffect::OpenDialog(context) == 1 ? 2 : 3;
}

// Ids 7 and 8 set the engine mode and the block length, which are fixed when the buffers are made,
// so they need the full rebuild. The values LoadSettings copies are read again for each block and
// need none.
int CBrillianceEnhancer::OnParametersChanged(int32_t id) {
  bool rebuild = false;
  if (id == 7 || id == 8) {
    ApplyParameterChangeBits(0x80000000u);
    return 1;
  }
  if (id == -3 && HasFlag(EFFECT_ENGINE_CREATED)) {
    ApplyParameterChangeBits(0x80000000u);
    rebuild = true;
  }
  if (interface_ != nullptr) return interface_->HasSettings(this) ? 1 : 0;
  return rebuild ? 1 : 0;
}

// A full rebuild takes the place of the reset when both are asked for. Control bit 1 wins over bit
// 2: change bits 0x200 answer 9 with control 0, 11 with control 1 and 5 with control 2. With bit
// 1, any nonzero change answers 11, but only a rebuild or reset during local play marks a restart
// as pending.
int CBrillianceEnhancer::UpdateEngine(uint32_t frameworkBits, uint32_t changeBits, uint32_t* control) {
  if (interface_ == nullptr || interface_->Engine() == nullptr) return -4;
  const uint32_t c = control != nullptr ? *control : 0;
  const bool full = (frameworkBits & 0x8038u) != 0 || (changeBits & 0x80000000u) != 0;
  const bool touched = full || (changeBits & 0x200u) != 0;
  int answer = 0;
  if (full) {
    ReconfigureForStream();
  } else if ((changeBits & 0x200u) != 0) {
    interface_->RequestReset();
    answer = 9;
  }
  if (touched) RefreshLatency();
  if ((c & 1u) != 0) {
    if (touched && HasFlag(EFFECT_LOCAL_PLAYING)) SetFlags(EFFECT_RESTART_PENDING);
    return (frameworkBits != 0 || changeBits != 0) ? 11 : answer;
  }
  return ((c & 2u) != 0 && touched) ? 5 : answer;
}
