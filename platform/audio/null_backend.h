#pragma once
// A back end without sound hardware: device 0 "Null output" takes any output
// and device 1 "Null input" delivers silence or generated input. Used when no
// sound device works, on build machines, and by tests.
#include <chrono>
#include <memory>
#include <mutex>
#include <stop_token>

#include "platform/audio/audio.h"

namespace rx::audio {

// The time base of paced null streams. Tests put in a clock of their own.
class NullClock {
 public:
  virtual ~NullClock() = default;
  // Time since an arbitrary fixed start.
  virtual std::chrono::nanoseconds Now() = 0;
  // Returns at the given time or as soon as a stop is requested.
  virtual void WaitUntil(std::chrono::nanoseconds when, std::stop_token stop) = 0;
};

// The steady system clock.
std::shared_ptr<NullClock> SteadyNullClock();

enum class NullPacing {
  kRealTime,   // one buffer per buffer period, as a sound card would ask
  kAsFastAsPossible,
};

struct NullOptions {
  NullPacing pacing = NullPacing::kRealTime;
  std::shared_ptr<NullClock> clock;  // null = SteadyNullClock()
  // Receives each output buffer after the callback filled it (on the
  // stream's thread); null discards the output.
  std::function<void(const void* data, unsigned long frames, int channels, SampleFormat format)> sink;
  // Fills each input buffer before the callback; null gives silence.
  // `firstFrame` counts the frames delivered since the stream was opened.
  std::function<void(void* data, unsigned long frames, int channels, SampleFormat format,
                      unsigned long long firstFrame)>
      generator;
};

class NullBackend final : public AudioBackend {
 public:
  static constexpr int kOutputDevice = 0;
  static constexpr int kInputDevice = 1;
  static constexpr int kMaxChannels = 64;
  static constexpr double kDefaultSampleRate = 44100.0;

  explicit NullBackend(NullOptions options = {});

  // Options for the streams opened from now on.
  void SetOptions(NullOptions options);

  std::string Name() const override { return "Null"; }
  std::vector<AudioDeviceInfo> EnumerateDevices() override;
  int DefaultOutputDevice() override { return kOutputDevice; }
  int DefaultInputDevice() override { return kInputDevice; }
  OpenResult Open(const StreamParams& params) override;

 private:
  std::mutex mutex_;
  NullOptions options_;
};

}  // namespace rx::audio
