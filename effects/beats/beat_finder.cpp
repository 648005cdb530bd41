#include "effects/beats/beat_finder.h"

#include "effects/beats/beat_markers.h"
#include "effects/services/project_beats.h"
#include "engine/core/records.h"

void BeatAnalysis::Load(rx::ProjektInfo* project) {
  project_ = project;
  loaded_.clear();
  if (project == nullptr) return;
  std::vector<int64_t> all;
  (void)SaveBeatMarkerPositions(project, &all, 0, project->pi_Length);
  if (all.size() <= kMostLoadedMarkers) loaded_ = std::move(all);
}

void BeatAnalysis::PutBackLoaded() {
  if (project_ != nullptr) RestoreBeatMarkerPositions(project_, loaded_, 0, project_->pi_Length);
}

void BeatAnalysis::FirstPass(rx::ProjektInfo* wave, float passThreshold) {
  if (wave != nullptr) project_ = wave;
  threshold = passThreshold;
}

int BeatAnalysis::DetectBeats(rx::ProjektInfo* wave, int64_t start, int64_t end) {
  (void)start;
  (void)end;
  if (wave == nullptr) return 0;
  return 0;
}

const std::vector<int64_t>& BeatAnalysis::Collect() {
  collected_.clear();
  if (project_ != nullptr) (void)SaveBeatMarkerPositions(project_, &collected_, 0, project_->pi_Length);
  return collected_;
}

bool BeatAnalysis::EnsureBeatMarkers() {
  return project_ != nullptr && rx::HasBeatMarkersInRange(project_, 3, 0, 0, 0) != 0;
}
