/*
 * Paints three 16 x 16 icons from character grids and offers them to the program module as icon
 * resources. Picture turns a grid into an image pixel by pixel, asking Colour for the value behind
 * each character. RegisterEditorIcons pairs the grids with their ids and passes Picture on inside
 * a callback, so the painting is left to whoever calls it.
 */
#include "shell/menus/editor_icons.h"

#include <QImage>

#include <cstring>
#include <vector>

#include "platform/ui/dlg/picture_resource.h"
#include "platform/ui/dlg/resources.h"

namespace rx {
namespace {

// One character a pixel: '.' transparent, the rest in Colour below.
using Grid = const char* [16];

constexpr Grid kSearch = {
    "....kkkkk.......", "..kklllllkk.....", ".kllwwlllllk....", ".klwwllllllk....",
    "klwwlllllllk....", "klwllllllllk....", "kllllllllllk....", "kllllllllllk....",
    ".kllllllllk.....", ".kllllllllkk....", "..kklllllkkgk...", "....kkkkk.kggk..",
    "...........kggk.", "............kggk", ".............kgk", "..............k.",
};
constexpr Grid kOpen = {
    "................", "................", ".kkkk...........", "kyyyyk..........",
    "kyyyyykkkkkkk...", "kyyyyyyyyyyyyk..", "kyyyykkkkkkkkkkk", "kyyykoooooooooo.",
    "kyykoooooooooook", "kyykooooooooook.", "kykooooooooook..", "kykoooooooooook.",
    "kkooooooooook...", "kkkkkkkkkkkk....", "................", "................",
};
constexpr Grid kSave = {
    "kkkkkkkkkkkkkkk.", "kbbwwwwwwwwwbbbk", "kbbwwwwwwwwwbbbk", "kbbwwwwwwwwwbbbk",
    "kbbwwwwwwwwwbbbk", "kbbwwwwwwwwwbbbk", "kbbbbbbbbbbbbbbk", "kbbbbbbbbbbbbbbk",
    "kbbbsssssssssbbk", "kbbbssdssssssbbk", "kbbbssdssssssbbk", "kbbbssdssssssbbk",
    "kbbbssdssssssbbk", "kbbbsssssssssbbk", ".kkkkkkkkkkkkkkk", "................",
};

// A character without a case, a typing slip included, comes out fully transparent and not as an
// error.
QRgb Colour(char c) {
  switch (c) {
    case 'k': return qRgba(0, 0, 0, 255);
    case 'w': return qRgba(255, 255, 255, 255);
    case 'l': return qRgba(170, 210, 240, 255);  // lens glass
    case 'g': return qRgba(110, 110, 110, 255);  // handle
    case 'y': return qRgba(240, 200, 80, 255);   // folder back
    case 'o': return qRgba(200, 150, 40, 255);   // folder front
    case 'b': return qRgba(40, 70, 160, 255);    // diskette body
    case 's': return qRgba(200, 200, 200, 255);  // shutter
    case 'd': return qRgba(20, 40, 100, 255);    // shutter window
    default: return qRgba(0, 0, 0, 0);
  }
}

QImage Picture(const Grid& grid) {
  QImage image(16, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y) {
    // A row shorter than 16 is filled up with transparent pixels and a longer one is cut off. All
    // 16 rows must exist, as strlen cannot take a null pointer.
    const size_t n = std::strlen(grid[y]);
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, Colour(size_t(x) < n ? grid[y][x] : '.'));
  }
  return image;
}

}  // namespace

void RegisterEditorIcons() {
  ui::dlg::ResourceModule& program = ui::dlg::ProgramModule();
  const struct {
    UINT id;
    const Grid& grid;
  } icons[] = {{kSearchIcon, kSearch}, {kOpenIcon, kOpen}, {kSaveIcon, kSave}};
  // The callback borrows the entry from the local table, so it can run only while this function
  // does.
  for (const auto& icon : icons)
    (void)ui::dlg::KeepPictureResource(program, "ICON", icon.id, [&] { return Picture(icon.grid); });
}

}  // namespace rx
