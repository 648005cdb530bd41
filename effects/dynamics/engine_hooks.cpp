/*
 * Carries an effect's interleaved audio through its CDSPEngine and back into the same buffer. The
 * user-interface thread sizes a byte ring and the engine's buffers and flags a reset; the audio
 * thread then copies each block into the ring, and the engine pulls it out through ReadFillInput
 * while RunBlock puts the result over the caller's data. After a reset the ring starts with
 * silence, the kind's lead plus padding, which sets how late the output arrives. The declipper
 * also copies its levels into effect parameters, and the multiband kind copies effect parameters
 * into the record its blocks play with.
 */
#include "effects/dynamics/engine_hooks.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "effects/dsp/declip.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/multiband_state.h"
#include "effects/dynamics/dynamics_effects.h"
#include "effects/dynamics/multiband_effect.h"
#include "effects/framework/audio_effect.h"
#include "platform/base/timing.h"
#include "platform/base/userbridge.h"

// The order counts: SetUp works on the buffers just made, the alignment reads a processor delay
// that the set-up may change, and the reset comes last so that the next block starts with the new
// lead and padding. Channels are clamped to 1 or 2, so a request for 6 is set up as 2 and
// ProcessBlock then refuses 6-channel blocks.
void CAECEngineInterface::Configure(int32_t channels, int32_t blockFrames, int32_t delay) {
  if (engine_ == nullptr) return;
  channels_ = std::clamp(channels, 1, 2);
  blockFrames_ = std::max(blockFrames, 1);
  MakeEngineBuffers(delay);
  const int64_t frameBytes = 4 * channels_;
  // Sized for float frames; 16-bit frames take half the room. With a lead of 0 and stereo blocks
  // of 2048 frames this is 12000 + 4096 + 8192 = 24288 frames of 8 bytes, 194304 bytes.
  fifo_.assign(static_cast<size_t>((LeadFrames() + kMostPadding + 2 * blockFrames_ + 4 * 2048) * frameBytes), 0);
  readCopy_.assign(static_cast<size_t>((std::max(blockFrames_, 2048) + kDeclipDelay + kDeclipPreRoll) * frameBytes), 0);
  SetUp();
  AlignToReportedLatency();
  RequestReset();
}

void CAECEngineInterface::ConfigureForStream(int32_t channelsWithoutFormat) {
  int32_t channels = channelsWithoutFormat;
  bool asFloat = true;
  StreamFormat(effect_, &channels, &asFloat);
  Configure(channels, LongestBlock(effect_), -1);
}

void CAECEngineInterface::AlignToReportedLatency() {
  if (effect_ == nullptr) return;
  const int32_t reported = effect_->GetLatency(nullptr);
  padding_.store(std::clamp(reported - LiveDelay(), 0, kMostPadding), std::memory_order_release);
}

int32_t CAECEngineInterface::CheckLatency(int32_t* outChanged) {
  if (engine_ == nullptr || engine_->Banks() == nullptr || ResetPending()) return 0;
  int32_t delay = 0, reserve = 0;
  if (!DelayRequirement(&delay, &reserve)) return 0;
  const int32_t capacity = engine_->Banks()->banks[0].ringLength;
  // A reserve of 12000 needs a ring at least 38100 longer than the stage: (38100 - 14100) / 2 is
  // 12000 and passes, while one sample less gives 11999 and asks for a reset.
  if ((capacity - engine_->StageLength() - 14100) / 2 < reserve) {
    RequestReset();
    return 1;
  }
  engine_->SetLineDelay(delay);
  if (outChanged != nullptr) *outChanged = 1;
  return 0;
}

bool CAECEngineInterface::ProcessBlock(void* data, int32_t frames, int32_t channels, bool asFloat) {
  if (engine_ == nullptr || data == nullptr || frames <= 0 || fifo_.empty()) return false;
  if (channels != channels_ || frames > blockFrames_) return false;
  const int32_t frameBytes = channels * (asFloat ? 4 : 2);
  // The exchange stands first so that the request is used up even when the format changed as well.
  // The refusals above come before it, so a refused block leaves the request pending.
  const bool reset = resetRequested_.exchange(false, std::memory_order_acq_rel) || frameBytes != bytesPerFrame_ ||
                     asFloat != blockIsFloat_;
  if (reset) {
    bytesPerFrame_ = frameBytes;
    blockIsFloat_ = asFloat;
    fifoRead_ = 0;
    const int64_t lead = LeadFrames() + padding_.load(std::memory_order_acquire);
    fifoFill_ = std::min<int64_t>(lead * frameBytes, static_cast<int64_t>(fifo_.size()));
    std::fill(fifo_.begin(), fifo_.begin() + fifoFill_, 0);
  }
  // The input must be copied out before the engine runs, because the output goes to the same
  // memory.
  Push(static_cast<const uint8_t*>(data), static_cast<int64_t>(frames) * frameBytes);
  return RunInPlace(data, asFloat, reset, frames);
}

