#include "shell/view/vel4_view.h"
#include "shell/view/view_state_slots.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/failure.h"
#include "shell/dialogs/tooltip.h"
#include "engine/edit/edit_notify.h"
#include "effects/framework/rack_page.h"
#include "engine/core/lists.h"
#include "engine/playback/play_project.h"
#include "engine/playback/transport.h"
#include "engine/project/projects.h"
#include "engine/services/project_engine.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/win/app.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/winapi.h"
#include "engine/project/project_io.h"
#include "platform/ui/gdi/cdc.h"
#include "shell/document/doc_template.h"
#include "shell/editdialogs/range_editor_dialog.h"
#include "shell/editdialogs/range_manager_dialog.h"
#include "shell/editdialogs/track_list_window.h"
#include "shell/document/popup_commands.h"
#include "shell/document/vel4_doc.h"
#include "engine/project/project_shell.h"
#include "shell/services/project_view.h"
#include "shell/services/track_cursor.h"
#include "engine/mixing/track_mix.h"
#include "engine/playback/object_positions.h"
#include "engine/project/viewmap.h"
#include "shell/view/header_clicks.h"
#include "shell/view/button_tips.h"
#include "shell/view/caption_status.h"
#include "shell/view/load_commands.h"
#include "shell/view/markers.h"
#include "engine/services/settings_flags.h"
#include "shell/view/drop_files.h"
#include "shell/view/open_file.h"
#include "shell/view/section.h"
#include "shell/view/view_skin.h"
#include "shell/view/track_headers.h"
#include "shell/view/lane_buttons.h"
#include "shell/view/drag_scroll.h"
#include "shell/view/header_sliders.h"
#include "shell/view/popup_builders.h"
#include "shell/view/ruler_gestures.h"
#include "shell/view/time_fields.h"
#include "shell/view/value_editor.h"
#include "shell/services/smpte_edit.h"
#include "platform/ui/ctl/afxctl.h"
#include "shell/view/track_devices.h"
#include "shell/view/track_order.h"
#include "shell/view/mouse_gesture.h"
#include "shell/view/range_mouse.h"
#include "shell/view/drag_out.h"
#include "engine/core/runtime.h"
#include "shell/view/section_bars.h"
#include "shell/view/view_input.h"
#include "shell/view/view_draw.h"
#include "shell/view/corner_buttons.h"
#include "engine/playback/object_mouse.h"
#include "shell/services/view_options.h"
#include "shell/settings/program_settings.h"

