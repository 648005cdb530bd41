// The spectral stages' feeds of the rack's displays and meters: the
// denoiser's drawing buffer 30, the output spectrum in buffer 13 and the
// output meters. Audio thread: the buffers were sized on the user-interface
// thread, and a buffer someone else holds is skipped this time.
#include <algorithm>
#include <cmath>

#include "effects/dsp/dsp_engine.h"
#include "effects/dsp/dsp_param_bridge.h"
#include "effects/dsp/rack_displays.h"

void CDSPEngine::FeedDenoiserDisplay(const float* x, const float* magnitudeIn, int32_t half) {
  if (bridge_ == nullptr || x == nullptr || magnitudeIn == nullptr || !IsRackDenoiserDisplayShown()) return;
  if (bridge_->AcquireBufferUse(30, true)) {
    int32_t count = 0;
    // Count 0: never grown here.
    if (float* target = bridge_->GetBuffer(30, 0, &count)) {
      const int32_t bins = std::min(half, count / 2);
      for (int32_t i = 0; i < bins; ++i) {
        const float out = std::sqrt(x[2 * i] * x[2 * i] + x[2 * i + 1] * x[2 * i + 1]);
        target[2 * i] = out;
        target[2 * i + 1] = std::fabs(out - magnitudeIn[i]);
      }
    }
  }
  bridge_->AcquireBufferUse(30, false);
}

void CDSPEngine::FeedSpectrumDisplays(const float* x, int32_t, int32_t half, float* scratch) {
  if (bridge_ == nullptr || x == nullptr || scratch == nullptr || restoration_ == nullptr) return;
  if (!IsAnyRackDisplayShown()) return;
  for (int32_t i = 0; i < half; ++i) scratch[i] = std::sqrt(x[2 * i] * x[2 * i] + x[2 * i + 1] * x[2 * i + 1]);
  const bool due = ++displayBlocks_ >= kRackDisplayEveryBlocks;
  if (due) displayBlocks_ = 0;
  RackMeterTarget* meter = meterTarget_.load(std::memory_order_acquire);
  if (due && meter != nullptr && IsRackSpectrumDisplayShown() && half >= 3) {
    // The peak of the spectrum smoothed over three bins, so a single
    // stray bin does not drive the meter.
    float peak = 0.0f;
    for (int32_t i = 1; i + 1 < half; ++i) peak = std::max(peak, (scratch[i - 1] + scratch[i] + scratch[i + 1]) / 3.0f);
    meter->PostMeterValue(peak * kSpectrumMeterScale, kSpectrumOutputMeter);
    if (!params_.filterOn) meter->PostMeterValue(peak * kSpectrumMeterScale, kSpectrumSecondMeter);
  }
  // The output spectrum for the dialogs, averaged over the display count.
  const int32_t average = restoration_->displayAveraging;
  bridge_->AddToBuffer(scratch, half, 13, 1.0f / 32768.0f, average > 1 ? 2 : 0, average > 1 ? average : 1);
}
