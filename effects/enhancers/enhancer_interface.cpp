#include "effects/enhancers/enhancer_interface.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/stereo_enhancer_blocks.h"
#include "effects/enhancers/fir_block.h"
#include "effects/compute/crossover_design.h"
#include "effects/compute/fft_helpers.h"
#include "effects/compute/response_curves.h"
#include "effects/compute/remez.h"
#include "effects/compute/stereo_blocks.h"
#include "effects/framework/audio_effect.h"
#include "engine/storage/progress.h"
#include "engine/project/project_io.h"

namespace {

// Where a parameter lands: the row (0 A, 1 B, 2 C) and the index in it,
// -1 for none. The common channel values land in all three rows.
struct RowSlot {
  int32_t id;
  int8_t a, b, c;
};
constexpr RowSlot kSlots[] = {
    {12, 0, -1, -1}, {13, -1, 0, -1}, {14, -1, -1, 1}, {15, 1, -1, -1}, {16, -1, 1, -1}, {17, -1, -1, 2},
    {20, 2, -1, -1}, {21, -1, 2, -1}, {22, -1, -1, 3}, {26, 3, -1, -1}, {27, 3, 3, 4},   {28, -1, -1, 4},
    {29, 4, -1, -1}, {30, 4, 4, 5},   {31, -1, -1, 5}, {32, 5, -1, -1}, {33, 5, 5, 6},   {34, -1, -1, 6},
    {35, 6, -1, -1}, {36, 6, 6, 7},   {37, -1, -1, 7}, {38, 7, -1, -1}, {39, 7, 7, 8},   {40, -1, -1, 8},
    {41, 8, -1, -1}, {42, -1, -1, 0}, {43, -1, -1, 9},
};
// The ids a full load reads, in the order that leaves each slot with the
// value of the parameter that the effect declares for it.
constexpr int32_t kLoadOrder[] = {26, 28, 29, 31, 32, 34, 35, 37, 38, 40, 41, 43, 12, 13, 14, 15,
                                  16, 17, 20, 21, 22, 27, 30, 33, 36, 39, 42};

const RowSlot* SlotOf(int32_t id) {
  for (const RowSlot& s : kSlots)
    if (s.id == id) return &s;
  return nullptr;
}

}  // namespace

void CAECMultibandEnhancerInterface::SetRowValue(int32_t id, float value) {
  const RowSlot* s = SlotOf(id);
  if (s == nullptr) return;
  if (s->a >= 0) rows_.a[s->a] = value;
  if (s->b >= 0) rows_.b[s->b] = value;
  if (s->c >= 0) rows_.c[s->c] = value;
}

void CAECMultibandEnhancerInterface::LoadEnhancerSettings() {
  if (effect_ == nullptr) return;
  for (int32_t id : kLoadOrder) {
    float mn = 0, mx = 0, def = 0;
    // Ids the effect does not declare read 0, as the engine reads them.
    SetRowValue(id, effect_->GetParameterRangeById(id, &mn, &mx, &def) ? effect_->GetParameterValueById(id) : 0.0f);
  }
  EnhancerSwitches s;
  s.split = effect_->GetParameterValueById(7) > 0.5f;
  s.direction = effect_->GetParameterValueById(9) > 0.5f;
  s.solo = effect_->GetParameterValueById(10) > 0.5f;
  s.soloBand = static_cast<int32_t>(effect_->GetParameterValueById(11));
  s.keepLevel = effect_->GetParameterValueById(19) != 0.0f;
  switches_ = s;
  PublishMaximiser();
}

int CAECMultibandEnhancerInterface::OnParameterChanged(int32_t id) {
  if (engine_ == nullptr || effect_ == nullptr) return 0;
  if (id < 0) {
    LoadEnhancerSettings();
    return 0;
  }
  if (id < 12 || id > 43 || SlotOf(id) == nullptr) return 0;
  SetRowValue(id, effect_->GetParameterValueById(id));
  if (id == 13 || id == 42) PublishMaximiser();
  return 1;
}

