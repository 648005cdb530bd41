#pragma once
// CImageImport: reads a picture file (BMP, PNG, JPEG and the other formats
// the image reader of the toolkit knows, told apart by their bytes, not by
// the name) and hands it out as a 24-bit device-independent bitmap: a
// 40-byte header and rows of blue, green, red padded to 4 bytes, bottom row
// first. Reading is in three steps, as the callers load their icon strips:
// open, look at the size, then fetch the pixels into a buffer of the
// caller's.
//
// Any thread; one object is used by one thread at a time. Every operation
// answers 0 on success, else one of the kImage* codes below.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/gdi/gdi.h"

namespace rx {

enum : int {
  kImageOk = 0,
  kImageNotOpened = 1,      // no such file, unreadable, or not opened yet
  kImageDamaged = 2,        // not a picture of a known format, or cut short
  kImageTooLarge = 3,       // larger than kImageImportMaxBytes as 24-bit rows
  kImageEmpty = 4,          // declares no width or no height
  kImageBadRegion = 5,      // the region lies not inside the picture, or is empty
  kImageBufferTooSmall = 6, // the caller's buffer holds less than the rows need
  kImageNoSuchPicture = 7,  // the file holds fewer pictures than the number asked for
};

// The largest picture handed out, as 24-bit rows: far above any strip of
// icons, far below what a forged header could make us allocate.
inline constexpr int64_t kImageImportMaxBytes = int64_t(64) << 20;

struct ImageImportInfo {
  int width = 0;
  int height = 0;
  // Non-zero (kImageTooLarge, kImageEmpty) when the picture is described but
  // will not be handed out; the callers then leave it alone.
  int refused = 0;
};

class CImageImport {
 public:
  CImageImport();
  ~CImageImport();
  CImageImport(const CImageImport&) = delete;
  CImageImport& operator=(const CImageImport&) = delete;

  // Reads the whole file; a second Open replaces the first.
  [[nodiscard]] int Open(const std::string& path);
  // The size of picture `picture` (1 the first) of the opened file, from its
  // header alone; `options` is kept for the callers and must be 0.
  [[nodiscard]] int ReadInfo(ImageImportInfo* info, int picture, int options);
  // Decodes the picture last described by ReadInfo (the first when ReadInfo
  // was not called) and copies `region` (left, top inclusive; right, bottom
  // exclusive; top-down picture coordinates) into `pixels` as 24-bit rows,
  // bottom row first, each padded to 4 bytes; `header` describes them. On
  // failure neither `header` nor `pixels` is touched.
  [[nodiscard]] int ReadPixels(BITMAPINFOHEADER* header, uint8_t* pixels, size_t size, const RECT& region);
  // Forgets the file; the object may open another.
  void Destroy();

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

// Bytes the 24-bit rows of a picture of this size take, -1 beyond
// kImageImportMaxBytes or for a size without area.
[[nodiscard]] int64_t ImageImportBytes(int width, int height);

}  // namespace rx
