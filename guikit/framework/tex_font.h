#pragma once
// Text drawn with a font that is a picture: a strip of black-on-white glyphs
// ("<name>.bmp") and a description of their widths
// ("<name>.bmp.description.txt"), scaled to any text height and recoloured
// over a background colour or a snapshot of what lies under the text, so
// skinned captions look the same whatever fonts the system has.
//
// User-interface thread only.
#include <string>
#include <string_view>

#include "guikit/framework/allocator.h"
#include "guikit/framework/dib.h"
#include "guikit/framework/layer.h"

namespace rx {

class CQVTexFontMapper : public CQVGUINoBcAllocer<42> {
 public:
  CQVTexFontMapper() = default;
  virtual ~CQVTexFontMapper() = default;
  CQVTexFontMapper(const CQVTexFontMapper&) = delete;
  CQVTexFontMapper& operator=(const CQVTexFontMapper&) = delete;

  // Once per mapper. False for a missing file, a short header, a malformed
  // glyph line or a strip narrower than the widths; the mapper stays
  // unloaded.
  bool Load(const char* name);
  // The description and strip already in memory (what Load reads).
  bool LoadFrom(std::string_view description, const CQV_DIB& strip);
  // Composes the text at `height` pixels in one image and copies it to
  // (x, y). Characters outside the described codes take no space.
  bool DrawText(HDC target, int x, int y, const char* text, int length, int height);
  void SetTextColor(COLORREF colour) { textColour_ = colour; }
  void SetBackgroundColor(COLORREF colour) { background_ = colour; }
  // A copy of source from its origin to the rectangle's right and bottom.
  bool SetBackgroundSnapshot(HDC source, const RECT& rect);
  // Bit 0: the background comes from the snapshot.
  void SetOptions(UINT options) { options_ = options; }

  [[nodiscard]] bool IsLoaded() const { return loaded_; }
  [[nodiscard]] int GlyphWidth(int code) const { return code >= 0 && code < 256 ? widths_[code] : 0; }
  [[nodiscard]] int GlyphHeight() const { return glyphHeight_; }
  [[nodiscard]] const std::string& Title() const { return title_; }

 private:
  bool ParseDescription(std::string_view description);
  void DrawGlyph(HDC image, int code, int gx, int w, int h, int x, int y) const;

  int widths_[256] = {};
  CQV_DIB glyphs_[256];
  int lowest_ = 255;
  int highest_ = 0;
  std::string title_;
  int glyphHeight_ = 0;
  COLORREF textColour_ = 0;
  COLORREF background_ = 0xFFFFFF;
  CQVDCLayer snapshot_;
  UINT options_ = 0;
  RECT snapshotRect_{};
  bool loaded_ = false;
};

}  // namespace rx
