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
  std::string menu;       // menu resource name, kept for the frame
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
  // Any other stored resource by type name ("BITMAP", "ICON", "CURSOR",
  // "MENU", "ACCELERATORS", ...) and id.
  void AddResource(std::string_view type, UINT id, std::vector<uint8_t> bytes);

  const DialogTemplate* FindDialog(UINT id) const;
  const DialogInitData* FindDialogInit(UINT id) const;
  const std::string* FindString(UINT id) const;
  const std::vector<uint8_t>* FindResource(std::string_view type, UINT id) const;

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

}  // namespace rx::ui::dlg

// The framework's names for the module stack.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetInstanceHandle();
// Copies the string (UTF-8, cut at a character boundary) and returns its
// length; 0 when the id is unknown. A null instance searches the stack.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int maxCount);
