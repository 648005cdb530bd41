#include "shell/services/option_table.h"

#include <array>
#include <atomic>

#include "engine/mixing/surround_hooks.h"
#include "platform/base/profile.h"

namespace rx {

namespace {

constexpr std::array<OptionEntry, 1> kOptions = {{
    // Shows the surround panner's Draw button; with Shift held, an object's
    // surround transitions are heard without its fades.
    {kOptionSaveSurroundTransitions, "Setup", "SaveSurroundTransitions", 0, false},
}};

struct OptionValues {
  std::array<std::atomic<int32_t>, kOptions.size()> now;
  // A saved row set during the run (even to the value it had): the exit
  // writes it.
  std::array<std::atomic<bool>, kOptions.size()> set;
  OptionValues() {
    for (size_t i = 0; i < kOptions.size(); ++i) {
      now[i].store(kOptions[i].defaultValue);
      set[i].store(false);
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
  if (i < 0) return;
  Values().now[static_cast<size_t>(i)].store(value);
  if (kOptions[static_cast<size_t>(i)].saved) Values().set[static_cast<size_t>(i)].store(true);
}

void ReadOptionTable(const std::string& programIni) {
  OptionValues& v = Values();
  for (size_t i = 0; i < kOptions.size(); ++i) {
    const OptionEntry& o = kOptions[i];
    v.now[i].store(platform::GetProfileInt(programIni, o.section, o.key, o.defaultValue));
  }
}

void WriteOptionTable(const std::string& programIni) {
  OptionValues& v = Values();
  for (size_t i = 0; i < kOptions.size(); ++i) {
    if (!kOptions[i].saved || !v.set[i].load()) continue;
    (void)platform::WriteProfileInt(programIni, kOptions[i].section, kOptions[i].key, v.now[i].load());
  }
}

}  // namespace rx
