#pragma once
// A mixdown written by the function the export commands call, read back as
// the 16-bit samples of the file on disk. Interface thread; a file that
// does not read fails the test and gives no samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown.h"
#include "engine/project/projects.h"
#include "platform/audio/wave_file.h"
#include "platform/base/files.h"

namespace rx::projecttest {

// The whole arrangement, or with range mode 0 or more that range.
inline std::vector<int16_t> MixdownSamples16(ProjektInfo* a, const std::string& path, int rangeMode = -1) {
  const int whole = rangeMode < 0 ? 1 : 0;
  ProjektInfo* result = BouncingIntern(a, whole, 1, std::max(rangeMode, 0), 0, 0, path.c_str(), 1, nullptr,
                                       kAudioKindWave, nullptr, 0, 0, 0, -1);
  if (result != nullptr) CloseProjekt(result, 0);
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
  audio::WaveFileLayout layout;
  EXPECT_TRUE(audio::ParseWaveFileHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &layout));
  std::vector<int16_t> samples;
  if (layout.dataOffset + layout.dataBytes <= bytes.size()) {
    samples.resize(layout.dataBytes / 2);
    std::memcpy(samples.data(), bytes.data() + layout.dataOffset, samples.size() * 2);
  }
  return samples;
}

}  // namespace rx::projecttest
