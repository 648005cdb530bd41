#include "effects/resample/range_processing.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <vector>

#include "effects/beats/beat_finder.h"
#include "effects/resample/resample_loops.h"
#include "effects/resample/resample_projects.h"
#include "effects/resample/resample_settings.h"
#include "effects/tempo/dspc4_stretch.h"
#include "effects/tempo/tempo_engine.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/edit/fx_apply.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/services/strings.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"

using rx::ProjektInfo;
using rx::SampleInfo;

namespace {

SampleInfo* Track(const ProjektInfo* p, int n) {
  int i = 0;
  for (SampleInfo* t = rx::ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = rx::ListNextAs(t), ++i)
    if (i == n) return t;
  return nullptr;
}

bool Aborted() { return rx::ProcessRunFlag.load() == 0; }

bool Interleaved(const SampleInfo* t) { return t && t->si_Channels == 2; }

bool EightBit(const ProjektInfo* p) {
  const SampleInfo* t = p ? Track(p, 0) : nullptr;
  return t && t->si_Width == 1;
}

// 8-bit material is refused before anything is read.
bool RefusedEightBit(const ProjektInfo* target, const ProjektInfo* source) {
  if (!EightBit(target) && !EightBit(source)) return false;
  (void)rx::ShowMessageText(rx::LoadResString(kEightBitTextId, kEightBitText), 0);
  return true;
}

Dspc4ChannelRunner& ChannelRunner() {
  static Dspc4ChannelRunner runner;
  return runner;
}

int RunDspc4Channel(SampleInfo* s, SampleInfo* d, int64_t length, int64_t from, int64_t to, double ratio, int32_t rate,
                    int32_t quality, int32_t step, int32_t offset) {
  if (const Dspc4ChannelRunner& r = ChannelRunner()) return r(s, d, length, from, to, ratio, rate, quality, step, offset);
  return DSPC4TimeStretch(s, d, 0, 0, length, from, to, ratio, rate, 0, quality, step, offset);
}

// Values are read and written in 16-bit units whatever the width (the
// engine's levels are those of 16-bit material).

// The tracks of a project as the passes take them: an interleaved pair as
// one stream, two mono tracks as a pair, a mono track left over alone.
struct TrackGroup {
  int first = 0;     // track index
  bool pair = false;  // two mono tracks
};

std::vector<TrackGroup> Groups(const ProjektInfo* p) {
  std::vector<TrackGroup> out;
  for (int n = 0; SampleInfo* t = Track(p, n);) {
    SampleInfo* next = Interleaved(t) ? nullptr : Track(p, n + 1);
    const bool pair = next && !Interleaved(next);
    out.push_back({n, pair});
    n += pair ? 2 : 1;
  }
  return out;
}

// Frames [from, from + frames) of the group as interleaved stereo floats
// (a mono track on both sides). False when a cursor could not be made.
bool ReadStereo(SampleInfo* l, SampleInfo* r, bool interleaved, int64_t from, int64_t frames, std::vector<float>* out) {
  out->assign(static_cast<size_t>(2 * frames), 0.0f);
  auto read = [&](SampleInfo* t, int step, int offset, int side) {
    const int64_t at = step * from + offset;
    if (at >= t->si_Size || frames <= 0) return true;
    rx::VPointer* vp = rx::CreateVPointerAuto(t, at, 0, __FILE__, __LINE__, 1);
    if (!vp) return false;
    const int64_t n = std::min(frames, (t->si_Size - at + step - 1) / step);
    for (int64_t i = 0; i < n; ++i) {
      (*out)[static_cast<size_t>(2 * i + side)] = rx::ReadVPointerSample16(vp);
      if (step == 2) (void)rx::ReadVPointerSample16(vp);
    }
    rx::FreeVPointer(vp, __FILE__, __LINE__);
    return true;
  };
  if (interleaved) {
    return read(l, 2, 0, 0) && read(l, 2, 1, 1);
  }
  if (!read(l, 1, 0, 0)) return false;
  if (r) return read(r, 1, 0, 1);
  for (int64_t i = 0; i < frames; ++i) (*out)[static_cast<size_t>(2 * i + 1)] = (*out)[static_cast<size_t>(2 * i)];
  return true;
}

bool WriteStereo(SampleInfo* l, SampleInfo* r, bool interleaved, int64_t to, int64_t frames, const float* in) {
  auto write = [&](SampleInfo* t, int step, int offset, int side) {
    const int64_t at = step * to + offset;
    if (at >= t->si_Size || frames <= 0) return true;
    rx::VPointer* vp = rx::CreateVPointerAuto(t, at, rx::kCursorWrite, __FILE__, __LINE__, 1);
    if (!vp) return false;
    const int64_t n = std::min(frames, (t->si_Size - at + step - 1) / step);
    for (int64_t i = 0; i < n; ++i) {
      if (step == 2 && i > 0) (void)rx::MovePointer(vp, at + 2 * i);
      rx::WriteVPointerSample16(vp, in[2 * i + side]);
    }
    rx::FreeVPointer(vp, __FILE__, __LINE__);
    return true;
  };
  if (interleaved) return write(l, 2, 0, 0) && write(l, 2, 1, 1);
  return write(l, 1, 0, 0) && (!r || write(r, 1, 0, 1));
}

// The beat markers inside [left, right) as stream frames from left.
std::vector<int64_t> BeatsIn(const ProjektInfo* p, int64_t left, int64_t right) {
  std::vector<int64_t> beats;
  for (const rx::MarkerListEntry* m = rx::ListFirstAs<rx::MarkerListEntry>(&p->pi_Markers[0]); m; m = rx::ListNextAs(m)) {
    if (!m->ml_Name || strcasecmp(m->ml_Name, "Beat") != 0) continue;
    if (m->ml_Position >= left && m->ml_Position < right) beats.push_back(m->ml_Position - left);
  }
  std::sort(beats.begin(), beats.end());
  return beats;
}

int64_t OutFrames(int64_t frames, double ratio) {
  return std::max<int64_t>(0, std::llround(static_cast<double>(frames) * ratio));
}

// The engine's grains play their source at its own speed and run on past
// the point the next one takes over (the stretch comes from where they
// start), so the grains that make a range's last frames read beyond its
// end: fed silence there, a range shorter than a grain or two ended in
// silence. What follows the range is handed on after it (the data end
// stays at the range's end, so the segments are cut as before).
// Where the source's material ends for a run writing at `write`: the
// apply makes the result's room (and a pitch shift its scratch) behind the
// project's old end, which holds nothing that follows the range.
int64_t MaterialEnd(const ProjektInfo* target, const ProjektInfo* source, int64_t right, int64_t write) {
  return source == target && write >= right ? write : INT64_MAX;
}

int64_t RunOnFrames(const ProjektInfo* source, int64_t frames) {
  const int64_t rate = source->pi_Rate > 0 ? source->pi_Rate : 44100;
  return rate + std::min<int64_t>(frames, 2 * rate);
}

bool ReadWithRunOn(SampleInfo* l, SampleInfo* r, int64_t left, int64_t frames, int64_t runOn, int64_t end,
                   std::vector<float>* out) {
  const int64_t step = Interleaved(l) ? 2 : 1;
  end = std::min(end, l->si_Size / step);
  if (r) end = std::min(end, r->si_Size);
  const int64_t want = frames + runOn;
  // Where the material ends before the run-on does, it is played backwards
  // from its end, reaching into what stands before the range: a tone goes
  // on at its pitch and level.
  const int64_t from = std::max<int64_t>(0, std::min(left, end - want));
  const int64_t have = std::min(end, left + want) - from;
  if (have <= 0) {
    out->assign(static_cast<size_t>(2 * frames), 0.0f);
    return true;
  }
  std::vector<float> read;
  if (!ReadStereo(l, r, Interleaved(l), from, have, &read)) return false;
  out->resize(static_cast<size_t>(2 * want));
  for (int64_t j = 0; j < want; ++j) {
    int64_t k = left - from + j;
    if (k >= have) {
      const int64_t back = (k - have) % (2 * have);
      k = back < have ? have - 1 - back : back - have;
    }
    (*out)[static_cast<size_t>(2 * j)] = read[static_cast<size_t>(2 * k)];
    (*out)[static_cast<size_t>(2 * j + 1)] = read[static_cast<size_t>(2 * k + 1)];
  }
  return true;
}

// Every group of `source` through the engine at `ratio` into the same
// tracks of `target` from destStart; the source's material ends at
// materialEnd (MaterialEnd). All groups are made before any is
// written, so a failure leaves the target untouched.
bool EnginePass(ProjektInfo* target, ProjektInfo* source, int64_t left, int64_t right, int64_t destStart, double ratio,
                int32_t code, int64_t materialEnd) {
  if (code == 0 || !(ratio > 0.0)) return false;
  const int64_t frames = right - left;
  const int64_t outFrames = OutFrames(frames, ratio);
  rx::tempo::TempoPitchJob job;
  job.code = code;
  job.tempo = static_cast<float>(1.0 / ratio);
  job.pitch = ResampleSettings.pitch;
  job.formant = ResampleSettings.formant;
  job.quality = ResampleSettings.sincTaps > 0 ? 24 : 0;
  job.jobFlags = static_cast<uint32_t>(ResampleSettings.engineOption);
  job.realTime = false;
  const std::vector<int64_t> beats = BeatsIn(source, left, right);
  job.beatCount = static_cast<int32_t>(beats.size());
  std::vector<std::vector<float>> results;
  const std::vector<TrackGroup> groups = Groups(source);
  for (const TrackGroup& g : groups) {
    SampleInfo* l = Track(source, g.first);
    SampleInfo* r = g.pair ? Track(source, g.first + 1) : nullptr;
    std::vector<float> in;
    if (!ReadWithRunOn(l, r, left, frames, RunOnFrames(source, frames), materialEnd, &in)) return false;
    std::vector<float> out(static_cast<size_t>(2 * outFrames), 0.0f);
    const int64_t fed = static_cast<int64_t>(in.size() / 2);
    if (!rx::tempo::StretchInterleaved(in.data(), fed, source->pi_Rate, job, out.data(), outFrames, 4096,
                                       beats.empty() ? nullptr : beats.data(), static_cast<int32_t>(beats.size()),
                                       frames))
      return false;
    if (Aborted()) return true;
    results.push_back(std::move(out));
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    SampleInfo* l = Track(target, groups[i].first);
    SampleInfo* r = groups[i].pair ? Track(target, groups[i].first + 1) : nullptr;
    if (!l || (groups[i].pair && !r)) return false;
    if (!WriteStereo(l, r, Interleaved(l), destStart, outFrames, results[i].data())) return false;
  }
  return true;
}

// The block time stretch over every 16-bit or float track (8-bit ones are
// skipped), an interleaved track channel by channel: the right channel
// only after the left one succeeded.
bool Dspc4Pass(ProjektInfo* target, ProjektInfo* source, int64_t left, int64_t right, int64_t destStart, double ratio) {
  const int32_t quality = std::clamp(ResampleSettings.qualityIndex + 1, 1, 5);
  for (int n = 0; SampleInfo* s = Track(source, n); ++n) {
    SampleInfo* d = Track(target, n);
    if (!d) return false;
    if (s->si_Width == 1) continue;
    const int64_t length = right - left;
    if (Interleaved(s)) {
      if (!RunDspc4Channel(s, d, length, left, destStart, ratio, source->pi_Rate, quality, 2, 0)) return false;
      if (!RunDspc4Channel(s, d, length, left, destStart, ratio, source->pi_Rate, quality, 2, 1)) return false;
    } else if (!RunDspc4Channel(s, d, length, left, destStart, ratio, source->pi_Rate, quality, 1, 0)) {
      return false;
    }
    if (Aborted()) break;
  }
  return true;
}

// Resampling changes length and pitch together: the sinc loop over every
// track (linear interpolation without taps).
bool ResamplePass(ProjektInfo* target, ProjektInfo* source, int64_t left, int64_t right, int64_t destStart,
                  double ratio) {
  if (!(ratio > 0.0)) return false;
  for (int n = 0; SampleInfo* s = Track(source, n); ++n) {
    SampleInfo* d = Track(target, n);
    if (!d) return false;
    // As many frames as the range has room for (rounded): the truncated
    // count would leave its last frame unwritten.
    ResampleSincFrames(s, d, left, right, destStart, OutFrames(right - left, ratio), 0, 0, ratio,
                       ResampleSettings.sincTaps, ratio > 1.0);
    if (Aborted()) break;
  }
  return true;
}

int Finished(ProjektInfo* target, int64_t start, int64_t count) {
  RememberResampleSettings();
  rx::BuildUpperPeakLevels(target, start, count, 0);
  return 1;
}

}  // namespace

