#pragma once
// The skin pictures of the skin-control engine: picture records kept in
// per-window lists (searched along the list's folders, one load per name in
// any letter case), our own reading of Windows bitmap files (uncompressed,
// run-length compressed 4 and 8 bits, and the older 12-byte core header), and
// the drawing of whole pictures and parts with the global drawing scale,
// transparency and greying.
//
// A file whose header claims more than the file holds (sizes, colour count,
// image size, bits offset) gives an empty picture and a warning: nothing is
// read beyond the bytes that exist.
//
// User-interface thread only (the lists and the drawing scale are not
// locked).
#include <cstdint>
#include <string>
#include <vector>

#include "io/sctrl/sctrl_control.h"
#include "platform/ui/gdi/gdi.h"

namespace rx {

// Picture kinds (`pic_kind`).
enum : int32_t { SCTRL_PIC_EMPTY = 0, SCTRL_PIC_DIB = 1, SCTRL_PIC_KEYED = 2, SCTRL_PIC_MASK = 4 };

struct SctrlPicture {
  SctrlPicture* pic_next = nullptr;
  SctrlPicture* pic_prev = nullptr;
  int32_t pic_kind = SCTRL_PIC_EMPTY;
  int32_t pic_id = 0;
  char pic_name[260] = {};
  HPALETTE pic_palette = nullptr;
  // The whole bitmap as read: the 40-byte info header, the colour table
  // (4 bytes an entry) and the pixel bits (run-length data as stored).
  std::vector<uint8_t> pic_dib;
  // The info header and colour table as read first.
  std::vector<uint8_t> pic_header;
  // The pixels decoded (rows from the top, 0xRRGGBB), made at the first
  // drawing and kept with the picture, so that a repaint decodes nothing.
  mutable std::vector<uint32_t> pic_pixels;
  // Parts drawn below full size, rescaled at their first drawing and kept
  // (the few last used), so that a zoomed repaint rescales nothing again.
  struct ScaledPart {
    RECT source;
    int width, height;
    std::vector<uint32_t> pixels;  // rows from the top, 0xRRGGBB
    uint64_t used;
  };
  mutable std::vector<ScaledPart> pic_scaled;
  int16_t pic_bk_mode = 1;
  int32_t pic_width = 0, pic_height = 0;
  COLORREF pic_key_colour = 0xff00ff;
};

struct SctrlPictureList {
  SctrlPicture* pl_first = nullptr;
  SctrlPicture* pl_last = nullptr;
  int32_t pl_count = 0;
  std::string pl_path;  // folders separated by ';'
};

// Drawing flags.
inline constexpr int SCTRL_DRAW_UNSCALED = 1;
inline constexpr int SCTRL_DRAW_TRANSPARENT = 2;
inline constexpr int SCTRL_DRAW_GREY = 4;

// ---- Lists -------------------------------------------------------------------
void SctrlInitPictureList(SctrlPictureList* list, const char* path);
// The picture of the name (any letter case) when the list has it; else the
// first folder of the path holding the file makes a new picture, loaded
// (possibly empty when the file is bad). Null when no folder has the file.
[[nodiscard]] SctrlPicture* SctrlFindPicture(SctrlPictureList* list, const char* name, int id);
[[nodiscard]] SctrlPicture* SctrlFindPictureById(SctrlPictureList* list, int id);
// A 24-bit picture of the name made from `width` x `height` pixels
// (0xRRGGBB, rows from the top) and added to the list, in place of a
// picture of that name the list holds. Null for an empty size or no
// pixels.
SctrlPicture* SctrlAddPicturePixels(SctrlPictureList* list, const char* name, int width, int height,
                                    const uint32_t* pixels);
void SctrlDeletePicture(SctrlPictureList* list, SctrlPicture* picture);
void SctrlFreePictureList(SctrlPictureList* list);

// Slot 0 to 9 of the control from the window's list; the first missing
// picture after start is reported ("Could not open %s!").
void SctrlLoadPicture(SctrlControl* control, int slot, const char* name);
void SctrlLoadPictures(SctrlControl* control, const char* name0, const char* name1, const char* name2);
// A fader's marker picture (made a mask) and small body; other kinds refuse.
void SctrlLoadMarkerPicture(SctrlControl* fader, const char* name);
void SctrlLoadSmallBodyPicture(SctrlControl* fader, const char* name);
// Kind 1 becomes kind 2; a colour other than -1 becomes the key colour.
void SctrlSetPictureTransparent(SctrlPicture* picture, COLORREF colour);

// ---- The shared list (pictures other dialogs draw by number) ------------------
SctrlPictureList* SctrlSharedPictures();
SctrlPicture* LoadSharedPicture(const char* name, int id);
[[nodiscard]] SctrlPicture* FindSharedPicture(int id);
void FreeSharedPicture(int id);
// Unscaled at (x, y); writes the size. False for an unknown id.
bool DrawSharedPicture(int id, HDC dc, int x, int y, int* width, int* height);

[[nodiscard]] int PictureWidth(const SctrlPicture* picture);
[[nodiscard]] int PictureHeight(const SctrlPicture* picture);
void PictureRect(const SctrlPicture* picture, RECT* rect);

// ---- Files ---------------------------------------------------------------------
// Reads the bitmap file into the picture; the picture's kind (0 when it
// could not be read, with its message shown).
int SctrlLoadPictureFile(SctrlPicture* picture, const char* path);
// The parsed header of a bitmap held in memory: false (with nothing
// written) when the bytes are no bitmap this reader takes or claim more
// than they hold. `bitsOffset` and `imageSize` give the pixel data.
struct SctrlDibLayout {
  BITMAPINFOHEADER header;
  bool core = false;
  int colours = 0;
  std::vector<RGBQUAD> palette;
  size_t bitsOffset = 0;
  size_t imageSize = 0;
};
[[nodiscard]] bool SctrlParseDib(const uint8_t* bytes, size_t size, SctrlDibLayout* layout);
// The colour count a header implies: its field, or 2 / 16 / 256 for 1, 4, 8
// bits, 0 for more.
[[nodiscard]] int DibNumColors(const BITMAPINFOHEADER& header);
// The picture's pixels as 0x00RRGGBB, rows from the top; false for a
// picture without pixel data or with damaged run-length data.
[[nodiscard]] bool SctrlDecodePicture(const SctrlPicture* picture, std::vector<uint32_t>* pixels);

// ---- Drawing ----------------------------------------------------------------
// The global drawing scale: 1.0 outside a paint.
void SctrlSetDrawScale(double horizontal, double vertical);
[[nodiscard]] double SctrlDrawScaleX();
[[nodiscard]] double SctrlDrawScaleY();

// A part rectangle with a right edge other than 0 draws that part.
void SctrlDrawPicture(const SctrlPicture* picture, HDC dc, int x, int y, const RECT* part, int flags);
void SctrlDrawPicturePart(const SctrlPicture* picture, HDC dc, int x, int y, const RECT* part, int flags);
void SctrlDrawPictureUnscaled(const SctrlPicture* picture, HDC dc, int x, int y, const RECT* part);
void SctrlDrawPictureStretched(const SctrlPicture* picture, HDC dc, const RECT* rect);
// Source columns [sx0, sx1) (full height) stretched to x1 - x0 at (x, y).
void SctrlDrawPictureColumns(const SctrlPicture* picture, HDC dc, int x, int y, int x0, int x1, int sx0, int sx1);
// The part (or the whole picture) repeated unscaled from x0 to x1 at y.
void SctrlTilePictureX(const SctrlPicture* picture, HDC dc, int x0, int x1, int y, const RECT* part);
void SctrlTilePictureY(const SctrlPicture* picture, HDC dc, int x, int y0, int y1, const RECT* part, int flags);

// ---- The 24-bit rescaler -------------------------------------------------------
// Rescales a 24-bit source into the rectangle of a 24-bit target (both
// bottom-up). 0 for a header that is not 40 bytes, a compressed source or
// an empty rectangle; 1 without work for a source of another depth; else 1.
int ScaleDib24(const BITMAPINFOHEADER* sourceHeader, const uint8_t* sourceBits, const BITMAPINFOHEADER* targetHeader,
               uint8_t* targetBits, int x, int y, int width, int height, int sourceStride);
// A 40-byte header of a 24-bit bottom-up bitmap and zeroed room for its
// bits; empty for a size below 1.
[[nodiscard]] std::vector<uint8_t> AllocDib24(BITMAPINFOHEADER* header, int width, int height);

}  // namespace rx
