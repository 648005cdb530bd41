// The small services of the effect dialogs: pitch ratios, analyser window
// tables, resampled-copy names and the clean-up of a dialog's projects, the
// surround impulse pair and the multiband band synchronisation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp/dialog_services.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/pitch_ratio.h"
#include "effects/dsp/room_impulse.h"
#include "effects/dsp/window_tables.h"
#include "effects/dynamics/multiband_effect.h"
#include "effects/resample/effect_samples.h"
#include "engine/core/locks.h"
#include "engine/project/projects.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "platform/base/userbridge.h"
#include "platform/testing/scratch_folder.h"

namespace {

TEST(PitchRatio, SemitonesAndRatios) {
  EXPECT_NEAR(RatioToSemitones(2.0), 12.0, 1e-6);
  EXPECT_NEAR(RatioToSemitones(0.5), -12.0, 1e-6);
  EXPECT_EQ(RatioToSemitones(1.0), 0.0);
  EXPECT_TRUE(std::isinf(RatioToSemitones(0.0)));
  EXPECT_TRUE(std::isnan(RatioToSemitones(-1.0)));
  EXPECT_NEAR(SemitonesToRatio(12.0), 2.0, 1e-12);
  EXPECT_NEAR(SemitonesToRatio(-12.0), 0.5, 1e-12);
}

TEST(WindowTables, ShapesAndTheirLengths) {
  constexpr int n = 8;
  const float sentinel = 7.0f;
  struct Case {
    void (*fill)(float*, int);
    int written;
    float first, middle;
  };
  const Case cases[] = {{FillTriangleWindow, n, 0.0f, 1.0f},
                        {FillBlackmanWindow, n + 1, 0.0f, 1.0f},
                        {FillHannWindow, n + 1, 0.0f, 1.0f},
                        {FillHammingWindow, n + 1, 0.08f, 1.0f}};
  for (const Case& k : cases) {
    float t[n + 2];
    std::fill(std::begin(t), std::end(t), sentinel);
    k.fill(t, n);
    EXPECT_NEAR(t[0], k.first, 1e-6f);
    EXPECT_NEAR(t[n / 2], k.middle, 1e-6f);
    EXPECT_EQ(t[k.written], sentinel);  // nothing past the shape's length
    if (k.written == n + 1) {
      EXPECT_NEAR(t[n], t[0], 1e-6f);
      EXPECT_NEAR(t[1], t[n - 1], 1e-6f);
    } else {
      EXPECT_NEAR(t[1], 0.25f, 1e-6f);
      EXPECT_NEAR(t[n - 1], 0.25f, 1e-6f);
    }
    float none[2] = {sentinel, sentinel};
    k.fill(none, -4);
    EXPECT_EQ(none[0], sentinel);
  }
}

TEST(StripRateSuffix, ResampledCopiesNameTheirSource) {
  const struct {
    const char* in;
    bool copy;
    const char* out;
  } cases[] = {{"/audio/Song#44kHz.wav", true, "/audio/Song.wav"},
               {"/audio/Song#44.1kHz.wav", false, "/audio/Song#44.1kHz.wav"},
               {"/audio/Song#kHz.wav", false, "/audio/Song#kHz.wav"},
               {"/audio/A#1#48kHz.wav", true, "/audio/A#1.wav"},
               {"C:\\audio\\B#8kHz.hdp", true, "C:\\audio\\B.hdp"},
               {"/audio/kHz#44.wav", false, "/audio/kHz#44.wav"},
               {"", false, ""}};
  for (const auto& c : cases) {
    std::string path = c.in;
    EXPECT_EQ(StripRateSuffix(&path), c.copy) << c.in;
    EXPECT_EQ(path, c.out);
  }
  EXPECT_FALSE(StripRateSuffix(nullptr));
}

// Wave files in a folder of this process, opened as the effects open them.
class DialogProjects : public ::testing::Test {
 protected:
  std::string folder = rx::ScratchFolder() + "/rx-dlgsvc-" + std::to_string(::getpid()) + "/";
  rx::platform::ScriptedUserBridge bridge;
  rx::platform::UserBridge* before = nullptr;
  void SetUp() override {
    std::filesystem::create_directories(folder);
    ASSERT_EQ(rx::InitSystemBase(), 1);
    before = rx::platform::SetUserBridge(&bridge);
  }
  void TearDown() override {
    rx::platform::SetUserBridge(before);
    rx::CloseAllProjekte(0);
    rx::FreeSystemBase();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string Wave(const std::string& name) {
    const std::string path = folder + name;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t frames = 64;
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>(i * 100));
    return path;
  }
  rx::ProjektInfo* Open(const std::string& name) {
    rx::ProjektInfo* p = LoadEffectSampleFile(Wave(name), nullptr, false, 0, 0);
    EXPECT_NE(p, nullptr) << name;
    return p;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& q : bridge.Questions()) texts.push_back(q.text);
    return texts;
  }
};

