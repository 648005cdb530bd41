#pragma once
// The help texts of the effect section window's controls, shown by the
// program's tooltip when the mouse rests on a control and extended by the
// main-menu path and the keyboard shortcut of the equivalent command; and
// the actions the main window's help-assistant panel asks of the page when
// the user clicks one of its links (open an effect editor, insert a
// plug-in, run a command).
//
// The menu path, the shortcut texts, the panel's ini file and the actions
// belong to the main window and the effect rack: the page reaches them
// through the hooks, which the shell fills in. User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/win/winapi.h"

namespace rx {

struct ProjektInfo;

// The help string of a control (0 when it has none) with the commands whose
// shortcut and menu path the tooltip adds (0 none). The volume controls
// name the object's or the project's volume by the page.
[[nodiscard]] int HelpTextIdOfControl(int controlId, bool objectPage, UINT* shortcutCommand, UINT* menuPathCommand);

// What the tooltip text is made from.
struct PageHelpTextHooks {
  // A string-table text (the program's table by default).
  std::function<std::string(int id)> text;
  // The main-menu path of a command ("Popup -> Item"); false when no menu
  // holds it.
  std::function<bool(UINT command, std::string* path)> menuPath;
  // The command's shortcut text, empty when no key is assigned.
  std::function<std::string(UINT command)> shortcut;
  // The detailed description of the object the object page shows.
  std::function<std::string()> objectDescription;
};
PageHelpTextHooks& GetPageHelpTextHooks();

// The control under the mouse, shared by the two pages (0 none).
struct PageHelpState {
  int controlId = 0;
  bool objectPage = false;
};
PageHelpState& GetPageHelpState();
// The mouse rests on a skinned control of a page (message 1308): a first
// control becomes current, another one clears the current id.
void NoteControlUnderMouse(int controlId, bool objectPage);
// The mouse moved over the page itself: no control is current.
void ClearControlUnderMouse();

// The tooltip of the current control; empty when there is no text.
[[nodiscard]] std::string GetAudioFXPageTooltipText();
// The same for a given control.
[[nodiscard]] std::string PageTooltipTextOf(int controlId, bool objectPage);

// ---- help-assistant actions ---------------------------------------------------------------
struct HelpAssistantAction {
  enum Kind { kNone, kEffect, kCommand, kPlugin, kSurround } kind = kNone;
  int effectId = 0;
  int preset = 0;
  bool hasPreset = false;
  UINT command = 0;
  const char* plugin = nullptr;
  bool needsObjects = false;
  bool needsContent = false;
  bool confirm = false;
};
// The built-in action of a section number (kNone for the others).
[[nodiscard]] HelpAssistantAction BuiltInHelpAction(int section);

struct HelpAssistantHooks {
  std::function<bool()> modalRunning;
  std::function<void()> countClick;
  std::function<void(const char* event)> usageEvent;
  std::function<bool(ProjektInfo*)> hasSelectedObject;
  // The project is empty: its first object starts where it ends.
  std::function<bool(ProjektInfo*)> projectEmpty;
  std::function<void(int stringId)> showMessage;
  // Information box with OK and Cancel: true for OK.
  std::function<bool(const std::string& text)> confirm;
  std::function<void(UINT command)> postCommand;
  // Arms the rack's demonstration of a preset (StartRackPresetDemo).
  std::function<void(int effectId, int preset)> presetDemo;
  // Opens the effect's editor on the page's chain and rebinds the page.
  std::function<void(int effectId)> openEffectEditor;
  std::function<void(ProjektInfo*)> surroundOn;
  // Inserts the named VST plug-in into the master's first slot.
  std::function<void(const char* name)> insertPlugin;
};
HelpAssistantHooks& GetHelpAssistantHooks();

// The section record the panel sends with message 1178.
struct HelpAssistantSection {
  int number = 0;
  std::string title;
  std::string message;
};
// A section whose link the panel's file does not give (the main window
// runs the linked ones): its built-in action for the shown project, after
// the checks the action asks for. True when the action ran.
bool RunHelpAssistantSection(ProjektInfo* project, const HelpAssistantSection& section);

}  // namespace rx
