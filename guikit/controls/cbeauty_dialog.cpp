/*
 * Puts one word of flags in front of the toolkit dialog's message handling: each message is
 * checked against its flag and either answered here or passed to the base class. The flags are
 * read afresh for each message, so a change takes effect from the next one. Skin drawing needs
 * both a flag and a picture found under the current id, and the lookup is repeated at each use.
 */
#include "guikit/controls/cbeauty_dialog.h"

#include <string>

#include "guikit/framework/skin_data.h"
#include "guikit/skin/skin_pictures.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_constants.h"

namespace rx {

// Bit 16 (BDF_TEMPLATE_FONT) goes to the base only here, so changing it later with
// ModifyBeautyFlags does not reach the base constructor's argument.
CBeautyDialog::CBeautyDialog(UINT templateId, CWnd* parent, UINT beautyFlags)
    : CQV_BeautyDialog(templateId, parent, (beautyFlags >> 16) & 1),
      beautyFlags_(beautyFlags),
      templateId_(templateId) {}

// Only bits inside the mask change: from 0x1C000, value 0 with mask 0x8000 leaves 0x14000.
void CBeautyDialog::ModifyBeautyFlags(UINT value, UINT mask) {
  beautyFlags_ = mask != 0 ? (beautyFlags_ & ~mask) | (value & mask) : value;
}

BOOL CBeautyDialog::LoadDesignerLayout(const char* iniFile, BOOL endOnFail, const char* subFolder) {
  const std::string folder = GetBitmapsFolder() + (subFolder != nullptr ? subFolder : "");
  const BOOL loaded = LoadDialogLayout(folder, iniFile, this) ? TRUE : FALSE;
  (void)CheckGraphics(loaded, endOnFail ? 2 : 0, "", "");
  return loaded;
}

BOOL CBeautyDialog::OnInitDialog() { return CQV_BeautyDialog::OnInitDialog() ? TRUE : FALSE; }

const SkinPicture* CBeautyDialog::SkinBackground() const {
  return skinBackgroundId_ != 0 ? FindSkinPicture(skinBackgroundId_) : nullptr;
}

LRESULT CBeautyDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool ctlColor = (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_CTLCOLOR;
  if (ctlColor && (beautyFlags_ & (BDF_TRANSPARENT_CONTROLS | BDF_SKIN_BACKGROUND)) && SkinBackground() != nullptr) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    // The WM_CTLCOLOR messages run in the same order as the CTLCOLOR_ constants, so the difference
    // is the control type: WM_CTLCOLOREDIT gives 1, CTLCOLOR_EDIT.
    UINT kind = msg - WM_CTLCOLORMSGBOX;
    if (msg == WM_CTLCOLOR) {
      const auto* info = reinterpret_cast<const CTLCOLORINFO*>(lParam);
      if (info == nullptr) return CQV_BeautyDialog::WindowProc(msg, wParam, lParam);
      dc = info->hDC;
      kind = info->nCtlType;
    }
    // Edits and list boxes keep their own background: text on a picture
    // would be unreadable while typed or scrolled.
    if (kind != CTLCOLOR_EDIT && kind != CTLCOLOR_LISTBOX) {
      ::SetBkMode(dc, TRANSPARENT);
      // A null brush leaves the control's background unfilled, so the picture already painted
      // beneath it stays visible.
      return reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
    }
  }
  switch (msg) {
    case WM_CREATE:
      // Only a refusal (-1) is passed on; any other result lets creation go on.
      return CQV_BeautyDialog::WindowProc(msg, wParam, lParam) == -1 ? -1 : 0;
    case WM_ERASEBKGND:
      if (beautyFlags_ & BDF_SKIN_BACKGROUND) {
        if (const SkinPicture* picture = SkinBackground()) {
          RECT client{};
          GetClientRect(&client);
          client.right += 1;
          client.bottom += 1;
          (void)PaintSkinPicture(picture, reinterpret_cast<HDC>(wParam), client);
          return TRUE;
        }
      }
      break;
    case WM_NCPAINT:
      if (beautyFlags_ & BDF_NO_NCPAINT) return 0;
      break;
    case WM_MOUSEWHEEL:
      if (beautyFlags_ & BDF_WHEEL_UNDER_CURSOR) {
        // The message's own point is not used: the wheel acts where the
        // cursor is now.
        POINT at{};
        ::GetCursorPos(&at);
        if (HWND under = ::WindowFromPoint(at)) {
          // The cast to short keeps the sign: a high word of 0xFF88 becomes -120, which then
          // survives the widening to WPARAM.
          const auto delta = static_cast<short>(HIWORD(wParam));
          ::SendMessage(under, WM_QVGUI_MOUSEWHEEL, static_cast<WPARAM>(static_cast<intptr_t>(delta)), 0);
        }
        return TRUE;
      }
      break;
    case WM_LBUTTONUP: {
      // The base handles the click first, so the dialog ends up with the focus whatever that
      // handling did with it.
      const LRESULT r = CQV_BeautyDialog::WindowProc(msg, wParam, lParam);
      if (beautyFlags_ & BDF_TAKE_FOCUS) ::SetFocus(m_hWnd);
      return r;
    }
    default:
      break;
  }
  return CQV_BeautyDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace rx