int CAECMultibandEnhancerInterface::OpenDialog(EffectDialogContext* request) {
  if (engine_ == nullptr || effect_ == nullptr) return 2;
  const bool made = engine_->DialogSlot(kDialogEnhancer) != nullptr;
  EngineDialog* dialog = engine_->EnsureDialog(kDialogEnhancer);
  if (dialog == nullptr) return 2;
  // Opened from destructive processing it offers the copy, from the mixer
  // it keeps the mixer's width in step: the dialog needs to know which.
  dialog->SetProject(rx::GetMixerProjekt());
  dialog->SetCaller(request != nullptr ? request->kind : 0, request != nullptr ? request->number : -1);
  if (request != nullptr) request->project = dialog->Project();
  if (!made && !effect_->HasFlag(EFFECT_LOCAL_PLAYING)) LoadEnhancerSettings();
  // The dialog reads and writes the values through the engine's bridge,
  // which finds them at the engine's enhancer.
  engine_->SetEffectReference(kRefEnhancer, effect_);
  // The dialog draws from the engine's own enhancer buffers (taps and
  // response curves, in the split mode's set): they are made before it
  // opens. The blocks do not use them.
  if (EnhancerState* st = engine_->Enhancer(); st != nullptr) {
    st->splitMode = switches_.split ? 1 : 0;
    engine_->SetPlanar(0);
    engine_->ConfigureBuffers(-1, -1);
  }
  return engine_->RunEngineDialog(dialog, true, 1565, request != nullptr ? 1 : 0, effect_, nullptr);
}

void CAECMultibandEnhancerInterface::BandSettings(int32_t band, StereoSettings* out) const {
  const float* v = band == 1 ? rows_.a : band == 3 ? rows_.c + 1 : rows_.b;
  out->width = v[0];
  out->balance = v[1];
  out->gainDb = v[2];
  out->leftDb = v[3];
  out->rightDb = v[4];
  out->invertLeft = v[5];
  out->invertRight = v[6];
  out->routing = v[7];
}

namespace {

// input complement, high complement, low, middle and high band
constexpr int32_t kLineBanks[5] = {3, 4, 0, 1, 2};
// The second crossover takes the Parks-McClellan design below this many taps.
constexpr int32_t kRemezBelowTaps = 101;
constexpr int32_t kKofLength = 500;  // floats of "kof1" and "kof2"

}  // namespace

namespace {

// The taps buffer holds something a design made.
bool HoldsTaps(const float* kof, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (kof[i] != 0.0f) return true;
  return false;
}

// One crossover's lowpass taps into kof (room floats, zeroed first). A
// short second crossover gets the equiripple design, which keeps its few
// taps' edge steeper; a long one, and a design that fails, the windowed
// sinc.
void DesignEnhancerTaps(int32_t k, const CrossoverDesign& d, float* kof, int32_t room) {
  const int32_t n = std::min(d.taps, room);
  std::fill(kof, kof + room, 0.0f);
  const float pass = static_cast<float>(d.pass), stop = static_cast<float>(d.stop);
  if (k == 0 || n >= kRemezBelowTaps || DesignRemezLowpass(kof, n, pass, stop, 0, kKofLength) < 0)
    DesignWindowedSincLowpass(kof, n, pass, stop, 0);
}

// |H| of taps over the response's bins (a 2048-point transform: bin i is
// i x rate / 2048).
void MagnitudeOf(const float* taps, int32_t count, std::vector<float>& work, float* out) {
  constexpr int32_t n = 2 * EnhancerBandResponse::kBins;
  work.assign(n + 2, 0.0f);
  std::copy(taps, taps + std::min(count, n), work.begin());
  (void)RadixFourRealFFT(work.data(), n);
  for (int32_t i = 0; i < EnhancerBandResponse::kBins; ++i) out[i] = std::hypot(work[2 * i], work[2 * i + 1]);
}

}  // namespace

