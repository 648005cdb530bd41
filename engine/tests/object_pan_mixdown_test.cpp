// An arrangement object's own stereo placement (pan, width, the balance,
// two-pan and separate-gain modes, the channel swap) as the export hears
// it: a tone made by sox placed as an object, bounced through the function
// the export command uses, and each channel's level in the written file
// against the placement law worked out here. The object used to be mixed
// centred whatever its pan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/mixing/object_placement.h"
#include "engine/mixing/object_render.h"
#include "engine/playback/dither.h"
#include "engine/services/mix_state.h"
#include "engine/tests/mixdown_test_util.h"
#include "engine/tests/pane_follow_hooks.h"
#include "engine/tests/project_test_util.h"

namespace rx {
namespace {

constexpr int64_t kFrames = 22050;  // 0.5 s, 220.5 periods of 441 Hz: whole periods below
constexpr int64_t kMeasured = 22000;  // 220 periods
// The tone's two channels: the same sine at two levels, so that every
// placement is a 2 x 2 matrix whose effect on each level is exact.
constexpr double kLeft = 0.5, kRight = 0.2;

// The law: gL(x) = 0.6 (1 - x), gR(x) = 0.6 + 0.4 x for x >= 0, and
// gL(x) = 0.6 - 0.4 x, gR(x) = 0.6 (x + 1) below.
double LawLeft(double x) { return x >= 0 ? 0.6 * (1 - x) : 0.6 - 0.4 * x; }
double LawRight(double x) { return x >= 0 ? 0.6 + 0.4 * x : 0.6 * (x + 1); }

struct Matrix {
  double ll, lr, rl, rr;  // new left = ll L + lr R, new right = rl L + rr R
};

class ObjectPanMixdown : public projecttest::MixdownExportTest {
 protected:
  ObjectPanMixdown() : MixdownExportTest("rx_object_pan_") {}

