/*
 * Runs a combo box that is either shown as a skinned button with a popup menu, or keeps its window
 * and may get its own drop button, edit field and background. In the button look the hidden box
 * still holds list and selection: releasing the button builds a menu from the list, and the chosen
 * item goes through CB_SETCURSEL, which updates the button's text, and OnSelChange, which tells
 * owner and listeners. Command ids split at menuBase_: list items lie above it, and attached
 * commands from up there are shown under substitute ids kept in remapped_.
 */
#include "guikit/controls/combobox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "guikit/controls/menu.h"
#include "guikit/framework/window_helpers.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

constexpr size_t kMaxText = 511;
// Where attached-menu commands that collide with list ids are shown, unless
// the list's own ids reach that far.
constexpr UINT kRemapBase = 0xE800;

// A copy of an attached menu in which every command above the base, at any
// depth, is shown under an id of its own (recorded as (shown, real)): above
// the base an attached command would read as a list item or as "keep the
// selection". The caller destroys the copy.
HMENU RemappedCopy(HMENU source, UINT base, UINT firstShown, std::vector<std::pair<UINT, UINT>>* remapped) {
  HMENU copy = ::CreatePopupMenu();
  if (!copy) return nullptr;
  const int n = ::GetMenuItemCount(source);
  for (int i = 0; i < n; ++i) {
    char text[kMaxText + 1] = {};
    ::GetMenuString(source, UINT(i), text, sizeof text, MF_BYPOSITION);
    // Submenus are dealt with first because GetMenuItemID gives no usable id for them. Once
    // appended, the inner copy belongs to the outer one and goes with it in DestroyMenu.
    if (HMENU sub = ::GetSubMenu(source, i)) {
      if (HMENU inner = RemappedCopy(sub, base, firstShown, remapped))
        ::AppendMenu(copy, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), text);
      continue;
    }
    const UINT state = ::GetMenuState(source, UINT(i), MF_BYPOSITION);
    UINT id = ::GetMenuItemID(source, i);
    if ((state & MF_SEPARATOR) == 0 && id > base) {
      // The list is shared by the whole recursion, so its size numbers the commands across all
      // depths: with firstShown 0xE800 the third one found is shown as 0xE802. Ids up to base stay
      // as they are.
      const UINT shown = firstShown + UINT(remapped->size());
      remapped->emplace_back(shown, id);
      id = shown;
    }
    ::AppendMenu(copy, state & kQVMenuCopiedState, id, text);
  }
  return copy;
}

}  // namespace

// ---- listener registry -------------------------------------------------------

void CQV_ComboBoxListenerAccu::BroadcastSelectionChanged(CQV_Sender* s) {
  Broadcast<CQV_ComboBoxListener>(0x1, [&](CQV_ComboBoxListener* l) {
    l->SelectionChanged(s);
    return false;
  });
}

void CQV_ComboBoxListenerAccu::BroadcastMenuCommand(CQV_Sender* s, UINT command) {
  Broadcast<CQV_ComboBoxListener>(0x2, [&](CQV_ComboBoxListener* l) {
    l->MenuCommand(s, command);
    return false;
  });
}

BOOL CQV_ComboBoxListenerAccu::BroadcastStyleDropButton(CQV_Sender* s, CQV_UniButton* button,
                                                        const QVButtonInitData* init) {
  // TRUE tells SetCustomCombo that the button has been styled, and it then leaves out the record's
  // own look.
  return Broadcast<CQV_ComboBoxListener>(
             0x8, [&](CQV_ComboBoxListener* l) { return l->StyleDropButton(s, button, init) != FALSE; })
             ? TRUE
             : FALSE;
}

void CQV_ComboBoxListenerAccu::BroadcastMenuOpening(CQV_Sender* s) {
  Broadcast<CQV_ComboBoxListener>(0x10, [&](CQV_ComboBoxListener* l) {
    l->MenuOpening(s);
    return false;
  });
}

// A listener may rewrite the text in place. The index is -1 for a text set on the box itself with
// WM_SETTEXT.
BOOL CQV_ComboBoxListenerAccu::BroadcastItemText(CQV_Sender* s, int index, std::string* text) {
  return Broadcast<CQV_ComboBoxListener>(
             0x20, [&](CQV_ComboBoxListener* l) { return l->ItemText(s, index, text) != FALSE; })
             ? TRUE
             : FALSE;
}

