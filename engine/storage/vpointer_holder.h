#pragma once
// A cursor given back however the pass that opened it ends. Any thread that
// may read the disk (not the audio thread).
#include <cstdint>

#include "engine/storage/cursor.h"

namespace rx {

struct VPointerHolder {
  VPointer* vp;
  // No sample, no cursor (vp null), as when a preview writes into its own
  // buffer.
  VPointerHolder(SampleInfo* s, int64_t index, uint32_t mode)
      : vp(s ? CreateVPointerAuto(s, index, mode, __FILE__, __LINE__, 1) : nullptr) {}
  ~VPointerHolder() {
    if (vp) FreeVPointer(vp, __FILE__, __LINE__);
  }
  VPointerHolder(const VPointerHolder&) = delete;
  VPointerHolder& operator=(const VPointerHolder&) = delete;
};

}  // namespace rx
