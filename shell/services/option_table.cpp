/*
 * Keeps the program's integer options in memory, one atomic value per row of a fixed table, and
 * moves them between the ini, the callers and the engine's own records. ReadOptionTable must come
 * first: until it has stored the values and raised the read flag, getting and setting an option
 * both yield 0. Callers name an option by id, which kIndex turns into a row number that all the
 * arrays share. SetOptionValue marks saved rows, and WriteOptionTable writes just the marked ones.
 */
#include "shell/services/option_table.h"

#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <string_view>

#include "engine/diskcache/cache_settings.h"
#include "engine/mixing/surround_hooks.h"
#include "engine/playback/mouse_scrub.h"
#include "platform/base/profile.h"

namespace rx {

namespace {

// The plug-in buffer sizes: read into the engine's record at start and
// taken back from it when the cache dialog changed them.
constexpr int kOptionVstMaxBufferSize = 10;
// These constants are tied to the table by number alone and must equal the ids of the matching
// rows; 11, for instance, is the row with default 256.
constexpr int kOptionVstAutoBufferSize = 11;
constexpr int kOptionDirectXMaxBufferSize = 12;
constexpr int kOptionDirectXStartBufferSize = 13;

// Every option, in id order (id 70 has no row). The values of the
// "ToggleKeyFor..." rows and of MultiTapSequenceKey are virtual-key codes,
// 0 for none. Saved rows are written back at exit once the run set them.
constexpr OptionEntry kOptions[] = {
    {0, "Factors", "DisableZoomOutAfterCDImport", 0, false},
    {1, "Factors", "DisableMouseZoomOnGrid", 0, true},
    {2, "Setup", "PunchModeFlashingType", 1, false},
    {3, "Setup", "NoMuteSoloFades", 0, false},
    {4, "Setup", "NoZLMMonitoringForPlaybackWhileRecording", 0, false},
    {5, "Factors", "DisableDoubleClickZoom", 1, true},
    {6, "Factors", "CFEditorRememberLastStepWidth", 0, true},
    {7, "Setup", "NoScrubbingFades", 0, false},
    {8, "Setup", "NoPlayStartStopFades", 0, false},
    {9, "Factors", "JoggingScrubbToCursor", 0, false},
    {10, "Factors", "VSTMaxBufferSize", 0, true},
    {11, "Factors", "VSTAutoBufferSize", 256, true},
    {12, "Factors", "DirectXMaxBufferSize", 0, true},
    {13, "Factors", "DirectXStartBufferSize", 0, true},
    {14, "Factors", "CutWithOverlapZeroLikeVelmora", 0, false},
    {15, "Factors", "ToggleKeyForLinkOneTrack", 75, true},
    {16, "Factors", "ToggleKeyForLinkAllTracks", 76, true},
    {17, "Factors", "ToggleKeyForObjectMode", 190, true},
    {18, "Factors", "ToggleKeyForRubberMode", 189, true},
    {19, "Factors", "ToggleKeyForScrubbMode1", 45, true},
    {20, "Factors", "ToggleKeyForScrubbMode2", 96, true},
    {21, "Factors", "ToggleKeyForZoomMode", 90, true},
    {22, "Factors", "ToggleKeyForChangeContent", 163, true},
    {23, "Factors", "EnableOldStyleSymmetricZoombars", 0, false},
    {24, "Factors", "EnableNewCrossFadeMouseHandling", 0, false},
    {25, "Factors", "MouseWheelScrubbModeToggleKey", 0, true},
    {26, "Factors", "MouseWheelScrubbPlaySpeed", 250, false},
    {27, "Factors", "MouseWheelScrubbMaxPlaySpeed", 1000, false},
    {28, "Factors", "MouseWheelScrubbSmoothSteps1", 2, false},
    {29, "Factors", "MouseWheelScrubbSmoothSteps2", 4, false},
    {30, "Factors", "HWControllerScrubbPlaySpeed", 1000, false},
    {31, "Factors", "HWControllerScrubbMaxPlaySpeed", 2000, false},
    {32, "Factors", "HWControllerScrubbSmoothSteps1", 4, false},
    {33, "Factors", "HWControllerScrubbSmoothSteps2", 4, false},
    {34, "Factors", "MouseWheelScrubbDelta", 50, false},
    {35, "Factors", "MouseWheelScrubbDeltaMin", 10, false},
    {36, "Factors", "HWControllerScrubbDelta", 50, false},
    {37, "Factors", "HWControllerScrubbDeltaMin", 10, false},
    {38, "TrackBouncing", "FreezeWithoutObjectVolume", 0, true},
    {39, "TrackBouncing", "FreezeMonoToMono", 0, true},
    {40, "TrackBouncing", "FreezeWithHandleLength", 0, true},
    {41, "TrackBouncing", "ObjectAddSamples", 0, true},
    {42, "TrackBouncing", "FreezeFormat", 0, true},
    {43, "Setup", "NoVevOra", 0, false},
    {44, "Factors", "EnableRippleForChangeEnd", 0, false},
    {45, "Factors", "EnableRippleForDeleteObject", 1, false},
    {46, "Setup", "IndirectMidiThru", 1, false},
    {47, "Factors", "DisableSetCursorBeforeRecordStart", 0, false},
    {48, "Setup", "NoMuteDuringZezozozozoDiskOverload", 0, false},
    {49, "Setup", "HighZezozozozoPriority", 0, false},
    {50, "Setup", "UseDirectShowForAVI", 0, false},
    {51, "Setup", "UseTOCPrinter", 0, false},
    {52, "Setup", "IgnoreDataChunkSize", 0, false},
    {53, "Setup", "SecondMMCPlayDontStop", 0, false},
    {54, "Setup", "MMCLocateDuringPlay", 0, false},
    {55, "Setup", "WriteProjectXML", 0, false},
    {56, "Setup", "DisableDroppedASIOBufferHWDetection", 0, false},
    {57, "Setup", "NoRewire", 0, false},
    {58, "Setup", "DisableAsymmetricWaveform", 0, false},
    {59, "Factors", "EnableOldTrackSpacing", 1, false},
    {60, "Factors", "NoControlSpacePlaySelected", 0, true},
    {61, "Factors", "UseHomeEndForSDSpecialMode", 0, false},
    {62, "Factors", "NoSplitWithoutSelectedObjects", 0, false},
    {63, "Factors", "OldShiftClickBehaviourInMixer", 0, true},
    {64, "Factors", "EnableTessaroCFEditorForVirtualWaveEditing", 0, false},
    {65, "Setup", "SaveSurroundTransitions", 0, false},
    {66, "Setup", "DisableIntelFFTforEQ", 1, false},
    {67, "Setup", "Old24BitLargeWaveLoading", 0, false},
    {68, "Setup", "EnableCMPosition", 0, false},
    {69, "Setup", "OldFeetAndFramesMeasurement", 0, false},
    {71, "Factors", "ToggleKeyForZoomModeWithoutShift", 0, true},
    {72, "Setup", "UseMIDITimeStampForSync", 0, false},
    {73, "Setup", "NoPunchMarkerOnRange", 0, false},
    {74, "Setup", "OldZezozozozoFileOpen", 0, false},
    {75, "Setup", "NoVideoFrameAlignedDrawing", 0, false},
    {76, "Setup", "ManagerNoColoredItems", 0, false},
    {77, "Factors", "VstAutomationYResolution", 0, false},
    {78, "Factors", "ToggleKeyForSnapMode", 0, true},
    {79, "Factors", "SoloVSTiFeedingMidiTracks", 1, false},
    {80, "Factors", "DisableMixerFollowArranger", 0, false},
    {81, "Setup", "NoAudioSyncForMTCOutput", 0, false},
    {82, "Factors", "VolumeAutomationWYSIWYG", 0, false},
    {83, "Setup", "MTC_OUT_Log_FrameStep", 25, false},
    {84, "Setup", "AsioDirectMonitoringChannelRemapping", 1, false},
    {85, "Setup", "ShowAlwaysAudioMarkerInSource", 0, false},
    {86, "Setup", "MidiInDontReopenDevices", 0, false},
    {87, "Setup", "MidiInDontUseSysex", 0, false},
    {88, "Factors", "MixerMousewheelWithoutClick", 0, false},
    {89, "Setup", "VstMultichannel", 1, false},
    {90, "Setup", "AsioForce2ndDriverStart", 0, false},
    {91, "Factors", "MultiTapSequenceKey", 17, false},
    {92, "Factors", "ExtendedClipStoreRipple", 1, false},
    {93, "Setup", "HideFileManager", 0, false},
    {94, "Setup", "NoASIOBoost", 0, true},
    {95, "Setup", "ShortASIODriverReset", 0, false},
    {96, "Setup", "AsioDirectMonitoringPanningLaw", -6, false},
    {97, "Setup", "AsioEnableOldStyleFXMonitoring", -1, false},
    {98, "Setup", "AsioPeriodicBufferSizeCheck", -1, false},
    {99, "Setup", "AsioEnableOldStyleVSTiMonitoring", 1, false},
    {100, "Setup", "AsioQuickExclusivePunchinMonitoring", 0, false},
    {101, "Setup", "AsioForceThreadOn2ndCPU", 1, false},
};
// Sizes the value arrays and bounds the loops, so a row added to the table is read and written
// without further changes.
constexpr size_t kRows = std::size(kOptions);

// Row of each id, -1 for none.
constexpr std::array<int8_t, kLastOptionId + 1> kIndex = [] {
  // Built while compiling. Up to id 69 the row equals the id, 70 stays at -1, and from 71 on the
  // row is one lower, so id 101 is row 100. An id above kLastOptionId would index past the array
  // and stop the build. Row numbers must also fit int8_t, which ends at 127.
  std::array<int8_t, kLastOptionId + 1> index{};
  // A fresh array holds zeros, and 0 is a real row, so unused ids need -1 explicitly.
  index.fill(-1);
  for (size_t i = 0; i < kRows; ++i) index[static_cast<size_t>(kOptions[i].id)] = static_cast<int8_t>(i);
  return index;
}();

// The arrays here are indexed by row, not by id; go through RowOf before touching them.
struct OptionValues {
  // The present values. They are atomic so that other threads can read an option while the user
  // interface changes it.
  std::array<std::atomic<int32_t>, kRows> now{};
  // A saved row set during the run (even to the value it had): the exit
  // writes it.
  std::array<std::atomic<bool>, kRows> set{};
  // Until the ini was read, no option has a value.
  std::atomic<bool> read{false};
};

// One instance for the whole program, made at the first call, so it does not depend on the order
// in which files initialise their globals.
OptionValues& Values() {
  static OptionValues values;
  return values;
}

// The range is checked before the lookup, so a caller may pass any int. The answer is -1 both for
// an id out of range and for 70, and it must be tested before it is used as an index.
int RowOf(int id) { return id < 0 || id > kLastOptionId ? -1 : kIndex[static_cast<size_t>(id)]; }

// An option's text as a decimal number, as the settings have always been
// read: leading blanks, an optional sign, at least one digit; what follows
// the digits does not count ("12x" is 12). A text without a number (empty,
// "abc", "-") keeps the default, and so does a number no 32-bit option can
// hold, rather than some wrapped or cut value the user never wrote.
int32_t OptionNumber(std::string_view text, int32_t def) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  // from_chars accepts a minus but no plus, so a plus is taken off here: "+5" becomes 5. The test
  // on the next character keeps "+-5" from turning into -5; it stays as it is, fails to parse and
  // gives the default.
  if (text.size() >= 2 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int32_t value = 0;
  // Parsing stops at the first character that is not a digit. A number beyond 32 bits, such as
  // 3000000000, reports an error and leaves the default in force.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() ? value : def;
}

// Loads every row, falling back on its own default where the text gives no number.
void StoreRead(OptionValues& v, const std::string& programIni) {
  for (size_t i = 0; i < kRows; ++i) {
    const OptionEntry& o = kOptions[i];
    v.now[i].store(OptionNumber(platform::GetProfileString(programIni, o.section, o.key, ""), o.defaultValue));
    // A value that merely came from the ini is not a change, so the mark is cleared and the exit
    // does not write it back.
    v.set[i].store(false);
  }
}

// The engine keeps the options it reads per block or per mouse move in
// records of its own; they take the table's values once it is read.
void HandToEngine() {
  // GetOptionValue answers 0 until the read flag is up, so calling this any earlier would fill the
  // engine's records with zeros.
  PluginBufferSettings& buffers = GetPluginBufferSettings();
  buffers.vstMaxBufferSize = GetOptionValue(kOptionVstMaxBufferSize);
  buffers.vstAutoBufferSize = GetOptionValue(kOptionVstAutoBufferSize);
  buffers.directXMaxBufferSize = GetOptionValue(kOptionDirectXMaxBufferSize);
  buffers.directXStartBufferSize = GetOptionValue(kOptionDirectXStartBufferSize);
  // The plain numbers below are ids from the table; 26 is "MouseWheelScrubbPlaySpeed" with default
  // 250. These are copies: a later SetOptionValue changes the table but not this record.
  ScrubOptions& scrub = GetScrubOptions();
  scrub.toggleKey1 = GetOptionValue(19);
  scrub.toggleKey2 = GetOptionValue(20);
  scrub.wheelToggleKey = GetOptionValue(25);
  scrub.wheelPlaySpeed = GetOptionValue(26);
  scrub.wheelMaxPlaySpeed = GetOptionValue(27);
  scrub.wheelSmoothSteps1 = GetOptionValue(28);
  scrub.wheelSmoothSteps2 = GetOptionValue(29);
  scrub.controllerPlaySpeed = GetOptionValue(30);
  scrub.controllerMaxPlaySpeed = GetOptionValue(31);
  scrub.controllerSmoothSteps1 = GetOptionValue(32);
  scrub.controllerSmoothSteps2 = GetOptionValue(33);
  scrub.wheelDelta = GetOptionValue(34);
  scrub.wheelDeltaMin = GetOptionValue(35);
  scrub.controllerDelta = GetOptionValue(36);
  scrub.controllerDeltaMin = GetOptionValue(37);
}

}  // namespace

// The returned 0 may be a real setting, an id without a row or a table not read yet; the caller
// cannot tell them apart.
int GetOptionValue(int id) {
  const int i = RowOf(id);
  const OptionValues& v = Values();
  // The acquire pairs with the release in ReadOptionTable: a thread that sees the flag raised also
  // sees the values stored before it.
  return i < 0 || !v.read.load(std::memory_order_acquire) ? 0 : v.now[static_cast<size_t>(i)].load();
}

// Setting an option to 0 returns 0 as well, so the result does not prove a refusal. The change
// stays in the table and is not passed on to the engine's records.
int SetOptionValue(int id, int value) {
  const int i = RowOf(id);
  OptionValues& v = Values();
  if (i < 0 || !v.read.load(std::memory_order_acquire)) return 0;
  v.now[static_cast<size_t>(i)].store(value);
  // Rows that are not saved get no mark, so their new value ends with the run.
  if (kOptions[static_cast<size_t>(i)].saved) v.set[static_cast<size_t>(i)].store(true);
  return value;
}

// The order matters. The values are stored first, the flag then makes them visible to other
// threads, and the hand-over comes last because it reads through GetOptionValue.
void ReadOptionTable(const std::string& programIni) {
  OptionValues& v = Values();
  StoreRead(v, programIni);
  v.read.store(true, std::memory_order_release);
  HandToEngine();
}

// Writes a row only if it is both saved and marked. If id 15 was set to 80,
// "ToggleKeyForLinkOneTrack" is written with 80 under "Factors", while untouched neighbours keep
// their ini text. The marks are not cleared, so a second call would write the same rows again.
void WriteOptionTable(const std::string& programIni) {
  OptionValues& v = Values();
  for (size_t i = 0; i < kRows; ++i) {
    if (!kOptions[i].saved || !v.set[i].load()) continue;
    (void)platform::WriteProfileInt(programIni, kOptions[i].section, kOptions[i].key, v.now[i].load());
  }
}

// The way back from HandToEngine for the buffer sizes alone. The four rows are saved ones, so all
// of them are marked for writing, including sizes that did not change. Before the table was read
// this does nothing.
void TakePluginBufferOptions() {
  const PluginBufferSettings& buffers = GetPluginBufferSettings();
  (void)SetOptionValue(kOptionVstAutoBufferSize, buffers.vstAutoBufferSize);
  (void)SetOptionValue(kOptionVstMaxBufferSize, buffers.vstMaxBufferSize);
  (void)SetOptionValue(kOptionDirectXMaxBufferSize, buffers.directXMaxBufferSize);
  (void)SetOptionValue(kOptionDirectXStartBufferSize, buffers.directXStartBufferSize);
}

}  // namespace rx
