#pragma once
// A folder of fixture files for one test, removed with it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <string>

namespace rx::guikit_test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "guikit-XXXXXX").string();
    if (::mkdtemp(pattern.data())) root_ = pattern;
    EXPECT_FALSE(root_.empty());
  }
  ~TempFolder() {
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path p = Path(name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string root_;
};

inline void Put16(std::string* s, int v) {
  s->push_back(char(v & 0xFF));
  s->push_back(char((v >> 8) & 0xFF));
}
inline void Put32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(char((v >> (8 * i)) & 0xFF));
}

// A BMP file as bytes: file header, 40-byte header, palette, rows.
inline std::string Bmp40(int width, int height, int bits, uint32_t coloursUsed, const std::string& palette,
                         const std::string& rows) {
  std::string s = "BM";
  const uint32_t offset = 14 + 40 + uint32_t(palette.size());
  Put32(&s, offset + uint32_t(rows.size()));
  Put32(&s, 0);
  Put32(&s, offset);
  Put32(&s, 40);
  Put32(&s, uint32_t(width));
  Put32(&s, uint32_t(height));
  Put16(&s, 1);
  Put16(&s, bits);
  Put32(&s, 0);
  Put32(&s, uint32_t(rows.size()));
  Put32(&s, 0);
  Put32(&s, 0);
  Put32(&s, coloursUsed);
  Put32(&s, 0);
  return s + palette + rows;
}

// A 2 x 1 8-bit picture with the old 12-byte header and 3-byte palette:
// colour i is blue i, green 255 - i, red 7; the pixels are 3 and 200.
inline std::string CoreBmp() {
  std::string palette;
  for (int i = 0; i < 256; ++i) palette += std::string{char(i), char(255 - i), char(7)};
  std::string s = "BM";
  const uint32_t offset = 14 + 12 + 256 * 3;
  Put32(&s, offset + 4);
  Put32(&s, 0);
  Put32(&s, offset);
  Put32(&s, 12);
  Put16(&s, 2);
  Put16(&s, 1);
  Put16(&s, 1);
  Put16(&s, 8);
  return s + palette + std::string{char(3), char(200), 0, 0};
}

}  // namespace rx::guikit_test