namespace rx {
namespace {

// A project flag that holds the window's panes as they are: no going back
// to one pane, no split of the range.
constexpr uint32_t kPiPanesHeld = 0x100000;
constexpr uint32_t kStopOtherProject = 17;

std::map<const ProjektInfo*, CVel4View*>& Views() {
  static auto* m = new std::map<const ProjektInfo*, CVel4View*>;
  return *m;
}

bool IsOpenProject(const ProjektInfo* p) { return p != nullptr && (IsValidVip(p) || IsValidPhysicalPI(p)); }

int TrackCount(const ProjektInfo* p) {
  int n = 0;
  for (const SampleInfo* s = ListFirstAs<SampleInfo>(&p->pi_Samples); s; s = ListNextAs(s)) ++n;
  return n;
}

}  // namespace

IMPLEMENT_DYNCREATE(CVel4View, CView)
BEGIN_MESSAGE_MAP(CVel4View, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_MOUSEACTIVATE()
ON_WM_DROPFILES()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SYSKEYDOWN()
ON_WM_SETCURSOR()
ON_WM_CAPTURECHANGED()
ON_COMMAND(kCmdRangeOverAll, OnRangeOverAll)
ON_COMMAND(kCmdStereoDisplay, OnStereoDisplay)
ON_UPDATE_COMMAND_UI(kCmdStereoDisplay, OnUpdateStereoDisplay)
ON_MESSAGE(kMsgRepaintTracks, OnRepaintTracks)
ON_MESSAGE(kMsgSelectTrack, OnSelectTrackMessage)
ON_MESSAGE(kMsgAssistantAction, OnAssistantAction)
ON_MESSAGE(kMsgCloseValueEditor, OnCloseValueEditor)
ON_MESSAGE(kMsgCloseTimeEditor, OnCloseTimeEditor)
ON_COMMAND_RANGE(kCmdSectionToStart, kCmdSectionToEnd, OnSectionCommand)
ON_COMMAND_RANGE(kCmdScrollStepLeft, kCmdScrollStepRight, OnSectionCommand)
ON_COMMAND_RANGE(kCmdValuesToTop, kCmdValuesToBottom, OnVerticalCommand)
ON_COMMAND_RANGE(kCmdZoomInWaveShape, kCmdZoomOutWaveShape, OnVerticalCommand)
ON_COMMAND_RANGE(kCmdZoomValuesDefault, kCmdZoomValuesDefault, OnVerticalCommand)
ON_COMMAND(kCmdSplitRange, OnSplitRange)
ON_COMMAND(kCmdSplitRangeForVideo, OnSplitRangeForVideo)
ON_COMMAND_RANGE(kCmdOnePane, kCmdThreePanes, OnPaneCountCommand)
ON_COMMAND_RANGE(kCmdObjectEdgeLeft, kCmdMarkerRight, OnJumpCommand)
ON_COMMAND_RANGE(kCmdExtendObjectEdgeLeft, kCmdExtendMarkerRight, OnJumpCommand)
ON_COMMAND_RANGE(kCmdNudgeRangeStartLeft, kCmdNudgeRangeEndRight, OnNudgeRangeBorder)
ON_COMMAND_RANGE(kCmdRangeToStart, kCmdRangeToEnd, OnRangeToProjectEdge)
ON_COMMAND_RANGE(kCmdSetMarker1, kCmdSetMarker10, OnSetMarkerCommand)
ON_COMMAND_RANGE(kCmdStoreRangeF1, kCmdStoreRangeOther, OnStoreRangeCommand)
ON_COMMAND_RANGE(kCmdGoToStoredRangeF2, kCmdGoToStoredRangeF10, OnGoToStoredRangeCommand)
ON_COMMAND_RANGE(kCmdSetNextMarker, kCmdSetNextMarker, OnSetMarkerCommand)
ON_COMMAND_RANGE(kCmdSetNamedMarker, kCmdSetNamedMarker, OnSetMarkerCommand)
ON_COMMAND_RANGE(kCmdSetNumberedNamedMarker, kCmdSetNumberedNamedMarker, OnSetMarkerCommand)
ON_COMMAND(kCmdMarkersAtRecordPosition, OnMarkersAtRecordPosition)
ON_COMMAND(kCmdDeleteAllMarkers, OnDeleteAllMarkers)
ON_UPDATE_COMMAND_UI(kCmdDeleteAllMarkers, OnUpdateDeleteAllMarkers)
ON_COMMAND(kCmdDeleteMarker, OnDeleteMarker)
ON_UPDATE_COMMAND_UI(kCmdDeleteMarker, OnUpdateDeleteMarker)
ON_COMMAND(kCmdDeleteMarkersInRange, OnDeleteMarkersInRange)
ON_UPDATE_COMMAND_UI(kCmdDeleteMarkersInRange, OnUpdateDeleteMarkersInRange)
ON_COMMAND_RANGE(kCmdStoreTrackSnapshot1, kCmdRestoreViewSnapshot4, OnSnapshotCommand)
ON_COMMAND_EX_RANGE(kCmdSnapshotMenuLoad, kCmdSnapshotMenuDelete, OnSnapshotMenuCommand)
ON_COMMAND_RANGE(kCmdImportSample, kCmdImportSample, OnLoadCommand)
ON_COMMAND_RANGE(kCmdImportSampleToo, kCmdImportSampleToo, OnLoadCommand)
ON_COMMAND_RANGE(kCmdLoadRamWaveProject, kCmdLoadHdWaveProject, OnLoadCommand)
ON_COMMAND_RANGE(kCmdRangeManager, kCmdRangeManager, OnRangeDialogCommand)
ON_COMMAND_RANGE(kCmdRangeEditor, kCmdRangeEditor, OnRangeDialogCommand)
ON_COMMAND_RANGE(kCmdMarkerManager, kCmdMarkerManager, OnRangeDialogCommand)
END_MESSAGE_MAP()

CVel4View::CVel4View() = default;

CVel4View::~CVel4View() {
  // Editors still open (a view torn down without its window's destruction)
  // go with it, their text dropped: the project may be gone already.
  for (auto* edit : {static_cast<CWnd*>(valueEditor_.edit.get()), static_cast<CWnd*>(timeEditor_.edit.get())}) {
    if (edit != nullptr && edit->m_hWnd != nullptr) edit->DestroyWindow();
  }
  for (auto it = Views().begin(); it != Views().end();) {
    it = it->second == this ? Views().erase(it) : std::next(it);
  }
}

ProjektInfo* CVel4View::Projekt() const {
  if (auto* doc = dynamic_cast<CVel4Doc*>(GetDocument()); doc != nullptr && doc->Projekt() != nullptr) {
    return doc->Projekt();
  }
  return project_;
}

void CVel4View::SetProjekt(ProjektInfo* project) {
  if (project_ != nullptr && Views()[project_] == this) Views().erase(project_);
  project_ = project;
  if (project != nullptr) {
    Views()[project] = this;
    if (m_hWnd != nullptr) SetProjectViewWindow(project, m_hWnd);
  }
}

void CVel4View::RunLayout() {
  ProjektInfo* p = Projekt();
  if (p == nullptr || m_hWnd == nullptr) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  layout_ = LayoutProjectWindow(p, client, Settings().VerticalViewSplit);
  // The pane buttons first: the time fields stop before them, the window's
  // command buttons give way to both.
  PlacePaneButtons(p, layout_.panes, layout_.count);
  PlaceTimeFields(p, layout_.panes, layout_.count);
  PlaceWindowButtons(p, layout_.panes, layout_.count);
  PlaceSectionBars(p, layout_);
  RegisterViewButtonTools(p);
}

int CVel4View::OnCreate(CREATESTRUCT* cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  ::PostMessage(m_hWnd, kMsgRepaintTracks, 0, 0);
  DragAcceptFiles(TRUE);
  InstallGestureHooks();
  InstallViewHeartbeat();
  return 0;
}

void CVel4View::OnDropFiles(HDROP drop) {
  ProjektInfo* p = Projekt();
  POINT at{};
  const std::vector<std::string> files = TakeDroppedFiles(drop, &at);
  if (p == nullptr || !IsOpenProject(p)) return;
  const int track = TrackIndexAt(p, at.x, at.y);
  (void)DropFilesOnProject(p, track, files);
}

void CVel4View::OnStereoDisplay() {
  ProjektInfo* p = Projekt();
  if (p != nullptr && IsOpenProject(p)) SwitchStereoDisplay(p);
}

void CVel4View::OnUpdateStereoDisplay(CCmdUI* ui) {
  const ProjektInfo* p = Projekt();
  ui->SetCheck(p != nullptr && (p->pi_ViewOptionSet & 1) != 0 ? 1 : 0);
}

void CVel4View::OnDestroy() {
  ProjektInfo* p = Projekt();
  if (p != nullptr && GetProjectViewWindow(p) == m_hWnd) SetProjectViewWindow(p, nullptr);
  // The button under the mouse belongs to this window.
  ClearHoveredViewButton(p, false);
  // So do the open editors; they go without applying (the project may be
  // on its way out).
  CloseTrackValueEditor(this, -1);
  CloseTimeFieldEditor(this, kTimeEditCancel);
  CView::OnDestroy();
}

void CVel4View::OnInitialUpdate() {
  ProjektInfo* p = Projekt();
  if (p != nullptr) {
    Views()[p] = this;
    SetProjectViewWindow(p, m_hWnd);
  }
  CView::OnInitialUpdate();
}

void CVel4View::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (Projekt() != nullptr) RunLayout();
}

BOOL CVel4View::OnEraseBkgnd(CDC*) {
  // Every area is painted whole by the drawing: nothing to erase.
  if (Projekt() != nullptr) RunLayout();
  return TRUE;
}

void CVel4View::OnDraw(CDC* dc) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || dc == nullptr || !IsOpenProject(p)) return;
  if (std::strcmp(p->pi_Name, "Undo") == 0) ShowProjektWindow(p, SW_MINIMIZE);
  RunLayout();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Texts drawn without a font of their own are in the user's view font.
  const HGDIOBJ oldFont = ::SelectObject(dc->GetSafeHdc(), GetViewFont(0));
  PaintArrangement(p, dc->GetSafeHdc(), layout_, client);
  ::SelectObject(dc->GetSafeHdc(), oldFont);
  UpdateProjectCaption(p);
}

