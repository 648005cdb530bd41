// An 8-bit WAVE file used in place as an arrangement object, exported
// through the function the export command uses and compared with sox's own
// reading of the same file over its whole length. The file's bytes are
// unsigned; the read-ahead cache served them without turning them signed,
// so once its pages held the object (after the first blocks, read straight
// from the file) the export went silent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/import/loader.h"
#include "engine/import/sampledata.h"
#include "engine/mixing/object_render.h"
#include "engine/services/mix_state.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

class EightBitObjectMixdown : public projecttest::MixdownExportTest {
 protected:
  EightBitObjectMixdown() : MixdownExportTest("rx_eight_bit_object_") {}

  // sox's decoding of `path` as 16-bit words.
  static std::vector<int16_t> SoxWords(const std::string& path) {
    const std::string raw = path + ".s16";
    const std::string cmd = "sox '" + path + "' -b 16 -e signed -L -t raw '" + raw + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> words(bytes.size() / 2);
    std::memcpy(words.data(), bytes.data(), 2 * words.size());
    std::remove(raw.c_str());
    return words;
  }
};

TEST_F(EightBitObjectMixdown, TheExportHoldsTheFilesValuesOverItsWholeLength) {
  // Each length spans several cache pages and more than one page-cache
  // page of the file, so most of it comes through the read-ahead cache.
  const struct Case {
    int rate, channels;
    double seconds;
  } cases[] = {
      {8000, 1, 35.0},
      {8000, 2, 17.5},
      {44100, 1, 7.0},
      {44100, 2, 3.5},
  };
  for (const int engine : {kEngineFloat, kEngine16}) {
    SetEngineSampleFormat(engine);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channel(s), engine " +
                   std::to_string(engine));
      const std::string name = "tone" + std::to_string(c.rate) + "x" + std::to_string(c.channels) + ".wav";
      std::string path = (folder_ / name).string();
      const std::string make = "sox -D -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) +
                               " -b 8 -e unsigned '" + path + "' synth " + std::to_string(c.seconds) +
                               " sine 300 sine 470 gain -3";
      ASSERT_EQ(std::system(make.c_str()), 0) << make;
      const std::vector<int16_t> want = SoxWords(path);
      const auto frames = static_cast<int64_t>(want.size()) / c.channels;
      ASSERT_GT(frames, 0);

      ProjektInfo* source = LoadHDProjekt(path, nullptr, 32, true, nullptr, nullptr, "", false, 0, 0);
      ASSERT_NE(source, nullptr);
      SampleInfo* s = GetProjektSample(source, 0);
      // The file itself is played, its bytes as they are on disk.
      ASSERT_EQ(s->si_Width, 1);
      ASSERT_NE(s->si_Flags & kSiDisk, 0u);
      ASSERT_EQ(source->pi_Length, frames);

      ProjektInfo* a = Arrangement("eight.vip", 1, c.rate, frames);
      ASSERT_NE(a, nullptr);
      GetMasterMixState(a, 0, 0);
      ASSERT_NE(projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), source, 0, frames), nullptr);
      const std::vector<int16_t> got = projecttest::MixdownSamples16(a, (folder_ / "out.wav").string());
      ASSERT_EQ(got.size(), static_cast<size_t>(2 * frames));
      int64_t wrong = 0, first = -1;
      for (int64_t i = 0; i < frames; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
          const int16_t w = want[static_cast<size_t>(c.channels * i + (c.channels == 2 ? ch : 0))];
          if (got[static_cast<size_t>(2 * i + ch)] != w) {
            ++wrong;
            if (first < 0) first = i;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << "first wrong frame " << first << " of " << frames;
      CloseAllProjekte(0);
    }
  }
}

}  // namespace
}  // namespace rx
