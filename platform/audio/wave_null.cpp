// The null and file devices: a paced endpoint that moves sample bytes
// between the handle's headers and nothing, silence, or a WAV file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include "platform/audio/wave_device.h"
#include "platform/audio/wave_file.h"
#include "platform/base/wake_event.h"

namespace rx::audio {

// ---- the manual clock ----------------------------------------------------------------

void ManualWaveClock::Advance(uint64_t frames) {
  std::lock_guard lock(mutex_);
  for (Client* c : clients_) c->Step(frames);
  for (Client* c : clients_) c->Settle();
}

void ManualWaveClock::Add(Client* client) {
  std::lock_guard lock(mutex_);
  clients_.push_back(client);
}

void ManualWaveClock::Remove(Client* client) {
  std::lock_guard lock(mutex_);
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

namespace {

// Largest step of one pass; also the pace unit in real time (about 10 ms).
constexpr uint64_t kChunkFrames = 4096;

// Runs `step(frames)` at the pace chosen: on a thread of its own in real
// time or as fast as there is work, or from the manual clock.
//
// The playback thread wakes the device's thread after every buffer it
// writes, so the wake takes no lock (a WakeEvent).
class PacedEndpoint : public WaveEndpoint, public ManualWaveClock::Client {
 public:
  PacedEndpoint(const WaveFormat& format, NullDeviceOptions options)
      : format_(format), options_(std::move(options)) {
    scratch_.resize(kChunkFrames * format_.blockAlign);
  }

  // Called by the subclass once it can step.
  void Begin() {
    if (options_.pacing == WavePacing::kManual) {
      if (options_.clock) options_.clock->Add(this);
      return;
    }
    // Without a descriptor the thread still looks for work every 20 ms.
    wake_.emplace();
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
  }

  // Called by the subclass's destructor, before its members go.
  void End() {
    if (options_.pacing == WavePacing::kManual) {
      if (options_.clock) options_.clock->Remove(this);
      return;
    }
    if (thread_.joinable()) {
      thread_.request_stop();
      Wake();
      thread_.join();
    }
  }

  // Any thread; never blocks. A manually paced device has no thread to wake.
  void Wake() override {
    if (wake_) wake_->Wake();
  }

  void Step(uint64_t frames) override {
    while (frames > 0) {
      const uint64_t n = std::min(frames, kChunkFrames);
      StepChunk(static_cast<std::size_t>(n));
      frames -= n;
    }
  }

 protected:
  // Moves `frames` frames through scratch_.
  virtual void StepChunk(std::size_t frames) = 0;
  // True when stepping has something to move.
  virtual bool HasWork() = 0;

  const WaveFormat format_;
  NullDeviceOptions options_;
  std::vector<uint8_t> scratch_;

 private:
  using Clock = std::chrono::steady_clock;

  // Sleeps until a wake or `wait` has passed, and takes the wakes that came.
  void Sleep(Clock::duration wait) {
    if (wait > Clock::duration::zero()) wake_->Sleep(std::chrono::duration_cast<std::chrono::nanoseconds>(wait));
  }

  // A write before the look at HasWork left a wake that ends the sleep at
  // once; the periodic look-in is for a device without a descriptor.
  void WaitForWork(std::stop_token stop) {
    if (!stop.stop_requested()) Sleep(std::chrono::milliseconds(20));
  }

  // Real time: sleeps to `due` whatever wakes come (End's wake comes with
  // the stop request, which ends the sleep).
  void SleepUntil(Clock::time_point due, std::stop_token stop) {
    for (Clock::time_point now = Clock::now(); now < due && !stop.stop_requested(); now = Clock::now()) {
      Sleep(due - now);
    }
  }

  void Run(std::stop_token stop) {
    const double rate = format_.sampleRate;
    while (!stop.stop_requested()) {
      if (!HasWork()) {
        WaitForWork(stop);
        continue;
      }
      if (options_.pacing == WavePacing::kAsFastAsPossible) {
        StepChunk(kChunkFrames);
        continue;
      }
      // Real time: each deadline is reckoned from the start of this run of
      // work, so rounding never adds up; a gap starts a new run.
      const Clock::time_point start = Clock::now();
      const std::size_t frames = std::max<std::size_t>(64, static_cast<std::size_t>(rate / 100));
      uint64_t done = 0;
      while (!stop.stop_requested() && HasWork()) {
        done += frames;
        SleepUntil(start + std::chrono::nanoseconds(static_cast<int64_t>(done * 1e9 / rate)), stop);
        if (stop.stop_requested()) break;
        StepChunk(frames);
      }
    }
  }

  std::optional<platform::WakeEvent> wake_;  // threaded pacing only
  std::jthread thread_;
};

// Output into nothing, or into a WAV file.
class NullOutEndpoint final : public PacedEndpoint {
 public:
  NullOutEndpoint(const WaveFormat& format, NullDeviceOptions options, WaveOutPort* port, std::FILE* file)
      : PacedEndpoint(format, std::move(options)), port_(port), file_(file) {
    Begin();
  }
  ~NullOutEndpoint() override {
    End();
    if (file_ != nullptr) {
      // The sizes become known only now; a write failure leaves the file's
      // header at size 0, which readers take as empty rather than as noise.
      const std::vector<uint8_t> header = WaveFileHeader(format_, static_cast<uint32_t>(written_));
      if (written_ & 1) std::fputc(0, file_);
      std::fseek(file_, 0, SEEK_SET);
      std::fwrite(header.data(), 1, header.size(), file_);
      std::fclose(file_);
    }
  }
  void Settle() override { port_->WaitDelivered(); }

 protected:
  void StepChunk(std::size_t frames) override {
    const std::size_t bytes = port_->Pull(file_ != nullptr ? scratch_.data() : nullptr,
                                          std::min(frames * format_.blockAlign, scratch_.size()));
    if (file_ != nullptr && bytes > 0) written_ += std::fwrite(scratch_.data(), 1, bytes, file_);
  }
  bool HasWork() override { return port_->Pending() > 0; }

 private:
  WaveOutPort* const port_;
  std::FILE* const file_;
  uint64_t written_ = 0;
};

// Input of silence, generated samples, or a WAV file's data.
class NullInEndpoint final : public PacedEndpoint {
 public:
  NullInEndpoint(const WaveFormat& format, NullDeviceOptions options, WaveInPort* port, std::FILE* file,
                 uint64_t fileBytes)
      : PacedEndpoint(format, std::move(options)), port_(port), file_(file), fileLeft_(fileBytes) {
    Begin();
  }
  ~NullInEndpoint() override {
    End();
    if (file_ != nullptr) std::fclose(file_);
  }
  void Settle() override { port_->WaitDelivered(); }

 protected:
  void StepChunk(std::size_t frames) override {
    const std::size_t bytes = std::min(frames * format_.blockAlign, scratch_.size());
    std::size_t filled = 0;
    if (file_ != nullptr && fileLeft_ > 0) {
      filled = std::fread(scratch_.data(), 1, std::min<uint64_t>(bytes, fileLeft_), file_);
      fileLeft_ = filled == 0 ? 0 : fileLeft_ - filled;
    }
    if (filled < bytes) {
      if (options_.generator != nullptr && file_ == nullptr) {
        options_.generator(scratch_.data(), bytes, format_, captured_);
      } else {
        std::memset(scratch_.data() + filled, 0, bytes - filled);
      }
    }
    port_->Push(scratch_.data(), bytes);
    captured_ += bytes / format_.blockAlign;
  }
  bool HasWork() override { return port_->Ready(); }

 private:
  WaveInPort* const port_;
  std::FILE* const file_;
  uint64_t fileLeft_;
  uint64_t captured_ = 0;
};

WaveCaps NamedCaps(const std::string& name, int channels, bool isNull) {
  WaveCaps caps;
  std::snprintf(caps.name, sizeof caps.name, "%s", name.c_str());
  caps.channels = static_cast<uint16_t>(channels);
  caps.isNull = isNull;
  return caps;
}

class NullOutput final : public WaveOutDevice {
 public:
  NullOutput(NullDeviceOptions options, std::string path) : options_(std::move(options)), path_(std::move(path)) {}
  WaveCaps Caps() const override { return NamedCaps(path_.empty() ? "Null output" : "File output", kWaveMaxChannels, true); }
  int CheckFormat(const WaveFormat&) override { return kWaveNoError; }
  int Open(const WaveFormat& format, WaveOutPort* port, std::unique_ptr<WaveEndpoint>* endpoint) override {
    std::FILE* file = nullptr;
    if (!path_.empty()) {
      file = std::fopen(path_.c_str(), "wb");
      if (file == nullptr) return kWaveError;
      const std::vector<uint8_t> header = WaveFileHeader(format, 0);
      if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        std::fclose(file);
        return kWaveError;
      }
    }
    *endpoint = std::make_unique<NullOutEndpoint>(format, options_, port, file);
    return kWaveNoError;
  }
  // A volume word to set and read back, as a card's mixer keeps one; it
  // does not scale what the device takes.
  int GetVolume(uint32_t* volume) override {
    *volume = volume_.load();
    return kWaveNoError;
  }
  int SetVolume(uint32_t volume) override {
    volume_.store(volume);
    return kWaveNoError;
  }

 private:
  NullDeviceOptions options_;
  std::string path_;
  std::atomic<uint32_t> volume_{0xFFFFFFFFu};
};

class NullInput final : public WaveInDevice {
 public:
  NullInput(NullDeviceOptions options, std::string path) : options_(std::move(options)), path_(std::move(path)) {}
  WaveCaps Caps() const override { return NamedCaps(path_.empty() ? "Null input" : "File input", kWaveMaxChannels, true); }
  int CheckFormat(const WaveFormat& format) override {
    if (path_.empty()) return kWaveNoError;
    WaveFileLayout layout;
    if (!ReadLayout(&layout)) return kWaveError;
    const WaveFormat& f = layout.format;
    const bool same = f.channels == format.channels && f.sampleRate == format.sampleRate &&
                      f.bitsPerSample == format.bitsPerSample && IsFloatFormat(f) == IsFloatFormat(format);
    return same ? kWaveNoError : kWaveBadFormat;
  }
  int Open(const WaveFormat& format, WaveInPort* port, std::unique_ptr<WaveEndpoint>* endpoint) override {
    std::FILE* file = nullptr;
    uint64_t bytes = 0;
    if (!path_.empty()) {
      WaveFileLayout layout;
      if (!ReadLayout(&layout)) return kWaveError;
      file = std::fopen(path_.c_str(), "rb");
      if (file == nullptr || std::fseek(file, static_cast<long>(layout.dataOffset), SEEK_SET) != 0) {
        if (file != nullptr) std::fclose(file);
        return kWaveError;
      }
      // Whole frames only, so a torn last frame never shifts the channels.
      bytes = layout.dataBytes - layout.dataBytes % format.blockAlign;
    }
    *endpoint = std::make_unique<NullInEndpoint>(format, options_, port, file, bytes);
    return kWaveNoError;
  }

 private:
  bool ReadLayout(WaveFileLayout* layout) const {
    // The data chunk must start within the first 64 KB.
    std::vector<uint8_t> head(65536);
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) return false;
    const std::size_t got = std::fread(head.data(), 1, head.size(), file);
    std::fclose(file);
    return ParseWaveFileHeader(head.data(), got, layout);
  }

  NullDeviceOptions options_;
  std::string path_;
};

}  // namespace

std::shared_ptr<WaveOutDevice> MakeNullOutput(NullDeviceOptions options) {
  return std::make_shared<NullOutput>(std::move(options), std::string());
}
std::shared_ptr<WaveInDevice> MakeNullInput(NullDeviceOptions options) {
  return std::make_shared<NullInput>(std::move(options), std::string());
}
std::shared_ptr<WaveOutDevice> MakeFileOutput(std::string path, NullDeviceOptions options) {
  return std::make_shared<NullOutput>(std::move(options), std::move(path));
}
std::shared_ptr<WaveInDevice> MakeFileInput(std::string path, NullDeviceOptions options) {
  return std::make_shared<NullInput>(std::move(options), std::move(path));
}

}  // namespace rx::audio
