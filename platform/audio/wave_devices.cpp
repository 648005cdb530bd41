// The sound-card devices (through the PortAudio back end), the fault
// wrappers, and the default device list.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/portaudio_backend.h"
#include "platform/audio/wave_device.h"
#include "platform/base/folders.h"

namespace rx::audio {
namespace {

// ---- sound cards ---------------------------------------------------------------------

// The stream formats the back end opens: 16-bit integer and 32-bit float.
bool StreamFormat(const WaveFormat& f, SampleFormat* out) {
  // Sample kind and width must both match: 24-bit integers or 64-bit floats reach the final
  // return, which gives false and leaves *out unset.
  if (IsFloatFormat(f) && f.bitsPerSample == 32) {
    *out = SampleFormat::kFloat32;
    return true;
  }
  if (!IsFloatFormat(f) && f.bitsPerSample == 16) {
    *out = SampleFormat::kInt16;
    return true;
  }
  return false;
}

WaveCaps CardCaps(const AudioDeviceInfo& info, int channels) {
  WaveCaps caps;
  // snprintf cuts a name too long for the fixed field and still ends it with a zero byte.
  std::snprintf(caps.name, sizeof caps.name, "%s", info.name.c_str());
  caps.channels = static_cast<uint16_t>(std::min(channels, kWaveMaxChannels));
  return caps;
}

class StreamEndpoint final : public WaveEndpoint {
 public:
  explicit StreamEndpoint(std::unique_ptr<AudioStream> stream) : stream_(std::move(stream)) {}
  // The stream's callback holds a bare pointer to the port, so the port has to outlive this
  // endpoint.
  ~StreamEndpoint() override { stream_->Close(); }

 private:
  std::unique_ptr<AudioStream> stream_;
};

// About 20 ms per period: short enough for the ring of the playback
// units, long enough not to starve on a loaded machine.
unsigned long PeriodFrames(uint32_t rate) { return std::max<unsigned long>(256, rate / 50); }

// Borrows the back end without owning it. DefaultWaveDevices passes the pointer of a
// function-local static, which outlives the list it fills.
class CardOutput final : public WaveOutDevice {
 public:
  CardOutput(PortAudioBackend* backend, AudioDeviceInfo info) : backend_(backend), info_(std::move(info)) {}
  WaveCaps Caps() const override { return CardCaps(info_, info_.maxOutputChannels); }
  int CheckFormat(const WaveFormat& format) override {
    SampleFormat sf;
    return StreamFormat(format, &sf) && format.channels <= info_.maxOutputChannels ? kWaveNoError : kWaveBadFormat;
  }
  int Open(const WaveFormat& format, WaveOutPort* port, std::unique_ptr<WaveEndpoint>* endpoint) override {
    StreamParams p;
    if (!StreamFormat(format, &p.format)) return kWaveBadFormat;
    p.device = info_.index;
    p.outputChannels = format.channels;
    p.sampleRate = format.sampleRate;
    p.framesPerBuffer = PeriodFrames(format.sampleRate);
    // The callback counts in frames but the port in bytes, so blockAlign is captured here. It has
    // to be in the parameters before the back end opens the stream.
    p.callback = CardPlayCallback(port, format.blockAlign);
    OpenResult r = backend_->Open(p);
    // Once started, the stream may pull from the port before Open returns, so the port must be
    // ready when it is passed in. The endpoint is filled only after a successful start; on failure
    // the caller's pointer stays as it was and the local result drops the stream.
    if (!r || !r.stream->Start()) return kWaveError;
    *endpoint = std::make_unique<StreamEndpoint>(std::move(r.stream));
    return kWaveNoError;
  }

 private:
  PortAudioBackend* backend_;
  AudioDeviceInfo info_;
};

class CardInput final : public WaveInDevice {
 public:
  CardInput(PortAudioBackend* backend, AudioDeviceInfo info) : backend_(backend), info_(std::move(info)) {}
  WaveCaps Caps() const override { return CardCaps(info_, info_.maxInputChannels); }
  int CheckFormat(const WaveFormat& format) override {
    SampleFormat sf;
    return StreamFormat(format, &sf) && format.channels <= info_.maxInputChannels ? kWaveNoError : kWaveBadFormat;
  }
  int Open(const WaveFormat& format, WaveInPort* port, std::unique_ptr<WaveEndpoint>* endpoint) override {
    StreamParams p;
    if (!StreamFormat(format, &p.format)) return kWaveBadFormat;
    p.device = info_.index;
    p.inputChannels = format.channels;
    p.sampleRate = format.sampleRate;
    p.framesPerBuffer = PeriodFrames(format.sampleRate);
    p.callback = CardRecordCallback(port, format.blockAlign);
    OpenResult r = backend_->Open(p);
    // As with playback, data may be pushed into the port before Open returns, and the endpoint is
    // set only when the stream has started.
    if (!r || !r.stream->Start()) return kWaveError;
    *endpoint = std::make_unique<StreamEndpoint>(std::move(r.stream));
    return kWaveNoError;
  }

