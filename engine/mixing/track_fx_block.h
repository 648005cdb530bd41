#pragma once
// One block of one track as the mix hands it to the track's effect slots.
#include <cstdint>

namespace rx {

struct ProjektInfo;
struct SampleInfo;
struct RubberBand;
class UnitTracks;

struct TrackFxBlock {
  ProjektInfo* project = nullptr;
  SampleInfo* track = nullptr;
  void* buffer = nullptr;       // interleaved in the engine format (16-bit or float)
  int32_t channels = 2;
  int32_t offset = 0;           // first frame of the block in buffer
  int32_t frames = 0;
  int64_t position = 0;         // project position of the first frame
  // The automation lanes the block brings with it (null: the track's own);
  // laneCount entries.
  RubberBand* const* lanes = nullptr;
  int32_t laneCount = 0;
  // 1 in reverse play: the slots that change the sound are skipped.
  int32_t bypass = 0;
  float gain = 1.0f;
  // The tracks the mixing unit mixes (null: every track); an aux bus outside
  // them is another unit's.
  const UnitTracks* unitTracks = nullptr;
  // A half of a linked pair shares the stereo track buffer with its partner,
  // each on its own side. Its slots run on a one-channel copy of that side
  // in sideScratch (room for 2 x frames floats, made with the unit's mix
  // buffers), where the slots that need a stereo block spread it.
  // side: 0 left, 1 right; -1 for a stereo track.
  float* sideScratch = nullptr;
  int32_t side = -1;
};

}  // namespace rx
