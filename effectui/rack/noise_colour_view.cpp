/*
 * Keeps a scrolling picture of the noise spectrum and draws it stretched into a rectangle. Setup
 * must run first, since it loads the colours and makes the bitmap; until then columns are refused
 * and Draw does nothing. Both ways of reading the effect's buffer end in the AddColumn that takes
 * pairs, which moves writeColumn_ on.
 */
#include "effectui/rack/noise_colour_view.h"

#include <algorithm>
#include <vector>

#include "effects/dsp/dsp_param_bridge.h"
#include "effects/framework/audio_effect.h"
#include "effects/framework/audio_parameter.h"
#include "platform/ui/gdi/cdc.h"

namespace rx {

void NoiseSpectrogramView::Setup(int32_t width, int32_t height) {
  LoadColourMap(kColourMapName, colours_);
  // Made only once: a later Setup with another size keeps the first bitmap, and Draw stretches it.
  if (!made_ && width > 0 && height > 0) made_ = picture_.Create(width, height, 3) != FALSE;
  writeColumn_ = -1;
}

bool NoiseSpectrogramView::AddColumn(const float* pairs, int32_t values, int32_t fftSize) {
  if (!made_ || !picture_.HasBitmap()) return false;
  const SpectrogramPicture p{picture_.Bits(), picture_.GetWidth(), picture_.GetHeight(), picture_.GetStride()};
  return AddSpectrogramColumn(p, &writeColumn_, pairs, values, fftSize, colours_);
}

bool NoiseSpectrogramView::AddColumn(CAudioEffect* effect, CDSPParamBridge* bridge) {
  if (effect == nullptr) return false;
  int32_t fftSize = 0;
  if (effect->GetEngineObject(10, reinterpret_cast<void**>(&fftSize)) < 0 || fftSize <= 0) return false;
  bool added = false;
  if (bridge != nullptr) {
    // The engine writes the buffer while it holds a use of its own.
    if (bridge->AcquireBufferUse(kDrawBuffer, true)) {
      int32_t count = 0;
      if (const float* data = bridge->GetBuffer(kDrawBuffer, 0, &count)) added = AddColumn(data, count, fftSize);
    }
    bridge->AcquireBufferUse(kDrawBuffer, false);
    return added;
  }
  CAudioParameterBuffer* buffer = effect->GetParameterBuffer(kDrawBuffer);
  if (buffer == nullptr) return false;
  // Size counts bytes, so 4096 bytes pass on as 1024 floats, or 512 pairs.
  if (buffer->ElementSize() == 4 && buffer->Data() != nullptr && buffer->Size() > 0)
    added = AddColumn(reinterpret_cast<const float*>(buffer->Data()), buffer->Size() / 4, fftSize);
  buffer->Release();
  return added;
}

void NoiseSpectrogramView::Draw(HDC dc, const RECT& rect) const {
  if (dc == nullptr || !made_ || !picture_.HasBitmap()) return;
  CDC target;
  target.Attach(dc);
  const_cast<CDIB&>(picture_).DrawStretched(&target, rect.left, rect.top, rect.right - rect.left,
                                            rect.bottom - rect.top, 0, 0, picture_.GetWidth(), picture_.GetHeight());
  // The device context belongs to the caller, so it is detached before target is destroyed.
  target.Detach();
}

}  // namespace rx