bool CAECMultibandEnhancerInterface::MeasureEnhancerBands(int32_t sampleRate, EnhancerBandResponse* out) const {
  if (effect_ == nullptr || out == nullptr || sampleRate < 1) return false;
  const float f1 = effect_->GetParameterValueById(1), f2 = effect_->GetParameterValueById(2);
  const double freqs[2] = {std::min(f1, f2) / static_cast<double>(sampleRate), f2 / static_cast<double>(sampleRate)};
  CrossoverDesign d[2];
  DesignCrossoverEdges(freqs, 2, static_cast<int32_t>(effect_->GetParameterValueById(3)), kCrossoverEnhancer, d);
  constexpr int32_t kBins = EnhancerBandResponse::kBins;
  std::vector<float> low(kKofLength), high(kKofLength), work;
  std::vector<float> lp[2], hp[2];
  for (int32_t k = 0; k < 2; ++k) {
    DesignEnhancerTaps(k, d[k], low.data(), kKofLength);
    const int32_t taps = std::min(d[k].taps, kKofLength);
    std::fill(high.begin(), high.end(), 0.0f);
    MakeComplementTaps(low.data(), taps, high.data());
    lp[k].resize(kBins);
    hp[k].resize(kBins);
    MagnitudeOf(low.data(), taps, work, lp[k].data());
    MagnitudeOf(high.data(), taps, work, hp[k].data());
  }
  // A pass band of 1 reaches the top of the graph's level range.
  for (int32_t i = 0; i < kBins; ++i) {
    out->bass[i] = lp[0][i] * EnhancerBandResponse::kFullScale;
    out->mid[i] = hp[0][i] * lp[1][i] * EnhancerBandResponse::kFullScale;
    out->high[i] = hp[0][i] * hp[1][i] * EnhancerBandResponse::kFullScale;
  }
  // Where one band hands over to the next, in thousandths of a hertz.
  const auto at = [&](float bin) {
    return static_cast<int32_t>(std::min<double>(bin, kBins) * sampleRate / (2.0 * kBins) * 1000.0);
  };
  out->splitActual1 = at(FindResponseCrossing(out->bass, out->mid, kBins));
  out->splitActual2 = at(FindResponseCrossing(out->mid, out->high, kBins));
  out->sampleRate = sampleRate;
  return true;
}

void CAECMultibandEnhancerInterface::DesignEnhancerCrossover(int32_t sampleRate, bool keepTaps) {
  if (effect_ == nullptr || sampleRate < 1) return;
  effect_->SetParameterValueById(50, 10000.0f, false, false);
  effect_->SetParameterValueById(51, 920000.0f, false, false);
  const bool split = effect_->GetParameterValueById(7) > 0.5f;
  if (split) {
    int32_t room[2] = {0, 0};
    float* kof[2] = {static_cast<float*>(effect_->GetBufferData(0, kKofLength, &room[0])),
                     static_cast<float*>(effect_->GetBufferData(1, kKofLength, &room[1]))};
    if (kof[0] == nullptr || kof[1] == nullptr) return;
    const bool forced = !designed_.split || !HoldsTaps(kof[0], std::min(room[0], kKofLength));
    const float f1 = effect_->GetParameterValueById(1), f2 = effect_->GetParameterValueById(2);
    const double freqs[2] = {std::min(f1, f2) / static_cast<double>(sampleRate), f2 / static_cast<double>(sampleRate)};
    CrossoverDesign d[2];
    DesignCrossoverEdges(freqs, 2, static_cast<int32_t>(effect_->GetParameterValueById(3)), kCrossoverEnhancer, d);
    for (int32_t k = 0; k < 2; ++k) {
      effect_->SetParameterValueById(24 + k, static_cast<float>(d[k].taps), false, true);
      const bool changed = d[k].pass != designed_.pass[k] || d[k].stop != designed_.stop[k] ||
                           d[k].taps != designed_.taps[k];
      if (!keepTaps && (forced || changed)) {
        DesignEnhancerTaps(k, d[k], kof[k], room[k]);
        designed_.pass[k] = d[k].pass;
        designed_.stop[k] = d[k].stop;
        designed_.taps[k] = d[k].taps;
      }
      taps_[k] = std::min(d[k].taps, room[k]);
    }
  } else {
    taps_[0] = taps_[1] = 0;
  }
  designed_.split = split;
  split_ = split && LoadEnhancerCrossoverTaps();
}

bool CAECMultibandEnhancerInterface::LoadEnhancerCrossoverTaps() {
  if (effect_ == nullptr || (taps_[0] < 1 && taps_[1] < 1)) return false;
  for (int32_t k = 0; k < 2; ++k) {
    int32_t room = 0;
    const auto* kof = static_cast<const float*>(effect_->GetBufferData(k, kKofLength, &room));
    if (kof == nullptr || taps_[k] < 1 || taps_[k] > room) return false;
    if (crossover_[k].SetTaps(kof, taps_[k], nullptr, 2) != 0) return false;
  }
  return true;
}