// ---- the combo box -------------------------------------------------------------

CQV_ComboBox::CQV_ComboBox() = default;

CQV_ComboBox::~CQV_ComboBox() {
  // The field's window is owned by the box, so it gets its former procedure back before the object
  // goes. The menu handle is detached before it is destroyed, which leaves menu_ nothing to
  // destroy a second time.
  if (customEdit_ && customEdit_->GetSafeHwnd()) customEdit_->UnsubclassWindow();
  if (menu_ && menu_->GetSafeHmenu()) ::DestroyMenu(menu_->Detach());
}

CQV_Sender CQV_ComboBox::OwnSender() {
  return CQV_Sender(this, reinterpret_cast<void*>(intptr_t(GetSafeHwnd() ? GetDlgCtrlID() : 0)));
}

BOOL CQV_ComboBox::InitFromData(CWnd* dialog, UINT id, const QVComboBoxInitData* init) {
  if (!dialog || !init) return FALSE;
  // The order of the steps matters. The window comes first; the left pixels come before SetStyle,
  // which cuts the pictures by them; the drop button's looks come after SetStyle, which makes the
  // button. SetCustomCombo also has to follow, because SetStyle replaces flags_ and would drop the
  // bit set there.
  const UINT o = init->options;
  if (o & QVCB_OPT_SUBCLASS) {
    if (!SubclassDlgItem(id, dialog)) return FALSE;
    // Taken before the style is changed, so that SetCustomCombo can later remove what was added.
    subclassStyle_ = GetStyle();
    // A dialog's combo box becomes the owner-drawn list with enabled states.
    flags_ |= QVCB_STYLE_ENABLE_DISABLE;
    ModifyStyle(0, CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
  }
  if (o & QVCB_OPT_CREATE) {
    if (!Create(init->style, init->rect, dialog, id)) return FALSE;
    subclassStyle_ = GetStyle();
  }
  if ((o & QVCB_OPT_MOVEWINDOW) && GetSafeHwnd())
    SetWindowPos(nullptr, init->rect.left, init->rect.top, init->rect.right - init->rect.left,
                 init->rect.bottom - init->rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  look_ = *init;
  if (o & QVCB_OPT_LEFTPIXELS) (void)SetLeftPixels(init->leftPixels);
  UINT buttonId = init->buttonId;
  if (o & QVCB_OPT_GETBUTTONID) buttonId = UINT(QVGUIFindFreeCtrlID(dialog->GetSafeHwnd()));
  if (o & QVCB_OPT_INIT)
    SetStyle(init->owner ? init->owner : dialog, init->pictures[0], init->pictures[1], &init->boxSection,
             &init->buttonSection, buttonId, init->flags, init->buttonFlags, init->buttonXflags);
  if (o & QVCB_OPT_MENUALIGN) (void)SetMenuAlign(init->menuAlign);
  if (o & QVCB_OPT_MENUPOPUPFLAGS) SetMenuPopupFlags(init->menuPopupFlagsToAdd, init->menuPopupFlagsToRemove);
  if (button_) {
    // The drop button's own looks, only once the button look made it.
    if (o & QVCB_OPT_SETDISABLED)
      (void)button_->SetImage(QVB_DIB_DISABLED, init->disabledPicture, &init->disabledSection);
    if (o & QVCB_OPT_MOUSEOVERSTATE) (void)button_->SetMouseOverImage(init->hilitePicture, &init->mouseOverSection);
    if (o & QVCB_OPT_BORDERSTYLE) button_->SetBorderStyle(init->borderStyle, init->borderColour);
    if (o & QVCB_OPT_BUTTONTEXTCOLOR) {
      const COLORREF* c = init->buttonTextColours;  // normal, pressed, mouse over, highlighted, disabled
      button_->SetTextColorsEx(c[0], c[1], c[2], c[3], c[4], FALSE);
    }
    if (o & QVCB_OPT_BUTTONTEXTOFFSET) {
      const RECT& t = init->buttonTextOffset;
      button_->SetTextOffset(t.left, t.top, t.right, t.bottom);
    }
  }
  if ((o & QVCB_OPT_CUSTOMCOMBO) && GetSafeHwnd()) {
    SetCustomCombo(init->customButton, init->customEdit);
    if (init->background) SetBackgroundDib(init->background, &init->backgroundDraw);
  }
  if (o & 0x20000u) SetMenuBreakMarker(init->menuBreak.c_str());  // QVCB_OPT_MENUBREAK: a template's columns
  return TRUE;
}

int CQV_ComboBox::AddBitmapItem(CBitmap* bitmap, const char* text) { return InsertBitmapItem(-1, bitmap, text); }

int CQV_ComboBox::InsertBitmapItem(int index, CBitmap* bitmap, const char* text) {
  if (!GetSafeHwnd()) return CB_ERR;
  const int at = InsertString(index, text ? text : "");
  if (at < 0) return at;
  // Only the pointer is stored, so the bitmap must live as long as its item can be drawn.
  SetItemDataPtr(at, bitmap);
  BITMAP info{};
  if (bitmap && bitmap->GetSafeHandle() && bitmap->GetBitmap(&info)) {
    bitmapWidth_ = std::max<int>(bitmapWidth_, info.bmWidth);
    bitmapHeight_ = std::max<int>(bitmapHeight_, info.bmHeight);
  }
  // The tallest bitmap so far sets the height of each item: 16 pixels give 22. Item -1 is the
  // selection field of the closed box, so the loop starts there.
  const UINT height = UINT(bitmapHeight_ + 6);
  for (int i = -1; i < GetCount(); ++i) SetItemHeight(i, height);
  return at;
}

void CQV_ComboBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (!mis || !(flags_ & QVCB_STYLE_BITMAP)) {
    CComboBox::MeasureItem(mis);
    return;
  }
  mis->itemWidth = UINT(bitmapWidth_ + 2);
  mis->itemHeight = UINT(bitmapHeight_ + 2);
}

void CQV_ComboBox::DrawBitmapItem(const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  const RECT& r = dis.rcItem;
  COLORREF fill = ::GetSysColor(COLOR_WINDOW), fore = ::GetSysColor(COLOR_WINDOWTEXT);
  if (!IsWindowEnabled()) {
    fill = 0xC0C0C0;
    fore = ::GetSysColor(COLOR_GRAYTEXT);
  } else if (dis.itemState & ODS_SELECTED) {
    fill = ::GetSysColor(COLOR_HIGHLIGHT);
    fore = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  HBRUSH brush = ::CreateSolidBrush(fill);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
  // An empty box comes with itemID 0xFFFFFFFF, which turns into -1 here: then only the background
  // and the focus frame are drawn.
  const int index = int(dis.itemID);
  if (index >= 0 && index < GetCount()) {
    CString text;
    GetLBText(index, text);
    auto* bitmap = static_cast<CBitmap*>(GetItemDataPtr(index));
    BITMAP info{};
    if (bitmap && bitmap->GetSafeHandle() && bitmap->GetBitmap(&info)) {
      const int h = r.bottom - r.top;
      int x = r.left + 2, y = r.top + h / 2 - bitmapHeight_ / 2;
      // A bitmap without text stands in the middle of the item.
      if (text.IsEmpty()) {
        x = r.left + (r.right - r.left - info.bmWidth) / 2;
        y = r.top + (h - info.bmHeight) / 2;
      }
      HDC memory = ::CreateCompatibleDC(dc);
      HGDIOBJ old = ::SelectObject(memory, bitmap->GetSafeHandle());
      ::BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
      ::SelectObject(memory, old);
      ::DeleteDC(memory);
    }
    if (!text.IsEmpty()) {
      ::SetBkColor(dc, fill);
      ::SetTextColor(dc, fore);
      ::SetBkMode(dc, TRANSPARENT);
      // Texts start behind the widest bitmap, so that they line up: at left + 20 for a width of
      // 16.
      RECT t{r.left + bitmapWidth_ + 4, r.top, r.right, r.bottom};
      ::DrawText(dc, text.GetString(), -1, &t, DT_VCENTER | DT_SINGLELINE);
    }
  }
  if (dis.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &r);
}

void CQV_ComboBox::DrawItem(DRAWITEMSTRUCT* dis) {
  if (dis && (flags_ & QVCB_STYLE_BITMAP)) {
    DrawBitmapItem(*dis);
    return;
  }
  if (!dis || !(flags_ & QVCB_STYLE_ENABLE_DISABLE)) return;
  if (!(dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  HDC dc = dis->hDC;
  const int index = int(dis->itemID);
  std::string text;
  // A negative index is the box without a selection, which shows its window text and depends on
  // the window's own enabled state alone.
  if (index >= 0) {
    CString item;
    GetLBText(index, item);
    text = item.GetString();
  } else {
    CString shown;
    GetWindowText(shown);
    text = shown.GetString();
  }
  const bool enabled = IsWindowEnabled() && (index < 0 || IsItemEnabled(UINT(index)));
  const bool selected = (dis->itemState & ODS_SELECTED) && enabled;
  const COLORREF back = ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF fore = !enabled ? COLORREF(0x808080) : ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  ::SetBkColor(dc, back);
  ::SetTextColor(dc, fore);
  const RECT& r = dis->rcItem;
  ::ExtTextOut(dc, r.left + 2, r.top + 2, ETO_OPAQUE | ETO_CLIPPED, &r, text.c_str(), UINT(text.size()), nullptr);
  if (dis->itemState & ODS_FOCUS) ::DrawFocusRect(dc, &r);
}

void CQV_ComboBox::SetStyle(CWnd* owner, const CQV_DIB* normal, const CQV_DIB* pressed, const RECT* left,
                            const RECT* arrow, UINT buttonId, UINT flags, UINT buttonFlags, UINT buttonXflags) {
  flags_ = flags;
  owner_ = owner;
  if (!(flags & QVCB_STYLE_OTHER) || !GetSafeHwnd() || !owner) return;
  buttonId_ = buttonId;
  // The button becomes a child of the owner, so its place is needed in the owner's client
  // coordinates.
  RECT place{};
  GetWindowRect(&place);
  owner->ScreenToClient(&place);
  const int width = place.right - place.left;
  // The button pictures: the left slice, its next column stretched over the
  // middle, the arrow at the right end.
  const CQV_DIB* skins[2] = {normal, pressed};
  arrowWidth_ = arrow ? arrow->right - arrow->left : 0;
  for (int i = 0; i < 2; ++i) {
    // An image object exists even when a picture is missing, because the button setup below asks
    // images_[0] for its size.
    images_[i] = std::make_unique<CQV_DIB>();
    if (!skins[i] || !left || !arrow || skins[i]->IsEmpty()) continue;
    const int height = left->bottom - left->top;
    if (!images_[i]->Create(width, height, 24)) continue;
    CQV_DIB part;
    if (part.CopySection(*skins[i], RECT{left->left, left->top, left->left + leftPixels_, left->bottom}))
      part.CopyTo(images_[i].get(), 0, 0);
    // With width 120, leftPixels_ 4 and an arrow of 18, middle is 98: the stretched column fills 4
    // to 102 and the arrow starts at 102. A box too narrow for a middle gives 0 and skips it.
    const int middle = std::max(0, width - arrowWidth_ - leftPixels_);
    const RECT column{left->left + leftPixels_, left->top, left->left + leftPixels_ + 1, left->bottom};
    if (middle > 0 && part.CopyScaled(*skins[i], column, middle, height, 0x2, 1))
      part.CopyTo(images_[i].get(), leftPixels_, 0);
    if (part.CopySection(*skins[i], *arrow)) part.CopyTo(images_[i].get(), width - arrowWidth_, 0);
  }
  if (!button_) {
    button_ = std::make_unique<CQV_UniButton>();
    QVButtonInitData init;
    init.options = QVB_OPT_CREATE | QVB_OPT_INIT;
    // Copied before the box is hidden below, while WS_VISIBLE still tells how it was shown.
    init.style = GetStyle() & (WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP);
    init.rect = place;
    init.flags = buttonFlags;
    init.xflags = buttonXflags;
    init.standard = images_[0].get();
    init.pressed = images_[1].get();
    init.section = RECT{0, 0, images_[0]->Width(), images_[0]->Height()};
    if (!button_->Setup(owner, buttonId, &init)) {
      button_.reset();
    } else {
      button_->AddListener(static_cast<CQV_UniButtonListener*>(this), 0);
      button_->SetTextOffset(leftPixels_, 0, arrowWidth_, 0);
    }
  }
  ShowWindow(SW_HIDE);
  ShowSelectedText();
  if (!menu_) menu_ = std::make_unique<CQV_Menu>(nullptr, 0x11);
}

void CQV_ComboBox::ShowControl(int show) {
  // In the button look the box itself has to stay hidden, so only the button is shown or hidden.
  if (!(flags_ & QVCB_STYLE_OTHER)) {
    if (GetSafeHwnd()) ShowWindow(show);
    return;
  }
  if (button_ && button_->GetSafeHwnd()) button_->ShowWindow(show);
}

RECT CQV_ComboBox::DropArea() const {
  // Finds the drop arrow's place in the client area: with a client 100 wide, an edge of 2 and a
  // scroll bar of 17 it runs from 81 to 100.
  RECT client{};
  GetClientRect(&client);
  return RECT{client.right - ::GetSystemMetrics(SM_CXEDGE) - ::GetSystemMetrics(SM_CXVSCROLL), client.top,
              client.right, client.bottom};
}

BOOL CQV_ComboBox::SetCustomCombo(const QVButtonInitData* button, const QVEditInitData* edit) {
  flags_ |= kQVCBCustomCombo;
  if (!GetSafeHwnd()) return TRUE;
  // Back to the style the box came with, its children clipped from its paint.
  const DWORD added = GetStyle() & ~subclassStyle_;
  ModifyStyle(added, WS_CLIPCHILDREN);
  if (edit && !customEdit_) {
    // The first child is the edit field of a box that can be typed in; a plain drop-down list has
    // none, and no edit object is made for it.
    if (HWND field = ::GetWindow(GetSafeHwnd(), GW_CHILD)) {
      // The box's own field lives as long as the box: a temporary editor
      // would destroy it at the first loss of focus whenever the record
      // does not replace the flags.
      customEdit_ = std::make_unique<CQV_Edit>(nullptr, 0, 0);
      if (customEdit_->SubclassWindow(field)) {
        QVEditInitData init = *edit;
        // The window is there already.
        init.options &= ~UINT(QVE_OPT_SUBCLASS | QVE_OPT_CREATE);
        customEdit_->InitFromData(this, UINT(::GetDlgCtrlID(field)), &init);
      } else {
        customEdit_.reset();
      }
    }
  }
  if (!customButton_) {
    customButton_ = std::make_unique<CQV_UniButton>();
    QVButtonInitData create;
    create.options = QVB_OPT_CREATE;
    create.style = 0x50000100;
    create.rect = DropArea();
    if (!customButton_->Setup(this, kQVCBCustomButtonId, &create)) {
      customButton_.reset();
      return TRUE;
    }
    customButton_->AddListener(static_cast<CQV_UniButtonListener*>(this), 0);
  }
  CQV_Sender sender = OwnSender();
  // Listeners are asked first, and the record is applied only if none of them styled the button.
  // The record they are handed may be null.
  const bool styled = BroadcastStyleDropButton(&sender, customButton_.get(), button) != FALSE;
  if (!styled && button) {
    QVButtonInitData init = *button;
    init.options &= ~UINT(QVB_OPT_SUBCLASS | QVB_OPT_CREATE);
    customButton_->Setup(this, kQVCBCustomButtonId, &init);
  }
  return TRUE;
}

BOOL CQV_ComboBox::SetBackgroundDib(const CQV_DIB* dib, const QVGenericDrawInfo* info) {
  if (!dib || dib->IsEmpty()) return FALSE;
  background_ = *dib;
  if (info) backgroundDraw_ = *info;
  if (GetSafeHwnd()) Invalidate(FALSE);
  return TRUE;
}

void CQV_ComboBox::PaintCustomFrame() {
  RECT client{};
  GetClientRect(&client);
  const int ex = ::GetSystemMetrics(SM_CXEDGE), ey = ::GetSystemMetrics(SM_CYEDGE);
  const RECT inner{client.left + ex, client.top + ey, client.right - ex - ::GetSystemMetrics(SM_CXVSCROLL),
                   client.bottom - ey};
  // GetDC is used rather than BeginPaint, which would empty the update region that the base class
  // still needs for its own painting of the middle.
  if (HDC dc = ::GetDC(GetSafeHwnd())) {
    ::ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    background_.DrawDescription(dc, client, backgroundDraw_);
    ::ReleaseDC(GetSafeHwnd(), dc);
  }
  // The four strips are done; the default painting leaves them.
  const RECT strips[4] = {{client.left, client.top, client.right, inner.top},
                          {client.left, inner.bottom, client.right, client.bottom},
                          {client.left, inner.top, inner.left, inner.bottom},
                          {inner.right, inner.top, client.right, inner.bottom}};
  for (const RECT& strip : strips) ValidateRect(&strip);
}

bool CQV_ComboBox::ForwardCustomButton(CQV_Sender* sender, UINT msg, UINT keys, const POINT* p) {
  if (!customButton_ || !sender || sender->Source() != static_cast<void*>(customButton_.get())) return false;
  const RECT area = DropArea();
  // The point is relative to the button and is moved into the box's client area: 5, 3 becomes 86,
  // 3 when the area starts at 81, 0. Without a point the area's top left corner is used.
  const POINT at{area.left + (p ? p->x : 0), area.top + (p ? p->y : 0)};
  SendMessage(msg, keys, MAKELPARAM(at.x, at.y));
  return true;
}

void CQV_ComboBox::AttachMenu(CMenu* menu, BOOL firstSubmenu) {
  // Only the pointer is kept and the menu is read anew for each popup, so it has to live as long
  // as it is attached.
  attached_ = menu;
  attachedFirstSub_ = firstSubmenu != FALSE;
}

BOOL CQV_ComboBox::IsItemEnabled(UINT index) const {
  // An index past the end counts as enabled. The flag lives in the item data, the same slot where
  // InsertBitmapItem puts its pointer, so it has a meaning only in lists without bitmaps.
  if (int(index) >= GetCount()) return TRUE;
  return (GetItemData(int(index)) & QVCB_DATA_ENABLE) != 0;
}

std::string CQV_ComboBox::TextOf(int index) {
  CString text;
  GetLBText(index, text);
  std::string s(text.GetString());
  if (s.size() > kMaxText) s.resize(kMaxText);
  CQV_Sender sender(this, nullptr);  // an item's text carries no control id
  (void)BroadcastItemText(&sender, index, &s);
  return s;
}

void CQV_ComboBox::ShowSelectedText() {
  // With the fixed-text flag the button keeps its text whatever is selected.
  if (!button_ || (flags_ & QVCB_FIXED_TEXT)) return;
  const int selected = GetCurSel();
  std::string text;
  if (selected >= 0) {
    text = TextOf(selected);
  } else {
    CString window;
    GetWindowText(window);
    text = window.GetString();
  }
  button_->SetText(text.c_str());
}

CQV_Menu* CQV_ComboBox::BuildMenu() {
  if (!menu_) menu_ = std::make_unique<CQV_Menu>(nullptr, 0x11);
  if (look_.options & 0x40000u) {  // QVCB_OPT_MENUPROPS: the template's menu look
    // The look's option groups are the groups the menu's style applies.
    MenuStyle style = look_.menuLook.style;
    style.mask = BYTE(look_.menuLook.options);
    menu_->SetStyle(&style);
  }
  menu_->RemoveAll();
  remapped_.clear();
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    std::string text = TextOf(i);
    // The + 1 keeps 0 free, which TrackPopupMenu returns for a cancelled menu. With menuBase_
    // 1000, index 2 gets 1003. Separators use up their number too, so that OnMenuCommand can turn
    // an id back into its list index.
    const UINT id = menuBase_ + UINT(i) + 1;
    if (text.empty() || ((flags_ & QVCB_INTERPRET_SEPARATOR) && text == separator_)) {
      menu_->Append(MF_SEPARATOR, 0, "");
      continue;
    }
    UINT extra = 0;
    if ((flags_ & QVCB_INTERPRET_MENUBREAK) && !menuBreak_.empty()) {
      // The marker counts only at the very end of the text and is cut off: with "##" as the
      // marker, "Red##" becomes "Red" at the top of a new column.
      const size_t at = text.find(menuBreak_);
      if (at != std::string::npos && at + menuBreak_.size() == text.size()) {
        text.resize(at);
        extra = MF_MENUBREAK;
      }
    }
    menu_->Append(MF_STRING | extra, id, text.c_str());
  }
  CMenu* source = attached_;
  if (source && attachedFirstSub_) source = source->GetSubMenu(0);
  // Above every list id, so that no shown command is also an item's.
  const UINT firstShown = std::max(kRemapBase, menuBase_ + UINT(std::max(count, 0)) + 1);
  HMENU copy = source ? RemappedCopy(source->GetSafeHmenu(), menuBase_, firstShown, &remapped_) : nullptr;
  if (copy) {
    const int n = ::GetMenuItemCount(copy);
    for (int i = 0; i < n; ++i) {
      char text[kMaxText + 1] = {};
      ::GetMenuString(copy, UINT(i), text, sizeof text, MF_BYPOSITION);
      if (HMENU sub = ::GetSubMenu(copy, i))
        menu_->AppendPopup(sub, text, 0);
      else
        menu_->Append(::GetMenuState(copy, UINT(i), MF_BYPOSITION) & kQVMenuCopiedState, ::GetMenuItemID(copy, i),
                      text);
    }
    ::DestroyMenu(copy);
  }
  return menu_.get();
}

void CQV_ComboBox::OnMenuCommand(UINT command) {
  if (command == 0) return;
  // Substitute ids lie above the list's own, so they are resolved first; the branch for commands
  // beyond the list would otherwise swallow them. The listeners get the real id.
  for (const auto& [shown, target] : remapped_) {
    if (shown == command) {
      CQV_Sender sender = OwnSender();
      BroadcastMenuCommand(&sender, target);
      return;
    }
  }
  const UINT count = UINT(GetCount());
  if (command > menuBase_ && command <= menuBase_ + count) {
    // Sent as a message so that WindowProc refreshes the button. CB_SETCURSEL itself raises no
    // CBN_SELCHANGE, hence the call to OnSelChange.
    SendMessage(CB_SETCURSEL, WPARAM(command - menuBase_ - 1), 0);
    OnSelChange();
  } else if (command > menuBase_ + count) {
    SendMessage(CB_SETCURSEL, WPARAM(GetCurSel()), 0);
  } else {
    CQV_Sender sender = OwnSender();
    BroadcastMenuCommand(&sender, command);
  }
}

UINT CQV_ComboBox::SetMenuAlign(UINT align) { return std::exchange(menuAlign_, align); }

// Returns the former value. SetStyle uses the new one when it next cuts the pictures; those
// already made stay as they are.
int CQV_ComboBox::SetLeftPixels(int pixels) { return std::exchange(leftPixels_, pixels); }

void CQV_ComboBox::ShowMenu() {
  if (!button_ || !owner_) return;
  CQV_Sender sender = OwnSender();
  // Listeners may still change the list here, as the menu is built from it right after.
  BroadcastMenuOpening(&sender);
  CQV_Menu* menu = BuildMenu();
  RECT r{};
  button_->GetWindowRect(&r);
  POINT at{r.right - arrowWidth_, r.top};
  if (menuAlign_ == QVCB_MENUALIGN_BUTTONBOTTOMRIGHT) at = POINT{r.right, r.bottom};
  else if (menuAlign_ == QVCB_MENUALIGN_BOTTOMLEFT) at = POINT{r.left, r.bottom};
  // popupFlags_ must contain TPM_RETURNCMD: without it TrackPopupMenu returns success or failure,
  // not the chosen command.
  const UINT command =
      UINT(::TrackPopupMenu(menu->GetSafeHmenu(), popupFlags_, at.x, at.y, 0, owner_->GetSafeHwnd(), nullptr));
  OnMenuCommand(command);
  menu->RemoveAll();
}

void CQV_ComboBox::OnSelChange() {
  // A selection made by message sends the owner nothing, so the two notices of a drop-down list
  // are sent by hand, in their usual order. The disabling flag silences only these; the listeners
  // are told in either case.
  if (!(flags_ & QVCB_DISABLE_MESSAGES) && owner_ && GetSafeHwnd()) {
    const int id = GetDlgCtrlID();
    const LPARAM self = reinterpret_cast<LPARAM>(GetSafeHwnd());
    owner_->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), self);
    owner_->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), self);
  }
  CQV_Sender sender = OwnSender();
  BroadcastSelectionChanged(&sender);
}

