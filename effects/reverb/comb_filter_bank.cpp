/*
 * Averages the output of parallel delay filters with feedback, fed one sample at a time. The
 * settings become lengths and gains, a bank object then runs one channel with its own history, and
 * the track routine reads and rewrites that channel in place. The command wraps this in checks and
 * one undo step for the whole project. The preview shares a static state between two threads: its
 * banks must be built before the fill can sound, and without them the fill gives silence.
 */
#include "effects/reverb/comb_filter_bank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/clip_paste.h"
#include "engine/edit/wave_edits_undo.h"
#include "engine/playback/output_units.h"
#include "engine/project/overview.h"
#include "engine/services/import_waveundo.h"
#include "engine/services/project_checks.h"
#include "engine/services/strings.h"
#include "engine/storage/cursor.h"
#include "engine/storage/vpointer_holder.h"
#include "engine/storage/progress.h"

// Returned by reference, so a caller can change the shared settings; the command and the preview
// each work on a copy.
CombBankSettings& GetCombBankSettings() {
  static CombBankSettings settings;
  return settings;
}

namespace rx::comb {

namespace {

constexpr int32_t kLongestBase = 16000;

using Cursor = VPointerHolder;

// The bank's running state: the input history (the last L11 inputs) and a
// line per filter, in one block.
class Bank {
 public:
  // Keeps references only, so the design and the settings must outlive the bank.
  Bank(const CombBankDesign& d, const CombBankSettings& s) : d_(d), s_(s) {}
  bool Allocate() {
    // The longest length counts twice: once for the input history, once for the last filter's own
    // line.
    int64_t total = d_.lengths[kCombFilters - 1];
    for (int32_t len : d_.lengths) total += len;
    // The trailing parentheses zero the block, so a new bank is ready to run without Clear.
    memory_.reset(new (std::nothrow) float[static_cast<size_t>(total)]());
    if (!memory_) return false;
    float* at = memory_.get();
    history_ = at;
    at += d_.lengths[kCombFilters - 1];
    for (int k = 0; k < kCombFilters; ++k) {
      lines_[k] = at;
      at += d_.lengths[k];
    }
    return true;
  }
  // Needs an earlier successful Allocate. It allocates nothing, so the playback thread can call it
  // for each block.
  void Clear() {
    int64_t total = d_.lengths[kCombFilters - 1];
    for (int32_t len : d_.lengths) total += len;
    std::fill(memory_.get(), memory_.get() + total, 0.0f);
    hpos_ = 0;
    std::fill(std::begin(lpos_), std::end(lpos_), 0);
  }
  // The history only (the frames before the range); the lines start empty.
  void Feed(float x) {
    history_[hpos_] = x;
    if (++hpos_ >= d_.lengths[kCombFilters - 1]) hpos_ = 0;
  }
  float Run(float x) {
    const int first = s_.first, last = s_.last;
    float sum = 0.0f;
    float t[kCombFilters];
    // All delayed inputs are fetched before x is stored: the longest filter's sample lies in the
    // very slot that x overwrites.
    for (int k = 0; k < kCombFilters; ++k) t[k] = Delayed(k);
    history_[hpos_] = x;
    if (++hpos_ >= d_.lengths[kCombFilters - 1]) hpos_ = 0;
    for (int k = 0; k < kCombFilters; ++k) {
      const bool on = k >= first && k < last && s_.kind != 3;
      if (!on) {
        // A filter that takes no part stores its delayed input without feedback and adds nothing
        // to the sum.
        Advance(k, t[k]);
        continue;
      }
      const float g = d_.gains[k];
      // The line holds this filter's own s from L_k samples ago, so s = x[n - L_k] + g * s[n -
      // L_k].
      const float s = t[k] + g * lines_[k][lpos_[k]];
      // The all-pass takes the same s, scales it by 1 - g * g and subtracts g * x, which evens out
      // the comb's peaks. The plain comb adds s as it is.
      sum += s_.kind == 2 ? (1.0f - g * g) * s - g * x : s;
      Advance(k, s);
    }
    // No filtering gives the dry signal.
    if (s_.kind == 3) return x;
    return sum * d_.average;
  }

