#include "effects/eq/shared_eq.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/lists.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/playback/output_units.h"
#include "engine/playback/playback_queue.h"
#include "engine/project/overview.h"
#include "engine/project/project_shell.h"
#include "engine/services/project_checks.h"
#include "engine/storage/cursor.h"
#include "engine/storage/vpointer_holder.h"
#include "engine/storage/progress.h"

namespace rx::eq {

namespace {

using Cursor = VPointerHolder;

// One value of one channel through every band, with the tiny history
// values flushed so that denormals stay out of the recurrences.
float RunBands(rx::dsp::EqDesignBlock& b, int channel, float x) {
  const int count = std::clamp(b.count, 0, 5);
  for (int i = 0; i < count; ++i) {
    rx::dsp::EqFilterSection& s = b.sections[i];
    x = rx::dsp::RunEqSection(s, b.types[i], channel, x);
    for (int w = 6; w < 14; ++w)
      if (!(std::fabs(s.w[w]) > 1e-30f)) s.w[w] = 0.0f;
  }
  return x;
}

int64_t Frames(const SampleInfo* s) { return s->si_Channels == 2 ? s->si_Size / 2 : s->si_Size; }

// Raises a peak word another thread takes: no lock, no wait.
void RaisePeak(float& word, float value) {
  std::atomic_ref<float> peak(word);
  float seen = peak.load(std::memory_order_relaxed);
  while (value > seen && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
  }
}

float Db(float peak) { return peak >= 1e-5f ? 20.0f * std::log10(peak) : -100.0f; }

}  // namespace

SharedEqState& GetSharedEq() {
  static SharedEqState state;
  return state;
}

void TakePreviewPeaks(float* inputDb, float* outputDb) {
  SharedEqState& st = GetSharedEq();
  const float in = std::atomic_ref<float>(st.inputPeak).exchange(0.0f, std::memory_order_relaxed);
  const float out = std::atomic_ref<float>(st.outputPeak).exchange(0.0f, std::memory_order_relaxed);
  if (inputDb) *inputDb = Db(in);
  if (outputDb) *outputDb = Db(out);
}

int64_t ProcessSharedEq(SampleInfo* source, SampleInfo* destination, int64_t start, int64_t end, int64_t dstStart,
                        int16_t* play, int64_t playSamples, int reset) {
  if (!source || (!play && !destination) || end <= start) return 0;
  SharedEqState& st = GetSharedEq();
  rx::dsp::EqDesignBlock& b = st.block;
  const int channels = source->si_Channels == 2 ? 2 : 1;
  const bool isFloat = source->si_Width == 4;
  float h = st.bypass ? 1.0f : b.volume;
  if (play && isFloat) h *= 32768.0f;
  const float lo = play ? -32767.0f : -3.4e38f, hi = play ? 32767.0f : 3.4e38f;
  rx::dsp::FillEqSections(&b, reset || st.pendingReset);
  st.pendingReset = false;
  // The length in values; the loop runs whole frames of them.
  int64_t values = end - start;
  if (play) values = std::min(values, playSamples);
  const int64_t frames = values / channels;
  Cursor in(source, start, 0);
  if (!in.vp) return 0;
  if (!play) {
    // A run of a range shows its progress; each page the cursor enters
    // lets the window's messages through, so that its Cancel is heard.
    StartProgress(start, end, kFxProgressTextId, 0, 0, 0);
    in.vp->vp_ProgressShown = 1;  // ended with the cursor
  }
  Cursor out(play ? nullptr : destination, play ? 0 : dstStart, kCursorWrite);
  if (!play && !out.vp) return 0;
  const bool pass = st.bypass || (b.count == 0 && h == (isFloat && play ? 32768.0f : 1.0f));
  int64_t done = 0;
  float inPeak = 0.0f, outPeak = 0.0f;
  for (int64_t f = 0; f < frames; ++f) {
    if (!play && (f & 4095) == 0 && ProcessRunFlag.load() == 0) break;
    for (int c = 0; c < channels; ++c) {
      const float x = ReadVPointerSample(in.vp);
      const float y = h * (pass ? x : RunBands(b, c, x));
      if (play) {
        const int16_t v = static_cast<int16_t>(std::clamp(y, lo, hi));
        play[done] = v;
        inPeak = std::max(inPeak, std::fabs(x));
        outPeak = std::max(outPeak, std::fabs(static_cast<float>(v)));
      } else {
        WriteVPointerSampleDithered(out.vp, y);
      }
      ++done;
    }
  }
  if (play) {
    // The meters read full scale as 1.
    RaisePeak(st.inputPeak, isFloat ? inPeak : inPeak / 32768.0f);
    RaisePeak(st.outputPeak, outPeak / 32767.0f);
  }
  return done;
}

int PreviewEqBlock(rx::AudioOutUnit* unit, uint8_t* block, int bytes) {
  if (!unit || !unit->project || !block || bytes <= 0) return 0;
  std::memset(block, 0, static_cast<size_t>(bytes));
  SampleInfo* t = ListFirstAs<SampleInfo>(&unit->project->pi_Samples);
  if (!t) return 0;
  const int channels = t->si_Channels == 2 ? 2 : 1;
  const int64_t at = unit->renderPosition;
  // The buffer holds bytes / 2 values: as many frames as fit, no more.
  const int64_t frames = std::max<int64_t>(0, std::min<int64_t>(bytes / 2 / channels, Frames(t) - at));
  if (frames > 0) {
    auto* out = reinterpret_cast<int16_t*>(block);
    ProcessSharedEq(t, nullptr, at * channels, (at + frames) * channels, 0, out, frames * channels, 0);
  }
  unit->renderPosition += frames;
  return 1;
}

int ApplySharedEqToProject(ProjektInfo* source, ProjektInfo* destination, int64_t start, int64_t end,
                           int64_t dstStart) {
  if (!source || !destination) return 0;
  if (!AskProjektWritable(destination, 1, 0)) return 0;
  // A stopped run is put back from the range's copy, so the abort question
  // must not warn that a pause leaves the project changed and unusable.
  NoPauseWarning.store(1);
  struct WarningScope {
    ~WarningScope() { NoPauseWarning.store(0); }
  } warningScope;
  SampleInfo* d = ListFirstAs<SampleInfo>(&destination->pi_Samples);
  for (SampleInfo* s = ListFirstAs<SampleInfo>(&source->pi_Samples); s && d && ProcessRunFlag.load();
       s = ListNextAs(s), d = ListNextAs(d)) {
    const int ch = s->si_Channels == 2 ? 2 : 1;
    (void)ProcessSharedEq(s, d, start * ch, std::min(end, Frames(s)) * ch, dstStart * ch, nullptr, 0, 1);
  }
  BuildUpperPeakLevels(destination, 0, 0, 1);
  RedrawArrangement(destination);
  (void)QuickSaveHDProjekt(destination);
  return 1;
}

void InstallSharedEqRuns() {
  for (int kind : {kFxParametricEq, kFxGraphicEq})
    (void)SetFxProcessor(kind, [](const FxRunArgs& a) {
      return ApplySharedEqToProject(a.source, a.destination, a.start, a.end, a.write);
    });
  SetUnitFillRoutine(kParametricPreviewMode, PreviewEqBlock);
  SetUnitFillRoutine(kGraphicPreviewMode, PreviewEqBlock);
}

}  // namespace rx::eq