void CQV_ComboBox::SelectNext(int step) { SelectBy(std::max(step, 1)); }
void CQV_ComboBox::SelectPrevious(int step) { SelectBy(-std::max(step, 1)); }

void CQV_ComboBox::SelectBy(int delta) {
  const int count = GetCount();
  if (count <= 0) return;
  int index = GetCurSel();
  if (index < 0) {
    SetCurSel(0);
    return;
  }
  const int end = delta > 0 ? count - 1 : 0;
  if (index == end) return;
  // The step stops at the ends: from 3 in a list of 5, a step of 10 gives 4. The loops then look
  // for an item with text. In A, empty, B a step from A passes the empty item to B; in A, B, empty
  // a step from B reaches the empty end and walks back to B. The second loop is bounded by the
  // opposite end of the list, so it stops even if no item has text.
  index = std::clamp(index + delta, 0, count - 1);
  // On over empty items towards the end, then back to the nearest text.
  const int forward = delta > 0 ? 1 : -1;
  while (index != end && GetLBTextLen(index) <= 0) index += forward;
  while (index != end - (count - 1) * forward && GetLBTextLen(index) <= 0) index -= forward;
  SendMessage(CB_SETCURSEL, WPARAM(index), 0);
  OnSelChange();
}

void CQV_ComboBox::OnButtonDown(CQV_Sender* sender, UINT keys, POINT* p) {
  ForwardCustomButton(sender, WM_LBUTTONDOWN, keys, p);
}

