#pragma once
// Finds stretches of background noise only, for taking a noise print,
// inside one object of an arrangement: windows of a given length whose
// level stays under a threshold, with the threshold moved until the result
// is one clear candidate; the user then steps through the candidates. UI
// thread.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rx {
struct ProjektInfo;
struct PlayListEntry;
}  // namespace rx

struct NoisePrintCandidate {
  int32_t start = 0;  // frames in the object's sample
  int32_t end = 0;    // inclusive
  int32_t level = 0;  // dB of the pass that found it
};

// What the finder reads of the object.
struct NoiseSearchObject {
  int64_t arrangementStart = 0;  // the object's span in the arrangement
  int64_t arrangementEnd = 0;
  int32_t sampleStart = 0;  // the object's first and last frame in its sample
  int32_t sampleEnd = 0;
  int rate = 44100;
  int channels = 1;
  // Reads `frames` interleaved frames from `frame` on, 16-bit scaled;
  // false when it cannot.
  std::function<bool(int64_t frame, int32_t frames, float* out)> read;
  // The object's source wave project, which the candidates are copied from
  // for listening (not owned; null: the finder offers no listening).
  rx::ProjektInfo* source = nullptr;
};

// What the finder reads of an object of an arrangement; the object and its
// source must outlive the finder's use of it.
NoiseSearchObject NoiseSearchObjectOf(rx::PlayListEntry* object);

// What the finder needs of the wizard's status control.
class NoiseSearchDisplay {
 public:
  virtual ~NoiseSearchDisplay() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual void SetRange(int low, int high) = 0;
  // A value, and with endMark >= 0 a marked stretch from value to endMark.
  virtual void SetValue(double value, double endMark) = 0;
  virtual void Reset() = 0;
};

class NoiseSampleFinder {
 public:
  explicit NoiseSampleFinder(int32_t startLevel) : startLevel_(startLevel), level_(startLevel) {}
  ~NoiseSampleFinder();
  NoiseSampleFinder(const NoiseSampleFinder&) = delete;
  NoiseSampleFinder& operator=(const NoiseSampleFinder&) = delete;

  // Binds the object; false without one (or without a reader), or when the
  // object has a source and the listening project cannot be made. With
  // `searchNow` answers Search().
  bool Setup(const NoiseSearchObject* object, int32_t windowMs, int32_t resolution, int64_t startPosition,
             int32_t maxSeconds, bool searchNow);
  // Drops the candidates and closes the listening project (a play of it
  // stops first).
  void Reset();
  void SetSearchRange(int64_t startPosition, int32_t maxSeconds);

  // The initial search, a bisection over the level; true when candidates
  // were found (the list then holds them).
  bool Search();
  // One scan at `level` dB into `out`; answers its count.
  int FindCandidates(int32_t level, std::vector<NoisePrintCandidate>* out);
  // Move through the list; Next searches on at looser levels at its end.
  // With `play` a move is followed by PreviewCurrent.
  bool Next(bool play = false);
  void First(bool play = false);
  bool Previous(bool play = false);
  bool Last(bool play = false);

  // The current candidate into the listening project (once per candidate);
  // false without that project or candidates, or when the copy failed.
  bool CopyCurrentToPreview();
  // Stops what plays and plays the current candidate. True when it plays,
  // and when the transport could not be stopped (then nothing starts).
  bool PreviewCurrent();
  // The listening project (null before Setup, after Reset, or without a
  // source).
  rx::ProjektInfo* PreviewProject() const { return preview_; }

  int GetCandidateCount() const { return static_cast<int>(candidates_.size()); }
  int CurrentIndex() const { return current_; }
  const NoisePrintCandidate* Current() const;
  int32_t Level() const { return level_; }
  int32_t WindowFrames() const { return windowFrames_; }
  // The levels of the scans Search ran, in order (diagnostics).
  const std::vector<int32_t>& PassLevels() const { return passes_; }
  // The user's stop (ESC); null never stops.
  std::function<bool()> running;
  // Message of Next when nothing more is found (null: none shown).
  std::function<void()> nothingMore;
  // The wizard's status control (not owned; null: none).
  NoiseSearchDisplay* display = nullptr;
  // Shows the scan's level, or the current candidate's place in the object.
  void UpdateDisplay();

 private:
  int32_t startLevel_;
  int32_t level_;
  int32_t windowMs_ = 0;
  int32_t windowFrames_ = 0;
  int32_t resolution_ = 0;
  int32_t maxSeconds_ = 300;
  int64_t startPosition_ = -1;
  std::vector<NoisePrintCandidate> candidates_;
  int current_ = -1;
  const NoiseSearchObject* object_ = nullptr;
  std::vector<int32_t> passes_;
  rx::ProjektInfo* preview_ = nullptr;
  int previewIndex_ = -1;
  // The object's frames as a scan needs them, read and converted once for
  // every level the search and Next try: per frame the channels' mean
  // magnitude (16-bit scaled, saturated) and how many channels are above,
  // below and at zero.
  struct ScanFrames {
    const NoiseSearchObject* object = nullptr;
    int64_t first = 0;
    int64_t last = -1;
    bool complete = false;
    std::vector<uint16_t> magnitude;
    std::vector<uint16_t> signs;  // above | below << 5 | zero << 10
    // The windows of each level scanned whole in this reading.
    std::vector<std::pair<int32_t, std::vector<NoisePrintCandidate>>> found;
  };
  ScanFrames scan_;
  // The frames from `first` to `last` into scan_, unless it holds them.
  void ReadScanFrames(int64_t first, int64_t last);
  void ClosePreview();
  bool Moved(bool play);
  bool Running() const { return !running || running(); }
  int32_t Rounded(int32_t level) const;
};