void CAECMultibandEnhancerInterface::PrepareEnhancerCrossover(int32_t sampleRate) {
  DesignEnhancerCrossover(sampleRate, false);
  if (effect_ == nullptr || sampleRate < 1) return;
  designed_.freq1 = effect_->GetParameterValueById(1);
  designed_.freq2 = effect_->GetParameterValueById(2);
  designed_.quality = effect_->GetParameterValueById(3);
  designed_.scalex = effect_->GetParameterValueById(4);
  designed_.scaley = effect_->GetParameterValueById(5);
  if (split_) MakeSplitBuffers();
}

int CAECMultibandEnhancerInterface::EnhancerFiltersChanged() const {
  if (effect_ == nullptr) return 0;
  const auto v = [&](int32_t id) { return effect_->GetParameterValueById(id); };
  return (v(0) != 2.0f || v(1) != designed_.freq1 || v(2) != designed_.freq2 || v(3) != designed_.quality ||
          v(4) != designed_.scalex || v(5) != designed_.scaley || (v(7) > 0.5f) != designed_.split)
             ? 1
             : 0;
}

bool CAECMultibandEnhancerInterface::RebuildEnhancerCrossover() {
  if (effect_ == nullptr) return false;
  if (effect_->HasFlag(EFFECT_LOCAL_PLAYING)) {
    // The lines are remade for the new delays, which the audio thread must
    // not see half done: the settings thread stops the engine for it.
    (void)effect_->ApplyParameterChangeBits(1);
    return true;
  }
  PrepareEnhancerCrossover(GetSampleRate());
  (void)effect_->ApplyParameterChanges(2);
  return true;
}

void CAECMultibandEnhancerInterface::MakeSplitBuffers() {
  const size_t block = static_cast<size_t>(blockFrames_);
  const size_t piece = std::max<size_t>(block, kEnhancerPortion);
  // Each ring holds a block beyond the longest delay it keeps, and the
  // offline lead of up to 756 + a portion frames ahead of the output.
  const int32_t ring = blockFrames_ + 756 + 2 * kEnhancerPortion + taps_[0] + taps_[1] + 4;
  for (int32_t k = 0; k < 5; ++k) {
    DelayLineBank& bank = lines_.banks[kLineBanks[k]];
    bank.ringLength = ring;
    bank.allocatedLength = ring + 4;
    for (int32_t c = 0; c < 2; ++c) {
      lineStore_[k][c].assign(static_cast<size_t>(bank.allocatedLength), 0.0f);
      bank.start[c] = lineStore_[k][c].data();
      DelayLineBank::ResetChannel(&bank, c);
    }
  }
  for (int32_t c = 0; c < 2; ++c) {
    for (std::vector<float>* v : {&channel_[c], &low1_[c], &high1_[c], &low2_[c], &high2_[c]}) v->assign(piece, 0.0f);
    for (auto& band : readBand_) band[c].assign(block, 0.0f);
  }
  portion_.assign(2 * kEnhancerPortion, 0.0f);
  for (std::vector<float>& b : bands_) b.assign(2 * block, 0.0f);
}

bool CAECMultibandEnhancerInterface::RealTime() const {
  return effect_ != nullptr && (effect_->StreamKind() & 0x80) != 0;
}

void CAECMultibandEnhancerInterface::SplitPortion(const float* band, int32_t frames, bool reset, bool realTime) {
  const int32_t d1 = (taps_[0] - 1) / 2, d2 = (taps_[1] - 1) / 2;
  if (reset) {
    // A restart must not replay what the lines held before it.
    for (auto& store : lineStore_)
      for (std::vector<float>& v : store) std::fill(v.begin(), v.end(), 0.0f);
  }
  for (int32_t c = 0; c < 2; ++c) {
    float* x = channel_[c].data();
    for (int32_t i = 0; i < frames; ++i) x[i] = band[2 * i + c];
    // low 1, and high 1 = the input delayed by the first crossover's delay
    // minus low 1; low 2 and high 2 the same from high 1.
    FilterFIRBlock(frames, nullptr, taps_[0], x, low1_[c].data(), nullptr, nullptr, nullptr, true, c, 1.0f,
                   &crossover_[0]);
    DelayLineComplement(0, frames, x, low1_[c].data(), high1_[c].data(), d1, &lines_.banks[3], true, reset, c);
    FilterFIRBlock(frames, nullptr, taps_[1], high1_[c].data(), low2_[c].data(), nullptr, nullptr, nullptr, true, c,
                   1.0f, &crossover_[1]);
    DelayLineComplement(0, frames, high1_[c].data(), low2_[c].data(), high2_[c].data(), d2, &lines_.banks[4], true,
                        reset, c);
    if (realTime) {
      // The low band waits for the second crossover.
      DelayLineWriteAhead(frames, low1_[c].data(), 0, d2, reset, true, &lines_.banks[0], c);
    } else {
      // Each band written back by the delay it has, so that it lines up
      // with the input.
      DelayLineWrite(frames, low1_[c].data(), d1, reset, true, &lines_.banks[0], c);
      DelayLineWrite(frames, low2_[c].data(), d1 + d2, reset, true, &lines_.banks[1], c);
      DelayLineWrite(frames, high2_[c].data(), d1 + d2, reset, true, &lines_.banks[2], c);
    }
  }
}

