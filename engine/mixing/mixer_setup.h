#pragma once
// Mixer set-ups: how many tracks, submix and aux busses an arrangement
// should have, its master mode, and how its tracks are spread over the
// audio devices. They are kept as named presets in ".mis" text files in the
// effect preset folder and applied to an arrangement in one go.
//
// Not the ".MIX" project file of the project-file layer: that one
// (ReadMixerSetupFile (project, path, track)) carries mix settings, this one
// (ReadMixerSetupFile (name, data, flags)) the mixer's layout.
//
// Everything here runs on the user-interface thread.
#include <cstdint>
#include <string>
#include <vector>

namespace rx {

struct ProjektInfo;

// One track of a set-up. A fresh entry has output, input and the last word
// -1 and the rest 0.
struct MixerSetupTrack {
  int32_t output = -1;    // "Output": output device (or bus target) of the track
  int32_t input = -1;     // "Input": input device of the track
  int32_t flags = 0;      // 0x1 "2Bus" routed to a bus, 0x2 "Bus" submix bus, 0x4 "Aux" aux bus
  int32_t surround = 0;   // "2Surround": the track's surround routing
  int32_t last = -1;
  bool operator==(const MixerSetupTrack&) const = default;
};
inline constexpr int32_t kSetupTrackToBus = 0x1;
inline constexpr int32_t kSetupTrackSubmix = 0x2;
inline constexpr int32_t kSetupTrackAux = 0x4;

// How tracks are given devices (deviceMode).
enum : int32_t {
  kDeviceModeNone = 0,        // nothing assigned
  kDeviceModeDefault = 1,     // the default devices; only the first track armed
  kDeviceModePerTrack = 2,    // device h for track h
  kDeviceModeFromSetup = 3,   // the devices the set-up's track entries name
  kDeviceModeMonoPairs = 4,   // two tracks a device, hard left and right
  kDeviceModeMonoPan = 6,     // the default output, panned as mode 4; inputs as mode 4
};
// Which side the assignment touches (devicePlayRecord).
enum : int32_t { kDeviceOutputs = 0, kDeviceInputs = 1, kDeviceBoth = 2 };

struct MixerSetupData {
  int32_t keepTracks = 1;        // "KeepTracks": leave the number of tracks alone
  int32_t keepBusses = 1;        // "KeepBusses"
  int32_t keepAuxes = 1;         // "KeepAuxes"
  int32_t keepMasters = 1;       // "KeepMasters": leave the master mode alone
  int32_t tracks = 0;            // "Tracks": wanted number of normal tracks
  int32_t submixBusses = 0;      // "SubmixBusses"
  int32_t auxBusses = 0;         // "AuxBusses"
  int32_t masterMode = 1;        // "MasterMode": bit 0 and bit 1 (surround master)
  int32_t deviceMode = 0;        // "DeviceMode"
  int32_t devicePlayRecord = 0;  // "DevicePlayRecord"
  int32_t deviceStartTrack = 0;  // "DeviceStartTrack": from 1; 0 or less the current track
  int32_t deviceTracks = 0;      // "DeviceTracks": 0 or less all to the end
  int32_t extraBusses = 0;       // busses of the surround master; not stored
  int32_t extraAuxes = 0;
  std::vector<MixerSetupTrack> trackEntries;  // by track index
};

// The track array a file is read into when the data has none.
inline constexpr int kMixerSetupFileTracks = 1000;
// The most normal tracks a set-up may ask for.
inline constexpr int kMixerSetupMaxTracks = 1000;
// What this program allows of each bus kind.
inline constexpr int kMaxSubmixBusses = 0;
inline constexpr int kMaxAuxBusses = 1;
// The longest preset name the project keeps (characters).
inline constexpr size_t kMixerSetupNameMax = 99;

// Flags of ReadMixerSetupFile and WriteMixerSetupFile.
inline constexpr uint32_t kSetupInPresetFolder = 0x1;  // the name is a preset of the preset folder
inline constexpr uint32_t kSetupAddExtension = 0x2;    // ".mis" is added to the name

// The file a set-up name stands for: with kSetupInPresetFolder the name is a
// bare preset name (no folder part, no "..": empty result otherwise) in the
// root effect preset folder; kSetupAddExtension adds ".mis" unless the name
// already ends in it.
[[nodiscard]] std::string MixerSetupPath(const std::string& name, uint32_t flags);

// Reads a ".mis" file into `data`: the track entries are made fresh (1000
// when the data has none), deviceStartTrack starts at 1 and devicePlayRecord
// and deviceTracks at 0, then the file's keys apply. False with `error` set,
// and `data` untouched, when the file cannot be read, is damaged (a line
// longer than 255 characters, bytes that are not text, a value that is not a
// number, a count out of range) or holds no "MixerSetup=1" line (another
// format version).
[[nodiscard]] bool ReadMixerSetupFile(const std::string& name, MixerSetupData* data, uint32_t flags,
                                      std::string* error = nullptr);
// Writes the set-up as a ".mis" file, replacing an older one whole. False
// with `error` set when it cannot be written (the old file then stays).
[[nodiscard]] bool WriteMixerSetupFile(const std::string& name, const MixerSetupData& data, uint32_t flags,
                                       std::string* error = nullptr);
// The bytes WriteMixerSetupFile writes.
[[nodiscard]] std::string FormatMixerSetup(const MixerSetupData& data);

// The dialog's starting values from an arrangement: one entry per track
// (output, input, bus word, surround), the counts of normal tracks, submix
// busses and aux busses, the rest at the dialog's defaults. False for a wave
// project or one in wave-view mode.
[[nodiscard]] bool TakeMixerSetupFromProject(const ProjektInfo* project, MixerSetupData* data);

// The name of the last set-up applied to the project (empty when none or
// the project has no mixer state).
[[nodiscard]] std::string GetMixerSetupName(ProjektInfo* project);
// Keeps at most kMixerSetupNameMax characters (whole UTF-8 characters).
void SetMixerSetupName(ProjektInfo* project, const std::string& name);

// Applies a set-up: adds tracks and busses up to the wanted counts (never
// removes any; busses not beyond what the program allows), assigns devices,
// pans and record arming as deviceMode says, and refreshes the project's
// window and the mixer. With Shift held, record arming stays as it is.
// 0 for null arguments, a wave project, one in wave-view mode or one
// without mixer state; else 1.
int ApplyMixerSetup(ProjektInfo* project, const MixerSetupData* data);

// A preset chosen in a preset menu (command ids from kPresetMenuFirstId):
// with mode -1 whether its master mode has the surround bit; otherwise it
// becomes the project's set-up name and is applied (1). 0 when the command
// names no preset or the preset cannot be read (the reason in `error`).
int ApplyMixerPresetFromMenu(int menuCommand, int mode, ProjektInfo* project, std::string* error = nullptr);

// The dialog's plus buttons of the bus counts: true when one more bus of
// the kind fits the program's limit (extra + count + 1); otherwise the
// user is told (message 906 or 907) and false.
[[nodiscard]] bool CheckMixerBusLimit(bool aux, int extra, int count);

// The mixer's refresh after a set-up was applied; nothing while no mixer
// window has installed one (batch runs, tests).
void SetMixerSetupRefresher(void (*refresh)(ProjektInfo* project));

}  // namespace rx
