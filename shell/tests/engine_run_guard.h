#pragma once
// A test that runs the program's start and exit (StartEngine, StopEngine)
// leaves the process as it found it: the start reads every module's
// settings from the ini, fills the option table and the dither noise,
// raises run-time flags and installs the hooks through which the commands
// open the program's dialogs, save headers and check devices. Left behind,
// a later test of the same process finds its command opening a dialog
// nobody answers, or its edits dithered by the program's settings instead
// of rounded by the ones it set.
#include <memory>

namespace rx {

// Holds the records on construction and puts them back on destruction.
class EngineRunGuard {
 public:
  EngineRunGuard();
  ~EngineRunGuard();
  EngineRunGuard(const EngineRunGuard&) = delete;
  EngineRunGuard& operator=(const EngineRunGuard&) = delete;

  // The records themselves; each test of the binary is run inside a copy.
  struct Held;

 private:
  std::unique_ptr<Held> held_;
};

}  // namespace rx