int ResampleKindFor(int algorithm, int resampleMode) {
  if (algorithm != 222) return 15;
  switch (resampleMode) {
    case 2:
      return 16;
    case 3:
      return 15;
    case 0:
    case 1:
      return 17;
    default:
      return 1;
  }
}

int32_t EngineCodeForAlgorithm(int algorithm) {
  switch (algorithm) {
    case 1:
      return 4;  // "Standard"
    case 2:
      return 32;  // smoothed
    case 3:
      return 8;  // beat-marker slicing
    case 4:
      return 16;  // monophone voice
    case 5:
      return 512;  // beat-marker stretching
    default:
      return 0;
  }
}

Dspc4ChannelRunner SetDspc4ChannelRunner(Dspc4ChannelRunner runner) {
  Dspc4ChannelRunner old = std::move(ChannelRunner());
  ChannelRunner() = std::move(runner);
  return old;
}

int StretchRangeInPlace(ProjektInfo* target, ProjektInfo* source, int64_t left, int64_t right, int64_t destStart) {
  if (!target || !source || right <= left) return 0;
  if (RefusedEightBit(target, source)) return 0;
  const int algorithm = ResampleSettings.algorithm;
  bool ok = false;
  if (algorithm != 222 && (ResampleSettings.mode == 1 || ResampleSettings.mode == 4)) {
    ok = ResamplePass(target, source, left, right, destStart, ResampleRatio);
  } else if (algorithm >= 1 && algorithm <= 5) {
    ok = EnginePass(target, source, left, right, destStart, ResampleRatio, EngineCodeForAlgorithm(algorithm),
                    MaterialEnd(target, source, right, destStart));
  } else if (algorithm == 222) {
    ok = Dspc4Pass(target, source, left, right, destStart, ResampleRatio);
  }
  // Any other algorithm processes nothing, which is no success.
  if (!ok) return 0;
  return Finished(target, destStart, OutFrames(right - left, ResampleRatio));
}

