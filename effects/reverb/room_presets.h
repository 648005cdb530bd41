#pragma once
// The eight built-in rooms of the room reverb engine: the kind of tail
// network, the distances of the early reflections and tail delays (metres,
// heard at 333 m/s), the ranges the engine's parameters move in, the
// colour of the input and tail filters and the gains.
#include <cstdint>

namespace rx::reverb {

enum RoomNetworkKind : int32_t { ROOM_NETWORK_HALL = 0, ROOM_NETWORK_PLATE = 1, ROOM_NETWORK_SPRING = 2 };

struct RoomPreset {
  const char* name;
  int32_t kind;  // RoomNetworkKind
  float predelayMin, predelayMax;  // metres
  float sizeMin, sizeMax;
  float widthMin, widthMax;
  float allpassMin, allpassMax;
  float erDiffusionMin, erDiffusionMax;  // no diffusion stage when the maximum is 0
  float modulationMin, modulationMax;
  float lfoFrequency[2];  // Hz
  int32_t highCutType;    // 5 high shelf, 6 second-order low pass
  float highCutFrequency, highCutWidth, highCutGain[2];
  float lowShelfFrequency, lowShelfSlope, lowShelfGain[2];
  float highShelfFrequency, highShelfSlope, highShelfGain[2];
  float earlyGain;  // rooms and halls: the early reflections; plates and springs: twice the tail's
  float springDriveIn, springDriveOut;
  int32_t diffusionDelays[4];  // samples at 44100 Hz
  float tapMetres[2][8];       // left, right
  float tapGains[8];
  float outputCoefficients[8];
};

constexpr int kRoomPresetCount = 8;
// The longest distances and delays over all rooms: they size the lines.
constexpr float kLongestPredelayMetres = 40.0f;
constexpr float kLongestTapMetres[2] = {62.21f, 71.0f};
constexpr int32_t kLongestDiffusionDelay = 2179;

// The room of an index, held in 0..7 ("room A" below, "spring B" above).
const RoomPreset& RoomPresetAt(int index);

}  // namespace rx::reverb
