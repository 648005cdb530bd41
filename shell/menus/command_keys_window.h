#pragma once
// The shortcut and menu editor: on its keyboard page the user gives menu
// commands their keys and hides menu items, on its toggle-keys page picks
// the keys of the temporary editing modes, on its mouse page gives the
// wheel and the middle button their functions under modifier keys, on its
// options page switches five editing options. Key changes act on the shortcut table at once;
// hiding reaches the menus with OK, and Cancel gives the hidden list back
// as it was. User-interface thread.
#include <cstdint>
#include <string>
#include <vector>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/color_controls.h"
#include "platform/ui/menu/menu_constants.h"

namespace rx {

// Tree item data: the low 16 bits the command or option; these bits above.
inline constexpr uint32_t kEditorPopupBit = 0x80000000u;
inline constexpr uint32_t kEditorHiddenBit = 0x40000000u;
// The editor's own command: never hidden.
inline constexpr unsigned kCmdShortcutEditor = 33311;
// The editor's pages: 3 the keyboard shortcuts, -1 the toggle keys, -2 the
// mouse, -3 the options.
using ShortcutPage = int32_t;

inline constexpr UINT kShortcutEditorDialog = 241;
// Text colour of the rows of hidden commands on the keyboard page.
inline constexpr COLORREF kHiddenEntryColour = 0x9C9C9C;

class CEditAccelerators : public CBeautyDialog {
 public:
  explicit CEditAccelerators(CWnd* parent = nullptr);

  // Control ids.
  static constexpr int kKeyboardPage = 4710, kMidiPage = 4711, kTogglePage = 4712, kMousePage = 4714,
                       kOptionsPage = 4717, kTree = 4713, kSearchText = 4715, kSearch = 268, kKeyField = 449,
                       kFindKey = 269, kAllocate = 3, kErase = 7, kStandard = 4, kShowAll = 11, kShow = 12,
                       kHide = 13, kDescription = 101, kPath = 4964, kKeys = 448, kFirstOption = 4724,
                       kCtrlBox = 4719, kShiftBox = 4720, kAltBox = 4721, kExpandAll = 144, kCollapseAll = 1250,
                       kToggleAll = 1251, kLoadShortcuts = 95, kSaveShortcuts = 6, kLoadMenu = 9, kSaveMenu = 10,
                       kShortcutList = 8, kOnlyWithShortcuts = 4733, kTreeFrame = 4709, kKeyFrame = 4571,
                       kSearchLabel = 4722, kKeyLabel = 4723;
  // Controls the layout may hold: hidden at the start (4729), coloured as
  // labels (865, 872) or on the label brush (1007).
  static constexpr int kHiddenAtStart = 4729, kLabel865 = 865, kLabel872 = 872, kControl1007 = 1007;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;

 private:
  HWND Item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }
  void SwitchPage(ShortcutPage page);
  void FillKeyboardTree();
  void FillToggleTree();
  void FillMouseTree();
  // The slot of the mouse tables the modifier boxes name.
  [[nodiscard]] int CheckedCombination() const;
  void MouseChanged();
  void RefreshTexts();
  void MarkHidden();
  void OnSelection();
  void Allocate();
  void Erase();
  void Standard();
  void SetHidden(bool hide);
  void ShowAll();
  void RebuildHiddenList();
  void Search();
  void FindKey();
  void ShortcutsChanged();
  // Expands, collapses or toggles (TVE_*) every row that has rows below it.
  void ExpandAll(UINT how);
  void ResetExpandButton();
  void LoadShortcuts();
  void SaveShortcuts();
  void LoadMenuConfig();
  void SaveMenuConfig();
  // The keys the hot-key field would not take itself; true when taken.
  bool KeyFieldKey(const MSG& msg);
  [[nodiscard]] LRESULT CustomDraw(NMTVCUSTOMDRAW* draw) const;
  // The program's colours for `control` (the dialog itself included): text
  // and background set into `dc`, the brush returned.
  [[nodiscard]] LRESULT OnCtlColor(HDC dc, HWND control) const;

  ShortcutPage page_ = 3;
  std::string lastSearch_;
  void* lastFound_ = nullptr;
  // The drawn push buttons and frames.
  CColorButton buttons_[12];
  CColoredFrame frames_[2];
};

// Opens the editor modally (on the keyboard page); its result (IDOK or
// IDCANCEL).
int ShowShortcutEditor(ShortcutPage page);

// The toggle-key options of the page, in the order a taken key is looked
// for, and their built-in keys.
[[nodiscard]] const std::vector<int>& ToggleKeyOptions();
void SetStandardToggleKeys();
// The mouse functions of the settings become the project windows' own.
void ApplyMouseActionTables();

}  // namespace rx
