/*
 * Runs the effect steps of one playback object on a block of samples, in place, once for 16-bit
 * and once for float. An entry point tries PlayLock, the float one cleans the block, and then an
 * order string is walked byte by byte, sending 'F' to the plug-in step and 'K' to the placement
 * step. Placement reads pan, width and mode bits from the object and hands the arithmetic to small
 * kernels, which know nothing of objects and can be called alone. The only shared state is two
 * atomic host pointers, which have to be installed before the DirectX part of the plug-in step
 * does anything.
 */
#include "engine/mixing/object_placement.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "engine/core/locks.h"
#include "engine/core/records.h"
#include "engine/mixing/gain_kernels.h"
#include "engine/mixing/output_conversion.h"
#include "engine/playback/mix_kernels.h"
#include "engine/mixing/plugin_block.h"

namespace rx {

// 'H' matches no step in RunOrder, so with this order neither plug-ins nor placement run.
const uint8_t kObjectFirstOrder[] = {'H', kOrderEnd};
// Only 'K' and 'F' act here, in that order, so plug-ins receive the signal already placed.
const uint8_t kObjectSecondOrder[] = {'K', 0x04, 'E', 0x02, 'F', 'G', 'I', kOrderEnd};

namespace {

// Readers load each pointer once into a local and test that copy, so a host change between test
// and call cannot turn the call into a null one.
std::atomic<bool (*)(PlayListEntry*, void*, int32_t, bool)> g_runDirectX{nullptr};
std::atomic<void* (*)(int32_t)> g_scratch{nullptr};

// An order string is read until its end byte, 0, or this many bytes.
constexpr int kOrderMax = 64;

// The buffer must have room for 2 * frames samples, of which the first `frames` are filled.
template <class T>
void MonoToStereoInPlace(T* buffer, int32_t frames) {
  // Backwards, so that no mono sample is overwritten before it is read: with 3 frames, sample 2
  // goes to 4 and 5, then 1 to 2 and 3, then 0 to 0 and 1. Forwards, the first step would already
  // destroy sample 1.
  for (int32_t i = frames - 1; i >= 0; --i) buffer[2 * i] = buffer[2 * i + 1] = buffer[i];
}

// The 'F' step: the object's DirectX slot (a one-channel object is run as a
// stereo copy and keeps its left channel), then its plug-in slot table.
template <class T>
void RunObjectPlugins(PlayListEntry* object, T* block, int32_t frames, int channels) {
  constexpr bool kFloat = sizeof(T) == sizeof(float);
  if (object->ple_Flags1 & kObjectEffectsOff) return;
  const int32_t stereoBytes = frames * 2 * static_cast<int32_t>(sizeof(T));
  if (auto runDirectX = g_runDirectX.load()) {
    // Without scratch memory a one-channel object misses only its DirectX slot; the slot table
    // below still runs.
    if (channels == 1) {
      auto scratch = g_scratch.load();
      auto* copy = scratch ? static_cast<T*>(scratch(stereoBytes)) : nullptr;
      if (copy) {
        std::memcpy(copy, block, static_cast<size_t>(frames) * sizeof(T));
        MonoToStereoInPlace(copy, frames);
        // The slot worked on the copy, so when it reports false the block still holds its original
        // samples.
        if (runDirectX(object, copy, stereoBytes, kFloat)) {
          if constexpr (kFloat) {
            CleanFloatBlock(copy, 2 * frames, 1);
            ChannelMatrixFloat(block, copy, frames, 1);
          } else {
            ChannelMatrix16(block, copy, frames, 1);
          }
        }
      }
    } else if (runDirectX(object, block, stereoBytes, kFloat)) {
      if constexpr (kFloat) CleanFloatBlock(block, 2 * frames, 1);
    }
  }
  if (object->ple_PluginSlots != nullptr) {
    uint32_t flags = channels == 1 ? kPluginTableOneChannel : 0u;
    if (!kFloat) flags |= kPluginTable16Bit;
    (void)ProcessPluginSlotTable(object->ple_PluginSlots, block, frames, flags);
  }
}

// The modes exclude each other and are tested in a fixed order: balance, two-pan, separate gains,
// default. A channel swap comes before whichever applies, so pan and width act on the swapped
// sides.
void Place16(const PlayListEntry* o, int16_t* block, int32_t frames) {
  if (o->ple_Flags & kObjectSwapChannels) SwapChannels16(block, frames);
  const double x = o->ple_Pan / 32768.0;
  const double width = o->ple_Width;
  if (o->ple_Flags & kObjectBalanceMode) {
    StereoBalance16(block, frames, x);
    if (width != 0.0) StereoCrossFeed16(block, frames, static_cast<int32_t>(width * -32767.0), 2);
  } else if (o->ple_Flags & kObjectTwoPanMode) {
    // In this mode ple_Width is no width but the pan position of the right input.
    DualPan16(block, frames, x, width);
  } else if (o->ple_Flags1 & kObjectSeparateGains) {
    // Pan and width are gain offsets for left and right here, with 65536 for a factor of 1: pan
    // 16384 gives x = 0.5 and a left gain of 98304, or 1.5. The step of 2 keeps each call on one
    // channel.
    if (o->ple_Pan != 0) ApplyGain16(block, frames, static_cast<int32_t>((x + 1.0) * 65536.0), 2);
    if (width != 0.0) ApplyGain16(block + 1, frames, static_cast<int32_t>((width + 1.0) * 65536.0), 2);
  } else {
    if (width != 0.0) StereoCrossFeed16(block, frames, static_cast<int32_t>(width * -32767.0), 2);
    // Panning only lowers the opposite side: pan 16384 halves the left channel (32768) and leaves
    // the right as it is.
    if (o->ple_Pan > 0) ApplyGain16(block, frames, static_cast<int32_t>((1.0 - x) * 65536.0), 2);
    if (o->ple_Pan < 0) ApplyGain16(block + 1, frames, static_cast<int32_t>((x + 1.0) * 65536.0), 2);
  }
}

// Must choose modes exactly as Place16 does, or an object would sound different in the two
// engines; only the scales differ, such as -100 instead of -32767 for the cross-feed.
void PlaceFloat(const PlayListEntry* o, float* block, int32_t frames) {
  if (o->ple_Flags & kObjectSwapChannels) SwapChannelsFloat(block, frames);
  const double x = o->ple_Pan / 32768.0;
  const float width = o->ple_Width;
  if (o->ple_Flags & kObjectBalanceMode) {
    StereoBalanceFloat(block, frames, x);
    if (width != 0.0f) StereoCrossFeedFloat(block, frames, width * -100.0f, 2);
  } else if (o->ple_Flags & kObjectTwoPanMode) {
    DualPanFloat(block, frames, x, width);
  } else if (o->ple_Flags1 & kObjectSeparateGains) {
    if (o->ple_Pan != 0) ApplyGainFloat(block, frames, static_cast<float>(x + 1.0), 2);
    if (width != 0.0f) ApplyGainFloat(block + 1, frames, width + 1.0f, 2);
  } else {
    if (width != 0.0f) StereoCrossFeedFloat(block, frames, width * -100.0f, 2);
    if (o->ple_Pan > 0) ApplyGainFloat(block, frames, static_cast<float>(1.0 - x), 2);
    if (o->ple_Pan < 0) ApplyGainFloat(block + 1, frames, static_cast<float>(x + 1.0), 2);
  }
}

// A step runs as often as its byte occurs. One-channel blocks skip placement, whose kernels expect
// interleaved pairs.
template <class T, class Place>
void RunOrder(PlayListEntry* object, T* block, int32_t frames, int channels, const uint8_t* order, Place place,
              bool plugins) {
  for (int i = 0; i < kOrderMax && order[i] != 0 && order[i] != kOrderEnd; ++i) {
    if (order[i] == kOrderPlugins && plugins) RunObjectPlugins(object, block, frames, channels);
    if (order[i] == kOrderPlacement && channels == 2) place(object, block, frames);
  }
}

}  // namespace

void ProcessObjectFx16(PlayListEntry* object, int16_t* block, int32_t frames, int channels, const uint8_t* order) {
  if (!order || !object || !block || frames <= 0) return;
  // Tried only: while a chain edit holds it the plugins are passed by for
  // the block; the placement is the object's own and always runs.
  PlayLock lock(1, LockWait::kNever);
  // The lock object lives until the function returns, so a lock that was obtained covers the whole
  // order.
  RunOrder(object, block, frames, channels, order, Place16, lock.Held());
}

void ProcessObjectFxFloat(PlayListEntry* object, float* block, int32_t frames, int channels, const uint8_t* order,
                          int64_t) {
  if (!order || !object || !block || frames <= 0) return;
  PlayLock lock(1, LockWait::kNever);  // as above
  CleanFloatBlock(block, frames * channels, 1);
  RunOrder(object, block, frames, channels, order, PlaceFloat, lock.Held());
}

// ObjectFill uses this to leave an object without plug-in slots or filter graph untouched, so a
// new placement mode has to be reported here too.
bool ObjectPlacementActs(const PlayListEntry* o) {
  if (o == nullptr) return false;
  // Balance mode scales even a centred object (0.6 both ways), two-pan
  // mode mixes the channels; the separate-gains and the default mode do
  // nothing at pan and width 0.
  if ((o->ple_Flags & (kObjectSwapChannels | kObjectBalanceMode | kObjectTwoPanMode)) != 0) return true;
  return o->ple_Pan != 0 || o->ple_Width != 0.0f;
}

// Two straight lines meeting at 0.6: x = 0.5 gives 0.3 left and 0.8 right, and x = -0.5 the
// reverse.
double PlacementGainLeft(double x) { return x >= 0.0 ? 0.6 * (1.0 - x) : 0.6 - 0.4 * x; }
double PlacementGainRight(double x) { return x >= 0.0 ? 0.6 + 0.4 * x : 0.6 * (x + 1.0); }

void StereoBalance16(int16_t* block, int32_t frames, double x) {
  if (!block) return;
  // Gains are scaled by 32767 and shifted back by 15: the centre gives 19660, turning 10000 into
  // 5999. For x within [-1, 1] no gain exceeds 1, so the result needs no clamping.
  const int32_t b = static_cast<int32_t>(PlacementGainLeft(x) * 32767.0);
  const int32_t c = static_cast<int32_t>(PlacementGainRight(x) * 32767.0);
  for (int32_t i = 0; i < frames; ++i) {
    block[2 * i] = static_cast<int16_t>((b * block[2 * i]) >> 15);
    block[2 * i + 1] = static_cast<int16_t>((c * block[2 * i + 1]) >> 15);
  }
}

void StereoBalanceFloat(float* block, int32_t frames, double x) {
  if (!block) return;
  const float b = static_cast<float>(PlacementGainLeft(x)), c = static_cast<float>(PlacementGainRight(x));
  for (int32_t i = 0; i < frames; ++i) {
    block[2 * i] *= b;
    block[2 * i + 1] *= c;
  }
}

void DualPan16(int16_t* block, int32_t frames, double x, double y) {
  // These positions give gains of 1 and 0, the identity; returning early also spares full-scale
  // samples the rounding from 32767 to 32766.
  if (!block || (x == -1.0 && y == 1.0)) return;
  const int32_t lx = static_cast<int32_t>(PlacementGainLeft(x) * 32767.0);
  const int32_t ly = static_cast<int32_t>(PlacementGainLeft(y) * 32767.0);
  const int32_t rx = static_cast<int32_t>(PlacementGainRight(x) * 32767.0);
  const int32_t ry = static_cast<int32_t>(PlacementGainRight(y) * 32767.0);
  // Both inputs can land on one side: with x = y = -1, two full-scale samples add up to 65532 and
  // are held at 32767.
  auto sat = [](int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); };
  for (int32_t i = 0; i < frames; ++i) {
    // Both inputs are read first, because each output needs both and the first store replaces the
    // left one.
    const int32_t l = block[2 * i], r = block[2 * i + 1];
    block[2 * i] = sat(((lx * l) >> 15) + ((ly * r) >> 15));
    block[2 * i + 1] = sat(((rx * l) >> 15) + ((ry * r) >> 15));
  }
}

