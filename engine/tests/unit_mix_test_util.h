#pragma once
// A project test that mixes arrangements through one output unit on the
// null device and hangs lanes on objects; the fixture owns the lanes' points
// and takes them off their objects before the projects close.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/mixing/block_drivers.h"
#include "engine/mixing/mix_curves.h"
#include "engine/output/play_range.h"
#include "engine/playback/output_units.h"
#include "engine/tests/project_test_util.h"

namespace rx::projecttest {

// Points the unit at the arrangement on the null device: two channels,
// playing [0, length) from `position`. The caller picks the ring and the
// device width.
inline void AimUnitAt(AudioOutUnit& u, ProjektInfo* a, int frames, int64_t position) {
  u.project = a;
  u.framesPerBuffer = frames;
  u.deviceId = -1;
  u.channels = 2;
  u.renderPosition = u.audiblePosition = position;
  u.playRangeStart = 0;
  u.playRangeEnd = a->pi_Length;
}

// Prepares the unit for play of the arrangement at `position` on the null
// device with float device data into `device` (a ring of two buffers that
// share it).
inline void PrepareUnitOn(AudioOutUnit& u, std::vector<float>& device, ProjektInfo* a, int frames,
                          int64_t position = 0) {
  ReleaseUnitMix(&u);
  AimUnitAt(u, a, frames, position);
  u.bufferCount = 2;
  u.outputSubformat = kOutputFloat;
  device.assign(2 * static_cast<size_t>(frames), 0.0f);
  for (auto& target : u.renderTargets) target = reinterpret_cast<uint8_t*>(device.data());
  EXPECT_EQ(PrepareUnitMix(&u), 1);
}

class UnitMixTest : public ProjectTest {
 protected:
  void TearDown() override {
    CloseAll();
    ProjectTest::TearDown();
  }

  // The lanes leave their objects before the projects go.
  void CloseAll() {
    ReleaseUnitMix(&unit_);
    for (auto& held : lanes_) ListRemove(&held->lane.node, nullptr, -1);
    lanes_.clear();
    CloseAllProjekte(0);
  }

  // A lane of the object through the points (position, value), acting or not.
  RubberBand* Lane(PlayListEntry* o, int id, const std::vector<std::pair<int64_t, float>>& points, bool acts) {
    lanes_.push_back(std::make_unique<HeldLane>());
    HeldLane& held = *lanes_.back();
    ListInit(&held.lane.points, nullptr);
    held.lane.number = id;
    held.lane.laneFlags = acts ? kLaneActs : 0;
    held.points.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      held.points[i].position = points[i].first;
      held.points[i].value = points[i].second;
      ListAddTail(&held.lane.points, &held.points[i].node, &held.lane.count, -1);
    }
    if (o->ple_Envelopes.first == nullptr) ListInit(&o->ple_Envelopes, &o->ple_EnvelopeCount);
    ListAddTail(&o->ple_Envelopes, &held.lane.node, &o->ple_EnvelopeCount, -1);
    return &held.lane;
  }

  // The unit on the null device with float device data, prepared for play
  // at `position`.
  AudioOutUnit& Unit(ProjektInfo* a, int frames, int64_t position = 0) {
    PrepareUnitOn(unit_, device_, a, frames, position);
    return unit_;
  }

  struct HeldLane {
    RubberBand lane{};
    std::vector<RubberListEntry> points;
  };
  std::vector<std::unique_ptr<HeldLane>> lanes_;
  AudioOutUnit unit_;
  std::vector<float> device_;
};

}  // namespace rx::projecttest
