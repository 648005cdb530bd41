#include "shell/objecteditor/object_pan_dialog.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/runtime.h"
#include "engine/playback/transport.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/frame/window_placement.h"
#include "shell/objecteditor/object_pan.h"

namespace rx {
namespace {

constexpr int kKnobFlags = CJonKnob::kRepaintNow | CJonKnob::kAngle | CJonKnob::kLength6;
constexpr COLORREF kKnobColour = 0x800000;
constexpr COLORREF kKnobAtCentreColour = 0x646464;
constexpr COLORREF kDialRingColour = 0x808080;
constexpr COLORREF kDialCentreMarkColour = 0x000000;
constexpr int kKnobSkinElement = 1;
constexpr int kCentreMarkLength = 6;
// A typed value is read as at most this many characters.
constexpr size_t kTypedMax = 19;

void RegisterTemplate() {
  using namespace dlgt;
  DialogTemplate t = dlgt::Frame("Object Editor - Pan Settings", 262, 150);
  Group(t, CObjectPanSettings::kModeGroup, "Pan Modus", 6, 4, 96, 116);
  // The labels break in two lines as they stand.
  const char* labels[] = {"Balance +\nStereo Enh.", "-4.5dB Pan\n+St. Enh.", "2 Channel\nPanorama", "2 Channel\nVolume"};
  for (int i = 0; i < 4; ++i) {
    t.items.push_back({"Button", CObjectPanSettings::kBalanceMode + i, labels[i], 12, static_cast<short>(16 + 26 * i),
                       86, 20,
                       BS_AUTORADIOBUTTON | BS_MULTILINE | WS_VISIBLE | (i == 0 ? WS_GROUP | WS_TABSTOP : 0u)});
  }
  t.items.push_back({"Static", CObjectPanSettings::kLeftKnob, "", 120, 10, 40, 40, SS_NOTIFY | WS_VISIBLE});
  t.items.push_back({"Static", CObjectPanSettings::kRightKnob, "", 200, 10, 40, 40, SS_NOTIFY | WS_VISIBLE});
  Edit(t, CObjectPanSettings::kLeftField, 110, 56, 60);
  Edit(t, CObjectPanSettings::kRightField, 190, 56, 60);
  Check(t, CObjectPanSettings::kSwap, "L<->R", 110, 78, 60);
  Push(t, CObjectPanSettings::kReset, "Reset", 190, 76, 60);
  Push(t, CObjectPanSettings::kPlayStop, "&Play / Stop", 110, 100, 140);
  Push(t, IDOK, "&OK", 6, 130, 76);
  Push(t, IDCANCEL, "C&ancel", 94, 130, 76);
  Push(t, CObjectPanSettings::kHelp, "&Help", 182, 130, 74);
  Register(kObjectPanDialog, std::move(t));
}

// The face of a dial `size` pixels square: the dialog's face colour, a ring
// and the centre mark at the knob's centre position (`degrees` as the knob
// counts them, 0 straight down, clockwise), so that the centre shows
// wherever the pointer stands. The knob draws it under its pointer.
void PaintDialFace(CDIB* face, int size, double degrees) {
  if (size <= 2 || !face->Create(size, size, 3)) return;
  uint8_t* bits = face->Bits();
  const int stride = face->GetStride();
  const auto put = [&](int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= size || y >= size) return;
    uint8_t* px = bits + static_cast<size_t>(size - 1 - y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 3;
    px[0] = GetBValue(c);
    px[1] = GetGValue(c);
    px[2] = GetRValue(c);
  };
  const COLORREF back = ::GetSysColor(COLOR_BTNFACE);
  const double c = size / 2.0, radius = size / 2.0 - 1.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      put(x, y, std::abs(d - radius) < 0.75 ? kDialRingColour : back);
    }
  }
  const double a = degrees * 0.017453333333333335;
  for (double t = radius - kCentreMarkLength; t <= radius; t += 0.5) {
    const int x = static_cast<int>(std::floor(c - t * std::sin(a))), y = static_cast<int>(std::floor(c + t * std::cos(a)));
    put(x, y, kDialCentreMarkColour);
    put(x + 1, y, kDialCentreMarkColour);
    put(x, y + 1, kDialCentreMarkColour);
  }
}