void CAECMultibandEnhancerInterface::ReadBands(int32_t frames, bool reset, bool realTime) {
  for (int32_t c = 0; c < 2; ++c) {
    DelayLineRead(frames, readBand_[0][c].data(), reset, true, &lines_.banks[0], c);
    const float* bands[3] = {readBand_[0][c].data(), low2_[c].data(), high2_[c].data()};
    if (!realTime) {
      for (int32_t b = 1; b < 3; ++b) {
        DelayLineRead(frames, readBand_[b][c].data(), reset, true, &lines_.banks[b], c);
        bands[b] = readBand_[b][c].data();
      }
    }
    for (int32_t b = 0; b < 3; ++b)
      for (int32_t i = 0; i < frames; ++i) bands_[b][static_cast<size_t>(2 * i + c)] = bands[b][i];
  }
}

void CAECMultibandEnhancerInterface::MakeEngineBuffers(int32_t) {
  work_.assign(static_cast<size_t>(2 * blockFrames_), 0.0f);
  LoadEnhancerSettings();
  PrepareEnhancerCrossover(GetSampleRate());
  SetUpMaximiser();
}

AdvancedDynamicsSettings CAECMultibandEnhancerInterface::MaximiserSettings() const {
  AdvancedDynamicsSettings s;
  float e = (1.0f - (rows_.b[0] - 100.0f) * 0.01f) * rows_.c[0] * 0.25f;
  if (!switches_.split) e /= 3.0f;
  s.attack = 25;
  s.release = 250;
  s.center = -40;
  s.expan_thres = 0;
  s.ratio = 1.0f + 0.04f * e;
  s.expan_ratio = 1;
  s.threshold = -100;
  s.limit_thres = -0.1f;
  s.soft = 0;
  s.typ = 5;
  s.comp_mode = 10;
  s.time_mode = 4;
  s.volband = 0;
  s.comp_gain = 0;
  return s;
}

void CAECMultibandEnhancerInterface::PublishMaximiser() {
  DynamicsProcessorState st;
  st.s = MaximiserSettings();
  SetupAdvancedDynamicsState(&st, 1, GetSampleRate());
  maximiser_.Publish(st.s);
}

void CAECMultibandEnhancerInterface::SetUpMaximiser() {
  PublishMaximiser();
  maximiser_.RequestReset();
  const size_t block = static_cast<size_t>(blockFrames_);
  sideStereo_.assign(2 * block, 0.0f);
  side_.assign(block, 0.0f);
  ring_.assign(2 * block + 2048, 0.0f);
  limiterRing_.assign(kDynLimiterCapacity, 0.0f);
  rings_.start[0] = ring_.data();
  rings_.limiter[0] = limiterRing_.data();
  rings_.capacity = static_cast<int32_t>(ring_.size());
}

void CAECMultibandEnhancerInterface::Maximise(float* band, int32_t frames) {
  if (static_cast<size_t>(frames) > side_.size()) return;
  float* side = sideStereo_.data();
  EncodeMidSide(band, side, frames);
  for (int32_t i = 0; i < frames; ++i) side_[static_cast<size_t>(i)] = side[2 * i];
  DynamicsProcessorState* state = maximiser_.BeginBlock();
  float* channels[1] = {side_.data()};
  (void)RunDynamicsProcessor(state, channels, frames, 1, 0, 1, &rings_, nullptr, false);
  for (int32_t i = 0; i < frames; ++i) side[2 * i] = side[2 * i + 1] = side_[static_cast<size_t>(i)];
  DecodeMidSide(band, side, frames);
}

