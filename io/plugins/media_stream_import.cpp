/*
 * Refuses whatever path it is given: an error box names the file, and the caller gets null instead
 * of a project.
 */
#include "io/plugins/media_stream_import.h"

#include "engine/core/failure.h"
#include "platform/ui/bridge/msgbox_flags.h"

namespace rx {

ProjektInfo* ImportWindowsMediaFile(ProjektInfo* /*mixer*/, const std::string& path) {
  const std::string text = path + "\n\nWindows Media files cannot be imported: this version has no Windows Media reader.";
  (void)ShowMessageText(text.c_str(), MB_ICONERROR);
  return nullptr;
}

}  // namespace rx