// Where a knob of range 0..kPanKnobRange points at `value`.
double KnobDegrees(int value) { return value * 300.0 / kPanKnobRange + 30.0; }

// The knob's range, centre and value from the object, on a face that marks
// the centre. Every open and every change of mode gives the knob its face
// anew: without one the dial was a bare pointer, its centre visible only
// while the pointer stood there (grey), and a pointer away from it drew in
// white on the dialog's light face.
void SetUpKnob(CJonKnob& knob, int id, int centre, int value, CWnd* owner) {
  CDIB face;
  RECT client{};
  if (knob.GetSafeHwnd()) ::GetClientRect(knob.GetSafeHwnd(), &client);
  PaintDialFace(&face, client.right, KnobDegrees(centre));
  if (face.HasBitmap()) {
    (void)knob.SetupFromDIB(id, kPanKnobRange, static_cast<short>(centre), &face, static_cast<short>(value), owner,
                            kKnobFlags, 0, 0, 0, 0);
  } else {
    knob.Setup(id, kPanKnobRange, static_cast<short>(centre), kKnobColour, static_cast<short>(value), owner, kKnobFlags);
  }
  knob.SetColours(kKnobColour, kKnobAtCentreColour);
}

void SetUpValueField(CQV_Edit& edit, CWnd* dialog, int id, float minimum, float maximum) {
  QVEditInitData init;
  init.options = QVE_OPT_SUBCLASS | QVE_OPT_INIT | QVE_OPT_FORMATSTRING;
  init.flags = QVE_FLOAT_EDIT;
  init.xflags = QVE_XFLG_ADDFLAGS;
  init.step = 0.1f;
  init.maximum = maximum;
  init.minimum = minimum;
  init.format = "%.1f";
  (void)edit.InitFromData(dialog, static_cast<UINT>(id), &init);
}

}  // namespace

CObjectPanSettings::CObjectPanSettings(CWnd* parent) : CBeautyDialog(kObjectPanDialog, parent, 0x1C000) {}

CObjectPanSettings::~CObjectPanSettings() = default;

BOOL CObjectPanSettings::OnInitDialog() {
  CBeautyDialog::OnInitDialog();
  // A skin's knob picture, when the skin library has one, comes before the
  // drawn face; the knobs get their range and face in UpdateControls.
  if (leftKnob_.SubclassDlgItem(kLeftKnob, this)) leftKnob_.SetSkinElement(kKnobSkinElement);
  if (rightKnob_.SubclassDlgItem(kRightKnob, this)) rightKnob_.SetSkinElement(kKnobSkinElement);
  SetUpValueField(leftField_, this, kLeftField, -100.0f, 100.0f);
  SetUpValueField(rightField_, this, kRightField, -100.0f, 200.0f);
  UpdateTexts();
  UpdateControls(true);
  const int ids[] = {kReset, kPlayStop, IDOK, IDCANCEL, kHelp};
  for (int i = 0; i < 5; ++i) (void)AttachDialogButton(buttons_[i], static_cast<UINT>(ids[i]), this);
  (void)CenterWindowOnScreen(this);
  return TRUE;
}

void CObjectPanSettings::UpdateControls(bool knobs) {
  HWND d = GetSafeHwnd();
  const ObjectPanMode mode = GetObjectPanMode(object_);
  const auto check = [d](int id, bool on) { ::CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); };
  check(kSwap, object_ != nullptr && (object_->ple_Flags & kPanSwapBit) != 0);
  check(kBalanceMode, mode == ObjectPanMode::kBalance);
  check(kPanoramaMode, mode == ObjectPanMode::kPanorama);
  check(kPan45Mode, mode == ObjectPanMode::kPan45);
  check(kVolumeMode, mode == ObjectPanMode::kVolume);
  if (!knobs) return;
  SetUpKnob(leftKnob_, kLeftKnob, ObjectPanLeftKnobCentre(object_), ObjectPanLeftKnobPosition(object_), this);
  SetUpKnob(rightKnob_, kRightKnob, ObjectPanRightKnobCentre(object_), ObjectPanRightKnobPosition(object_), this);
  if (leftKnob_.GetSafeHwnd()) leftKnob_.Invalidate(FALSE);
  if (rightKnob_.GetSafeHwnd()) rightKnob_.Invalidate(FALSE);
}

