#pragma once
// The media device of the link's device engine: a file opened by id that
// plays by itself along a clock of its own, is seeked and stopped, and
// tells its mode, position and length in milliseconds. A video file is
// held exclusively by one device; sequencer (MIDI) and waveform files open
// as devices of their own type. Codes are those a media device gives.
//
// User-interface thread.
#include <cstdint>
#include <string>

namespace rx {

inline constexpr int kMciErrInvalidDeviceId = 257;
inline constexpr int kMciErrFileNotFound = 275;
inline constexpr int kMciErrOutOfRange = 282;
inline constexpr int kMciErrInvalidFile = 296;
inline constexpr int kMciErrMustUseShareable = 303;
inline constexpr int kMciDevTypeWaveformAudio = 522;
inline constexpr int kMciDevTypeSequencer = 523;
inline constexpr int kMciDevTypeDigitalVideo = 512;
inline constexpr int kMciModeStop = 525;
inline constexpr int kMciModePlay = 526;

// Opens the file as a device of the type (0: any the file is); 0 and the
// id, else an error code.
[[nodiscard]] int MciOpen(const std::string& path, int type, int* id);
int MciClose(int id);
// Plays from the current position at speed (1000 = normal).
int MciPlay(int id);
int MciStop(int id);
// Beyond the length: kMciErrOutOfRange, the position unchanged.
int MciSeek(int id, int64_t ms);
int MciSetSpeed(int id, int speed);
int MciSetAudio(int id, bool on);
[[nodiscard]] int MciMode(int id);
[[nodiscard]] int64_t MciPosition(int id);  // -1 for an unknown id
[[nodiscard]] int64_t MciLength(int id);
[[nodiscard]] int MciDeviceType(int id);
[[nodiscard]] std::string MciPath(int id);

}  // namespace rx
