#pragma once
// The settings block: every value of the program ini that the program keeps
// for the run, read in one pass at start and written back at exit. The
// exit writes a key only when its value differs from what the start read
// (the snapshot), so the file keeps what the user or an administrator put
// there unless the program itself changed it; a few keys (the file version,
// the DC removal) are written always.
//
// User-interface thread: read before the main window exists, written after
// the audio devices were closed. Other threads only read members.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/edit/crossfade_presets.h"
#include "shell/settings/program_settings_keys.h"
#include "shell/settings/settings_groups.h"
#include "shell/wizards/track_recognition.h"

namespace rx {

// The file version the exit writes; a file of an older version has its
// flag words upgraded when it is read.
inline constexpr int kIniFileVersion = 9001;


struct ProgramSettings {
#define RX_INT_MEMBER(section, key, form, def) int32_t key = def;
#define RX_FLOAT_MEMBER(section, key, form, def) float key = static_cast<float>(def);
#define RX_DOUBLE_MEMBER(section, key, form, def) double key = def;
#define RX_TEXT_MEMBER(section, key, def) std::string key = def;
  RX_SETTINGS_INT_KEYS(RX_INT_MEMBER)
  RX_SETTINGS_FLOAT_KEYS(RX_FLOAT_MEMBER)
  RX_SETTINGS_DOUBLE_KEYS(RX_DOUBLE_MEMBER)
  RX_SETTINGS_TEXT_KEYS(RX_TEXT_MEMBER)
#undef RX_INT_MEMBER
#undef RX_FLOAT_MEMBER
#undef RX_DOUBLE_MEMBER
#undef RX_TEXT_MEMBER

