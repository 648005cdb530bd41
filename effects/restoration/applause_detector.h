#pragma once
// Finds applause in live recordings laid out as objects on the first track:
// the colour-coded waveform data of the objects (one colour per S frames)
// is matched against a Gaussian colour model fitted to the material, and
// the candidate passages are confirmed, trimmed and extended with a
// short-time spectral measure of the audio that tells steady, tonal music
// from noise-like applause. Passages are in colour units of the joined
// sequence of the objects. UI thread.
#include <cstdint>
#include <functional>
#include <vector>

struct ApplauseObject {
  int64_t position = 0;       // in the project
  int32_t sampleStart = 0;    // the object's range in its sample
  int32_t sampleEnd = 0;
  int32_t framesPerColour = 0;  // S; 0 without colour data
  std::vector<uint32_t> colours;  // 0x00BBGGRR per S frames of the sample
  double stretch = 1.0;
  // Reads `frames` frames of the sample from `frame` on as the mean over
  // channels, 16-bit scaled; null or false: no audio to score.
  std::function<bool(int64_t frame, int32_t frames, float* out)> read;
};

struct ApplausePassages {
  std::vector<int64_t> starts, ends;
  size_t Count() const { return std::min(starts.size(), ends.size()); }
};

class ApplauseDetector {
 public:
  explicit ApplauseDetector(std::vector<ApplauseObject> objects);

  // False when there are no colour units.
  bool CollectColours();
  // False without colour data or when no model could be fitted; passages
  // into `out` (or the detector's own list).
  bool Detect(float sensitivity, ApplausePassages* out);
  // Scores the audio around the candidates; true when any unit was scored.
  // `running` is the user's stop (null: never).
  bool AnalyseApplause(const std::function<bool()>& running = nullptr);
  int FindObjectOfUnit(int64_t unit) const;
  int64_t UnitToPosition(int object, int64_t unit) const;
  void ResetColourModel();

  float UnitScale() const { return d_; }
  int64_t Units() const { return static_cast<int64_t>(r_.size()); }
  // The spectral score of a unit; -1 when it was not scored.
  float Score(int64_t unit) const { return sc_[static_cast<size_t>(unit)]; }
  // Test seams: set the scores (and mark them ready) or the unit scale.
  void SetScores(const std::vector<float>& scores);
  void SetUnitScale(float d) { d_ = d; }
  const ApplausePassages& Passages() const { return own_; }
  // Whether the markers made from the passages were changed by the user.
  void SetMarkersEdited(bool edited) { markersEdited_ = edited; }
  [[nodiscard]] bool MarkersEdited() const { return markersEdited_; }

  // The passages of a likelihood (one value per unit).
  void FindRegions(const std::vector<float>& likelihood, float minLength, float maxGap, float sensitivity,
                   ApplausePassages* out) const;
  // The score of one block of 4096 values, with the detector's history.
  float BlockScore(const float* block);

 private:
  struct Gauss {
    float mean, deviation;
  };
  std::vector<ApplauseObject> objects_;
  std::vector<int64_t> firstUnit_;
  std::vector<float> r_, g_, b_, sc_, l_, l2_;
  float d_ = 1.0f;
  Gauss model_[3];
  bool coloursReady_ = false, scoresReady_ = false, fitted_ = false, markersEdited_ = false;
  ApplausePassages own_;
  std::vector<float> history_[4];
  std::vector<float> window_;

  void Likelihood(std::vector<float>* out) const;
  bool FirstPass(float sensitivity);
  void DropTrimExtend(float s, float minLength, ApplausePassages* p) const;
};

// A median filter with a window of `mask` values (made odd and at least 1),
// clipped at the edges; values equal to `unknown` take no part, and a window
// of unknowns stays unknown.
void MedianFilter(std::vector<float>* values, int mask, float unknown);