bool CAECMultibandEnhancerInterface::ReadEnhancerInput(float* destination, int32_t frames, bool asFloat) {
  if (destination == nullptr || frames < 0) return false;
  const int64_t frameBytes = 2 * (asFloat ? 4 : 2);
  const uint8_t* in = TakeInput(frames * frameBytes);
  if (in == nullptr) return false;
  if (asFloat) {
    const auto* f = reinterpret_cast<const float*>(in);
    for (int32_t i = 0; i < 2 * frames; ++i) destination[i] = f[i] * 32768.0f;
  } else {
    const auto* w = reinterpret_cast<const int16_t*>(in);
    for (int32_t i = 0; i < 2 * frames; ++i) destination[i] = static_cast<float>(w[i]);
  }
  return true;
}

void CAECMultibandEnhancerInterface::WriteEnhancerOutput(const float* source, void* data, int32_t frames,
                                                         bool asFloat) {
  if (source == nullptr || data == nullptr) return;
  if (asFloat) {
    auto* out = static_cast<float*>(data);
    for (int32_t i = 0; i < 2 * frames; ++i) out[i] = source[i] * (1.0f / 32768.0f);
  } else {
    auto* out = static_cast<int16_t*>(data);
    for (int32_t i = 0; i < 2 * frames; ++i)
      out[i] = static_cast<int16_t>(std::clamp(std::trunc(source[i]), -32767.0f, 32767.0f));
  }
}

bool CAECMultibandEnhancerInterface::RunInPlace(void* data, bool asFloat, bool reset, int32_t frames) {
  // Stereo only: other layouts pass unprocessed.
  if (channels_ != 2) return true;
  return ProcessEnhancerBlock(data, asFloat, reset, frames, RealTime());
}

bool CAECMultibandEnhancerInterface::ProcessEnhancerBlock(void* data, bool asFloat, bool reset, int32_t frames,
                                                          bool realTime) {
  if (data == nullptr || frames < 0 || static_cast<size_t>(2 * frames) > work_.size()) return false;
  // An offline run the user stopped leaves the rest of its material as it
  // was: the block passes untouched. Playback never stops on the flag (it
  // belongs to long operations, and is 0 until the first one runs).
  const auto stopped = [realTime] { return !realTime && rx::ProcessRunFlag.load() == 0; };
  if (stopped()) return true;
  // The bands work on the 16-bit scale in the work buffer.
  float* band = work_.data();
  const bool splitting = split_ && static_cast<size_t>(frames) <= readBand_[0][0].size();
  // Offline the split pulls its own portions of input, ahead of the block.
  if ((!splitting || realTime) && !ReadEnhancerInput(band, frames, asFloat)) return false;
  const bool bypassed = effect_ != nullptr && effect_->IsBypassed();
  const int32_t mode = switches_.direction ? 1 : 0;
  if (splitting) {
    if (realTime) {
      SplitPortion(band, frames, reset, true);
    } else {
      const DelayLineBank& low = lines_.banks[0];
      const int64_t fill = reset ? 0 : low.written[0] - low.readCount[0];
      const EnhancerPortions plan = PlanEnhancerPortions(frames, reset, false, fill);
      for (int32_t p = 0; p < plan.count; ++p) {
        // The delay lines count only the portions moved; the block is left.
        if (stopped()) return true;
        if (!ReadEnhancerInput(portion_.data(), plan.frames, asFloat)) return false;
        SplitPortion(portion_.data(), plan.frames, reset && p == 0, false);
      }
    }
    ReadBands(frames, reset, realTime);
    if (rows_.c[0] > 0.0f) Maximise(bands_[1].data(), frames);
    if (!bypassed) {
      for (int32_t b = 0; b < 3; ++b) {
        StereoSettings st;
        BandSettings(b + 1, &st);
        ProcessStereoBand(bands_[b].data(), frames, &st, mode, switches_.keepLevel);
      }
    }
    SumEnhancerBands(band, bands_[0].data(), bands_[1].data(), bands_[2].data(), 0, frames, 0, switches_.soloBand,
                     switches_.solo && !bypassed);
  } else if (!bypassed) {
    if (rows_.c[0] > 0.0f) Maximise(band, frames);
    StereoSettings st;
    BandSettings(2, &st);
    ProcessStereoBand(band, frames, &st, mode, switches_.keepLevel);
  }
  WriteEnhancerOutput(band, data, frames, asFloat);
  return true;
}
