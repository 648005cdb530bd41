/*
 * Builds the dialog's template in code and runs the large curve window inside it. When the dialog
 * opens, the curve area is subclassed and filled from the source; afterwards the large window's
 * data requests are posted to the source's owner under the source's handle, and ForwardCurveData
 * brings the answers back into the large window. The template has to be registered before the
 * dialog is opened, and the source must outlive the dialog, which keeps only a pointer to it.
 */
#include "effectui/curves/freehand_editor.h"

#include "guikit/controls/dialog_colours.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

void CHV_Freehand_EditableDialog::RegisterTemplate() {
  rx::ui::dlg::ResourceModule& module = rx::ui::dlg::ProgramModule();
  if (module.FindDialog(kTemplate) != nullptr) return;
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.caption = kCaption;
  t.cx = 339;
  t.cy = 210;
  t.fontFace = "MS Sans Serif";
  t.pointSize = 7;
  t.items = {
      {"Button", 1, "&Close", 285, 192, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0},
      {"Static", static_cast<int>(kCurveArea), "", 4, 4, 331, 183, WS_VISIBLE | WS_BORDER | SS_NOTIFY, 0},
      {"Button", static_cast<int>(kReset), "&Reset", 4, 192, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0},
  };
  module.AddDialog(kTemplate, t);
}

bool CHV_Freehand_EditableDialog::TemplateAvailable() {
  return rx::ui::dlg::FindDialogTemplate(kTemplate) != nullptr;
}

CHV_Freehand_EditableDialog::CHV_Freehand_EditableDialog(HV_Freehand* source)
    : rx::CBeautyDialog(kTemplate, nullptr, 0x1C000), source_(source) {}

BOOL CHV_Freehand_EditableDialog::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  const COLORREF face = rx::GetDialogColours().background;
  const int edge = ::GetSystemMetrics(SM_CXEDGE);
  close_.Attach(IDOK, this, face, 0, 0xA0A0A0, edge, false, false);
  reset_.Attach(kReset, this, face, 0, 0xA0A0A0, edge, false, false);
  // Without the curve area the dialog still opens with its buttons; the editor then has no window,
  // and ForwardCurveData answers 0.
  if (GetDlgItem(static_cast<int>(kCurveArea)) == nullptr) return TRUE;
  if (!editor_.SubclassDlgItem(kCurveArea, this)) return TRUE;
  editor_.ShowWindow(SW_SHOW);
  if (source_ != nullptr) {
    source_->SetEditorCaption(this);
    editor_.CopyFrom(source_);
  }
  return TRUE;
}

int CHV_Freehand_EditableDialog::ForwardCurveData(int curve, int type, float* values, int count) {
  if (editor_.GetSafeHwnd() == nullptr) return 0;
  return editor_.SetCurveData(curve, type, values, count);
}

LRESULT CHV_Freehand_EditableDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CURVE_DATA_REQUEST) {
    // Only the large window's notifications are relayed, as the source's.
    if (reinterpret_cast<HWND>(wParam) != editor_.GetSafeHwnd() || editor_.GetSafeHwnd() == nullptr ||
        source_ == nullptr)
      return 0;
    // The owner is looked up for each request, because the source may have lost its window while
    // the dialog is open.
    CWnd* owner = source_->GetSafeHwnd() ? source_->GetParent() : nullptr;
    if (owner != nullptr && owner->GetSafeHwnd() != nullptr)
      ::PostMessage(owner->GetSafeHwnd(), WM_CURVE_DATA_REQUEST, reinterpret_cast<WPARAM>(source_->GetSafeHwnd()),
                    lParam);
    // The request is posted, so 1 does not mean that the owner has answered or even that it was
    // found; the data arrives later through ForwardCurveData.
    return 1;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == kReset) {
    // The reset goes through the large window and does not touch the source's curves directly.
    if (editor_.GetSafeHwnd()) editor_.RequestReset();
    return 0;
  }
  // Edit fields on the program's edit colours, every other control (and
  // the dialog) on its dialog face; list boxes keep the base's colours.
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC && msg != WM_CTLCOLORLISTBOX)
    return reinterpret_cast<LRESULT>(
        rx::PlainControlColours(reinterpret_cast<HDC>(wParam), GetSafeHwnd(), reinterpret_cast<HWND>(lParam), {}));
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}
