/*
 * Measures text to fit paths and drop-down lists to their windows. CompactPath only works on
 * strings and is given its measure as a function; CompactPathToWindow hands it one bound to the
 * window's device context. Both functions that take a window borrow a context, select a font and
 * put the old one back before the release.
 */
#include "shell/services/storage_ui_paths.h"

#include <algorithm>
#include <vector>

#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// A failed measurement counts as width 0, so CompactPath takes such a text as fitting and a list
// item does not widen the list.
int TextWidth(HDC dc, const std::string& text) {
  SIZE size{};
  if (!GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size)) return 0;
  return size.cx;
}

}  // namespace

std::string CompactPath(const std::string& path, int maxWidth,
                        const std::function<int(const std::string&)>& width) {
  if (width(path) <= maxWidth) return path;
  // The drive part ends at the first separator behind a name ("C:" of
  // "C:\a\b", "/home" of "/home/a/b"), so a leading "/" stays with it.
  size_t drive = 0;
  while (drive < path.size() && IsSeparator(path[drive])) ++drive;
  while (drive < path.size() && !IsSeparator(path[drive])) ++drive;
  if (drive >= path.size()) return path;  // a single name cannot be shortened
  const std::string head = path.substr(0, drive);
  std::string best = path;
  size_t cut = drive;
  // For "C:\a\b\f.txt" the head is "C:". The first round gives "C:...\b\f.txt " and the second
  // "C:...\f.txt ", each tried against maxWidth.
  for (;;) {
    // Drop the next folder: the rest starts at the following separator.
    size_t next = cut + 1;
    while (next < path.size() && !IsSeparator(path[next])) ++next;
    // No separator is left, so only the file name remains and it is not dropped. With "C:\f.txt"
    // this happens in the first round and the path comes back unchanged.
    if (next >= path.size()) break;
    cut = next;
    best = head + "..." + path.substr(cut) + " ";
    if (width(best) <= maxWidth) break;
  }
  return best;
}

void CompactPathToWindow(HWND window, std::string& path) {
  if (window == nullptr) return;
  RECT client{};
  if (!GetClientRect(window, &client)) return;
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  path = CompactPath(path, client.right - client.left, [dc](const std::string& t) { return TextWidth(dc, t); });
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(window, dc);
}

void AdjustComboDroppedWidth(HWND combo) {
  if (combo == nullptr) return;
  HDC dc = GetDC(combo);
  if (dc == nullptr) return;
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(combo, WM_GETFONT, 0, 0));
  // A null answer to WM_GETFONT means the control uses the system font; the context then keeps its
  // default font and there is nothing to restore.
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  const auto count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  std::vector<char> text;
  for (int i = 0; i < count; ++i) {
    const auto length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) continue;
    text.assign(static_cast<size_t>(length) + 1, '\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
    widest = std::max(widest, TextWidth(dc, std::string(text.data())));
  }
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(combo, dc);
  const int width = widest + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE);
  SendMessage(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

}  // namespace rx
