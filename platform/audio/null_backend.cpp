/*
 * Plays the part of a sound card with an ordinary thread. Open checks the parameters and gives the
 * stream its own copy of the options; Start then launches the thread. For each buffer, Run waits
 * for the deadline when paced, fills the input, clears the output, calls the callback and passes
 * the output to the sink. control_ serialises starting and joining, while atomic flags let
 * IsActive answer without waiting for it.
 */
#include "platform/audio/null_backend.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <vector>

namespace rx::audio {
namespace {

class SteadyClock final : public NullClock {
 public:
  std::chrono::nanoseconds Now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  void WaitUntil(std::chrono::nanoseconds when, std::stop_token stop) override {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    const std::chrono::steady_clock::time_point at(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(when));
    // Nobody notifies this local condition variable: the wait ends at the deadline or through the
    // stop token. The predicate stays false so that a spurious wake-up does not end it early.
    cv.wait_until(lock, stop, at, [] { return false; });
  }
};

// The stream whose thread is running this code, so that a callback that stops
// its own stream does not wait for itself.
thread_local const void* t_runningStream = nullptr;

class NullStream final : public AudioStream {
 public:
  NullStream(const StreamParams& params, NullOptions options)
      : params_(params), options_(std::move(options)) {
    if (!options_.clock) options_.clock = SteadyNullClock();
    const int bytes = BytesPerSample(params_.format);
    // Sizes are in bytes: 1024 frames of 2 channels in kInt16 take 1024 * 2 * 2 = 4096. A
    // direction without channels gets an empty buffer.
    input_.resize(static_cast<std::size_t>(params_.framesPerBuffer) * params_.inputChannels * bytes);
    output_.resize(static_cast<std::size_t>(params_.framesPerBuffer) * params_.outputChannels * bytes);
  }

  ~NullStream() override { Close(); }

  AudioStatus Start() override {
    std::lock_guard lock(control_);
    if (closed_) return AudioStatus::Fail("The audio stream is closed.");
    if (active_) return AudioStatus::Fail("The audio stream is already running.");
    // A thread that has finished stays joinable, and assigning a new one over it would terminate
    // the program.
    if (thread_.joinable()) thread_.join();  // ended by its callback
    // A stop request cannot be withdrawn, so each run needs a fresh source.
    stop_ = std::stop_source();
    // Set before the thread exists; set afterwards, it could overwrite the false of a run that has
    // already ended.
    active_ = true;
    thread_ = std::thread([this, token = stop_.get_token()] { Run(token); });
    return AudioStatus::Ok();
  }

  AudioStatus Stop() override {
    // Returns without taking control_, since another thread may hold it while joining this one.
    // IsActive stays true until Run leaves its loop.
    if (t_runningStream == this) {
      // Asked from the callback: the thread ends after it returns.
      stop_.request_stop();
      return AudioStatus::Ok();
    }
    std::lock_guard lock(control_);
    if (thread_.joinable()) {
      stop_.request_stop();
      thread_.join();
    }
    active_ = false;
    return AudioStatus::Ok();
  }

  AudioStatus Close() override {
    // Set before stopping, so later starts are refused. A Start already past its check holds
    // control_; Stop, called from another thread, waits for it and then ends the new run.
    closed_ = true;
    return Stop();
  }

  bool IsActive() const override { return active_; }

 private:
  void Run(std::stop_token stop) {
    t_runningStream = this;
    const double rate = params_.sampleRate;
    const unsigned long frames = params_.framesPerBuffer;
    const std::chrono::nanoseconds start = options_.clock->Now();
    void* in = params_.inputChannels > 0 ? input_.data() : nullptr;
    void* out = params_.outputChannels > 0 ? output_.data() : nullptr;
    for (unsigned long long buffer = 0; !stop.stop_requested(); ++buffer) {
      // The first buffer is due at once. At 1024 frames and 44100 Hz, buffer 100 is due after
      // 2321995465 ns; adding up 100 rounded periods of 23219955 ns would be 35 ns late.
      if (options_.pacing == NullPacing::kRealTime && buffer > 0) {
        // Each deadline is reckoned from the start, so rounding never adds up.
        const long double ns = static_cast<long double>(buffer) * frames * 1e9L / rate;
        options_.clock->WaitUntil(start + std::chrono::nanoseconds(std::llround(ns)), stop);
        if (stop.stop_requested()) break;
      }
      if (in != nullptr) {
        if (options_.generator) {
          options_.generator(in, frames, params_.inputChannels, params_.format, framesDelivered_);
        } else {
          std::memset(in, 0, input_.size());
        }
      }
      // Whatever the callback leaves unwritten is thus silence, not the remains of the previous
      // buffer.
      if (out != nullptr) std::memset(out, 0, output_.size());
      bool more = false;
      try {
        more = params_.callback(in, out, frames);
      } catch (...) {
        // An exception leaving the thread function would terminate the program, so it ends the
        // stream like a false return; the sink still gets this buffer.
        more = false;
      }
      if (out != nullptr && options_.sink) options_.sink(out, frames, params_.outputChannels, params_.format);
      framesDelivered_ += frames;
      if (!more) break;
    }
    active_ = false;
    t_runningStream = nullptr;
  }

  const StreamParams params_;
  NullOptions options_;
  std::vector<unsigned char> input_;
  std::vector<unsigned char> output_;
  // Not reset by Start, so the generator's firstFrame goes on counting after a restart.
  unsigned long long framesDelivered_ = 0;  // touched by the stream thread only
  std::mutex control_;
  std::thread thread_;
  std::stop_source stop_;
  std::atomic<bool> active_{false};
  std::atomic<bool> closed_{false};
};

}  // namespace

std::shared_ptr<NullClock> SteadyNullClock() {
  static const std::shared_ptr<NullClock> clock = std::make_shared<SteadyClock>();
  return clock;
}

NullBackend::NullBackend(NullOptions options) : options_(std::move(options)) {}

void NullBackend::SetOptions(NullOptions options) {
  std::lock_guard lock(mutex_);
  options_ = std::move(options);
}

std::vector<AudioDeviceInfo> NullBackend::EnumerateDevices() {
  // Open uses the device number as an index into this list, so the order must match kOutputDevice
  // and kInputDevice.
  return {
      {kOutputDevice, "Null output", 0, kMaxChannels, kDefaultSampleRate, true},
      {kInputDevice, "Null input", kMaxChannels, 0, kDefaultSampleRate, true},
  };
}

OpenResult NullBackend::Open(const StreamParams& params) {
  OpenResult result;
  const std::vector<AudioDeviceInfo> devices = EnumerateDevices();
  if (params.device < 0 || params.device >= static_cast<int>(devices.size())) {
    result.error = "There is no audio device number " + std::to_string(params.device) + ".";
    return result;
  }
  result.error = CheckStreamParams(params, devices[params.device]);
  if (!result.error.empty()) return result;
  NullOptions options;
  {
    // Copied under the lock because SetOptions may run on another thread; streams already open
    // keep the options they had.
    std::lock_guard lock(mutex_);
    options = options_;
  }
  result.stream = std::make_unique<NullStream>(params, std::move(options));
  return result;
}

}  // namespace rx::audio
