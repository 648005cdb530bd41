/*
 * Builds a dialog from an in-memory template, dresses it with a layout file, and turns clicks and
 * slider moves into work on a detector and a project that it holds by plain pointer and does not
 * delete. WindowProc routes the input: button clicks go to OnCommandId, slider moves restart a
 * timer, and the timer's message runs Redetect, which puts fresh markers into the project. The
 * chosen mode is kept in mode_, mirrored in the check marks by SetMode, and acted on when OK is
 * pressed. Either pointer may be null; the work that needs it is then skipped.
 */
#include "effectui/services/app_det_gui.h"

#include "engine/core/failure.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog_items.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"

namespace {

namespace dlg = rx::ui::dlg;
using rx::MakeDialogItem;

// The three choice buttons have empty captions, and their words stand in separate statics beside
// them. That is why WindowProc has to map a click on such a text back to its button.
dlg::DialogTemplate AppDetTemplate() {
  dlg::DialogTemplate t;
  t.caption = "Remove applause";
  t.style = WS_VISIBLE;
  t.cx = 300;
  t.cy = 200;
  t.items = {
      MakeDialogItem("Static", CAppDetGui::kDescription,
                     "The Applause Remover finds and selects applause passages in long live recordings. Applause that is "
                     "too long can be shortened by removing the middle section.",
                     8, 6, 284, 24, 0),
      MakeDialogItem("Button", CAppDetGui::kFrameSensitivity, "Sensitivity", 8, 34, 284, 40, BS_GROUPBOX),
      MakeDialogItem("Static", CAppDetGui::kHigh, "High", 14, 48, 30, 10, 0),
      MakeDialogItem(kTrackbarClass, CAppDetGui::kSensitivity, "", 46, 46, 200, 16, WS_TABSTOP),
      MakeDialogItem("Static", CAppDetGui::kLow, "Low", 250, 48, 30, 10, 0),
      MakeDialogItem("Button", CAppDetGui::kFrameAction, "Action", 8, 78, 284, 60, BS_GROUPBOX),
      MakeDialogItem("Button", CAppDetGui::kMarkerOnly, "", 14, 90, 12, 10, BS_AUTORADIOBUTTON | WS_TABSTOP),
      MakeDialogItem("Static", CAppDetGui::kMarkerOnlyText, "Only set the applause marker in the arrangement", 28, 90,
                     250, 10, 0),
      MakeDialogItem("Button", CAppDetGui::kCutObjects, "", 14, 104, 12, 10, BS_AUTORADIOBUTTON),
      MakeDialogItem("Static", CAppDetGui::kCutObjectText,
                     "Remove applause between the markers and fade in the music tracks", 28, 104, 250, 10, 0),
      MakeDialogItem("Button", CAppDetGui::kKeepColours, "", 14, 120, 12, 10, BS_AUTOCHECKBOX | WS_TABSTOP),
      MakeDialogItem("Static", CAppDetGui::kKeepColoursText,
                     "Use Comparisonics waveform display after leaving the dialog as well.", 28, 120, 250, 10, 0),
      MakeDialogItem("Button", CAppDetGui::kNextMarker, "Next marker >>", 8, 146, 90, 14, BS_PUSHBUTTON | WS_TABSTOP),
      MakeDialogItem("Button", CAppDetGui::kRemoveMarker, "Remove markers", 104, 146, 90, 14,
                     BS_PUSHBUTTON | WS_TABSTOP),
      MakeDialogItem("Button", CAppDetGui::kRemoveAll, "Remove all markers", 200, 146, 92, 14,
                     BS_PUSHBUTTON | WS_TABSTOP),
      MakeDialogItem("Static", CAppDetGui::kButtonFrame, "", 8, 168, 284, 1, 0),
      MakeDialogItem("Button", IDOK, "OK", 160, 178, 60, 14, BS_PUSHBUTTON | WS_TABSTOP),
      MakeDialogItem("Button", IDCANCEL, "Cancel", 232, 178, 60, 14, BS_PUSHBUTTON | WS_TABSTOP),
  };
  return t;
}

}  // namespace

