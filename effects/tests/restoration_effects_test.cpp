// The compound denoiser/dehisser/FFT filter and its three facade members.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dsp_alloc_probe.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/fft_interface.h"
#include "effects/dsp/frame_layout.h"
#include "effects/framework/effect_factory.h"
#include "effects/framework/fill_context.h"
#include "effects/restoration/noise_print_preview.h"
#include "effects/restoration/noise_prints.h"
#include "effects/restoration/restoration_effects.h"

namespace {

// Stands in for the transport: keeps what the file held when the play took it.
struct Preview {
  std::string path;
  std::vector<uint8_t> bytes;
};
std::vector<Preview> g_previews;
int RecordPreview(const char* path) {
  std::ifstream in(path, std::ios::binary);
  g_previews.push_back({path, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
  return 1;
}

TEST(RestorationCompound, IdsResetPresetAndQualityFromAudioType) {
  CCompoundDenoisDehiss c(3);
  EXPECT_EQ(c.GetEffectId(), 203);
  ASSERT_NE(c.Denoiser(), nullptr);
  ASSERT_NE(c.Dehisser(), nullptr);
  ASSERT_NE(c.Filter(), nullptr);
  EXPECT_EQ(c.Denoiser()->GetEffectId(), 200);
  EXPECT_EQ(c.Dehisser()->GetEffectId(), 201);
  EXPECT_EQ(c.Filter()->GetEffectId(), 202);
  for (AudioEffectId id : {353, 363}) {
    CCompoundDenoisDehiss other(id);
    EXPECT_EQ(other.Denoiser()->GetEffectId(), id - 3);
    EXPECT_EQ(other.Filter()->GetEffectId(), id - 1);
  }

  // The new dehisser holds preset 3 as its reset state.
  CVirtualDehisser& h = *c.Dehisser();
  EXPECT_EQ(h.GetParameterValueById(0), 35.0f);
  EXPECT_EQ(h.GetParameterValueById(1), 6.0f);  // the preset's mix gives way to the default
  EXPECT_EQ(h.GetParameterValueById(33), 1.0f);
  EXPECT_TRUE(h.HasFlag(EFFECT_WAS_RESETED));
  EXPECT_FALSE(h.HasFlag(EFFECT_PARAMS_CHANGED));
  EXPECT_EQ(h.GetPresetCount(), 7);
  EXPECT_STREQ(h.GetPresetName(3), "Kasettenrek. Pop unterschiedl. Rauschpegel");

  // "AudioType" asks the compound for a quality: 3 -> 11, 0..2 -> 2, -1 none.
  c.Denoiser()->SetOn(true);
  ASSERT_TRUE(c.Denoiser()->IsOn());
  struct Case {
    float type;
    int quality;
  } cases[] = {{0, 2}, {3, 11}, {2, 2}, {-1, 2}, {3, 11}};
  for (const Case& q : cases) {
    SCOPED_TRACE(q.type);
    c.Denoiser()->SetParameterValueById(35, q.type, true, true);
    EXPECT_EQ(c.GetQuality(), q.quality);
  }
  EXPECT_EQ(QualityForAudioType(1.2f), 2);
  EXPECT_EQ(QualityForAudioType(-1.0f), -1);

  // The FFT filter's curve starts flat over all 2050 values.
  int32_t count = 0;
  const float* curve = static_cast<const float*>(c.Filter()->GetBufferData(10, 0, &count));
  ASSERT_EQ(count, 2050);
  for (int32_t i = 0; i < count; ++i) ASSERT_EQ(curve[i], 1.0f);
  void* none = nullptr;
  EXPECT_EQ(c.Filter()->GetEngineObject(12, &none), -1);
  EXPECT_EQ(c.Filter()->GetEngineObject(4, nullptr), -1);
  EXPECT_TRUE(c.Filter()->AnalysisHeld());
  EXPECT_EQ(c.Denoiser()->GetEngineObject(0, nullptr), -10);
  EXPECT_EQ(c.Denoiser()->GetEngineObject(11, nullptr), -10);
}

TEST(RestorationCompound, FFTSizeFromWorkModeAndCurveCarrying) {
  // 353: the denoiser's "WorkMode" decides the FFT size once.
  {
    CCompoundDenoisDehiss c(353);
    c.Denoiser()->SetParameterValueById(31, 1.0f, false, true);
    ASSERT_EQ(c.CreateEngineInterface(), 0);
    EXPECT_EQ(c.Interface()->GetFFTLength(), 4096);
  }
  {
    CCompoundDenoisDehiss c(353);
    c.Denoiser()->SetParameterValueById(31, -1.0f, false, true);
    ASSERT_EQ(c.CreateEngineInterface(), 0);
    EXPECT_EQ(c.Interface()->GetFFTLength(), 2048);
    EXPECT_EQ(c.Denoiser()->GetParameterValueById(31), 0.0f);
    c.Denoiser()->SetParameterValueById(31, 1.0f, false, true);
    EXPECT_EQ(c.Interface()->GetFFTLength(), 2048);  // not read again
  }
  // A size change carries the curve onto the new grid in 203 and 363; in
  // 353 the buffers are only resized.
  for (AudioEffectId id : {203, 363, 353}) {
    SCOPED_TRACE(id);
    CCompoundDenoisDehiss c(id);
    ASSERT_EQ(c.CreateEngineInterface(), 0);
    int32_t count = 0;
    float* curve = static_cast<float*>(c.Filter()->GetBufferData(10, 0, &count));
    ASSERT_NE(curve, nullptr);
    for (int32_t i = 0; i < count; ++i) curve[i] = 1.0f + static_cast<float>(i) / 1024.0f;
    c.Denoiser()->SetParameterValueById(31, 1.0f, false, true);
    ASSERT_EQ(c.ConfigureEngine(4, true), 0);
    EXPECT_EQ(c.Interface()->Engine()->FFTLength(), 4096);
    curve = static_cast<float*>(c.Filter()->GetBufferData(10, 0, &count));
    ASSERT_EQ(count, 2050 + 2048);
    if (id == 353) {
      EXPECT_FLOAT_EQ(curve[1000], 1.0f + 1000.0f / 1024.0f);
    } else {
      EXPECT_NEAR(curve[1000], 1.0f + 500.0f / 1024.0f, 0.01f);
      EXPECT_NEAR(curve[2000], 1.0f + 1000.0f / 1024.0f, 0.01f);
    }
  }
}

TEST(RestorationCompound, UpdateEngineMasks) {
  CCompoundDenoisDehiss c(353);
  c.Denoiser()->SetParameterValueById(31, 1.0f, false, true);
  ASSERT_EQ(c.CreateEngineInterface(), 0);
  uint32_t control = 0;
  EXPECT_EQ(c.UpdateEngine(0, 0x80000000u, &control), 9);  // full reconfiguration
  EXPECT_EQ(c.Interface()->Engine()->FFTLength(), 4096);
  control = 1;
  EXPECT_EQ(c.UpdateEngine(0, 8, &control), 11);
  control = 2;
  EXPECT_EQ(c.UpdateEngine(0, 0x100, &control), 5);
  CCompoundDenoisDehiss bare(203);
  control = 0;
  EXPECT_EQ(bare.UpdateEngine(0, 1, &control), -2);  // no interface to scale the curve in
  // The latency of the quality's frame mode at the interface's FFT size.
  EXPECT_EQ(c.GetLatency(nullptr), GetEngineLatency(c.GetQuality(), 4096, nullptr, false));
}

// What the denoiser's display hands to the graph painter: the engine's
// FFT length, the rectangle's edges (only their low 16 bits) kept for the
// painter's mapping, and a paint from its left to its right edge; nothing
// at all without a context or a rectangle.
struct PaintCall {
  int calls = 0;
  int32_t x0 = 0, x1 = 0, fftSize = 0, passes = 0;
  void* context = nullptr;
};
PaintCall g_paint;
void RecordPaint(CDSPEngine*, int32_t x0, int32_t x1, void* context, int32_t fftSize, int32_t passes) {
  g_paint = {g_paint.calls + 1, x0, x1, fftSize, passes, context};
}

TEST(RestorationCompound, TheNoiseGraphTakesTheRectangleAndTheFftLength) {
  CCompoundDenoisDehiss c(353);
  c.Denoiser()->SetParameterValueById(31, 1.0f, false, true);
  ASSERT_EQ(c.CreateEngineInterface(), 0);
  CAECFFTInterface& face = *c.Interface();
  CDSPEngine* engine = face.Engine();
  ASSERT_EQ(engine->FFTLength(), 4096);
  SetDenoiserGraphPainter(&RecordPaint);
  int context = 0;
  struct Case {
    GraphRect32 rect;
    GraphRect kept;
  } cases[] = {
      {{10, 20, 300, 200}, {10, 20, 300, 200}},
      {{5 + 0x10000, 7 + 0x20000, 400 + 0x30000, 90 + 0x10000}, {5, 7, 400, 90}},
      {{0, 0, 0xFFFF, 0x8000}, {0, 0, -1, -32768}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rect.left);
    g_paint = {};
    engine->Graph().denoiserView.Resolution = 256;
    engine->Graph().layout.workingRect = GraphRect{1, 2, 3, 4};
    face.DrawNoiseGraph(&context, &k.rect);
    const GraphRect& w = engine->Graph().layout.workingRect;
    EXPECT_EQ(w.left, k.kept.left);
    EXPECT_EQ(w.top, k.kept.top);
    EXPECT_EQ(w.right, k.kept.right);
    EXPECT_EQ(w.bottom, k.kept.bottom);
    EXPECT_EQ(engine->Graph().denoiserView.Resolution, 4096);
    EXPECT_EQ(g_paint.calls, 1);
    EXPECT_EQ(g_paint.x0, k.rect.left);
    EXPECT_EQ(g_paint.x1, k.rect.right);
    EXPECT_EQ(g_paint.fftSize, 4096);
    EXPECT_EQ(g_paint.passes, 1);
    EXPECT_EQ(g_paint.context, &context);
  }
  g_paint = {};
  engine->Graph().layout.workingRect = GraphRect{1, 2, 3, 4};
  const GraphRect32 rect{10, 20, 300, 200};
  face.DrawNoiseGraph(nullptr, &rect);
  face.DrawNoiseGraph(&context, nullptr);
  EXPECT_EQ(g_paint.calls, 0);
  EXPECT_EQ(engine->Graph().layout.workingRect.right, 3);
  SetDenoiserGraphPainter(nullptr);
}

TEST(RestorationCompound, OpenDialogPageKeepsTheStagesOverAStop) {
  CCompoundDenoisDehiss c(203);
  EXPECT_EQ(c.Denoiser()->BeforeOpenDialog(), 0);
  CAECFFTInterface& face = *c.Interface();
  EXPECT_TRUE(face.StagesPrepared());
  EXPECT_TRUE(face.InDialog());
  face.StopStages(false);  // a global stop while the page is open
  EXPECT_TRUE(face.StagesPrepared());
  EXPECT_EQ(c.Denoiser()->AfterOpenDialog(), 0);
  EXPECT_FALSE(face.InDialog());
  face.StopStages(false);
  EXPECT_FALSE(face.StagesPrepared());
  CVirtualDehisser alone(nullptr, nullptr);
  EXPECT_EQ(alone.BeforeOpenDialog(), -2);
  // The filter page makes the bridge answer for the FFT filter: its bypass
  // id 14 reads 1 for a filter switched off, and nothing without a page.
  CDSPParamBridge& bridge = *face.Engine()->Bridge();
  c.Filter()->SetOn(false);
  EXPECT_EQ(bridge.GetActiveParameter(14), 0.0f);
  face.BeginFilterPage();
  EXPECT_EQ(bridge.GetActiveParameter(14), 1.0f);
  face.EndFilterPage();
  EXPECT_EQ(bridge.GetActiveParameter(14), 0.0f);
}

TEST(RestorationCompound, SaveLoadIsAllOrNothing) {
  CCompoundDenoisDehiss c(203);
  c.Denoiser()->SetParameterValueById(0, 70.0f, false, true);
  int32_t n = 0;
  const int32_t* saved = c.SaveParametersToBuffer(&n);
  ASSERT_NE(saved, nullptr);
  ASSERT_GT(n, 10);
  std::vector<int32_t> words(saved, saved + n);
  EXPECT_EQ(words[0], n);
  EXPECT_EQ(words[1], 203);
  EXPECT_EQ(words[3], 4);
  EXPECT_EQ(words[5], 0);
  EXPECT_EQ(words[4], n - 5);

  c.Denoiser()->SetParameterValueById(0, 10.0f, false, true);
  struct Bad {
    const char* what;
    int word;
    int32_t value;
  } bad[] = {{"sub-block count", 3, 5}, {"another id", 1, 353}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    std::vector<int32_t> w = words;
    w[static_cast<size_t>(b.word)] = b.value;
    EXPECT_EQ(c.LoadParametersFromBuffer(w.data(), static_cast<int32_t>(w.size())), -2);
    EXPECT_EQ(c.Denoiser()->GetParameterValueById(0), 10.0f);
  }
  // A later block running past the end: the denoiser block before it is
  // not applied either.
  std::vector<int32_t> cut = words;
  const size_t dehisser = 6 + static_cast<size_t>(cut[6]) + 1;
  cut[dehisser] = 1 << 20;
  EXPECT_EQ(c.LoadParametersFromBuffer(cut.data(), static_cast<int32_t>(cut.size())), -2);
  EXPECT_EQ(c.Denoiser()->GetParameterValueById(0), 10.0f);

  // A block the member itself rejects (its second pair names index 99):
  // neither the members nor the compound's switch word change.
  std::vector<int32_t> rejected = words;
  const uint32_t switchBefore = c.GetSwitchFlags();
  rejected[2] = static_cast<int32_t>(switchBefore ^ 0x1u);
  rejected[6 + 5 + 2] = 99;
  EXPECT_NE(c.LoadParametersFromBuffer(rejected.data(), static_cast<int32_t>(rejected.size())), 0);
  EXPECT_EQ(c.Denoiser()->GetParameterValueById(0), 10.0f);
  EXPECT_EQ(c.GetSwitchFlags(), switchBefore);

  EXPECT_EQ(c.LoadParametersFromBuffer(words.data(), static_cast<int32_t>(words.size())), 0);
  EXPECT_EQ(c.Denoiser()->GetParameterValueById(0), 70.0f);
}

TEST(RestorationCompound, DuplicateCopiesMembersBuffersAndName) {
  TAFXStreamInfo info;
  info.flags = 16;
  CCompoundDenoisDehiss c(363, &info);
  c.SetState(EFFECT_OPENED);
  c.Denoiser()->SetParameterValueById(0, 77.0f, false, true);
  const char* name = "Hall_User";
  c.Denoiser()->GetEngineObject(1, reinterpret_cast<void**>(const_cast<char*>(name)));
  int32_t count = 0;
  float* curve = static_cast<float*>(c.Filter()->GetBufferData(10, 0, &count));
  ASSERT_NE(curve, nullptr);
  curve[5] = 0.25f;
  auto* copy = dynamic_cast<CCompoundDenoisDehiss*>(c.Duplicate(0x4));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, &c);
  EXPECT_EQ(copy->GetMemberCount(), 3);
  EXPECT_EQ(copy->Denoiser()->GetParameterValueById(0), 77.0f);
  EXPECT_EQ(copy->Denoiser()->NoisePrintName(), "Hall_User");
  const float* copied = static_cast<const float*>(copy->Filter()->GetBufferData(10, 0, &count));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied[5], 0.25f);
  copy->Release();
}

TEST(RestorationCompound, DenoiserDisplayNamesAndAssignment) {
  CVirtualDenoiser alone(nullptr, nullptr);
  EXPECT_STREQ(alone.GetPresetDisplayName(0, "VCam_DX200", nullptr), "Camcorder DX200");
  CCompoundDenoisDehiss a(203), b(203);
  const char* name = "Hall_User";
  a.Denoiser()->GetEngineObject(1, reinterpret_cast<void**>(const_cast<char*>(name)));
  EXPECT_EQ(b.Denoiser()->AssignFrom(a.Dehisser(), 0), -3);
  EXPECT_EQ(b.Denoiser()->AssignFrom(a.Denoiser(), 0), 0);
  EXPECT_EQ(b.Denoiser()->NoisePrintName(), "Hall_User");
}

TEST(RestorationCompound, MainsSettingAndNoisePrintList) {
  SetDenoiserMainsFrequency(55, 7);
  EXPECT_EQ(GetDenoiserMainsSetting().mainsFrequency, 50);
  EXPECT_STREQ(DefaultNoisePrintName(), "Buzz_50Hz_Bright_1");
  SetDenoiserMainsFrequency(60, 1);
  EXPECT_STREQ(DefaultNoisePrintName(), "Buzz_60Hz_Bright_1");
  char pattern[32] = {};
  uint32_t flags = 0;
  GetNoisePrintPresetFilter(pattern, sizeof pattern, &flags);
  EXPECT_STREQ(pattern, "*50Hz*.nrd");
  EXPECT_EQ(flags & 2u, 2u);
  {
    CCompoundDenoisDehiss c(203);
    EXPECT_EQ(c.Denoiser()->NoisePrintName(), "Buzz_60Hz_Bright_1");
  }
  SetDenoiserMainsFrequency(50, 0);

  // A print taken from samples becomes the selection and the engine's print.
  CCompoundDenoisDehiss c(203);
  CVirtualDenoiser& d = *c.Denoiser();
  EXPECT_EQ(d.GetSelectedNoisePrintIndex(), 1 + 6);  // the default built-in print
  SetNoisePrintPreviewPlayer(&RecordPreview);
  g_previews.clear();
  EXPECT_EQ(d.PlayNoisePrintSample(), 0);  // no sample yet
  std::vector<float> noise(2 * 20000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = 0.01f * static_cast<float>(std::sin(0.37 * i * i));
  d.SetParameterValueById(4, 0.0f);     // a set length:
  d.SetParameterValueById(3, 5000.0f);  // half a second holds all 20000 frames
  EXPECT_EQ(d.TakeNoisePrint(noise.data(), 20000, 2), 1);
  // The sample plays from a WAV file of its own, removed after the play took it.
  EXPECT_EQ(d.PlayNoisePrintSample(), 1);
  EXPECT_EQ(d.PlayNoisePrintSource(), 1);
  ASSERT_EQ(g_previews.size(), 2u);
  const std::vector<uint8_t>& wav = g_previews[0].bytes;
  // Float data: the extended format chunk and a "fact" chunk of 20000 frames.
  const uint8_t head[] = {'R',  'I', 'F', 'F', 0x32, 0x71, 0x02, 0x00, 'W', 'A', 'V', 'E',  'f',  'm', 't', ' ',
                          18,   0,   0,   0,   3,    0,    2,    0,    0x44, 0xAC, 0, 0, 0x20, 0x62, 0x05, 0,
                          8,    0,   32,  0,   0,    0,    'f',  'a',  'c', 't', 4,   0,    0,    0,   0x20, 0x4E,
                          0,    0,   'd', 'a', 't',  'a',  0,    0x71, 0x02, 0};
  ASSERT_EQ(wav.size(), sizeof head + noise.size() * 4);
  EXPECT_TRUE(std::equal(head, head + sizeof head, wav.begin()));
  EXPECT_EQ(std::memcmp(wav.data() + sizeof head, noise.data(), noise.size() * 4), 0);
  EXPECT_FALSE(std::ifstream(g_previews[0].path).good());
  EXPECT_EQ(d.NoisePrintName(), "NoisePrint");
  EXPECT_EQ(d.GetSelectedNoisePrintIndex(), 1);
  EXPECT_EQ(d.AddUserNoisePrint("Hall", 0, false), 1);
  EXPECT_EQ(d.AddUserNoisePrint("Hall_User", 0, false), -1);
  // Temporary print, user print, built-in prints: the first stored one is 2.
  ASSERT_EQ(d.TakeNoisePrint(noise.data(), 20000, 2), 1);
  EXPECT_EQ(d.GetFirstNoisePrintName(), "NoisePrint");
  EXPECT_EQ(d.GetNextNoisePrintName(), "Hall_User");
  EXPECT_EQ(d.GetFirstStoredNoisePrintIndex(), 2);
  d.DiscardTemporaryNoisePrint();
  EXPECT_EQ(c.Companion()->Entry(0), "Hall_User");
  EXPECT_EQ(d.PlayNoisePrintSample(), 0);
  SetNoisePrintPreviewPlayer(nullptr);
  d.SetNoisePrintInverted(true);
  EXPECT_TRUE(d.IsNoisePrintInverted());
  EXPECT_EQ(d.GetParameterValueById(12), 1.0f);
  d.SetNoiseReductionActive(false);
  EXPECT_TRUE(d.IsBypassed());
}

TEST(RestorationCompound, TheNoisePrintListServices) {
  // Alone, without an owner: no list, the default built-in name.
  CVirtualDenoiser alone(nullptr, nullptr);
  alone.InitNoisePrintList();
  EXPECT_FALSE(alone.ListReady());
  EXPECT_FALSE(alone.LoadNoisePrintList());
  EXPECT_EQ(alone.StoreNoisePrintSample(), 0);
  int32_t index = -5;
  EXPECT_EQ(alone.GetCurrentNoisePrintName(&index), "Buzz_50Hz_Bright_1");
  EXPECT_EQ(index, 0);
  EXPECT_EQ(alone.GetFirstNoisePrintDisplayName(), alone.GetPresetDisplayName(-1, "Buzz_50Hz_Bright_1", nullptr));
  EXPECT_EQ(alone.GetNextNoisePrintDisplayName(), "");
  for (int32_t row = 0; row < kBuiltInNoisePrintRows; ++row) EXPECT_LT(std::strlen(BuiltInNoisePrintNames[row]), 64u);
  EXPECT_STREQ(BuiltInNoisePrintNames[15], "None");

  CCompoundDenoisDehiss c(203);
  CVirtualDenoiser& d = *c.Denoiser();
  // The list keeps the engine's invert setting across its set-up.
  ASSERT_GE(c.EnsureEngineInterface(), 0);
  d.SetNoisePrintInverted(true);
  ASSERT_TRUE(d.IsNoisePrintInverted());
  d.InitNoisePrintList();
  ASSERT_TRUE(d.ListReady());
  EXPECT_TRUE(d.IsNoisePrintInverted());
  EXPECT_EQ(d.GetCurrentNoisePrintName(&index), "Buzz_50Hz_Bright_1");
  EXPECT_EQ(index, 1 + 6);
  EXPECT_EQ(d.GetCurrentNoisePrintDisplayName(&index), d.GetPresetDisplayName(-1, "Buzz_50Hz_Bright_1", nullptr));
  // The display walk gives one name per entry, the built-in prints last.
  std::vector<std::string> shown;
  for (std::string n = d.GetFirstNoisePrintDisplayName(); !n.empty(); n = d.GetNextNoisePrintDisplayName())
    shown.push_back(n);
  ASSERT_EQ(shown.size(), 15u);
  EXPECT_EQ(shown[14], d.GetPresetDisplayName(-1, "Mains_Humm_60Hz", nullptr));

  // Without a temporary print nothing is stored; with one it is kept.
  EXPECT_EQ(d.StoreNoisePrintSample(), 0);
  std::vector<float> noise(2 * 20000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = 0.01f * static_cast<float>(std::sin(0.37 * i * i));
  ASSERT_EQ(d.TakeNoisePrint(noise.data(), 20000, 2), 1);
  EXPECT_EQ(d.StoreNoisePrintSample(), 1);
  EXPECT_EQ(d.StoreNoisePrintSample(), 1);  // kept again over the first
  d.DiscardTemporaryNoisePrint();
  ASSERT_TRUE(d.LoadNoisePrintList());
  EXPECT_EQ(d.GetFirstNoisePrintName(), "PrivateNoisePrintSample_User");
  EXPECT_EQ(d.GetNextNoisePrintName(), "TapeNoise_Weak");
}

TEST(RestorationCompound, FactoryMakesCompoundsAndFacadesOnlyWhenAllowed) {
  for (AudioEffectId id : {203, 353, 363}) {
    CAudioEffect* e = CreateAudioEffect(id);
    ASSERT_NE(e, nullptr) << id;
    EXPECT_EQ(e->GetEffectId(), id);
    e->Release();
  }
  EXPECT_EQ(CreateAudioEffect(201), nullptr);
  CAudioEffect* alone = CreateAudioEffect(201, nullptr, kFactoryAllowFacades);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->GetEffectId(), 201);
  alone->Release();
}


// Feeds the compound's interface from a signal, as the fill source would.
class SignalCompound : public CCompoundDenoisDehiss {
 public:
  SignalCompound() : CCompoundDenoisDehiss(203) {}
  const uint8_t* PullInput(int32_t bytes, bool) override {
    if (words) {
      piece16.resize(static_cast<size_t>(bytes) / 2);
      for (int16_t& v : piece16) v = static_cast<int16_t>(3000.0 * std::sin(0.05 * static_cast<double>(at++)));
      return reinterpret_cast<const uint8_t*>(piece16.data());
    }
    piece.resize(static_cast<size_t>(bytes) / 4);
    for (float& v : piece) v = 0.1f * static_cast<float>(std::sin(0.05 * static_cast<double>(at++)));
    return reinterpret_cast<const uint8_t*>(piece.data());
  }
  bool words = false;
  std::vector<int16_t> piece16 = std::vector<int16_t>(1 << 16);
  std::vector<float> piece = std::vector<float>(1 << 16);
  int64_t at = 0;
};

// Blocks as long as the program's play buffer are processed, not handed
// back as they came.
TEST(RestorationCompound, PlayBufferSizedBlocksAreProcessed) {
  for (int32_t frames : {4096, 16384}) {
    SCOPED_TRACE(frames);
    SetPlayBufferSize(frames);
    SignalCompound c;
    ASSERT_EQ(c.CreateEngineInterface(), 0);
    c.Denoiser()->SetOn(true);
    CAECFFTInterface& face = *c.Interface();
    face.StopStages(true);
    face.PrepareStages();
    std::vector<float> block(2 * static_cast<size_t>(frames)), in;
    int32_t unchanged = 0;
    for (int b = 0; b < 4; ++b) {
      for (size_t i = 0; i < block.size(); ++i) block[i] = 0.1f * static_cast<float>(std::sin(0.01 * static_cast<double>(b * block.size() + i)));
      in = block;
      ASSERT_EQ(face.ProcessBlock(block.data(), frames, 2), 1);
      if (block == in) ++unchanged;
    }
    EXPECT_EQ(unchanged, 0);
  }
  SetPlayBufferSize(0);
}

TEST(RestorationCompound, ProcessedBlocksAllocateNothing) {
  SignalCompound c;
  ASSERT_EQ(c.CreateEngineInterface(), 0);
  for (CAudioEffect* m : {static_cast<CAudioEffect*>(c.Denoiser()), static_cast<CAudioEffect*>(c.Dehisser()),
                          static_cast<CAudioEffect*>(c.Filter())})
    m->SetOn(true);
  CAECFFTInterface& face = *c.Interface();
  face.SetBlockFrames(512);
  face.StopStages(true);
  face.PrepareStages();
  std::vector<float> block(2 * 512);
  face.ProcessBlock(block.data(), 512, 2);  // the first block primes
  DspAllocProbe probe;
  for (int b = 0; b < 20; ++b) ASSERT_EQ(face.ProcessBlock(block.data(), 512, 2), 1);
  EXPECT_EQ(probe.Allocations(), 0u);
  float peak = 0.0f;
  for (float v : block) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.01f);

  // 16-bit blocks run the same way (a format change starts a new run).
  c.words = true;
  std::vector<int16_t> words(2 * 512);
  face.ProcessBlock16(words.data(), 512, 2);
  DspAllocProbe probe16;
  for (int b = 0; b < 20; ++b) ASSERT_EQ(face.ProcessBlock16(words.data(), 512, 2), 1);
  EXPECT_EQ(probe16.Allocations(), 0u);
  int peak16 = 0;
  for (int16_t v : words) peak16 = std::max(peak16, std::abs(static_cast<int>(v)));
  EXPECT_GT(peak16, 300);
}

}  // namespace