TEST_F(DialogProjects, OnlyWhatTheDialogOpenedIsClosed) {
  rx::ProjektInfo* before = Open("Before.wav");
  MarkOpenProjectsKept();
  rx::ProjektInfo* source = Open("Song.wav");
  rx::ProjektInfo* copy = Open("Song#48kHz.wav");
  rx::ProjektInfo* scratch = Open("Scratch.wav");
  NoteDialogOpenedProject(source);
  NoteDialogOpenedProject(copy);
  NoteDialogOpenedProject(scratch);
  rx::ProjektInfo* users = Open("Users.wav");  // opened by the user meanwhile
  EXPECT_EQ(CloseUnmarkedProjects(copy), 1);   // the copy and its source stay
  EXPECT_FALSE(rx::IsValidPhysicalPI(scratch));
  for (rx::ProjektInfo* p : {before, source, copy, users}) EXPECT_TRUE(rx::IsValidPhysicalPI(p));
  // Without a working project the dialog's own projects go, nothing else.
  MarkOpenProjectsKept();
  rx::ProjektInfo* again = Open("Again.wav");
  NoteDialogOpenedProject(again);
  EXPECT_EQ(CloseUnmarkedProjects(nullptr), 1);
  EXPECT_TRUE(rx::IsValidPhysicalPI(users));
}

rx::ProjektInfo* g_fake = nullptr;
int g_loads = 0;
rx::ProjektInfo* CountingLoader(const std::string&) {
  ++g_loads;
  return g_fake;
}

