/*
 * Puts itself in place of the bounce source in its constructor and gives the earlier one back in
 * its destructor, so a test gets known samples just by keeping an object in scope. Prepare sets
 * the start frame and the buffers, Render fills them and moves the position on, and Block hands
 * out what the last successful Render wrote. Prepare has to come first, since it sizes the
 * buffers.
 */
#pragma once
// A bounce source for the export tests: every output pair renders buffers
// of a fixed size whose samples a function of (pair, frame, side) gives,
// 16-bit or float. It counts renders and can fail one.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/output/bounce_source.h"
#include "engine/playback/playback_globals.h"

namespace rx::outputtest {

class FakeSource : public BounceSource {
 public:
  using Value = std::function<float(int pair, int64_t frame, int side)>;  // 16-bit scale
  FakeSource(int frames, Value value, bool isFloat = false) : frames_(frames), value_(std::move(value)), float_(isFloat) {
    previous_ = SetBounceSource(this);
  }
  ~FakeSource() override { SetBounceSource(previous_); }

  bool Prepare(ProjektInfo*, int pairs, int64_t start, bool floatBlocks) override {
    pairs_ = pairs;
    floatAsked_ = floatBlocks;
    position_ = start;
    prepared_ = true;
    // Eight bytes a frame hold two float sides; 16-bit blocks use the first half.
    blocks_.assign(static_cast<std::size_t>(pairs), std::vector<uint8_t>(static_cast<std::size_t>(frames_) * 8));
    return refusePrepare_ == false;
  }
  bool Render() override {
    ++renders_;
    bounceStateSeen_ = Playback().bounceState.load();
    // The counter is raised before this test: failAt_ 1 lets one render pass and fails the second,
    // 0 fails the first. A failed render leaves buffers and position as they were.
    if (failAt_ >= 0 && renders_ > failAt_) return false;
    for (int p = 0; p < pairs_; ++p) {
      for (int i = 0; i < frames_; ++i) {
        for (int side = 0; side < 2; ++side) {
          const float v = value_(p, position_ + i, side);
          uint8_t* at = blocks_[static_cast<std::size_t>(p)].data();
          if (float_) {
            const float f = v / 32768.0f;
            std::memcpy(at + (2 * i + side) * 4, &f, 4);
          } else {
            // The cast drops the fraction, so values must lie in the int16_t range.
            const auto s = static_cast<int16_t>(v);
            std::memcpy(at + (2 * i + side) * 2, &s, 2);
          }
        }
      }
    }
    position_ += frames_;
    return true;
  }
  bool IsFloat() const override { return float_; }
  int Frames() const override { return frames_; }
  const uint8_t* Block(int pair) const override { return blocks_[static_cast<std::size_t>(pair)].data(); }
  int64_t RenderPosition() const override { return position_; }
  void Finish() override { finished_ = true; }

  int frames_;
  Value value_;
  bool float_;
  int pairs_ = 0;
  int64_t position_ = 0;
  int renders_ = 0;
  int failAt_ = -1;
  bool refusePrepare_ = false;
  bool prepared_ = false;
  bool floatAsked_ = false;
  bool finished_ = false;
  int32_t bounceStateSeen_ = 0;
  std::vector<std::vector<uint8_t>> blocks_;
  BounceSource* previous_ = nullptr;
};

}  // namespace rx::outputtest