LRESULT CVel4View::OnCloseValueEditor(WPARAM wParam, LPARAM lParam) {
  // A close posted by an editor that is gone already changes nothing.
  if (static_cast<unsigned>(lParam) == CurrentValueEditorSerial(this)) CloseTrackValueEditor(this, static_cast<int>(wParam));
  return 0;
}

LRESULT CVel4View::OnCloseTimeEditor(WPARAM wParam, LPARAM lParam) {
  if (static_cast<unsigned>(lParam) == CurrentTimeEditorSerial(this)) CloseTimeFieldEditor(this, static_cast<int>(wParam));
  return 0;
}

LRESULT CVel4View::OnAssistantAction(WPARAM wParam, LPARAM lParam) {
  return RunAssistantAction(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
}

namespace {

// The point as the gestures take it: time runs along x in either layout.
CPoint GesturePoint(const ProjektInfo* p, CPoint point) {
  return (ProjectViewOptions(p) & 0x80) != 0 ? CPoint(point.y, point.x) : point;
}

}  // namespace

void CVel4View::OnMouseMove(UINT flags, CPoint point) {
  ProjektInfo* p = Projekt();
  if (p == nullptr) return;
  if (headerDrag_) {
    if (IsSliderDragRunning()) {
      (void)SliderDrag(p, point.x, point.y, flags);
    } else {
      MouseMoveInProjekt(p, point.x, point.y, 0, flags, 1, 1);
    }
    return;
  }
  if (!gesture_) {
    TrackViewButtonHover(p, point.x, point.y);
    if ((flags & (MK_LBUTTON | MK_RBUTTON)) == 0) (void)UpdateViewToolTip(p, point.x, point.y);
    return;
  }
  if ((flags & MK_SHIFT) != 0) shiftSeen_ = 1;
  int heldLong = 1, movedFar = 1;
  if (clickPending_ != 0 && (ProjectViewOptions(p) & kViewDragStartTest) != 0) {
    const int threshold = p->pi_ViewOptionSet == 1 ? Settings().MoveThresholdMillis2 : Settings().MoveThresholdMillis1;
    heldLong = GestureClockMs() - clickTime_ >= static_cast<uint32_t>(threshold) ? 1 : 0;
    if (heldLong != 0) clickPending_ = 0;
    movedFar = std::abs(point.x - clickX_) > 30 ||
                       (GetMouseDragState().md_RangeMapping == nullptr && std::abs(point.y - clickY_) > 30)
                   ? 1
                   : 0;
    if (movedFar != 0) clickPending_ = 0;
  }
  // A range dragged out of its window: the moves belong to the window under
  // the pointer (none over the frame's workspace).
  if ((RuntimeFlags.load() & kRuntimeRangeDragOut) != 0) {
    POINT screen{point.x, point.y}, at{};
    ::ClientToScreen(m_hWnd, &screen);
    ProjektInfo* under = ProjectUnderScreenPoint(screen, &at);
    MouseMoveInProjekt(under, at.x, at.y, shiftSeen_, flags, heldLong, movedFar);
    return;
  }
  const CPoint g = GesturePoint(p, point);
  MouseMoveInProjekt(p, g.x, g.y, shiftSeen_, flags, heldLong, movedFar);
}

void CVel4View::OnLButtonDown(UINT flags, CPoint point) {
  ProjektInfo* p = Projekt();
  if (p == nullptr) return;
  // A press elsewhere ends the pick; a press on a marker makes it again.
  ClearMarkerDeleteRequest();
  CloseEditorsForPress(point, true);
  NoteTimeFieldPress(p, point.x, point.y);
  // The window's own controls (a header's switches) act on the press.
  if (ClickViewControls(p, point.x, point.y, flags) != 0) {
    // A slider, a value field or a track taken by its header follows the
    // mouse until the release.
    if (IsSliderDragRunning() || GetTrackDragSource(p) >= 0) {
      headerDrag_ = true;
      SetCapture();
    } else if (IsScrollRepeatRunning()) {
      // A held scroll arrow repeats until the release, wherever it comes.
      SetCapture();
    }
    return;
  }
  BeginGesture(flags, point);
}

void CVel4View::CloseEditorsForPress(CPoint point, bool left) {
  CloseTrackValueEditor(this, 1);
  // A second click on the edited time field (the double click) closes it
  // with its value.
  const ViewButton* edited = GetEditedTimeField(this);
  if (!left || edited == nullptr || !HitViewButton(edited, point.x, point.y)) CloseTimeFieldEditor(this, TimeEditCommitMode());
}

void CVel4View::BeginGesture(UINT flags, CPoint point) {
  ProjektInfo* p = Projekt();
  SetViewMouseButtonDown(1);
  clickPending_ = 1;
  clickTime_ = GestureClockMs();
  clickX_ = point.x;
  clickY_ = point.y;
  shiftSeen_ = 0;
  gesture_ = true;
  const CPoint g = GesturePoint(p, point);
  if ((ProjectViewOptions(p) & kViewNoAutoScroll) == 0) {
    ArmAutoScroll(p, FindPaneMappingAt(p, g.x, g.y, nullptr, nullptr), 1,
                  ((flags & MK_SHIFT) != 0 ? 1 : 0) | ((flags & MK_CONTROL) != 0 ? 2 : 0));
  }
  SetCapture();
  (void)MouseDownInProjekt(p, g.x, g.y, flags);
  clickTime_ = GestureClockMs();
}

void CVel4View::EndGesture(UINT flags, CPoint point) {
  ProjektInfo* p = Projekt();
  gesture_ = false;
  SetViewMouseButtonDown(0);
  StopScrollRepeat();
  (void)ArmAutoScroll(nullptr, nullptr, 0, 0);
  const int64_t changesBefore = p->pi_Modified;
  const CPoint g = GesturePoint(p, point);
  if ((RuntimeFlags.load() & kRuntimeRangeDragOut) != 0) {
    POINT screen{point.x, point.y}, at{};
    ::ClientToScreen(m_hWnd, &screen);
    ProjektInfo* under = ProjectUnderScreenPoint(screen, &at);
    MouseUpInProjekt(under, at.x, at.y, flags);
  } else {
    MouseUpInProjekt(p, g.x, g.y, flags);
  }
  // The time fields show the range the gesture left.
  DrawTimeFields(p, -1, nullptr);
  if (changesBefore == 0 && p->pi_Modified != 0) UpdateProjectCaption(p);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  ClearTrackDragSource();
  if (IsTemporaryModeRestorePending()) EndTemporaryKeyModes();
}

void CVel4View::OnLButtonDblClk(UINT flags, CPoint point) {
  ProjektInfo* p = Projekt();
  if (p == nullptr) return;
  // A quick second click on a pane button is a click of its own: the
  // controls' double click takes it.
  if (DoubleClickViewControls(p, point.x, point.y) != 0) return;
  if ((GetMouseMode(p) & kModeZoom) != 0) {
    const CPoint g = GesturePoint(p, point);
    ZoomModeClick(p, g.x, g.y, flags, 1);
    return;
  }
  const CPoint g = GesturePoint(p, point);
  DoubleClickInProjekt(p, g.x, g.y, 0);
  EndTemporaryKeyModes();
}

void CVel4View::OnRButtonDown(UINT flags, CPoint point) {
  ProjektInfo* p = Projekt();
  if (p == nullptr) return;
  CloseEditorsForPress(point, false);
  clickPending_ = 1;
  clickTime_ = GestureClockMs();
  clickX_ = point.x;
  clickY_ = point.y;
  SetCapture();
  const CPoint g = GesturePoint(p, point);
  if ((GetMouseMode(p) & kModeZoom) != 0) {
    ZoomModeClick(p, g.x, g.y, flags, 0);
    return;
  }
  if (IsTransposed(p)) return;
  // The older right-key scheme edits with the right button on an
  // arrangement's lanes and bars; everywhere else, on a wave project, and
  // in any other mouse mode the button opens the menu of the area under it.
  if (IsRightKeyScheme()) {
    const bool onLanes = FindPaneMappingAt(p, g.x, g.y, nullptr, nullptr) != nullptr || SectionBarAt(p, g.x, g.y) >= 0;
    if (p->pi_Kind == kProjektWave || GetMouseMode(p) != 0 || !onLanes) {
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      (void)ShowAreaPopup(p, POINT{point.x, point.y}, nullptr, TPM_RIGHTBUTTON);
    } else {
      RightDownInProjekt(p, g.x, g.y, flags, 0);
      gesture_ = GetMouseDragState().md_BarArmed != 0;
    }
    clickTime_ = GestureClockMs();
    return;
  }
  // A header's record switch, record device or input switch: the record
  // popup of its track.
  if (HeaderRecordButtonAt(p, point.x, point.y, nullptr) >= 0) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    (void)OpenHeaderRecordPopup(p, point.x, point.y);
    clickTime_ = GestureClockMs();
    return;
  }
  // The grid's and the marker bar's buttons, a pane's zoom and menu
  // buttons: their menus.
  if (OpenButtonMenuAt(p, point.x, point.y)) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    clickTime_ = GestureClockMs();
    return;
  }
  // A ruler strip: the marker menu of its pane; its lower half, where the
  // punch markers stand, the grid's menu.
  if (const int strip = RulerStripAt(p, point.x, point.y); strip > 0) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (PunchStripAt(p, point.x, point.y) > 0) {
      (void)ShowAreaPopup(p, POINT{point.x, point.y}, kGridMenu, TPM_RIGHTBUTTON);
    } else {
      (void)ShowLocatorPopup(p, POINT{point.x, point.y}, strip - 1);
    }
    clickTime_ = GestureClockMs();
    return;
  }
  // A time field: its menu (the field and pane stay for its commands).
  if (TimeFieldButtonAt(p, point.x, point.y, nullptr, nullptr, nullptr) != 0) {
    POINT at{point.x, point.y};
    ::ClientToScreen(m_hWnd, &at);
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    (void)ShowPopupMenu(kTimeFieldMenu, at.x, at.y, TPM_RIGHTBUTTON, nullptr);
    return;
  }
  if (FindPaneMappingAt(p, g.x, g.y, nullptr, nullptr) != nullptr || SectionBarAt(p, g.x, g.y) >= 0) {
    RightDownInProjekt(p, g.x, g.y, flags, 0);
    // A bar's edge taken by the right button follows the moves.
    gesture_ = GetMouseDragState().md_BarArmed != 0;
  }
  clickTime_ = GestureClockMs();
}

