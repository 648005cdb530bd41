#include "engine/output/bounce_source.h"

#include "engine/core/records.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"

namespace rx {

namespace {

// The bounce units: unit 0 renders one output pair. Several pairs need a
// unit each, which the bounce set-up does not open yet, so they are refused.
class UnitBounceSource : public BounceSource {
 public:
  bool Prepare(ProjektInfo* project, int pairs, int64_t start) override {
    if (project == nullptr || pairs != 1) return false;
    if (PrepareBounceUnits(project, 0) == 0) {
      // The set-up has already taken the project down to one output; the
      // release gives it its outputs back.
      FinishBounceUnits(project);
      return false;
    }
    project_ = project;
    unit_ = GetOutputUnit(0);
    if (unit_ == nullptr) {
      Finish();
      return false;
    }
    unit_->renderPosition = start;
    unit_->audiblePosition = start;
    unit_->ringIndex = 0;
    unit_->pendingFrames = 0;
    return true;
  }
  bool Render() override {
    if (unit_ == nullptr) return false;
    if (project_->pi_Kind == kProjektWave && UpdateUnitPlayRange(unit_, nullptr) == 0) return false;
    return RenderUnitBuffer(unit_, 1, -1, 0, 0) != 0;
  }
  bool IsFloat() const override { return unit_ != nullptr && unit_->outputSubformat == kOutputFloat; }
  int Frames() const override { return unit_ != nullptr ? unit_->framesPerBuffer : 0; }
  const uint8_t* Block(int pair) const override {
    return unit_ != nullptr && pair == 0 ? unit_->renderTargets[unit_->ringIndex] : nullptr;
  }
  int64_t RenderPosition() const override { return unit_ != nullptr ? unit_->renderPosition : 0; }
  void Finish() override {
    if (project_ != nullptr) FinishBounceUnits(project_);
    project_ = nullptr;
    unit_ = nullptr;
  }

 private:
  ProjektInfo* project_ = nullptr;
  AudioOutUnit* unit_ = nullptr;
};

BounceSource* g_installed = nullptr;

}  // namespace

BounceSource& GetBounceSource() {
  if (g_installed != nullptr) return *g_installed;
  static UnitBounceSource units;
  return units;
}

BounceSource* SetBounceSource(BounceSource* source) {
  BounceSource* previous = g_installed;
  g_installed = source;
  return previous;
}

}  // namespace rx
