#include "engine/output/bounce_source.h"

#include <array>

#include "engine/core/records.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/playback/play_project.h"
#include "engine/playback/playback_globals.h"
#include "engine/playback/transport.h"

namespace rx {

namespace {

// Surround exports render three output pairs.
constexpr int kMaxBouncePairs = 3;
constexpr uint32_t kOfflineOpen = 0x40000;

// The bounce units: unit 0 renders one output pair. Several pairs render
// one unit each, as several units play them: every unit mixes the tracks
// of its own output pair. The units have no device, so their output slot
// names the pair only.
class UnitBounceSource : public BounceSource {
 public:
  bool Prepare(ProjektInfo* project, int pairs, int64_t start, bool floatBlocks) override {
    if (project == nullptr || pairs < 1 || pairs > kMaxBouncePairs) return false;
    if (PrepareBounceUnits(project, 0) == 0) {
      // The set-up has already taken the project down to one output; the
      // release gives it its outputs back.
      FinishBounceUnits(project);
      return false;
    }
    project_ = project;
    pairs_ = pairs;
    floatBlocks_ = floatBlocks && project->pi_Kind == kProjektVirtual;
    modeBefore_ = Playback().outputUnitMode.load();
    units_.fill(nullptr);
    units_[0] = &OutputUnits()[0];
    if (pairs > 1) {
      Playback().outputUnitMode.store(1);
      units_[0]->deviceSlot = 0;
      for (int p = 1; p < pairs; ++p) {
        AudioOutUnit* unit = &OutputUnits()[p];
        unit->inUse = 1;
        unit->lead = 0;
        if (!OpenUnitForProject(unit, project, -1, 0, 0, kOfflineOpen) || !PreloadUnit(unit, -1, kOfflineOpen)) {
          Finish();
          return false;
        }
        unit->deviceSlot = p;
        units_[static_cast<std::size_t>(p)] = unit;
      }
    }
    for (int p = 0; p < pairs; ++p) {
      AudioOutUnit* unit = units_[static_cast<std::size_t>(p)];
      unit->renderPosition = start;
      unit->audiblePosition = start;
      unit->ringIndex = 0;
      unit->pendingFrames = 0;
    }
    return true;
  }
  bool Render() override {
    if (project_ == nullptr) return false;
    for (int p = 0; p < pairs_; ++p) {
      AudioOutUnit* unit = units_[static_cast<std::size_t>(p)];
      if (project_->pi_Kind == kProjektWave && UpdateUnitPlayRange(unit, nullptr) == 0) return false;
      if (RenderUnitBuffer(unit, 1, -1, 0, 0) == 0) return false;
    }
    return true;
  }
  bool IsFloat() const override {
    return project_ != nullptr && (floatBlocks_ || units_[0]->outputSubformat == kOutputFloat);
  }
  int Frames() const override { return project_ != nullptr ? units_[0]->framesPerBuffer : 0; }
  const uint8_t* Block(int pair) const override {
    if (project_ == nullptr || pair < 0 || pair >= pairs_) return nullptr;
    const AudioOutUnit* unit = units_[static_cast<std::size_t>(pair)];
    // The mix buffer keeps the float mix after the device block was made from it.
    if (floatBlocks_) return reinterpret_cast<const uint8_t*>(unit->mixBuffer);
    return unit->renderTargets[unit->ringIndex];
  }
  int64_t RenderPosition() const override { return project_ != nullptr ? units_[0]->renderPosition : 0; }
  void Finish() override {
    if (project_ == nullptr) return;
    for (int p = 1; p < pairs_; ++p) OutputUnits()[p].inUse = 0;
    FinishBounceUnits(project_);
    Playback().outputUnitMode.store(modeBefore_);
    project_ = nullptr;
    pairs_ = 0;
    units_.fill(nullptr);
  }

 private:
  ProjektInfo* project_ = nullptr;
  int pairs_ = 0;
  bool floatBlocks_ = false;
  int32_t modeBefore_ = 0;
  std::array<AudioOutUnit*, kMaxBouncePairs> units_{};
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
