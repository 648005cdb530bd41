/*
 * Folds a range of a project with an impulse response, one channel pass at a time, and writes the
 * result to a destination project or back in place. ApplyConvolution settles the defaults, pairs
 * the channels, allocates a single convolver and runs the passes through it. Each pass loads its
 * own response channel, clears the overlap and then streams the range block by block between a
 * read cursor and a write cursor. Gain and dry share come from the shared settings, and the peak
 * levels are rebuilt once at the end.
 */
#include "effects/convolution/convolution_range.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/convolution/channel_pairs.h"
#include "effects/convolution/convolution_settings.h"
#include "effects/convolution/fft_convolver.h"
#include "engine/core/failure.h"
#include "engine/core/lists.h"
#include "engine/edit/arr_hooks.h"
#include "engine/edit/fx_engine.h"
#include "engine/edit/fx_kinds.h"
#include "engine/project/overview.h"
#include "engine/services/strings.h"
#include "engine/storage/cursor.h"
#include "engine/storage/vpointer_holder.h"
#include "effects/convolution/stream_values.h"
#include "engine/storage/progress.h"

namespace rx::conv {

namespace {

using Cursor = VPointerHolder;

}  // namespace

namespace {

// One channel through a convolver made for the taps (and the dry share):
// the passes of a range share one, so that its transforms are planned and
// its buffers made once.
int ConvolveChannelWith(FftConvolver& conv, SampleInfo* stream, SampleInfo* writeStream, SampleInfo* responseStream,
                        int64_t startFrame, int64_t frames, int64_t writeFrame, int64_t taps, int responseStride,
                        int streamStride, int responseOffset, int streamOffset, int gainDb, int drySharePercent) {
  // The convolver must already be allocated for at least this many taps, since SetResponse drops
  // what goes beyond its own count.
  if (!stream || !writeStream || !responseStream || frames <= 0 || taps <= 0) return 0;
  taps = std::min(taps, kMaxConvolutionTaps);
  // Decibels to an amplitude factor: -10 dB gives about 0.316, 20 dB gives 10.
  const float g = std::pow(10.0f, static_cast<float>(gainDb) * 0.05f);
  const float dry = static_cast<float>(drySharePercent) * 0.01f;
  const int64_t n = conv.InputLength();
  {
    // The inner scope ends the response's cursor and its tap buffer before the stream's cursors
    // are opened.
    Cursor r(responseStream, responseOffset, 0);
    if (!r.vp) return 0;
    std::vector<float> h(static_cast<size_t>(taps));
    const float scale = ScaleOf(responseStream) * g;
    for (float& v : h) v = Read(r.vp, responseStride) * scale;
    conv.SetResponse(h.data(), taps);
  }
  Cursor in(stream, startFrame * streamStride + streamOffset, 0);
  Cursor out(writeStream, writeFrame * streamStride + streamOffset, kCursorWrite);
  if (!in.vp || !out.vp) return 0;
  const float inScale = ScaleOf(stream), outScale = 1.0f / ScaleOf(writeStream);
  // The convolver still holds the tail of the previous pass; without this it would be added to the
  // start of this channel.
  conv.Restart();
  for (int64_t done = 0; done < frames && !Stopped();) {
    // The last block is usually shorter. With n = 12 and 30 frames the blocks are 12, 12 and 6.
    const int64_t count = std::min(n, frames - done);
    float* x = conv.In();
    // The whole block is read before any of it is written, so a run in place onto the same frames
    // never reads its own output.
    for (int64_t i = 0; i < count; ++i) x[i] = Read(in.vp, streamStride) * inScale;
    conv.Block(count, dry);
    const float* y = conv.Out();
    for (int64_t i = 0; i < count; ++i) {
      Write(out.vp, streamStride, y[i] * outScale);
    }
    if (CursorStopped(out.vp)) return 0;
    done += count;
  }
  return 1;
}

}  // namespace

// Runs a single channel with a convolver of its own, for callers that have no range of passes to
// share one.
int ConvolveSampleChannel(SampleInfo* stream, SampleInfo* writeStream, SampleInfo* responseStream, int64_t startFrame,
                          int64_t frames, int64_t writeFrame, int64_t taps, int pass, int passes, int responseStride,
                          int streamStride, int responseOffset, int streamOffset, int gainDb, int drySharePercent) {
  (void)pass;
  (void)passes;
  // Checked here as well, so that no transform is planned for a call that has nothing to do.
  if (!stream || !writeStream || !responseStream || frames <= 0 || taps <= 0) return 0;
  FftConvolver conv;
  // The dry copy costs a buffer and a copy per block, so it is kept only when a dry share will be
  // added.
  if (!conv.Allocate(std::min(taps, kMaxConvolutionTaps), drySharePercent != 0)) return 0;
  return ConvolveChannelWith(conv, stream, writeStream, responseStream, startFrame, frames, writeFrame, taps,
                             responseStride, streamStride, responseOffset, streamOffset, gainDb, drySharePercent);
}

int ApplyConvolution(ProjektInfo* project, ProjektInfo* response, int64_t start, int64_t end,
                     ProjektInfo* destination, int64_t write) {
  if (!project || !response || end <= start) return 0;
  // Without a destination the run is in place, and a negative write position means the start of
  // the range.
  if (!destination) destination = project;
  if (write < 0) write = start;
  // Pairing comes before the messages below, so projects that do not pair return without one.
  const std::vector<ChannelPass> passes = PairChannels(project, response, destination);
  if (passes.empty()) return 0;

  const int64_t frames = end - start;
  // The first pass's response sets the tap count for every pass, which lets them share one
  // convolver.
  int64_t taps = TrackFrames(passes[0].response);
  if (taps <= 0) return 0;
  if (taps > kMaxConvolutionTaps) {
    const std::string text = "The impulse response is longer than " + std::to_string(kMaxConvolutionTaps) +
                             " samples: only its first " + std::to_string(kMaxConvolutionTaps) + " are used.";
    (void)ShowMessageText(LoadResString(kResponseCutTextId, text.c_str()), 0);
    taps = kMaxConvolutionTaps;
  }
  // Memory is checked before anything is written, so that a run that cannot
  // be done leaves the range (and the undo) as they were; the convolver made
  // for the check runs every pass.
  const ConvolutionSettings& s = GetConvolutionSettings();
  FftConvolver conv;
  if (!conv.Allocate(taps, s.dryShare != 0)) {
    const std::string text = "Not enough memory to fold with an impulse response of " + std::to_string(taps) +
                             " samples. Nothing was changed.";
    (void)ShowMessageText(LoadResString(kConvolutionNoMemoryTextId, text.c_str()), 0);
    return 0;
  }
  for (size_t i = 0; i < passes.size(); ++i) {
    const ChannelPass& p = passes[i];
    // SetResponse replaces the previous pass's response, so nothing has to be allocated again
    // between channels.
    if (!ConvolveChannelWith(conv, p.stream, p.writeStream, p.response, start, frames, write, taps, p.responseStride,
                             p.streamStride, p.responseOffset, p.streamOffset, s.gain, s.dryShare))
      return 0;
    // A stop by the user leaves the loop but not the function: the blocks already written still
    // need their peak levels and a redraw.
    if (Stopped()) break;
  }
  // Puts the room values back to their initial 100, 100, 100, 0, 0 after a run.
  std::fill(std::begin(GetConvolutionSettings().room), std::end(GetConvolutionSettings().room), 100);
  GetConvolutionSettings().room[3] = GetConvolutionSettings().room[4] = 0;
  BuildUpperPeakLevels(destination, 0, 0, 1);
  RedrawArrangement(destination);
  return 1;
}

void InstallConvolutionProcessor() {
  (void)SetFxProcessor(kFxConvolution, [](const FxRunArgs& a) {
    // A null dialog object needs no check here, as ApplyConvolution returns 0 for a null response.
    auto* response = static_cast<ProjektInfo*>(a.dialogObject);
    return ApplyConvolution(a.source, response, a.start, a.end, a.destination, a.write);
  });
}

}  // namespace rx::conv