int PitchShiftRangeInPlace(ProjektInfo* target, ProjektInfo* source, int64_t left, int64_t right, int64_t destStart) {
  if (!target || !source || right <= left) return 0;
  if (RefusedEightBit(target, source)) return 0;
  const int algorithm = ResampleSettings.algorithm;
  // Only these have a stretch pass; the resample pass alone would resample
  // scratch nothing has written.
  if (algorithm != 1 && algorithm != 2 && algorithm != 3 && algorithm != 222) return 0;
  int taps = ResampleSettings.sincTaps;
  const int64_t len = right - left;
  const int64_t scratch = destStart + len;
  const bool nearUnity = ResampleRatio > 0.9942 && ResampleRatio < 1.0;
  if (nearUnity) {
    ResampleRatio = 1.0;
    taps = 0;
  }
  const double ratio = ResampleRatio;
  if (!(ratio > 0.0)) return 0;
  bool ok = false;
  if (algorithm == 222) {
    ok = Dspc4Pass(target, source, left, right, scratch, 1.0 / ratio);
  } else if (algorithm == 1 && ratio == 1.0) {
    ok = true;
    for (int n = 0; SampleInfo* s = Track(source, n); ++n) {
      SampleInfo* d = Track(target, n);
      if (!d) return 0;
      SpliceStretchRange(s, d, left, right, scratch, 0, 0, 1.0);
    }
  } else {
    const int32_t code = algorithm == 1 ? EngineCodeForAlgorithm(1) : EngineCodeForAlgorithm(algorithm);
    ok = EnginePass(target, source, left, right, scratch, 1.0 / ratio, code, MaterialEnd(target, source, right, destStart));
  }
  if (!ok) return 0;
  if (Aborted()) return Finished(target, destStart, len);
  // Exactly what the stretch pass wrote goes back into exactly the range,
  // frame k of the range from k / ratio into the scratch.
  const int64_t stretched = OutFrames(len, 1.0 / ratio);
  for (int n = 0; SampleInfo* d = Track(target, n); ++n) {
    ResampleSincFrames(d, d, scratch, scratch + stretched, destStart, len, 0, 0, ratio, taps, ratio >= 1.0);
    if (Aborted()) break;
  }
  return Finished(target, destStart, len);
}

