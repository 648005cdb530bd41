#pragma once
// The mixer's view of an arrangement as the arrangement file keeps it: 18
// little-endian 32-bit words (flags, first strip, visible strips + 1,
// master flag + 1, the window's mode word, the layout's mixer height, the
// vertical scale as a float and the frame's placement in 11 words). Pure;
// any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rx {

struct MixerViewState {
  uint32_t flags = 0;  // bit 0 valid
  int32_t first_strip = 0;
  int32_t visible_plus_one = 0;
  int32_t master_plus_one = 0;
  uint32_t mode = 0;
  int32_t mixer_height = 0;
  float scale_y = 1.0f;
  int32_t placement[11] = {};
};
inline constexpr size_t kMixerViewStateBytes = 18 * 4;

// False (nothing written) when fewer than 72 bytes are given.
[[nodiscard]] bool ReadMixerViewState(const uint8_t* bytes, size_t size, MixerViewState* state);
[[nodiscard]] std::vector<uint8_t> WriteMixerViewState(const MixerViewState& state);

}  // namespace rx
