#pragma once
// The program-wide equaliser block of the parametric and graphic equaliser
// dialogs: the preview plays a project through it block by block (play
// modes 3 and 5), the destructive run (kinds 2 and 3) takes the marked
// range of every channel through it.
//
// The dialogs fill the block under the PlayLock; the preview fill runs on
// the playback thread and allocates nothing; the destructive run is on the
// user-interface thread.
#include <cstdint>

#include "engine/core/records.h"
#include "platform/dsp/eq_design.h"

namespace rx {
struct AudioOutUnit;
}

namespace rx::eq {

struct SharedEqState {
  // Unity volume until a dialog designs the block: a run without a dialog
  // passes the range as it is.
  SharedEqState() { block.volume = 1.0f; }
  rx::dsp::EqDesignBlock block{};
  bool bypass = false;        // the preview passes its input unchanged (volume ignored)
  bool pendingReset = false;  // a band changed its type: the histories start again
  // The largest input and output magnitudes (full scale 1) of the preview
  // blocks since the dialog last took them. The playback thread raises
  // them, the dialog takes them; both through TakePreviewPeaks' atomics.
  float inputPeak = 0.0f, outputPeak = 0.0f;
};
SharedEqState& GetSharedEq();
// User-interface thread: the preview's peaks since the last call, in dB
// (-100 for none), and both set back.
void TakePreviewPeaks(float* inputDb, float* outputDb);

inline constexpr int kParametricPreviewMode = 3;
inline constexpr int kGraphicPreviewMode = 5;
inline constexpr int kFilteringTextId = 21313;

// One channel stream of the source (values start..end, interleaved as the
// stream is) through the block: into the 16-bit `play` buffer of
// `playSamples` values (a preview: clipped to -32767..32767) or, without
// one, into the destination stream from dstStart (dithered, unclipped for
// float). `reset` clears every section's history first. The number of
// values done (fewer when the user stopped it; what was written stays).
int64_t ProcessSharedEq(SampleInfo* source, SampleInfo* destination, int64_t start, int64_t end, int64_t dstStart,
                        int16_t* play, int64_t playSamples, int reset);

// Playback thread: the preview unit's block from its position, the
// histories running on from the previous block. Exactly `bytes` are
// written (silence after the project's end).
int PreviewEqBlock(rx::AudioOutUnit* unit, uint8_t* block, int bytes);

// [start, end) frames of every channel of the source into the destination
// from dstStart. 1 done (also when stopped), 0 when the destination may not
// be changed.
int ApplySharedEqToProject(ProjektInfo* source, ProjektInfo* destination, int64_t start, int64_t end,
                           int64_t dstStart);

// Kinds 2 and 3 run ApplySharedEqToProject; play modes 3 and 5 fill with
// PreviewEqBlock.
void InstallSharedEqRuns();

}  // namespace rx::eq
