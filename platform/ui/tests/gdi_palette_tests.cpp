// Logical palettes: entries, nearest index, selection into a DC, and the
// palette-relative colours pens, brushes and text take through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "gdi_test_support.h"
#include "platform/ui/gdi/cdc.h"

namespace {

using gditest::SurfaceTest;

// A LOGPALETTE with room for `n` entries behind its header.
struct PaletteBlock {
  explicit PaletteBlock(WORD n)
      : bytes(new unsigned char[sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY)]()),
        lp(new (bytes.get()) LOGPALETTE) {
    lp->palNumEntries = n;
  }
  PALETTEENTRY* entries() { return lp->palPalEntry; }
  std::unique_ptr<unsigned char[]> bytes;
  LOGPALETTE* lp;
};

TEST(GdiPalette, EntriesNearestIndexAndLimits) {
  PaletteBlock block(3);
  block.entries()[0] = {255, 0, 0, 0};
  block.entries()[1] = {0, 255, 0, 0};
  block.entries()[2] = {10, 20, 250, 0};
  CPalette pal;
  ASSERT_TRUE(pal.CreatePalette(block.lp));
  EXPECT_EQ(pal.GetEntryCount(), 3u);
  WORD count = 0;
  EXPECT_EQ(pal.GetObject(sizeof count, &count), static_cast<int>(sizeof count));
  EXPECT_EQ(count, 3);

  PALETTEENTRY out[4]{};
  EXPECT_EQ(pal.GetPaletteEntries(1, 4, out), 2u) << "clipped at the end";
  EXPECT_EQ(out[1].peBlue, 250);
  EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(0, 0, 255)), 2u);
  EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(200, 30, 30)), 0u);

  const PALETTEENTRY yellow{255, 255, 0, 0};
  EXPECT_EQ(pal.SetPaletteEntries(1, 1, &yellow), 1u);
  EXPECT_EQ(pal.GetNearestPaletteIndex(RGB(250, 250, 10)), 1u);
  EXPECT_TRUE(pal.ResizePalette(5));
  EXPECT_EQ(pal.GetEntryCount(), 5u);

  // Nothing to make, or more than the layer takes.
  PaletteBlock empty(0);
  EXPECT_EQ(CreatePalette(empty.lp), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  PaletteBlock huge(1025);
  EXPECT_EQ(CreatePalette(huge.lp), nullptr);
  // The stock palette holds the twenty reserved colours and stays as it is.
  auto stock = reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(GetPaletteEntries(stock, 0, 0, nullptr), 20u);
  EXPECT_EQ(SetPaletteEntries(stock, 0, 1, &yellow), 0u);
}

class GdiPaletteDraw : public SurfaceTest {};

TEST_F(GdiPaletteDraw, PaletteIndexColoursComeFromTheSelectedPalette) {
  PaletteBlock block(2);
  block.entries()[0] = {0, 0, 0, 0};
  block.entries()[1] = {0, 160, 200, 0};
  HPALETTE pal = CreatePalette(block.lp);
  ASSERT_NE(pal, nullptr);
  // A pen made with an index before any palette is selected takes the
  // entry of the palette it is drawn with.
  HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(1));
  HBRUSH brush = CreateSolidBrush(PALETTEINDEX(1));
  HPALETTE old = SelectPalette(dc_, pal, FALSE);
  EXPECT_EQ(old, reinterpret_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
  EXPECT_EQ(RealizePalette(dc_), 0u);
  HGDIOBJ oldPen = SelectObject(dc_, pen);
  MoveToEx(dc_, 0, 2, nullptr);
  LineTo(dc_, 10, 2);
  RECT r{20, 20, 30, 30};
  FillRect(dc_, &r, brush);
  EXPECT_EQ(Px(5, 2), RGB(0, 160, 200));
  EXPECT_EQ(Px(25, 25), RGB(0, 160, 200));
  SetTextColor(dc_, PALETTEINDEX(1));
  EXPECT_EQ(GetTextColor(dc_), RGB(0, 160, 200));
  EXPECT_EQ(GetNearestColor(dc_, PALETTERGB(1, 2, 3)), RGB(1, 2, 3));
  // A selected palette cannot be deleted; once out of the DC it can.
  EXPECT_FALSE(DeleteObject(pal));
  SelectPalette(dc_, old, FALSE);
  // Palette-relative RGB draws its colour exactly on a true-colour surface.
  HBRUSH grey = CreateSolidBrush(PALETTERGB(0xC0, 0xC1, 0xC2));
  RECT g{40, 0, 50, 10};
  FillRect(dc_, &g, grey);
  EXPECT_EQ(Px(45, 5), RGB(0xC0, 0xC1, 0xC2));
  // Back on the default palette, index 1 is its dark red.
  SetTextColor(dc_, PALETTEINDEX(1));
  EXPECT_EQ(GetTextColor(dc_), RGB(128, 0, 0));
  SelectObject(dc_, oldPen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(grey));
  EXPECT_TRUE(DeleteObject(pal));
}

}  // namespace
