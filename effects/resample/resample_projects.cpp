/*
 * Converts whole projects, or a range of one, into new projects at another rate or length. Each
 * conversion computes the new frame count, has a project of that length made after the source's
 * first track, takes over the view settings and runs a sample loop per track or mono pair. A
 * shared last step then copies ranges and markers, scales them with the panes and sets the rate.
 * The polyphase path reads its target rate from program-wide state, so
 * ConvertSampleRateToNewProjekt fills that state before handing over. The run flag is tested
 * between tracks and blocks, and a stopped run ends with the new project closed.
 */
#include "effects/resample/resample_projects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "effects/resample/rate_converter.h"
#include "effects/resample/resample_loops.h"
#include "effects/resample/resample_settings.h"
#include "effects/tempo/dspc4_stretch.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/import/scramblekey.h"
#include "engine/project/overview.h"
#include "engine/project/projects.h"
#include "engine/project/tempprojects.h"
#include "engine/projectfile/project_binding.h"
#include "engine/services/view_edits.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/samples.h"
#include "engine/project/project_shell.h"
#include "engine/project/ranges.h"

using rx::ProjektInfo;
using rx::SampleInfo;

namespace {

constexpr int kBlockFrames = 512;

// Null for an index past the end (or negative); the track loops take that null as the end of the
// list.
SampleInfo* Track(const ProjektInfo* p, int n) {
  int i = 0;
  for (SampleInfo* t = rx::ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = rx::ListNextAs(t), ++i)
    if (i == n) return t;
  return nullptr;
}

int TrackCount(const ProjektInfo* p) {
  int n = 0;
  for (SampleInfo* t = rx::ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = rx::ListNextAs(t)) ++n;
  return n;
}

bool Aborted() { return rx::ProcessRunFlag.load() == 0; }

// Null without a message when the source has no track; the message appears only when the request
// itself fails. A bitsOverride of 0 keeps the first track's bits.
ProjektInfo* OpenNewProject(ProjektInfo* source, int64_t length, int bitsOverride, const std::string& name,
                            const std::string& folder, int requestFlag) {
  const SampleInfo* first = Track(source, 0);
  if (!first) return nullptr;
  rx::NewProjectRequest req;
  req.length = length;
  req.bits = bitsOverride ? bitsOverride : first->si_Bits;
  // Only the low 23 flag bits pass to the new project; bit 23 and above are dropped.
  req.flags = first->si_Flags & 0x7FFFFFu;
  // Counts list entries, so one interleaved stereo track counts as 1 here, not 2.
  req.channels = std::max(TrackCount(source), 1);
  req.name = name;
  req.folder = folder;
  req.kind = source->pi_Kind;
  req.rate = source->pi_Rate;
  req.tempo = source->pi_Tempo;
  req.ticksPerQuarter = source->pi_TicksPerQuarter;
  req.requestFlags = static_cast<uint32_t>(requestFlag);
  ProjektInfo* made = rx::SendNewProjectCommand(&req);
  // Cleared whether or not a project came back; from here on the return value alone carries it.
  rx::GlobalNewProjekt = nullptr;
  rx::GlobalNewProjektResult = nullptr;
  if (!made) rx::ShowMessageText("cannot open new project!", 0);
  return made;
}

// Panes as the source shows them, then the view refreshes.
void TakeOverViews(ProjektInfo* source, ProjektInfo* made) {
  made->pi_Displays = source->pi_Displays;
  made->pi_FullHeight = source->pi_FullHeight;
  made->pi_ActiveDisplay = 0;
  // Goes through the setter, not a plain assignment, so that the installed view hook hears of the
  // change too.
  SetViewOptionSet(made, source->pi_ViewOptionSet);
  const ResampleViewHooks& h = GetResampleViewHooks();
  // Calling an empty std::function throws, so each hook is tested first.
  if (h.markActivePane) h.markActivePane(made);
  if (h.resetViewZoom) h.resetViewZoom(made);
}

// Null on either side is normal: a mono track without a partner passes null for its right half.
void CopyPanes(const SampleInfo* from, SampleInfo* to) {
  if (!from || !to) return;
  for (int i = 0; i < 3; ++i) to->si_Views[i] = from->si_Views[i];
}

// A new project holds at most a pair of tracks; a source with more gets
// the rest here, each like the source's track at its place, at the new
// length. False when one could not be made.
bool AddMissingTracks(ProjektInfo* source, ProjektInfo* made, int64_t newLength) {
  for (int n = TrackCount(made); n < TrackCount(source); ++n) {
    SampleInfo* model = Track(source, n);
    SampleInfo* t = rx::CreateSampleLike(made, model, n);
    if (!t) return false;
    // Part of the project at once: a failure below closes it with its files.
    rx::ListAddTail(&made->pi_Samples, &t->node, &made->pi_Mode, rx::kListIndexLists);
    t->si_Rate = made->pi_Rate;
    // Read after ListAddTail, which was handed the address of pi_Mode; number and name both depend
    // on that order. The name takes the zero-based index.
    t->si_TrackNumber = made->pi_Mode;
    rx::SetTrackName(made, t, made->pi_Mode - 1, 0, made->pi_Mode);
    const int64_t channels = model->si_Channels > 0 ? model->si_Channels : 1;
    // Track sizes count samples, not frames: 1000 frames of an interleaved track ask for 2000. A
    // channel count of 0 or less is taken as 1.
    if (!rx::SetSampleSize(t, newLength * channels, 0, 0)) return false;
  }
  // Runs even when no track was added, so the three panes show the full span of tracks in either
  // case.
  for (int i = 0; i < 3; ++i) {
    made->pi_VisibleStartChannels[i] = 0;
    made->pi_VisibleEndChannels[i] = made->pi_Mode;
  }
  return true;
}

// The rate is held by the project and again by each track; both must change together.
void SetRate(ProjektInfo* p, int rate) {
  p->pi_Rate = rate;
  for (SampleInfo* t = rx::ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = rx::ListNextAs(t)) t->si_Rate = rate;
}

// The markers of both lists before `end`: those a whole-project copy takes.
int32_t MarkersBefore(const ProjektInfo* p, int64_t end) {
  // The end is exclusive: with end = 1000 a marker at 999 counts and one at 1000 does not. Finish
  // compares this with what arrived in the new project.
  int32_t n = 0;
  for (int list = 0; list < 2; ++list) {
    for (const rx::MarkerListEntry* m = rx::ListFirstAs<rx::MarkerListEntry>(&p->pi_Markers[list]); m;
         m = rx::ListNextAs(m)) {
      if (m->ml_Position >= 0 && m->ml_Position < end) ++n;
    }
  }
  return n;
}

// What every conversion does after its tracks: overview, ranges and markers
// copied and then scaled with the panes (copying after the scale would
// leave them at the old positions), the rate, the caption.
ProjektInfo* Finish(ProjektInfo* source, ProjektInfo* made, double ratio, int64_t newLength, int rate) {
  // Takes charge of `made`: after a null return it is already closed, so callers must not touch or
  // close it again.
  if (Aborted()) {
    rx::CloseProjektAndFiles(made);
    return nullptr;
  }
  rx::BuildUpperPeakLevels(made, 0, 0, 0);
  // Unscaled here: the view adjustment below scales them with the panes to
  // the new rate (copied after it, they would stay at the old positions).
  rx::CopyRanges(source, made, 0, source->pi_Length);
  (void)rx::CopyMarkers(source, made, 0, source->pi_Length, 0, 0, -1.0);
  // Every marker is copied as a new one, so a shortfall is the pool
  // running out: the user learns the converted project lacks some.
  if (made->pi_MarkerCount[0] + made->pi_MarkerCount[1] < MarkersBefore(source, source->pi_Length)) {
    // Only a notice; the conversion still counts as done and the project is returned.
    rx::ShowMessageText("Not enough memory for the markers of the converted project!", 0);
  }
  rx::AdjustViewsForEdit(made, newLength, 0, 0, rx::kViewEditScale, ratio, 0, 1);
  SetRate(made, rate);
  if (const auto& caption = GetResampleViewHooks().updateCaption) caption(made);
  // Reached only when the run was not stopped, so an aborted conversion leaves the remembered
  // settings alone.
  RememberResampleSettings();
  return made;
}

}  // namespace