void CAECEngineInterface::MakeEngineBuffers(int32_t delay) {
  // Interleaved stereo rides in one ring; mono in one planar channel.
  engine_->SetPlanar(channels_ == 1 ? 1 : 0);
  engine_->ConfigureBuffers(delay, -1);
}

bool CAECEngineInterface::RunInPlace(void* data, bool asFloat, bool reset, int32_t frames) {
  DelayLineBankSet* banks = engine_->Banks();
  if (banks == nullptr) return false;
  if (asFloat) banks->floatDestinations[0] = static_cast<float*>(data);
  else banks->wordDestinations[0] = static_cast<int16_t*>(data);
  RunBlock(asFloat, reset, frames);
  // The pointers lead into the caller's block and must not outlive this call.
  banks->floatDestinations[0] = nullptr;
  banks->wordDestinations[0] = nullptr;
  return true;
}

// Copies in at most two runs around the end of the ring. With a size of 100, read position 90 and
// 5 bytes held, 10 new bytes go to 95..99 and then 0..4, and the fill becomes 15.
void CAECEngineInterface::Push(const uint8_t* bytes, int64_t count) {
  const int64_t size = static_cast<int64_t>(fifo_.size());
  count = std::min(count, size - fifoFill_);  // Configure sized it: never more than a full ring
  int64_t at = (fifoRead_ + fifoFill_) % size;
  for (int64_t done = 0; done < count;) {
    const int64_t seg = std::min(count - done, size - at);
    std::memcpy(fifo_.data() + at, bytes + done, static_cast<size_t>(seg));
    done += seg;
    at = (at + seg) % size;
  }
  fifoFill_ += count;
}

bool CAECEngineInterface::RunsInRealTime() {
  return Effect() == nullptr || (Effect()->StreamKind() & 0x80) != 0;
}

// The pointer handed out leads into readCopy_, so its contents last until the next read overwrites
// them. The reset argument is unused: ProcessBlock has already restarted the ring by then.
bool CAECEngineInterface::ReadFillInput(int32_t samples, int32_t bytesPerSample, bool, ChannelBufferSet* out) {
  if (out == nullptr || samples <= 0) return false;
  const uint8_t* got = TakeInput(static_cast<int64_t>(samples) * bytesPerSample);
  if (got == nullptr) return false;
  out->count = 1;
  out->channels[0] = const_cast<uint8_t*>(got);
  return true;
}

// Asked for 1000 bytes with 600 in the ring, it copies 600, zeroes the other 400 and leaves the
// ring empty.
const uint8_t* CAECEngineInterface::TakeInput(int64_t bytes) {
  if (bytes < 0 || bytes > static_cast<int64_t>(readCopy_.size())) return nullptr;
  const int64_t size = static_cast<int64_t>(fifo_.size());
  const int64_t take = std::min(bytes, fifoFill_);
  for (int64_t done = 0; done < take;) {
    const int64_t seg = std::min(take - done, size - fifoRead_);
    std::memcpy(readCopy_.data() + done, fifo_.data() + fifoRead_, static_cast<size_t>(seg));
    done += seg;
    fifoRead_ = (fifoRead_ + seg) % size;
  }
  fifoFill_ -= take;
  std::fill(readCopy_.begin() + take, readCopy_.begin() + bytes, 0);  // nothing yet: silence
  return readCopy_.data();
}

void CAECDeclipperInterface::SetMeterFeed(bool on) {
  if (engine_ != nullptr && engine_->Declip() != nullptr) engine_->Declip()->meterFeed = on;
}

int32_t CAECDeclipperInterface::ProcessorDelay() const {
  if (engine_ == nullptr || effect_ == nullptr) return 0;
  const bool adjust = effect_->GetParameterValueById(3) > 0.5f && effect_->GetParameterValueById(6) <= 0.5f;
  return adjust ? engine_->DynamicsProcessorDelay() : 0;
}

void CAECDeclipperInterface::RunBlock(bool asFloat, bool reset, int32_t frames) {
  engine_->ProcessDeclipBlock(asFloat, reset, frames);
  DeclipEngineState* st = engine_->Declip();
  if (st == nullptr || !st->meterFeed || effect_ == nullptr) return;
  // The meters of the dialog: levels and their peak holds.
  const auto raise = [&](int32_t id, float v) {
    // A hold only climbs here: at -12, a level of -20 leaves it alone and one of -6 lifts it to
    // -6.
    if (effect_->GetParameterValueById(id) < v) effect_->SetParameterValueById(id, v, false, true);
  };
  effect_->SetParameterValueById(10, st->inputDb, false, true);
  raise(11, st->inputDb);
  effect_->SetParameterValueById(12, st->outputDb, false, true);
  raise(13, st->outputDb);
  effect_->SetParameterValueById(14, st->clippingDb, false, true);
}

