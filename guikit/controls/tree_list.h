#pragma once
// An outline list whose parent draws every entry: entries with a parent, an
// expanded state, a data pointer and an image. The control keeps the rows,
// the scrolling, the hot (under the mouse) and selected entries and the hit
// test; it asks its parent for each entry's height and picture, and tells
// it of clicks, keys, mouse moves and expansion, through one notification
// message (SetNotifyMessage): wParam the code, lParam a TreeListNotify (the
// hover-zone code carries a value instead). Expansion is told whether the
// user or a caller changed it, and only when the state really changed.
//
// User-interface thread only. Entry handles stay valid while the control
// lives; the control owns its entries, never their data.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/win/cwnd.h"

namespace rx {

struct TreeListEntry;
using HTLITEM = TreeListEntry*;

// Areas of SetAreaRect, in the control's parent's client coordinates (the
// client area moves the control there; the others are measured from it).
inline constexpr UINT kTreeListAreaClient = 1;
inline constexpr UINT kTreeListAreaInner = 3;  // where the rows lie
inline constexpr UINT kTreeListAreaThumb = 4;
inline constexpr UINT kTreeListAreaUp = 7;
inline constexpr UINT kTreeListAreaDown = 8;
inline constexpr UINT kTreeListAreaHeader = 0x80000006u;  // rows start below it

// Notification codes.
inline constexpr UINT kTlnDoubleClick = 2;
inline constexpr UINT kTlnClick = 4;
inline constexpr UINT kTlnCollapsed = 8;
inline constexpr UINT kTlnExpanded = 9;
inline constexpr UINT kTlnSelectionMoved = 11;  // the keyboard moved the selection
inline constexpr UINT kTlnEraseBackground = 18;
inline constexpr UINT kTlnDrawItem = 19;
inline constexpr UINT kTlnMouseMove = 22;
inline constexpr UINT kTlnKey = 26;             // a nonzero answer swallows the key
inline constexpr UINT kTlnMeasureItem = 28;     // the parent writes `height`
inline constexpr UINT kTlnHoverZone = 32;       // lParam: 2 up, 4 down, 0 none

// Key flags of kTlnKey.
inline constexpr UINT kTlKeyPressed = 1;
inline constexpr UINT kTlSystemKeyPressed = 2;
inline constexpr UINT kTlSystemKeyReleased = 4;

// Entry states of kTlnDrawItem.
inline constexpr UINT kTlStateSelected = 0x2;
inline constexpr UINT kTlStateHot = 0x10000000u;

// Style bits (SetStyle): a double click opens (else a single click does),
// the wheel scrolls.
inline constexpr DWORD kTlStyleDoubleClickOpens = 0x8;
inline constexpr DWORD kTlStyleWheelScrolls = 0x100;

// Expand codes.
inline constexpr UINT kTlCollapse = 1;
inline constexpr UINT kTlExpand = 2;
inline constexpr UINT kTlToggle = 3;
inline constexpr UINT kTlNextSibling = 1;  // GetNextItem

// Hover zones of kTlnHoverZone.
inline constexpr LPARAM kTlZoneNone = 0;
inline constexpr LPARAM kTlZoneUp = 2;
inline constexpr LPARAM kTlZoneDown = 4;

struct TreeListNotify {
  HTLITEM item = nullptr;
  UINT state = 0;     // kTlStateHot / kTlStateSelected
  HDC dc = nullptr;   // drawing codes: the control's paint DC
  RECT rect{};        // drawing codes: the entry's (or the area's) rectangle
  UINT key = 0;       // kTlnKey
  UINT keyFlags = 0;  // kTlnKey
  POINT point{};      // mouse codes, control client coordinates
  int height = 0;     // kTlnMeasureItem: preset to the default height
};

class CQVTreeListCtrl : public CWnd {
 public:
  CQVTreeListCtrl();
  ~CQVTreeListCtrl() override;

  // A child of `parent` at `rect`; FALSE when the window could not be made.
  BOOL Create(CWnd* parent, const RECT& rect);