// Input and output are counted apart: blocks of 512 frames go in, whatever the converter yields
// comes out, and the loop ends once outFrames are written.
bool PolyphaseResampleTrack(SampleInfo* srcL, SampleInfo* srcR, SampleInfo* dstL, SampleInfo* dstR, int64_t inStart,
                  int64_t inFrames, int64_t outFrames, int sourceRate, int targetRate, int taps) {
  const bool interleaved = srcL->si_Channels == 2;
  const int ch = (interleaved || srcR) ? 2 : 1;
  // A copy, so that the rates and taps set for this track leave the program-wide state as it is.
  PolyphaseState s = ProgramPolyphaseState();
  PolyphaseBuffers b;
  s.sourceRate = sourceRate;
  s.targetRate = targetRate;
  s.tapsPerPhase = taps;
  b.inputBlockFrames = kBlockFrames;
  std::unique_ptr<CRateConverter> fallback;
  std::vector<float> fallbackOut;
  // Source over target, the inverse of the ratio the project functions use: 44100 to 48000 gives
  // 0.91875 here.
  const float ratio = static_cast<float>(static_cast<double>(sourceRate) / targetRate);
  // Init can fail for two reasons, told apart by asking whether the rate pair is supported: if it
  // is, the run gives up; if not, CRateConverter takes over.
  if (!PolyphaseInit(s, b, false)) {
    if (PolyphaseRatesSupported(sourceRate, targetRate)) return false;  // out of memory
    // The second argument is true when just one of the rates reaches 88000: 96000 to 44100 gives
    // true, 44100 to 48000 false.
    fallback = std::make_unique<CRateConverter>(true, (sourceRate >= 88000) != (targetRate >= 88000));
    fallback->Reserve(kBlockFrames, ratio);
    // Room for one block's output plus 32 spare frames: at ratio 0.91875, 512 / 0.91875 + 32 makes
    // 589 frames, times the channels.
    fallbackOut.resize(static_cast<size_t>(kBlockFrames / ratio + 32) * ch);
  }
  // Cursor positions count samples, so a start at frame 1000 of an interleaved track is sample
  // 2000.
  const int mul = interleaved ? 2 : 1;
  auto open = [](SampleInfo* si, int64_t at, bool write) {
    return si ? rx::CreateVPointerAuto(si, std::max<int64_t>(at, 0), write ? rx::kCursorWrite : 0, __FILE__,
                                       __LINE__, 1)
              : nullptr;
  };
  // Frees its cursor on every way out of the function, the early return below included; an absent
  // right track leaves it null.
  struct Closer {
    rx::VPointer* vp;
    ~Closer() {
      if (vp) rx::FreeVPointer(vp, __FILE__, __LINE__);
    }
  };
  Closer inL{open(srcL, inStart * mul, false)}, inR{open(srcR, inStart, false)};
  Closer outL{open(dstL, 0, true)}, outR{open(dstR, 0, true)};
  if (!inL.vp || !outL.vp || (srcR && (!inR.vp || !outR.vp))) {
    PolyphaseFree(s, b);
    return false;
  }
  // Output frames still to be thrown away, so that the first frame written matches the first input
  // frame and not the filter's run-in.
  int64_t skip = fallback ? std::llround(fallback->DelayFrames(ratio)) : PolyphaseDelay(s);
  std::vector<float> in(static_cast<size_t>(kBlockFrames) * ch);
  // Rounded up: 1000 frames make 2 blocks. Used for the progress display only.
  const int64_t blocks = (inFrames + kBlockFrames - 1) / kBlockFrames;
  StartResampleProgress(inL.vp, 0, std::max<int64_t>(blocks, 1), 0, 0);
  int64_t read = 0, written = 0;
  // Zeros fed after the input push the filter's tail out; this limit ends the loop should the
  // output still fall short. With 1000 frames and 32 taps it is 3080, so at most 7 blocks (3584
  // frames) are fed.
  const int64_t feedLimit = inFrames + taps + 4 * kBlockFrames;
  while (written < outFrames && read < feedLimit && !Aborted()) {
    for (int i = 0; i < kBlockFrames; ++i, ++read) {
      const bool inside = read < inFrames;
      for (int c = 0; c < ch; ++c) {
        // An interleaved track serves both channels from one cursor, whose successive reads give
        // left, then right; a mono pair has a cursor for each side.
        rx::VPointer* vp = (c == 1 && srcR) ? inR.vp : inL.vp;
        in[static_cast<size_t>(i) * ch + c] = inside ? rx::ReadVPointerSample16(vp) : 0.0f;
      }
    }
    const float* out;
    int64_t produced;
    if (fallback) {
      produced = fallback->Process(in.data(), fallbackOut.data(), kBlockFrames,
                                   static_cast<int>(fallbackOut.size() / ch), ch == 1, ratio);
      out = fallbackOut.data();
    } else {
      PolyphaseProcess(s, b, kBlockFrames, in.data(), nullptr, ch == 1);
      // The count varies from block to block, so it is taken anew after each call.
      produced = s.outputCount;
      out = b.floatOutput.get();
    }
    // The delay may span several blocks: with 700 to skip and 512 produced, this block is dropped
    // whole and 188 frames of the next.
    const int64_t drop = std::min(skip, produced);
    skip -= drop;
    for (int64_t k = drop; k < produced && written < outFrames; ++k, ++written) {
      for (int c = 0; c < ch; ++c) {
        rx::VPointer* vp = (c == 1 && srcR) ? outR.vp : outL.vp;
        rx::WriteVPointerSample16(vp, out[k * ch + c]);
      }
    }
    rx::SetProgress(read / kBlockFrames, false);
  }
  rx::EndProgress();
  PolyphaseFree(s, b);
  return true;
}

