#pragma once
// Pictures the program draws itself, kept among a resource module's
// resources as PNG files, so that they load by id like the stored ones.
// User-interface thread.
#include <functional>
#include <string_view>

#include "platform/ui/wintypes.h"

class QImage;

namespace rx::ui::dlg {

class ResourceModule;

// Resource `type`/`id` of `module` made from `draw` when the module has
// none yet (a resource given already stays). True when it has one after.
bool KeepPictureResource(ResourceModule& module, std::string_view type, UINT id, const std::function<QImage()>& draw);

}  // namespace rx::ui::dlg
