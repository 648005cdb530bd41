#pragma once
// What the VST host asks of the rest of the program: the mixer project's
// rate, tempo and metre, the transport state, the block size plug-ins get,
// and where requests that must reach the user-interface thread go. The
// program installs its answers at start (SetVstHostEnvironment); until then
// a plug-in sees a stopped transport at 44100 Hz, 120 beats a minute, 4/4.
#include <cstdint>

namespace rx {

namespace vst2 {
struct AEffect;
}

// How the process is running when a plug-in asks.
enum class VstProcessLevel : int32_t { kUser = 1, kRealtime = 2, kOffline = 4 };

struct VstHostEnvironment {
  // Any thread. Rate 0 or less, tempo 0 or less, a metre of 0 keep the
  // defaults (44100, 120, 4/4).
  int32_t (*sampleRate)() = nullptr;
  double (*tempo)() = nullptr;
  void (*timeSignature)(int32_t* numerator, int32_t* denominator) = nullptr;
  // True while the program plays, starts playing or mixes down.
  bool (*transportRunning)() = nullptr;
  // True while a mixdown is prepared or runs.
  bool (*mixingDown)() = nullptr;
  // True while playback starts (preload).
  bool (*playStarting)() = nullptr;
  // The position the stopped transport stands at (the cursor), when known.
  bool (*cursorPosition)(int64_t* position) = nullptr;
  // Playback thread: hands a plug-in's idle or display request to the
  // user-interface thread (which then calls OnVstIdleMessage). Must not
  // allocate or wait.
  void (*postIdleRequest)(vst2::AEffect* effect, int32_t reason) = nullptr;
  // User-interface thread: runs the thread's pending window messages.
  void (*pumpMessages)() = nullptr;
  // The program's language code for plug-ins (1 English, 2 German, 3
  // French, 4 Italian, 5 Spanish).
  int32_t (*language)() = nullptr;
};

// User-interface thread, at start and in tests.
void SetVstHostEnvironment(const VstHostEnvironment& environment);
[[nodiscard]] const VstHostEnvironment& GetVstHostEnvironment();

// Any thread: the answers with their defaults filled in.
[[nodiscard]] int32_t VstHostSampleRate();
[[nodiscard]] double VstHostTempo();
void VstHostTimeSignature(int32_t* numerator, int32_t* denominator);
[[nodiscard]] VstProcessLevel VstHostProcessLevel();

// Any thread: the block size plug-ins are given: the play-buffer length
// capped by option "VSTMaxBufferSize" (a positive value caps to itself, a
// negative one to 1024, 0 leaves it).
[[nodiscard]] int32_t GetVstBlockSize();
// The same rule on given values (the settings dialog shows it too).
[[nodiscard]] int32_t VstBlockSizeFor(int32_t playBufferSize, int32_t maxBufferSize);

}  // namespace rx
