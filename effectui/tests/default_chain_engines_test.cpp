// The default chain an object gets, mixed down by the export function with
// the 16-bit engine and with the float engine: the engine the user picks
// decides the precision, never whether the object is heard as itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "effects/chains/chain_core.h"
#include "effects/framework/fill_context.h"
#include "effects/services/project_chains.h"
#include "effects/simple/register_simple_effects.h"
#include "engine/core/lists.h"
#include "engine/import/rawimport.h"
#include "engine/mixing/track_mix.h"
#include "engine/output/mixdown.h"
#include "engine/playback/dither.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_speed.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"
#include "engine/project/tempprojects.h"
#include "engine/services/mix_state.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/base/files.h"

namespace rx {
namespace {

namespace fs = std::filesystem;

class DefaultChainEngines : public projecttest::MixdownExportTest {
 protected:
  DefaultChainEngines() : MixdownExportTest("rx_default_chain_") {}
  void SetUp() override {
    MixdownExportTest::SetUp();
    // The members the program registers at start: the chain is the one a
    // user's object gets.
    RegisterSimpleEffects();
  }
  // Has sox write <folder>/<name>.wav, 20000 mono 16-bit frames of the
  // synth effect, and, when `samples` is given, the samples sox decodes
  // from that file.
  void SoxTone(const std::string& name, const std::string& synth, std::vector<int16_t>* samples) {
    const std::string wav = (folder_ / (name + ".wav")).string();
    ASSERT_EQ(std::system(("sox -r 44100 -c 1 -n -b 16 '" + wav + "' synth 20000s " + synth + " 2>/dev/null").c_str()),
              0);
    if (samples == nullptr) return;
    const std::string raw = (folder_ / (name + ".raw")).string();
    ASSERT_EQ(std::system(("sox '" + wav + "' -t s16 -e signed -L '" + raw + "' 2>/dev/null").c_str()), 0);
    std::string decoded;
    ASSERT_TRUE(platform::ReadWholeFile(raw, decoded));
    ASSERT_EQ(decoded.size(), 40000u);
    samples->resize(20000);
    std::memcpy(samples->data(), decoded.data(), decoded.size());
  }
  // An arrangement of one track and 30000 frames with its master mix, the
  // file opened as `w` and placed as `object` on [0, 20000).
  void ArrangeFile(const char* name, const std::string& source, ProjektInfo** a, ProjektInfo** w,
                   PlayListEntry** object) {
    *a = Arrangement(name, 1, 44100, 30000);
    ASSERT_NE(*a, nullptr);
    GetMasterMixState(*a, 0, 0);
    *w = OpenAudioFile(nullptr, source, 0, 0, kOpenCheck);
    ASSERT_NE(*w, nullptr);
    *object = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&(*a)->pi_Samples), *w, 0, 20000);
    ASSERT_NE(*object, nullptr);
  }
};

// An imported object with the default chain the editor gives it sounds the
// same whichever engine mixes: the 16-bit engine's export is the float
// engine's within one step, at the level of the file sox wrote.
TEST_F(DefaultChainEngines, TheDefaultChainSoundsTheSameInBothEngines) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sox here";
  const std::string source = (folder_ / "tone.wav").string();
  std::vector<int16_t> file;
  ASSERT_NO_FATAL_FAILURE(SoxTone("tone", "sine 441 vol 0.3", &file));
  const bool before = ProgramProcessesInFloat();
  std::vector<int16_t> exports[2];
  for (const bool inFloat : {false, true}) {
    SCOPED_TRACE(inFloat ? "float engine" : "16-bit engine");
    SetEngineSampleFormat(inFloat ? kEngineFloat : kEngine16);
    ProjektInfo *a = nullptr, *w = nullptr;
    PlayListEntry* object = nullptr;
    ASSERT_NO_FATAL_FAILURE(ArrangeFile("default.vip", source, &a, &w, &object));
    ASSERT_TRUE(effects::InitObjectAudioFX(a, object, nullptr, -1));
    auto* chain = dynamic_cast<CAudioEffChain*>(effects::GetObjectChainAt(object, 0));
    ASSERT_NE(chain, nullptr);
    ASSERT_GT(chain->GetMemberCount(), 0);
    exports[inFloat] = Export(a, inFloat ? "float.wav" : "sixteen.wav");
    ASSERT_EQ(exports[inFloat].size(), 2u * 30000);
    // Float bytes read as 16-bit samples reach the full scale; the file's
    // tone peaks near 9830.
    EXPECT_GT(Peak(exports[inFloat]), 8000);
    EXPECT_LT(Peak(exports[inFloat]), 11000);
    int tail = 0;
    for (size_t i = 2 * 20000; i < exports[inFloat].size(); ++i) tail = std::max(tail, std::abs(static_cast<int>(exports[inFloat][i])));
    EXPECT_EQ(tail, 0) << "after the object";
    CloseProjekt(a, 0);
    // Closing the arrangement also closes a source that no window shows and
    // nothing else plays.
    if (IsValidPhysicalPI(w)) CloseProjektAndFiles(w);
  }
  int apart = 0;
  for (size_t i = 0; i < exports[0].size() && i < exports[1].size(); ++i)
    apart = std::max(apart, std::abs(exports[0][i] - exports[1][i]));
  EXPECT_LE(apart, 1) << "the engines disagree";
  SetProgramProcessesInFloat(before);
}

