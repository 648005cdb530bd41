#include "io/formats/image_import.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace rx {

struct CImageImport::Data {
  bool opened = false;
  QByteArray bytes;
  int picture = 1;
  ImageImportInfo info;
  bool described = false;
  std::optional<QImage> decoded;  // of `picture`, once ReadPixels or a size-less header needed it
};

namespace {

// A reader over the bytes at picture `picture`; the caller checks canRead.
struct PictureReader {
  explicit PictureReader(QByteArray* bytes) : buffer(bytes) {
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    // A renamed file is still read for what it is.
    reader.setDecideFormatFromContent(true);
  }
  QBuffer buffer;
  QImageReader reader;
};

uint32_t Le(const QByteArray& b, int at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + i]);
  return v;
}

// What a BMP file's own header says, read here because the toolkit's
// reader neither tells the size before decoding nor notices rows cut off
// at the end (it hands them out uninitialised).
struct BmpFacts {
  bool isBmp = false;
  bool damaged = false;
  QSize size;
};

BmpFacts PeekBmp(const QByteArray& b) {
  BmpFacts f;
  if (b.size() < 2 || b[0] != 'B' || b[1] != 'M') return f;
  f.isBmp = true;
  if (b.size() < 14 + 12) {
    f.damaged = true;
    return f;
  }
  const uint32_t offset = Le(b, 10, 4);
  const uint32_t headerSize = Le(b, 14, 4);
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = 0;
  if (headerSize == 12) {
    width = Le(b, 18, 2);
    height = Le(b, 20, 2);
    bits = Le(b, 24, 2);
  } else if (headerSize >= 40 && b.size() >= 14 + 40) {
    width = int32_t(Le(b, 18, 4));
    height = int32_t(Le(b, 22, 4));
    bits = Le(b, 28, 2);
    compression = Le(b, 30, 4);
  } else {
    f.damaged = true;
    return f;
  }
  if (height < 0) height = -height;  // top-down rows
  f.size = QSize(int(std::min<int64_t>(width, INT32_MAX)), int(std::min<int64_t>(height, INT32_MAX)));
  const bool packed = compression == 0 || compression == 3 || compression == 6;  // RGB, bit fields
  if (packed && width > 0 && height > 0 && bits > 0 && bits <= 32) {
    const int64_t row = ((width * bits + 31) / 32) * 4;
    if (row > kImageImportMaxBytes || row * height > kImageImportMaxBytes) return f;  // refused by its size
    if (int64_t(offset) + row * height > b.size()) f.damaged = true;
  }
  return f;
}

}  // namespace

int64_t ImageImportBytes(int width, int height) {
  if (width <= 0 || height <= 0) return -1;
  const int64_t rowBytes = (int64_t(width) * 3 + 3) & ~int64_t(3);
  if (rowBytes > kImageImportMaxBytes) return -1;
  const int64_t bytes = rowBytes * height;
  return bytes > kImageImportMaxBytes ? -1 : bytes;
}

CImageImport::CImageImport() : data_(std::make_unique<Data>()) {}
CImageImport::~CImageImport() = default;

int CImageImport::Open(const std::string& path) {
  Destroy();
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return kImageNotOpened;
  // Larger than any picture we hand out can be as a packed file too; a
  // special file that never ends is cut off there as well.
  QByteArray bytes = file.read(kImageImportMaxBytes + 1);
  if (file.error() != QFileDevice::NoError) return kImageNotOpened;
  if (bytes.size() > kImageImportMaxBytes) return kImageTooLarge;
  data_->bytes = std::move(bytes);
  data_->opened = true;
  return kImageOk;
}

int CImageImport::ReadInfo(ImageImportInfo* info, int picture, int options) {
  if (!data_->opened) return kImageNotOpened;
  if (info == nullptr || picture < 1 || options != 0) return kImageBadRegion;
  data_->described = false;
  data_->decoded.reset();
  const BmpFacts bmp = PeekBmp(data_->bytes);
  if (bmp.isBmp && picture > 1) return kImageNoSuchPicture;
  if (bmp.damaged) return kImageDamaged;
  PictureReader r(&data_->bytes);
  if (!bmp.isBmp && !r.reader.canRead()) return kImageDamaged;
  if (picture > 1 && !r.reader.jumpToImage(picture - 1)) return kImageNoSuchPicture;
  QSize size = bmp.isBmp ? bmp.size : r.reader.size();
  if (!size.isValid() && !bmp.isBmp) {
    // Formats whose header gives no size are decoded to learn it; the
    // toolkit's own allocation limit guards that decode.
    QImage image = r.reader.read();
    if (image.isNull()) return kImageDamaged;
    size = image.size();
    data_->decoded = std::move(image);
  }
  ImageImportInfo out;
  out.width = size.width();
  out.height = size.height();
  if (out.width <= 0 || out.height <= 0) out.refused = kImageEmpty;
  else if (ImageImportBytes(out.width, out.height) < 0) out.refused = kImageTooLarge;
  data_->picture = picture;
  data_->info = out;
  data_->described = true;
  *info = out;
  return kImageOk;
}

int CImageImport::ReadPixels(BITMAPINFOHEADER* header, uint8_t* pixels, size_t size, const RECT& region) {
  if (!data_->opened) return kImageNotOpened;
  if (!data_->described) {
    ImageImportInfo info;
    if (const int rc = ReadInfo(&info, 1, 0); rc != kImageOk) return rc;
  }
  const ImageImportInfo& info = data_->info;
  if (info.refused != 0) return info.refused;
  if (header == nullptr || pixels == nullptr) return kImageBufferTooSmall;
  if (region.left < 0 || region.top < 0 || region.right > info.width || region.bottom > info.height ||
      region.left >= region.right || region.top >= region.bottom)
    return kImageBadRegion;
  const int width = region.right - region.left;
  const int height = region.bottom - region.top;
  const int stride = static_cast<int>(ImageImportBytes(width, 1));  // within the limit: the region lies inside
  const size_t need = size_t(stride) * size_t(height);
  if (size < need) return kImageBufferTooSmall;
  if (!data_->decoded) {
    PictureReader r(&data_->bytes);
    if (data_->picture > 1 && !r.reader.jumpToImage(data_->picture - 1)) return kImageNoSuchPicture;
    QImage image = r.reader.read();
    if (image.isNull()) return kImageDamaged;
    data_->decoded = std::move(image);
  }
  // A header that promised another size than the rows hold is a damaged file.
  if (data_->decoded->width() != info.width || data_->decoded->height() != info.height) return kImageDamaged;
  const QImage rgb = data_->decoded->convertToFormat(QImage::Format_RGB888);
  if (rgb.isNull()) return kImageDamaged;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = rgb.constScanLine(region.top + y) + size_t(region.left) * 3;
    uint8_t* out = pixels + size_t(height - 1 - y) * size_t(stride);
    for (int x = 0; x < width; ++x) {
      out[x * 3 + 0] = in[x * 3 + 2];
      out[x * 3 + 1] = in[x * 3 + 1];
      out[x * 3 + 2] = in[x * 3 + 0];
    }
    std::memset(out + size_t(width) * 3, 0, size_t(stride - width * 3));
  }
  BITMAPINFOHEADER h;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(need);
  *header = h;
  return kImageOk;
}

void CImageImport::Destroy() { *data_ = Data{}; }

}  // namespace rx
