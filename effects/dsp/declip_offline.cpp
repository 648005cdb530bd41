/*
 * Repairs clipped runs in a range of material, channel by channel: an optional dry scan measures
 * the restored peaks, the whole range is scaled down to fit them, and a last scan writes the
 * bridges. ScanChannel drives both scans through one ClipTracker, and the sink it is given decides
 * whether a bridge is measured or written. The level pass must come first, because the repair
 * threshold is derived from its gain. The dialog's settings sit behind a mutex and the status hook
 * in an atomic.
 */
#include "effects/dsp/declip_offline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "effects/dsp/declip.h"

namespace {

constexpr int32_t kBlockFrames = 4096;

std::mutex g_settingsLock;
OfflineDeclipSettings g_settings;
std::atomic<DeclipStatusHook> g_statusHook{nullptr};

// Collects the largest value of every bridge without writing it.
class PeakOfRepairs : public ClipRepairSink {
 public:
  // Starting at full scale keeps the gain derived from this peak at or below 0.999, even when no
  // bridge rises above full scale.
  explicit PeakOfRepairs(float start) : largest(start) {}
  void WriteRepair(const float* values, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) largest = std::max(largest, std::fabs(values[i]));
  }
  float largest;
};

class RepairIntoMaterial : public ClipRepairSink {
 public:
  RepairIntoMaterial(DeclipMaterial* m, int32_t channel) : material_(m), channel_(channel) {}
  void At(int64_t frame) { frame_ = frame; }
  void WriteRepair(const float* values, int32_t count) override {
    // The run ends one sample before the current frame: with frame_ 105 and count 5 the values go
    // to frames 100 to 104. At must therefore be called for a sample before the tracker sees it.
    for (int32_t i = 0; i < count; ++i) material_->WriteSample(channel_, frame_ - count + i, values[i]);
  }

 private:
  DeclipMaterial* material_;
  int32_t channel_;
  int64_t frame_ = 0;
};

DeclipSettings TrackerSettings(const OfflineDeclipSettings& s, float level) {
  DeclipSettings t;
  t.clipLevel = level;
  // The settings may hold any number: 0 confirm samples becomes 1, 250 becomes 100.
  t.confirmLength = std::clamp(s.confirmSamples, 1, 100);
  t.endWindow = std::clamp(s.endWindow, 0, kDeclipMaxEndWindow);
  t.signTests = false;
  return t;
}

// Feeds one channel of the range through a tracker, handing each sample's
// frame to `visit` first.
template <class Visit>
bool ScanChannel(DeclipMaterial* m, int32_t channel, int64_t start, int64_t frames, std::vector<float>& block,
                 ClipTracker* tracker, const DeclipSettings& settings, ClipRepairSink* sink, Visit visit,
                 const char* text, double partDone, double partShare) {
  const int32_t channels = m->Channels();
  ResetClipTracker(tracker);
  for (int64_t done = 0; done < frames; done += kBlockFrames) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, frames - done));
    if (!m->Progress(text, partDone + partShare * static_cast<double>(done) / static_cast<double>(frames)))
      return false;
    // A range that cannot be read ends this channel's pass.
    if (!m->ReadFrames(start + done, n, block.data())) return true;
    for (int32_t f = 0; f < n; ++f) {
      visit(start + done + f);
      TrackClipSample(tracker, settings, block[static_cast<size_t>(f) * channels + channel], sink);
    }
  }
  return true;
}

}  // namespace