void CObjectPanSettings::UpdateTexts() {
  const ObjectPanTexts t = FormatObjectPanTexts(object_);
  leftField_.SetValue(t.leftValue, t.left.c_str(), FALSE);
  rightField_.SetValue(t.rightValue, t.right.c_str(), FALSE);
  shown_[0] = t.left;
  shown_[1] = t.right;
}

void CObjectPanSettings::ReadField(int id) {
  if (object_ == nullptr) return;
  std::string text = ::GetDlgItemString(GetSafeHwnd(), id);
  if (text.size() > kTypedMax) text.resize(kTypedMax);
  char* end = nullptr;
  const double typed = std::strtod(text.c_str(), &end);
  // A text that holds no number ("Stereo" left standing, a slip) keeps the
  // value: read as 0 it would make the object mono or pan it.
  if (end == text.c_str()) {
    UpdateTexts();
    return;
  }
  if (id == kLeftField) {
    SetTypedObjectPan(object_, typed);
  } else {
    SetTypedObjectWidth(object_, typed);
  }
  UpdateTexts();
  UpdateControls(true);
}

void CObjectPanSettings::ReadChangedFields() {
  const int ids[] = {kLeftField, kRightField};
  for (int i = 0; i < 2; ++i) {
    if (::GetDlgItemString(GetSafeHwnd(), ids[i]) != shown_[i]) ReadField(ids[i]);
  }
}

BOOL CObjectPanSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if ((id == kLeftField || id == kRightField) && code == EN_KILLFOCUS) {
    // Only a value the user typed: leaving a field untouched keeps the
    // stored value exactly (the texts round it).
    if (::GetDlgItemString(GetSafeHwnd(), id) != shown_[id == kLeftField ? 0 : 1]) ReadField(id);
    return TRUE;
  }
  if (code == BN_CLICKED && object_ != nullptr) {
    if (id >= kBalanceMode && id <= kVolumeMode) {
      if (::IsDlgButtonChecked(GetSafeHwnd(), id) != BST_CHECKED) return TRUE;
      (void)SelectObjectPanMode(object_, id);
      UpdateTexts();
      UpdateControls(true);
      return TRUE;
    }
    switch (id) {
      case kSwap:
        if (::IsDlgButtonChecked(GetSafeHwnd(), kSwap) == BST_CHECKED) {
          object_->ple_Flags |= kPanSwapBit;
        } else {
          object_->ple_Flags &= ~kPanSwapBit;
        }
        return TRUE;
      case kReset:
        ResetObjectPan(object_);
        UpdateControls(true);
        UpdateTexts();
        return TRUE;
      case kPlayStop:
        if (project_ != nullptr) MySpace(project_);
        return TRUE;
      default:
        break;
    }
  }
  return CBeautyDialog::OnCommand(wParam, lParam);
}

LRESULT CObjectPanSettings::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_JONKNOB_CHANGED && object_ != nullptr) {
    const int id = static_cast<int>(wParam);
    const int position = static_cast<int>(lParam);
    if (id == kLeftKnob) SetObjectPanFromLeftKnob(object_, position);
    if (id == kRightKnob) SetObjectPanFromRightKnob(object_, position);
    if (id == kLeftKnob || id == kRightKnob) UpdateTexts();
    return 0;
  }
  return CBeautyDialog::WindowProc(msg, wParam, lParam);
}

void CObjectPanSettings::OnOK() {
  // A value typed and confirmed with Enter has not left its field yet.
  ReadChangedFields();
  CBeautyDialog::OnOK();
}

bool RunObjectPanSettings(ProjektInfo* project, PlayListEntry* object) {
  if (object == nullptr) return false;
  RegisterStandardControls();
  RegisterTemplate();
  const ObjectPanSnapshot saved = TakeObjectPanSnapshot(object);
  CObjectPanSettings dialog(nullptr);
  dialog.SetTarget(project, object);
  INT_PTR answer = IDCANCEL;
  {
    ModalGuard guard(-1);
    answer = dialog.DoModal();
  }
  if (answer != IDOK) RestoreObjectPanSnapshot(object, saved);
  return answer == IDOK;
}

}  // namespace rx
