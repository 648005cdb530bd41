#pragma once
// The skinned combo box: its look record (box and drop-down button
// pictures, the button's id and flags, menu and text colours, font and
// focus frame) and the button-and-menu look of the effect dialogs.
//
// User-interface thread only.
#include <string>

#include "guikit/controls/base_ctrl.h"
#include "guikit/controls/edit.h"
#include "guikit/controls/menu.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/control_identification.h"
#include "guikit/framework/listener.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/menu/cmdui.h"

#include <memory>
#include <utility>
#include <vector>

namespace rx {

enum : UINT {
  QVCB_OPT_SUBCLASS = 0x1,
  QVCB_OPT_CREATE = 0x2,
  QVCB_OPT_MOVEWINDOW = 0x4,
  QVCB_OPT_GETBUTTONID = 0x8,
  QVCB_OPT_INIT = 0x10,
  QVCB_OPT_MENUCOLOR = 0x20,
  QVCB_OPT_TEXTCOLOR = 0x40,
  QVCB_OPT_DISTEXTCOLOR = 0x80,
  QVCB_OPT_CHANGEFONT = 0x100,
  QVCB_OPT_SETDISABLED = 0x200,
  QVCB_OPT_MOUSEOVERSTATE = 0x400,
  QVCB_OPT_BORDERSTYLE = 0x800,
  QVCB_OPT_MENUALIGN = 0x1000,
  QVCB_OPT_CUSTOMCOMBO = 0x2000,
  QVCB_OPT_BUTTONTEXTCOLOR = 0x4000,
  QVCB_OPT_LEFTPIXELS = 0x8000,
  QVCB_OPT_BUTTONTEXTOFFSET = 0x10000,
  QVCB_OPT_MENUBREAK = 0x20000,
  QVCB_OPT_MENUPROPS = 0x40000,
  QVCB_OPT_MENUPOPUPFLAGS = 0x80000,
};
enum : UINT {
  QVCB_STYLE_NONE = 0,
  QVCB_STYLE_ENABLE_DISABLE = 0x1,
  QVCB_STYLE_BITMAP = 0x2,
  QVCB_STYLE_OTHER = 0x4,
  QVCB_DISABLE_MESSAGES = 0x8,
  QVCB_LEAVE_SELECTION = 0x10,
  QVCB_CHANGE_BUTTONNOTIFYID = 0x20,
  QVCB_FIXED_TEXT = 0x40,
  QVCB_INTERPRET_MENUBREAK = 0x100,
  QVCB_INTERPRET_SEPARATOR = 0x200,
};
inline constexpr UINT QVCB_DEFAULT_BUTTONFLAGS = 0xE8100008u;
inline constexpr UINT QVCB_DEFAULT_BUTTONXFLAGS = 0x1;
enum : int {
  QVCB_MENUALIGN_BUTTONTOPLEFT = 0,
  QVCB_MENUALIGN_BUTTONBOTTOMRIGHT = 1,
  QVCB_MENUALIGN_BOTTOMLEFT = 2,
};
// Set in the flags while the custom-combo look is active.
inline constexpr UINT kQVCBCustomCombo = 0x80;
// The custom combo's drop button.
inline constexpr UINT kQVCBCustomButtonId = 101;

struct QVComboBoxInitData {
  UINT options = 0;
  DWORD style = 0;
  RECT rect{};
  UINT flags = 0;
  CWnd* owner = nullptr;  // null: the dialog
  const CQV_DIB* pictures[2] = {nullptr, nullptr};  // normal, pressed
  RECT boxSection{};
  RECT buttonSection{};
  UINT buttonId = 0;
  UINT buttonFlags = 0;
  UINT buttonXflags = 0;
  COLORREF menuColour = 0;
  COLORREF menuSelectedColour = 0;
  COLORREF textColour = 0;
  COLORREF selectedTextColour = 0;
  LOGFONT font{};
  QVBorderStyle borderStyle;
  COLORREF borderColour = 0;
  std::string text;
  // The custom combo: its drop button's and edit's records (none: left as
  // they are; a template file fills them from "custom.template" and
  // "custom.edit") and the picture of its frame.
  const QVButtonInitData* customButton = nullptr;
  const QVEditInitData* customEdit = nullptr;
  const CQV_DIB* background = nullptr;
  QVGenericDrawInfo backgroundDraw;
  // The drop-down menu's look ("menuTemplate" of a template file).
  QVMenuInitData menuLook;
  // The looks a template file gives: the disabled and mouse-over pictures
  // and parts, the text indent, the button's text by state, a custom part
  // (its background is the one above), and the drop-down menu's columns,
  // alignment and pop-up flags.
  const CQV_DIB* disabledPicture = nullptr;
  const CQV_DIB* hilitePicture = nullptr;
  RECT disabledSection{};
  RECT mouseOverSection{};
  int leftPixels = 0;
  COLORREF disabledTextColour = 0;
  COLORREF buttonTextColours[5] = {};  // normal, pressed, mouse over, highlighted, disabled
  RECT buttonTextOffset{};
  UINT buttonTextFormat = 0;
  std::string menuBreak;
  UINT menuAlign = 1;  // QVCB_MENUALIGN_BUTTONBOTTOMRIGHT
  UINT menuPopupFlagsToAdd = 0;
  UINT menuPopupFlagsToRemove = 0;
};

inline constexpr UINT WM_QVCB_SELCONFIRMED = 1374;
inline constexpr UINT QVCB_DATA_ENABLE = 0x10000000;
inline constexpr const char* kQVComboSeparatorMarker = "$----------$";

class CQV_ComboBoxListener : public CQV_Listener {
 public:
  virtual void SelectionChanged(CQV_Sender*) {}
  virtual void MenuCommand(CQV_Sender*, UINT /*command*/) {}
  virtual BOOL StyleDropButton(CQV_Sender*, CQV_UniButton*, const QVButtonInitData*) { return FALSE; }
  virtual void MenuOpening(CQV_Sender*) {}
  // TRUE: the text was replaced.
  virtual BOOL ItemText(CQV_Sender*, int /*index*/, std::string* /*text*/) { return FALSE; }
};

// The combo box's notifications, each to the entries whose mask admits its
// bit: selection 0x1, menu command 0x2, drop button style 0x8, menu opening
// 0x10, item text 0x20. The two that answer end the walk at the first
// listener that says TRUE, and return whether one did.
class CQV_ComboBoxListenerAccu : public CQV_ListenerAccu {
 public:
  void BroadcastSelectionChanged(CQV_Sender* s);
  void BroadcastMenuCommand(CQV_Sender* s, UINT command);
  [[nodiscard]] BOOL BroadcastStyleDropButton(CQV_Sender* s, CQV_UniButton* button, const QVButtonInitData* init);
  void BroadcastMenuOpening(CQV_Sender* s);
  [[nodiscard]] BOOL BroadcastItemText(CQV_Sender* s, int index, std::string* text);
};

class CQV_Menu;

// The toolkit's combo box in its button-and-menu look: the combo box itself
// hidden, a skinned button showing the current text, a click opening the
// items as a toolkit popup menu (list item i has command id base + i + 1).
class CQV_ComboBox : public CQVGUIAllocer<CComboBox, 7>,
                     public CQV_UniButtonListener,
                     public CQV_ComboBoxListenerAccu,
                     public CIQV_ControlIdentification {
 public:
  CQV_ComboBox();
  ~CQV_ComboBox() override;

  BOOL InitFromData(CWnd* dialog, UINT id, const QVComboBoxInitData* init);
  [[nodiscard]] const QVComboBoxInitData& Look() const { return look_; }
  void SetStyle(CWnd* owner, const CQV_DIB* normal, const CQV_DIB* pressed, const RECT* left, const RECT* arrow,
                UINT buttonId, UINT flags, UINT buttonFlags, UINT buttonXflags);
  [[nodiscard]] UINT GetFlags() const { return flags_; }
  void SetFlags(UINT flags) { flags_ = flags; }
  [[nodiscard]] CQV_UniButton* GetDropButton() const { return button_.get(); }
  // Shows or hides what the user sees of the box: the box itself, or in the
  // button look (QVCB_STYLE_OTHER) its drop button, the box staying hidden.
  void ShowControl(int show);
  void SetMenuIdBase(UINT base) { menuBase_ = base; }
  // Where the popup opens beside the drop button (QVCB_MENUALIGN_*); the
  // previous value.
  UINT SetMenuAlign(UINT align);
  [[nodiscard]] UINT GetMenuAlign() const { return menuAlign_; }
  // The popup's TrackPopupMenu flags: `add` set, then `remove` cleared.
  void SetMenuPopupFlags(UINT add, UINT remove) { popupFlags_ = (popupFlags_ | add) & ~remove; }
  [[nodiscard]] UINT GetMenuPopupFlags() const { return popupFlags_; }
  // The width of the left end of the button images; the previous value.
  // Takes effect with the next SetStyle.
  int SetLeftPixels(int pixels);
  [[nodiscard]] UINT GetButtonId() const { return buttonId_; }
  void SetMenuBreakMarker(const char* marker) { menuBreak_ = marker ? marker : ""; }
  // A menu whose commands follow the list items in the popup.
  void AttachMenu(CMenu* menu, BOOL firstSubmenu);
  [[nodiscard]] BOOL IsItemEnabled(UINT index) const;
  // The owner-drawn list look: enabled items in the window colours (the
  // selected one highlighted), disabled ones grey; without a selection the
  // field shows the window text.
  // Bitmap items (with QVCB_STYLE_BITMAP): the bitmap, not owned, is the
  // item's data word; every item is as high as the largest bitmap plus 6.
  // The index, or a negative list error.
  int AddBitmapItem(CBitmap* bitmap, const char* text);
  int InsertBitmapItem(int index, CBitmap* bitmap, const char* text);
  void DrawItem(DRAWITEMSTRUCT* dis) override;
  void MeasureItem(MEASUREITEMSTRUCT* mis) override;
  // The custom combo, for good: the frame painted from a picture, the
  // combo's own edit field a toolkit edit, the arrow a toolkit button that
  // drops the list. TRUE.
  BOOL SetCustomCombo(const QVButtonInitData* button, const QVEditInitData* edit);
  // FALSE without a picture.
  BOOL SetBackgroundDib(const CQV_DIB* dib, const QVGenericDrawInfo* info);
  [[nodiscard]] CQV_UniButton* GetCustomButton() const { return customButton_.get(); }
  [[nodiscard]] CQV_Edit* GetCustomEdit() const { return customEdit_.get(); }

  // Fills the popup with the items (and the attached menu) as ShowMenu
  // shows it; the menu stays filled until the next fill.
  CQV_Menu* BuildMenu();
  // What ShowMenu does with the chosen command (0: none).
  void OnMenuCommand(UINT command);
  void ShowMenu();
  void SelectNext(int step);
  void SelectPrevious(int step);

  // Button slots.
  void OnButtonDown(CQV_Sender*, UINT keys, POINT*) override;
  void OnButtonUp(CQV_Sender*, UINT keys, POINT*) override;
  BOOL OnPreTranslateMessage(CQV_Sender*, MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnSelChange();
  void DrawBitmapItem(const DRAWITEMSTRUCT& dis);
  [[nodiscard]] RECT DropArea() const;
  // The custom button's press or release, passed on as the combo box's own.
  bool ForwardCustomButton(CQV_Sender* sender, UINT msg, UINT keys, const POINT* p);
  void PaintCustomFrame();
  void SelectBy(int delta);
  void ShowSelectedText();
  std::string TextOf(int index);
  // The sender of this box's notifications (its control id as context).
  [[nodiscard]] CQV_Sender OwnSender();

  UINT flags_ = 0;
  CWnd* owner_ = nullptr;
  QVComboBoxInitData look_;
  std::unique_ptr<CQV_UniButton> button_;
  std::unique_ptr<CQV_DIB> images_[2];
  int arrowWidth_ = 0;
  int leftPixels_ = 6;
  UINT buttonId_ = 0;
  std::unique_ptr<CQV_Menu> menu_;
  CMenu* attached_ = nullptr;
  bool attachedFirstSub_ = false;
  UINT menuBase_ = 0;
  UINT menuAlign_ = QVCB_MENUALIGN_BUTTONTOPLEFT;
  UINT popupFlags_ = 0x188;
  std::string menuBreak_;
  std::string separator_ = kQVComboSeparatorMarker;
  // Attached-menu commands above the base would read as list items; they
  // are shown under ids of their own and reported with their real id.
  std::vector<std::pair<UINT, UINT>> remapped_;
  int bitmapWidth_ = 0, bitmapHeight_ = 0;
  DWORD subclassStyle_ = 0;
  std::unique_ptr<CQV_UniButton> customButton_;
  std::unique_ptr<CQV_Edit> customEdit_;
  CQV_DIB background_;
  QVGenericDrawInfo backgroundDraw_;
};

}  // namespace rx
