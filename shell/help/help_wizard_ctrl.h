#pragma once
// The help-assistant panel of the main window: the items of
// "helpwizard.ini" in an outline the panel draws itself through the
// toolkit's tree list, laid out and coloured by the file's "Layout"
// section, with an optional icon bar. It tells the frame what the user
// does: an item opened (1178), the mouse resting on one (1179) and the
// panel gone (1436); the frame runs the actions and shows the tips. The
// file is the installation's: every value is taken with limits, a missing
// file gives the defaults and no items, a missing icon bar no icons.
//
// User-interface thread only. The items handed to the frame with a posted
// message stay valid while the panel lives.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dlg/cdialog.h"
#include "shell/frame/help_news.h"
#include "shell/help/help_wizard_items.h"

namespace rx {

class CQVTreeListCtrl;
struct TreeListNotify;

inline constexpr UINT kHelpWizardTemplate = 729;
inline constexpr UINT kMsgTreeListNotify = 1177;
// The control's styles with and without the popup style.
inline constexpr DWORD kHelpTreeStylePopup = 0x19046;
inline constexpr DWORD kHelpTreeStylePlain = 0x1914E;

struct HelpWizardFont {
  std::string face;
  double size = 8.5;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  COLORREF text = 0;
  COLORREF background = 0;
};

// One kind of item (categories, topics) with its three states: default,
// highlight (under the mouse), selected.
struct HelpWizardKind {
  int indexing = 0, height = 20, leading = 10, indent = 30, spacer = 5, cutter = 5;
  COLORREF colour = 0;
  int icons = 1;
  int defIcons[2] = {-1, -1};
  HelpWizardFont state[3];
};
inline constexpr int kHelpStateDefault = 0, kHelpStateHighlight = 1, kHelpStateSelected = 2;

struct HelpWizardLayout {
  RECT margins{0, 10, 0, 10};
  COLORREF background = 0, foreground = 0, shades = 0;
  int line = 2;
  std::string header;
  int headerHeight = 0;
  COLORREF headerColour = 0;
  std::string iconBar;  // the file name as the file gives it
  int iconCount = 0;
  HelpWizardKind category, topic;
};

// The "Layout" section of `path` with its defaults; `uiFace` is the face of
// fonts the file leaves out.
[[nodiscard]] HelpWizardLayout ReadHelpWizardLayout(const std::string& path, const std::string& uiFace);

// The icon of an item in a state: the open form first for an open
// category, then the plain form, then the item's default icons, then its
// kind's; -1 none.
[[nodiscard]] int ChooseHelpIcon(const SHelpWizardItem& item, const HelpWizardKind& kind, int state);

class CHelpWizardCtrl : public CDialog {
 public:
  // `fileName` is looked up in the program folder, then in its "Bitmaps"
  // folder (an absolute path is taken as it is); style bits as
  // kHelpStylePopup, kHelpStyleGrowUp, kHelpStyleOneOpen.
  CHelpWizardCtrl(const std::string& fileName, int style);
  ~CHelpWizardCtrl() override;
  CHelpWizardCtrl(const CHelpWizardCtrl&) = delete;
  CHelpWizardCtrl& operator=(const CHelpWizardCtrl&) = delete;

  // The window from template 729 with its tree list and items; FALSE when
  // the window could not be made.
  BOOL CreatePanel(CWnd* parent);

  // Height = the shown items and the top and bottom margins. x < 0 keeps
  // the left edge and takes the panel's own top (mode & 2) or bottom edge
  // as the reference; mode & 2 puts the top edge there, else the bottom
  // edge, and the panel extends upwards. The width stays.
  void PlaceHelpPanel(int x, int y, int mode);
  [[nodiscard]] int FittedHeight() const;
  BOOL GetHelpWizardIniPath(std::string* path) const;

  [[nodiscard]] int Style() const { return style_; }
  void SetStyle(int style);
  [[nodiscard]] bool HiddenByUser() const { return hiddenByUser_; }
  [[nodiscard]] int HoverZone() const { return zone_; }
  [[nodiscard]] CQVTreeListCtrl* Control() const { return control_; }
  [[nodiscard]] const std::vector<SHelpWizardItem>& Items() const { return items_; }
  [[nodiscard]] const HelpWizardLayout& Layout() const { return layout_; }
  [[nodiscard]] bool HasIconBar() const { return iconBar_ != nullptr; }
  // The control's entry of item `index` (null: none).
  [[nodiscard]] void* EntryOf(int index) const;

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnNotify(UINT code, TreeListNotify* n, LPARAM value);
  void SetUpControl();
  void InsertItems();
  void LayOut();
  void FitHeight();
  void OpenItem(int index);
  void HideByUser(WPARAM how);
  void PostHover(int index, POINT panelPoint);
  void PaintItem(const TreeListNotify& n);
  void LoadIconBar();
  [[nodiscard]] int IndexOf(const TreeListNotify* n) const;
  [[nodiscard]] bool Popup() const { return (style_ & kHelpStylePopup) != 0; }

  CWnd* parent_ = nullptr;
  int style_ = 0;
  std::string path_;
  HelpWizardLayout layout_;
  std::vector<SHelpWizardItem> items_;
  std::vector<HelpAssistantItem> handed_;  // what the frame is given, per item
  std::vector<void*> entries_;
  CQVTreeListCtrl* control_ = nullptr;
  HBITMAP iconBar_ = nullptr;
  int iconWidth_ = 0, iconHeight_ = 0;
  int zone_ = -1;
  RECT inner_{};
  bool hiddenByUser_ = false;
  bool ignoreNextAlt_ = false;
  bool inserting_ = false;
};

}  // namespace rx
