#pragma once
// What the automatic cleaning measures and decides: the click statistics of
// the offline declick pass and the noise and hum findings of the analysis
// engine, with the decisions written into them.
#include <cstdint>
#include <functional>
#include <vector>

// Program-wide keep and result bits of the automatic cleaning.
namespace autoclean {
inline constexpr uint32_t kKeepDeclicker = 0x1;
inline constexpr uint32_t kKeepDecrackler = 0x2;
inline constexpr uint32_t kKeepDenoiser = 0x4;
inline constexpr uint32_t kKeepDehisser = 0x8;
inline constexpr uint32_t kDeclickerOn = 0x10;
inline constexpr uint32_t kDecracklerOn = 0x20;
inline constexpr uint32_t kDenoiserOn = 0x40;
inline constexpr uint32_t kDehisserOn = 0x80;
inline constexpr uint32_t kHum50Channel0 = 0x100;
inline constexpr uint32_t kHum50Channel1 = 0x200;
inline constexpr uint32_t kHum60Channel0 = 0x400;
inline constexpr uint32_t kHum60Channel1 = 0x800;
inline constexpr uint32_t kHumBits = 0xF00;
}  // namespace autoclean

// UI thread: the wizard sets the keep bits, the cleaning the others.
uint32_t& AutoCleanFlags();

// The cleaning wizard's display: four figures (-999: none) and the
// progress 0..1 of the whole measurement. Null when no wizard shows it.
using CleaningDisplay = std::function<void(float, float, float, float, float)>;
inline constexpr float kNoFigure = -999.0f;

inline constexpr int kClickWidthClasses = 7;

struct ClickStatistics {
  int32_t declickerOn = 0;
  int32_t decracklerOn = 0;
  int32_t declickerStrength = 0;  // 0..9, applied as a tenth
  int32_t crackleLevel = 0;       // 0..3
  int32_t clicks = 0;
  int32_t analysedSamples = 0;
  // Narrower than 10 samples, 10-19, 20-29, 30-49, 50-69, 70-99, 100 and more.
  int32_t widths[kClickWidthClasses] = {};
  float minutes = 0.0f;
  float clicksPerMinute = 0.0f;
  int32_t blockStart = 0;
  int32_t blockEnd = 0;
  float sensitivity = 0.0f;
  std::vector<int32_t>* positions = nullptr;  // the caller's, optional
};

inline constexpr int kProfileBins = 1024;

// Band figures of one channel: ratio 1..3, level 1..3 (dB), acceptance 1..3.
struct BandFigures {
  float ratio[3] = {};
  float level[3] = {};
  float acceptance[3] = {};
};

struct NoiseAnalysisResult {
  int32_t denoiserOn = 0;
  int32_t dehisserOn = 0;
  int32_t denoiserStrength = 0;
  int32_t dehisserStrength = 0;
  int32_t denoiserMixNegated = 0;
  int32_t dehisserMixNegated = 0;
  float profile0[kProfileBins] = {};
  BandFigures bands0;
  int32_t quietBlocks0 = 0;
  float profile1[kProfileBins] = {};
  BandFigures bands1;
  float combinedProfile[kProfileBins] = {};
  float humProfile[kProfileBins] = {};
  float profileMaximum = 0.0f;
  float profileMinimum = 0.0f;
  int32_t quietBlocks1 = 0;
  int32_t hum50[2] = {};
  int32_t hum60[2] = {};
  bool AnyHum() const { return hum50[0] || hum50[1] || hum60[0] || hum60[1]; }
};
