#pragma once
// Resource modules: dialog templates, dialog-init data, string tables and
// stored resources (bitmaps, icons, cursors, menus, accelerator tables) kept
// as C++ data per module. Lookups walk the module stack: the resource module
// in force (a language module) first, then the program's own module.
// No Qt here.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/menu/menu_constants.h"
#include "platform/ui/wintypes.h"

namespace rx::ui::dlg {

// One control of a dialog template. Rectangles are in dialog units.
struct DialogItem {
  std::string className;  // "Button", "Edit", ... (case ignored)
  int id = 0;
  std::string text;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  DWORD style = 0;  // WS_CHILD is added at creation
  DWORD exStyle = 0;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string caption;
  short x = 0;
  short y = 0;
  short cx = 0;  // client size in dialog units
  short cy = 0;
  std::string fontFace;  // empty: the layer's dialog font ("MS Sans Serif" 8)
  int pointSize = 0;
  std::string menu;       // menu resource name or "#<id>": the dialog's menu bar
  std::string className;  // empty: the dialog class
  std::vector<DialogItem> items;
};

// Initial strings of combo and list boxes: `message` is the control's add
// message (CB_ADDSTRING, LB_ADDSTRING), sent with `text` in lParam.
struct DialogInitEntry {
  int controlId = 0;
  UINT message = 0;
  std::string text;
};
using DialogInitData = std::vector<DialogInitEntry>;

// One entry of a menu resource: a command, a separator or a popup with
// entries of its own. Texts mark the mnemonic with "&" and start the
// shortcut column with "\t".
struct MenuResourceItem {
  std::string text;
  UINT id = 0;
  // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_MENUBREAK,
  // MF_MENUBARBREAK, MF_HELP, MF_DEFAULT; MF_POPUP is implied by entries.
  UINT flags = 0;
  std::vector<MenuResourceItem> entries;  // a popup's entries
  bool popup = false;
};
// A menu resource: the entries of its bar (or of its one popup).
using MenuResource = std::vector<MenuResourceItem>;
MenuResourceItem MenuCommand(UINT id, std::string text, UINT flags = 0);
MenuResourceItem MenuSeparator();
MenuResourceItem MenuPopup(std::string text, std::vector<MenuResourceItem> entries, UINT flags = 0);

// An accelerator table resource.
using AcceleratorResource = std::vector<ACCEL>;

// A copy of `source` drawn in another font (the skinned dialogs use this).
DialogTemplate WithFont(const DialogTemplate& source, std::string_view face, int pointSize);

class ResourceModule {
 public:
  explicit ResourceModule(std::string name);
  ~ResourceModule();
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;

  const std::string& name() const { return name_; }
  HINSTANCE handle() const { return handle_; }

  // Registration replaces an entry of the same id.
  void AddDialog(UINT id, DialogTemplate tmpl);
  void AddDialogInit(UINT id, DialogInitData data);
  void AddString(UINT id, std::string text);
  // Reads "<id><TAB><text>" lines (UTF-8; "\n" and "\t" escapes; lines
  // starting with '#' and empty lines are skipped). Returns the number of
  // strings taken; a malformed line is skipped and counted in `*bad`.
  int AddStringTable(std::string_view text, int* bad = nullptr);
  // Menus and accelerator tables, by number or by name (names ignore case;
  // "#123" and "123" name number 123).
  void AddMenu(UINT id, MenuResource menu);
  void AddMenu(std::string_view name, MenuResource menu);
  void AddAccelerators(UINT id, AcceleratorResource table);
  void AddAccelerators(std::string_view name, AcceleratorResource table);
  // Any other stored resource by type name ("BITMAP", "ICON", "CURSOR",
  // "MENU", "ACCELERATORS", ...) and id.
  void AddResource(std::string_view type, UINT id, std::vector<uint8_t> bytes);

  const DialogTemplate* FindDialog(UINT id) const;
  const DialogInitData* FindDialogInit(UINT id) const;
  const std::string* FindString(UINT id) const;
  const std::vector<uint8_t>* FindResource(std::string_view type, UINT id) const;
  const MenuResource* FindMenu(std::string_view nameOrNumber) const;
  const AcceleratorResource* FindAccelerators(std::string_view nameOrNumber) const;

  static ResourceModule* FromHandle(HINSTANCE handle);

 private:
  struct Tables;
  std::string name_;
  HINSTANCE handle_ = nullptr;
  std::unique_ptr<Tables> tables_;
};

// The program's own module; it is always last on the stack, and its strings
// fall back to the program's string table (platform/base/strings.h).
ResourceModule& ProgramModule();
HINSTANCE ProgramInstance();

// The module searched first (a language module); null restores the program's
// module. The module must outlive its use.
void SetResourceModule(HINSTANCE module);
HINSTANCE GetResourceModule();

// Lookups through the stack. `foundIn` (optional) receives the module.
const DialogTemplate* FindDialogTemplate(UINT id, HINSTANCE* foundIn = nullptr);
const DialogInitData* FindDialogInitData(UINT id);
// False when no module has the string.
bool LoadStringResource(UINT id, std::string* out);
const std::vector<uint8_t>* FindResourceData(std::string_view type, UINT id);
// Menus and accelerator tables through the stack, by name or number ("#12").
const MenuResource* FindMenuResource(std::string_view nameOrNumber, HINSTANCE* foundIn = nullptr);
const AcceleratorResource* FindAcceleratorResource(std::string_view nameOrNumber);
// The key a resource number is stored under: "#<id>".
std::string ResourceNumberName(UINT id);

// A menu made from a resource: a bar (CreateMenu) or a popup
// (CreatePopupMenu) with the entries' sub-menus; null for an empty resource.
HMENU MenuFromResource(const MenuResource& resource, bool popup = false);

}  // namespace rx::ui::dlg

// The framework's names for the module stack.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetInstanceHandle();
// Copies the string (UTF-8, cut at a character boundary) and returns its
// length; 0 when the id is unknown. A null instance searches the stack.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int maxCount);

// Standard icons, drawn by the layer (32 x 32).
constexpr uintptr_t IDI_APPLICATION = 32512;
constexpr uintptr_t IDI_HAND = 32513;
constexpr uintptr_t IDI_ERROR = IDI_HAND;
constexpr uintptr_t IDI_QUESTION = 32514;
constexpr uintptr_t IDI_EXCLAMATION = 32515;
constexpr uintptr_t IDI_WARNING = IDI_EXCLAMATION;
constexpr uintptr_t IDI_ASTERISK = 32516;
constexpr uintptr_t IDI_INFORMATION = IDI_ASTERISK;
constexpr uintptr_t IDI_WINLOGO = 32517;
// A null instance gives the standard icon of an IDI_ id, else the "ICON"
// resource of that id through the module stack; with an instance, that
// module's resource. Resources are icon files (or any picture format the
// layer reads); the largest picture of an icon file is taken. The icons are
// shared: callers never destroy them. Null when there is no such icon.
HICON LoadIcon(HINSTANCE instance, uintptr_t id);
