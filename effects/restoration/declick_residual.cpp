#include "effects/restoration/declick_residual.h"

#include <algorithm>
#include <vector>

#include "effects/declick/declick_chain.h"
#include "platform/declick/dscr.h"

namespace {

constexpr int32_t kBlockFrames = kDscrBlockBytes / 8;
constexpr float kScale = 32768.0f;

// Serves the block's frames as the library's stereo float blocks, with
// the material that follows as look-ahead (silence past its end).
class ResidualOwner : public CDeclickDecrackBase {
 public:
  ResidualOwner(const std::vector<float>& stereo) : stereo_(stereo), block_(kBlockFrames * 2) {}
  uint8_t* GetInputBlock(int32_t bytes, uint32_t) override {
    const size_t values = static_cast<size_t>(bytes) / 4;
    block_.assign(values, 0.0f);
    for (size_t i = 0; i < values && next_ + i < stereo_.size(); ++i) block_[i] = stereo_[next_ + i];
    next_ += values;
    return reinterpret_cast<uint8_t*>(block_.data());
  }

 private:
  const std::vector<float>& stereo_;
  std::vector<float> block_;
  size_t next_ = 0;
};

}  // namespace

ResidualBlockSource MakeDeclickResidualSource(std::function<bool(int64_t, int32_t, float*)> frames, int channels,
                                              int64_t length, float amount) {
  return [frames = std::move(frames), channels, length, amount](int64_t start, int32_t n, float* const* residual) {
    if (!frames || channels < 1 || channels > 2 || n <= 0) return false;
    // The block and the look-ahead the library needs to finish its end.
    const int64_t ahead = std::min<int64_t>(kDscrLatencyBytes / 8, std::max<int64_t>(0, length - start - n));
    const int64_t total = n + ahead;
    std::vector<float> read(static_cast<size_t>(total) * channels);
    if (!frames(start, static_cast<int32_t>(total), read.data())) return false;
    std::vector<float> stereo(static_cast<size_t>(total) * 2);
    for (int64_t f = 0; f < total; ++f)
      for (int c = 0; c < 2; ++c)
        stereo[static_cast<size_t>(f * 2 + c)] = read[static_cast<size_t>(f * channels + std::min(c, channels - 1))] / kScale;
    ResidualOwner owner(stereo);
    if (AcquireDscrInstance(&owner) != 0 || GetDscrSlot(&owner) < 0) {
      (void)ReleaseDscrInstance(&owner);
      return false;
    }
    std::vector<float> out(static_cast<size_t>(n + kBlockFrames) * 2, 0.0f);
    bool ok = true;
    for (int64_t at = 0; at < n && ok; at += kBlockFrames)
      ok = ProcessDscr(&owner, reinterpret_cast<uint8_t*>(out.data() + at * 2), kDscrBlockBytes, amount, 0) == 0;
    ok = ReleaseDscrInstance(&owner) == 0 && ok;
    if (!ok) return false;
    for (int64_t f = 0; f < n; ++f)
      for (int c = 0; c < channels; ++c)
        residual[c][f] = (stereo[static_cast<size_t>(f * 2 + c)] - out[static_cast<size_t>(f * 2 + c)]) * kScale;
    return true;
  };
}