void CVel4View::OnRButtonDblClk(UINT flags, CPoint point) {
  ProjektInfo* p = Projekt();
  // On a header's record button the input device moves on.
  if (p != nullptr && CycleTrackRecordDevice(p, point.x, point.y)) return;
  CView::OnRButtonDblClk(flags, point);
}

void CVel4View::OnRButtonUp(UINT flags, CPoint point) {
  ProjektInfo* p = Projekt();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (p == nullptr) return;
  const CPoint g = GesturePoint(p, point);
  gesture_ = false;
  // The right-key scheme's press opened its menu or began the edit: the
  // release only ends that edit, and opens no menu of its own.
  if (IsRightKeyScheme()) {
    if (GetMouseMode(p) == 0) RightUpInProjekt(p, g.x, g.y, flags | MK_RBUTTON);
    return;
  }
  // The snapshot buttons open their menu on the release.
  if (p->pi_Kind == kProjektVirtual && ClickSnapshotButtons(p, point.x, point.y, (flags | MK_RBUTTON) & ~MK_LBUTTON) != 0) {
    return;
  }
  RightUpInProjekt(p, g.x, g.y, flags | MK_RBUTTON);
  if (OpenTrackTypePopupAt(p, point.x, point.y)) return;
  OpenLanePopupAt(p, point, g);
}