// The record has to be read first, since that step passes on the filter type the crossover design
// builds.
void CAECMultibandDynInterface::SetUp() {
  UpdateBandStates(0);
  DesignCrossovers(false);
  record_.restartPending.store(0, std::memory_order_relaxed);
}

void CAECMultibandDynInterface::MarkRestartPending() {
  record_.restartTime.store(rx::platform::TickCountMs(), std::memory_order_relaxed);
  record_.restartPending.store(1, std::memory_order_relaxed);
}

int32_t CAECMultibandDynInterface::UpdateBandRecord() {
  if (engine_ == nullptr || engine_->Bridge() == nullptr || engine_->Bridge()->GetEffect() == nullptr) return 0;
  CDSPParamBridge& bridge = *engine_->Bridge();
  BandTransferRecord& r = record_;
  r.dialogWindow.store(engine_->ControlWord(43), std::memory_order_relaxed);
  if (BandSplitState* split = engine_->BandSplit())
    for (int32_t k = 0; k < 3; ++k) r.display[k] = split->responseCurves[k].data;
  // These names must match the effect's parameter tables letter for letter, as the bridge is asked
  // for the values by name.
  static const char* const kFactors[4] = {"faktor1", "faktor2", "faktor3", "faktor4"};
  for (int32_t b = 0; b < 4; ++b) r.factors[b].store(bridge.GetMultibandParameter(kFactors[b]), std::memory_order_relaxed);
  for (int32_t k = 0; k < 3; ++k) r.bandIndex[k] = k;
  r.bypass.store(bridge.GetMultibandParameter("bypflag") > 0.9f ? 1 : 0, std::memory_order_relaxed);
  r.dialogFlag.store((engine_->ControlWord(37) & 0xffff) != 0 ? 1 : 0, std::memory_order_relaxed);
  r.disPrevFlag.store(static_cast<int32_t>(bridge.GetMultibandParameter("DisPrevFlag")), std::memory_order_relaxed);
  r.prevLen.store(static_cast<int32_t>(bridge.GetMultibandParameter("PrevLen")), std::memory_order_relaxed);
  r.volumeDb.store(bridge.GetMultibandParameter("vol"), std::memory_order_relaxed);
  r.chunkConstant = 1024;
  // Stored with release after the plain fields above, so a thread that loads a state with acquire
  // also sees display, bandIndex and chunkConstant as written here.
  for (int32_t b = 0; b < 4; ++b) r.states[b].store(engine_->DynamicsProcessor(b), std::memory_order_release);
  if (MultibandState* m = engine_->Multiband()) {
    m->requestedFilterType.store(static_cast<int32_t>(bridge.GetBandParameter("FilterType")), std::memory_order_relaxed);
    m->solo.store(bridge.GetBandParameter("MuteFlag") == 1.0f, std::memory_order_relaxed);
    m->soloBand.store(static_cast<int32_t>(bridge.GetBandParameter("Band")), std::memory_order_relaxed);
  }
  return 1;
}

bool CAECMultibandDynInterface::DelayRequirement(int32_t* delay, int32_t* reserve) {
  auto* e = dynamic_cast<CMultibandDynAdv*>(effect_);
  return e != nullptr && e->GetDelayRequirement(delay, reserve);
}

bool CAECDynamicsInterface::DelayRequirement(int32_t* delay, int32_t* reserve) {
  auto* e = dynamic_cast<CVelDynamics*>(effect_);
  return e != nullptr && e->GetDelayRequirement(delay, reserve);
}

void CAECMultibandDynInterface::DesignCrossovers(bool keepTaps) {
  if (engine_ != nullptr) engine_->DesignMultibandCrossover(GetSampleRate(), keepTaps, engine_->ChannelCount());
}

int32_t CAECMultibandDynInterface::GetBandLevels(float* out, int32_t count) {
  if (engine_ == nullptr || out == nullptr) return 1;
  for (int32_t b = 0; b < 4 && b < count; ++b) {
    AdvancedDynamicsProcessor* p = engine_->DynamicsProcessor(b);
    // A band without a processor reads 0, which the effect's Process shows as -60 dB.
    out[b] = p != nullptr ? p->State().run.level : 0.0f;
  }
  return 1;
}

void CAECMultibandDynInterface::BindEffect(CAudioEffect* effect) {
  if (effect == nullptr || engine_ == nullptr || engine_->Bridge() == nullptr) return;
  // Another type of effect leaves the earlier binding in place.
  if (dynamic_cast<CMultibandDynAdv*>(effect) == nullptr) return;
  engine_->Bridge()->SetEffect(effect);
}

void CAECMultibandDynInterface::UpdateBandStates(int32_t band, bool keepEffectValues) {
  if (engine_ == nullptr) return;
  if (band == 0) (void)UpdateBandRecord();
  engine_->SyncBandDynamics(band, keepEffectValues);
}

int CAECDeclipperInterface::OpenDialog() {
  rx::platform::GetUserBridge().MessageBox("Sorry, there is no user interface available for this effect.", "", 0);
  return 2;
}
