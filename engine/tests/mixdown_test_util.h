#pragma once
// A mixdown written by the function the export commands call, read back as
// the 16-bit samples of the file on disk, and the fixture of the tests that
// export: Interface thread; a file that does not read fails the test and
// gives no samples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/output/audio_exporter.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/tests/project_test_util.h"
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

// Exports into a folder of the test's own, from the settings a fresh start
// gives: no transport or speed left by another test, no dither noise, the
// float engine. The output units are closed and the settings put back after.
class MixdownExportTest : public ProjectTest {
 protected:
  // `stem` names the export folder (the process id is added).
  explicit MixdownExportTest(const char* stem)
      : folder_(std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid()))) {}

  void SetUp() override {
    ProjectTest::SetUp();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ResetPlaySpeedControl();
    GetTransportSettings() = TransportSettings{};
    GetMixdownSettings() = MixdownSettings{};
    GetMixdownSettings().exportFolder = folder_.string() + "/";
    formatBefore_ = EngineSampleFormat();
    SetEngineSampleFormat(kEngineFloat);
    Playback().abortRequest = 0;
    SetDitherSettings(DitherSettings{});
    std::memset(DitherNoiseTable, 0, sizeof DitherNoiseTable);
  }
  void TearDown() override {
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    GetMixdownSettings() = MixdownSettings{};
    GetTransportSettings() = TransportSettings{};
    // The engine the test found: a later test of the process meets it.
    SetEngineSampleFormat(formatBefore_);
    BeforeProjectsClose();
    ProjectTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  // What a test installed that the closing projects must no longer meet.
  virtual void BeforeProjectsClose() {}

  // The 16-bit stereo samples of the arrangement's mixdown into `name`: the
  // whole arrangement, or with range mode 0 or more that range.
  std::vector<int16_t> Export(ProjektInfo* a, const char* name, int rangeMode = -1) {
    return MixdownSamples16(a, (folder_ / name).string(), rangeMode);
  }
  static int Peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
  }

  std::filesystem::path folder_;
  int formatBefore_ = kEngineFloat;
};

}  // namespace rx::projecttest
