#include "platform/ui/dlg/picture_resource.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <vector>

#include "platform/ui/dlg/resources.h"

namespace rx::ui::dlg {

bool KeepPictureResource(ResourceModule& module, std::string_view type, UINT id, const std::function<QImage()>& draw) {
  if (module.FindResource(type, id) != nullptr) return true;
  const QImage picture = draw ? draw() : QImage();
  if (picture.isNull()) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG")) return false;
  module.AddResource(type, id, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return true;
}

}  // namespace rx::ui::dlg