// Sums are not clamped here, so two loud inputs placed on one side may exceed 1.0.
void DualPanFloat(float* block, int32_t frames, double x, double y) {
  if (!block || (x == -1.0 && y == 1.0)) return;
  const float lx = static_cast<float>(PlacementGainLeft(x)), ly = static_cast<float>(PlacementGainLeft(y));
  const float rx = static_cast<float>(PlacementGainRight(x)), ry = static_cast<float>(PlacementGainRight(y));
  for (int32_t i = 0; i < frames; ++i) {
    const float l = block[2 * i], r = block[2 * i + 1];
    block[2 * i] = lx * l + ly * r;
    block[2 * i + 1] = rx * l + ry * r;
  }
}

void SwapChannels16(int16_t* block, int32_t frames) {
  for (int32_t i = 0; block && i < frames; ++i) std::swap(block[2 * i], block[2 * i + 1]);
}

void SwapChannelsFloat(float* block, int32_t frames) {
  for (int32_t i = 0; block && i < frames; ++i) std::swap(block[2 * i], block[2 * i + 1]);
}

// `index` and `count` are in samples, not frames, so on a stereo block a run covers both channels.
void InvertSamples(int16_t* block, int32_t index, int32_t count) {
  if (block && count > 0) InvertPhase16(block + index, count);
}

void InvertSamples(float* block, int32_t index, int32_t count) {
  if (block && count > 0) InvertFloat(block + index, count);
}

void InvertFloat(float* samples, int32_t count) {
  for (int32_t i = 0; samples && i < count; ++i) samples[i] = -samples[i];
}

void InvertFloatLeft(float* samples, int32_t frames) {
  // Touches indices 0, 2, 4 and so on up to 2 * frames - 2, so a pointer moved on by one still
  // ends inside the block.
  for (int32_t i = 0; samples && i < frames; ++i) samples[2 * i] = -samples[2 * i];
}

// A default-constructed host clears both pointers; the 'F' step then runs only the slot table.
void SetObjectPluginHost(const ObjectPluginHost& host) {
  g_runDirectX.store(host.runDirectX);
  g_scratch.store(host.scratch);
}

// Unlike the 'F' step, this neither tests kObjectEffectsOff nor takes PlayLock; both are left to
// the caller.
bool RunObjectDirectX(PlayListEntry* object, void* stereoBlock, int32_t bytes, bool isFloat) {
  auto run = g_runDirectX.load();
  return run != nullptr && run(object, stereoBlock, bytes, isFloat);
}

}  // namespace rx
