#pragma once
// The wave-device layer: numbered wave-out and wave-in devices that play
// queued headers and fill added ones, with the result codes, header bits and
// callbacks the playback and recording engine is written against.
//
// Devices come from a list (wave_device.h): the sound cards PortAudio finds,
// then always the null output and the null input, so that the wave-out count
// is at least 1 without a sound card. Every open handle runs a device thread
// of its own that calls the owner's procedure with OPEN, DONE/DATA and CLOSE,
// in order, one at a time.
#include <cstddef>
#include <cstdint>
#include <string>

namespace rx::audio {

// ---- result codes ----------------------------------------------------------------
inline constexpr int kWaveNoError = 0;
inline constexpr int kWaveError = 1;
inline constexpr int kWaveBadDeviceId = 2;
inline constexpr int kWaveInvalidHandle = 5;
inline constexpr int kWaveNoMemory = 7;
inline constexpr int kWaveNotSupported = 8;
inline constexpr int kWaveInvalidParam = 11;
inline constexpr int kWaveBadFormat = 32;
inline constexpr int kWaveStillPlaying = 33;
inline constexpr int kWaveUnprepared = 34;

// ---- formats ---------------------------------------------------------------------
inline constexpr uint16_t kWaveTagPcm = 1;
inline constexpr uint16_t kWaveTagFloat = 3;
inline constexpr uint16_t kWaveTagExtensible = 0xFFFE;
inline constexpr int kWaveMaxChannels = 12;

struct WaveFormat {
  uint16_t tag = kWaveTagPcm;
  uint16_t channels = 2;
  uint32_t sampleRate = 44100;
  uint32_t avgBytesPerSec = 176400;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;
  // Extensible formats only (22 extra bytes in a file): the valid bits, the
  // speaker mask and the sub-format (kWaveTagPcm or kWaveTagFloat).
  uint16_t validBits = 0;
  uint32_t channelMask = 0;
  uint16_t subFormat = 0;
};

// A plain PCM (or float for 32 bits with `isFloat`) format with the block
// align and byte rate filled in.
WaveFormat MakeWaveFormat(int channels, uint32_t rate, int bits, bool isFloat = false);
// The same format as WAVE_FORMAT_EXTENSIBLE with the given speaker mask.
WaveFormat MakeExtensibleFormat(const WaveFormat& plain, uint32_t channelMask);
// True for float samples (tag 3, or extensible with the float sub-format).
bool IsFloatFormat(const WaveFormat& format);
// What is wrong with a format a device is asked to take (empty when it is
// sound): 1-12 channels, 8, 16, 24 or 32 bits (float only 32), block align
// and byte rate that agree, a rate of 1000..768000 Hz.
std::string WaveFormatProblem(const WaveFormat& format);

// ---- headers ---------------------------------------------------------------------
inline constexpr uint32_t kWhdrDone = 0x1;
inline constexpr uint32_t kWhdrPrepared = 0x2;
inline constexpr uint32_t kWhdrBeginLoop = 0x4;
inline constexpr uint32_t kWhdrEndLoop = 0x8;
inline constexpr uint32_t kWhdrInQueue = 0x10;

// One buffer handed to a device. The owner keeps it alive and untouched
// from Write/AddBuffer until its DONE/DATA callback.
struct WaveHeader {
  uint8_t* data = nullptr;
  uint32_t bufferLength = 0;
  uint32_t bytesRecorded = 0;
  uintptr_t user = 0;
  uint32_t flags = 0;
  uint32_t loops = 0;
  // The device's own: the queue link and the bytes used so far.
  WaveHeader* next = nullptr;
  uint32_t deviceOffset = 0;
};

// ---- callbacks and handles -------------------------------------------------------
enum class WaveMessage { kOutOpen, kOutClose, kOutDone, kInOpen, kInClose, kInData };

class WaveOut;
class WaveIn;

// Called on the handle's device thread; `header` only with kOutDone and
// kInData. It may write or add headers again but must not close the handle.
using WaveOutProc = void (*)(WaveOut* handle, WaveMessage message, void* instance, WaveHeader* header);
using WaveInProc = void (*)(WaveIn* handle, WaveMessage message, void* instance, WaveHeader* header);

// Open flag: only ask whether the device takes the format.
inline constexpr unsigned kWaveFormatQuery = 0x1;

enum class WaveTimeType { kBytes, kSamples };
struct WaveTime {
  WaveTimeType type = WaveTimeType::kSamples;  // asked for; the device may answer in bytes
  uint64_t value = 0;
};

struct WaveCaps {
  char name[32] = {};
  uint16_t channels = 0;
  bool isNull = false;  // a device without sound hardware
};

// ---- output ----------------------------------------------------------------------
// Any thread; the device list is read, never changed, here.
[[nodiscard]] int WaveOutDeviceCount();
[[nodiscard]] int WaveOutGetCaps(int device, WaveCaps* caps);
// kWaveBadFormat when the device does not take the format (also with
// kWaveFormatQuery, which opens nothing and leaves *handle null).
[[nodiscard]] int WaveOutOpen(WaveOut** handle, int device, const WaveFormat& format, WaveOutProc proc,
                              void* instance, unsigned flags);
// kWaveStillPlaying while headers are queued; never from the callback.
[[nodiscard]] int WaveOutClose(WaveOut* handle);
[[nodiscard]] int WaveOutPrepareHeader(WaveOut* handle, WaveHeader* header);
// kWaveStillPlaying while the header is queued.
[[nodiscard]] int WaveOutUnprepareHeader(WaveOut* handle, WaveHeader* header);
// kWaveUnprepared for a header that was not prepared. Any thread, the
// playback thread included: takes no lock and allocates nothing.
[[nodiscard]] int WaveOutWrite(WaveOut* handle, WaveHeader* header);
[[nodiscard]] int WaveOutPause(WaveOut* handle);
[[nodiscard]] int WaveOutRestart(WaveOut* handle);
// Gives every queued header back (DONE) and sets the position to 0; returns
// after their callbacks ran (unless called from the callback itself).
[[nodiscard]] int WaveOutReset(WaveOut* handle);
// Frames (or bytes, see WaveTime) played since open or the last reset.
[[nodiscard]] int WaveOutGetPosition(WaveOut* handle, WaveTime* time);
// The device's own output volume: left in the low word, right in the high
// word, 0xFFFF full. kWaveNotSupported for a device without one.
[[nodiscard]] int WaveOutGetVolume(int device, uint32_t* volume);
[[nodiscard]] int WaveOutSetVolume(int device, uint32_t volume);

// ---- input -----------------------------------------------------------------------
[[nodiscard]] int WaveInDeviceCount();
[[nodiscard]] int WaveInGetCaps(int device, WaveCaps* caps);
[[nodiscard]] int WaveInOpen(WaveIn** handle, int device, const WaveFormat& format, WaveInProc proc,
                             void* instance, unsigned flags);
// kWaveStillPlaying while headers are added.
[[nodiscard]] int WaveInClose(WaveIn* handle);
[[nodiscard]] int WaveInPrepareHeader(WaveIn* handle, WaveHeader* header);
[[nodiscard]] int WaveInUnprepareHeader(WaveIn* handle, WaveHeader* header);
// Any thread, the recording's DATA callback included: takes no lock and
// allocates nothing, as WaveInGetPosition.
[[nodiscard]] int WaveInAddBuffer(WaveIn* handle, WaveHeader* header);
[[nodiscard]] int WaveInStart(WaveIn* handle);
// Stops filling; the partly filled header comes back with what it holds.
[[nodiscard]] int WaveInStop(WaveIn* handle);
// Stops and gives every added header back; the position returns to 0.
[[nodiscard]] int WaveInReset(WaveIn* handle);
[[nodiscard]] int WaveInGetPosition(WaveIn* handle, WaveTime* time);
// A message for the input's driver (a speed or clock request). No device
// of this system takes one: kWaveNotSupported for an open input.
inline constexpr unsigned kWaveInSpeedMessage = 16439;
[[nodiscard]] int WaveInMessage(WaveIn* handle, unsigned message, uintptr_t value);

// ---- time ------------------------------------------------------------------------
// Milliseconds of a steady clock (wraps after 49 days as a 32-bit count).
// Tests replace it; null puts the steady clock back.
uint32_t TimeGetTime();
void SetTimeSource(uint32_t (*source)());

}  // namespace rx::audio
