#include "guikit/framework/tex_font.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/files.h"
#include "guikit/framework/text_parsers.h"

namespace rx {
namespace {

// The number the C library's "%i" reads: 0x hexadecimal, 0 octal.
bool ReadInteger(std::string_view text, size_t* at, long* value) {
  while (*at < text.size() && std::isspace(static_cast<unsigned char>(text[*at]))) ++*at;
  const std::string rest(text.substr(*at, 64));
  char* end = nullptr;
  *value = std::strtol(rest.c_str(), &end, 0);
  if (end == rest.c_str()) return false;
  *at += size_t(end - rest.c_str());
  while (*at < text.size() && std::isspace(static_cast<unsigned char>(text[*at]))) ++*at;
  return true;
}

// The decimal number from the second character after `mark` (blanks skipped).
bool NumberAfter(const std::string& line, char mark, long* value) {
  const size_t at = line.find(mark);
  if (at == std::string::npos) return false;
  *value = at + 2 <= line.size() ? std::strtol(line.c_str() + std::min(at + 2, line.size()), nullptr, 10) : 0;
  return true;
}

}  // namespace

bool CQVTexFontMapper::ParseDescription(std::string_view text) {
  std::string content;
  content.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) content += text[i];
  const size_t titleEnd = content.find('\n');
  title_ = content.substr(0, std::min<size_t>(titleEnd, 127));
  if (titleEnd == std::string::npos) return false;
  size_t at = titleEnd + 1;
  long header[4];
  for (long& v : header)
    if (!ReadInteger(content, &at, &v)) return false;
  glyphHeight_ = int(header[3]);
  while (at < content.size()) {
    size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(at, end - at);
    at = end + 1;
    long code = 0, width = 0;
    if (!NumberAfter(line, '.', &code) || code == 0 || !NumberAfter(line, ':', &width)) return false;
    if (code < 0 || code > 255) continue;
    if (width < 0 || width > CQV_DIB::kMaxSide) return false;
    lowest_ = std::min(lowest_, int(code));
    highest_ = std::max(highest_, int(code));
    widths_[code] = int(width);
  }
  return true;
}

bool CQVTexFontMapper::Load(const char* name) {
  if (loaded_ || !name) return false;
  const std::string base(name);
  if (!platform::FileExists(base + ".bmp")) return false;
  std::string description;
  if (!platform::ReadWholeFile(base + ".bmp.description.txt", description)) return false;
  CQV_DIB strip;
  if (!strip.LoadFile((base + ".bmp").c_str())) return false;
  return LoadFrom(description, strip);
}

bool CQVTexFontMapper::LoadFrom(std::string_view description, const CQV_DIB& strip) {
  if (loaded_ || !ParseDescription(description) || strip.IsEmpty()) return false;
  glyphHeight_ = strip.Height();
  int x = 0;
  for (int code = lowest_; code <= highest_; ++code) {
    const int w = widths_[code];
    if (w == 0) continue;  // an empty glyph takes no picture
    if (!glyphs_[code].CopySection(strip, RECT{x, 0, x + w, glyphHeight_})) return false;
    x += w;
  }
  loaded_ = true;
  return true;
}

bool CQVTexFontMapper::SetBackgroundSnapshot(HDC source, const RECT& rect) {
  snapshot_.Recreate(source, RECT{0, 0, rect.right, rect.bottom}, 255, true);
  snapshotRect_ = rect;
  return true;
}

void CQVTexFontMapper::DrawGlyph(HDC image, int code, int gx, int w, int h, int x, int y) const {
  if (glyphs_[code].IsEmpty() || w <= 0) return;
  CQV_DIB work;
  if (!work.CopyResized(glyphs_[code], w, h, QVDIB_IMG_STRETCH, 3)) return;
  const bool fromSnapshot = (options_ & 1) && snapshot_.IsValid();
  for (int row = 0; row < h; ++row) {
    uint8_t* p = work.GetRow(row);
    for (int px = 0; px < w; ++px, p += 3) {
      const COLORREF b = fromSnapshot ? ::GetPixel(snapshot_.GetDC(), x + gx + px, y + row) : background_;
      const int r = p[2], g = p[1], bl = p[0];
      if (r == 255 && g == 255 && bl == 255) {
        p[0] = GetBValue(b), p[1] = GetGValue(b), p[2] = GetRValue(b);
        continue;
      }
      const float k = 1.0f - (0.001167578125f * float(r) + 0.00229140625f * float(g) + 0.000447265625f * float(bl));
      auto mix = [&](int text, int back) { return uint8_t(k * float(text) + (1.0f - k) * float(back)); };
      p[0] = mix(GetBValue(textColour_), GetBValue(b));
      p[1] = mix(GetGValue(textColour_), GetGValue(b));
      p[2] = mix(GetRValue(textColour_), GetRValue(b));
    }
  }
  work.Draw(image, gx, 0);
}

bool CQVTexFontMapper::DrawText(HDC target, int x, int y, const char* text, int length, int height) {
  if (!loaded_ || !text || height <= 0 || glyphHeight_ <= 0) return false;
  const double scale = double(height) / glyphHeight_;
  std::vector<std::pair<int, int>> glyphs;  // code, drawn width
  float total = 0;
  for (int i = 0; i < length && text[i]; ++i) {
    const int c = static_cast<unsigned char>(text[i]);
    if (c < lowest_ || c > highest_) continue;
    const int w = int(RoundToInt(scale * widths_[c]));
    glyphs.emplace_back(c, w);
    total += float(w);
  }
  const int width = int(RoundToInt(total));
  if (width <= 0) return true;
  HDC image = CreateCompatibleDC(target);
  HBITMAP bitmap = image ? CreateCompatibleBitmap(target, width, height) : nullptr;
  if (!image || !bitmap) {
    if (image) DeleteDC(image);
    return false;
  }
  HGDIOBJ old = SelectObject(image, bitmap);
  const RECT all{0, 0, width, height};
  if ((options_ & 1) && snapshot_.IsValid()) {
    BitBlt(image, 0, 0, width, height, snapshot_.GetDC(), x, y, SRCCOPY);
  } else {
    HBRUSH brush = CreateSolidBrush(background_);
    ::FillRect(image, &all, brush);
    DeleteObject(brush);
  }
  int pen = 0;
  for (const auto& [code, w] : glyphs) {
    DrawGlyph(image, code, pen, w, height, x, y);
    pen += w;
  }
  BitBlt(target, x, y, width, height, image, 0, 0, SRCCOPY);
  SelectObject(image, old);
  DeleteObject(bitmap);
  DeleteDC(image);
  return true;
}

}  // namespace rx