TEST_F(DialogProjects, TheSurroundImpulsePair) {
  const char* kNoPair = "THERE ARE NO FILES FOR SURROUND ROOM SIMULATION";
  const char* kNoRear = "THERE IS NO FILE FOR REAR SURROUND IN THE DIRECTORY OF THE FRONT SURROUND FILE";
  const char* kNoFront = "THERE IS NO FILE FOR FRONT SURROUND IN THE DIRECTORY OF THE REAR SURROUND FILE";
  rx::ProjektInfo* front = Open("HallFRONTSURROUND.wav");
  Wave("HallREARSURROUND.wav");
  EXPECT_EQ(GetRoomSimulationImpulse(front, 0, nullptr), front);
  rx::ProjektInfo* rear = GetRoomSimulationImpulse(front, 1, nullptr);
  ASSERT_NE(rear, nullptr);
  EXPECT_NE(std::string(rear->pi_Name).find("HallREARSURROUND"), std::string::npos);
  // Asked again, the open companion is reused.
  EXPECT_EQ(GetRoomSimulationImpulse(front, 1, nullptr), rear);
  EXPECT_EQ(GetRoomSimulationImpulse(rear, 0, nullptr), front);
  EXPECT_EQ(GetRoomSimulationImpulse(front, 2, nullptr), nullptr);
  EXPECT_TRUE(Messages().empty());

  // Lower case belongs to the pair too; project names compare without
  // case, so its companion is the open front file.
  rx::ProjektInfo* lower = Open("hallrearsurround.wav");
  EXPECT_EQ(GetRoomSimulationImpulse(lower, 1, nullptr), lower);
  EXPECT_EQ(GetRoomSimulationImpulse(lower, 0, nullptr), front);
  rx::ProjektInfo* studio = Open("studiorearsurround.wav");
  Wave("studioFRONTSURROUND.wav");
  rx::ProjektInfo* studioFront = GetRoomSimulationImpulse(studio, 0, nullptr);
  ASSERT_NE(studioFront, nullptr);
  EXPECT_NE(std::string(rx::GetProjektFileName(studioFront)).find("studioFRONTSURROUND"), std::string::npos);

  struct Case {
    const char* file;
    int side;
    const char* message;
  } refused[] = {{"FRONTSURROUND.wav", 1, kNoFront},
                 {"Concert.wav", 0, kNoPair},
                 {"HallFRONTabcdefgh.wav", 1, kNoPair},  // the whole mark counts
                 {"LoneFRONTSURROUND.wav", 1, kNoRear},
                 {"OnlyREARSURROUND.wav", 0, kNoFront}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.file);
    bridge.ClearQuestions();
    EXPECT_EQ(GetRoomSimulationImpulse(Open(c.file), c.side, nullptr), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], c.message);
  }
  // A name of any length is read whole.
  const std::string longStem(200, 'x');
  rx::ProjektInfo* longFront = Open(longStem + "FRONTSURROUND.wav");
  Wave(longStem + "REARSURROUND.wav");
  EXPECT_NE(GetRoomSimulationImpulse(longFront, 1, nullptr), nullptr);

  // A failed load is tried exactly once more.
  g_loads = 0;
  g_fake = nullptr;
  const CompanionLoader previous = SetCompanionLoader(&CountingLoader);
  rx::ProjektInfo* alone = Open("SoloFRONTSURROUND.wav");
  EXPECT_EQ(GetRoomSimulationImpulse(alone, 1, nullptr), nullptr);
  EXPECT_EQ(g_loads, 2);
  SetCompanionLoader(previous);
}

TEST(BandSync, ChosenBandsAreCopiedSetUpAndWrittenBack) {
  auto typOf = [](CMultibandDynAdv& m, int band) { return m.GetParameterValueById(22 + 8 * (band - 1)); };
  struct Case {
    int32_t band;
    bool touched[4];
  } cases[] = {{3, {false, false, true, false}}, {0, {true, true, true, true}}, {7, {true, true, true, true}},
               {1, {true, false, false, false}},  {4, {false, false, false, true}}, {5, {true, true, true, true}},
               {-1, {true, true, true, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band);
    CMultibandDynAdv m;
    ASSERT_EQ(m.CreateEngineInterface(), 0);
    CDSPEngine* e = m.Interface()->Engine();
    e->Bridge()->SetEffect(&m);
    for (int b = 1; b <= 4; ++b) m.SetParameterValueById(22 + 8 * (b - 1), 2.7f, false, true);
    e->SyncBandDynamics(c.band);
    for (int b = 1; b <= 4; ++b) {
      EXPECT_FLOAT_EQ(typOf(m, b), c.touched[b - 1] ? 2.0f : 2.7f) << b;
      if (c.touched[b - 1]) {
        EXPECT_EQ(e->DynamicsProcessor(b - 1)->Published().typ, 2) << b;
      }
    }
  }
  // While a preset is loading nothing is copied.
  CMultibandDynAdv m;
  ASSERT_EQ(m.CreateEngineInterface(), 0);
  m.Interface()->Engine()->Bridge()->SetEffect(&m);
  m.SetParameterValueById(116, 1.0f, false, true);
  m.SetParameterValueById(38, 2.7f, false, true);
  m.Interface()->Engine()->SyncBandDynamics(3);
  EXPECT_FLOAT_EQ(typOf(m, 3), 2.7f);
}

}  // namespace