void CVel4View::OpenLanePopupAt(ProjektInfo* p, CPoint point, CPoint g) {
  // A right drag (an object, a bar, a wave dragged out) ends without a menu.
  if (std::abs(point.x - clickX_) > 4 || std::abs(point.y - clickY_) > 4) return;
  if (HeaderSwitchAt(p, point.x, point.y, nullptr, nullptr) >= 0 || TrackHeaderAt(p, point.x, point.y) >= 0) return;
  int track = -1;
  if (FindPaneMappingAt(p, g.x, g.y, nullptr, &track) == nullptr) {
    // Away from the lanes only the window's free area has a menu.
    if (SectionBarAt(p, g.x, g.y) < 0 && RulerStripAt(p, point.x, point.y) <= 0) (void)ShowProjectPopup(p, POINT{g.x, g.y});
    return;
  }
  if ((GetMouseMode(p) & kModeZoom) != 0) return;
  (void)SelectCurrentTrack(p, track, 0, 0);
  PlayListEntry* selected = p->pi_Kind == kProjektVirtual
                                ? FindFirstSelectedObjectOnTrack(0, GetTrackByIndex(p, track))
                                : nullptr;
  if (selected != nullptr) {
    (void)ShowObjectPopup(p, POINT{g.x, g.y}, selected);
  } else {
    (void)ShowTrackPopup(p, POINT{g.x, g.y});
  }
}

void CVel4View::OnMButtonDown(UINT, CPoint point) {
  CloseEditorsForPress(point, false);
  const int mods = (::GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (::GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                   (::GetKeyState(VK_MENU) < 0 ? 4 : 0);
  ViewMiddleButton(Projekt(), mods);
}

BOOL CVel4View::OnMouseWheel(UINT flags, short delta, CPoint) {
  const int mods = ((flags & MK_SHIFT) != 0 ? 1 : 0) | ((flags & MK_CONTROL) != 0 ? 2 : 0) |
                   (::GetKeyState(VK_MENU) < 0 ? 4 : 0);
  ViewWheel(Projekt(), delta, mods, GestureClockMs());
  return TRUE;
}

void CVel4View::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (DoKeyDown(Projekt(), static_cast<int>(key), static_cast<int>(repeat), flags) == 0) Default();
}

// F10 comes as a system key, the menu bar's: without Alt it is the view's
// key of the stored range F10 (Shift+F10 stores it), as F1 to F9 are.
void CVel4View::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key == VK_F10 && ::GetKeyState(VK_MENU) >= 0 &&
      DoKeyDown(Projekt(), static_cast<int>(key), static_cast<int>(repeat), flags) != 0) {
    return;
  }
  Default();
}

void CVel4View::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (DoKeyUp(Projekt(), static_cast<int>(key), static_cast<int>(repeat), flags) == 0) Default();
}

