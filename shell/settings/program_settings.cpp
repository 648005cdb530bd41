#include "shell/settings/program_settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "effects/framework/denoiser_presets.h"
#include "engine/edit/fx_kinds.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "engine/playback/dither.h"
#include "engine/playback/transport.h"
#include "engine/playback/midi_devices.h"
#include "engine/output/play_range.h"
#include "engine/storage/projectpaths.h"
#include "engine/storage/systembase.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/base/files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/audio/wave.h"
#include "shell/services/option_table.h"
#include "engine/project/project_shell.h"
#include "engine/services/settings_flags.h"
#include "engine/edit/wave_undo.h"
#include "shell/settings/ini_access.h"

namespace rx {
namespace {

ProgramSettings g_settings;
ProgramSettings g_snapshot;

enum class Form { I, T, F, D };

// A number text the way the block's own readers take it: the default for a
// text that is not one.
int32_t ReadInt(const char* section, const char* key, Form form, int32_t def, const std::string& ini) {
  return form == Form::I ? ReadIniInt(section, key, def, ini) : ReadIniIntText(section, key, def, ini);
}

double ReadNumber(const char* section, const char* key, double def, const std::string& ini) {
  return ReadIniDouble(section, key, def, ini);
}

bool WriteNumber(const char* section, const char* key, Form form, double value, const std::string& ini) {
  char text[64];
  std::snprintf(text, sizeof text, form == Form::F ? "%f" : "%lf", value);
  return WriteIniString(section, key, text, ini);
}

std::string Numbered(const char* key, int n) { return key + std::to_string(n); }

// Each set's keys default to the built-in values of its source.
void ReadTrackRecognition(TrackRecognitionSettings& t, const std::string& ini) {
  ResetTrackRecognitionSettings(t, -1);
  for (int n = 0; n < kTrackRecognitionSources; ++n) {
    t.thresholdFactor[n] = static_cast<float>(
        ReadNumber("Factors", Numbered("CursorThresholdFactor", n).c_str(), t.thresholdFactor[n], ini));
    const struct {
      const char* key;
      int32_t* value;
    } keys[] = {{"CursorMinPauseLengthInMilliSeconds", &t.minPauseMs[n]},
                {"CursorMinTrackLengthInMilliSeconds", &t.minTrackMs[n]},
                {"CursorMinSideLengthInMilliSeconds", &t.minSideMs[n]},
                {"CursorMinTresholdInDB", &t.maxBreakLevelDb[n]},
                {"CursorMaxTresholdInDB", &t.minBreakLevelDb[n]},
                {"CursorDetectVinylOrCassetteSideChange", &t.recogniseSides[n]}};
    for (const auto& k : keys) *k.value = ReadIniIntText("Factors", Numbered(k.key, n).c_str(), *k.value, ini);
  }
}

std::string FaderGroupFocusKey(int n) { return "DialogsWithFaderGroup" + std::to_string(n) + "_LastFocus"; }

// Stored device numbers count the wave devices first, then the second
// driver family; one past the devices present takes the last of them.
int32_t DeviceInRange(int32_t device, int count) {
  return count > 0 && device >= count ? count - 1 : device;
}

// Buffer counts are taken as unsigned: beyond 10 (negative ones included) is 10.
int32_t BufferCount(int32_t n) { return static_cast<uint32_t>(n) > 10 ? 10 : n; }

// A MIDI device number the system does not have is device 0.
int32_t MidiInRange(int32_t device, int count) {
  return static_cast<uint16_t>(device) >= static_cast<uint16_t>(count) ? 0 : device;
}

// The program's folder with its separator, as the path defaults join it.
std::string ProgramFolderWithSlash() {
  std::string program = platform::ProgramFolder();
  if (!program.empty() && program.back() != '/') program += '/';
  return program;
}

// melodrom where it is installed beside restorix, else where the build
// puts it (a folder of its own next to the shell's).
std::string MelodromBeside(const std::string& program) {
  for (const char* candidate : {"melodrom", "../melodrom/melodrom"})
    if (platform::FileExists(program + candidate)) return program + candidate;
  return program + "melodrom";
}

void ReadPaths(ProgramSettings& s, const std::string& ini) {
  const ProgramFolders& f = GetProgramFolders();
  const std::string program = ProgramFolderWithSlash();
#define RX_READ_PATH(key, def) s.key = ReadIniString("Paths", #key, def, ini);
  RX_SETTINGS_PATH_KEYS(RX_READ_PATH)
#undef RX_READ_PATH
  s.TimeWindowFontName = ReadIniString("Paths", "TimeWindowFontName", "Arial", ini).substr(0, 29);
  // A skin whose description cannot be read would leave the windows
  // without pictures: the built-in look stays instead.
  s.VIPSkin = ReadIniString("Skins", "VIPSkin", "", ini);
  if (!ValidateSkinName(0, s.VIPSkin)) s.VIPSkin.clear();
  s.MixerSkin = ReadIniString("Skins", "MixerSkin", "", ini);
  if (!ValidateSkinName(1, s.MixerSkin)) s.MixerSkin.clear();
  // No check accepts a transport skin.
  (void)ReadIniString("Skins", "TransportSkin", "", ini);
  s.TransportSkin.clear();
}

void WriteChangedText(const char* section, const char* key, const std::string& now, const std::string& then,
                      const std::string& ini) {
  if (now != then) (void)WriteIniString(section, key, now.c_str(), ini);
}

void WritePaths(const ProgramSettings& s, const ProgramSettings& r, const std::string& ini) {
#define RX_WRITE_PATH(key, def) WriteChangedText("Paths", #key, s.key, r.key, ini);
  RX_SETTINGS_PATH_KEYS(RX_WRITE_PATH)
#undef RX_WRITE_PATH
  WriteChangedText("Paths", "TimeWindowFontName", s.TimeWindowFontName, r.TimeWindowFontName, ini);
  WriteChangedText("Skins", "VIPSkin", s.VIPSkin, r.VIPSkin, ini);
  WriteChangedText("Skins", "MixerSkin", s.MixerSkin, r.MixerSkin, ini);
  WriteChangedText("Skins", "TransportSkin", s.TransportSkin, r.TransportSkin, ini);
}

// A "%ld" text of the crossfade keys; a text that is no number keeps the
// value the record held.
int32_t ReadLongText(const char* section, const char* key, int32_t def, int32_t before, const std::string& ini) {
  int32_t v = 0;
  return ParseIniLong(ReadIniString(section, key, std::to_string(def), ini), &v) ? v : before;
}

float ReadFloatText(const char* section, const char* key, const char* def, float before, const std::string& ini) {
  double v = 0;
  return ParseIniDouble(ReadIniString(section, key, def, ini), &v) ? static_cast<float>(v) : before;
}

void ReadSpecial(ProgramSettings& s, const std::string& ini, const SettingsMachine& m) {
  s.IniFileVersion = ReadIniInt("Factors", "IniFileVersion", 0, ini);
  s.TimeWindowLeft = ReadIniInt("Factors", "TimeWindowLeft", m.workAreaRight - 220, ini);
  s.TimeWindowTop = ReadIniInt("Factors", "TimeWindowTop", 22, ini);
  s.TimeWindowRight = ReadIniInt("Factors", "TimeWindowRight", m.workAreaRight - 10, ini);
  s.TimeWindowBottom = ReadIniInt("Factors", "TimeWindowBottom", 86, ini);
  // The 0x400 bit of the object display words is always on.
  s.ObjectDef1 = static_cast<uint32_t>(ReadIniInt("Special", "ObjectDef1", 0x20045451, ini)) | 0x400u;
  s.ObjectDef2 = static_cast<uint32_t>(ReadIniInt("Special", "ObjectDef2", 0x20047451, ini)) | 0x400u;
  s.MouseModeP = 1;
  s.MaxBlockNumber = ReadIniInt("Special", "MaxBlockNumber", 15, ini);
  // Both factors take the number the text begins with, 0 without one.
  for (auto [key, member] : {std::pair{"NormFaktor", &s.NormFaktor}, std::pair{"NormFaktorHotKey", &s.NormFaktorHotKey}}) {
    double v = 0;
    *member = ParseIniDouble(ReadIniString("Factors", key, "100.0", ini), &v) ? static_cast<float>(v) : 0.0f;
  }
  const bool oldAlignment = ReadIniInt("Setup", "OldVIPBufferAlignment", 0, ini) != 0;
  s.RamBuffer = ReadIniIntText("Factors", "RamBuffer", oldAlignment ? 4000 : 4096, ini);
  s.TestBuffer = ReadIniIntText("Factors", "TestBuffer", oldAlignment ? 1000 : 1024, ini);
  s.StudioBuffer = ReadIniIntText("Factors", "StudioBuffer", oldAlignment ? 4000 : 4096, ini);
  s.RealTimeBufferSize = ReadIniIntText("Factors", "RealTimeBufferSize", oldAlignment ? 8000 : 8192, ini);
  s.BufferNumber = BufferCount(ReadIniInt("Factors", "BufferNumber", 4, ini));
  s.RecordBufferNumber = BufferCount(ReadIniInt("Factors", "RecordBufferNumber", 2, ini));
  for (int n = 0; n < 5; ++n) {
    const std::string key = "ObjectReplaceColumns" + std::to_string(n);
    s.ObjectReplaceColumns[n] = ReadIniIntText("Factors", key.c_str(), n == 4 ? 200 : 100, ini);
  }
  constexpr int32_t kMoveTimes[10] = {4410, 8820, 22050, 44100, 44, 88, 441, 882, 1000, 2000};
  for (int n = 0; n < 10; ++n) {
    const std::string key = "ssb_ObjectMoveTimeInSamples" + std::to_string(n);
    s.ObjectMoveTimeInSamples[n] = ReadIniIntText("Factors", key.c_str(), kMoveTimes[n], ini);
  }
  // The mouse functions are read back: a user's choice must outlive the run.
  const ProgramSettings defaults;
  for (int n = 0; n < 10; ++n) {
    s.MouseWheelActionTable[n] =
        ReadIniIntText("Factors", ("MouseWheelAction" + std::to_string(n)).c_str(), defaults.MouseWheelActionTable[n],
                       ini);
    s.MouseButtonActionTable[n] = ReadIniIntText("Factors", ("MouseWheelButtonAction" + std::to_string(n)).c_str(),
                                                 defaults.MouseButtonActionTable[n], ini);
    // A function no table has is the default.
    if (s.MouseWheelActionTable[n] < 0 || s.MouseWheelActionTable[n] > 7)
      s.MouseWheelActionTable[n] = defaults.MouseWheelActionTable[n];
    const int32_t b = s.MouseButtonActionTable[n];
    if (b != 0 && (b < 100 || b > 103)) s.MouseButtonActionTable[n] = defaults.MouseButtonActionTable[n];
  }
  // The older key in samples at 44.1 kHz gives the default of the one in milliseconds.
  const int32_t preRollSamples = ReadIniIntText("Factors", "PreRollSamples", 88200, ini);
  const int32_t preRollDefault = static_cast<int32_t>(std::lround(preRollSamples * 1000.0 / 44100.0));
  s.PreRollMillis = ReadIniIntText("Factors", "PreRollMillis", preRollDefault, ini);
  s.PostRollMillis = ReadIniIntText("Factors", "PostRollMillis", s.PreRollMillis, ini);
  const int inputs = m.waveInDevices + m.extraInputs, outputs = m.waveOutDevices + m.extraOutputs;
  s.RecordDevice = DeviceInRange(ReadIniInt("Special", "RecordDevice", 0, ini), inputs);
  s.PlayDevice = DeviceInRange(ReadIniInt("Special", "PlayDevice", 0, ini), outputs);
  s.AuxDevice1 = DeviceInRange(ReadIniInt("Special", "AuxDevice1", 0, ini), outputs);
  s.AuxDevice2 = DeviceInRange(ReadIniInt("Special", "AuxDevice2", 0, ini), outputs);
  s.Bit8 = ReadIniInt("Record", "8Bit", 0, ini);
  s.SyncMidiIn = MidiInRange(ReadIniInt("Sync", "SyncMidiIn", 0, ini), m.midiInDevices);
  s.SyncMidiOut = MidiInRange(ReadIniInt("Sync", "SyncMidiOut", 0, ini), m.midiOutDevices);
  s.SyncSMPTEIn = MidiInRange(ReadIniInt("Sync", "SyncSMPTEIn", 0, ini), m.midiInDevices);
  s.SyncSMPTEOut = MidiInRange(ReadIniInt("Sync", "SyncSMPTEOut", 0, ini), m.midiOutDevices);
  s.SyncMediaIn = MidiInRange(static_cast<int16_t>(ReadIniInt("Sync", "SyncMediaIn", 0, ini)), m.midiInDevices);
  ReadTrackRecognition(s.TrackRecognition, ini);
  s.CursorActivePreset = ReadIniIntText("Factors", "CursorActivePreset", 0, ini);
  if (s.CursorActivePreset < 0 || s.CursorActivePreset > 3) s.CursorActivePreset = 0;
  s.RecordAutoMixerPresetInline = ReadIniString("Record", "RecordAutoMixerPresetInline", "", ini).substr(0, 63);
  for (int n = 0; n < 2; ++n)
    s.DialogsWithFaderGroupLastFocus[n] = ReadIniInt("Special", FaderGroupFocusKey(n).c_str(), 0, ini);
  const int items = std::clamp(ReadIniInt("NewsFeedControl", "ItemCount", 0, ini), 0, kMaxNewsFeedItems);
  s.NewsFeedItems.clear();
  for (int i = 0; i < items; ++i)
    s.NewsFeedItems.push_back(ReadIniString("NewsFeedControl", ("Item_" + std::to_string(i)).c_str(), "", ini));
  s.NewsFeedSettings = ReadIniIntText("NewsFeedControl", "Settings", 0, ini);
  s.TempFilePath = ReadIniString("Paths", "TempFilePath", "", ini);
  std::error_code ec;
  if (!s.TempFilePath.empty() && std::filesystem::is_directory(s.TempFilePath, ec)) SetTempFilesSetting(s.TempFilePath);
  ReadPaths(s, ini);
}

std::string InFolder(const std::string& folder, const char* name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

void ReadDenoiserPresets(const std::string& programFolder, const std::string& bitmapsFolder) {
  const std::string install = InFolder(programFolder, "Install.cfg");
  std::error_code ec;
  std::string source = InFolder(bitmapsFolder, "surface.ini");
  if (std::filesystem::is_regular_file(install, ec) &&
      !platform::GetProfileString(install, "Presets", "DenoiserPresetFrequency", "").substr(0, 259).empty())
    source = install;
  SetDenoiserPresetFrequency(platform::GetProfileInt(source, "Presets", "DenoiserPresetFrequency", 50),
                             platform::GetProfileInt(source, "Presets", "DenoiserPresetShowMode", 0));
}

namespace {

// Writes one integer key when it differs from the snapshot.
template <typename T>
void WriteChangedInt(const char* section, const char* key, T now, T then, const std::string& ini) {
  if (now != then) (void)WriteIniInt(section, key, static_cast<int>(now), ini);
}

void WriteSpecial(const ProgramSettings& s, const ProgramSettings& r, const std::string& ini) {
  WriteChangedInt("Factors", "TimeWindowLeft", s.TimeWindowLeft, r.TimeWindowLeft, ini);
  WriteChangedInt("Factors", "TimeWindowTop", s.TimeWindowTop, r.TimeWindowTop, ini);
  WriteChangedInt("Factors", "TimeWindowRight", s.TimeWindowRight, r.TimeWindowRight, ini);
  WriteChangedInt("Factors", "TimeWindowBottom", s.TimeWindowBottom, r.TimeWindowBottom, ini);
  WriteChangedInt("Special", "ObjectDef1", s.ObjectDef1, r.ObjectDef1, ini);
  WriteChangedInt("Special", "ObjectDef2", s.ObjectDef2, r.ObjectDef2, ini);
  WriteChangedInt("Special", "MouseModeP", s.MouseModeP, r.MouseModeP, ini);
  if (s.NormFaktor != r.NormFaktor) (void)WriteNumber("Factors", "NormFaktor", Form::F, s.NormFaktor, ini);
  if (s.NormFaktorHotKey != r.NormFaktorHotKey)
    (void)WriteNumber("Factors", "NormFaktorHotKey", Form::F, s.NormFaktorHotKey, ini);
  WriteChangedInt("Factors", "RamBuffer", s.RamBuffer, r.RamBuffer, ini);
  WriteChangedInt("Factors", "TestBuffer", s.TestBuffer, r.TestBuffer, ini);
  WriteChangedInt("Factors", "StudioBuffer", s.StudioBuffer, r.StudioBuffer, ini);
  WriteChangedInt("Factors", "RealTimeBufferSize", s.RealTimeBufferSize, r.RealTimeBufferSize, ini);
  WriteChangedInt("Factors", "BufferNumber", s.BufferNumber, r.BufferNumber, ini);
  WriteChangedInt("Factors", "RecordBufferNumber", s.RecordBufferNumber, r.RecordBufferNumber, ini);
  WriteChangedInt("Factors", "ObjectMode", s.ObjectMode, r.ObjectMode, ini);
  for (int n = 0; n < 5; ++n)
    WriteChangedInt("Factors", ("ObjectReplaceColumns" + std::to_string(n)).c_str(), s.ObjectReplaceColumns[n],
                    r.ObjectReplaceColumns[n], ini);
  for (int n = 0; n < 10; ++n)
    WriteChangedInt("Factors", ("ssb_ObjectMoveTimeInSamples" + std::to_string(n)).c_str(),
                    s.ObjectMoveTimeInSamples[n], r.ObjectMoveTimeInSamples[n], ini);
  for (int n = 0; n < 10; ++n) {
    WriteChangedInt("Factors", ("MouseWheelAction" + std::to_string(n)).c_str(), s.MouseWheelActionTable[n],
                    r.MouseWheelActionTable[n], ini);
    WriteChangedInt("Factors", ("MouseWheelButtonAction" + std::to_string(n)).c_str(), s.MouseButtonActionTable[n],
                    r.MouseButtonActionTable[n], ini);
  }
  WriteChangedInt("Factors", "PreRollMillis", s.PreRollMillis, r.PreRollMillis, ini);
  WriteChangedInt("Factors", "PostRollMillis", s.PostRollMillis, r.PostRollMillis, ini);
  WriteChangedInt("Special", "RecordDevice", s.RecordDevice, r.RecordDevice, ini);
  WriteChangedInt("Special", "PlayDevice", s.PlayDevice, r.PlayDevice, ini);
  WriteChangedInt("Special", "AuxDevice1", s.AuxDevice1, r.AuxDevice1, ini);
  WriteChangedInt("Special", "AuxDevice2", s.AuxDevice2, r.AuxDevice2, ini);
  WriteChangedInt("Record", "8Bit", s.Bit8, r.Bit8, ini);
  WriteChangedInt("Sync", "SyncMidiIn", s.SyncMidiIn, r.SyncMidiIn, ini);
  WriteChangedInt("Sync", "SyncMidiOut", s.SyncMidiOut, r.SyncMidiOut, ini);
  WriteChangedInt("Sync", "SyncSMPTEIn", s.SyncSMPTEIn, r.SyncSMPTEIn, ini);
  WriteChangedInt("Sync", "SyncSMPTEOut", s.SyncSMPTEOut, r.SyncSMPTEOut, ini);
  (void)WriteIniString("Paths", "TempFilePath", s.TempFilePath.c_str(), ini);
  // Written always, as a 16-bit number.
  (void)WriteIniInt("Sync", "SyncMediaIn", static_cast<int16_t>(s.SyncMediaIn), ini);
  WritePaths(s, r, ini);
  // Record 0 as the crossfade editor left it in the presets.
  WriteCrossFadeSettings(CrossfadePresets()[0], &r.CrossFade, ini);
  WriteColorSettings(s.Colours, &r.Colours, ini);
  WriteTimeDisplaySettings(s.TimeDisplays, &r.TimeDisplays, ini);
  // The saved windows are written whole, so that a slot emptied in the run
  // does not keep the keys of the window it held.
  for (int k = 0; k < kPlaybackVisSlots; ++k)
    SaveVisuSettings(s.PlaybackVis[k], nullptr, {'P', k + 1}, ini, 0, 0);
  for (int k = 0; k < kRecordVisSlots; ++k)
    SaveVisuSettings(s.RecordVis[k], nullptr, {'R', k + 1}, ini, 0, 0);
  // The threshold factors are written always, the other keys of the sets
  // when they changed.
  const TrackRecognitionSettings &t = s.TrackRecognition, &tr = r.TrackRecognition;
  for (int n = 0; n < kTrackRecognitionSources; ++n) {
    (void)WriteNumber("Factors", Numbered("CursorThresholdFactor", n).c_str(), Form::D, t.thresholdFactor[n], ini);
    WriteChangedInt("Factors", Numbered("CursorMinPauseLengthInMilliSeconds", n).c_str(), t.minPauseMs[n],
                    tr.minPauseMs[n], ini);
    WriteChangedInt("Factors", Numbered("CursorMinTrackLengthInMilliSeconds", n).c_str(), t.minTrackMs[n],
                    tr.minTrackMs[n], ini);
    WriteChangedInt("Factors", Numbered("CursorMinSideLengthInMilliSeconds", n).c_str(), t.minSideMs[n],
                    tr.minSideMs[n], ini);
    WriteChangedInt("Factors", Numbered("CursorMinTresholdInDB", n).c_str(), t.maxBreakLevelDb[n],
                    tr.maxBreakLevelDb[n], ini);
    WriteChangedInt("Factors", Numbered("CursorMaxTresholdInDB", n).c_str(), t.minBreakLevelDb[n],
                    tr.minBreakLevelDb[n], ini);
    WriteChangedInt("Factors", Numbered("CursorDetectVinylOrCassetteSideChange", n).c_str(), t.recogniseSides[n],
                    tr.recogniseSides[n], ini);
  }
  WriteChangedInt("Factors", "CursorActivePreset", s.CursorActivePreset, r.CursorActivePreset, ini);
  if (s.RecordAutoMixerPresetInline != r.RecordAutoMixerPresetInline)
    (void)WriteIniString("Record", "RecordAutoMixerPresetInline", s.RecordAutoMixerPresetInline.c_str(), ini);
  for (int n = 0; n < 2; ++n)
    WriteChangedInt("Special", FaderGroupFocusKey(n).c_str(), s.DialogsWithFaderGroupLastFocus[n],
                    r.DialogsWithFaderGroupLastFocus[n], ini);
  // The news panel's keys are written always.
  const int items = std::min(static_cast<int>(s.NewsFeedItems.size()), kMaxNewsFeedItems);
  (void)WriteIniInt("NewsFeedControl", "ItemCount", items, ini);
  for (int i = 0; i < items; ++i)
    (void)WriteIniString("NewsFeedControl", ("Item_" + std::to_string(i)).c_str(),
                         s.NewsFeedItems[static_cast<size_t>(i)].c_str(), ini);
  (void)WriteIniInt("NewsFeedControl", "Settings", s.NewsFeedSettings, ini);
}

// The run-time copies as the block handed them out.
WaveUndoSettings& HandedUndo() {
  static WaveUndoSettings handed;
  return handed;
}
// The arrangement undo depth as handed out; the undo options change the
// engine's copy.
int32_t& HandedUndoLevels() {
  static int32_t handed = 0;
  return handed;
}
DitherSettings& HandedDither() {
  static DitherSettings handed;
  return handed;
}
// The transport's buffer sizes as the start left them; the cache dialog's
// OK and the play options change them there.
TransportSettings& HandedTransport() {
  static TransportSettings handed;
  return handed;
}
DiskCacheSettings& HandedCache() {
  static DiskCacheSettings handed;
  return handed;
}
// The flag bits behind the disk cache's switches.
constexpr uint32_t kCacheKeepNearBit = 0x8000, kCacheNoOptimizeBit = 0x10000, kCacheShowStateBit = 0x20000;
constexpr uint32_t kCacheDeactivatedBit = 0x10000000;  // in Flags6

// The engine's own records of values it reads in its loops take the block's.
void HandToEngine(const ProgramSettings& s) {
  ProgramDefaults& d = GetProgramDefaults();
  d.bufferNumber = s.BufferNumber;
  d.recordBufferNumber = s.RecordBufferNumber;
  d.recordDevice = s.RecordDevice;
  d.playDevice = s.PlayDevice;
  d.objectDef1 = s.ObjectDef1;
  d.objectDef2 = s.ObjectDef2;
  d.undoLevels = s.UndoLevels;
  d.physicalUndoLevels = s.PhysicalUndoLevels;
  d.mouseMode = s.MouseMode;
  // The wave undo and the dither keep run-time copies of their keys; the
  // block alone reads and writes the file.
  WaveUndoSettings& u = GetWaveUndoSettings();
  u.physicalUndoLevels = s.PhysicalUndoLevels;
  u.undoFlags = static_cast<uint32_t>(s.UndoFlags);
  u.undoFunctionFlags = static_cast<uint32_t>(s.UndoFunctionFlags);
  // The destructive dialogs' boxes (Create Copy) and the processing read
  // their word from the effects' option words.
  GetFxOptionWords().undoFunctionFlags = u.undoFunctionFlags;
  DitherSettings dither;
  if (std::isfinite(s.DitherBits)) dither.bits = static_cast<float>(s.DitherBits);
  // A type outside 1..3 keeps the default.
  if (s.DitherFlags >= kDitherNone && s.DitherFlags <= kDitherTriangular) dither.type = s.DitherFlags;
  SetDitherSettings(dither);
  HandedUndo() = u;
  HandedUndoLevels() = d.undoLevels;
  // The arrangements' undo reads its switch and depth from the project
  // settings.
  GetProjectSettings().undoVirtual = (u.undoFlags & 0x1) != 0;
  GetProjectSettings().undoDepth = d.undoLevels;
  HandedDither() = GetDitherSettings();
  // The disk cache reads its times, reserve and switches in its own record,
  // where the cache dialog changes them at once.
  DiskCacheSettings& c = GetDiskCacheSettings();
  c.cachingTime = std::clamp<int32_t>(s.CachingTime, 1, 60);
  c.preloadingTime = std::clamp<int32_t>(s.PreloadingTime, -1, 100);
  c.readPageReserve = std::clamp<int32_t>(s.CacheReadPageReserve, 0, 100);
  c.keepNearPosition = SettingsFlag(2, kCacheKeepNearBit);
  c.keepReadState = SettingsFlag(2, kCacheNoOptimizeBit);
  c.showState = SettingsFlag(2, kCacheShowStateBit);
  c.deactivated = SettingsFlag(6, kCacheDeactivatedBit);
  HandedCache() = c;
  // The play parameters choose the device of single-device play; the start
  // puts it back where the last run left it.
  TransportSettings& t = GetTransportSettings();
  t.outputDevice = s.PlayDevice;
  t.playDevice = s.PlayDevice;
  HandedTransport() = t;
  // The transport keeps its own copy of the pre-roll, which the cursor
  // preview, the play-range commands and the view's preview drag read; a
  // negative time in a hand-edited file means none.
  SetPreRollMillis(std::max<int32_t>(0, s.PreRollMillis));
}

// What the dialogs changed in the run-time copies comes back into the block
// before it is written; copies nobody changed leave the block as read.
void TakeBackFromModules(ProgramSettings& s) {
  const WaveUndoSettings& u = GetWaveUndoSettings();
  const WaveUndoSettings& hu = HandedUndo();
  if (u.physicalUndoLevels != hu.physicalUndoLevels) s.PhysicalUndoLevels = u.physicalUndoLevels;
  if (GetProgramDefaults().undoLevels != HandedUndoLevels()) s.UndoLevels = GetProgramDefaults().undoLevels;
  if (u.undoFlags != hu.undoFlags) s.UndoFlags = static_cast<int32_t>(u.undoFlags);
  if (u.undoFunctionFlags != hu.undoFunctionFlags) s.UndoFunctionFlags = static_cast<int32_t>(u.undoFunctionFlags);
  const uint32_t fx = GetFxOptionWords().undoFunctionFlags;
  if (fx != hu.undoFunctionFlags) s.UndoFunctionFlags = static_cast<int32_t>(fx);
  const DitherSettings d = GetDitherSettings();
  const DitherSettings& hd = HandedDither();
  if (d.bits != hd.bits) s.DitherBits = d.bits;
  if (d.type != hd.type) s.DitherFlags = d.type;
  const TransportSettings& t = GetTransportSettings();
  const TransportSettings& ht = HandedTransport();
  if (t.ramBuffer != ht.ramBuffer) s.RamBuffer = t.ramBuffer;
  if (t.testBuffer != ht.testBuffer) s.TestBuffer = t.testBuffer;
  if (t.studioBuffer != ht.studioBuffer) s.StudioBuffer = t.studioBuffer;
  if (t.realTimeBufferSize != ht.realTimeBufferSize) s.RealTimeBufferSize = t.realTimeBufferSize;
  if (t.bufferNumber != ht.bufferNumber) s.BufferNumber = t.bufferNumber;
  if (t.outputDevice != ht.outputDevice) s.PlayDevice = t.outputDevice;
  // Every change of a flag word through the settings reaches the
  // transport's copy too; a copy that differs was switched there directly
  // (the play options, the dither and device dialogs), and that is the
  // user's choice to keep.
  const uint32_t words[] = {t.flags, t.flags2, t.flags3, t.flags4, t.flags5, t.flags6, t.flags7};
  for (int n = 1; n <= 7; ++n) {
    if (words[n - 1] != GetSettingsFlags(n)) SetSettingsFlags(n, words[n - 1]);
  }
  const DiskCacheSettings& c = GetDiskCacheSettings();
  const DiskCacheSettings& hc = HandedCache();
  if (c.cachingTime != hc.cachingTime) s.CachingTime = c.cachingTime;
  if (c.preloadingTime != hc.preloadingTime) s.PreloadingTime = c.preloadingTime;
  if (c.readPageReserve != hc.readPageReserve) s.CacheReadPageReserve = c.readPageReserve;
  if (c.keepNearPosition != hc.keepNearPosition) SetSettingsFlagBits(2, kCacheKeepNearBit, c.keepNearPosition);
  if (c.keepReadState != hc.keepReadState) SetSettingsFlagBits(2, kCacheNoOptimizeBit, c.keepReadState);
  if (c.showState != hc.showState) SetSettingsFlagBits(2, kCacheShowStateBit, c.showState);
  if (c.deactivated != hc.deactivated) SetSettingsFlagBits(6, kCacheDeactivatedBit, c.deactivated);
}

}  // namespace

ProgramSettings& Settings() { return g_settings; }
const ProgramSettings& SettingsSnapshot() { return g_snapshot; }

SettingsMachine CurrentSettingsMachine() {
  SettingsMachine m;
  m.waveOutDevices = audio::WaveOutDeviceCount();
  m.waveInDevices = audio::WaveInDeviceCount();
  // Counted by InitMidiDevices, which the start runs before the settings.
  m.midiInDevices = GetMidiInDeviceCount();
  m.midiOutDevices = GetMidiOutDeviceCount();
  return m;
}

void ReadProgramSettings(const std::string& ini, const SettingsMachine& machine) {
  ProgramSettings s;
#define RX_READ_INT(section, key, form, def) s.key = ReadInt(section, #key, Form::form, def, ini);
#define RX_READ_FLOAT(section, key, form, def) s.key = static_cast<float>(ReadNumber(section, #key, def, ini));
#define RX_READ_DOUBLE(section, key, form, def) s.key = ReadNumber(section, #key, def, ini);
#define RX_READ_TEXT(section, key, def) s.key = ReadIniString(section, #key, def, ini);
  RX_SETTINGS_INT_KEYS(RX_READ_INT)
  RX_SETTINGS_FLOAT_KEYS(RX_READ_FLOAT)
  RX_SETTINGS_DOUBLE_KEYS(RX_READ_DOUBLE)
  RX_SETTINGS_TEXT_KEYS(RX_READ_TEXT)
#undef RX_READ_INT
#undef RX_READ_FLOAT
#undef RX_READ_DOUBLE
#undef RX_READ_TEXT
  ReadSpecial(s, ini, machine);
  ReadDenoiserPresets(ProgramFolderWithSlash(), GetBitmapsFolder());
  ReadSettingsFlags(ini, s.IniFileVersion);
  // With bit 0 of "Flags2" the object mode starts as 64 unless the file says otherwise.
  s.ObjectMode = ReadIniIntText("Factors", "ObjectMode", SettingsFlag(2, 0x1) ? 64 : 2, ini);
  ReadOptionTable(ini);
  InitCrossFadePresets(s, GetSettingsFlags(2), ini);
  ReadColorSettings(s.Colours, ini);
  ReadTimeDisplaySettings(s.TimeDisplays, ini);
  const VisWorkArea area{machine.workAreaRight, machine.workAreaBottom};
  for (int k = 0; k < kPlaybackVisSlots; ++k)
    (void)LoadVisuSettings(s.PlaybackVis[k], {'P', k + 1}, ini, -1, kVisModePlayback, area);
  for (int k = 0; k < kRecordVisSlots; ++k)
    (void)LoadVisuSettings(s.RecordVis[k], {'R', k + 1}, ini, -1, kVisModeRecord, area);
  g_settings = s;
  g_snapshot = s;
  // The snapshot holds the skin names as the file has them: a name cleared
  // because its skin has gone differs from it and is cleared in the file
  // at the next writing too, rather than choosing the skin again once a
  // folder of that name comes back.
  g_snapshot.VIPSkin = ReadIniString("Skins", "VIPSkin", "", ini);
  g_snapshot.MixerSkin = ReadIniString("Skins", "MixerSkin", "", ini);
  g_snapshot.TransportSkin = ReadIniString("Skins", "TransportSkin", "", ini);
  HandToEngine(s);
}

bool WriteProgramSettings(const std::string& ini) {
  // A read-only ini is made writable for the changes of this run.
  struct stat st {};
  if (::stat(ini.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) (void)::chmod(ini.c_str(), st.st_mode | S_IWUSR);
  // One replacement of the file for all keys (inside the exit's own batch,
  // the writes join that one).
  platform::ProfileWriteBatch batch(ini);
  const bool written = WriteIniInt("Factors", "IniFileVersion", kIniFileVersion, ini);
  ProgramSettings& s = g_settings;
  const ProgramSettings& r = g_snapshot;
  TakeBackFromModules(s);
  // The DC removal is written always.
  (void)WriteNumber("Effects", "RemoveDCThreshold", Form::D, s.RemoveDCThreshold, ini);
  (void)WriteIniInt("Effects", "RemoveDCStereoSeparate", s.RemoveDCStereoSeparate != 0 ? 1 : 0, ini);
  // Bit 0 of "Flags2" remembers the object mode 64 for the next start.
  SetSettingsFlagBits(2, 0x1, s.ObjectMode == 64);
  WriteSettingsFlags(ini);
  WriteOptionTable(ini);
#define RX_WRITE_INT(section, key, form, def) \
  if (s.key != r.key && std::string_view(#key) != "RemoveDCStereoSeparate") (void)WriteIniInt(section, #key, s.key, ini);
#define RX_WRITE_FLOAT(section, key, form, def) \
  if (s.key != r.key && std::string_view(#key) != "RemoveDCThreshold") (void)WriteNumber(section, #key, Form::form, s.key, ini);
#define RX_WRITE_DOUBLE(section, key, form, def) \
  if (s.key != r.key) (void)WriteNumber(section, #key, Form::form, s.key, ini);
#define RX_WRITE_TEXT(section, key, def) \
  if (s.key != r.key) (void)WriteIniString(section, #key, s.key.c_str(), ini);
  RX_SETTINGS_INT_KEYS(RX_WRITE_INT)
  RX_SETTINGS_FLOAT_KEYS(RX_WRITE_FLOAT)
  RX_SETTINGS_DOUBLE_KEYS(RX_WRITE_DOUBLE)
  RX_SETTINGS_TEXT_KEYS(RX_WRITE_TEXT)
#undef RX_WRITE_INT
#undef RX_WRITE_FLOAT
#undef RX_WRITE_DOUBLE
#undef RX_WRITE_TEXT
  WriteSpecial(s, r, ini);
  return batch.Commit() && written;
}

void ReadCrossFadeSettings(CrossfadePreset& c, uint32_t flags2, const std::string& ini) {
  const char* sec = "CrossFade";
  c.trackNumber = ReadLongText(sec, "TrackNumber", 0, c.trackNumber, ini);
  c.trackOffset = ReadLongText(sec, "TrackOffset", 0, c.trackOffset, ini);
  c.time = ReadLongText(sec, "CrossFadeTime", 35, c.time, ini);
  c.outTime = ReadLongText(sec, "CrossFadeOutTime", c.time, c.outTime, ini);
  c.offset = ReadLongText(sec, "CrossFadeOffset", 0, c.offset, ini);
  c.shapeIn = static_cast<int16_t>(ReadIniInt(sec, "CrossFadeLinLogIn", 0, ini));
  c.shapeOut = static_cast<int16_t>(ReadIniInt(sec, "CrossFadeLinLogOut", 0, ini));
  c.inFlags = static_cast<uint32_t>(ReadIniInt(sec, "CrossFadeInFlags", 0, ini));
  c.outFlags = static_cast<uint32_t>(ReadIniInt(sec, "CrossFadeOutFlags", 0, ini));
  c.inRatio = ReadFloatText(sec, "InRatio", "0.0", c.inRatio, ini);
  c.outRatio = ReadFloatText(sec, "OutRatio", "0.0", c.outRatio, ini);
  c.flags = static_cast<uint32_t>(ReadIniIntText(sec, "CrossFadeFlags", (flags2 & 0x4000000u) != 0 ? 1 : 0, ini));
  // The curve file names keep 29 characters.
  for (auto [key, name] : {std::pair{"CrossFadeInCurveFile", c.inCurve}, std::pair{"CrossFadeOutCurveFile", c.outCurve}}) {
    const std::string text = ReadIniString(sec, key, "", ini).substr(0, 29);
    std::snprintf(name, sizeof c.inCurve, "%s", text.c_str());
  }
}

void InitCrossFadePresets(ProgramSettings& s, uint32_t flags2, const std::string& ini) {
  s.ChosenCrossFade = 0;
  s.CrossFade = CrossfadePreset{};
  s.CrossFade.time = s.CrossFade.outTime = 0;
  ReadCrossFadeSettings(s.CrossFade, flags2, ini);
  CrossfadePresets()[0] = s.CrossFade;
  DeriveCrossfadePresets();
}

void WriteCrossFadeSettings(const CrossfadePreset& c, const CrossfadePreset* r, const std::string& ini) {
  const char* sec = "CrossFade";
  const CrossfadePreset none;
  const CrossfadePreset& ref = r != nullptr ? *r : none;
  const auto number = [&](const char* key, int64_t now, int64_t then) {
    if (r == nullptr || now != then) (void)WriteIniInt(sec, key, static_cast<int>(now), ini);
  };
  number("TrackNumber", c.trackNumber, ref.trackNumber);
  number("TrackOffset", c.trackOffset, ref.trackOffset);
  number("CrossFadeTime", c.time, ref.time);
  number("CrossFadeOutTime", c.outTime, ref.outTime);
  number("CrossFadeOffset", c.offset, ref.offset);
  number("CrossFadeLinLogIn", c.shapeIn, ref.shapeIn);
  number("CrossFadeLinLogOut", c.shapeOut, ref.shapeOut);
  number("CrossFadeFlags", c.flags, ref.flags);
  number("CrossFadeInFlags", c.inFlags, ref.inFlags);
  number("CrossFadeOutFlags", c.outFlags, ref.outFlags);
  if (r == nullptr || std::string_view(c.inCurve) != ref.inCurve)
    (void)WriteIniString(sec, "CrossFadeInCurveFile", c.inCurve, ini);
  if (r == nullptr || std::string_view(c.outCurve) != ref.outCurve)
    (void)WriteIniString(sec, "CrossFadeOutCurveFile", c.outCurve, ini);
  if (r == nullptr || c.inRatio != ref.inRatio) (void)WriteNumber(sec, "InRatio", Form::F, c.inRatio, ini);
  if (r == nullptr || c.outRatio != ref.outRatio) (void)WriteNumber(sec, "OutRatio", Form::F, c.outRatio, ini);
}

}  // namespace rx