 private:
  PortAudioBackend* backend_;
  AudioDeviceInfo info_;
};

// ---- faults ----------------------------------------------------------------------

template <typename Device, typename Port>
class Faulty final : public Device {
 public:
  // The fault settings are shared, not copied, and are read again on each call, so a change made
  // later also affects a device that is already wrapped.
  Faulty(std::shared_ptr<Device> inner, std::shared_ptr<WaveFaults> faults)
      : inner_(std::move(inner)), faults_(std::move(faults)) {}
  WaveCaps Caps() const override { return inner_->Caps(); }
  int CheckFormat(const WaveFormat& format) override {
    // Zero refuses nothing. Any other value refuses formats of that width whatever their kind: 32
    // refuses both 32-bit integers and 32-bit floats. One load serves both tests, so a change from
    // another thread cannot fall between them.
    const int bits = faults_->refuseBits.load();
    if (bits != 0 && format.bitsPerSample == bits) return kWaveBadFormat;
    return inner_->CheckFormat(format);
  }
  int Open(const WaveFormat& format, Port* port, std::unique_ptr<WaveEndpoint>* endpoint) override {
    // A forced result wins over everything else, and the inner device is not touched.
    if (const int r = faults_->openResult.load(); r != kWaveNoError) return r;
    // This calls the wrapper's own check, so a width refused by refuseBits is refused on opening
    // too, even if the caller skipped CheckFormat.
    if (const int r = CheckFormat(format); r != kWaveNoError) return r;
    // Must come before the inner Open, since a card's stream can start using the port inside that
    // call.
    port->SetFaults(faults_);
    return inner_->Open(format, port, endpoint);
  }

 private:
  std::shared_ptr<Device> inner_;
  std::shared_ptr<WaveFaults> faults_;
};

// Case does not matter, so "NULL" works too. An unset variable, or any other text, lets the cards
// be listed.
bool OnlyNullWanted() {
  const char* wanted = std::getenv("RX_AUDIO");
  return wanted != nullptr && strcasecmp(wanted, "null") == 0;
}

}  // namespace

// The returned callback runs on the audio back end's schedule and keeps only the bare port
// pointer.
AudioCallback CardPlayCallback(WaveOutPort* port, std::size_t blockAlign) {
  return [port, blockAlign](const void*, void* output, unsigned long frames) {
    const std::size_t want = frames * blockAlign;
    auto* out = static_cast<uint8_t*>(output);
    // For 960 frames of 16-bit stereo (blockAlign 4), want is 3840 bytes. If the port has 3000,
    // the last 840 are zeroed; zero bytes mean silence in both formats that StreamFormat accepts,
    // so the callback need not know which one is playing.
    const std::size_t got = port->Pull(out, want);
    // What the queue lacks plays as silence (an underrun).
    if (got < want) std::memset(out + got, 0, want - got);
    return true;
  };
}

AudioCallback CardRecordCallback(WaveInPort* port, std::size_t blockAlign) {
  return [port, blockAlign](const void* input, void*, unsigned long frames) {
    // A period without an input buffer is skipped: nothing is pushed, not even silence.
    if (input != nullptr) port->Push(static_cast<const uint8_t*>(input), frames * blockAlign);
    return true;
  };
}

std::shared_ptr<WaveOutDevice> WithFaults(std::shared_ptr<WaveOutDevice> device, std::shared_ptr<WaveFaults> faults) {
  return std::make_shared<Faulty<WaveOutDevice, WaveOutPort>>(std::move(device), std::move(faults));
}
std::shared_ptr<WaveInDevice> WithFaults(std::shared_ptr<WaveInDevice> device, std::shared_ptr<WaveFaults> faults) {
  return std::make_shared<Faulty<WaveInDevice, WaveInPort>>(std::move(device), std::move(faults));
}

WaveDeviceList DefaultWaveDevices() {
  WaveDeviceList list;
  if (!OnlyNullWanted()) {
    // The library stays started for the program's life, as the devices
    // listed here may be opened at any time.
    static std::unique_ptr<PortAudioBackend> backend = PortAudioBackend::Create();
    // The static is set up once, on the first call that wants cards. If Create gave nothing, later
    // calls do not try again, and the lists hold only the null and file devices.
    if (backend) {
      for (const AudioDeviceInfo& d : backend->EnumerateDevices()) {
        // A device with both directions gets one entry in each list, each with its own copy of the
        // device info.
        if (d.maxOutputChannels > 0) list.outputs.push_back(std::make_shared<CardOutput>(backend.get(), d));
        if (d.maxInputChannels > 0) list.inputs.push_back(std::make_shared<CardInput>(backend.get(), d));
      }
    }
  }
  // Added whatever happened above, so neither list is ever empty.
  list.outputs.push_back(MakeNullOutput());
  // Last, so that choosing it moves no other device's number.
  list.outputs.push_back(MakeFileOutput(FileOutputPath()));
  list.inputs.push_back(MakeNullInput());
  // Last, so that choosing it moves no other device's number.
  list.inputs.push_back(MakeFileInput(FileInputPath()));
  return list;
}

std::string FileOutputPath() { return platform::SettingsFolder() + "/" + kFileOutputName; }
std::string FileInputPath() { return platform::SettingsFolder() + "/" + kFileInputName; }

}  // namespace rx::audio