void ScaleMarkerPositions(ProjektInfo* project, float factor) {
  if (!project) return;
  const double f = factor;
  for (rx::MarkerListEntry* m = rx::ListFirstAs<rx::MarkerListEntry>(&project->pi_Markers[0]); m; m = rx::ListNextAs(m)) {
    m->ml_Position = static_cast<int64_t>(static_cast<double>(m->ml_Position) * f);
    if (m->ml_Kind == rx::kEntryMarker) m->ml_End = m->ml_Position;
  }
  for (rx::MarkerListEntry* r = rx::ListFirstAs<rx::MarkerListEntry>(&project->pi_Ranges); r; r = rx::ListNextAs(r)) {
    r->ml_Position = static_cast<int64_t>(static_cast<double>(r->ml_Position) * f);
    r->ml_End = static_cast<int64_t>(static_cast<double>(r->ml_End) * f);
    if (r->ml_OriginalTime >= 0)
      r->ml_OriginalTime = static_cast<int64_t>(static_cast<double>(r->ml_OriginalTime) * f);
  }
}

void InstallRangeResampleProcessors() {
  // Without a dialog (the last settings) the range grows by the ratio;
  // the resampling chain keeps its own factor.
  rx::SetFxStoredSpeedFactor([](int kind) {
    return kind == rx::kFxTimeStretch || kind == rx::kFxPitchShift || kind == rx::kFxResample ? ResampleRatio : 1.0;
  });
  auto stretch = [](const rx::FxRunArgs& a) {
    if (StretchRangeInPlace(a.destination, a.source, a.start, a.end, a.write) == 0) return 0;
    if (a.factor) *a.factor = ResampleRatio;
    return 1;
  };
  // The beats of a stretched range lie where the stretch put them: its
  // beat markers are scaled with it, those after it follow its new end.
  rx::SetFxLengthChangeHook([](ProjektInfo* wave, int kind, int64_t start, int64_t end, int64_t newEnd) {
    // The resampling chain is the one chain that changes a range's length.
    if (kind != rx::kFxTimeStretch && kind != rx::kFxResample && kind != rx::kFxChain) return;
    if (end <= start) return;
    const double factor = static_cast<double>(newEnd - start) / static_cast<double>(end - start);
    RescaleBeatMarkersInRange(wave, start, end, factor, 0, &newEnd);
  });
  (void)rx::SetFxProcessor(rx::kFxTimeStretch, stretch);
  (void)rx::SetFxProcessor(rx::kFxResample, stretch);
  (void)rx::SetFxProcessor(rx::kFxPitchShift, [](const rx::FxRunArgs& a) {
    if (PitchShiftRangeInPlace(a.destination, a.source, a.start, a.end, a.write) == 0) return 0;
    // The length stays; the next run starts from a neutral ratio.
    if (a.factor) *a.factor = 1.0;
    ResampleRatio = 1.0;
    return 1;
  });
}