BOOL CVel4View::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  ProjektInfo* p = Projekt();
  if (hitTest != HTCLIENT || p == nullptr || !IsOpenProject(p) || (ProjectViewOptions(p) & kViewCursorShapes) == 0) {
    return CView::OnSetCursor(wnd, hitTest, message);
  }
  POINT at{};
  ::GetCursorPos(&at);
  ::ScreenToClient(m_hWnd, &at);
  const CPoint g = GesturePoint(p, CPoint(at.x, at.y));
  const int id = ViewCursorAt(p, g.x, g.y);
  if (id == kCursorKeep) return TRUE;
  ::SetCursor(ViewCursorHandle(id));
  return TRUE;
}

void CVel4View::OnCaptureChanged(CWnd* wnd) {
  StopScrollRepeat();
  ClearTrackDragSource();
  ClearHoveredViewButton(Projekt(), true);
  SetViewMouseButtonDown(0);
  if (headerDrag_ && wnd != this) {
    headerDrag_ = false;
    (void)EndSliderDrag(Projekt());
  }
  if (gesture_ && wnd != this) {
    gesture_ = false;
    (void)ArmAutoScroll(nullptr, nullptr, 0, 0);
    MouseCaptureLostInProjekt(Projekt());
  }
  CView::OnCaptureChanged(wnd);
}

void CVel4View::OnRangeOverAll() {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  // An arrangement steps its range's tracks; a wave takes the whole project.
  if (p->pi_Kind == kProjektVirtual) {
    SelectAllTracksOfRange(p);
  } else {
    MoveRangeRight(p, 7, 0, 0);
  }
}

void CVel4View::OnLButtonUp(UINT flags, CPoint point) {
  ProjektInfo* p = Projekt();
  // A scroll arrow held down stops with any release.
  if (IsScrollRepeatRunning() && !gesture_) {
    StopScrollRepeat();
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  }
  if (p != nullptr && headerDrag_) {
    EndHeaderDrag(point);
    return;
  }
  if (p != nullptr && gesture_) EndGesture(flags, point);
}

void CVel4View::EndHeaderDrag(CPoint point) {
  ProjektInfo* p = Projekt();
  headerDrag_ = false;
  // Read before the capture goes: losing it forgets the dragged track.
  const int from = GetTrackDragSource(p);
  const bool slider = IsSliderDragRunning();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (slider) {
    (void)EndSliderDrag(p);
  } else if (from >= 0) {
    const int to = TrackIndexAt(p, point.x, point.y);
    if (to >= 0 && to != from) (void)MoveTrack(p, from, to, 1);
  }
  ClearTrackDragSource();
  GetMouseDragState().md_HeaderHit = 0;
}

void CVel4View::Activate(bool full) {
  ProjektInfo* p = Projekt();
  if (!IsOpenProject(p)) return;
  ProjektInfo* previous = GetActiveProject();
  ProjektInfo* playing = GetPlaybackProject();
  if (playing != nullptr && playing != p && !IsMakingUnseenProjectWindow()) (void)StopPlayback(kStopOtherProject);
  // The window left behind keeps no tip standing over the new one.
  if (full && previous != nullptr && previous != p && IsOpenProject(previous)) {
    if (CToolTip* tip = GetViewToolTip(previous)) tip->Cancel();
  }
  SetActiveProject(p);
  if (!full) return;
  // The mixer and the effect section follow the arrangement in front. A
  // focus changes nothing, so it takes no undo step (one taken while the
  // section shows the same project without a chain would cut off Redo).
  if (p->pi_Kind == kProjektVirtual) {
    SelectProjectMixState(p);
    ShowAudioFXPage(p, nullptr, 0, 0, -1);
  }
  // After the mixer took it: the caption describes the arrangement the
  // mixer shows, which is now this one, not the window left behind.
  if (GetParentFrame() != nullptr) UpdateProjectCaption(p);
  NotifyPositionChanged(p, 0, 0, 10);
  NotifyProjektActivated(p, 17);
}

void CVel4View::OnKillFocus(CWnd* next) {
  // The focus going to another window takes the editors' text; going into
  // one of them is the editor at work.
  const HWND to = next != nullptr ? next->m_hWnd : nullptr;
  if (to == nullptr || to != GetValueEditorWindow(this)) CloseTrackValueEditor(this, 1);
  if (to == nullptr || to != GetTimeEditorWindow(this)) CloseTimeFieldEditor(this, TimeEditCommitMode());
  CView::OnKillFocus(next);
}

void CVel4View::OnSetFocus(CWnd* old) {
  CView::OnSetFocus(old);
  Activate(true);
}

int CVel4View::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) {
  clickPending_ = 1;
  Activate(false);
  return CView::OnMouseActivate(desktop, hitTest, message);
}

LRESULT CVel4View::OnRepaintTracks(WPARAM wParam, LPARAM) {
  ProjektInfo* p = Projekt();
  if (p == nullptr) return 0;
  if ((wParam & 1) != 0) {
    RefreshProjectWindow(p, 2);
  } else if (p->pi_Kind == kProjektWave) {
    p->pi_Flags &= ~kPiOverviewInvalid;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }
  return 0;
}

LRESULT CVel4View::OnSelectTrackMessage(WPARAM wParam, LPARAM) {
  ProjektInfo* p = Projekt();
  const int index = static_cast<int>(wParam);
  if (p != nullptr && index != p->pi_CurrentTrack && index >= 0 && index < TrackCount(p)) {
    (void)SelectCurrentTrack(p, index, -1, 1);
  }
  return 1;
}