// One instance, built on first use and shared by all callers: what one conversion stores here, the
// next one reads.
PolyphaseState& ProgramPolyphaseState() {
  static PolyphaseState state;
  return state;
}

ResampleViewHooks& GetResampleViewHooks() {
  static ResampleViewHooks hooks;
  return hooks;
}

// The field is set even when no hook is installed; a null project is ignored.
void SetViewOptionSet(ProjektInfo* project, int set) {
  if (!project) return;
  project->pi_ViewOptionSet = set;
  if (const auto& hook = GetResampleViewHooks().setViewOptionSet) hook(project, set);
}

ProjektInfo* PolyphaseResampleToNewProjekt(ProjektInfo* project, double ratio, const std::string& name,
                                           const std::string& folder, int mode, int taps, int bitsOverride,
                                           int requestFlag) {
  // Written as a negation so that NaN is refused too; `ratio <= 0.0` would let it through.
  if (!project || !(ratio > 0.0)) return nullptr;
  const PolyphaseState& program = ProgramPolyphaseState();
  // The samples are converted by the two rates, while `ratio` only sets the length and the view
  // scale. The caller must keep them in step: ratio = targetRate / the project's rate.
  const int targetRate = program.targetRate;
  // The same rate makes no copy (nothing is created for it).
  if (project->pi_Rate == targetRate) return nullptr;
  // Pairs without an exact ratio go through CRateConverter, which cannot
  // raise a rate more than a hundredfold: the copy would be silence.
  if (!PolyphaseRatesSupported(project->pi_Rate, targetRate) &&
      !(static_cast<float>(static_cast<double>(project->pi_Rate) / targetRate) > 0.01f))
    return nullptr;
  const int64_t inFrames = GetProcessingLength(project);
  // Truncated: 1001 frames at ratio 0.5 give 500. A result of 0 ends the call before a project is
  // made.
  const int64_t newLength = static_cast<int64_t>(static_cast<double>(inFrames) * ratio);
  if (inFrames <= 0 || newLength <= 0) return nullptr;
  ProjektInfo* made = OpenNewProject(project, newLength, bitsOverride, name, folder, requestFlag);
  if (!made) return nullptr;
  TakeOverViews(project, made);
  const int64_t inStart = project->pi_RangeInfo.ri_Left;
  bool done = AddMissingTracks(project, made, newLength);
  // Every track: an interleaved one as one stream, two mono ones as a pair,
  // a mono one left over alone.
  for (int n = 0; done && !Aborted();) {
    SampleInfo* l = Track(project, n);
    if (!l) break;
    // Tracks of mono, mono, stereo, mono run as (0,1), (2), (3). A mono track followed by a stereo
    // one runs alone, since a pair needs two mono tracks.
    SampleInfo* r = l->si_Channels != 2 ? Track(project, n + 1) : nullptr;
    if (r && r->si_Channels == 2) r = nullptr;
    SampleInfo* ml = Track(made, n);
    SampleInfo* mr = r ? Track(made, n + 1) : nullptr;
    done = ml && (!r || mr) &&
           PolyphaseResampleTrack(l, r, ml, mr, inStart, inFrames, newLength, project->pi_Rate, targetRate, taps);
    CopyPanes(l, ml);
    CopyPanes(r, mr);
    n += r ? 2 : 1;
  }
  // Only a failure is closed here. An abort goes on to Finish, which does the closing, so `made`
  // is closed once either way.
  if (!done && !Aborted()) {
    rx::CloseProjektAndFiles(made);
    return nullptr;
  }
  return Finish(project, made, ratio, newLength, mode == 0 ? targetRate : project->pi_Rate);
}

