#pragma once
// A dialog background picture cut once into nine tiles (corners, edges,
// centre) that paint any dialog size without distorting the border: corners
// keep their size, edges stretch along one axis, the centre in both.
#include <memory>

#include "guikit/framework/dib.h"
#include "guikit/framework/layer.h"

namespace rx {

class CQVNinePatch {
 public:
  enum Tile { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kLeft, kRight, kTop, kBottom, kCentre, kTiles };

  // Uses the description's source rectangle (all 0: the whole picture), its
  // borders as the insets and its centre colour (0xFFFFFFFF: the centre
  // tile). Tiles without area are not made. Nothing without picture or dc.
  void Build(const QVGenericDrawInfo& cut, const CQV_DIB* picture, HDC dialogDC);
  // Paints into dc over target (origin 0, 0): corners, centre, edges; parts
  // whose neighbouring corners are missing are left out.
  void Draw(const RECT* target, HDC dc) const;
  void Free();
  [[nodiscard]] bool HasTile(Tile t) const { return tiles_[t] && tiles_[t]->IsValid(); }

 private:
  std::unique_ptr<CQVDCLayer> tiles_[kTiles];
  QVGenericDrawInfo cut_;
};

}  // namespace rx
