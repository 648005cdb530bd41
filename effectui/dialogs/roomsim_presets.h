#pragma once
// The room simulator's preset files: room presets (".rms": the room
// parameters and the impulse response they belong to) and parameter
// presets (".rsp": the parameters alone), ini files of section "Reverb" in
// the simulator's own preset folder; and what the program keeps about them
// for its whole run (the entries chosen last, the values right after a
// load, whether the values changed since).
//
// User-interface thread only.
#include <string>

#include "effects/convolution/room_sim_engine.h"

namespace roomsim {

inline constexpr const char* kSection = "Reverb";
inline constexpr const char* kResponseKey = "ImpulseResponseFile";
inline constexpr const char* kStandardResponse = "Standard-Impulseresponse.rap";

// The string-table texts of the preset lists and file commands.
inline constexpr int kNotSavedTextId = 222;
inline constexpr const char* kNotSavedText = "Not saved parameters";
inline constexpr int kOutsideTextId = 149;
inline constexpr const char* kOutsideText = "Pre-set from another Index - not from";
inline constexpr int kPresetTitleTextId = 203;
inline constexpr const char* kPresetTitleText = "Name for Effect Set-up file...";
inline constexpr int kRoomFilterTextId = 209;
inline constexpr const char* kRoomFilterText = "Pre-set for Space Simulator(*.rms)|*.rms|All Files (*.*)|*.*||";
inline constexpr int kParameterFilterTextId = 213;
inline constexpr const char* kParameterFilterText =
    "Pre-set for Space simulator parameters(*.rsp)|*.rsp|All Files (*.*)|*.*||";
inline constexpr int kResponseTitleTextId = 21273;
inline constexpr const char* kResponseTitleText = "load RAM-Wave project...";
inline constexpr int kResponseFilterTextId = 21439;
inline constexpr const char* kResponseFilterText =
    "RAP & HDP & WAV (*.rap;*.hdp;*.wav;)|*.rap;*.hdp;*.wav;|All files (*.*)|*.*||";
inline constexpr int kResponseMissingTextId = 304;
inline constexpr const char* kResponseMissingText =
    "The file with this impulse response does not exist. Shall another file be loaded?";

// The values a preset stands for, and what the dialog compares after a
// load and at OK.
struct RoomValues {
  int gain = 0;
  int dryShare = 50;
  int diffuseDamping = 100;
  int highDamping = 100;
  int lowDamping = 100;
  int length = 100;
  int firstReflections = 100;
  int levelDisplay = 1;
  int quality = 1;
  bool operator==(const RoomValues&) const = default;
};
RoomValues ValuesOf(const RoomSimSettings& s);
// Everything but the derived response length and taps.
void PutValues(const RoomValues& v, RoomSimSettings* s);

// The preset folder: "fx-preset/RoomSim/" in the program's folder (made
// when missing).
std::string PresetFolder();

// Reads the five room parameters of section "Reverb" (100 for a missing
// file or key). A value a file holds beyond its range is taken at the
// nearest bound (a negative length as 5, a damping of 250 as 100); the file
// is not rewritten. Gain, dry share, level display and quality stay.
void ReadRoomPresetKeys(const std::string& file, RoomSimSettings* s);
// Writes every key in the order gain, dry share, the five parameters,
// level display, quality, and for a room preset with a response the
// response's path. False when the file cannot be written.
bool WriteRoomPreset(const std::string& file, const RoomSimSettings& s, const std::string& responsePath);
// The response path a room preset names ("0" when it names none).
std::string PresetResponsePath(const std::string& file);
// Puts a response path into a room preset (after the user found a moved
// file); the other keys stay as they are.
bool StorePresetResponsePath(const std::string& file, const std::string& path);

// What the program keeps for its run.
struct PresetMemory {
  int roomIndex = 0, parameterIndex = 0;
  RoomValues roomLoaded, parameterLoaded;
  std::string roomLoadedResponse;
  bool roomChanged = true, parameterChanged = true;
  std::string outsidePath;
  // The folders of the file dialogs: load/save of each kind, the response.
  std::string folders[5];
};
PresetMemory& GetPresetMemory();

}  // namespace roomsim
