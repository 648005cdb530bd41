#include "guikit/framework/nine_patch.h"

namespace rx {
namespace {

int TW(const CQVDCLayer* l) { return l ? l->GetRect()->right : 0; }
int TH(const CQVDCLayer* l) { return l ? l->GetRect()->bottom : 0; }

}  // namespace

void CQVNinePatch::Free() {
  for (auto& t : tiles_) t.reset();
  cut_ = QVGenericDrawInfo{};
}

void CQVNinePatch::Build(const QVGenericDrawInfo& cut, const CQV_DIB* picture, HDC dialogDC) {
  Free();
  if (!picture || picture->IsEmpty() || !dialogDC) return;
  cut_ = cut;
  RECT& s = cut_.source;
  if (s.left == 0 && s.top == 0 && s.right == 0 && s.bottom == 0) s = RECT{0, 0, picture->Width(), picture->Height()};
  const LONG L = s.left, T = s.top, R = s.right, B = s.bottom;
  const LONG l = cut_.borders.left, t = cut_.borders.top, r = cut_.borders.right, b = cut_.borders.bottom;
  const RECT areas[kTiles] = {
      {L, T, L + l, T + t},         {R - r, T, R, T + t},         {L, B - b, L + l, B},
      {R - r, B - b, R, B},         {L, T + t, L + l, B - b},     {R - r, T + t, R, B - b},
      {L + l, T, R - r, T + t},     {L + l, B - b, R - r, B},     {L + l, T + t, R - r, B - b},
  };
  for (int i = 0; i < kTiles; ++i) {
    const RECT& a = areas[i];
    const int w = a.right - a.left, h = a.bottom - a.top;
    if (w <= 0 || h <= 0) continue;
    auto layer = std::make_unique<CQVDCLayer>(dialogDC, RECT{0, 0, w, h}, false);
    if (!layer->IsValid()) continue;
    picture->DrawSection(layer->GetDC(), 0, 0, w, h, a.left, a.top);
    tiles_[i] = std::move(layer);
  }
}

void CQVNinePatch::Draw(const RECT* target, HDC dc) const {
  if (!dc || !target) return;
  const int W = target->right - target->left, H = target->bottom - target->top;
  const DWORD rop = SRCCOPY;
  const CQVDCLayer* tl = tiles_[kTopLeft].get();
  const CQVDCLayer* tr = tiles_[kTopRight].get();
  const CQVDCLayer* bl = tiles_[kBottomLeft].get();
  const CQVDCLayer* br = tiles_[kBottomRight].get();
  auto blit = [&](const CQVDCLayer* tile, int x, int y) {
    if (tile) BitBlt(dc, x, y, TW(tile), TH(tile), tile->GetDC(), 0, 0, rop);
  };
  auto stretch = [&](const CQVDCLayer* tile, int x, int y, int w, int h) {
    if (tile && w > 0 && h > 0) StretchBlt(dc, x, y, w, h, tile->GetDC(), 0, 0, TW(tile), TH(tile), rop);
  };
  blit(tl, 0, 0);
  blit(tr, W - TW(tr), 0);
  blit(bl, 0, H - TH(bl));
  blit(br, W - TW(br), H - TH(br));
  if (tl && br) {
    const RECT centre{TW(tl), TH(tl), TW(tl) + (W - TW(tl) - TW(tr)), TH(tl) + (H - TH(tr) - TH(br))};
    if (cut_.centerColor == 0xFFFFFFFF) {
      stretch(tiles_[kCentre].get(), centre.left, centre.top, centre.right - centre.left, centre.bottom - centre.top);
    } else if (centre.right > centre.left && centre.bottom > centre.top) {
      HBRUSH brush = CreateSolidBrush(cut_.centerColor);
      ::FillRect(dc, &centre, brush);
      DeleteObject(brush);
    }
  }
  if (tl && bl) stretch(tiles_[kLeft].get(), 0, TH(tl), TW(tiles_[kLeft].get()), H - TH(tl) - TH(bl));
  if (tr && br) stretch(tiles_[kRight].get(), W - TW(tr), TH(tr), TW(tiles_[kRight].get()), H - TH(tr) - TH(br));
  if (tl && tr) stretch(tiles_[kTop].get(), TW(tl), 0, W - TW(tl) - TW(tr), TH(tiles_[kTop].get()));
  if (bl && br) stretch(tiles_[kBottom].get(), TW(bl), H - TH(bl), W - TW(bl) - TW(br), TH(tiles_[kBottom].get()));
}

}  // namespace rx
