#pragma once
// The skinned combo box: its look record (box and drop-down button
// pictures, the button's id and flags, menu and text colours, font and
// focus frame) and the button-and-menu look of the effect dialogs.
//
// User-interface thread only.
#include <string>

#include "guikit/controls/base_ctrl.h"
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
  QVCB_OPT_INIT = 0x10,
  QVCB_OPT_MENUCOLOR = 0x20,
  QVCB_OPT_TEXTCOLOR = 0x40,
  QVCB_OPT_CHANGEFONT = 0x100,
  QVCB_OPT_BORDERSTYLE = 0x800,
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
  // The looks a template file gives: the disabled and mouse-over pictures
  // and parts, the text indent, the button's text by state, a custom part
  // with its nine-grid background, and the drop-down menu's columns,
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
  const void* customInit = nullptr;      // the custom part's template record
  const void* customEditInit = nullptr;  // its edit's
  QVGenericDrawInfo customBackground;
  const CQV_DIB* customBackgroundPicture = nullptr;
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

class CQV_ComboBoxListenerAccu : public CQV_ListenerAccu {};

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
  void SetMenuIdBase(UINT base) { menuBase_ = base; }
  void SetMenuBreakMarker(const char* marker) { menuBreak_ = marker ? marker : ""; }
  // A menu whose commands follow the list items in the popup.
  void AttachMenu(CMenu* menu, BOOL firstSubmenu);
  [[nodiscard]] BOOL IsItemEnabled(UINT index) const;

  // Fills the popup with the items (and the attached menu) as ShowMenu
  // shows it; the menu stays filled until the next fill.
  CQV_Menu* BuildMenu();
  // What ShowMenu does with the chosen command (0: none).
  void OnMenuCommand(UINT command);
  void ShowMenu();
  void SelectNext(int step);
  void SelectPrevious(int step);

  // Button slots.
  void OnButtonUp(CQV_Sender*, UINT keys, POINT*) override;
  BOOL OnPreTranslateMessage(CQV_Sender*, MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnSelChange();
  void SelectBy(int delta);
  void ShowSelectedText();
  std::string TextOf(int index);
  template <class Call>
  void Tell(UINT bit, Call call);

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
  UINT popupFlags_ = 0x188;
  std::string menuBreak_;
  std::string separator_ = kQVComboSeparatorMarker;
  // Attached-menu commands above the base would read as list items; they
  // are shown under ids of their own and reported with their real id.
  std::vector<std::pair<UINT, UINT>> remapped_;
};

}  // namespace rx
