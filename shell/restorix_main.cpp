/*
 * Starts the program: the main menu's resources are added before RunProgram gets the callback that
 * creates the application object.
 */
#include "platform/ui/program_start.h"
#include "shell/app/vel4_app.h"
#include "shell/menus/main_menu.h"

int main(int argc, char** argv) {
  rx::AddMainMenuResources();
  rx::ui::ProgramInfo info{"restorix", "restorix", rx::kMainFrameResource};
  info.createApp = [](const rx::ui::ProgramInfo&) -> CWinApp* { return new rx::CVel4App; };
  return rx::ui::RunProgram(info, argc, argv);
}
