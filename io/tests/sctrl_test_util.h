#pragma once
// Small fixtures of the skin-control tests: bitmap files built byte by byte
// (so that the reader is checked against the format, not against a writer
// of our own), a temporary skin folder, the texts of the message boxes, and
// an offscreen device context whose pixels can be read.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/sctrl/sctrl_control.h"
#include "io/sctrl/sctrl_frame.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/testing/fixture.h"

namespace rx::sctrltest {

inline void Put16(std::string* s, uint32_t v) {
  for (int i = 0; i < 2; ++i) s->push_back(char((v >> (8 * i)) & 0xFF));
}
inline void Put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(char((v >> (8 * i)) & 0xFF));
}

// A file header and 40-byte info header before `table` and `bits`.
inline std::string Bmp(int width, int height, int bits, uint32_t compression, const std::string& table,
                       const std::string& data, uint32_t colours = 0, int32_t imageSize = -1) {
  std::string s = "BM";
  Put32(&s, 54 + uint32_t(table.size() + data.size()));
  Put32(&s, 0);
  Put32(&s, 54 + uint32_t(table.size()));
  Put32(&s, 40);
  Put32(&s, uint32_t(width));
  Put32(&s, uint32_t(height));
  Put16(&s, 1);
  Put16(&s, uint32_t(bits));
  Put32(&s, compression);
  Put32(&s, imageSize < 0 ? uint32_t(data.size()) : uint32_t(imageSize));
  Put32(&s, 0);
  Put32(&s, 0);
  Put32(&s, colours);
  Put32(&s, 0);
  return s + table + data;
}

// 24-bit pixels given top row first as 0x00RRGGBB.
inline std::string Bmp24(int width, int height, const std::vector<uint32_t>& topDown) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string rows;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t v = topDown[size_t(y * width + x)];
      rows += std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF)};
    }
    rows.append(size_t(stride - width * 3), '\0');
  }
  return Bmp(width, height, 24, 0, "", rows);
}
inline std::string SolidBmp24(int width, int height, uint32_t rgb) {
  return Bmp24(width, height, std::vector<uint32_t>(size_t(width * height), rgb));
}

// A colour table entry (blue, green, red, 0) of 0x00RRGGBB.
inline std::string Entry(uint32_t rgb) {
  return std::string{char(rgb & 0xFF), char((rgb >> 8) & 0xFF), char((rgb >> 16) & 0xFF), '\0'};
}

inline std::filesystem::path MakeTempFolder(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The texts of every "sctrl Error" box and warning box shown meanwhile.
class MessageCapture {
 public:
  MessageCapture() {
    Texts().clear();
    SetSctrlMessageSink([](const char* text, bool warning) { Texts().push_back((warning ? "W:" : "E:") + std::string(text)); });
  }
  ~MessageCapture() { SetSctrlMessageSink(nullptr); }
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }
};

// An offscreen picture of `width` x `height` filled with `fill`.
class Canvas {
 public:
  Canvas(int width, int height, COLORREF fill = RGB(1, 2, 3)) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT r{0, 0, width, height};
    FillRect(dc_, &r, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The text of a skinned window's description tooltip on show; empty when
// none shows.
inline std::string ShownTip(const SctrlWindowEntry* e) {
  if (!e || !e->tip || !IsWindowVisible(e->tip) || e->tipTool == 0) return {};
  char text[2048] = "";
  TOOLINFO ti;
  ti.hwnd = e->frame;
  ti.uId = e->tipTool;
  ti.lpszText = text;
  SendMessage(e->tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
  return text;
}

}  // namespace rx::sctrltest
