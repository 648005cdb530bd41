// Menus and accelerator tables made from the resources of the module stack.
#include <string>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/menu/menu.h"

namespace rx::ui::dlg {

namespace {

// Appends the entries in order and recurses for sub-menus. On false, `menu` is left partly filled
// and the caller has to destroy it.
bool Fill(HMENU menu, const MenuResource& entries, int depth) {
  for (const MenuResourceItem& e : entries) {
    // MF_DEFAULT is left out here because AppendMenu would store it as it is; SetMenuDefaultItem
    // below first clears any earlier default, so the last marked entry wins.
    const UINT state = e.flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP);
    // An entry with children becomes a sub-menu even without the popup mark, and a marked one
    // without children becomes an empty sub-menu.
    if (e.popup || !e.entries.empty()) {
      // A menu that nests deeper than anyone could use is a broken resource.
      if (depth > 16) return false;
      HMENU sub = CreatePopupMenu();
      // Until AppendMenu succeeds no parent refers to `sub`, so a failure has to destroy it here.
      // Each level does the same while unwinding, and MenuFromResource destroys the root.
      if (!Fill(sub, e.entries, depth + 1) ||
          !AppendMenu(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), e.text.c_str())) {
        DestroyMenu(sub);
        return false;
      }
    } else if (e.flags & MF_SEPARATOR) {
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenu(menu, MF_STRING | state, e.id, e.text.c_str());
    }
    // The entry just appended is the last one, and its position also identifies a sub-menu, which
    // has no command id.
    if (e.flags & MF_DEFAULT) SetMenuDefaultItem(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), TRUE);
  }
  return true;
}

HMENU Load(HINSTANCE instance, const std::string& key) {
  const MenuResource* r = nullptr;
  if (!instance) r = FindMenuResource(key);
  else if (ResourceModule* m = ResourceModule::FromHandle(instance)) r = m->FindMenu(key);
  return r ? MenuFromResource(*r) : nullptr;
}

HACCEL LoadTable(HINSTANCE instance, const std::string& key) {
  const AcceleratorResource* r = nullptr;
  if (!instance) r = FindAcceleratorResource(key);
  else if (ResourceModule* m = ResourceModule::FromHandle(instance)) r = m->FindAccelerators(key);
  // A table without entries counts as not found, so callers get null instead of an empty table.
  if (!r || r->empty()) return nullptr;
  return CreateAcceleratorTable(r->data(), static_cast<int>(r->size()));
}

}  // namespace

HMENU MenuFromResource(const MenuResource& resource, bool popup) {
  if (resource.empty()) return nullptr;
  HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
  if (!Fill(menu, resource, 0)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

}  // namespace rx::ui::dlg

HMENU LoadMenu(HINSTANCE instance, UINT id) {
  return rx::ui::dlg::Load(instance, rx::ui::dlg::ResourceNumberName(id));
}
HMENU LoadMenu(HINSTANCE instance, const char* name) {
  // The check comes before the conversion to std::string, which must not be given a null pointer.
  return name && *name ? rx::ui::dlg::Load(instance, name) : nullptr;
}
HACCEL LoadAccelerators(HINSTANCE instance, UINT id) {
  return rx::ui::dlg::LoadTable(instance, rx::ui::dlg::ResourceNumberName(id));
}
HACCEL LoadAccelerators(HINSTANCE instance, const char* name) {
  return name && *name ? rx::ui::dlg::LoadTable(instance, name) : nullptr;
}
