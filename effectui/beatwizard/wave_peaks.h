#pragma once
// The peaks the wizard's wave display draws: one per pixel column of the
// shown section, the largest |sample| (on the 16-bit scale, over 32768,
// at most 1) of every block of kBlock frames the column touches, so that a
// click between two columns' reads cannot vanish. Blocks once read are kept
// by number: a display that follows the play reads only what comes into
// view. A block that could not be read is not kept: it is read again at
// the next call, when the sample may be readable again.
// User-interface thread (the reads may go to the disk).
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace rx {

class WavePeakCache {
 public:
  static constexpr int64_t kBlock = 256;

  // Reads `frames` interleaved frames of the shown sample at `position`
  // into `out`; false when the read fell short.
  using ReadBlock = bool (*)(void* user, int64_t position, int64_t frames, float* out);

  // The peaks of [start, end) in `width` columns into `peaks`, for a
  // sample of `channels` channels that ends at `limit`. After a read that
  // fell short nothing more is read in this call (the rest of the columns
  // shows only blocks read before); false then, so that the caller asks
  // again at its next paint.
  bool Columns(int64_t start, int64_t end, int width, int64_t limit, int channels, ReadBlock read, void* user,
               std::vector<float>* peaks);
  // Forgets every block (another sample or another length).
  void Forget() { blocks_.clear(); }
  [[nodiscard]] size_t Kept() const { return blocks_.size(); }

 private:
  std::map<int64_t, float> blocks_;
};

}  // namespace rx
