#pragma once
// The offline declick pass of the automatic cleaning: the material run
// through the declick chain's processing at a fixed amount, and the
// residual (unprocessed minus declicked, 16-bit scale) handed to the click
// count. UI thread; takes one of the library's instances for each block.
#include <cstdint>
#include <functional>

#include "effects/restoration/auto_cleaning.h"

// `frames` reads interleaved frames of `channels` (1 or 2) channels,
// 16-bit scaled; it is asked for nothing past `length`.
ResidualBlockSource MakeDeclickResidualSource(std::function<bool(int64_t frame, int32_t frames, float* out)> frames,
                                              int channels, int64_t length, float amount = 0.3f);
