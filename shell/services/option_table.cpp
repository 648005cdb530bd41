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
constexpr int kOptionVstAutoBufferSize = 11;
constexpr int kOptionDirectXMaxBufferSize = 12;
constexpr int kOptionDirectXStartBufferSize = 13;

// The rows the program asks for, in id order.
constexpr OptionEntry kOptions[] = {
    // A unit's start and stop play without their short fades.
    {kOptionNoScrubbingFades, "Setup", "NoScrubbingFades", 0, false},
    // The first buffer of a play starts without its 3 ms fade-in.
    {kOptionNoPlayStartStopFades, "Setup", "NoPlayStartStopFades", 0, false},
    // The plug-in hosts' buffer sizes; the cache dialog shows and sets them.
    {kOptionVstMaxBufferSize, "Factors", "VSTMaxBufferSize", 0, true},
    {kOptionVstAutoBufferSize, "Factors", "VSTAutoBufferSize", 256, true},
    {kOptionDirectXMaxBufferSize, "Factors", "DirectXMaxBufferSize", 0, true},
    {kOptionDirectXStartBufferSize, "Factors", "DirectXStartBufferSize", 0, true},
    // Scrubbing: the toggle keys (virtual-key codes, 0 for none), the
    // wheel's and the controller's speeds, smoothing and steps.
    {19, "Factors", "ToggleKeyForScrubbMode1", 45, true},
    {20, "Factors", "ToggleKeyForScrubbMode2", 96, true},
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
    {47, "Factors", "DisableSetCursorBeforeRecordStart", 0, false},
    {49, "Setup", "HighZezozozozoPriority", 0, false},
    // Shows the surround panner's Draw button; with Shift held, an object's
    // surround transitions are heard without its fades.
    {kOptionSaveSurroundTransitions, "Setup", "SaveSurroundTransitions", 0, false},
    {74, "Setup", "OldZezozozozoFileOpen", 0, false},
};
constexpr size_t kRows = std::size(kOptions);

// Row of each id, -1 for none.
constexpr std::array<int8_t, kLastOptionId + 1> kIndex = [] {
  std::array<int8_t, kLastOptionId + 1> index{};
  index.fill(-1);
  for (size_t i = 0; i < kRows; ++i) index[static_cast<size_t>(kOptions[i].id)] = static_cast<int8_t>(i);
  return index;
}();

struct OptionValues {
  std::array<std::atomic<int32_t>, kRows> now{};
  // A saved row set during the run (even to the value it had): the exit
  // writes it.
  std::array<std::atomic<bool>, kRows> set{};
  // Until the ini was read, no option has a value.
  std::atomic<bool> read{false};
};

OptionValues& Values() {
  static OptionValues values;
  return values;
}

int RowOf(int id) { return id < 0 || id > kLastOptionId ? -1 : kIndex[static_cast<size_t>(id)]; }

// An option's text as a decimal number, as the settings have always been
// read: leading blanks, an optional sign, at least one digit; what follows
// the digits does not count ("12x" is 12). A text without a number (empty,
// "abc", "-") keeps the default, and so does a number no 32-bit option can
// hold, rather than some wrapped or cut value the user never wrote.
int32_t OptionNumber(std::string_view text, int32_t def) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  if (text.size() >= 2 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int32_t value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() ? value : def;
}

void StoreRead(OptionValues& v, const std::string& programIni) {
  for (size_t i = 0; i < kRows; ++i) {
    const OptionEntry& o = kOptions[i];
    v.now[i].store(OptionNumber(platform::GetProfileString(programIni, o.section, o.key, ""), o.defaultValue));
    v.set[i].store(false);
  }
}

// The engine keeps the options it reads per block or per mouse move in
// records of its own; they take the table's values once it is read.
void HandToEngine() {
  PluginBufferSettings& buffers = GetPluginBufferSettings();
  buffers.vstMaxBufferSize = GetOptionValue(kOptionVstMaxBufferSize);
  buffers.vstAutoBufferSize = GetOptionValue(kOptionVstAutoBufferSize);
  buffers.directXMaxBufferSize = GetOptionValue(kOptionDirectXMaxBufferSize);
  buffers.directXStartBufferSize = GetOptionValue(kOptionDirectXStartBufferSize);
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

int GetOptionValue(int id) {
  const int i = RowOf(id);
  const OptionValues& v = Values();
  return i < 0 || !v.read.load(std::memory_order_acquire) ? 0 : v.now[static_cast<size_t>(i)].load();
}

int SetOptionValue(int id, int value) {
  const int i = RowOf(id);
  OptionValues& v = Values();
  if (i < 0 || !v.read.load(std::memory_order_acquire)) return 0;
  v.now[static_cast<size_t>(i)].store(value);
  if (kOptions[static_cast<size_t>(i)].saved) v.set[static_cast<size_t>(i)].store(true);
  return value;
}

void ReadOptionTable(const std::string& programIni) {
  OptionValues& v = Values();
  StoreRead(v, programIni);
  v.read.store(true, std::memory_order_release);
  HandToEngine();
}

void WriteOptionTable(const std::string& programIni) {
  OptionValues& v = Values();
  for (size_t i = 0; i < kRows; ++i) {
    if (!kOptions[i].saved || !v.set[i].load()) continue;
    (void)platform::WriteProfileInt(programIni, kOptions[i].section, kOptions[i].key, v.now[i].load());
  }
}

void TakePluginBufferOptions() {
  const PluginBufferSettings& buffers = GetPluginBufferSettings();
  (void)SetOptionValue(kOptionVstAutoBufferSize, buffers.vstAutoBufferSize);
  (void)SetOptionValue(kOptionVstMaxBufferSize, buffers.vstMaxBufferSize);
  (void)SetOptionValue(kOptionDirectXMaxBufferSize, buffers.directXMaxBufferSize);
  (void)SetOptionValue(kOptionDirectXStartBufferSize, buffers.directXStartBufferSize);
}

}  // namespace rx