  // sox's 441 Hz tone as raw 16-bit words: both channels, or the left alone.
  std::vector<int16_t> SoxTone(int channels) {
    const std::string raw = (folder_ / ("tone" + std::to_string(channels) + ".raw")).string();
    const std::string remix = channels == 2 ? " remix 1v" + std::to_string(kLeft) + " 1v" + std::to_string(kRight)
                                            : " vol " + std::to_string(kLeft);
    const std::string cmd = "sox -D -r 44100 -c 1 -n -r 44100 -c " + std::to_string(channels) +
                            " -b 16 -e signed -L -t raw '" + raw + "' synth " +
                            std::to_string(kFrames) + "s sine 441" + remix + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(raw, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> words(bytes.size() / 2);
    std::memcpy(words.data(), bytes.data(), 2 * words.size());
    EXPECT_EQ(words.size(), static_cast<size_t>(kFrames * channels));
    return words;
  }

  // An arrangement with one object of the tone on [0, kFrames).
  ProjektInfo* Arr(const std::vector<int16_t>& tone, int channels, PlayListEntry** object) {
    ProjektInfo* a = Arrangement("pan.vip", 1, 44100, kFrames);
    if (a == nullptr) return nullptr;
    GetMasterMixState(a, 0, 0);
    ProjektInfo* w = Wave(channels == 2 ? "stereo" : "mono", kFrames, 44100, 16, kSiRam | (channels == 2 ? kSiStereo : 0),
                          channels);
    if (w == nullptr) return nullptr;
    projecttest::FillMonoWave(w, kFrames * channels, [&](int64_t i) { return tone[static_cast<size_t>(i)]; });
    *object = projecttest::PlaceObject(ListFirstAs<SampleInfo>(&a->pi_Samples), w, 0, kFrames);
    return *object != nullptr ? a : nullptr;
  }

  panetest::ScopedPaneFollowHooks panes_;
};

// The RMS of one channel over whole periods.
double Rms(const std::vector<int16_t>& s, int channel) {
  double e = 0;
  for (int64_t i = 0; i < kMeasured; ++i) {
    const double v = s[static_cast<size_t>(2 * i + channel)];
    e += v * v;
  }
  return std::sqrt(e / kMeasured);
}

double Db(double ratio) { return 20.0 * std::log10(ratio); }

TEST_F(ObjectPanMixdown, EachChannelSoundsAtTheLevelThePlacementLawGives) {
  const double h = 0.5, q = -0.25;  // pans as fractions of full
  const struct Case {
    const char* name;
    int channels;
    uint32_t flags, flags1;
    int32_t pan;
    float width;
    Matrix m;
  } cases[] = {
      {"pan right half", 2, 0, 0, 16384, 0.0f, {1 - h, 0, 0, 1}},
      {"pan left quarter", 2, 0, 0, -8192, 0.0f, {1, 0, 0, 1 + q}},
      {"pan far right", 2, 0, 0, 30000, 0.0f, {1 - 30000 / 32768.0, 0, 0, 1}},
      {"mono object, pan right half", 1, 0, 0, 16384, 0.0f, {1 - h, 0, 0, 1}},
      {"mono object, pan left", 1, 0, 0, -24576, 0.0f, {1, 0, 0, 0.25}},
      {"width 0.5", 2, 0, 0, 0, 0.5f, {1, -0.5, -0.5, 1}},
      {"width -0.25 then pan right", 2, 0, 0, 16384, -0.25f, {1 - h, (1 - h) * 0.25, 0.25, 1}},
      {"balance centre", 2, kObjectBalanceMode, 0, 0, 0.0f, {0.6, 0, 0, 0.6}},
      {"balance right half", 2, kObjectBalanceMode, 0, 16384, 0.0f, {LawLeft(h), 0, 0, LawRight(h)}},
      {"balance left quarter, width 0.5", 2, kObjectBalanceMode, 0, -8192, 0.5f,
       {LawLeft(q), -0.5 * LawRight(q), -0.5 * LawLeft(q), LawRight(q)}},
      {"two pans centred", 2, kObjectTwoPanMode, 0, 0, 0.0f, {0.6, 0.6, 0.6, 0.6}},
      {"two pans apart", 2, kObjectTwoPanMode, 0, -32768, 1.0f, {1, 0, 0, 1}},
      {"two pans, left input right half, right input left quarter", 2, kObjectTwoPanMode, 0, 16384, -0.25f,
       {LawLeft(h), LawLeft(q), LawRight(h), LawRight(q)}},
      {"separate gains", 2, 0, kObjectSeparateGains, -16384, -0.25f, {0.5, 0, 0, 0.75}},
      {"swapped", 2, kObjectSwapChannels, 0, 0, 0.0f, {0, 1, 1, 0}},
      {"swapped, pan right half", 2, kObjectSwapChannels, 0, 16384, 0.0f, {0, 1 - h, 1, 0}},
  };
  for (const int engine : {kEngineFloat, kEngine16}) {
    SetEngineSampleFormat(engine);
    for (const int channels : {2, 1}) {
      const std::vector<int16_t> tone = SoxTone(channels);
      PlayListEntry* o = nullptr;
      ProjektInfo* a = Arr(tone, channels, &o);
      ASSERT_NE(a, nullptr);
      // Centred and neutral: the export holds the tone's words unchanged.
      const std::vector<int16_t> plain = projecttest::MixdownSamples16(a, (folder_ / "plain.wav").string());
      ASSERT_EQ(plain.size(), static_cast<size_t>(2 * kFrames));
      for (int64_t i = 0; i < kFrames; ++i) {
        const int16_t l = tone[static_cast<size_t>(channels * i)], r = tone[static_cast<size_t>(channels * i + channels - 1)];
        ASSERT_EQ(plain[static_cast<size_t>(2 * i)], l) << "frame " << i;
        ASSERT_EQ(plain[static_cast<size_t>(2 * i + 1)], r) << "frame " << i;
      }
      const double left = kLeft, right = channels == 2 ? kRight : kLeft;
      for (const Case& c : cases) {
        if (c.channels != channels) continue;
        SCOPED_TRACE(std::string(c.name) + (engine == kEngine16 ? ", 16-bit engine" : ", float engine"));
        o->ple_Flags = (o->ple_Flags & ~(kObjectBalanceMode | kObjectTwoPanMode | kObjectSwapChannels)) | c.flags;
        o->ple_Flags1 = (o->ple_Flags1 & ~kObjectSeparateGains) | c.flags1;
        o->ple_Pan = c.pan;
        o->ple_Width = c.width;
        const std::vector<int16_t> placed = projecttest::MixdownSamples16(a, (folder_ / "placed.wav").string());
        ASSERT_EQ(placed.size(), plain.size());
        // The tone's channels are one sine at two levels: the placed
        // channel is that sine at |row . (left, right)|.
        const double wantLeft = std::fabs(c.m.ll * left + c.m.lr * right) / left;
        const double wantRight = std::fabs(c.m.rl * left + c.m.rr * right) / right;
        EXPECT_NEAR(Db(Rms(placed, 0) / Rms(plain, 0)), Db(wantLeft), 0.01) << "left";
        EXPECT_NEAR(Db(Rms(placed, 1) / Rms(plain, 1)), Db(wantRight), 0.01) << "right";
      }
      // Back to neutral: the export is the plain one again, word for word.
      o->ple_Flags &= ~(kObjectBalanceMode | kObjectTwoPanMode | kObjectSwapChannels);
      o->ple_Flags1 &= ~kObjectSeparateGains;
      o->ple_Pan = 0;
      o->ple_Width = 0.0f;
      EXPECT_EQ(projecttest::MixdownSamples16(a, (folder_ / "again.wav").string()), plain);
      CloseAllProjekte(0);
    }
  }
}

// The effect of an object that has one (a slot table stands for it):
// halves every block, heard or not.
bool HalvingEffect(PlayListEntry* object, void* block, int32_t bytes, bool isFloat) {
  if (object->ple_PluginSlots == nullptr) return false;
  if (isFloat) {
    auto* f = static_cast<float*>(block);
    for (int32_t i = 0; i < bytes / 4; ++i) f[i] *= 0.5f;
  } else {
    auto* w = static_cast<int16_t*>(block);
    for (int32_t i = 0; i < bytes / 2; ++i) w[i] = static_cast<int16_t>(w[i] / 2);
  }
  return true;
}

// Each bit of the flag word is heard as the mix reads it, and the effects
// switch of the switch word takes the object's effect away and nothing
// else: a tone of 441 Hz on the left and 882 Hz on the right (sox), so
// that how much of each source channel each output channel holds is told
// apart. The effects switch was once written into the swap bit, the
// channel choices into the phase inversion bits.
TEST_F(ObjectPanMixdown, EachFlagBitIsHeardAsTheMixReadsIt) {
  const std::string raw = (folder_ / "two.raw").string();
  const std::string cmd = "sox -D -r 44100 -c 2 -n -b 16 -e signed -L -t raw '" + raw + "' synth " +
                          std::to_string(kFrames) + "s sine 441 sine 882 vol 0.4 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(raw, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> tone(bytes.size() / 2);
  std::memcpy(tone.data(), bytes.data(), 2 * tone.size());
  ASSERT_EQ(tone.size(), static_cast<size_t>(2 * kFrames));
  ObjectPluginHost host;
  host.runDirectX = HalvingEffect;
  SetObjectPluginHost(host);
  int slots = 0;  // the object's slot table: no host runs it, the effect above stands for it
  const struct Case {
    const char* name;
    uint32_t flags, flags1;
    bool effect;
    Matrix m;  // rows: output left, right; columns: source left, right
  } cases[] = {
      {"plain", 0, 0, false, {1, 0, 0, 1}},
      {"channels swapped", kObjectSwapChannels, 0, false, {0, 1, 1, 0}},
      {"left inverted", kObjInvertLeft, 0, false, {-1, 0, 0, 1}},
      {"right inverted", kObjInvertRight, 0, false, {1, 0, 0, -1}},
      {"right channel off: the left alone", kObjRightOff, 0, false, {1, 0, 0, 0}},
      {"left channel off: the right alone", kObjLeftOff, 0, false, {0, 0, 0, 1}},
      {"with its effect", 0, 0, true, {0.5, 0, 0, 0.5}},
      {"its effect switched off", 0, kObjectEffectsOff, true, {1, 0, 0, 1}},
      {"its effect switched off, channels swapped", kObjectSwapChannels, kObjectEffectsOff, true, {0, 1, 1, 0}},
  };
  for (const int engine : {kEngineFloat, kEngine16}) {
    SetEngineSampleFormat(engine);
    PlayListEntry* o = nullptr;
    ProjektInfo* a = Arr(tone, 2, &o);
    ASSERT_NE(a, nullptr);
    const uint32_t keep = o->ple_Flags, keep1 = o->ple_Flags1;
    const std::vector<int16_t> plain = projecttest::MixdownSamples16(a, (folder_ / "plain.wav").string());
    ASSERT_EQ(plain, tone);
    // How much of the source's channel `from` the output's channel `to` holds.
    auto part = [&](const std::vector<int16_t>& out, int to, int from) {
      double num = 0, den = 0;
      for (int64_t i = 0; i < kMeasured; ++i) {
        const double src = tone[static_cast<size_t>(2 * i + from)];
        num += out[static_cast<size_t>(2 * i + to)] * src;
        den += src * src;
      }
      return num / den;
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (engine == kEngine16 ? ", 16-bit engine" : ", float engine"));
      o->ple_Flags = keep | c.flags;
      o->ple_Flags1 = keep1 | c.flags1;
      o->ple_PluginSlots = c.effect ? &slots : nullptr;
      const std::vector<int16_t> out = projecttest::MixdownSamples16(a, (folder_ / "flagged.wav").string());
      ASSERT_EQ(out.size(), plain.size());
      EXPECT_NEAR(part(out, 0, 0), c.m.ll, 0.01) << "left from left";
      EXPECT_NEAR(part(out, 0, 1), c.m.lr, 0.01) << "left from right";
      EXPECT_NEAR(part(out, 1, 0), c.m.rl, 0.01) << "right from left";
      EXPECT_NEAR(part(out, 1, 1), c.m.rr, 0.01) << "right from right";
    }
    o->ple_Flags = keep;
    o->ple_Flags1 = keep1;
    o->ple_PluginSlots = nullptr;
    CloseAllProjekte(0);
  }
  SetObjectPluginHost({});
}

}  // namespace
}  // namespace rx
