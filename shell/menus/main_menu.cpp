#include "shell/menus/main_menu.h"

#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/mdi.h"
#include "shell/app/vel4_app.h"

namespace rx {
namespace {

using ui::dlg::MenuCommand;
using ui::dlg::MenuPopup;
using ui::dlg::MenuResource;
using ui::dlg::MenuSeparator;

// Framework command ids the menu uses besides those of app.h and mdi.h.
constexpr unsigned kIdFileNew = 0xE100, kIdFileSaveAs = 0xE104, kIdFileMru1 = 0xE110;
constexpr unsigned kIdEditCopy = 0xE122, kIdEditCut = 0xE123, kIdEditPaste = 0xE125;
// Undo, Redo and Delete are the project's own commands: the framework's ids
// for them reach no window.
// The shortcut and menu editor.
constexpr unsigned kCmdShortcutEditorItem = 33311;
constexpr unsigned kIdEditUndo = 32968, kIdEditRedo = 32969, kIdEditClear = 32804;
// How the project views and the time display look.
constexpr unsigned kCmdViewFont = 32950, kCmdTimeDisplayFont = 33141, kCmdDefaultColours = 33588;
// The mouse modes the main frame switches.
constexpr unsigned kCmdObjectMode = 33011, kCmdMoveMode = 33013, kCmdZoomMode = 33302, kCmdCutMode = 33578,
                   kCmdEraseMode = 33758, kCmdResampleMode = 33740, kCmdDrawVolumeMode = 33137;

MenuResource MainMenu() {
  return {
      MenuPopup("&File", {MenuCommand(kIdFileNew, "&New...\tCtrl+N"), MenuCommand(ID_FILE_OPEN, "&Open...\tCtrl+O"),
                          MenuCommand(ID_FILE_SAVE, "&Save\tCtrl+S"), MenuCommand(kIdFileSaveAs, "Save &As..."),
                          MenuSeparator(), MenuCommand(kIdFileMru1, "Recent File"), MenuSeparator(),
                          MenuCommand(ID_APP_EXIT, "E&xit")}),
      MenuPopup("&Edit", {MenuCommand(kIdEditUndo, "&Undo\tCtrl+Z"), MenuCommand(kIdEditRedo, "&Redo\tCtrl+Y"),
                          MenuSeparator(), MenuCommand(kIdEditCut, "Cu&t\tCtrl+X"),
                          MenuCommand(kIdEditCopy, "&Copy\tCtrl+C"), MenuCommand(kIdEditPaste, "&Paste\tCtrl+V"),
                          MenuCommand(kIdEditClear, "&Delete\tDel"), MenuSeparator(),
                          // The tool modes of the project windows' mode buttons.
                          MenuPopup("&Mouse mode", {MenuCommand(kCmdObjectMode, "&Object mode"),
                                                    MenuCommand(kCmdMoveMode, "Object/&Volume"),
                                                    MenuCommand(kCmdZoomMode, "&Zoom mode"),
                                                    MenuCommand(kCmdCutMode, "&Cut mode"),
                                                    MenuCommand(kCmdEraseMode, "&Erase mode"),
                                                    MenuCommand(kCmdResampleMode, "&Resample mode"),
                                                    MenuCommand(kCmdDrawVolumeMode, "&Draw Volume")})}),
      MenuPopup("&Record", {MenuCommand(kCmdRecord, "&Record...\tR")}),
      MenuPopup("&Steps", {MenuCommand(kCmdStepImport, "&Import"), MenuCommand(kCmdStepCleaning, "&Cleaning"),
                           MenuCommand(kCmdStepExport, "&Export")}),
      MenuPopup("&Options", {MenuCommand(kCmdShortcutEditorItem, "&Keyboard shortcuts and menus..."),
                             MenuCommand(kCmdRestoreOriginalSettings, "Restore original program settings"),
                             MenuSeparator(), MenuCommand(kCmdViewFont, "&Font Selection..."),
                             MenuCommand(kCmdTimeDisplayFont, "Font for &Time Display..."),
                             MenuCommand(kCmdDefaultColours, "Default &colours")}),
      MenuPopup("&Window", {MenuCommand(ID_WINDOW_CASCADE, "&Cascade"),
                            MenuCommand(ID_WINDOW_TILE_HORZ, "Tile &Horizontally"),
                            MenuCommand(ID_WINDOW_TILE_VERT, "Tile &Vertically")}),
      MenuPopup("&Help", {MenuCommand(kCmdTasks, "&Tasks"), MenuCommand(ID_APP_ABOUT, "&About restorix...")}),
  };
}

}  // namespace

void AddMainMenuResources() {
  ui::dlg::ProgramModule().AddMenu(kMainMenuResource, MainMenu());
  ui::dlg::ProgramModule().AddMenu(kMainFrameResource, MainMenu());
}

}  // namespace rx
