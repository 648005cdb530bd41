/*
 * Edits a scale set through a small keyboard, a root list and a type list. Each change goes
 * straight into the caller's set, and ShowKeys then redraws the check marks from it, as the
 * buttons do not check themselves. OnInitDialog keeps a copy of the set and the edited byte, which
 * OnCancel writes back.
 */
#include "effectui/resample/scale_dialog.h"

#include <string>

#include "effectui/resample/resample_dialog_items.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

// Index order of kKeys: seven white keys, then five black ones, so index 7 is semitone 1. kNames
// follows the same order, kRootNames the semitones.
constexpr int kSemitones[12] = {0, 2, 4, 5, 7, 9, 11, 1, 3, 6, 8, 10};
constexpr const char* kNames[12] = {"C", "D", "E", "F", "G", "A", "B", "CIS", "D#", "F#", "G#", "A#"};
constexpr const char* kRootNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr const char* kTypeNames[5] = {"Major", "Minor", "Harmonic minor", "Pentatonic", "Chromatic"};

rx::ui::dlg::DialogTemplate ScaleTemplate() {
  using namespace resample_dialog;
  rx::ui::dlg::DialogTemplate t = Frame("ScaleTune", 260, 120);
  t.items = {ListBox(CScaleTune::kRoot, 8, 6, 60), ListBox(CScaleTune::kType, 76, 6, 90)};
  // White keys along the bottom, black keys above between them.
  constexpr short whiteX[7] = {8, 24, 40, 56, 72, 88, 104};
  constexpr short blackX[5] = {16, 32, 64, 80, 96};
  // Keys 12 to 18 repeat the white keys an octave up; 112 is seven keys of 16, which puts key 12
  // at 120, right beside key 6.
  for (int k = 0; k < 19; ++k) {
    short x, y = 60, cy = 36;
    if (k < 7) {
      x = whiteX[k];
    } else if (k < 12) {
      x = blackX[k - 7];
      y = 30;
      cy = 28;
    } else {
      x = static_cast<short>(whiteX[k - 12] + 112);
    }
    rx::ui::dlg::DialogItem i =
        rx::MakeDialogItem("Button", CScaleTune::kKeys[k], kNames[k < 12 ? k : k - 12], x, y, 16, cy,
                           BS_CHECKBOX | BS_PUSHLIKE | WS_TABSTOP);
    t.items.push_back(i);
  }
  t.items.push_back(DefaultButton(IDOK, "&OK", 140, 100, 50));
  t.items.push_back(PushButton(IDCANCEL, "&Cancel", 200, 100, 50));
  return t;
}

}  // namespace

// The upper keys wrap onto the lower ones: 14 becomes index 2 and gives semitone 4. An index
// outside 0 to 18 gives -1.
int ScaleKeySemitone(int keyIndex) { return keyIndex >= 0 && keyIndex < 19 ? kSemitones[keyIndex % 12] : -1; }

CScaleTune::CScaleTune(ScaleSet* set, uint8_t* edited, CWnd* parent)
    : rx::CBeautyDialog(kTemplateId, parent, rx::BDF_PROGRAM_DEFAULT), set_(set), edited_(edited) {
  InitModalIndirect(ScaleTemplate(), parent);
}

BOOL CScaleTune::OnInitDialog() {
  rx::CBeautyDialog::OnInitDialog();
  HWND d = GetSafeHwnd();
  for (const char* n : kRootNames) ::SendDlgItemMessage(d, kRoot, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
  for (const char* n : kTypeNames) ::SendDlgItemMessage(d, kType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
  if (set_) opened_ = *set_;
  if (edited_) openedEdited_ = *edited_;
  if (set_) {
    ::SendDlgItemMessage(d, kRoot, CB_SETCURSEL, static_cast<WPARAM>(set_->root), 0);
    ::SendDlgItemMessage(d, kType, CB_SETCURSEL, static_cast<WPARAM>(set_->scaleType), 0);
  }
  ShowKeys();
  return TRUE;
}

void CScaleTune::ShowKeys() {
  if (!set_) return;
  HWND d = GetSafeHwnd();
  // An upper white key and its lower twin show the same entry of inScale, so toggling either
  // changes both.
  for (int k = 0; k < 19; ++k)
    ::CheckDlgButton(d, kKeys[k], set_->inScale[static_cast<size_t>(ScaleKeySemitone(k))] ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CScaleTune::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (set_ && (id == kRoot || id == kType) && code == CBN_SELCHANGE) {
    const int sel = static_cast<int>(::SendDlgItemMessage(GetSafeHwnd(), id, CB_GETCURSEL, 0, 0));
    if (id == kRoot && sel >= 0 && sel < 12) set_->root = sel;
    if (id == kType && sel >= 0 && sel < 5) set_->scaleType = sel;
    // The set is built anew from root and type, so it no longer counts as edited by hand.
    RebuildScaleSet(*set_);
    if (edited_) *edited_ = 0;
    ShowKeys();
    return TRUE;
  }
  if (set_ && code == BN_CLICKED) {
    for (int k = 0; k < 19; ++k) {
      // Buttons that are no key, such as OK, fall through to the base class.
      if (kKeys[k] != id) continue;
      ToggleScaleKey(*set_, ScaleKeySemitone(k));
      if (edited_) *edited_ = 1;
      ShowKeys();
      return TRUE;
    }
  }
  return rx::CBeautyDialog::OnCommand(wParam, lParam);
}

void CScaleTune::OnCancel() {
  if (set_) *set_ = opened_;
  if (edited_) *edited_ = openedEdited_;
  rx::CBeautyDialog::OnCancel();
}
