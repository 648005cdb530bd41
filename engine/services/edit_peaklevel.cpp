#include "engine/services/edit_peaklevel.h"

#include <algorithm>
#include <cmath>

namespace rx {
namespace {

// A cursor of our own when the caller has none; freed on leaving.
class CursorHold {
 public:
  CursorHold(SampleInfo* sample, VPointer* given, int64_t at) : own_(given == nullptr) {
    cursor_ = own_ ? CreateVPointerAuto(sample, at, 0, __FILE__, __LINE__, 1) : given;
    if (!own_ && cursor_ != nullptr && MovePointer(cursor_, at) == 0) cursor_ = nullptr;
  }
  ~CursorHold() {
    if (own_ && cursor_ != nullptr) FreeVPointer(cursor_, __FILE__, __LINE__);
  }
  CursorHold(const CursorHold&) = delete;
  CursorHold& operator=(const CursorHold&) = delete;
  VPointer* get() const { return cursor_; }

 private:
  bool own_;
  VPointer* cursor_ = nullptr;
};

int64_t ValueCount(const SampleInfo* s) { return s->si_Size; }

}  // namespace

float MeasurePeakLevel(SampleInfo* sample, VPointer* cursor, int64_t from, int64_t to, int32_t, int32_t stride) {
  if (sample == nullptr) return 0.0f;
  from = std::max<int64_t>(from, 0);
  to = std::min(to, ValueCount(sample));
  if (to <= from) return 0.0f;
  stride = std::max(stride, 1);
  CursorHold hold(sample, cursor, from);
  if (hold.get() == nullptr) return 0.0f;
  float peak = 0.0f;
  for (int64_t i = from; i < to; ++i) {
    const float v = ReadVPointerSample(hold.get());
    if ((i - from) % stride == 0) peak = std::max(peak, std::fabs(v));
  }
  return peak;
}

bool MeasurePeakLevelStereo(SampleInfo* leftSample, SampleInfo* rightSample, int64_t from, int64_t to, float* left,
                            float* right) {
  if (left != nullptr) *left = 0.0f;
  if (right != nullptr) *right = 0.0f;
  if (leftSample == nullptr || rightSample == nullptr) return false;
  from = std::max<int64_t>(from, 0);
  to = std::min({to, ValueCount(leftSample), ValueCount(rightSample)});
  if (to <= from) return false;
  const float l = MeasurePeakLevel(leftSample, nullptr, from, to, 0, 1);
  const float r = MeasurePeakLevel(rightSample, nullptr, from, to, 0, 1);
  if (left != nullptr) *left = l;
  if (right != nullptr) *right = r;
  return true;
}

}  // namespace rx
