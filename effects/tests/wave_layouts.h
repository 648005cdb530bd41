#pragma once
// The fixtures of the range-run tests: a program base without windows
// (no dither, the run flag up, a scripted user bridge, a folder of its own),
// and wave projects in the three track layouts a range run meets, filled
// from a function of (channel, frame), with one channel read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/project/projects.h"
#include "engine/playback/dither.h"
#include "engine/storage/cursor.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "platform/testing/scratch_folder.h"

namespace rx::wavetest {

// Derived fixtures call SetUp and TearDown of this first and last.
class RangeRunTest : public ::testing::Test {
 protected:
  // `name` names the fixture's folder in the scratch folder.
  explicit RangeRunTest(const char* name)
      : folder_(rx::ScratchFolder() + "/rx-" + std::string(name) + "-" + std::to_string(::getpid()) + "/") {}
  void SetUp() override {
    std::filesystem::create_directories(folder_);
    ASSERT_EQ(InitSystemBase(), 1);
    SetDitherSettings({0.0f, kDitherNone});
    SetupDitherNoise();
    ProcessRunFlag.store(1);
    previous_ = platform::SetUserBridge(&bridge_);
  }
  void TearDown() override {
    CloseAllProjekte(0);
    FreeSystemBase();
    platform::SetUserBridge(previous_);
    ProcessRunFlag.store(1);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& Folder() const { return folder_; }

  platform::ScriptedUserBridge bridge_;

 private:
  std::string folder_;
  platform::UserBridge* previous_ = nullptr;
};

// The values a test writes and reads: 16-bit units (at any width, as the
// cursors convert them) or the samples' own float values.
enum class Units { kSixteenBit, kFloat };

// layout 1: one mono track, 2: one interleaved stereo track, 3: two mono
// tracks (channel 0 the first, 1 the second). A rate of 0 keeps the
// project's default.
template <class F>
ProjektInfo* MakeLayout(const std::string& folder, const std::string& name, int layout, int64_t frames, int bits,
                        Units units, F value, int32_t rate = 0) {
  NewProjectRequest r;
  r.kind = kProjektWave;
  r.length = frames;
  if (rate > 0) r.rate = rate;
  r.bits = bits;
  r.flags = kSiRam | (layout == 2 ? kSiStereo : kSiMono);
  r.channels = layout == 3 ? 2 : 1;
  r.name = name;
  r.folder = folder;
  ProjektInfo* p = CreateProjekt(&r);
  if (!p) return nullptr;
  int track = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t), ++track) {
    const int ch = t->si_Channels == 2 ? 2 : 1;
    VPointer* vp = CreateVPointerAuto(t, 0, kCursorWrite, __FILE__, __LINE__, 0);
    for (int64_t i = 0; i < frames; ++i)
      for (int c = 0; c < ch; ++c) {
        const float v = static_cast<float>(value(track + c, i));
        if (units == Units::kFloat) WriteVPointerSample(vp, v);
        else WriteVPointerSample16(vp, v);
      }
    FreeVPointer(vp, __FILE__, __LINE__);
  }
  return p;
}

// Channel `c` over the tracks in order, frame by frame; empty past the last.
inline std::vector<float> LayoutChannel(ProjektInfo* p, int c, Units units = Units::kSixteenBit) {
  int n = 0;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t; t = ListNextAs(t)) {
    const int ch = t->si_Channels == 2 ? 2 : 1;
    if (c >= n + ch) {
      n += ch;
      continue;
    }
    std::vector<float> v(static_cast<size_t>(t->si_Size / ch));
    VPointer* vp = CreateVPointerAuto(t, 0, 0, __FILE__, __LINE__, 0);
    for (float& x : v)
      for (int k = 0; k < ch; ++k) {
        const float s = units == Units::kFloat ? ReadVPointerSample(vp) : ReadVPointerSample16(vp);
        if (k == c - n) x = s;
      }
    FreeVPointer(vp, __FILE__, __LINE__);
    return v;
  }
  return {};
}

}  // namespace rx::wavetest
