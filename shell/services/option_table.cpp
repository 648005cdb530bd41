#include "shell/services/option_table.h"

#include <array>
#include <atomic>

#include "platform/base/profile.h"

namespace rx {

namespace {

constexpr std::array<OptionEntry, 1> kOptions = {{
    // Shows the surround panner's Draw button; with Shift held, an object's
    // surround transitions are heard without its fades.
    {65, "Setup", "SaveSurroundTransitions", 0},
}};

struct OptionValues {
  std::array<std::atomic<int32_t>, kOptions.size()> now;
  std::array<int32_t, kOptions.size()> read;  // as read at start: what the exit compares with
  OptionValues() {
    for (size_t i = 0; i < kOptions.size(); ++i) {
      now[i].store(kOptions[i].defaultValue);
      read[i] = kOptions[i].defaultValue;
    }
  }
};

OptionValues& Values() {
  static OptionValues values;
  return values;
}

int IndexOf(int id) {
  for (size_t i = 0; i < kOptions.size(); ++i) {
    if (kOptions[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

int GetOptionValue(int id) {
  const int i = IndexOf(id);
  return i < 0 ? 0 : Values().now[static_cast<size_t>(i)].load();
}

void SetOptionValue(int id, int value) {
  const int i = IndexOf(id);
  if (i >= 0) Values().now[static_cast<size_t>(i)].store(value);
}

void ReadOptionTable(const std::string& programIni) {
  OptionValues& v = Values();
  for (size_t i = 0; i < kOptions.size(); ++i) {
    const OptionEntry& o = kOptions[i];
    v.read[i] = platform::GetProfileInt(programIni, o.section, o.key, o.defaultValue);
    v.now[i].store(v.read[i]);
  }
}

void WriteOptionTable(const std::string& programIni) {
  OptionValues& v = Values();
  for (size_t i = 0; i < kOptions.size(); ++i) {
    const int32_t now = v.now[i].load();
    if (now == v.read[i]) continue;
    if (platform::WriteProfileInt(programIni, kOptions[i].section, kOptions[i].key, now)) v.read[i] = now;
  }
}

}  // namespace rx