  // Keys whose defaults or limits are not fixed.
  int32_t IniFileVersion = 0;
  int32_t TimeWindowLeft = 0, TimeWindowTop = 22, TimeWindowRight = 0, TimeWindowBottom = 86;
  uint32_t ObjectDef1 = 0x20045451, ObjectDef2 = 0x20047451;
  int32_t MaxBlockNumber = 15;
  int32_t MouseModeP = 0;
  float NormFaktor = 100.0f, NormFaktorHotKey = 100.0f;
  int32_t RamBuffer = 4096, TestBuffer = 1024, StudioBuffer = 4096, RealTimeBufferSize = 8192;
  int32_t BufferNumber = 4, RecordBufferNumber = 2;
  int32_t ObjectMode = 2;
  int32_t PreRollMillis = 2000, PostRollMillis = 2000;
  int32_t RecordDevice = 0, PlayDevice = 0, AuxDevice1 = 0, AuxDevice2 = 0;
  int32_t Bit8 = 0;  // "Record" "8Bit"
  int32_t SyncMidiIn = 0, SyncMidiOut = 0, SyncSMPTEIn = 0, SyncSMPTEOut = 0, SyncMediaIn = 0;
  int32_t CursorActivePreset = 0;
  // "Factors" "Cursor...%d": the four sets of the track-marker recognition.
  TrackRecognitionSettings TrackRecognition;
  std::string RecordAutoMixerPresetInline;  // at most 63 characters
  // "Paths" "TempFilePath": taken only when the folder exists (the system's
  // temporary folder stays in force otherwise); written back always.
  std::string TempFilePath;
#define RX_PATH_MEMBER(key, def) std::string key;
  RX_SETTINGS_PATH_KEYS(RX_PATH_MEMBER)
#undef RX_PATH_MEMBER
  std::string TimeWindowFontName = "Arial";  // at most 29 characters
  // The font the user picked for the views and the main window (face and
  // LOGFONT height); empty until then.
  std::string ViewFontName;
  int32_t ViewFontHeight = 0;
  // "Skins": names of folders below the skin folder; a name whose skin
  // cannot be read is emptied at start.
  std::string VIPSkin, MixerSkin, TransportSkin;
  // Crossfade record 0 as read from "CrossFade" (the presets themselves are
  // kept by CrossfadePresets(), which the edits read).
  CrossfadePreset CrossFade;
  int32_t ChosenCrossFade = 0;
  // The saved visualisation windows: playback slots 1..10, record slots 1..5.
  VisuSettings PlaybackVis[kPlaybackVisSlots], RecordVis[kRecordVisSlots];
  ColourSet Colours;
  TimeDisplayRows TimeDisplays;
  int32_t ObjectReplaceColumns[5] = {100, 100, 100, 100, 200};
  int32_t ObjectMoveTimeInSamples[10] = {4410, 8820, 22050, 44100, 44, 88, 441, 882, 1000, 2000};
  // "Factors" "MouseWheelAction%d" and "MouseWheelButtonAction%d": the
  // functions of the wheel (0..7) and the middle button (100..103, 0 none)
  // per modifier combination (0 none, 1 Shift, 2 Ctrl, 3 Shift+Ctrl, 4 Alt,
  // 5 Shift+Alt, 6 Ctrl+Alt, 7 all three, 8 AltGr, 9 Ctrl+AltGr).
  int32_t MouseWheelActionTable[10] = {1, 4, 2, 5, 0, 0, 0, 0, 0, 0};
  int32_t MouseButtonActionTable[10] = {100, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // "Special" "DialogsWithFaderGroup0_LastFocus" and "..1_LastFocus": the
  // control the two fader-group dialogs focus first.
  int32_t DialogsWithFaderGroupLastFocus[2] = {0, 0};
  // Section "NewsFeedControl": the news panel's items ("Item_%d", as many
  // as "ItemCount" says, at most kMaxNewsFeedItems) and its "Settings" word.
  std::vector<std::string> NewsFeedItems;
  int32_t NewsFeedSettings = 0;
};

// A damaged "ItemCount" must not make the start read millions of keys.
inline constexpr int kMaxNewsFeedItems = 1000;

// What the settings depend on of the machine: the desktop work area (for
// the floating windows' default places) and the device counts (stored
// device numbers beyond them are brought back into range).
struct SettingsMachine {
  int workAreaRight = 1920, workAreaBottom = 1080;
  int waveOutDevices = 1, waveInDevices = 1;
  int extraOutputs = 0, extraInputs = 0;
  int midiInDevices = 0, midiOutDevices = 0;
};
// The machine as the device layer and the screen report it.
[[nodiscard]] SettingsMachine CurrentSettingsMachine();

// The block every subsystem reads, and the copy taken right after reading.
[[nodiscard]] ProgramSettings& Settings();
[[nodiscard]] const ProgramSettings& SettingsSnapshot();

// Reads the block, the flag words and the option table from the ini (a
// missing file gives the defaults), then takes the snapshot.
void ReadProgramSettings(const std::string& ini, const SettingsMachine& machine);
// Writes the file version, the keys written always and every key whose
// value differs from the snapshot; makes a read-only ini writable first.
// False when the file could not be written.
bool WriteProgramSettings(const std::string& ini);

// The mains frequency of the denoiser's presets, from "Install.cfg" in the
// program's folder when it names one, else from the skin file "surface.ini"
// in the bitmaps folder; read at start, never written.
void ReadDenoiserPresets(const std::string& programFolder, const std::string& bitmapsFolder);

// Crossfade record 0 from section "CrossFade" of the ini into the block
// and into the presets, then presets 1 to 6 derived from it. `flags2` is the
// "Flags2" word (bit 26 gives the default crossfade flags).
void InitCrossFadePresets(ProgramSettings& s, uint32_t flags2, const std::string& ini);
void ReadCrossFadeSettings(CrossfadePreset& record, uint32_t flags2, const std::string& ini);
// Each key of the record that differs from the reference (all without one).
void WriteCrossFadeSettings(const CrossfadePreset& record, const CrossfadePreset* reference, const std::string& ini);

}  // namespace rx