ProjektInfo* ConvertSampleRateToNewProjekt(ProjektInfo* project, const std::string& name, const std::string& folder,
                                           int64_t left, int64_t right, int targetRate, int quality, int bitsOverride,
                                           int requestFlag) {
  if (!project || project->pi_Rate <= 0) return nullptr;
  PolyphaseState& s = ProgramPolyphaseState();
  // These settings stay in the program-wide state after the call, even when it returns null.
  s.sourceRate = project->pi_Rate;
  s.targetRate = std::clamp(targetRate, 1000, 192000);
  s.quality = std::clamp(quality, 1, 5);
  s.tapsPerPhase = PolyphaseTapsForQuality(s.quality);
  // Computed from the limited rate, so ratio and targetRate agree: a request for 500 Hz runs at
  // 1000 with the ratio for 1000.
  s.ratio = static_cast<double>(s.targetRate) / project->pi_Rate;
  ResampleRatio = s.ratio;
  // The polyphase function takes its input from the project's marked range, so the range is
  // swapped for left..right during the call and put back afterwards, whatever the outcome.
  const rx::RangeInfo saved = project->pi_RangeInfo;
  project->pi_RangeInfo.ri_Left = left;
  project->pi_RangeInfo.ri_Right = right;
  ProjektInfo* made =
      PolyphaseResampleToNewProjekt(project, s.ratio, name, folder, 0, s.tapsPerPhase, bitsOverride, requestFlag);
  project->pi_RangeInfo = saved;
  return made;
}

