#pragma once
// The denoiser module's spectrogram: a 24-bit picture as large as the
// display, one column added on the right per update from the denoiser's
// drawing buffer, coloured through the colour map "Bone".
//
// User-interface thread only. The engine fills the drawing buffer on its
// own thread; a column is read only while the module is the buffer's one
// user.
#include <cstdint>

#include "effects/dsp/rack_displays.h"
#include "guikit/dib/dib.h"

class CAudioEffect;
class CDSPParamBridge;

namespace rx {

class NoiseSpectrogramView {
 public:
  static constexpr const char* kColourMapName = "Bone";
  static constexpr int32_t kDrawBuffer = 30;

  // Loads the colour map; makes the picture (once) at the display's size;
  // the next column starts a fresh picture.
  void Setup(int32_t width, int32_t height);
  // One column from the effect's drawing buffer (bins by the FFT size of
  // its command 10), read through the engine's bridge when it has one;
  // false, nothing changed, when the buffer is missing, held elsewhere or
  // too small.
  bool AddColumn(CAudioEffect* effect, CDSPParamBridge* bridge);
  // The column from pairs the caller holds (2 values per bin).
  bool AddColumn(const float* pairs, int32_t values, int32_t fftSize);
  // Stretches the picture into the rectangle; nothing without a picture.
  void Draw(HDC dc, const RECT& rect) const;

  [[nodiscard]] const CDIB& Picture() const { return picture_; }
  [[nodiscard]] int32_t WriteColumn() const { return writeColumn_; }
  [[nodiscard]] const uint32_t* Colours() const { return colours_; }

 private:
  CDIB picture_;
  bool made_ = false;
  uint32_t colours_[kColourMapEntries] = {};
  int32_t writeColumn_ = -1;
};

}  // namespace rx