void CQV_ComboBox::OnButtonUp(CQV_Sender* sender, UINT keys, POINT* p) {
  if (ForwardCustomButton(sender, WM_LBUTTONUP, keys, p)) return;
  ShowMenu();
}

BOOL CQV_ComboBox::OnPreTranslateMessage(CQV_Sender*, MSG* msg) {
  if (!msg) return FALSE;
  // Alt with an arrow key arrives as WM_SYSKEYDOWN and opens the menu, as in an ordinary combo
  // box. TRUE marks the key as used.
  if (msg->message == WM_SYSKEYDOWN && (msg->wParam == VK_UP || msg->wParam == VK_DOWN)) {
    ShowMenu();
    return TRUE;
  }
  if (msg->message != WM_KEYDOWN) return FALSE;
  switch (msg->wParam) {
    case VK_PRIOR: SelectPrevious(10); return TRUE;
    case VK_NEXT: SelectNext(10); return TRUE;
    case VK_UP: SelectPrevious(1); return TRUE;
    case VK_DOWN: SelectNext(1); return TRUE;
    default: return FALSE;
  }
}

LRESULT CQV_ComboBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case CB_SETCURSEL:
    case CB_SELECTSTRING: {
      const LRESULT r = CComboBox::WindowProc(msg, wParam, lParam);
      ShowSelectedText();
      return r;
    }
    case WM_SETTEXT:
      // With a button, the text goes there and is not passed on to the base class. The index -1
      // tells listeners that no list item is meant.
      if (button_) {
        std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        CQV_Sender sender(this, nullptr);
        (void)BroadcastItemText(&sender, -1, &text);
        button_->SetText(text.c_str());
        return TRUE;
      }
      break;
    case WM_ENABLE:
      // The button is a child of the owner, not of the box, so it does not follow the box's
      // enabled state by itself.
      if (button_ && button_->GetSafeHwnd()) button_->EnableWindow(BOOL(wParam));
      break;
    case WM_SIZE:
      if (customButton_ && customButton_->GetSafeHwnd()) {
        const LRESULT r = CComboBox::WindowProc(msg, wParam, lParam);
        const RECT area = DropArea();
        customButton_->SetWindowPos(nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                                    SWP_NOZORDER | SWP_NOACTIVATE);
        return r;
      }
      break;
    case WM_PAINT:
      // Has to run before the base class paints, which then skips the strips validated there.
      if ((flags_ & kQVCBCustomCombo) && !background_.IsEmpty()) PaintCustomFrame();
      break;
    case WM_DESTROY:
      // As a child of the owner, the button would otherwise outlive the box.
      if (button_ && button_->GetSafeHwnd()) button_->DestroyWindow();
      // The edit window belongs to the combo box and dies with it.
      if (customEdit_ && customEdit_->GetSafeHwnd()) customEdit_->UnsubclassWindow();
      break;
    default:
      break;
  }
  return CComboBox::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