CAppDetGui::CAppDetGui(ApplauseDetector* detector, ApplauseProject* project, CWnd* parent)
    : rx::CBeautyDialog(kTemplateId, parent, rx::BDF_PROGRAM_DEFAULT), detector_(detector), project_(project) {
  // The template has to be handed over before DoModal runs, since that is when the window is
  // created from it.
  InitModalIndirect(AppDetTemplate(), parent);
}

INT_PTR CAppDetGui::DoModal() { return rx::CBeautyDialog::DoModal(); }

// Needs the template's items to exist, so it runs after the base OnInitDialog, and before
// LoadDesignerLayout so that the names are known when the layout is read.
void CAppDetGui::RegisterControls() {
  const auto button = [this](rx::CQV_UniButton* b, int id) {
    // A plain button: the dialog sets its check state.
    rx::QVButtonInitData init;
    init.options = rx::QVB_OPT_SUBCLASS | rx::QVB_OPT_INIT;
    // A missing item or a failed Setup gives null, and the control is then registered like those
    // without an object of their own.
    return GetDlgItem(id) != nullptr && b->Setup(this, static_cast<UINT>(id), &init) ? static_cast<CWnd*>(b) : nullptr;
  };
  const auto text = [this](rx::CQV_Static* t, int id) {
    rx::QVStaticInitData init;
    init.options = rx::QVS_OPT_SUBCLASS;
    return GetDlgItem(id) != nullptr && t->Setup(this, static_cast<UINT>(id), &init) ? static_cast<CWnd*>(t) : nullptr;
  };
  // Filling this table already does work: the button and text calls in it attach the member
  // objects to their items, before the loop below registers anything.
  const struct {
    const char* name;
    int id;
    CWnd* wnd;
  } controls[] = {
      {"IDOK", IDOK, nullptr},
      {"IDCANCEL", IDCANCEL, nullptr},
      {"IDC_APPDET_NEXT_MARKER", kNextMarker, nullptr},
      {"IDC_APPDET_SENSITIVITY", kSensitivity, nullptr},
      {"IDC_STATIC_1", kHigh, nullptr},
      {"IDC_STATIC_2", kLow, nullptr},
      {"IDC_S_FRAME_DLGBUTTONS", kButtonFrame, nullptr},
      {"IDC_APPDET_DESCRIPTION", kDescription, nullptr},
      {"IDC_APPDET_MARKER_ONLY", kMarkerOnly, button(&markerOnly_, kMarkerOnly)},
      {"IDC_APPDET_CUT_OBJECTS", kCutObjects, button(&cutObjects_, kCutObjects)},
      {"IDC_APPDET_REMOVE_MARKER", kRemoveMarker, nullptr},
      {"IDC_APPDET_FRAME1", kFrameSensitivity, nullptr},
      {"IDC_APPDET_FRAME2", kFrameAction, nullptr},
      {"IDC_APPDET_MARKER_ONLY_TXT", kMarkerOnlyText, text(&markerOnlyText_, kMarkerOnlyText)},
      {"IDC_APPDET_CUT_OBJECT_TXT", kCutObjectText, text(&cutObjectText_, kCutObjectText)},
      {"IDC_APPDET_REMOVE_MARKER_ALL", kRemoveAll, nullptr},
      {"IDC_APPDET_LET_COMPARISONICS_ON", kKeepColours, button(&keepColours_, kKeepColours)},
      {"IDC_APPDET_LET_COMPARISONICS_ON_TXT", kKeepColoursText, text(&keepColoursText_, kKeepColoursText)},
  };
  for (const auto& c : controls) {
    // The description only when the template has it.
    if (c.id == kDescription && GetDlgItem(c.id) == nullptr) continue;
    // Items without an object of the dialog's own are taken over by the
    // layout: typed ones get a skinned object, the rest are placed by id.
    RegisterControl(c.name, c.id, c.wnd, nullptr);
  }
}

