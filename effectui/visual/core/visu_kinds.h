#pragma once
// The kinds of analyser window: their names (in profile section names),
// the menu commands that choose them, and how their analyser reads the
// group's ring. Any thread: constant tables.
#include <cstdint>
#include <string>

namespace rx {

inline constexpr int kVisuKindCount = 10;
enum VisuKind : int32_t {
  kVisuOsci = 0,
  kVisuPhase = 1,
  kVisuPeak = 2,
  kVisuFft1 = 3,  // spectroscope
  kVisuFft2 = 4,  // spectrogramme
  kVisuFft3 = 5,  // named, but no analyser
  kVisuCorr = 6,
  kVisuDir = 7,
  kVisuBit = 8,
  kVisuTuner = 9,  // named, but no analyser
};

// Analyser flag words: how an analyser reads the ring, and how its last
// read ended.
inline constexpr uint32_t kVisuReadSnapshot = 0x10000;
inline constexpr uint32_t kVisuReadStreaming = 0x100;
inline constexpr uint32_t kVisuReadAtWritten = 0x10;  // no more data written
inline constexpr uint32_t kVisuReadAtAudible = 0x20;  // reached what is heard
inline constexpr uint32_t kVisuReadEndBits = 0xF0;

struct VisuKindInfo {
  const char* name;       // at most 7 characters
  uint32_t command;       // menu command choosing the kind; 0 none
  uint32_t displayWord;   // what the drawing side reads
  uint32_t readMode;      // kVisuReadSnapshot, kVisuReadStreaming, 0 none
  int32_t framesPerRead;  // 0: decided by the group (ring share, FFT size)
};
inline constexpr VisuKindInfo kVisuKinds[kVisuKindCount] = {
    {"Osci", 33708, 0, kVisuReadSnapshot, 800},   {"Phase", 33709, 0, kVisuReadSnapshot, 500},
    {"Peak", 33710, 0, kVisuReadStreaming, 0},    {"Fft1", 33711, 1, kVisuReadStreaming, 0},
    {"Fft2", 33719, 256, kVisuReadStreaming, 0},  {"Fft3", 0, 0, 0, 0},
    {"Corr", 33969, 0, kVisuReadStreaming, 800},  {"Dir", 33970, 0, kVisuReadStreaming, 800},
    {"Bit", 33971, 0, kVisuReadStreaming, 800},   {"Tuner", 33984, 0, kVisuReadStreaming, 800},
};

// The kind's name; null outside 0..9.
[[nodiscard]] inline const char* VisuKindName(int32_t kind) {
  return kind >= 0 && kind < kVisuKindCount ? kVisuKinds[kind].name : nullptr;
}
// Whether a window of the kind can be made: kind 5 has no read mode, and
// no pitch analyser is supplied for the tuner (kind 9).
[[nodiscard]] inline bool VisuKindHasAnalyser(int32_t kind) {
  return kind >= 0 && kind < kVisuKindCount && kVisuKinds[kind].readMode != 0 && kind != kVisuTuner;
}
// Copies the name of kinds 0 to 9; an empty name and false for any other.
inline bool GetVisualisationKindName(std::string& name, int32_t kind) {
  const char* n = VisuKindName(kind);
  name = n != nullptr ? n : "";
  return n != nullptr;
}

}  // namespace rx
