#pragma once
// An object's own processing after its samples were read: its plug-ins and
// its stereo placement (pan, width, balance or two independent pans,
// channel swap), in the order an effect order string gives.
//
// Mixing thread: no allocation. The plug-in step holds PlayLock, as the
// user-interface thread does when it changes an object's plug-ins.
#include <cstdint>

namespace rx {

struct PlayListEntry;

// Effect order bytes: 'F' plug-ins, 'K' placement, 200 ends the string,
// others are skipped. The first order runs right after reading (in the
// float engine only the cleaning runs); the second after the channel
// switches (placement, then plug-ins). Both end with 200.
inline constexpr uint8_t kOrderPlugins = 'F';
inline constexpr uint8_t kOrderPlacement = 'K';
inline constexpr uint8_t kOrderEnd = 200;
extern const uint8_t kObjectFirstOrder[];
extern const uint8_t kObjectSecondOrder[];

// Object flag-word bits (ple_Flags) and switch-word bits (ple_Flags1).
inline constexpr uint32_t kObjectSwapChannels = 0x40000;
inline constexpr uint32_t kObjectBalanceMode = 0x8000000;
inline constexpr uint32_t kObjectTwoPanMode = 0x10000000;
inline constexpr uint32_t kObjectEffectsOff = 0x100;
inline constexpr uint32_t kObjectSeparateGains = 0x2;
inline constexpr uint32_t kObjectEqOn = 0x400;

// Runs the order string on a block of the object (one or two interleaved
// channels). sourcePosition is where the block lies in the source.
void ProcessObjectFx16(PlayListEntry* object, int16_t* block, int32_t frames, int channels, const uint8_t* order);
void ProcessObjectFxFloat(PlayListEntry* object, float* block, int32_t frames, int channels, const uint8_t* order,
                          int64_t sourcePosition);

// True when the placement step changes a block of the object: a pan or
// width that is not neutral, or a swap, balance or two-pan mode. Any thread
// (reads the record only).
[[nodiscard]] bool ObjectPlacementActs(const PlayListEntry* object);

// The placement gains of a pan x in [-1, 1]: 0.6 at the centre, 1 and 0 at
// the ends.
[[nodiscard]] double PlacementGainLeft(double x);
[[nodiscard]] double PlacementGainRight(double x);

// Left x gL(x), right x gR(x).
void StereoBalance16(int16_t* block, int32_t frames, double x);
void StereoBalanceFloat(float* block, int32_t frames, double x);
// Left input placed at x, right input at y; nothing for x = -1 and y = 1.
void DualPan16(int16_t* block, int32_t frames, double x, double y);
void DualPanFloat(float* block, int32_t frames, double x, double y);
void SwapChannels16(int16_t* block, int32_t frames);
void SwapChannelsFloat(float* block, int32_t frames);
// Negates count consecutive samples from index (16-bit or float).
void InvertSamples(int16_t* block, int32_t index, int32_t count);
void InvertSamples(float* block, int32_t index, int32_t count);
void InvertFloat(float* samples, int32_t count);
// Negates the first sample of every frame (pass block + 1 for the right).
void InvertFloatLeft(float* samples, int32_t frames);

// The object's DirectX slot is run by the layer that has one (its plug-in
// slot table goes through ProcessPluginSlotTable); without it the 'F' step
// leaves the block as it is.
struct ObjectPluginHost {
  // Runs the object's first DirectX slot on a stereo block; false when the
  // object has none.
  bool (*runDirectX)(PlayListEntry* object, void* stereoBlock, int32_t bytes, bool isFloat) = nullptr;
  // Scratch of at least `bytes` for a one-channel object's stereo copy.
  void* (*scratch)(int32_t bytes) = nullptr;
};
void SetObjectPluginHost(const ObjectPluginHost& host);
// The installed host's runDirectX on the object's stereo block; false
// without a host.
bool RunObjectDirectX(PlayListEntry* object, void* stereoBlock, int32_t bytes, bool isFloat);

}  // namespace rx
