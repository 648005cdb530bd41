/*
 * Shows help categories and topics as a tree in a dialog panel, with look and entries read from
 * one ini file. The constructor reads the layout, the items and the icon strip before a window
 * exists; CreatePanel then creates the dialog, and OnInitDialog makes the tree control, fills it
 * and lays it out. After that the control reports through one message, which WindowProc hands to
 * OnNotify for painting, measuring, expanding and keys. items_, entries_ and handed_ share one
 * index, and tree entries carry the address of their item, so items_ must not be resized once the
 * tree is filled. The parent gets posted messages that point into handed_, so the panel has to
 * outlive their handling.
 */
#include "shell/help/help_wizard_ctrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "guikit/controls/shell_values.h"
#include "io/formats/image_import.h"
#include "guikit/controls/tree_list.h"
#include "platform/base/folders.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/app/use_counts.h"
#include "shell/settings/ini_access.h"

namespace rx {
namespace {

constexpr const char* kLayout = "Layout";
constexpr COLORREF kEraseColour = RGB(227, 232, 238);
constexpr int kMinWidth = 50, kMinHeight = 150;
constexpr int kPlainLineLift = 6;
constexpr UINT kKeyAlt = 18, kKeyEnter = 13, kKeySpace = 32, kKeyEscape = 27;
// The file's numbers are anyone's: held to sizes a panel can have.
constexpr int kLimit = 4096;

// With both ends bounded to 4096, sums and products of a few layout numbers cannot overflow an
// int.
int Held(int v) { return std::clamp(v, -kLimit, kLimit); }

// Reads red, green and blue as three decimal numbers. Fewer than three readable ones switch to the
// whole default, never to a mix, and each channel is then clamped: "300 -5 20" gives 255, 0, 20.
COLORREF Colour(const std::string& path, const char* key, const char* def) {
  const std::string text = ReadIniString(kLayout, key, def, path);
  int r = 0, g = 0, b = 0;
  if (std::sscanf(text.c_str(), "%d %d %d", &r, &g, &b) != 3 &&
      std::sscanf(def, "%d %d %d", &r, &g, &b) != 3)
    return 0;
  return RGB(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

int Int(const std::string& path, const char* key, int def) { return Held(ReadIniInt(kLayout, key, def, path)); }

// A text with just one number has already overwritten out[0] when the count is checked, so the
// default writes both again. def must hold two numbers, as out is not set beforehand.
void Pair(const std::string& path, const char* key, const char* def, int out[2]) {
  const std::string text = ReadIniString(kLayout, key, def, path);
  if (std::sscanf(text.c_str(), "%d %d", &out[0], &out[1]) != 2) (void)std::sscanf(def, "%d %d", &out[0], &out[1]);
  out[0] = Held(out[0]);
  out[1] = Held(out[1]);
}

// Builds its keys from the two letters: kind 'C' and state 'D' read CDFont, CDFontstyle and
// CDTextcolor, but the background comes from CDefault, where the state is a word. The style is
// size, weight, italic and underline.
HelpWizardFont Font(const std::string& path, char kind, char state, const char* background, const char* style,
                    const char* text, const std::string& uiFace) {
  const std::string prefix = std::string(1, kind) + state;
  HelpWizardFont f;
  f.face = ReadIniString(kLayout, (prefix + "Font").c_str(), uiFace, path);
  const std::string s = ReadIniString(kLayout, (prefix + "Fontstyle").c_str(), style, path);
  double size = 0;
  int weight = 0, italic = 0, underline = 0;
  // The four style numbers count only together. sscanf accepts "nan" for the size, and a NaN would
  // pass through clamp and reach the cast to int in PaintItem.
  if (std::sscanf(s.c_str(), "%lf %d %d %d", &size, &weight, &italic, &underline) != 4 || !std::isfinite(size))
    (void)std::sscanf(style, "%lf %d %d %d", &size, &weight, &italic, &underline);
  f.size = std::clamp(size, 1.0, 200.0);
  f.weight = std::clamp(weight, 0, 1000);
  f.italic = italic != 0;
  f.underline = underline != 0;
  f.text = Colour(path, (prefix + "Textcolor").c_str(), text);
  const char* backKey = state == 'D' ? "Default" : state == 'H' ? "Highlite" : "Selected";
  f.background = Colour(path, (std::string(1, kind) + backKey).c_str(), background);
  return f;
}

// The letter both prefixes the keys and picks the defaults: 'C' reads CHeight with default 40, 'T'
// reads THeight with default 20.
HelpWizardKind Kind(const std::string& path, char k, const std::string& uiFace) {
  const bool c = k == 'C';
  const auto Key = [k](const char* name) { return std::string(1, k) + name; };
  HelpWizardKind kind;
  kind.indexing = Int(path, Key("Indexing").c_str(), c ? 1 : 0);
  kind.height = std::max(0, Int(path, Key("Height").c_str(), c ? 40 : 20));
  kind.leading = Int(path, Key("Leading").c_str(), 10);
  kind.indent = Int(path, Key("Indent").c_str(), c ? 10 : 30);
  kind.spacer = Int(path, Key("Spacer").c_str(), 5);
  kind.cutter = Int(path, Key("Cutter").c_str(), 5);
  kind.colour = Colour(path, c ? "Category" : "Topic", "228 227 232");
  kind.icons = Int(path, Key("Icons").c_str(), 1);
  // The first number serves closed categories and topics, the second open categories; -1 stands
  // for no icon. ChooseHelpIcon turns to this pair when the item names none itself.
  Pair(path, Key("DefIcons").c_str(), c ? "0 1" : "2 -1", kind.defIcons);
  const char* back = "228 227 232";
  kind.state[kHelpStateDefault] = Font(path, k, 'D', back, c ? "8.5 400 0 0" : "8 400 0 0",
                                       c ? "34 45 160" : "35 51 213", uiFace);
  kind.state[kHelpStateHighlight] = Font(path, k, 'H', back, c ? "8.5 400 0 0" : "8 400 0 1", "0 0 255", uiFace);
  kind.state[kHelpStateSelected] = Font(path, k, 'S', back, c ? "8.5 400 0 0" : "8 400 0 1", "0 0 255", uiFace);
  return kind;
}

// An absolute name is taken as it is or not at all. Other names are tried in the program folder
// first and then in its Bitmaps folder, so a file in the program folder wins over one of the same
// name in Bitmaps. The error_code overload keeps a failed lookup from throwing.
std::string FindFile(const std::string& name) {
  std::error_code ec;
  if (!name.empty() && name.front() == '/') return std::filesystem::exists(name, ec) ? name : std::string();
  const std::string folder = platform::ProgramFolder();
  for (const std::string& candidate : {folder + "/" + name, folder + "/Bitmaps/" + name})
    if (std::filesystem::exists(candidate, ec)) return candidate;
  return {};
}

// Even a configured width of 0 draws one pixel. LineTo leaves out its end point, so passing the
// full width as x1 ends the line on the last column.
void Line(HDC dc, COLORREF colour, int width, int x0, int y, int x1) {
  HPEN pen = ::CreatePen(PS_SOLID, std::max(1, width), colour);
  // The old pen goes back before the new one is deleted, since a GDI object must not be deleted
  // while it is selected.
  HGDIOBJ old = ::SelectObject(dc, pen);
  ::MoveToEx(dc, x0, y, nullptr);
  ::LineTo(dc, x1, y);
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

}  // namespace

HelpWizardLayout ReadHelpWizardLayout(const std::string& path, const std::string& uiFace) {
  HelpWizardLayout l;
  const std::string margins = ReadIniString(kLayout, "Margins", "0 10 0 10", path);
  int m[4] = {0, 10, 0, 10};
  // Left, top, right, bottom. A scan that stops early has already changed the first values, so all
  // four are set again.
  if (std::sscanf(margins.c_str(), "%d %d %d %d", &m[0], &m[1], &m[2], &m[3]) != 4) {
    m[0] = 0, m[1] = 10, m[2] = 0, m[3] = 10;
  }
  l.margins = RECT{Held(m[0]), Held(m[1]), Held(m[2]), Held(m[3])};
  l.background = Colour(path, "Background", "228 227 232");
  l.foreground = Colour(path, "Foreground", "150 148 162");
  l.shades = Colour(path, "Shades", "0 0 255");
  l.line = std::clamp(Int(path, "Line", 2), 0, 64);
  const std::string bar = ReadIniString(kLayout, "Iconbar", "", path);
  char name[261] = {};
  int count = 0;
  // Expects a name and a count, such as "icons.bmp 12". The name ends at the first blank, so one
  // with a blank in it fails the count of 2 and leaves the panel without icons. The limit of 260
  // leaves room for the terminator in name.
  if (std::sscanf(bar.c_str(), "%260s %d", name, &count) == 2 && count > 0) {
    l.iconBar = name;
    l.iconCount = std::min(count, kLimit);
  }
  // One key read three ways.
  l.header = ReadIniString(kLayout, "nokey", "Hilfeassistent", path);
  l.headerHeight = std::clamp(Int(path, "nokey", 0), 0, kLimit);
  l.headerColour = Colour(path, "nokey", "0 0 128");
  l.category = Kind(path, 'C', uiFace);
  l.topic = Kind(path, 'T', uiFace);
  return l;
}

// Slots 0 to 2 of item.icons are default, highlighted and selected; 3 to 5 are the same for an
// open category, and -1 means not set. The search runs from the state's icon to the stateless one
// to the kind's default. An open, highlighted category with only slot 0 set to 5 finds -1 in slots
// 4, 1 and 3 and ends at defIcons[1]; its 5 is used only while closed. The result can still be -1.
int ChooseHelpIcon(const SHelpWizardItem& item, const HelpWizardKind& kind, int state) {
  const bool open = item.IsCategory() && item.IsOpen();
  int icon = -1;
  if (state == kHelpStateHighlight) icon = open && item.icons[4] != -1 ? item.icons[4] : item.icons[1];
  else if (state == kHelpStateSelected) icon = open && item.icons[5] != -1 ? item.icons[5] : item.icons[2];
  if (icon == -1) icon = open ? item.icons[3] : item.icons[0];
  if (icon == -1 && open) icon = kind.defIcons[1];
  // A closed category takes its own kind's first default icon, as a topic
  // takes the topic's: the category's would otherwise never be drawn.
  if (icon == -1) icon = kind.defIcons[0];
  return icon;
}

CHelpWizardCtrl::CHelpWizardCtrl(const std::string& fileName, int style) : style_(style) {
  path_ = FindFile(fileName);
  layout_ = ReadHelpWizardLayout(path_, QVGetShellValues().uiFontFace);
  // The layout has to be read first, because its two heights go into the reading of the items.
  if (!path_.empty()) items_ = ReadHelpWizardItems(path_, layout_.category.height, layout_.topic.height);
  handed_.reserve(items_.size());
  // One record for each item in the same order, so an item's index also finds what is posted to
  // the parent.
  for (const SHelpWizardItem& item : items_) handed_.push_back({item.id, item.height, item.text});
  LoadIconBar();
}

// The tree goes before the window, and control_ is cleared in between: DestroyWindow sends
// WM_DESTROY, whose handler would otherwise destroy the control a second time.
CHelpWizardCtrl::~CHelpWizardCtrl() {
  if (control_ != nullptr && !DestroyQVTreeListCtrl(control_)) AfxMessageBox("Destroy control (from DLL) crashed!");
  control_ = nullptr;
  if (GetSafeHwnd() != nullptr) DestroyWindow();
  if (iconBar_ != nullptr) ::DeleteObject(iconBar_);
}

// Each failure returns before iconBar_ is set. PaintItem then draws no icons and starts the text
// at the left edge.
void CHelpWizardCtrl::LoadIconBar() {
  if (layout_.iconBar.empty() || layout_.iconCount <= 0) return;
  const std::string file = FindFile(layout_.iconBar);
  if (file.empty()) return;
  CImageImport picture;
  ImageImportInfo info;
  if (picture.Open(file) != kImageOk || picture.ReadInfo(&info, 1, 0) != kImageOk || info.refused != 0) return;
  const int64_t bytes = ImageImportBytes(info.width, info.height);
  // Checked before the size is used for the allocation below.
  if (bytes <= 0) return;
  std::vector<uint8_t> pixels(static_cast<size_t>(bytes));
  BITMAPINFO bmi{};
  const RECT all{0, 0, info.width, info.height};
  if (picture.ReadPixels(&bmi.bmiHeader, pixels.data(), pixels.size(), all) != kImageOk) return;
  HDC screen = ::GetDC(nullptr);
  // Made for the screen's colour format, so that PaintItem can select it into a memory DC
  // compatible with the screen. The pixels are copied into the bitmap, so the vector may go at the
  // end of the method.
  HBITMAP bar = ::CreateDIBitmap(screen, &bmi.bmiHeader, CBM_INIT, pixels.data(), &bmi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (bar == nullptr) return;
  iconBar_ = bar;
  // The strip holds its icons side by side in equal cells, and the division drops a remainder: 100
  // pixels for 6 icons give cells of 16, with the last 4 columns unused.
  iconWidth_ = info.width / layout_.iconCount;
  iconHeight_ = info.height;
}

// The template is built in memory on first use and found again by later panels. It lacks
// WS_VISIBLE, so the panel starts hidden and has to be shown by its user.
BOOL CHelpWizardCtrl::CreatePanel(CWnd* parent) {
  ui::dlg::ResourceModule& m = ui::dlg::ProgramModule();
  if (m.FindDialog(kHelpWizardTemplate) == nullptr) {
    ui::dlg::DialogTemplate t;
    t.style = WS_POPUP | DS_SETFONT;
    t.exStyle = WS_EX_TOOLWINDOW;
    t.cx = 150;
    t.cy = 200;
    t.fontFace = "MS Sans Serif";
    t.pointSize = 8;
    m.AddDialog(kHelpWizardTemplate, std::move(t));
  }
  // Set before Create, which already runs OnInitDialog and the handlers that post to parent_.
  parent_ = parent;
  return Create(kHelpWizardTemplate, parent);
}

BOOL CHelpWizardCtrl::OnInitDialog() {
  CDialog::OnInitDialog();
  // The rectangle is only a start value; LayOut sets the areas the control works with.
  control_ = CreateQVTreeListCtrl(this, RECT{0, 0, 100, 100}, 0, 0);
  if (control_ == nullptr) return TRUE;  // no control: the panel shows nothing
  SetUpControl();
  InsertItems();
  LayOut();
  return FALSE;  // the focus is the control's
}

// Has to run before InsertItems, so that the notify message is in place when entries are measured.
// The control takes one set of values, the topics'; categories get their own height through
// kTlnMeasureItem and their own look in PaintItem.
void CHelpWizardCtrl::SetUpControl() {
  control_->SetStyle(Popup() ? kHelpTreeStylePopup : kHelpTreeStylePlain);
  control_->SetNotifyMessage(kMsgTreeListNotify, 0);
  control_->SetFocus();
  control_->SetIndent(layout_.topic.indent);
  // A configured height of 0 becomes 1 here, and the upper bound keeps the value within the 16
  // bits of the parameter.
  control_->SetItemHeight(static_cast<uint16_t>(std::clamp(layout_.topic.height, 1, 0xFFFF)));
  control_->SetTextColor(layout_.topic.state[kHelpStateDefault].text);
  control_->SetSelectedBkColor(layout_.topic.state[kHelpStateSelected].background);
  control_->SetIcons(RECT{}, 1, iconWidth_, iconHeight_);
}

// While inserting_ is set, OnNotify answers nothing but measuring. The expansions made here
// therefore neither close other branches nor resize the panel, and several categories marked open
// in the file stay open even in the style that allows one.
void CHelpWizardCtrl::InsertItems() {
  // The items' numbers and parents come from the file's reading; here each
  // is appended under its parent's entry, the open ones expanded.
  inserting_ = true;
  entries_.assign(items_.size(), nullptr);
  for (size_t i = 0; i < items_.size(); ++i) {
    SHelpWizardItem& item = items_[i];
    // entries_ fills up as the loop runs, so a parent has to stand before its children. For a
    // later parent, or one whose insertion failed, the slot is still null and the child is
    // inserted without a parent.
    auto* parent = item.parent >= 0 ? static_cast<HTLITEM>(entries_[static_cast<size_t>(item.parent)]) : nullptr;
    HTLITEM e = control_->InsertItem(item.title.c_str(), parent);
    entries_[i] = e;
    if (e == nullptr) continue;
    if (item.icons[0] != -1) (void)control_->SetItemImage(e, item.icons[0]);
    (void)control_->SetItemData(e, &item);
    if (parent != nullptr && items_[static_cast<size_t>(item.parent)].IsOpen()) (void)control_->Expand(parent, kTlExpand);
  }
  // A category opened before its children were there: expanded now.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].IsOpen() && entries_[i] != nullptr) (void)control_->Expand(static_cast<HTLITEM>(entries_[i]), kTlExpand);
  inserting_ = false;
}

void* CHelpWizardCtrl::EntryOf(int index) const {
  return index >= 0 && index < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(index)] : nullptr;
}

// The entry's data is the address of its item, so the index is the distance from the start of
// items_: the address of the third element gives 2. Null input, missing data or an address outside
// items_ gives -1, which callers have to check.
int CHelpWizardCtrl::IndexOf(const TreeListNotify* n) const {
  if (n == nullptr || n->item == nullptr || control_ == nullptr) return -1;
  const auto* item = static_cast<const SHelpWizardItem*>(control_->GetItemData(n->item));
  if (item == nullptr || items_.empty() || item < items_.data() || item >= items_.data() + items_.size()) return -1;
  return static_cast<int>(item - items_.data());
}

// Works before the window exists too: the style is then only stored, and SetUpControl applies it
// later.
void CHelpWizardCtrl::SetStyle(int style) {
  style_ = style;
  if (control_ != nullptr) control_->SetStyle(Popup() ? kHelpTreeStylePopup : kHelpTreeStylePlain);
  if (GetSafeHwnd() != nullptr) LayOut();
}

int CHelpWizardCtrl::FittedHeight() const {
  return HelpPanelHeight(items_, layout_.margins.top, layout_.margins.bottom);
}

// Bit 2 of mode makes the reference the top edge, otherwise it is the bottom edge. A negative x
// means stay in place: y is ignored and the present left and reference edges are kept. A panel
// from 100 to 400 that now needs 200 runs from 100 to 300 with mode 2 and from 200 to 400 with
// mode 1. The width never changes here.
void CHelpWizardCtrl::PlaceHelpPanel(int x, int y, int mode) {
  if (GetSafeHwnd() == nullptr) return;
  const int h = FittedHeight();
  RECT w{};
  GetWindowRect(&w);
  const bool topToReference = (mode & 2) != 0;
  int left = x, reference = y;
  if (x < 0) {
    left = w.left;
    reference = topToReference ? w.top : w.bottom;
  }
  const int top = topToReference ? reference : reference - h;
  MoveWindow(left, top, w.right - w.left, h, TRUE);
  Invalidate(FALSE);
}

// path may be null when only the existence of the file matters.
BOOL CHelpWizardCtrl::GetHelpWizardIniPath(std::string* path) const {
  if (path_.empty()) return FALSE;
  if (path != nullptr) *path = path_;
  return TRUE;
}

void CHelpWizardCtrl::LayOut() {
  // WM_SIZE can arrive before the control is made and after it is gone.
  if (control_ == nullptr || GetSafeHwnd() == nullptr) return;
  RECT client{};
  GetClientRect(&client);
  if (!Popup()) {
    // A narrower or lower plain panel is laid out as if it had the least size.
    if (client.right - client.left < kMinWidth) client = RECT{0, client.top, kMinWidth, client.bottom};
    if (client.bottom - client.top < kMinHeight) client = RECT{client.left, 0, client.right, kMinHeight};
  }
  const RECT& m = layout_.margins;
  const int scrollWidth = 0;  // no scroll images: nothing cuts them out
  RECT inner{client.left + m.left, client.top + m.top, client.right - m.right - scrollWidth, client.bottom - m.bottom};
  // Margins may be negative. With a left margin of -10 in a client 200 wide and no right margin,
  // inner starts at -10 and its right edge moves from 200 to 211.
  if (inner.left < 0) inner.right += -inner.left + 1;
  if (inner.top < 0) inner.bottom += -inner.top + 1;
  // Kept for PaintItem, which clips the rows to it.
  inner_ = inner;
  control_->SetAreaRect(kTreeListAreaClient, client);
  control_->SetAreaRect(kTreeListAreaInner, inner);
  if (!Popup()) {
    // With scrollWidth at 0 the thumb, up and down areas have no width, so no point lies inside
    // them.
    const RECT none{inner.right, inner.top, inner.right + scrollWidth, inner.top};
    control_->SetAreaRect(kTreeListAreaThumb, none);
    control_->SetAreaRect(kTreeListAreaUp, none);
    control_->SetAreaRect(kTreeListAreaDown, RECT{inner.right, inner.bottom, inner.right + scrollWidth, inner.bottom});
  }
  control_->SetAreaRect(kTreeListAreaHeader,
                        RECT{client.left, client.top, client.right, client.top + layout_.headerHeight});
}

// Called after an entry opens or closes. The panel keeps its bottom edge when it grows upwards and
// its top edge otherwise; a plain panel keeps its size.
void CHelpWizardCtrl::FitHeight() {
  if (!Popup() || inserting_) return;
  PlaceHelpPanel(-1, 0, (style_ & kHelpStyleGrowUp) ? 1 : 2);
}

// An item with an id is reported to the parent; one with id 0 is opened or closed in place.
// IndexOf's -1 is accepted and does nothing.
void CHelpWizardCtrl::OpenItem(int index) {
  if (index < 0) return;
  const SHelpWizardItem& item = items_[static_cast<size_t>(index)];
  if (item.id != 0) {
    RecordUsageEvent(item.title + ".helpwizard");
    if (parent_ != nullptr) parent_->PostMessage(kMsgHelpItemClicked, reinterpret_cast<WPARAM>(&handed_[static_cast<size_t>(index)]), 0);
    return;
  }
  (void)control_->Expand(static_cast<HTLITEM>(entries_[static_cast<size_t>(index)]), kTlToggle);
}

// hiddenByUser_ is set after the hide on purpose: hiding an active popup sends WM_ACTIVATE, whose
// handler clears the flag.
void CHelpWizardCtrl::HideByUser(WPARAM how) {
  ShowWindow(SW_HIDE);
  hiddenByUser_ = true;
  if (parent_ != nullptr) parent_->PostMessage(kMsgHideHelpAssistant, how, 0);
}

// x goes into the high word and y into the low one, the reverse of the usual mouse messages: (5,
// 7) becomes 0x00050007. Negative coordinates keep only their low 16 bits, so the receiver has to
// sign-extend each half. An index of -1 posts a zero item, meaning that none is hovered.
void CHelpWizardCtrl::PostHover(int index, POINT at) {
  if (parent_ == nullptr) return;
  const LPARAM where = static_cast<LPARAM>((static_cast<uint32_t>(at.x & 0xFFFF) << 16) | (at.y & 0xFFFF));
  parent_->PostMessage(kMsgHelpItemHover, index >= 0 ? reinterpret_cast<WPARAM>(&handed_[static_cast<size_t>(index)]) : 0,
                       where);
}

// The base class is not called, since it would end the dialog; the panel is only hidden and can be
// shown again.
void CHelpWizardCtrl::OnCancel() { HideByUser(1); }

LRESULT CHelpWizardCtrl::OnNotify(UINT code, TreeListNotify* n, LPARAM value) {
  if (inserting_ && code != kTlnMeasureItem) return 0;
  switch (code) {
    case kTlnDoubleClick:
      // A plain panel opens items on a double click, a popup on a single one.
      if (!Popup()) OpenItem(IndexOf(n));
      return 0;
    case kTlnClick:
      if (Popup()) {
        OpenItem(IndexOf(n));
        zone_ = -1;
      }
      return 0;
    case kTlnCollapsed:
    case kTlnExpanded: {
      const int i = IndexOf(n);
      if (i < 0) return 0;
      // The flag follows the entry, so a change the panel itself asked for
      // is never counted twice.
      SHelpWizardItem& item = items_[static_cast<size_t>(i)];
      if (control_->IsExpanded(n->item)) item.flags |= 1;
      else item.flags &= ~1u;
      // One open category a level: a category opened inside another keeps
      // the branch that holds it.
      if (code == kTlnExpanded && (style_ & (kHelpStylePopup | kHelpStyleOneOpen)) != 0) {
        const HTLITEM branch = static_cast<HTLITEM>(EntryOf(HelpItemRoot(items_, i)));
        // Only root entries are walked: opening B under root A closes the other roots, while B's
        // own siblings stay as they are. A collapse reported back from here arrives as
        // kTlnCollapsed and so closes nothing further.
        for (HTLITEM other = control_->GetRootItem(); other != nullptr;
             other = control_->GetNextItem(other, kTlNextSibling))
          if (other != branch) (void)control_->Expand(other, kTlCollapse);
      }
      FitHeight();
      return 0;
    }
    case kTlnSelectionMoved: {
      HTLITEM selected = control_->GetSelectedItem();
      const SHelpWizardItem* item = selected != nullptr ? static_cast<const SHelpWizardItem*>(control_->GetItemData(selected)) : nullptr;
      RECT r{};
      if (item == nullptr || !control_->GetItemRect(selected, &r, FALSE)) return 0;
      // For a popup the point is the item's right edge, one row above it, in screen coordinates: a
      // row from 40 to 60 gives y 20 before the conversion. For a plain panel it is the middle of
      // the row in the control's own coordinates.
      POINT at = Popup() ? POINT{r.right, r.top - (r.bottom - r.top)} : POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      if (Popup()) ::ClientToScreen(control_->GetSafeHwnd(), &at);
      PostHover(static_cast<int>(item - items_.data()), at);
      return 0;
    }
    case kTlnEraseBackground: {
      if (n == nullptr || n->dc == nullptr) return 0;
      HBRUSH brush = ::CreateSolidBrush(layout_.background);
      ::FillRect(n->dc, &n->rect, brush);
      ::DeleteObject(brush);
      if (layout_.headerHeight > 0) {
        RECT band{n->rect.left, n->rect.top, n->rect.right, n->rect.top + layout_.headerHeight};
        ::SetBkMode(n->dc, TRANSPARENT);
        ::SetTextColor(n->dc, layout_.headerColour);
        ::DrawText(n->dc, layout_.header.c_str(), -1, &band, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
      }
      return 1;
    }
    case kTlnDrawItem:
      // PaintItem uses the index unchecked, so entries without an item have to stop here.
      if (n == nullptr || IndexOf(n) < 0) return 0;
      PaintItem(*n);
      return 1;
    case kTlnMouseMove: {
      if (n == nullptr) return 0;
      POINT p = n->point;
      ::MapWindowPoints(control_->GetSafeHwnd(), GetSafeHwnd(), &p, 1);
      if (zone_ == 2 || zone_ == 3) {
        const RECT z = control_->AreaRect(zone_ == 2 ? kTreeListAreaUp : kTreeListAreaDown);
        if (!(p.x >= z.left && p.x < z.right && p.y >= z.top && p.y < z.bottom)) zone_ = -1;
      }
      // The hit test takes the control's coordinates, so it uses n->point and not the converted p.
      // The selection then follows the mouse.
      HTLITEM hit = control_->HitTest(n->point.x, n->point.y, nullptr);
      if (hit == nullptr) return 0;
      (void)control_->SelectItem(hit);
      // IndexOf reads nothing but the item field, so that is all that needs filling.
      TreeListNotify at;
      at.item = hit;
      PostHover(IndexOf(&at), p);
      return 0;
    }
    case kTlnKey: {
      if (n == nullptr) return 0;
      const UINT key = n->key, flags = n->keyFlags;
      if (key == kKeyAlt && (flags == kTlSystemKeyPressed || flags == kTlSystemKeyReleased)) {
        // When the panel was shown with Alt held down, the next Alt event belongs to that key
        // press and must not hide it again.
        if (ignoreNextAlt_) {
          ignoreNextAlt_ = false;
          return 1;
        }
        if (IsWindowVisible()) HideByUser(1);
        return 1;
      }
      // Releasing any other system key hides the panel too, but tells the parent 0 instead of 1.
      if (flags == kTlSystemKeyReleased) {
        HideByUser(0);
        return 1;
      }
      if (key == VK_DELETE || key == VK_ADD || key == VK_SUBTRACT) return 1;
      if (key == kKeyEscape && flags == kTlKeyPressed) {
        HideByUser(1);
        return 1;
      }
      // Posts the same message as OpenItem, but records no usage event and never toggles a
      // category. The key is answered with 1 even when nothing opens.
      if ((key == kKeyEnter || key == kKeySpace) && flags == kTlKeyPressed) {
        TreeListNotify selected;
        selected.item = control_->GetSelectedItem();
        const int i = IndexOf(&selected);
        if (i >= 0 && HelpKeyOpensItem(items_[static_cast<size_t>(i)], static_cast<int>(key)) && parent_ != nullptr)
          parent_->PostMessage(kMsgHelpItemClicked, reinterpret_cast<WPARAM>(&handed_[static_cast<size_t>(i)]), 0);
        return 1;
      }
      return 0;
    }
    case kTlnMeasureItem: {
      // Entries are inserted before their data is set, so one measured that early has no index and
      // keeps the height it came with.
      const int i = IndexOf(n);
      if (i >= 0) n->height = std::max(0, items_[static_cast<size_t>(i)].height);
      return 0;
    }
    case kTlnHoverZone:
      zone_ = value == kTlZoneUp ? 2 : value == kTlZoneDown ? 3 : -1;
      return 0;
    default:
      return 0;
  }
}

// Draws the row into a memory bitmap and copies it in one go, so no half-painted row shows. The
// caller must have checked that the entry has an item.
void CHelpWizardCtrl::PaintItem(const TreeListNotify& n) {
  const int index = IndexOf(&n);
  const SHelpWizardItem& item = items_[static_cast<size_t>(index)];
  const bool category = item.IsCategory();
  const HelpWizardKind& kind = category ? layout_.category : layout_.topic;
  // The hot state wins when an entry is both hot and selected.
  const int state = (n.state & kTlStateHot) ? kHelpStateHighlight
                    : (n.state & kTlStateSelected) ? kHelpStateSelected
                                                   : kHelpStateDefault;
  const HelpWizardFont& look = kind.state[state];
  RECT place{};
  if (!control_->GetItemRect(n.item, &place, FALSE)) return;
  const int w = std::max<int>(1, place.right - place.left), h = std::max<int>(1, place.bottom - place.top);
  HDC dc = ::CreateCompatibleDC(n.dc);
  // Made from n.dc, because a fresh memory DC holds a monochrome bitmap and would yield another
  // one.
  HBITMAP bitmap = ::CreateCompatibleBitmap(n.dc, w, h);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  RECT all{0, 0, w, h};
  HBRUSH back = ::CreateSolidBrush(look.background);
  ::FillRect(dc, &all, back);
  ::DeleteObject(back);

  int textLeft = 0;
  if (iconBar_ != nullptr && kind.icons != 0) {
    const int icon = ChooseHelpIcon(item, kind, state);
    if (icon >= 0 && icon < layout_.iconCount) {
      // Icon 2 in cells of 16 starts at x 32 of the strip. In a row 20 high, an icon of 15 is
      // placed at y 3.
      HDC bar = ::CreateCompatibleDC(n.dc);
      HGDIOBJ oldBar = ::SelectObject(bar, iconBar_);
      ::BitBlt(dc, kind.indent, (h - iconHeight_ + 1) / 2, iconWidth_, iconHeight_, bar, icon * iconWidth_, 0, SRCCOPY);
      ::SelectObject(bar, oldBar);
      ::DeleteDC(bar);
    }
    // The room is kept even when no icon was drawn, so titles of one kind line up: indent 30, icon
    // 16 and spacer 5 put the text at 51.
    textLeft = kind.indent + iconWidth_ + kind.spacer;
  }

  const std::string text = kind.indexing != 0 ? item.number + " " + item.title : item.title;
  // A negative height asks for character height rather than cell height. The cast drops the
  // fraction, so a size of 8.5 gives 8.
  HFONT font = ::CreateFont(-static_cast<int>(look.size), 0, 0, 0, look.weight, look.italic ? 1 : 0,
                            look.underline ? 1 : 0, 0, DEFAULT_CHARSET, 0, 0,
                            static_cast<DWORD>(QVGetShellValues().uiFontQuality), 0, look.face.c_str());
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  // The cutter keeps space free on the right; max stops the box from turning inside out in a very
  // narrow row.
  RECT box{textLeft, 0, std::max(textLeft, w - kind.cutter), h};
  ::SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, look.background);
  ::SetTextColor(dc, look.text);
  ::DrawText(dc, text.c_str(), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_EXPANDTABS | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);

  if (category) {
    if (Popup()) {
      // The pen is centred on its coordinate, hence the shift by half its width. The first entry
      // gets no line above it.
      if (index > 0) Line(dc, layout_.foreground, layout_.line, 0, layout_.line / 2, w);
      if (!item.IsOpen()) Line(dc, layout_.shades, layout_.line, 0, h - layout_.line / 2 - 1, w);
    } else {
      Line(dc, layout_.foreground, 1, textLeft, h - kPlainLineLift, box.right);
    }
  }

  // Clipping to inner_ keeps rows that are partly scrolled out off the margins. Saving and
  // restoring the DC stops the clip region from piling up over the following items.
  const int saved = ::SaveDC(n.dc);
  ::IntersectClipRect(n.dc, inner_.left, inner_.top, inner_.right, inner_.bottom);
  ::BitBlt(n.dc, place.left, place.top, w, h, dc, 0, 0, SRCCOPY);
  ::RestoreDC(n.dc, saved);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

LRESULT CHelpWizardCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kMsgTreeListNotify:
      if (control_ == nullptr) return 0;
      // For kTlnHoverZone lParam is a zone number and not an address, so it must not be passed on
      // as a notification.
      return OnNotify(static_cast<UINT>(wParam), wParam == kTlnHoverZone ? nullptr : reinterpret_cast<TreeListNotify*>(lParam),
                      lParam);
    case WM_SIZE: {
      const LRESULT r = CDialog::WindowProc(msg, wParam, lParam);
      LayOut();
      return r;
    }
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(&client);
      HBRUSH brush = ::CreateSolidBrush(kEraseColour);
      ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      ::DeleteObject(brush);
      return 1;
    }
    case WM_MOUSEWHEEL:
      if (Popup()) return 0;
      break;
    case WM_SHOWWINDOW:
      // The high bit of the key state makes the value negative while Alt is down.
      if (wParam != 0 && ::GetKeyState(VK_MENU) < 0) ignoreNextAlt_ = true;
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE && Popup()) {
        // Read before the hide below, so that the parent is told only when a visible panel goes
        // away.
        const bool wasVisible = IsWindowVisible() != FALSE;
        hiddenByUser_ = false;
        PostHover(-1, POINT{});
        if (wasVisible && parent_ != nullptr) parent_->PostMessage(kMsgHideHelpAssistant, 1, 0);
        ShowWindow(SW_HIDE);
      }
      break;
    case WM_ACTIVATEAPP:
      if (wParam == 0) {
        ShowWindow(SW_HIDE);
        if (parent_ != nullptr) parent_->PostMessage(kMsgHideHelpAssistant, 0, 0);
      }
      break;
    case WM_DESTROY:
      // The dialog gets WM_DESTROY before its child windows are destroyed, so the control is still
      // whole here. Clearing control_ keeps the destructor from doing this again.
      if (control_ != nullptr && !DestroyQVTreeListCtrl(control_)) AfxMessageBox("Destroy control (from DLL) crashed!");
      control_ = nullptr;
      break;
    default:
      break;
  }
  return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
