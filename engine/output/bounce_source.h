#pragma once
// Where the exports get their audio: one rendered buffer per output pair,
// rendered synchronously by the same units that play, so that a file, a
// DVD-Audio stream or a CD image sounds as the playback does. The exports
// speak to this seam; the bounce units stand behind it, a test may put
// its own renderer there.
#include <cstdint>

namespace rx {

struct ProjektInfo;

class BounceSource {
 public:
  virtual ~BounceSource() = default;
  // Opens and preloads the units of `pairs` output pairs rendering the
  // project from `start`; false without them. `floatBlocks` asks for the
  // float mix itself rather than the device's 16-bit conversion of it (an
  // arrangement only; a wave project is read as it is stored).
  [[nodiscard]] virtual bool Prepare(ProjektInfo* project, int pairs, int64_t start, bool floatBlocks) = 0;
  // Renders the next buffer of every pair; false on a render failure.
  [[nodiscard]] virtual bool Render() = 0;
  // Blocks are interleaved stereo float (full scale 1.0) when true, else 16 bits.
  [[nodiscard]] virtual bool IsFloat() const = 0;
  // Frames in each pair's block of the last render.
  [[nodiscard]] virtual int Frames() const = 0;
  [[nodiscard]] virtual const uint8_t* Block(int pair) const = 0;
  // The project position the next render starts at.
  [[nodiscard]] virtual int64_t RenderPosition() const = 0;
  virtual void Finish() = 0;
};

// ---- user-interface thread -----------------------------------------------------------
// The source in force: the bounce units unless another is installed.
BounceSource& GetBounceSource();
// Installs a source (not owned); null restores the bounce units. Returns
// the previous one.
BounceSource* SetBounceSource(BounceSource* source);

}  // namespace rx
