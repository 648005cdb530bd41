#pragma once
// The colour-coded waveform data of the arrangement view as the sample
// cursors feed it. The view does not keep colour data yet, so the
// accumulator takes nothing and reports itself off.
#include <cstdint>

namespace rx {

struct SampleInfo;

// True when the colour waveform display is on (settings "ObjectDef1" or
// "ObjectDef2" bit 0x10000000) and the view keeps colour data.
bool IsColourWaveformOn();
void StartSampleColourData(SampleInfo* sample);
void FinishSampleColourData(SampleInfo* sample);
// Values of a block (width 1, 2 or 4 bytes) for a sample range.
void AccumulateColourWaveform(SampleInfo* sample, int64_t first, int64_t count, const void* data,
                              int width);
void DiscardSampleColourData(SampleInfo* sample);

}  // namespace rx
