/*
 * Builds popup menus from a record kept for each added entry, and measures and draws the entries
 * in the menu's own fonts and colours. Append and Insert make the record, measure it and, in
 * owner-draw mode, store its address as the entry's item data; MeasureItem and DrawItem later
 * answer from the record and style_. The style setters repeat each change on the submenus, so a
 * whole tree keeps one look. CDynMenu adds a list of live menus through which a handle leads back
 * to its object.
 */
#include "guikit/controls/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "guikit/controls/control_defaults.h"
#include "guikit/controls/gdi_helpers.h"
#include "guikit/controls/shell_values.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

// Each menu copies this style when it is constructed, so a later SetDefaultStyle does not restyle
// menus that already exist.
MenuStyle& DefaultStyle() {
  static MenuStyle style;
  return style;
}

// A font for one measurement or one drawn entry, deleted with the holder.
class ScopedFont {
 public:
  ScopedFont(HDC dc, const LOGFONT& font) : dc_(dc), font_(::CreateFontIndirect(&font)) {
    if (font_) old_ = ::SelectObject(dc_, font_);
  }
  ~ScopedFont() {
    // The earlier font goes back first, because a font must not be deleted while it is selected
    // into a device context.
    if (old_) ::SelectObject(dc_, old_);
    if (font_) ::DeleteObject(font_);
  }
  ScopedFont(const ScopedFont&) = delete;
  ScopedFont& operator=(const ScopedFont&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_ = nullptr;
};

void Fill(HDC dc, const RECT& r, COLORREF colour) { QVFillSolid(dc, r, colour); }
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) { QVDrawLine(dc, colour, x0, y0, x1, y1); }

}  // namespace

void CQV_Menu::SetDefaultStyle(const MenuStyle& style) { DefaultStyle() = style; }

CQV_Menu::CQV_Menu(HMENU source, UINT flags) : flags_(flags), style_(DefaultStyle()) {
  // The handle must exist before CopyFrom, since Append and AppendPopup refuse to work without
  // one.
  Attach(::CreatePopupMenu());
  LOGFONT font;
  QVGetDefaultFont(&font);
  // This height lasts only in the title and default-item fonts; SetFont gives the normal and
  // selected fonts the heights held in style_.
  font.lfHeight = -11;
  SetFont(font);
  if (source) CopyFrom(source);
}

CQV_Menu::~CQV_Menu() {
  // The handle belongs to whoever showed the menu (or to the parent menu).
  Detach();
}

BOOL CQV_Menu::CreateIfNeeded() {
  if (GetSafeHmenu()) return TRUE;
  // Widths only grow, so a fresh handle starts again from the default width instead of the one its
  // predecessor reached.
  style_.itemWidth = DefaultStyle().itemWidth;
  return Attach(::CreatePopupMenu());
}

template <class Call>
void CQV_Menu::ForSubmenus(Call call) {
  // Each setter calls itself on the submenus, which do the same in turn, so a change reaches every
  // level.
  for (auto& sub : submenus_) call(sub.get());
}

