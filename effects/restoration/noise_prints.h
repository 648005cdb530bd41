#pragma once
// The denoiser's companion without its window: the list of noise prints a
// compound offers (the temporary print taken from the material, user prints
// and the built-in prints), taking a print from samples, applying the
// selected print to the engine, storing and discarding the temporary one.
//
// Threads: user-interface thread, while the engine does not process.
#include <cstdint>
#include <string>
#include <vector>

class CDSPEngine;

class NoisePrintCompanion {
 public:
  explicit NoisePrintCompanion(CDSPEngine* engine) : engine_(engine) {}

  // Fills the list: the temporary print (when held), user prints, then the
  // built-in prints; selects `current` (the default built-in name for an
  // empty one or "Default").
  void LoadNoisePrintList(const std::string& current);
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const std::string& Entry(int32_t i) const { return entries_[static_cast<size_t>(i)].name; }
  int32_t Selection() const { return selection_; }  // -1 none
  // Selects a position (-1 none); false outside the list.
  bool Select(int32_t position);
  // Loads the selected print into the noise spectra 11 and 12 through the
  // engine's bridge: a taken or user print its spectra, a built-in print
  // the built-in spectrum. False when nothing is selected or no buffer.
  bool ApplySelection();
  // Takes the temporary print "NoisePrint" from interleaved float samples;
  // it becomes the list's first entry and the selection. False when the
  // range is shorter than one frame of the engine.
  bool TakeNoisePrintFromSamples(const float* samples, int64_t frames, int32_t channels);
  bool HasNoisePrintSample() const { return hasTemporary_; }
  // The samples the temporary print was taken from (interleaved, full scale
  // 1.0; at most kMostSampleFrames frames), for listening to it.
  const std::vector<float>& NoisePrintSamples() const { return samples_; }
  int32_t NoisePrintSampleChannels() const { return sampleChannels_; }
  static constexpr int64_t kMostSampleFrames = int64_t{1} << 22;
  // Keeps the temporary print as a user print: "_User" is added when the
  // name lacks it. 1 stored, -1 the name exists and overwrite is off, 0
  // without a temporary print or name.
  int AddUserNoisePrint(const char* name, bool overwrite);
  // Removes "NoisePrint" from the list and forgets its spectra.
  void DiscardTemporaryNoisePrint();

 private:
  struct Entry_ {
    std::string name;
    std::vector<float> print[2];  // empty: a built-in print
  };
  CDSPEngine* engine_;
  std::vector<Entry_> entries_;
  std::vector<Entry_> users_;
  Entry_ temporary_;
  bool hasTemporary_ = false;
  std::vector<float> samples_;
  int32_t sampleChannels_ = 0;
  int32_t selection_ = -1;
};