 private:
  // The input L_k samples ago.
  float Delayed(int k) const {
    const int32_t n = d_.lengths[kCombFilters - 1];
    // hpos_ is the next slot to write and so the oldest input. With n = 277, hpos_ = 100 and a
    // length of 185, at is -85 and wraps to 192.
    int32_t at = hpos_ - d_.lengths[k];
    if (at < 0) at += n;
    return history_[at];
  }
  void Advance(int k, float v) {
    lines_[k][lpos_[k]] = v;
    if (++lpos_[k] >= d_.lengths[k]) lpos_[k] = 0;
  }

  const CombBankDesign& d_;
  const CombBankSettings& s_;
  std::unique_ptr<float[]> memory_;
  float* history_ = nullptr;
  float* lines_[kCombFilters] = {};
  int32_t hpos_ = 0;
  int32_t lpos_[kCombFilters] = {};
};

// Drops the fraction towards zero, then limits to 16 bits: -1.7 gives -1, and 40000 gives 32767.
float ToSample(float v) {
  const float t = std::trunc(v);
  return std::clamp(t, -32768.0f, 32767.0f);
}

// si_Size counts the values of both channels, so a stereo track has half as many frames.
int64_t Frames(const SampleInfo* s) { return s->si_Channels == 2 ? s->si_Size / 2 : s->si_Size; }

// The preview's bank, made on the user-interface thread before the preview
// plays, so that the playback thread's fill allocates nothing.
struct Preview {
  CombBankSettings settings;
  CombBankDesign design{};
  std::unique_ptr<Bank> bank[2];
};
Preview& PreviewState() {
  static Preview p;
  return p;
}

}  // namespace

// Every check comes before the first write to d, so a refusal leaves the design as it was. why may
// be null.
bool DesignCombBank(const CombBankSettings& s, CombBankDesign* d, std::string* why) {
  auto refuse = [why](const char* text) {
    if (why) *why = text;
    return false;
  };
  if (s.baseLength < 1 || s.baseLength > kLongestBase)
    return refuse("The base length of the filter bank must lie between 1 and 16000 samples.");
  if (s.first < 0 || s.last > kCombFilters || s.last <= s.first)
    return refuse("The filters of the bank are numbered 0 to 12: the first must be below the last.");
  if (!std::isfinite(s.coefficient)) return refuse("The coefficient of the filter bank is not a number.");
  if (s.kind < 1 || s.kind > 3) return refuse("The filter kind of the bank is 1, 2 or 3.");
  const float q = s.coefficient, L0 = static_cast<float>(s.baseLength);
  const float sign = q < 0.0f ? -1.0f : 1.0f;
  d->lengths[0] = s.baseLength;
  d->gains[0] = q;
  for (int k = 1; k < kCombFilters; ++k) {
    // The factor grows by 1/22 per filter and the product is cut to whole samples: a base of 185
    // gives 193 for k = 1 and 277 for k = 11.
    d->lengths[k] = static_cast<int32_t>((k * 0.045454545454545456 + 1.0) * s.baseLength);
    // The power makes a longer line lose as much per second as the first, before 0.024 is added.
    // With 0.9595 and length 277 this is about 0.940 + 0.024 = 0.964.
    d->gains[k] = sign * std::pow(std::fabs(q), static_cast<float>(d->lengths[k]) / L0) + 0.024f;
  }
  // The range check above keeps this divisor at 1 or more.
  d->average = 1.0f / static_cast<float>(s.last - s.first);
  return true;
}

int RunCombFilterBank(SampleInfo* track, int64_t start, int64_t end, int channel, int channels,
                      const CombBankSettings& s) {
  CombBankDesign d;
  if (!track || end <= start || !DesignCombBank(s, &d, nullptr)) return 0;
  Bank bank(d, s);
  if (!bank.Allocate()) return 0;
  // Near the start of the track fewer frames exist: start 100 gives a pre-roll of 100, start 5000
  // gives 277 with the default base.
  const int64_t preRoll = std::min<int64_t>(d.lengths[kCombFilters - 1], start);
  // Positions count interleaved values: stereo, channel 1, start 1000 and a pre-roll of 277 begin
  // reading at 723 * 2 + 1 = 1447.
  Cursor in(track, (start - preRoll) * channels + channel, 0);
  Cursor out(track, start * channels + channel, kCursorWrite);
  if (!in.vp || !out.vp) return 0;
  auto read = [&]() {
    const float v = ReadVPointerSample16(in.vp);
    for (int k = 1; k < channels; ++k) SkipVPointerSample(in.vp);
    return v;
  };
  for (int64_t i = 0; i < preRoll; ++i) bank.Feed(read());
  for (int64_t p = start; p < end; ++p) {
    // The stop flag is polled once in 4096 frames. A stop still ends in 1 unless the cursor
    // failed, so the command keeps what was filtered so far.
    if ((p & 4095) == 0 && ProcessRunFlag.load() == 0) break;
    WriteVPointerSample16(out.vp, ToSample(bank.Run(read())));
    for (int k = 1; k < channels; ++k) SkipVPointerSample(out.vp);
  }
  return CursorStopped(out.vp) ? 0 : 1;
}

int ApplyCombFilterBank(ProjektInfo* project) {
  if (!project || project->pi_Kind != kProjektWave) {
    (void)ShowMessageText("This operation is only possible with Wave projects!", 0);
    return 0;
  }
  if (!AskProjektWritable(project, 1, 1)) return 0;
  if (!Require16Bit(project)) return 0;
  const int64_t left = std::max<int64_t>(0, project->pi_RangeInfo.ri_Left);
  const int64_t right = std::min<int64_t>(project->pi_Length, project->pi_RangeInfo.ri_Right);
  if (right <= left) {
    ShowNeedsRangeMessage();
    return 0;
  }
  const CombBankSettings s = GetCombBankSettings();
  CombBankDesign d;
  std::string why;
  if (!DesignCombBank(s, &d, &why)) {
    (void)ShowMessageText(why.c_str(), 0);
    return 0;
  }
  // Taken after all refusals and before the first write, so that RollBack can undo a run that
  // fails on a later channel or track.
  RangeEditStep step;
  if (!step.Take(project, left, right, left, right, kUndoStepEffect, 1562)) return 0;
  // A flag left at 0 would end the loop below before its first track.
  ProcessRunFlag.store(1);
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&project->pi_Samples); t && ProcessRunFlag.load(); t = ListNextAs(t)) {
    const int channels = t->si_Channels == 2 ? 2 : 1;
    for (int c = 0; c < channels; ++c) {
      if (!RunCombFilterBank(t, left, std::min(right, Frames(t)), c, channels, s)) {
        (void)step.RollBack();
        return 0;
      }
    }
  }
  ProcessRunFlag.store(1);
  step.Keep();
  BuildAllPeaks(project, left, right - left);
  ++project->pi_ChangeCount;
  RedrawArrangement(project);
  return 1;
}