// The default chain leaves the object's samples as the file holds them, in
// both engines, whether its reverb (id 24) stays switched off as it comes
// up or is switched on: that member comes up at its neutral setting (dry/wet
// 0), not with the room list's first entry, "default room", which would add
// a 45 % tail the file does not have.
class DefaultChainSamples : public DefaultChainEngines,
                            public ::testing::WithParamInterface<bool> {};

TEST_P(DefaultChainSamples, TheExportCarriesTheFileSamples) {
  const bool reverbOn = GetParam();
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sox here";
  const std::string source = (folder_ / "tone.wav").string();
  std::vector<int16_t> file;
  ASSERT_NO_FATAL_FAILURE(SoxTone("tone", "sine 441 vol 0.3", &file));
  const bool before = ProgramProcessesInFloat();
  for (const bool inFloat : {false, true}) {
    SCOPED_TRACE(inFloat ? "float engine" : "16-bit engine");
    SetEngineSampleFormat(inFloat ? kEngineFloat : kEngine16);
    ProjektInfo *a = nullptr, *w = nullptr;
    PlayListEntry* object = nullptr;
    ASSERT_NO_FATAL_FAILURE(ArrangeFile("samples.vip", source, &a, &w, &object));
    ASSERT_TRUE(effects::InitObjectAudioFX(a, object, nullptr, -1));
    auto* chain = dynamic_cast<CAudioEffChain*>(effects::GetObjectChainAt(object, 0));
    ASSERT_NE(chain, nullptr);
    CAudioEffect* reverb = chain->FindEffect(24, 8);
    ASSERT_NE(reverb, nullptr);
    EXPECT_FALSE(reverb->IsOn()) << "the reverb comes up switched off";
    reverb->SetOn(reverbOn);
    const std::vector<int16_t> out = Export(a, inFloat ? "float.wav" : "sixteen.wav");
    ASSERT_EQ(out.size(), 2u * 30000);
    int apart = 0;
    size_t worst = 0;
    for (size_t f = 0; f < file.size(); ++f)
      for (size_t ch = 0; ch < 2; ++ch) {
        const int d = std::abs(out[2 * f + ch] - file[f]);
        if (d > apart) apart = d, worst = f;
      }
    EXPECT_LE(apart, 1) << "the export departs from the file near frame " << worst;
    CloseProjekt(a, 0);
    // Closing the arrangement also closes a source that no window shows and
    // nothing else plays.
    if (IsValidPhysicalPI(w)) CloseProjektAndFiles(w);
  }
  SetProgramProcessesInFloat(before);
}

// An export starts from silence whatever was heard before it: a reverb the
// user switched on keeps no tail from the last export (nor from a chain
// that ran before it was rebuilt), in both engines, with the older reverb
// and with the rooms, halls and springs of the room engine.
TEST_F(DefaultChainEngines, AnExportDoesNotDependOnWhatPlayedBefore) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sox here";
  const std::string source = (folder_ / "tone.wav").string();
  ASSERT_NO_FATAL_FAILURE(SoxTone("tone", "sine 441 vol 0.3", nullptr));
  struct Case {
    int preset;     // of the reverb's room list
    float vintage;  // -1: as the preset gives it
  } cases[] = {{1, 0.0f}, {1, -1.0f}, {5, -1.0f}, {7, -1.0f}, {10, -1.0f}};
  const bool before = ProgramProcessesInFloat();
  for (const bool inFloat : {false, true}) {
    SetEngineSampleFormat(inFloat ? kEngineFloat : kEngine16);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(inFloat ? "float engine" : "16-bit engine") + ", room " + std::to_string(c.preset) +
                   (c.vintage == 0.0f ? ", older reverb" : ""));
      ProjektInfo *a = nullptr, *w = nullptr;
      PlayListEntry* object = nullptr;
      ASSERT_NO_FATAL_FAILURE(ArrangeFile("twice.vip", source, &a, &w, &object));
      auto withReverb = [&] {
        ASSERT_TRUE(effects::InitObjectAudioFX(a, object, nullptr, -1));
        auto* chain = dynamic_cast<CAudioEffChain*>(effects::GetObjectChainAt(object, 0));
        ASSERT_NE(chain, nullptr);
        CAudioEffect* reverb = chain->FindEffect(24, 8);
        ASSERT_NE(reverb, nullptr);
        reverb->SetOn(true);
        reverb->ApplyPreset(c.preset);
        if (c.vintage >= 0.0f) reverb->SetParameterValueById(5, c.vintage, true);
        ASSERT_TRUE(reverb->IsActive());
      };
      withReverb();
      const std::vector<int16_t> first = Export(a, "first.wav");
      const std::vector<int16_t> second = Export(a, "second.wav");
      withReverb();
      const std::vector<int16_t> fresh = Export(a, "fresh.wav");
      ASSERT_EQ(first.size(), 2u * 30000);
      // The reverb is heard: the mono file comes out wider than it went in.
      size_t wide = 0;
      for (size_t f = 0; f < 20000; ++f) wide += first[2 * f] != first[2 * f + 1];
      EXPECT_GT(wide, 1000u);
      for (const auto* other : {&second, &fresh}) {
        ASSERT_EQ(other->size(), first.size());
        size_t at = first.size();
        for (size_t i = 0; i < first.size() && at == first.size(); ++i)
          if ((*other)[i] != first[i]) at = i;
        EXPECT_EQ(at, first.size()) << (other == &second ? "the second export" : "the rebuilt chain's export")
                                    << " departs at sample " << at;
      }
      CloseProjekt(a, 0);
      if (IsValidPhysicalPI(w)) CloseProjektAndFiles(w);
    }
  }
  SetProgramProcessesInFloat(before);
}

