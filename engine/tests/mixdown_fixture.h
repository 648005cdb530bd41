#pragma once
// A test that bounces arrangements into files the way the export command
// does: a scratch export folder of its own (named by the test and the
// process, for test binaries that run side by side), the transport, play
// speed, mixdown and dither settings at their defaults, the float engine,
// and the output units closed again afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/tests/project_test_util.h"

namespace rx::projecttest {

class MixdownFileTest : public ProjectTest {
 protected:
  explicit MixdownFileTest(const char* folderStem) : stem_(folderStem) {}
  void SetUp() override {
    ProjectTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() / (stem_ + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ResetPlaySpeedControl();
    GetTransportSettings() = TransportSettings{};
    GetMixdownSettings() = MixdownSettings{};
    GetMixdownSettings().exportFolder = folder_.string() + "/";
    SetEngineSampleFormat(kEngineFloat);
    Playback().abortRequest = 0;
    // A test before this one may leave dither on (the output recording's
    // does): its noise would keep a silent tail from ending the render.
    SetDitherSettings(DitherSettings{});
    std::memset(DitherNoiseTable, 0, sizeof DitherNoiseTable);
  }
  void TearDown() override {
    ResetAllAudioOutUnits(nullptr);
    CloseAllAudioOutUnits();
    GetMixdownSettings() = MixdownSettings{};
    GetTransportSettings() = TransportSettings{};
    SetEngineSampleFormat(kEngineFloat);
    ProjectTest::TearDown();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path folder_;

 private:
  std::string stem_;
};

}  // namespace rx::projecttest
