#include <string>

#include "platform/base/folders.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/program_start.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/mdi.h"
#include "shell/services/main_frame.h"
#include "shell/services/program_hooks.h"

namespace {
// The main frame's resource: its menu; its title is string 179.
constexpr unsigned kMainFrameResource = 179;

void AddMainFrameResources() {
  using rx::ui::dlg::MenuCommand;
  using rx::ui::dlg::MenuPopup;
  rx::ui::dlg::ProgramModule().AddMenu(
      kMainFrameResource,
      {MenuPopup("&File", {MenuCommand(ID_APP_EXIT, "E&xit")}),
       MenuPopup("&Window", {MenuCommand(ID_WINDOW_CASCADE, "&Cascade"),
                             MenuCommand(ID_WINDOW_TILE_HORZ, "Tile &Horizontally"),
                             MenuCommand(ID_WINDOW_TILE_VERT, "Tile &Vertically")})});
}
}  // namespace

int main(int argc, char** argv) {
  AddMainFrameResources();
  const std::string ini = rx::platform::SettingsFolder() + "/" + rx::platform::kProgramIni;
  if (!rx::StartEngine(ini)) return 1;
  rx::ui::ProgramInfo info{"restorix", "restorix", kMainFrameResource};
  info.createFrame = []() -> CMDIFrameWnd* { return new rx::CMainFrame; };
  // A second start hands its files to the running restorix.
  info.shellOpen = true;
  const int result = rx::ui::RunProgram(info, argc, argv);
  rx::StopEngine(ini);
  return result;
}
