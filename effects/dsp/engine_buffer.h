#pragma once
// One engine work buffer of floats from the typed allocator (MemType 26,
// zero-filled), freed with the size it was made with. Plain data, so that
// engine records holding buffers stay zero-fillable.
#include <cstdint>

struct EngineBuffer {
  float* data = nullptr;
  int64_t floats = 0;

  // User-interface thread, processing stopped. Makes the buffer when it is
  // missing and makes it anew (zeroed) when it is shorter than `floats`, so
  // a larger FFT length or block never runs past an older buffer. False when
  // the allocation failed (the slot is then empty).
  bool Ensure(int64_t floats);
  void Free();
  bool Present() const { return data != nullptr; }
};
