#pragma once
// The built-in 4-band EQ of a track, the master and an object, run in place
// on a block of the mix: the bank in order, then the output gain. Blocks are
// interleaved frames of one or two channels; a one-channel block is read
// with a step (1, or 2 for one channel of a stereo block).
//
// Mixing thread (playback, user-interface or mixdown): no allocation, no
// lock. The 16-bit forms count their clamps in the clip counters.
#include <cstdint>

#include "engine/mixing/kernel_records.h"

namespace rx {

// The bank of n bands and their sections, then outputGainDb.
void ProcessChannelEqFloat(FilterSectionState* sections, const EqBand* bands, int n, float* block, int32_t frames,
                           int channels, float outputGainDb, int step);
void ProcessChannelEq16(FilterSectionState* sections, const EqBand* bands, int n, int16_t* block, int32_t frames,
                        int channels, float outputGainDb, int step);
// A track's or an object's EQ record (four bands and its output gain).
void ProcessTrackEqFloat(ChannelEq* eq, float* block, int32_t frames, int channels, int step);
void ProcessTrackEq16(ChannelEq* eq, int16_t* block, int32_t frames, int channels, int step);
// ProcessTrackEqFloat for a block every value of which the float cleaner
// has just passed (it is not cleaned again). True when the block leaves
// clean as well: no output gain scaled it after the bands.
[[nodiscard]] bool ProcessCleanTrackEqFloat(ChannelEq* eq, float* block, int32_t frames, int channels, int step);
// One track of a several-track EQ call: its record and its interleaved
// stereo block. cleanInput: as ProcessTrackEqFloat; false: as
// ProcessCleanTrackEqFloat, whose answer comes back in leavesClean.
struct EqLaneTrack {
  ChannelEq* eq = nullptr;
  float* block = nullptr;
  bool cleanInput = true;
  bool leavesClean = false;
};
// The stereo EQ of count tracks, frames frames each; every track gets the
// bits its own call would give it. Tracks whose bands run alike share the
// vector lanes.
void ProcessTrackEqFloatLanes(EqLaneTrack* tracks, int count, int32_t frames);
// The master EQ on an interleaved stereo block.
void ProcessMasterEqFloat(ChannelEq* eq, float* block, int32_t frames);
void ProcessMasterEq16(ChannelEq* eq, int16_t* block, int32_t frames);

// One section over a block (both channels of a stereo block; one channel
// with the step otherwise). Float forms flush history below 2^-31 and store
// output history only above 1e-30; 16-bit forms clamp, the peaking section
// rounding and counting per channel, the others truncating uncounted.
void LowShelfSection(FilterSectionState* s, float* block, int32_t frames, int channels, int step);
void LowShelfSection(FilterSectionState* s, int16_t* block, int32_t frames, int channels, int step);
void HighShelfSection(FilterSectionState* s, float* block, int32_t frames, int channels, int step);
void HighShelfSection(FilterSectionState* s, int16_t* block, int32_t frames, int channels, int step);
void PeakSection(FilterSectionState* s, float* block, int32_t frames, int channels, int step);
void PeakSection(FilterSectionState* s, int16_t* block, int32_t frames, int channels, int step);
void BiquadSection(FilterSectionState* s, float* block, int32_t frames, int channels, int step);
void BiquadSection(FilterSectionState* s, int16_t* block, int32_t frames, int channels, int step);

}  // namespace rx