void CVel4View::OnSectionCommand(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  switch (id) {
    case kCmdSectionToStart: SectionToStart(p); break;
    case kCmdSectionPageLeft: SectionPageLeft(p); break;
    case kCmdSectionHalfLeft: SectionHalfPageLeft(p); break;
    case kCmdOneSamplePerPixel: ZoomOneSamplePerPixel(p); break;
    case kCmdZoomIn: ZoomIn(p, 0); break;
    case kCmdRangeAsSection: RangeAsSection(p); break;
    case kCmdZoomOut: ZoomOut(p, 0); break;
    case kCmdShowWhole: ShowWholeProject(p, true, true); break;
    case kCmdSectionHalfRight: SectionHalfPageRight(p); break;
    case kCmdSectionPageRight: SectionPageRight(p); break;
    case kCmdSectionToEnd: SectionToEnd(p); break;
    case kCmdScrollStepLeft: ScrollStepLeft(p); break;
    case kCmdScrollStepRight: ScrollStepRight(p); break;
    default: break;
  }
}

void CVel4View::OnVerticalCommand(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  switch (id) {
    case kCmdValuesToTop: ValuesToTop(p); break;
    case kCmdValuesPageUp: ScrollValuesPageUp(p, 0); break;
    case kCmdValuesHalfUp: ScrollValuesHalfUp(p); break;
    case kCmdOnePixelPerValue: ZoomOnePixelPerValue(p); break;
    case kCmdZoomInVertical: ZoomInVertical(p); break;
    case kCmdRangeAsVerticalSection: RangeAsVerticalSection(p); break;
    case kCmdTwoTracks:
      if (p->pi_VisibleEndChannels[0] == 1) {
        ZoomOutVertical(p);
      } else {
        ZoomInVertical(p);
      }
      DrawWindowButtons(p, nullptr);
      break;
    case kCmdShowAllVertically: ShowAllVertically(p); break;
    case kCmdValuesHalfDown: ScrollValuesHalfDown(p); break;
    case kCmdValuesPageDown: ScrollValuesPageDown(p, 0); break;
    case kCmdValuesToBottom: ValuesToBottom(p); break;
    case kCmdZoomInWaveShape: ZoomInWaveShape(p); break;
    case kCmdZoomOutWaveShape: ZoomOutWaveShape(p); break;
    case kCmdZoomValuesDefault: ZoomValuesDefault(p, true); break;
    default: break;
  }
}

void CVel4View::SplitIntoPanes(int (*split)(ProjektInfo*, int)) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p) || (p->pi_Flags & kPiPanesHeld) != 0) return;
  // The split shows the whole project above, the range's two ends below.
  p->pi_Displays = 3;
  RunLayout();
  (void)split(p, 0);
}

void CVel4View::OnSplitRange() { SplitIntoPanes(&SplitRange); }
void CVel4View::OnSplitRangeForVideo() { SplitIntoPanes(&SplitRangeForVideo); }

void CVel4View::OnPaneCountCommand(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  const int asked = static_cast<int>(id - kCmdOnePane) + 1;
  const int now = std::clamp(p->pi_Displays, 1, 3);
  // The command of the count shown goes back to one pane.
  const int target = asked == now ? 1 : asked;
  if (target == 1) {
    if (now == 1 || (p->pi_Flags & kPiPanesHeld) != 0) return;
    p->pi_ActiveDisplay = 0;
  } else if (now == 1) {
    // A new pane starts on the view of the pane above it.
    for (int to = 1; to < target; ++to) CopyPaneView(p, 0, to);
  } else if (target == 3) {
    CopyPaneView(p, 1, 2);
  } else if (p->pi_ActiveDisplay == 2) {
    p->pi_ActiveDisplay = 0;
  }
  p->pi_Displays = target;
  RunLayout();
  RefreshProjectWindow(p, 0);
}

void CVel4View::OnJumpCommand(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  const bool always = id >= kCmdExtendObjectEdgeLeft;
  const UINT k = always ? id - kCmdExtendObjectEdgeLeft : id - kCmdObjectEdgeLeft;
  const bool extend = always || ::GetKeyState(VK_SHIFT) < 0;
  const bool left = k % 2 == 0;
  if (k < 2) {
    left ? JumpToObjectEdgeLeft(p, extend) : JumpToObjectEdgeRight(p, extend);
  } else {
    left ? JumpToMarkerLeft(p, extend) : JumpToMarkerRight(p, extend);
  }
}

void CVel4View::OnRangeToProjectEdge(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  // A project that lets its range move while recording leaves these keys
  // to the main frame's own commands.
  if ((p->pi_Flags & 0x100000) != 0) {
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr) {
      ::PostMessage(app->m_pMainWnd->GetSafeHwnd(), WM_COMMAND, id == kCmdRangeToStart ? 33649 : 33650, 0);
    }
    return;
  }
  if (id == kCmdRangeToStart) {
    MoveRangeLeft(p, 4, 0, 0);
  } else {
    MoveRangeRight(p, 4, 0, 0);
  }
}

void CVel4View::OnSetMarkerCommand(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  const int n = id == kCmdSetNextMarker            ? -1
                : id == kCmdSetNamedMarker         ? -2
                : id == kCmdSetNumberedNamedMarker ? -3
                                                   : static_cast<int>(id - kCmdSetMarker1) + 1;
  (void)SetMarker(p, n, true, false, -1, true);
}

void CVel4View::OnStoreRangeCommand(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  (void)StoreRange(p, id == kCmdStoreRangeOther ? kStoreRangeAskName : static_cast<int>(id - kCmdStoreRangeF1) + 1);
}

void CVel4View::OnGoToStoredRangeCommand(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  (void)GoToStoredRange(p, static_cast<int>(id - kCmdGoToStoredRangeF2) + 2);
}