void CQV_Menu::CopyFrom(HMENU source) {
  const int count = ::GetMenuItemCount(source);
  for (int i = 0; i < count; ++i) {
    char text[256] = {};
    ::GetMenuString(source, UINT(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = ::GetMenuState(source, UINT(i), MF_BYPOSITION);
    // Popups are tested before separators because GetMenuState puts a popup's entry count in the
    // high byte: eight entries would read as 0x800, the separator bit.
    if (HMENU sub = ::GetSubMenu(source, i)) {
      AppendPopup(sub, text, 0);
    } else if (state & MF_SEPARATOR) {
      Append(MF_SEPARATOR, 0, "");
    } else {
      Append(state & 0xB, ::GetMenuItemID(source, i), text);
    }
  }
}

BOOL CQV_Menu::Append(UINT flags, UINT id, const char* text, UINT style) {
  if (!GetSafeHmenu()) return FALSE;
  auto item = std::make_unique<CQV_MenuItem>();
  item->text = text ? text : "";
  item->style = style;
  MeasureItemText(item.get());
  // The record lives on the heap, so its address in the menu stays valid when items_ grows and
  // moves its pointers.
  CQV_MenuItem* raw = item.get();
  items_.push_back(std::move(item));
  if (flags_ & QVM_OWNERDRAW)
    return CMenu::AppendMenu(flags | MF_OWNERDRAW, id, reinterpret_cast<const char*>(raw));
  return CMenu::AppendMenu(flags, id, raw->text.c_str());
}

BOOL CQV_Menu::Insert(UINT position, UINT flags, UINT_PTR id, const char* text) {
  if (!GetSafeHmenu()) return FALSE;
  auto item = std::make_unique<CQV_MenuItem>();
  item->text = text ? text : "";
  item->style = flags;
  MeasureItemText(item.get());
  CQV_MenuItem* raw = item.get();
  // Records are kept in order of creation, not of position: an entry inserted at the top still
  // goes last here. Lookups therefore go through the item data, not through an index.
  items_.push_back(std::move(item));
  if (flags_ & QVM_OWNERDRAW)
    return CMenu::InsertMenu(position, flags | MF_OWNERDRAW, id, reinterpret_cast<const char*>(raw));
  return CMenu::InsertMenu(position, flags, id, raw->text.c_str());
}

BOOL CQV_Menu::AppendPopup(HMENU source, const char* text, UINT style) {
  if (!GetSafeHmenu() || !source) return FALSE;
  // The source popup is copied into a new menu with its own handle, nested popups included, and
  // the source stays with the caller.
  auto sub = std::make_unique<CQV_Menu>(nullptr, flags_);
  const int count = ::GetMenuItemCount(source);
  for (int i = 0; i < count; ++i) {
    char caption[256] = {};
    ::GetMenuString(source, UINT(i), caption, sizeof caption, MF_BYPOSITION);
    if (HMENU inner = ::GetSubMenu(source, i))
      sub->AppendPopup(inner, caption, 0);
    else
      sub->Append(::GetMenuState(source, UINT(i), MF_BYPOSITION) & kQVMenuCopiedState, ::GetMenuItemID(source, i),
                  caption);
  }
  MenuStyle whole = style_;
  // The mask covers all six groups that SetStyle tests, so the submenu takes over every font and
  // colour group.
  whole.mask = 0x3F;
  sub->SetStyle(&whole);
  const BOOL ok = Insert(GetMenuItemCount(), MF_BYPOSITION | MF_POPUP,
                         reinterpret_cast<UINT_PTR>(sub->GetSafeHmenu()), text);
  // Insert has just stored its menu flags as the style of the newest record; the caller's style
  // replaces them.
  if (!items_.empty()) items_.back()->style = style;
  // The submenu object must live as long as its entries can be drawn, because it holds their
  // records.
  submenus_.push_back(std::move(sub));
  return ok;
}

BOOL CQV_Menu::RemoveItem(UINT item, UINT flags) {
  // The record has to be looked up while the entry still exists; after RemoveMenu the same
  // position would mean a different entry.
  const CQV_MenuItem* data = GetItemData(item, (flags & MF_BYPOSITION) != 0);
  const size_t limit = std::min<size_t>(items_.size(), size_t(std::max(0, int(GetMenuItemCount()))));
  for (size_t i = 0; i < limit; ++i) {
    if (items_[i].get() == data) {
      items_.erase(items_.begin() + std::ptrdiff_t(i));
      break;
    }
  }
  // SetFont and SetFontHeights measure widest_ again, so it must not outlive its record. The menu
  // keeps the width it had.
  if (widest_ == data) widest_ = nullptr;
  // RemoveMenu detaches a popup without destroying it, and its object stays in submenus_ until
  // RemoveAll.
  return RemoveMenu(item, flags);
}

void CQV_Menu::RemoveAll() {
  while (GetSafeHmenu() && GetMenuItemCount() > 0) RemoveMenu(0, MF_BYPOSITION);
  // The submenu destructor merely lets go of its handle, so the handles are destroyed here while
  // the objects still know them.
  for (auto& sub : submenus_) ::DestroyMenu(sub->GetSafeHmenu());
  submenus_.clear();
  // A refilled menu (a combo box's list) must not keep every earlier
  // filling alive.
  items_.clear();
  widest_ = nullptr;
}

void CQV_Menu::Reset(UINT flags) {
  RemoveAll();
  flags_ = flags;
}

BOOL CQV_Menu::LoadFromResource(const char* name, UINT flags) {
  // An empty name changes the flags but leaves the present entries alone.
  if (!name || !*name) {
    flags_ = flags;
    return FALSE;
  }
  if (!CreateIfNeeded()) return FALSE;
  HMENU loaded = ::LoadMenu(nullptr, name);
  if (!loaded) return FALSE;
  // The old entries go only once the resource has loaded, so a failed load leaves the menu as it
  // was.
  Reset(flags);
  // A menu bar resource stands for the menu of its first popup; only a
  // resource without popups gives its own entries.
  HMENU source = loaded;
  for (int i = 0, n = ::GetMenuItemCount(loaded); i < n; ++i) {
    if (HMENU popup = ::GetSubMenu(loaded, i)) {
      source = popup;
      break;
    }
  }
  // Captions and nested popups are copied, so the loaded menu is no longer needed afterwards.
  CopyFrom(source);
  ::DestroyMenu(loaded);
  return TRUE;
}

BOOL CQV_Menu::AddItemStyle(UINT position, UINT style) {
  auto* item = const_cast<CQV_MenuItem*>(GetItemData(position, TRUE));
  if (!item) return FALSE;
  item->style |= style;
  // A title is drawn in the bold title font: it may be wider now.
  MeasureItemText(item);
  return TRUE;
}

void CQV_Menu::UseSystemColors() {
  SetTextColors(::GetSysColor(COLOR_MENUTEXT), ::GetSysColor(COLOR_HIGHLIGHTTEXT));
  SetBackColors(::GetSysColor(COLOR_MENU), ::GetSysColor(COLOR_HIGHLIGHT));
  SetDisabledTextColor(::GetSysColor(COLOR_GRAYTEXT));
  SetTitleColors(::GetSysColor(COLOR_MENU), ::GetSysColor(COLOR_MENUTEXT), ::GetSysColor(COLOR_BTNSHADOW));
}

// Returns a record only if the entry's item data matches one in items_. Entries added without
// QVM_OWNERDRAW carry no such address and give null, which also makes GetMenuString return 0 and
// AddItemStyle fail for them.
const CQV_MenuItem* CQV_Menu::GetItemData(UINT item, BOOL byPosition) const {
  if (!GetSafeHmenu()) return nullptr;
  MENUITEMINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_DATA;
  if (!::GetMenuItemInfo(GetSafeHmenu(), item, byPosition, &info)) return nullptr;
  const auto* data = reinterpret_cast<const CQV_MenuItem*>(info.dwItemData);
  for (const auto& own : items_)
    if (own.get() == data) return data;
  return nullptr;
}

int CQV_Menu::GetMenuString(UINT item, char* buffer, int size, UINT flags) const {
  const CQV_MenuItem* data = GetItemData(item, (flags & MF_BYPOSITION) != 0);
  if (!data) return 0;
  if (buffer && size > 0) {
    const size_t n = std::min(data->text.size(), size_t(size - 1));
    std::memcpy(buffer, data->text.data(), n);
    buffer[n] = '\0';
  }
  // The full length is returned even when the copy was cut: "Paste" into a buffer of 4 writes
  // "Pas" and returns 5. A null buffer just asks for the length.
  return int(data->text.size());
}

BOOL CQV_Menu::SetStyle(const MenuStyle* s) {
  if (!s) return FALSE;
  if (s->mask & 0x1) {
    SetTextColors(s->text, s->selectedText);
    SetBackColors(s->background, s->selectedBackground);
  }
  if (s->mask & 0x2) SetDisabledTextColor(s->disabledText);
  if (s->mask & 0x4) SetFont(s->font);
  if (s->mask & 0x8) SetFontHeights(s->fontHeight, s->selectedFontHeight);
  if (s->mask & 0x10) SetTitleColors(s->titleBackground, s->titleText, s->titleRule);
  // This group must come last: SetTextColors and SetFont above also overwrite the default item's
  // colours and font.
  if (s->mask & 0x20) SetDefaultItemStyle(s->defaultFont, s->defaultText, s->defaultSelectedText);
  return TRUE;
}

void CQV_Menu::SetFont(const LOGFONT& font) {
  style_.font = style_.selectedFont = font;
  // A negative lfHeight asks for a character height rather than a cell height. The title and
  // default fonts below keep the height passed in and only turn bold.
  style_.font.lfHeight = -style_.fontHeight;
  style_.selectedFont.lfHeight = -style_.selectedFontHeight;
  style_.titleFont = style_.defaultFont = font;
  style_.titleFont.lfWeight = style_.defaultFont.lfWeight = 700;
  // Only the widest entry is measured again, and the result counts only if it has grown, so a
  // smaller font does not narrow the menu.
  if (widest_) MeasureItemText(widest_);
  ForSubmenus([&](CQV_Menu* m) { m->SetFont(font); });
}

void CQV_Menu::SetFontHeights(int normal, int selected) {
  style_.fontHeight = normal;
  style_.selectedFontHeight = selected;
  style_.font.lfHeight = -normal;
  style_.selectedFont.lfHeight = -selected;
  if (widest_) MeasureItemText(widest_);
  ForSubmenus([&](CQV_Menu* m) { m->SetFontHeights(normal, selected); });
}

void CQV_Menu::SetTextColors(COLORREF text, COLORREF selected) {
  // The default item's colours follow the ordinary ones, so a special default colour has to be set
  // after this call.
  style_.text = style_.defaultText = text;
  style_.selectedText = style_.defaultSelectedText = selected;
  ForSubmenus([&](CQV_Menu* m) { m->SetTextColors(text, selected); });
}

void CQV_Menu::SetDisabledTextColor(COLORREF colour) {
  style_.disabledText = colour;
  ForSubmenus([&](CQV_Menu* m) { m->SetDisabledTextColor(colour); });
}

void CQV_Menu::SetBackColors(COLORREF background, COLORREF selected) {
  style_.background = background;
  style_.selectedBackground = selected;
  ForSubmenus([&](CQV_Menu* m) { m->SetBackColors(background, selected); });
}

void CQV_Menu::SetTitleColors(COLORREF background, COLORREF text, COLORREF rule) {
  style_.titleBackground = background;
  style_.titleText = text;
  style_.titleRule = rule;
  ForSubmenus([&](CQV_Menu* m) { m->SetTitleColors(background, text, rule); });
}

void CQV_Menu::SetDefaultItemStyle(const LOGFONT& font, COLORREF text, COLORREF selected) {
  style_.defaultFont = font;
  style_.defaultText = text;
  style_.defaultSelectedText = selected;
  ForSubmenus([&](CQV_Menu* m) { m->SetDefaultItemStyle(font, text, selected); });
}

// The default mark is kept by the menu, not in the record, so the positions are searched for a
// marked entry that carries this record.
bool CQV_Menu::IsDefaultItem(const CQV_MenuItem* item) const {
  if (!GetSafeHmenu()) return false;
  const int count = GetMenuItemCount();
  for (int i = 0; i < count; ++i)
    if ((::GetMenuState(GetSafeHmenu(), UINT(i), MF_BYPOSITION) & MFS_DEFAULT) && GetItemData(UINT(i), TRUE) == item)
      return true;
  return false;
}

void CQV_Menu::MeasureItemText(const CQV_MenuItem* item) {
  if (!item) return;
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return;
  char text[600];
  // The leading spaces match those in DrawItemText, where the tick is drawn over them.
  std::snprintf(text, sizeof text, "     %s  >", item->text.c_str());
  SIZE extent{};
  {
    // The block ends before DeleteDC so that the font is deselected and deleted while the device
    // context still exists.
    const LOGFONT& font = item->IsTitle() ? style_.titleFont : IsDefaultItem(item) ? style_.defaultFont : style_.font;
    ScopedFont selected(dc, font);
    ::GetTextExtentPoint32(dc, text, int(std::strlen(text)), &extent);
  }
  ::DeleteDC(dc);
  // Entries only ever grow: a menu keeps the width of its widest caption.
  if (style_.itemWidth < extent.cx + 3) {
    style_.itemWidth = extent.cx + 3;
    // The height changes only together with the width: a text 120 wide and 13 high gives 123 by
    // 15, and a narrower but taller one changes nothing.
    style_.itemHeight = extent.cy + 2;
    widest_ = item;
  }
}

void CQV_Menu::MeasureItem(MEASUREITEMSTRUCT* m) {
  if (!m) return;
  // An entry with id 0 is taken for a separator, here and in DrawItem.
  m->itemHeight = UINT(m->itemID == 0 ? kQVMenuSeparatorHeight : style_.itemHeight);
  m->itemWidth = UINT(style_.itemWidth);
}

void CQV_Menu::DrawItemText(HDC dc, const DRAWITEMSTRUCT& d, const CQV_MenuItem& item, bool selected) {
  const bool disabled = (d.itemState & ODS_DISABLED) != 0;
  // Title comes before default, and default before selected; a disabled entry keeps the normal
  // font under the pointer.
  const LOGFONT& font = item.IsTitle()               ? style_.titleFont
                        : IsDefaultItem(&item)       ? style_.defaultFont
                        : (selected && !disabled)    ? style_.selectedFont
                                                     : style_.font;
  ScopedFont scoped(dc, font);
  char text[600];
  std::snprintf(text, sizeof text, "     %s%s", item.text.c_str(), (d.itemState & 0x10) ? "\t>>" : "");
  const RECT& r = d.rcItem;
  const int mid = r.top + (r.bottom - r.top) / 2;
  if (d.itemState & ODS_CHECKED) {
    COLORREF tick = (d.itemState & ODS_SELECTED) ? style_.selectedText : style_.text;
    if (disabled) tick = style_.disabledText;
    if (item.style == 2) tick = style_.titleText;
    // The tick is seven columns, each one pixel wide and three high: the offsets step down to 1
    // and then climb to -3, which makes the short and the long stroke.
    static constexpr int kTops[7] = {-1, 0, 1, 0, -1, -2, -3};
    for (int i = 0; i < 7; ++i) Fill(dc, RECT{r.left + 4 + i, mid + kTops[i], r.left + 5 + i, mid + kTops[i] + 3}, tick);
  }
  if (disabled && !item.IsTitle()) ::SetTextColor(dc, style_.disabledText);
  std::string shown = text;
  // The first tab splits the caption: "Copy", a tab and "Ctrl+C" puts "Copy" on the left and
  // "Ctrl+C" on the right, with two spaces keeping it off the edge.
  const size_t tab = shown.find('\t');
  RECT left = r;
  left.left += 3;
  if (tab != std::string::npos) {
    const std::string right = shown.substr(tab + 1) + "  ";
    RECT rr = r;
    ::DrawText(dc, right.c_str(), int(right.size()), &rr, DT_RIGHT | DT_TOP | DT_SINGLELINE);
    shown.resize(tab);
  }
  ::DrawText(dc, shown.c_str(), int(shown.size()), &left, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

void CQV_Menu::DrawItem(DRAWITEMSTRUCT* d) {
  if (!d || !d->hDC) return;
  const auto* item = reinterpret_cast<const CQV_MenuItem*>(d->itemData);
  bool owned = false;
  // The address is only compared until it proves to be one of this menu's records, so an entry of
  // another menu is left undrawn.
  for (const auto& own : items_) owned = owned || own.get() == item;
  if (!owned) return;
  HDC dc = d->hDC;
  const RECT& r = d->rcItem;
  ::SetBkMode(dc, TRANSPARENT);
  if (item->IsTitle()) {
    Fill(dc, r, style_.titleBackground);
    ::SetTextColor(dc, style_.titleText);
    DrawItemText(dc, *d, *item, false);
    if (item->style == 4) Line(dc, 5, r.bottom - 2, r.right - 5, r.bottom - 2, style_.titleRule);
    return;
  }
  if (d->itemID == 0) {
    Fill(dc, r, style_.background);
    const int mid = r.top + (r.bottom - r.top) / 2;
    if (flags_ & QVM_ETCHED_SEPARATORS) {
      // A grey line directly above a white one looks like a groove.
      Line(dc, 4, mid, r.right - 4, mid, 0x808080);
      Line(dc, 4, mid + 1, r.right - 4, mid + 1, 0xFFFFFF);
    } else {
      Line(dc, r.left + 5, mid, r.right - 5, mid, style_.text);
    }
    return;
  }
  const bool isDefault = IsDefaultItem(item);
  const bool selected = (d->itemState & ODS_SELECTED) != 0;
  const bool whole = (d->itemAction & ODA_DRAWENTIRE) != 0;
  const bool changed = (d->itemAction & ODA_SELECT) != 0;
  if (whole) {
    Fill(dc, r, style_.background);
    ::SetTextColor(dc, isDefault ? style_.defaultText : style_.text);
    DrawItemText(dc, *d, *item, false);
  }
  // A full draw has already painted the normal look, and the selected look goes over it. When just
  // the selection changes, one of the two is painted, depending on whether the entry gained or
  // lost it.
  if (selected) {
    if (whole || changed) {
      ::SetBkColor(dc, style_.selectedBackground);
      Fill(dc, r, style_.selectedBackground);
      ::SetTextColor(dc, isDefault ? style_.defaultSelectedText : style_.selectedText);
      DrawItemText(dc, *d, *item, true);
    }
    return;
  }
  if (changed) {
    Fill(dc, r, style_.background);
    ::SetTextColor(dc, isDefault ? style_.defaultText : style_.text);
    DrawItemText(dc, *d, *item, false);
  }
}

// The base gets no source because its entries would then be measured in the default font, and a
// width once reached does not shrink. They are copied after SetFont instead.
CDynMenu::CDynMenu(HMENU source) : CQV_Menu(nullptr, QVM_OWNERDRAW) {
  const QVShellValues& shell = QVGetShellValues();
  font_.lfHeight = -11;
  font_.lfWeight = 400;
  font_.lfQuality = BYTE(shell.uiFontQuality);
  std::strncpy(font_.lfFaceName, shell.uiFontFace.c_str(), sizeof font_.lfFaceName - 1);
  SetFont(font_);
  if (source) CopyFrom(source);
  LiveDynMenus().push_back(this);
}

CDynMenu::~CDynMenu() {
  // Leaving the list here keeps FromHandle from returning a menu that is being destroyed.
  std::vector<CDynMenu*>& live = LiveDynMenus();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

CDynMenu* CDynMenu::FromHandle(HMENU menu) {
  // A live menu without a handle would otherwise match a null one.
  if (menu == nullptr) return nullptr;
  for (CDynMenu* m : LiveDynMenus()) {
    if (m->GetSafeHmenu() == menu) return m;
  }
  return nullptr;
}

std::vector<CDynMenu*>& CDynMenu::LiveDynMenus() {
  // A local static exists from its first use on, so even a menu built during program start can
  // register.
  static std::vector<CDynMenu*> live;
  return live;
}

}  // namespace rx