OfflineDeclipResult RunOfflineDeclip(DeclipMaterial* m, const OfflineDeclipSettings& settings, int64_t start,
                                     int64_t frames) {
  OfflineDeclipResult result;
  if (m == nullptr || frames <= 0 || start < 0) return result;
  const int32_t channels = m->Channels();
  if (channels < 1) return result;
  const float fullScale = m->IsFloat() ? 1.0f : 32767.0f;
  // Decibels to amplitude on the scale of the material: -0.1 dB is a factor of about 0.9886, or
  // about 32392 for 16-bit material.
  const float level = static_cast<float>(std::pow(10.0, 0.05 * settings.clipLevelDb)) * fullScale;
  std::vector<float> block(static_cast<size_t>(kBlockFrames) * channels);
  auto tracker = std::make_unique<ClipTracker>();

  if ((settings.flags & 1) != 0) {
    float gain = 1.0f;
    bool clipped = false;
    for (int32_t c = 0; c < channels; ++c) {
      PeakOfRepairs peak(fullScale);
      const int64_t before = tracker->repaired;
      if (!ScanChannel(m, c, start, frames, block, tracker.get(), TrackerSettings(settings, level), &peak,
                       [](int64_t) {}, "De-clipping (part 1 of 3)", 0.0, 1.0)) {
        result.stopped = true;
        return result;
      }
      // The count before the scan is above 0 only when an earlier channel has already set clipped,
      // so a smaller count on a later channel loses nothing.
      clipped = clipped || tracker->repaired > before;
      // The smallest gain found is later applied to all channels, which keeps their balance. A
      // float peak of 2.0 gives 1.0 / 2.0 * 0.999 = 0.4995.
      gain = std::min(gain, fullScale / peak.largest * 0.999f);
    }
    // Without a clipping there is nothing to make room for: the material
    // stays as it is.
    if (clipped) {
      for (int64_t done = 0; done < frames; done += kBlockFrames) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(kBlockFrames, frames - done));
        if (!m->Progress("De-clipping (part 2 of 3)", static_cast<double>(done) / static_cast<double>(frames))) {
          result.stopped = true;
          return result;
        }
        if (!m->ReadFrames(start + done, n, block.data())) break;
        for (int32_t i = 0; i < n * channels; ++i) block[static_cast<size_t>(i)] *= gain;
        m->WriteFrames(start + done, n, block.data());
      }
      result.gain = gain;
    }
  }

  // The level pass lowers the clipped plateaus too, so the threshold moves with them: 0.9886 at a
  // gain of 0.4995 becomes about 0.4938. Without that pass the gain is 1.
  const DeclipSettings repair = TrackerSettings(settings, level * result.gain);
  for (int32_t c = 0; c < channels; ++c) {
    RepairIntoMaterial sink(m, c);
    if (!ScanChannel(m, c, start, frames, block, tracker.get(), repair, &sink,
                     [&sink](int64_t frame) { sink.At(frame); }, "De-clipping (part 3 of 3)", 0.0, 1.0)) {
      result.stopped = true;
      // Bridges written before the stop stay in the material, so they are counted.
      result.clippings += tracker->repaired;
      return result;
    }
    result.clippings += tracker->repaired;
  }
  return result;
}

std::string ClippingsStatusText(int64_t clippings) {
  char text[48];
  std::snprintf(text, sizeof text, "Clippings: %ld", static_cast<long>(clippings));
  return text;
}

void SetOfflineDeclipSettings(const OfflineDeclipSettings& settings) {
  std::lock_guard<std::mutex> hold(g_settingsLock);
  g_settings = settings;
}

OfflineDeclipSettings GetOfflineDeclipSettings() {
  std::lock_guard<std::mutex> hold(g_settingsLock);
  return g_settings;
}

void SetDeclipStatusHook(DeclipStatusHook hook) { g_statusHook.store(hook); }

OfflineDeclipResult RunOfflineDeclip(DeclipMaterial* material, int64_t start, int64_t frames) {
  // The run works on a copy of the settings, so a change made meanwhile counts from the next run
  // on.
  const OfflineDeclipResult result = RunOfflineDeclip(material, GetOfflineDeclipSettings(), start, frames);
  // Loaded once, so the pointer tested is also the pointer called.
  if (const DeclipStatusHook hook = g_statusHook.load()) hook(ClippingsStatusText(result.clippings).c_str());
  return result;
}