void CAppDetGui::Check(int id, bool on) const {
  // An item that is not in the dialog is skipped, so callers need not test for it.
  if (CWnd* w = GetDlgItem(id)) w->SendMessage(BM_SETCHECK, on ? BST_CHECKED : 0);
}

BOOL CAppDetGui::OnInitDialog() {
  const BOOL r = rx::CBeautyDialog::OnInitDialog();
  RegisterControls();
  // On failure the check marks and the slider stay unset, because the steps below are not reached.
  if (!LoadDesignerLayout(kLayoutFile, TRUE, kLayoutFolder)) return FALSE;
  Check(kMarkerOnly, mode_ == kMarkersOnly);
  Check(kCutObjects, mode_ == kCut);
  Check(kKeepColours, KeepColourWaveform());
  if (CWnd* bar = GetDlgItem(kSensitivity)) {
    bar->SendMessage(TBM_SETRANGEMIN, FALSE, 0);
    bar->SendMessage(TBM_SETRANGEMAX, FALSE, 100);
    // The slider runs against the value, with "High" at its left end: sensitivity 80 stands at
    // position 20, and the default 50 in the middle. OnSensitivityMoved applies the same reversal
    // when reading it back.
    bar->SendMessage(TBM_SETPOS, TRUE, 100 - sensitivity_);
  }
  return r;
}

// Sets both buttons each time, so that exactly one of the two modes shows as chosen even when the
// click came from a text and not from a button.
void CAppDetGui::SetMode(int mode) {
  mode_ = mode;
  Check(kMarkerOnly, mode == kMarkersOnly);
  Check(kCutObjects, mode == kCut);
}

// Tests a mouse message's position, given in the dialog's client coordinates, against a control.
// The control's rectangle comes in screen coordinates and must be converted first; its right and
// bottom edges count as outside.
bool CAppDetGui::ClickedInside(int id, LPARAM lParam) const {
  CWnd* w = GetDlgItem(id);
  if (w == nullptr) return false;
  RECT r;
  w->GetWindowRect(&r);
  ScreenToClient(&r);
  // The casts to short keep the sign: a point left of or above the client area stays negative
  // instead of becoming a value near 65535.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void CAppDetGui::OnCommandId(int id) {
  switch (id) {
    case IDOK:
      // A cut that failed half way is put back whole by the command, as
      // after Cancel.
      EndDialog(mode_ == kCut && project_ && !CutApplause(project_) ? IDCANCEL : IDOK);
      break;
    case IDCANCEL:
      EndDialog(IDCANCEL);
      break;
    case kNextMarker:
      if (project_) {
        // A negative answer means there is no further marker, and the cursor stays where it is.
        const int64_t next = NextApplauseMarker(*project_, project_->Cursor());
        if (next >= 0) project_->SetCursor(next);
      }
      break;
    case kMarkerOnly:
      SetMode(kMarkersOnly);
      break;
    case kCutObjects:
      SetMode(kCut);
      break;
    case kRemoveMarker:
      // The edited flag is raised only when something was removed; it makes the next slider move
      // ask before the markers are computed anew.
      if (project_ && detector_ && RemoveApplauseMarkers(project_, false, project_->PairSearchPosition()))
        detector_->SetMarkersEdited(true);
      break;
    case kRemoveAll:
      if (project_) RemoveApplauseMarkers(project_, true, 0);
      break;
    case kKeepColours:
      // KeepColourWaveform returns a reference to a setting outside the dialog, so the change is
      // stored at once and does not wait for OK.
      KeepColourWaveform() = !KeepColourWaveform();
      Check(kKeepColours, KeepColourWaveform());
      break;
    default:
      break;
  }
}