void CVel4View::OnSnapshotCommand(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  // Four track-state stores, four view stores, then the same restores.
  const int k = static_cast<int>(id - kCmdStoreTrackSnapshot1);
  const int slot = k % 4;
  const int mode = k < 8 ? 1 : 0;
  if ((k / 4) % 2 == 0) {
    TrackSnapshotCommand(p, slot, mode);
  } else {
    ViewSnapshotCommand(p, slot, mode);
  }
}

BOOL CVel4View::OnSnapshotMenuCommand(UINT id) {
  // Load, save and delete of the snapshot menu's slot; after another
  // popup (the numbered markers') the document takes them.
  const int kind = PopupCommandKind();
  if (kind != kPopupKindTrackSnapshot && kind != kPopupKindViewSnapshot) return FALSE;
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return TRUE;
  const int mode = id == kCmdSnapshotMenuLoad ? 0 : id == kCmdSnapshotMenuSave ? 1 : -1;
  if (kind == kPopupKindViewSnapshot) {
    ViewSnapshotCommand(p, PopupCommandArgument(), mode);
  } else {
    TrackSnapshotCommand(p, PopupCommandArgument(), mode);
  }
  return TRUE;
}

void CVel4View::OnLoadCommand(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  if (id == kCmdLoadRamWaveProject) {
    (void)LoadRamWaveProjektCommand(p);
  } else if (id == kCmdLoadHdWaveProject) {
    (void)OpenHDWaveProjektCommand(p);
  } else {
    (void)ImportSampleCommand(p);
  }
}

void CVel4View::OnMarkersAtRecordPosition() {
  SetSettingsFlagBits(5, kFlags5MarkersAtRecordPosition, !SettingsFlag(5, kFlags5MarkersAtRecordPosition));
}

void CVel4View::OnDeleteAllMarkers() { (void)DeleteAllMarkers(Projekt()); }

void CVel4View::OnUpdateDeleteAllMarkers(CCmdUI* ui) {
  const ProjektInfo* p = Projekt();
  ui->Enable(p != nullptr && p->pi_MarkerCount[0] + p->pi_MarkerCount[1] > 0);
}

void CVel4View::OnDeleteMarker() { (void)DeleteCurrentMarker(Projekt()); }

void CVel4View::OnUpdateDeleteMarker(CCmdUI* ui) { ui->Enable(MarkerToDelete(Projekt(), nullptr) != nullptr); }

void CVel4View::OnDeleteMarkersInRange() { (void)DeleteMarkersInsideRange(Projekt()); }

void CVel4View::OnUpdateDeleteMarkersInRange(CCmdUI* ui) { ui->Enable(CanDeleteMarkersInRange(Projekt())); }

void CVel4View::OnRangeDialogCommand(UINT id) {
  ProjektInfo* p = Projekt();
  if (p == nullptr || !IsOpenProject(p)) return;
  if (id == kCmdRangeEditor) EditRangeNumerically(p);
  else if (id == kCmdMarkerManager) (void)ToggleMarkerManager(p, nullptr, nullptr, 0, nullptr);
  else RunRangeManager(p);
}

void CVel4View::OnNudgeRangeBorder(UINT id) {
  NudgeRangeBorder(Projekt(), static_cast<int>(id - kCmdNudgeRangeStartLeft));
}

CVel4View* GetProjectView(const ProjektInfo* project) {
  const auto it = Views().find(project);
  return it == Views().end() ? nullptr : it->second;
}

std::vector<CVel4View*> AllProjectViews() {
  std::vector<CVel4View*> views;
  for (const auto& [project, view] : Views()) {
    if (std::find(views.begin(), views.end(), view) == views.end()) views.push_back(view);
  }
  return views;
}

CVel4View* ShowProjectInWindow(ProjektInfo* project) {
  if (project == nullptr) return nullptr;
  if (project->pi_Window == nullptr) OpenProjectWindow(project);
  CVel4View* view = GetProjectView(project);
  if (view == nullptr) return nullptr;
  // A loaded project's window starts minimised (or hidden); the user asked
  // to see this one.
  if (auto* frame = static_cast<CWnd*>(project->pi_Window); frame != nullptr && frame->m_hWnd != nullptr) {
    if (::IsIconic(frame->m_hWnd) || !::IsWindowVisible(frame->m_hWnd)) frame->ShowWindow(SW_RESTORE);
    ActivateProjektWindow(project, 0);
  }
  return view;
}

BOOL RequireWaveProject(ProjektInfo* project, int allowWaveView) {
  if (project != nullptr && project->pi_Kind == kProjektWave) return TRUE;
  if (project != nullptr && allowWaveView != 0 && (project->pi_Flags & kPiWaveView) != 0) return TRUE;
  (void)ShowMessageId(kMsgOnlyWaveProjects, MB_ICONINFORMATION);
  return FALSE;
}

BOOL RequireVirtualProject(ProjektInfo* project) {
  if (project != nullptr && project->pi_Kind == kProjektVirtual) return TRUE;
  (void)ShowMessageId(kMsgOnlyVirtualProjects, MB_ICONINFORMATION);
  return FALSE;
}

int GetCurrentTrack(const ProjektInfo* project) {
  if (project == nullptr) return 0;
  const int i = project->pi_CurrentTrack;
  return i >= 0 && i < TrackCount(project) ? i : 0;
}

int SelectCurrentTrack(ProjektInfo* project, int index, int, uint32_t) {
  if (project == nullptr || index == kCurrentTrackCode || index < 0 || index >= TrackCount(project) ||
      index == project->pi_CurrentTrack) {
    return index;
  }
  project->pi_CurrentTrack = index;
  return index;
}

}  // namespace rx
