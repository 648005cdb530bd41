#pragma once
// Tests that run one test of their own binary in a child process give it
// the test by filter. The variables by which the test runner splits the
// tests among processes must stay with the parent: the child would take
// its parent's share of its single test (often none, so it runs nothing)
// and write the parent's shard status file.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rx::testenv {

inline constexpr const char* kShardVariables[] = {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS",
                                                  "GTEST_SHARD_STATUS_FILE"};

// Whether an environment entry "NAME=value" sets one of them.
inline bool IsShardSetting(std::string_view entry) {
  for (const std::string_view name : kShardVariables) {
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=') return true;
  }
  return false;
}

// For launchers that hand the child this process's environment as it is:
// the shard variables are out of it while the holder lives, and come back
// as they were.
class WithoutShardVariables {
 public:
  WithoutShardVariables() {
    for (const char* name : kShardVariables) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  ~WithoutShardVariables() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name, value->c_str(), 1);
    }
  }
  WithoutShardVariables(const WithoutShardVariables&) = delete;
  WithoutShardVariables& operator=(const WithoutShardVariables&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace rx::testenv