ProjektInfo* ResampleToNewProjekt(ProjektInfo* project, double ratio, const std::string& name,
                                  const std::string& folder, int mode, int taps, int requestFlag) {
  if (!project || !(ratio > 0.0)) return nullptr;
  const int64_t newLength = static_cast<int64_t>(static_cast<double>(project->pi_Length) * ratio);
  if (newLength <= 0) return nullptr;
  ProjektInfo* made = OpenNewProject(project, newLength, 0, name, folder, requestFlag);
  if (!made) return nullptr;
  TakeOverViews(project, made);
  for (int n = 0;; ++n) {
    SampleInfo* from = Track(project, n);
    SampleInfo* to = Track(made, n);
    if (!from || !to || Aborted()) break;
    // si_Size counts samples; an interleaved track has half as many frames.
    const int64_t frames = from->si_Size / (from->si_Channels == 2 ? 2 : 1);
    auto sinc = [&](int t) {
      // A ratio of exactly 1 goes to the down loop, whose domain is x <= 1.
      if (ratio > 1.0) {
        ResampleSincUp(from, to, 0, frames, 0, 0, 0, ratio, t);
      } else {
        ResampleSincDown(from, to, 0, frames, 0, 0, 0, ratio, t);
      }
    };
    // 4-byte samples have no plain linear loop here, so they use the sinc loop with at least one
    // tap, which is pure linear interpolation.
    if (from->si_Width == 4) {
      sinc(taps > 0 ? taps : 1);
    } else if (taps > 0) {
      sinc(taps);
    } else if (from->si_Width == 1) {
      ResampleLinear8(from, to, 0, 0, ratio);
    } else {
      ResampleLinear16Range(from, to, 0, frames, 0, 0, 0, ratio);
    }
    CopyPanes(from, to);
  }
  // With mode 0 the rate comes from the program-wide state, not from `ratio`, so the target rate
  // must have been stored there beforehand.
  const int rate = mode == 0 ? ProgramPolyphaseState().targetRate : project->pi_Rate;
  return Finish(project, made, ratio, newLength, rate);
}

