#pragma once
// The entries through which the offline spectral dialogs, the destructive
// processing and playback reach the offline run: they work out which
// samples of which project are meant and call the run once per channel
// layout.
//
// Threads: the user-interface thread, except the test fill, which runs
// where playback refills its buffers.
#include <cstdint>

#include "effects/dsp/offline_fft_run.h"
#include "engine/core/records.h"

namespace rx {
struct AudioOutUnit;
}

// A sample of a project as the run's stream (through the storage's
// cursors; a stereo pair counts two values).
class ProjectSampleStream : public SpectralStream {
 public:
  explicit ProjectSampleStream(rx::SampleInfo* s) : s_(s) {}
  [[nodiscard]] bool IsFloat() const override;
  [[nodiscard]] bool Read(int64_t index, int32_t count, float* out) override;
  [[nodiscard]] bool Write(int64_t index, int32_t count, const float* values) override;

 private:
  rx::SampleInfo* s_;
};

// The sample rate the opening dialog recorded (seconds to samples).
int32_t& OfflineRecordedRate();

// The settings the last offline processing used; an unchanged Preview
// replays its result.
struct OfflinePreviewStamp {
  int32_t resolution = -1, precision = -1;
  int16_t morphMode = -1, mode = -1;
  float vol = 0.0f;
  float absorption = 0.0f, mix = 0.0f;
  int16_t inverse = 0;
};
OfflinePreviewStamp& LastOfflinePreview();
// True when the settings differ from what the last processing used.
[[nodiscard]] bool OfflinePreviewOutdated();
// Forgets the last processing (a curve edit makes the preview old).
void InvalidateOfflinePreview();

// The wave project and range that stand for the marked range of `project`
// (`source` its original): a wave project's own marked range; a wave
// view's marked range where its file holds it (rendered first where
// objects meet there, so the view may change); an arrangement's picked
// object in its file. The analysis measures it, the real-time test plays
// it. False when there is none (no picked object, no file, a failed
// render).
struct OfflineMaterial {
  rx::ProjektInfo* wave = nullptr;
  int64_t start = 0, length = 0;
  int64_t total = 0;  // the length of the material the run may read
  int64_t check = 0;  // the length the run checks the range against
};
[[nodiscard]] bool FindOfflineMaterial(rx::ProjektInfo* project, rx::ProjektInfo* source, OfflineMaterial* out);

// Analyses the material for the current Mode: Mode 1 the first `seconds`
// of the range (0: all of it), Mode 2 at most half of it from its start,
// Mode 3 the same before its end. 1 done (also when nothing could be
// analysed for want of curves), 0 on failure.
[[nodiscard]] int32_t AnalyseOfflineSpectrum(rx::ProjektInfo* project, rx::ProjektInfo* source, float seconds);

// Processes [start, end) of a wave project with kind 1 (FFT filter),
// 2 (dehisser) or 3 (denoiser); with the test flag set, the next stretch of
// the marked range into the staging buffer. 1 done; 0 when nothing could be
// processed (no curves, a layout no run serves, a failed run).
[[nodiscard]] int32_t ProcessOfflineSpectralRange(rx::ProjektInfo* project, rx::ProjektInfo* source, int64_t start,
                                                  int64_t end, int32_t kind, int32_t flags);

// The playback refill of the real-time test (unit modes 30 and 34): fills
// `bytes` of 16-bit values, saturated. 0 when the unit has no project.
int FillFftFilterTestBuffer(rx::AudioOutUnit* unit, uint8_t* block, int bytes);
// The refill every test kind shares: `process` renders the next stretch of
// the unit's project into the staging values (0 on failure: silence).
int FillOfflineTestBuffer(rx::AudioOutUnit* unit, uint8_t* block, int bytes, int32_t (*process)(rx::ProjektInfo*));
int OfflineDehissTestHook(rx::AudioOutUnit* unit, uint8_t* block, int bytes);
// Starts and stops the test of a kind on a project: the run state is set up
// for a new stream (test flag, inputs, morph position).
void BeginOfflineSpectralTest(int32_t kind, int32_t inputChoice, int32_t testChannel);
void EndOfflineSpectralTest();

// Installs the test fills for unit modes 30 (FFT filter) and 34 (dehisser).
void InstallOfflineSpectralFills();
// Installs the destructive processors of the FFT filter (kind 32) and the
// dehisser (kind 35): the marked range is processed with the working block.
void InstallOfflineSpectralProcessors();
