#pragma once
// What a Cancel in the progress window does, for tests of long runs: the
// window's hooks say whether it is open, and the pump of the run's messages
// clears the run flag at its given turn (as the window's Cancel button does).
#include "engine/storage/progress.h"

namespace rx::progresstest {

class CancellingSink final : public ProgressDisplaySink {
 public:
  explicit CancellingSink(int cancelAtPump) : cancelAt_(cancelAtPump) {}
  void Start(const ProgressDisplayRecord&) override {}
  void Move(int64_t, const ProgressDisplayRecord&, int, uint32_t) override {}
  void End(const ProgressDisplayRecord&) override {}
  bool Pump() override {
    // Only the run's own pumps, under the window: not those of its undo copy.
    if (windowOpen && ++pumps_ == cancelAt_) ProcessRunFlag.store(0);
    if (windowOpen && NoPauseWarning.load() == 0) ++pauseWarnings;
    return false;
  }
  bool HasAbortWindow() const override { return windowOpen; }
  bool windowOpen = false;
  int pumps_ = 0;
  int pauseWarnings = 0;  // pumps at which an Esc would have warned of a pause

 private:
  int cancelAt_;
};

}  // namespace rx::progresstest