  void SetAreaRect(UINT area, const RECT& rect);
  [[nodiscard]] RECT AreaRect(UINT area) const;
  // The entry's rectangle in the control (scrolled); FALSE while it is not
  // among the shown rows. `wholeRow` 0 gives the inner area's width too.
  BOOL GetItemRect(HTLITEM item, RECT* rect, BOOL wholeRow) const;
  BOOL SetItemImage(HTLITEM item, int image);
  [[nodiscard]] int GetItemImage(HTLITEM item) const;
  void SetIndent(int indent) { indent_ = indent; }
  [[nodiscard]] HTLITEM GetNextItem(HTLITEM item, UINT code) const;
  [[nodiscard]] HTLITEM GetSelectedItem() const { return selected_; }
  [[nodiscard]] HTLITEM GetHotItem() const { return hot_; }
  [[nodiscard]] HTLITEM GetRootItem() const;  // the first top-level entry
  [[nodiscard]] std::string GetItemText(HTLITEM item) const;
  [[nodiscard]] void* GetItemData(HTLITEM item) const;
  BOOL SetItemData(HTLITEM item, void* data);
  void SetSelectedBkColor(COLORREF colour) { selectedBackground_ = colour; }
  void SetTextColor(COLORREF colour) { textColour_ = colour; }
  void SetItemHeight(uint16_t height) { defaultHeight_ = height > 0 ? height : 1; }
  void SetStyle(DWORD style) { style_ = style; }
  [[nodiscard]] DWORD GetStyle() const { return style_; }
  // Collapse, expand or toggle; the parent hears of a real change.
  BOOL Expand(HTLITEM item, UINT code);
  [[nodiscard]] bool IsExpanded(HTLITEM item) const;
  // Appended under `parent` (null: at the top); null when the text is null.
  HTLITEM InsertItem(const char* text, HTLITEM parent);
  // The selected entry (null: none); it is scrolled into view.
  BOOL SelectItem(HTLITEM item);
  // The entry shown at (x, y) of the control; `flags` (optional) gets 1
  // when the point lies on an entry with children left of its text (the
  // expander), else 0.
  [[nodiscard]] HTLITEM HitTest(int x, int y, UINT* flags) const;
  // Icon size: the expander of an entry spans indent + icon width.
  void SetIcons(const RECT& bar, int count, int width, int height);
  void SetNotifyMessage(UINT message, LPARAM extra);
  [[nodiscard]] int ScrollPosition() const { return scroll_; }
  [[nodiscard]] int ContentHeight() const;
  // What the owner set, read back.
  [[nodiscard]] int Indent() const { return indent_; }
  [[nodiscard]] int ItemHeight() const { return defaultHeight_; }
  [[nodiscard]] COLORREF TextColor() const { return textColour_; }
  [[nodiscard]] COLORREF SelectedBkColor() const { return selectedBackground_; }
  [[nodiscard]] SIZE IconSize() const { return SIZE{iconWidth_, iconHeight_}; }
  [[nodiscard]] UINT NotifyMessage() const { return notifyMessage_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Row {
    HTLITEM entry;
    int top;
    int height;
  };
  LRESULT Notify(UINT code, TreeListNotify* record) const;
  LRESULT NotifyValue(UINT code, LPARAM value) const;
  void Rebuild();
  void Paint(HDC dc);
  void OnMouseMove(POINT p);
  void OnButtonDown(POINT p, bool doubleClick);
  bool OnKey(UINT key, UINT flags);
  void ScrollBy(int pixels);
  void EnsureVisible(HTLITEM item);
  [[nodiscard]] RECT RowArea() const;
  [[nodiscard]] LPARAM ZoneAt(POINT p) const;
  [[nodiscard]] const Row* RowOf(HTLITEM item) const;
  [[nodiscard]] bool Owns(HTLITEM item) const;

  std::vector<std::unique_ptr<TreeListEntry>> entries_;
  std::vector<HTLITEM> top_;
  std::vector<Row> rows_;
  RECT areas_[9]{};  // by area code; the header band in [0]
  bool areaSet_[9]{};
  HTLITEM selected_ = nullptr;
  HTLITEM hot_ = nullptr;
  int indent_ = 0;
  int iconWidth_ = 0, iconHeight_ = 0;
  int defaultHeight_ = 20;
  int scroll_ = 0;
  LPARAM zone_ = kTlZoneNone;
  DWORD style_ = 0;
  COLORREF selectedBackground_ = RGB(200, 200, 255);
  COLORREF textColour_ = RGB(0, 0, 0);
  UINT notifyMessage_ = 0;
};

// The creation and destruction pair the panels use; DestroyQVTreeListCtrl
// answers FALSE for a null control.
CQVTreeListCtrl* CreateQVTreeListCtrl(CWnd* parent, const RECT& rect, int reserved1, int reserved2);
BOOL DestroyQVTreeListCtrl(CQVTreeListCtrl* control);

}  // namespace rx
