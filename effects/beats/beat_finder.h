#pragma once
// The beat analysis driver the stretch dialogs use: it keeps the beat
// markers a wave had when a dialog opened, collects those the stretch
// follows, and detects beats over a range. This build has no beat
// detector: a detection run finds no beat and adds nothing, so the beat
// markers a stretch follows are those the user set or the wave brought.
// User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rx {
struct ProjektInfo;
}

class BeatAnalysis {
 public:
  // The most beat markers taken over at opening; with more none are kept.
  static constexpr size_t kMostLoadedMarkers = 100000;

  // Points the driver at a project and keeps its beat markers.
  void Load(rx::ProjektInfo* project);
  [[nodiscard]] rx::ProjektInfo* Project() const { return project_; }
  [[nodiscard]] const std::vector<int64_t>& Loaded() const { return loaded_; }
  // The beat markers kept at Load back in place of the project's.
  void PutBackLoaded();

  // The first pass over the wave at a detection threshold (0..100).
  void FirstPass(rx::ProjektInfo* wave, float threshold);
  void FreeBuffers() { collected_.clear(); collected_.shrink_to_fit(); }
  // Detects the beats of [start, end] and adds a "Beat" marker at each;
  // the number added (none, without a detector).
  int DetectBeats(rx::ProjektInfo* wave, int64_t start, int64_t end);
  // The positions of the project's beat markers, for the engine.
  const std::vector<int64_t>& Collect();
  // A beat-marker stretch needs three beat markers: false refuses it.
  [[nodiscard]] bool EnsureBeatMarkers();

  int stretchMode = 1;
  int options[3] = {1, 1, 0};
  double pitchRatio = 1.0, pitchRatioCopy = 1.0;
  double formantFactor = 1.0;
  double timeFactor = 1.0;
  int bufferLength = 0;
  bool findBeatMarkers = false;
  bool useEighthMarkers = false;
  bool correctionOff = false;
  float threshold = 50.0f;

 private:
  rx::ProjektInfo* project_ = nullptr;
  std::vector<int64_t> loaded_;
  std::vector<int64_t> collected_;
};
