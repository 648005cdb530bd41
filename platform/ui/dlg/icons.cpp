// Icons by id: the standard ones drawn here once, and icon resources of the
// resource modules decoded from their stored files.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"

namespace rx::ui::dlg {
namespace {

HICON IconFromImage(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  if (img.isNull()) return nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = img.width();
  bi.bmiHeader.biHeight = -img.height();
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color || !bits) {
    if (color) DeleteObject(color);
    return nullptr;
  }
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * img.width() * 4, img.constScanLine(y),
                static_cast<size_t>(img.width()) * 4);
  HBITMAP mask = CreateBitmap(img.width(), img.height(), 1, 1, nullptr);
  ICONINFO ii;
  ii.hbmMask = mask;
  ii.hbmColor = color;
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

// The standard pictures: a red disc with a cross (error), a blue disc with a
// question mark, a yellow triangle with an exclamation mark (warning), a
// blue disc with an "i" (information), a small window (application).
QImage DrawStandard(uintptr_t id) {
  QImage img(32, 32, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor white(255, 255, 255);
  switch (id) {
    case IDI_HAND: {
      p.setPen(QPen(QColor(128, 0, 0), 1));
      p.setBrush(QColor(220, 30, 30));
      p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
      p.setPen(QPen(white, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10, 10), QPointF(22, 22));
      p.drawLine(QPointF(22, 10), QPointF(10, 22));
      break;
    }
    case IDI_QUESTION: {
      p.setPen(QPen(QColor(0, 40, 120), 1));
      p.setBrush(QColor(40, 90, 200));
      p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
      p.setPen(QPen(white, 3.5, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      QPainterPath hook;
      hook.moveTo(11, 12);
      hook.cubicTo(11, 5, 22, 5, 21, 12);
      hook.cubicTo(20.5, 16, 16, 16, 16, 20);
      p.drawPath(hook);
      p.setPen(Qt::NoPen);
      p.setBrush(white);
      p.drawEllipse(QRectF(14, 23, 4, 4));
      break;
    }
    case IDI_EXCLAMATION: {
      QPainterPath tri;
      tri.moveTo(16, 2);
      tri.lineTo(30.5, 29);
      tri.lineTo(1.5, 29);
      tri.closeSubpath();
      p.setPen(QPen(QColor(120, 90, 0), 1));
      p.setBrush(QColor(250, 210, 40));
      p.drawPath(tri);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0));
      p.drawRoundedRect(QRectF(14.5, 10, 3, 11), 1.5, 1.5);
      p.drawEllipse(QRectF(14.5, 23, 3, 3));
      break;
    }
    case IDI_ASTERISK: {
      p.setPen(QPen(QColor(0, 40, 120), 1));
      p.setBrush(QColor(40, 90, 200));
      p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
      p.setPen(Qt::NoPen);
      p.setBrush(white);
      p.drawEllipse(QRectF(14, 6.5, 4, 4));
      p.drawRoundedRect(QRectF(14, 13, 4, 13), 1, 1);
      break;
    }
    default: {  // application and the program logo
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(QColor(0, 0, 0));
      p.setBrush(white);
      p.drawRect(2, 4, 27, 23);
      p.fillRect(3, 5, 26, 5, QColor(10, 36, 106));
      break;
    }
  }
  p.end();
  return img;
}

bool StillValid(HICON icon) {
  ICONINFO ii;
  if (!GetIconInfo(icon, &ii)) return false;
  DeleteObject(ii.hbmMask);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  return true;
}

std::map<std::pair<uintptr_t, uintptr_t>, HICON>& Cache() {
  static std::map<std::pair<uintptr_t, uintptr_t>, HICON> c;
  return c;
}

// An icon file: the largest picture; other pictures as Qt reads them.
QImage Decode(const std::vector<uint8_t>& bytes) {
  const auto* data = reinterpret_cast<const uchar*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  QImage best;
  if (size >= 6 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0) {
    QByteArray raw(reinterpret_cast<const char*>(data), size);
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ICO");
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
      if (i > 0 && !reader.jumpToImage(i)) break;
      const QImage img = reader.read();
      if (!img.isNull() && img.width() * img.height() > best.width() * best.height()) best = img;
    }
  }
  if (best.isNull()) best = QImage::fromData(data, size);
  return best;
}

}  // namespace
}  // namespace rx::ui::dlg

HICON LoadIcon(HINSTANCE instance, uintptr_t id) {
  using namespace rx::ui::dlg;
  const bool standard = !instance && id >= IDI_APPLICATION && id <= IDI_WINLOGO;
  const std::vector<uint8_t>* bytes = nullptr;
  uintptr_t from = 0;
  if (!standard) {
    if (!instance) {
      bytes = FindResourceData("ICON", static_cast<UINT>(id));
    } else if (ResourceModule* m = ResourceModule::FromHandle(instance)) {
      bytes = m->FindResource("ICON", static_cast<UINT>(id));
      from = reinterpret_cast<uintptr_t>(instance);
    }
    if (!bytes) return nullptr;
    // One icon per stored picture: the same bytes give the same icon.
    from = reinterpret_cast<uintptr_t>(bytes);
  }
  HICON& slot = Cache()[{from, id}];
  if (slot && StillValid(slot)) return slot;
  slot = IconFromImage(standard ? DrawStandard(id) : Decode(*bytes));
  return slot;
}
