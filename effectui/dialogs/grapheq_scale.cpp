/*
 * Draws the dB scale pixel by pixel and registers it as an icon resource, which the dialog then
 * paints beside its faders. ScaleIcon hands ScalePicture to the resource store as the maker, and
 * ScalePicture sets ticks and labels with Glyph.
 */
#include "effectui/dialogs/grapheq_scale.h"

#include <QImage>

#include <algorithm>

#include "platform/ui/dlg/picture_resource.h"
#include "platform/ui/dlg/resources.h"

namespace grapheq {
namespace {

// Digits 3 x 5 pixels, '#' set: 0, 1, 2 and the minus sign.
constexpr const char* kGlyphs[4][5] = {
    {"###", "#.#", "#.#", "#.#", "###"},
    {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"},
    {"...", "...", "###", "...", "..."},
};

// Sets pixels without a bounds test, so x + 2 and y + 4 must lie inside the image.
void Glyph(QImage& image, int which, int x, int y, QRgb colour) {
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c)
      if (kGlyphs[which][r][c] == '#') image.setPixel(x + c, y + r, colour);
}

QImage ScalePicture() {
  QImage image(kScaleWidth, kScaleHeight, QImage::Format_ARGB32);
  image.fill(qRgba(0, 0, 0, 0));
  const QRgb colour = qRgba(GetRValue(kScaleColour), GetGValue(kScaleColour), GetBValue(kScaleColour), 255);
  // The labels "20", "10", "0", "-10", "-20" end left of the ticks.
  const int tens[5] = {2, 1, 0, 1, 2};
  for (int k = 0; k < 5; ++k) {
    const int y = kScaleTickRows[k];
    for (int x = 14; x < kScaleWidth; ++x) image.setPixel(x, y, colour);
    // Centres the five-pixel digits on the tick: row 30 gives rows 28 to 32.
    const int top = std::min(std::max(y - 2, 0), kScaleHeight - 5);
    // Labels are built from the right: for -20 the 0 starts at x = 9, the 2 at 5 and the minus at
    // 1.
    int x = 12;
    if (tens[k] != 0) {
      x -= 3;
      Glyph(image, 0, x, top, colour);
      x -= 4;
      Glyph(image, tens[k], x, top, colour);
    } else {
      x -= 3;
      Glyph(image, 0, x, top, colour);
    }
    if (k > 2) Glyph(image, 3, x - 4, top, colour);
  }
  return image;
}

}  // namespace

HICON ScaleIcon() {
  if (!rx::ui::dlg::KeepPictureResource(rx::ui::dlg::ProgramModule(), "ICON", kScaleIconId, ScalePicture)) return nullptr;
  return LoadIcon(nullptr, kScaleIconId);
}

}  // namespace grapheq
