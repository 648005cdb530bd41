#pragma once
// The toolkit's popup menu: a framework menu whose entries the program
// draws with its own fonts and colours (title entries, separators, command
// entries with a tick and a right-aligned shortcut). Each entry carries a
// CQV_MenuItem with its caption and style, owned by the menu.
//
// User-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "guikit/framework/allocator.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/menu/cmdui.h"

namespace rx {

struct CQV_MenuItem {
  std::string text;  // a tab separates the caption from a shortcut
  UINT style = 0;    // 2 title, 4 title with a rule under it
  [[nodiscard]] bool IsTitle() const { return (style & (2 | 4)) != 0; }
};

// Menu flags.
enum : UINT { QVM_OWNERDRAW = 0x1, QVM_ETCHED_SEPARATORS = 0x8, QVM_SYSTEM_BACKGROUND = 0x10 };
inline constexpr int kQVMenuSeparatorHeight = 10;
// The state bits an entry keeps when a menu is copied: the low byte and
// the separator (above it).
inline constexpr UINT kQVMenuCopiedState = 0xFF | MF_SEPARATOR;

struct MenuStyle {
  int itemWidth = 5;
  int itemHeight = 10;
  int fontHeight = 11;
  int selectedFontHeight = 11;
  COLORREF text = 0x000000;
  COLORREF selectedText = 0x000000;
  COLORREF disabledText = 0x808080;
  COLORREF selectedBackground = 0x003000;
  COLORREF background = 0x003000;
  COLORREF titleBackground = 0x003000;
  COLORREF titleText = 0x000000;
  COLORREF titleRule = 0x000000;
  COLORREF defaultText = 0x000000;
  COLORREF defaultSelectedText = 0x000000;
  LOGFONT font{};
  LOGFONT selectedFont{};
  LOGFONT titleFont{};
  LOGFONT defaultFont{};
  BYTE mask = 0;  // groups SetStyle applies
};

// The look of owner-drawn menus as a template file gives it: the style
// with the option groups (QVM_OPT_*) and the menu's flags.
enum : UINT {
  QVM_OPT_TEXTCOLOR = 0x1,
  QVM_OPT_TEXTFONT = 0x4,
  QVM_OPT_TEXTHEIGHT = 0x8,
  QVM_OPT_HEADLINEITEM = 0x10,
  QVM_OPT_DEFAULTITEM = 0x20,
};
struct QVMenuInitData {
  MenuStyle style;
  UINT options = 0;
  UINT flags = 0x11;  // owner-drawn with the custom background
};

class CQV_Menu : public CQVGUIAllocer<CMenu, 26> {
 public:
  explicit CQV_Menu(HMENU source = nullptr, UINT flags = QVM_OWNERDRAW);
  ~CQV_Menu() override;

  BOOL CreateIfNeeded();
  void CopyFrom(HMENU source);
  BOOL Append(UINT flags, UINT id, const char* text, UINT style = 0);
  BOOL Insert(UINT position, UINT flags, UINT_PTR id, const char* text);
  BOOL AppendPopup(HMENU source, const char* text, UINT style);
  BOOL RemoveItem(UINT item, UINT flags);
  // Empties the menu and frees its entries' objects and its submenus.
  void RemoveAll();
  [[nodiscard]] const CQV_MenuItem* GetItemData(UINT item, BOOL byPosition) const;
  int GetMenuString(UINT item, char* buffer, int size, UINT flags) const;

  // Empties the menu; the items to come are drawn with `flags` (QVM_*).
  void Reset(UINT flags);
  // The items of the named menu resource's first popup in place of the
  // menu's own (a resource without popups: its own items), drawn with
  // `flags`. FALSE, the menu left as it was, when there is no such
  // resource; an empty name only stores the flags.
  BOOL LoadFromResource(const char* name, UINT flags);
  // Adds style bits (2, 4: a title entry) to the entry at `position` and
  // measures it again. FALSE without that entry.
  BOOL AddItemStyle(UINT position, UINT style);
  // The system's menu colours for entries, selection, disabled entries and
  // titles, for menus that are not skinned.
  void UseSystemColors();
  [[nodiscard]] UINT Flags() const { return flags_; }

  BOOL SetStyle(const MenuStyle* style);
  [[nodiscard]] const MenuStyle& Style() const { return style_; }
  void SetFont(const LOGFONT& font);
  void SetFontHeights(int normal, int selected);
  void SetTextColors(COLORREF text, COLORREF selected);
  void SetDisabledTextColor(COLORREF colour);
  void SetBackColors(COLORREF background, COLORREF selected);
  void SetTitleColors(COLORREF background, COLORREF text, COLORREF rule);
  void SetDefaultItemStyle(const LOGFONT& font, COLORREF text, COLORREF selected);
  static void SetDefaultStyle(const MenuStyle& style);
  [[nodiscard]] size_t ItemCount() const { return items_.size(); }

  void MeasureItem(MEASUREITEMSTRUCT* item) override;
  void DrawItem(DRAWITEMSTRUCT* item) override;

 protected:
  void MeasureItemText(const CQV_MenuItem* item);

 private:
  bool IsDefaultItem(const CQV_MenuItem* item) const;
  void DrawItemText(HDC dc, const DRAWITEMSTRUCT& d, const CQV_MenuItem& item, bool selected);
  template <class Call>
  void ForSubmenus(Call call);

  UINT flags_;
  std::vector<std::unique_ptr<CQV_MenuItem>> items_;
  std::vector<std::unique_ptr<CQV_Menu>> submenus_;
  const CQV_MenuItem* widest_ = nullptr;
  MenuStyle style_;
};

// The menus of the rack modules and the main window's context menus: owner
// drawn in the program's UI font.
class CDynMenu : public CQV_Menu {
 public:
  explicit CDynMenu(HMENU source = nullptr);
  ~CDynMenu() override;
  BOOL AppendMenu(UINT flags, UINT id, const char* text) { return Append(flags, id, text, 0); }
  // The live menu whose handle this is, or null (user-interface thread).
  static CDynMenu* FromHandle(HMENU menu);

 private:
  static std::vector<CDynMenu*>& LiveDynMenus();
  LOGFONT font_{};
};

}  // namespace rx