bool BeginCombBankPreview() {
  Preview& p = PreviewState();
  p.settings = GetCombBankSettings();
  if (!DesignCombBank(p.settings, &p.design, nullptr)) return false;
  // Both banks are made whatever the channel count, since the fill may not allocate. If one fails,
  // both go, and the fill finds none.
  for (auto& b : p.bank) {
    b = std::make_unique<Bank>(p.design, p.settings);
    if (!b->Allocate()) {
      p.bank[0].reset(), p.bank[1].reset();
      return false;
    }
  }
  return true;
}

// No lock guards the banks, so the playback thread must be done with the fill before this call.
void EndCombBankPreview() {
  Preview& p = PreviewState();
  p.bank[0].reset(), p.bank[1].reset();
}

int CombFilterBankPreviewFill(rx::AudioOutUnit* unit, uint8_t* block, int bytes) {
  if (!unit || !unit->project || !block || bytes <= 0) return 0;
  Preview& p = PreviewState();
  SampleInfo* t = ListFirstAs<SampleInfo>(&unit->project->pi_Samples);
  const int channels = t && t->si_Channels == 2 ? 2 : 1;
  const int64_t at = unit->renderPosition;
  // Zero or negative once the position is at or past the track's end; the block then stays silent.
  // 4096 bytes of stereo are at most 1024 frames.
  const int64_t frames = std::min<int64_t>(bytes / 2 / channels, t ? Frames(t) - at : 0);
  std::memset(block, 0, static_cast<size_t>(bytes));
  if (t && frames > 0 && p.bank[0] && p.bank[channels - 1]) {
    Cursor in(t, at * channels, 0);
    if (in.vp) {
      for (auto& b : p.bank) b->Clear();
      auto* out = reinterpret_cast<int16_t*>(block);
      // One cursor reads the channels in turn, and each channel has its own bank, so their
      // histories don't mix.
      for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
          out[i * channels + c] = static_cast<int16_t>(ToSample(p.bank[c]->Run(ReadVPointerSample16(in.vp))));
    }
  }
  // The position moves on after a silent block too.
  unit->renderPosition += unit->framesPerBuffer;
  return 1;
}

}  // namespace rx::comb
