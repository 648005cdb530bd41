// Any bytes as a picture file for the picture importer: open, the size from
// the header, then the whole picture and one corner of it as 24-bit rows,
// the way the help panel loads its icon bar.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_files.h"
#include "io/formats/image_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  const std::string path = fuzz::InputFolder() + "picture";
  if (!fuzz::WriteInputFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  CImageImport picture;
  if (picture.Open(path) != kImageOk) return 0;
  ImageImportInfo info;
  if (picture.ReadInfo(&info, 1, 0) != kImageOk || info.refused != 0) return 0;
  // Keep each input quick; the refusal of large sizes has its own tests.
  if (int64_t(info.width) * info.height > (1 << 16)) return 0;
  std::vector<uint8_t> pixels(static_cast<size_t>(ImageImportBytes(info.width, info.height)));
  BITMAPINFOHEADER header;
  (void)picture.ReadPixels(&header, pixels.data(), pixels.size(), RECT{0, 0, info.width, info.height});
  const RECT corner{info.width / 2, info.height / 2, info.width, info.height};
  (void)picture.ReadPixels(&header, pixels.data(), pixels.size(), corner);
  (void)picture.ReadInfo(&info, 2, 0);
  return 0;
}