ProjektInfo* ResampleToNewProjektDSP4(ProjektInfo* project, double ratio, const std::string& name, int mode) {
  if (!project || !(ratio > 0.0) || mode < 0 || mode > 3) return nullptr;
  const int64_t length = project->pi_Length;
  const int64_t newLength = static_cast<int64_t>(static_cast<double>(length) * ratio);
  if (length <= 0 || newLength <= 0) return nullptr;
  ProjektInfo* made = OpenNewProject(project, newLength, 0, name, project->pi_Folder, 1);
  if (!made) return nullptr;
  TakeOverViews(project, made);
  bool ok = AddMissingTracks(project, made, newLength);
  const int32_t quality = std::clamp(Dspc4BlockSize, 1, 5);
  for (int n = 0; ok && !Aborted(); ++n) {
    SampleInfo* from = Track(project, n);
    SampleInfo* to = Track(made, n);
    if (!from) break;
    // Unlike a missing source track, which just ends the loop, a missing destination fails the
    // whole conversion.
    if (!to) {
      ok = false;
      break;
    }
    const bool interleaved = from->si_Channels == 2;
    const int64_t frames = from->si_Size / (interleaved ? 2 : 1);
    if (mode <= 1) {
      if (from->si_Width == 1) {
        ResampleLinear8(from, to, 0, 0, ratio);
      } else if (from->si_Width == 2) {
        ResampleLinear16Range(from, to, 0, frames, 0, 0, 0, ratio);
      } else if (ratio > 1.0) {
        ResampleSincUp(from, to, 0, frames, 0, 0, 0, ratio, 1);
      } else {
        ResampleSincDown(from, to, 0, frames, 0, 0, 0, ratio, 1);
      }
    } else if (from->si_Width == 1) {
      SpliceStretch8(from, to, 0, 0, ratio);
    } else {
      const int step = interleaved ? 2 : 1;
      // One call per channel: an interleaved track is stepped by 2 samples, from offset 0 and then
      // 1. The second channel is not tried when the first fails.
      ok = DSPC4TimeStretch(from, to, 0, 0, frames, 0, 0, ratio, project->pi_Rate, 0, quality, step, 0) != 0 &&
           (!interleaved ||
            DSPC4TimeStretch(from, to, 0, 0, frames, 0, 0, ratio, project->pi_Rate, 0, quality, step, 1) != 0);
    }
    CopyPanes(from, to);
  }
  if (!ok || Aborted()) {
    rx::CloseProjektAndFiles(made);
    return nullptr;
  }
  if (mode == 2) {
    // The stretch keeps the pitch; resampled back to the source's length
    // at the source's rate it is the shifted material. The stretched step
    // in between is not kept.
    if (!Finish(project, made, ratio, newLength, project->pi_Rate)) return nullptr;
    // At ratio 1.25, 1000 frames were stretched to 1250; 1 / 1.25 = 0.8 brings them back to 1000.
    // Mode 1 keeps the rate and never comes back to this branch. `made` is the source of this
    // pass, so it is closed only afterwards, even when the pass returned null.
    ProjektInfo* shifted = ResampleToNewProjektDSP4(made, 1.0 / ratio, "PITCHSHF", 1);
    rx::CloseProjektAndFiles(made);
    return shifted;
  }
  // Mode 0 scales the rate by the same ratio as the length, so the duration stays: 44100 at 0.5
  // becomes 22050. Fractions are cut off.
  const int rate = mode == 0 ? static_cast<int>(project->pi_Rate * ratio) : project->pi_Rate;
  return Finish(project, made, ratio, newLength, rate);
}

std::string ResampledCopyName(const ProjektInfo* project, int targetRate, bool exact) {
  std::string base = project ? project->pi_Name : "";
  std::string ext;
  // Splits at the last dot, so "a.b.wav" keeps "a.b" as its base; a name without a dot has no
  // extension.
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) {
    ext = base.substr(dot);
    base.resize(dot);
  }
  // A scrambled sample's copy is stored scrambled too, under the extension
  // of such files.
  if (project && rx::GetProjektScrambleKey(project) != 0) ext = ".IMR";
  char suffix[32];
  if (exact) {
    std::snprintf(suffix, sizeof suffix, "#%dHz", targetRate);
  } else {
    // Whole kHz, cut off and padded to two digits: "kick.wav" at 22050 becomes "kick#22kHz.wav",
    // at 8000 "kick#08kHz.wav". Rates such as 22050 and 22000 share a name, which the exact form
    // keeps apart.
    std::snprintf(suffix, sizeof suffix, "#%02dkHz", targetRate / 1000);
  }
  return base + suffix + ext;
}

// Also null when the source already has the target rate, since the conversion then makes no
// project.
ProjektInfo* CreateResampledSampleCopy(ProjektInfo* project, int targetRate, const std::string& name) {
  if (!project || targetRate <= 0) return nullptr;
  ProjektInfo* made =
      ConvertSampleRateToNewProjekt(project, name.empty() ? ResampledCopyName(project, targetRate) : name,
                                    project->pi_Folder, 0, project->pi_Length, targetRate, 3, 0, 0);
  if (!made) return nullptr;
  // A key of its own: two files never share one.
  if (rx::GetProjektScrambleKey(project) != 0) rx::SetProjektScrambleKey(made, rx::NewScrambleKey());
  // A copy in memory is written at once, so that the next request for this
  // rate finds it next to the source.
  const SampleInfo* first = Track(made, 0);
  // Comes after the key is set, so the file is written with the copy's own key in place.
  if (first && (first->si_Flags & rx::kSiRam)) rx::projectfile::SaveProjektFile(made, false);
  return made;
}
