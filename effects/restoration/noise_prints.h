#pragma once
// The denoiser's companion without its window: the list of noise prints a
// compound offers (the temporary print taken from the material, user prints
// and the built-in prints), taking a print from samples, applying the
// selected print to the engine, storing and discarding the temporary one.
//
// Threads: user-interface thread, while the engine does not process.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDSPEngine;

// Where a print taken from the material starts and how long it is. A
// position of 0 or more is held inside the marked range (at most its right
// end), a negative one is the range start; the length is then held to the
// frames the material has after the start, and `clamped` reports the cut.
struct NoisePrintTake {
  int64_t start = 0;
  int64_t length = 0;
  bool clamped = false;
};
NoisePrintTake NoisePrintTakeSpan(int64_t position, int64_t rangeLeft, int64_t rangeRight, int64_t materialFrames,
                                  int64_t length);

// The copy of a print at another rate: "<folder>/Resam/<base>#44kHz<ext>"
// (the rate in whole kHz, at least two digits). Empty for a rate below 1.
std::string ResampledNoisePrintPath(const std::string& samplePath, int32_t sampleRate);
// The name a print file is listed under: its base name cut at the first
// "#", so that a resampled copy keeps its source's name.
std::string NoisePrintListName(const std::string& fileName);
// The base name a user print is stored under: "_User" appended when lacking.
std::string UserNoisePrintBaseName(const std::string& name);
// Stores a user print's file bytes as "<folder>/<base>.wav": 1 stored, -1
// the file exists and overwrite is off, 0 without a name or when writing
// failed. The bytes go to a temporary beside the file, which is renamed over
// the old one only once complete: a failed store keeps the old print.
int StoreUserNoisePrintFile(const std::string& folder, const std::string& name, std::string_view bytes,
                            bool overwrite, std::string* storedPath);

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
  // A print of more frames than kMostAnalysedFrames is estimated from its
  // first kLongPrintAnalysedFrames; a mono print gives both channels the
  // same spectrum.
  static constexpr int64_t kMostAnalysedFrames = 100000;
  static constexpr int64_t kLongPrintAnalysedFrames = 20000;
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
