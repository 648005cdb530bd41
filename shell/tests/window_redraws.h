#pragma once
// The redraws of one project's window that the program asks for while the
// holder lives, in order, by their RefreshProjectWindow flags (0 laid out
// and painted at once, 1 marked for the next paint, 2 the tracks at once,
// 4 with 1 the track headers).
#include <algorithm>
#include <functional>
#include <vector>

#include "engine/project/project_shell.h"

namespace rx {

class WindowRedraws {
 public:
  explicit WindowRedraws(ProjektInfo* project) : project_(project), kept_(GetShellHooks().refreshWindow) {
    GetShellHooks().refreshWindow = [this](ProjektInfo* p, int flags) {
      if (p == project_) modes.push_back(flags);
      if (kept_) kept_(p, flags);
    };
  }
  ~WindowRedraws() { GetShellHooks().refreshWindow = kept_; }
  WindowRedraws(const WindowRedraws&) = delete;
  WindowRedraws& operator=(const WindowRedraws&) = delete;

  // Asked for at least once, and every time in this way.
  [[nodiscard]] bool AllIn(int mode) const {
    return !modes.empty() && std::all_of(modes.begin(), modes.end(), [mode](int m) { return m == mode; });
  }

  std::vector<int> modes;

 private:
  ProjektInfo* project_;
  std::function<void(ProjektInfo*, int)> kept_;
};

}  // namespace rx
