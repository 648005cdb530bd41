#pragma once
// How skinned controls compose themselves into a skinned dialog's background
// layer instead of painting the screen: the control draws into a layer of its
// own, and the dialog copies that layer into its background at the control's
// place, so controls over a picture background never flicker.
#include "platform/ui/wintypes.h"

namespace rx {

class CQVDCLayer;

// Controls that draw into a layer of their own.
class IMemoryDCDrawer {
 public:
  virtual ~IMemoryDCDrawer() = default;
  virtual void DrawIntoLayer() = 0;
  virtual CQVDCLayer* GetLayer() = 0;
  // The pending flag := now; with now TRUE the control is composed at once.
  virtual void RequestUpdate(BOOL now) = 0;
  [[nodiscard]] virtual bool IsUpdatePending() const = 0;
};

// What the dialog offers to layer-drawing controls.
class IQV_BeautyDialogMemDCDrawingHelper {
 public:
  virtual ~IQV_BeautyDialogMemDCDrawingHelper() = default;
  virtual void UpdateControlInBackground(IMemoryDCDrawer* control) = 0;
  virtual void RedrawBackground(IMemoryDCDrawer* control) = 0;
  [[nodiscard]] virtual bool IsControlBlitting() = 0;
};

}  // namespace rx
