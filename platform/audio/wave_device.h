#pragma once
// The back-end side of the wave-device layer: what a device implements, the
// ports through which it moves sample bytes in and out of the queued
// headers, the device list, the clocks of the null and file devices and the
// fault injection used by tests.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/wave.h"

namespace rx::audio {

struct WaveFaults;

// ---- ports: called by the back end's own thread -------------------------------------
// That thread may be a sound card's audio callback: Pull, Pending, Push and
// Ready take no lock, never wait and allocate nothing (while a reset or
// stop of the handle runs they move nothing). WaitDelivered waits, and is
// for the manual clock's settling only.
class WaveOutPort {
 public:
  virtual ~WaveOutPort() = default;
  // Copies up to `bytes` queued bytes into `dst` (null: discards them) and
  // hands used-up headers to the device thread. Nothing while paused. The
  // bytes taken.
  virtual std::size_t Pull(uint8_t* dst, std::size_t bytes) = 0;
  // Bytes queued and not yet pulled (0 while paused).
  [[nodiscard]] virtual std::size_t Pending() = 0;
  // Returns once the device thread has called back every header pulled so far.
  virtual void WaitDelivered() = 0;
  // The faults this handle obeys (set by a fault-injecting device at open).
  virtual void SetFaults(std::shared_ptr<WaveFaults> faults) = 0;
};

class WaveInPort {
 public:
  virtual ~WaveInPort() = default;
  // Writes captured bytes into the added headers; full headers go back
  // through the device thread. Bytes without a header are dropped (counted).
  // Nothing while stopped. The bytes stored.
  virtual std::size_t Push(const uint8_t* src, std::size_t bytes) = 0;
  // True while started with at least one added header.
  [[nodiscard]] virtual bool Ready() = 0;
  virtual void WaitDelivered() = 0;
  // The faults this handle obeys (set by a fault-injecting device at open).
  virtual void SetFaults(std::shared_ptr<WaveFaults> faults) = 0;
};

// What a device runs for one open handle; destroying it stops the device's
// own thread or stream. Wake is called after a write, add, restart or start.
class WaveEndpoint {
 public:
  virtual ~WaveEndpoint() = default;
  virtual void Wake() {}
};

class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;
  virtual WaveCaps Caps() const = 0;
  // kWaveNoError when the format plays on this device, else kWaveBadFormat.
  virtual int CheckFormat(const WaveFormat& format) = 0;
  // Starts serving `port` (which outlives the endpoint).
  virtual int Open(const WaveFormat& format, WaveOutPort* port, std::unique_ptr<WaveEndpoint>* endpoint) = 0;
  // The device's own volume (WaveOutGetVolume); none unless a device has one.
  virtual int GetVolume(uint32_t* /*volume*/) { return kWaveNotSupported; }
  virtual int SetVolume(uint32_t /*volume*/) { return kWaveNotSupported; }
};

class WaveInDevice {
 public:
  virtual ~WaveInDevice() = default;
  virtual WaveCaps Caps() const = 0;
  virtual int CheckFormat(const WaveFormat& format) = 0;
  virtual int Open(const WaveFormat& format, WaveInPort* port, std::unique_ptr<WaveEndpoint>* endpoint) = 0;
};

// ---- sound cards -----------------------------------------------------------------
// What a sound card's stream runs on the library's audio thread once a
// buffer: playback pulls the queued bytes (what the queue lacks plays as
// silence), recording pushes the captured ones. `blockAlign` is the bytes
// of one frame. Neither locks, waits or allocates.
AudioCallback CardPlayCallback(WaveOutPort* port, std::size_t blockAlign);
AudioCallback CardRecordCallback(WaveInPort* port, std::size_t blockAlign);

// ---- faults ----------------------------------------------------------------------
// Faults a test can switch on at any time for the devices wrapped with them.
struct WaveFaults {
  std::atomic<int> refuseBits{0};        // formats of these bits give kWaveBadFormat
  std::atomic<int> openResult{0};        // nonzero: Open fails with this code
  std::atomic<int> writesBeforeFailure{-1};  // >= 0: that many writes succeed, then kWaveError
  std::atomic<int> lateDoneMs{0};        // each DONE/DATA callback comes this late
  std::atomic<bool> positionInBytes{false};  // answer position requests in bytes
  std::atomic<int64_t> positionShift{0};     // frames added to every position answer
};
std::shared_ptr<WaveOutDevice> WithFaults(std::shared_ptr<WaveOutDevice> device, std::shared_ptr<WaveFaults> faults);
std::shared_ptr<WaveInDevice> WithFaults(std::shared_ptr<WaveInDevice> device, std::shared_ptr<WaveFaults> faults);

// ---- null and file devices ---------------------------------------------------------
enum class WavePacing {
  kRealTime,          // as a sound card would: the sample rate sets the pace
  kAsFastAsPossible,  // whatever is queued goes at once
  kManual,            // only when a test advances the clock
};

// The clock of manually paced devices. Advance moves every handle opened on
// such a device by `frames` and returns after their callbacks ran.
class ManualWaveClock {
 public:
  void Advance(uint64_t frames);

  // Back-end side: a paced handle registers its step for the clock's life.
  struct Client {
    virtual ~Client() = default;
    virtual void Step(uint64_t frames) = 0;
    virtual void Settle() = 0;
  };
  void Add(Client* client);
  void Remove(Client* client);

 private:
  std::mutex mutex_;
  std::vector<Client*> clients_;
};

struct NullDeviceOptions {
  WavePacing pacing = WavePacing::kRealTime;
  std::shared_ptr<ManualWaveClock> clock;  // kManual only
  // Input only: fills captured bytes (`first` counts the frames captured
  // since open); null gives silence.
  void (*generator)(uint8_t* data, std::size_t bytes, const WaveFormat& format, uint64_t first) = nullptr;
};

// "Null output" / "Null input": play into nothing, record silence.
std::shared_ptr<WaveOutDevice> MakeNullOutput(NullDeviceOptions options = {});
std::shared_ptr<WaveInDevice> MakeNullInput(NullDeviceOptions options = {});
// An output that writes what it plays into a WAV file (the header's sizes
// are completed at close); an input that records a WAV file's data (the
// format must match the file's; past its end, silence).
std::shared_ptr<WaveOutDevice> MakeFileOutput(std::string path, NullDeviceOptions options = {});
std::shared_ptr<WaveInDevice> MakeFileInput(std::string path, NullDeviceOptions options = {});

// ---- the device list -----------------------------------------------------------------
struct WaveDeviceList {
  std::vector<std::shared_ptr<WaveOutDevice>> outputs;
  std::vector<std::shared_ptr<WaveInDevice>> inputs;
};
// The sound cards (none when "RX_AUDIO" is "null" or PortAudio does not
// start), then the null output and input in real time, and last the file
// output, which writes each play into FileOutputPath() in real time (the
// file of the last play stays until the next one); the file input last
// among the inputs, which records the data of FileInputPath() in real time
// (a recording must take the file's rate, channels and resolution; past
// the file's end it records silence, and without the file it does not
// open).
WaveDeviceList DefaultWaveDevices();
inline constexpr const char* kFileOutputName = "played.wav";
// kFileOutputName in the settings folder.
[[nodiscard]] std::string FileOutputPath();
inline constexpr const char* kFileInputName = "record-input.wav";
// kFileInputName in the settings folder.
[[nodiscard]] std::string FileInputPath();
// Replaces the list (tests; handles already open keep their device). An
// empty list goes back to the default one at the next use.
void SetWaveDevices(WaveDeviceList list);

}  // namespace rx::audio