// A fresh arrangement of two tracks, each object with the default chain an
// object gets and one track with the chain its TrackFX rack gives it (the
// reverb at its track setting, 10 % wet over the full dry signal): the
// export is the sum of the two files as sox decodes them, in both engines,
// until the user switches the track's reverb on, and then the reverb is
// heard.
TEST_F(DefaultChainEngines, AFreshArrangementExportsTheSumOfItsFiles) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sox here";
  struct File {
    const char* name;
    const char* synth;
    int64_t at;
    std::vector<int16_t> samples;
  } files[] = {{"low", "sine 441 vol 0.3", 0, {}}, {"high", "sine 660 vol 0.2", 5000, {}}};
  for (File& f : files) ASSERT_NO_FATAL_FAILURE(SoxTone(f.name, f.synth, &f.samples));
  std::vector<int> sum(30000, 0);
  for (const File& f : files)
    for (size_t i = 0; i < f.samples.size(); ++i) sum[f.at + i] += f.samples[i];
  const bool before = ProgramProcessesInFloat();
  for (const bool inFloat : {false, true}) {
    SCOPED_TRACE(inFloat ? "float engine" : "16-bit engine");
    SetEngineSampleFormat(inFloat ? kEngineFloat : kEngine16);
    ProjektInfo* a = Arrangement("fresh.vip", 2, 44100, 30000);
    ASSERT_NE(a, nullptr);
    GetMasterMixState(a, 0, 0);
    std::vector<ProjektInfo*> sources;
    for (int t = 0; t < 2; ++t) {
      ProjektInfo* w =
          OpenAudioFile(nullptr, (folder_ / (std::string(files[t].name) + ".wav")).string(), 0, 0, kOpenCheck);
      ASSERT_NE(w, nullptr);
      sources.push_back(w);
      PlayListEntry* object = projecttest::PlaceObject(GetTrackByIndex(a, t), w, files[t].at, files[t].at + 20000);
      ASSERT_NE(object, nullptr);
      ASSERT_TRUE(effects::InitObjectAudioFX(a, object, nullptr, -1));
    }
    SampleInfo* track = GetTrackByIndex(a, 1);
    ASSERT_TRUE(effects::InitTrackAudioFX(a, track, nullptr, -1));
    CAudioEffect* reverb = track->si_MixSettings.fxChains[0]->FindEffect(24, 8);  // 25 answers as its kind
    ASSERT_NE(reverb, nullptr);
    EXPECT_FALSE(reverb->IsOn()) << "the track's reverb comes up switched on";
    auto apart = [&](const std::vector<int16_t>& out, size_t* worst) {
      int most = 0;
      for (size_t f = 0; f < sum.size() && 2 * f + 1 < out.size(); ++f)
        for (size_t ch = 0; ch < 2; ++ch) {
          const int d = std::abs(out[2 * f + ch] - sum[f]);
          if (d > most) most = d, *worst = f;
        }
      return most;
    };
    const std::vector<int16_t> plain = Export(a, "plain.wav");
    ASSERT_EQ(plain.size(), 2u * 30000);
    size_t worst = 0;
    EXPECT_LE(apart(plain, &worst), 1) << "the export departs from the files' sum near frame " << worst;
    reverb->SetOn(true);
    const std::vector<int16_t> withReverb = Export(a, "reverb.wav");
    ASSERT_EQ(withReverb.size(), 2u * 30000);
    EXPECT_GT(apart(withReverb, &worst), 50) << "the track's reverb switched on is not heard";
    CloseProjekt(a, 0);
    for (ProjektInfo* w : sources)
      if (IsValidPhysicalPI(w)) CloseProjektAndFiles(w);
  }
  SetProgramProcessesInFloat(before);
}

INSTANTIATE_TEST_SUITE_P(WithoutReverb, DefaultChainSamples, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(WithReverb, DefaultChainSamples, ::testing::Values(true));

}  // namespace
}  // namespace rx
