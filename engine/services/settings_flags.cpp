#include "engine/services/settings_flags.h"

#include <array>
#include <atomic>
#include <string>

#include "engine/playback/transport.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/base/profile_ini.h"

namespace rx {
namespace {

constexpr const char* kKeys[kSettingsFlagWords] = {"Flags",  "Flags2", "Flags3", "Flags4",       "Flags5",
                                                   "Flags6", "Flags7", "Flags8", "NewVSTiFlags", "FlagsDsp"};
// "Flags2": 0x200 at start; 0x8 for the common controls of version 4.71
// and later, which every toolkit here is.
constexpr uint32_t kDefaults[kSettingsFlagWords] = {0x24108C03, 0x208, 0xA0000, 0,   0x68000,
                                                    0x40088,    0x20,  0,       200, 160};

struct Words {
  std::array<std::atomic<uint32_t>, kSettingsFlagWords> now{};
  std::array<uint32_t, kSettingsFlagWords> read{};
  Words() {
    for (size_t i = 0; i < now.size(); ++i) now[i].store(kDefaults[i]), read[i] = kDefaults[i];
  }
};

Words& TheWords() {
  static Words words;
  return words;
}

size_t Index(int n) { return n <= 1 ? 0 : n > kSettingsFlagWords ? kSettingsFlagWords - 1 : static_cast<size_t>(n - 1); }

// The transport's copy read at start is what playback and the meters ask;
// a word changed here must reach it too, or the two disagree until restart.
void HandToTransport(size_t index, uint32_t value) {
  TransportSettings& t = GetTransportSettings();
  uint32_t* const words[] = {&t.flags, &t.flags2, &t.flags3, &t.flags4, &t.flags5, &t.flags6, &t.flags7};
  if (index < 7) *words[index] = value;
}

}  // namespace

uint32_t GetSettingsFlags(int n) { return TheWords().now[Index(n)].load(); }

uint32_t DefaultSettingsFlags(int n) { return kDefaults[Index(n)]; }

void SetSettingsFlags(int n, uint32_t value) {
  TheWords().now[Index(n)].store(value);
  HandToTransport(Index(n), value);
}

void SetSettingsFlagBits(int n, uint32_t bits, bool on) {
  const uint32_t v = GetSettingsFlags(n);
  SetSettingsFlags(n, on ? v | bits : v & ~bits);
}

void ReadSettingsFlags(const std::string& ini, int iniFileVersion) {
  Words& w = TheWords();
  for (size_t i = 0; i < kSettingsFlagWords; ++i)
    w.read[i] = static_cast<uint32_t>(ReadIniIntText("Factors", kKeys[i], static_cast<int>(kDefaults[i]), ini));
  // The words as stored are what the exit compares with, so that what the
  // rules below changed is stored too: an upgraded "Flags4" that was not
  // written would be read as the old word's bits at the next start, when
  // the file's version no longer asks for the upgrade.
  // Files before 8905 had bits 21 and 31 of "Flags4" for switches that were
  // retired, and lacked bit 20, which later versions start with.
  std::array<uint32_t, kSettingsFlagWords> words = w.read;
  if (iniFileVersion < 8905) words[3] = (words[3] & 0x7FCFFFFFu) | 0x100000u;
  // A run always starts in float processing; the dither settings may switch
  // it to 16 bits for the rest of the run.
  words[0] = (words[0] | 0x980u) & ~0x40u;
  for (size_t i = 0; i < kSettingsFlagWords; ++i) {
    w.now[i].store(words[i]);
    HandToTransport(i, words[i]);
  }
}

void WriteSettingsFlags(const std::string& ini) {
  Words& w = TheWords();
  SetSettingsFlagBits(1, 0x2000000u, false);
  for (size_t i = 0; i < kSettingsFlagWords; ++i) {
    const uint32_t v = w.now[i].load();
    if (v != w.read[i]) (void)WriteIniInt("Factors", kKeys[i], static_cast<int>(v), ini);
  }
}

int ReadProgramIniInt(const char* section, const char* key, int def) {
  return platform::GetProfileInt(platform::kProgramIni, section, key, def);
}

void WriteProgramIniInt(const char* section, const char* key, int value) {
  platform::WriteProfileInt(platform::kProgramIni, section, key, value);
}

}  // namespace rx
