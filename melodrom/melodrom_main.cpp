#include "platform/ui/program_start.h"
#include "shell/app/vel4_app.h"
#include "shell/menus/main_menu.h"

// melodrom is the suite's multitrack editor on the shared shell: the same
// main frame, menus and documents as restorix, under its own name, with its
// own settings and its own place among the running programs.
int main(int argc, char** argv) {
  rx::AddMainMenuResources();
  rx::ui::ProgramInfo info{"melodrom", "melodrom", rx::kMainFrameResource};
  info.createApp = [](const rx::ui::ProgramInfo& i) -> CWinApp* { return new rx::CVel4App(i.name); };
  return rx::ui::RunProgram(info, argc, argv);
}
