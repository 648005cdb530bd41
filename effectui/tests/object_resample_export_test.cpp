// The object page's resample factor as the user hears it: an object of an
// arrangement gets the factor the way the page sets it, and the arrangement
// is exported by the function the export command calls. The object's stored
// stretch is r = 1 / factor: the source plays r times as fast, so its tone
// comes out 1 / r = factor times as long and r times as high.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effectui/rack/object_section_controls.h"
#include "effects/resample/resample_effect.h"
#include "effects/tempo/tempo_container.h"
#include "engine/services/mix_state.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/project_test_util.h"
#include "platform/audio/wave_file.h"
#include "platform/base/files.h"

namespace rx {
namespace {

constexpr int64_t kToneFrames = 22050;
constexpr double kToneHz = 1000.0;

class ObjectResampleExport : public projecttest::MixdownExportTest {
 protected:
  ObjectResampleExport() : MixdownExportTest("rx_resample_export_") {}
  void SetUp() override {
    MixdownExportTest::SetUp();
    RegisterResampleEffects();
    RegisterTempoPitchEffects();
  }

  struct Heard {
    int64_t frames = 0;  // from the first to the last frame of the tone
    double hz = 0;       // from the rising zero crossings of its middle half
  };

  // An arrangement with one object of a 1000 Hz tone at 0, the factor set
  // on it, exported; what the file holds.
  Heard Export(double factor, const std::string& name, bool imported) {
    Heard h;
    ProjektInfo* a = Arrangement(name.c_str(), 1, 44100, 4 * kToneFrames);
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return h;
    GetMasterMixState(a, 0, 0);
    ProjektInfo* w = Wave((name + ".src").c_str(), kToneFrames, 44100, 16, kSiRam, 1);
    EXPECT_NE(w, nullptr);
    if (w == nullptr) return h;
    projecttest::FillMonoWave(w, kToneFrames, [](int64_t i) {
      return static_cast<int16_t>(std::lround(9000.0 * std::sin(2.0 * M_PI * kToneHz * i / 44100.0)));
    });
    PlayListEntry* o = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), w, 0, kToneFrames);
    EXPECT_NE(o, nullptr);
    if (o == nullptr) return h;
    if (imported) {
      // As the import places an object: its window in source samples not
      // yet worked out from its offsets.
      o->ple_SourceInSamples = 0;
      o->ple_SourceOutSamples = 0;
    }
    SetObjectResampleFactor(a, o, factor);

    const std::string path = (folder_ / (name + ".wav")).string();
    ProjektInfo* result = BouncingIntern(a, 1, 1, 0, 0, 0, path.c_str(), 1, nullptr, kAudioKindWave, nullptr, 0, 0, 0,
                                         -1);
    if (result != nullptr) CloseProjekt(result, 0);
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
    audio::WaveFileLayout layout;
    EXPECT_TRUE(audio::ParseWaveFileHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &layout));
    EXPECT_EQ(layout.format.bitsPerSample, 16);
    const int ch = std::max<int>(layout.format.channels, 1);
    const auto* s = reinterpret_cast<const int16_t*>(bytes.data() + layout.dataOffset);
    const int64_t frames =
        static_cast<int64_t>(std::min<uint64_t>(layout.dataBytes, bytes.size() - layout.dataOffset) / 2 / ch);
    auto at = [&](int64_t f) { return static_cast<double>(s[f * ch]); };
    int64_t first = -1, last = -1;
    for (int64_t f = 0; f < frames; ++f)
      if (std::fabs(at(f)) > 2000) {
        if (first < 0) first = f;
        last = f;
      }
    CloseProjekt(a, 0);
    if (first < 0) return h;
    h.frames = last - first + 1;
    const int64_t from = first + h.frames / 4, to = first + 3 * h.frames / 4;
    double c0 = -1, c1 = -1;
    int crossings = 0;
    for (int64_t f = from; f + 1 < to; ++f) {
      const double x = at(f), y = at(f + 1);
      if (x < 0 && y >= 0) {
        const double t = f + x / (x - y);
        if (c0 < 0) c0 = t;
        c1 = t;
        ++crossings;
      }
    }
    if (crossings > 1) h.hz = (crossings - 1) * 44100.0 / (c1 - c0);
    return h;
  }
};

TEST_F(ObjectResampleExport, TheFactorChangesLengthAndPitchTogether) {
  struct Row {
    const char* text;
    double factor;
  };
  const Row rows[] = {
      {"None", 1.0},           {"33 / 45", 0.73333335}, {"45 / 33", 1.3636364},
      {"90%", 0.9},            {"44. 1 kHz / 22", 2.0}, {"33 / 78", 0.42307693},
  };
  int n = 0;
  for (const bool imported : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.text) + (imported ? ", imported" : ", placed"));
      const Heard h = Export(r.factor, "resample" + std::to_string(n++), imported);
      // Length x factor (within a few milliseconds of fade and filter
      // edges), frequency / factor (within 10 cents).
      EXPECT_NEAR(static_cast<double>(h.frames), kToneFrames * r.factor, 0.01 * kToneFrames);
      ASSERT_GT(h.hz, 0.0);
      EXPECT_NEAR(1200.0 * std::log2(h.hz / (kToneHz / r.factor)), 0.0, 10.0) << h.hz << " Hz";
    }
  }
}

}  // namespace
}  // namespace rx
