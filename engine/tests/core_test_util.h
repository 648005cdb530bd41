#pragma once
// Shared helpers of the engine-core tests.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/userbridge.h"
#include "engine/core/runtime.h"

namespace rx::coretest {

inline std::string ReadCrashLog() {
  std::ifstream in(CrashLogPath(), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void ClearCrashLog() { std::remove(CrashLogPath().c_str()); }

// Installs a scripted bridge for the scope of a test.
class ScopedBridge {
 public:
  ScopedBridge() { previous_ = platform::SetUserBridge(&bridge); }
  ~ScopedBridge() { platform::SetUserBridge(previous_); }
  platform::ScriptedUserBridge bridge;

 private:
  platform::UserBridge* previous_;
};

// Sets RuntimeFlags bits for the scope of a test.
class ScopedRuntimeFlag {
 public:
  explicit ScopedRuntimeFlag(uint32_t bits) : bits_(bits) { SetRuntimeFlag(bits, true); }
  ~ScopedRuntimeFlag() { SetRuntimeFlag(bits_, false); }

 private:
  uint32_t bits_;
};

}  // namespace rx::coretest