// Takes over the new slider position but leaves the detection to the timer. When the user declines
// the question, neither sensitivity_ nor the timer is touched.
void CAppDetGui::OnSensitivityMoved() {
  // Recomputing would throw away the user's own corrections of the markers.
  if (detector_ && detector_->MarkersEdited() && rx::TwoReqId(24198, 1067, 21368, nullptr, 0) != 1) return;
  CWnd* bar = GetDlgItem(kSensitivity);
  if (bar == nullptr) return;
  sensitivity_ = 100 - static_cast<int>(bar->SendMessage(TBM_GETPOS));
  // Each move starts the 100 ms again, so dragging the slider through many positions leads to one
  // detection after it rests, not one per position.
  KillTimer(kDetectTimer);
  SetTimer(kDetectTimer, 100);
}

void CAppDetGui::Redetect() {
  // A window timer repeats until it is killed; stopping it first makes this a single run per rest
  // of the slider.
  KillTimer(kDetectTimer);
  if (detector_ == nullptr || project_ == nullptr) return;
  ApplausePassages passages;
  // Detect takes the sensitivity as a fraction, so 80 is passed as 0.8. The project's markers are
  // replaced only if it reports success; otherwise the present ones stay.
  if (detector_->Detect(sensitivity_ * 0.01f, &passages)) {
    SetApplauseMarkers(detector_, passages, project_);
  }
}

BOOL CAppDetGui::PreTranslateMessage(MSG* msg) {
  // The key is consumed here even without a project, so space does not press the button that has
  // the focus.
  if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
    if (project_) project_->TogglePlay();
    return TRUE;
  }
  return rx::CBeautyDialog::PreTranslateMessage(msg);
}

void CAppDetGui::PlaceUnderMainFrame() {
  // Centred on the main frame, its bottom edge 740 pixels below the
  // frame's top, so that the arrangement above stays in view.
  CWnd* main = AfxGetMainWnd();
  // Without a usable main frame, or when this dialog is itself the main window, there is nothing
  // to align to and the position is left alone.
  if (main == nullptr || main == this || main->GetSafeHwnd() == nullptr) return;
  RECT frame, own;
  main->GetWindowRect(&frame);
  GetWindowRect(&own);
  const int width = own.right - own.left, height = own.bottom - own.top;
  // For a frame from x 100 to 1300 with its top at 0, a dialog of 600 by 400 goes to x = 100 +
  // (1200 - 600) / 2 = 400 and y = 740 - 400 = 340.
  SetWindowPos(nullptr, frame.left + ((frame.right - frame.left) - width) / 2, frame.top + 740 - height, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CAppDetGui::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SHOWWINDOW: {
      // The base class handles the message first, and the window is moved only when it is being
      // shown, not when it is hidden.
      const LRESULT r = rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
      if (wParam) PlaceUnderMainFrame();
      return r;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // The skinned buttons also report their press and click with codes
      // of their own; the choice acts on BN_CLICKED alone.
      if (HIWORD(wParam) != BN_CLICKED) break;
      // Only these ids are consumed; a click from another control falls through to the base class.
      if (id == IDOK || id == IDCANCEL || id == kNextMarker || id == kMarkerOnly || id == kCutObjects ||
          id == kRemoveMarker || id == kRemoveAll || id == kKeepColours) {
        OnCommandId(id);
        return 0;
      }
      break;
    }
    case WM_LBUTTONDOWN:
      // Clicks on the texts act like clicks on their buttons. The message still goes on to the
      // base class afterwards.
      if (ClickedInside(kMarkerOnlyText, lParam)) SetMode(kMarkersOnly);
      else if (ClickedInside(kCutObjectText, lParam)) SetMode(kCut);
      else if (ClickedInside(kKeepColoursText, lParam)) OnCommandId(kKeepColours);
      break;
    case WM_HSCROLL: {
      CWnd* bar = GetDlgItem(kSensitivity);
      // For a scroll message from a control lParam holds its window handle; comparing it keeps
      // other scroll sources from starting a detection.
      if (bar != nullptr && reinterpret_cast<HWND>(lParam) == bar->GetSafeHwnd()) OnSensitivityMoved();
      break;
    }
    case WM_TIMER:
      if (wParam == kDetectTimer) {
        Redetect();
        return 0;
      }
      break;
    default:
      break;
  }
  return rx::CBeautyDialog::WindowProc(msg, wParam, lParam);
}
