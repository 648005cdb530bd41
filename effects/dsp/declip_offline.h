#pragma once
// The offline declipper: over a range of a project's material, an optional
// level pass that makes room for the restored peaks, then a repair pass that
// bridges every clipped run with a cubic. Runs on the thread that asked for
// it (the user-interface thread, with the progress display).
#include <cstdint>
#include <string>

// The declipper dialog's settings, stored under "dB", "Samples", "Smooth"
// and "Flags"; these defaults hold before the dialog has set them.
struct OfflineDeclipSettings {
  float clipLevelDb = -0.1f;
  int32_t confirmSamples = 3;
  int32_t endWindow = 1;
  int32_t flags = 1;  // bit 0: adjust the level first
};

// The material of the range: interleaved frames, values on the scale of the
// sample (full scale 32767 for 16-bit material, 1.0 for float material).
class DeclipMaterial {
 public:
  virtual ~DeclipMaterial() = default;
  virtual int32_t Channels() = 0;
  // The sample's value range exceeds the 16-bit one (float material).
  virtual bool IsFloat() = 0;
  // False when the material cannot be read or written there.
  virtual bool ReadFrames(int64_t first, int32_t frames, float* interleaved) = 0;
  // Writes with dither.
  virtual bool WriteFrames(int64_t first, int32_t frames, const float* interleaved) = 0;
  virtual bool WriteSample(int32_t channel, int64_t frame, float value) = 0;
  // The progress display: the text and the part done (0..1). False stops the
  // run (the continue flag was cleared).
  virtual bool Progress(const char* text, double done) {
    (void)text;
    (void)done;
    return true;
  }
};

struct OfflineDeclipResult {
  int64_t clippings = 0;
  float gain = 1.0f;  // of the level pass
  bool stopped = false;
};

OfflineDeclipResult RunOfflineDeclip(DeclipMaterial* material, const OfflineDeclipSettings& settings, int64_t start,
                                     int64_t frames);
// With the settings the declipper dialog last set (module-wide, any
// thread); afterwards the status bar shows "Clippings: %ld".
OfflineDeclipResult RunOfflineDeclip(DeclipMaterial* material, int64_t start, int64_t frames);
void SetOfflineDeclipSettings(const OfflineDeclipSettings& settings);
OfflineDeclipSettings GetOfflineDeclipSettings();
// The status bar; the shell installs it at start.
using DeclipStatusHook = void (*)(const char* text);
void SetDeclipStatusHook(DeclipStatusHook hook);
// The status bar text after a run.
std::string ClippingsStatusText(int64_t clippings);
