#pragma once
// The window of one open project: it lays the window out and draws it at
// every paint, activates its project when it gets the focus (stopping the
// playback of another project), answers the zoom and scroll commands and
// the private messages 1140 and 1172. Almost all state lives in the
// project's record. User-interface thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/records.h"
#include "platform/ui/win/docview.h"
#include "shell/view/project_window.h"

class CEdit;

namespace rx {

inline constexpr UINT kMsgRepaintTracks = 1140;
inline constexpr UINT kMsgSelectTrack = 1172;
inline constexpr int kCurrentTrackCode = 0x10000;
inline constexpr int kMsgOnlyWaveProjects = 21254;
inline constexpr int kMsgOnlyVirtualProjects = 21255;

// The zoom and scroll commands the view answers before its document.
inline constexpr UINT kCmdSectionToStart = 32768;
inline constexpr UINT kCmdSectionPageLeft = 32769;
inline constexpr UINT kCmdSectionHalfLeft = 32770;
inline constexpr UINT kCmdOneSamplePerPixel = 32771;
inline constexpr UINT kCmdZoomIn = 32772;
inline constexpr UINT kCmdRangeAsSection = 32773;
inline constexpr UINT kCmdZoomOut = 32774;
inline constexpr UINT kCmdShowWhole = 32775;
inline constexpr UINT kCmdSectionHalfRight = 32776;
inline constexpr UINT kCmdSectionPageRight = 32777;
inline constexpr UINT kCmdSectionToEnd = 32778;
inline constexpr UINT kCmdScrollStepLeft = 32784;
inline constexpr UINT kCmdScrollStepRight = 32785;
// One, two or three panes; the command of the count shown goes back to one.
inline constexpr UINT kCmdOnePane = 32787;
inline constexpr UINT kCmdThreePanes = 32789;
inline constexpr UINT kCmdValuesToTop = 32790;
inline constexpr UINT kCmdValuesPageUp = 32791;
inline constexpr UINT kCmdValuesHalfUp = 32792;
inline constexpr UINT kCmdOnePixelPerValue = 32793;
inline constexpr UINT kCmdZoomInVertical = 32794;
inline constexpr UINT kCmdRangeAsVerticalSection = 32795;
// "2 Tracks": out when the upper pane shows one track, else in.
inline constexpr UINT kCmdTwoTracks = 32796;
inline constexpr UINT kCmdStereoDisplay = 32947;
inline constexpr UINT kCmdShowAllVertically = 32797;
inline constexpr UINT kCmdValuesHalfDown = 32798;
inline constexpr UINT kCmdValuesPageDown = 32799;
inline constexpr UINT kCmdValuesToBottom = 32800;
inline constexpr UINT kCmdZoomInWaveShape = 33181;
inline constexpr UINT kCmdZoomOutWaveShape = 33182;
inline constexpr UINT kCmdZoomValuesDefault = 33866;
// Jumps to object edges and markers: with Shift the range's end moves,
// the second set always moves it.
inline constexpr UINT kCmdObjectEdgeLeft = 32976;
inline constexpr UINT kCmdObjectEdgeRight = 32977;
inline constexpr UINT kCmdMarkerLeft = 32978;
inline constexpr UINT kCmdMarkerRight = 32979;
inline constexpr UINT kCmdExtendObjectEdgeLeft = 33805;
inline constexpr UINT kCmdExtendMarkerRight = 33808;

// Markers 1..10 (Shift+1..Shift+0), the next free number (Alt+M) and the
// switch that puts markers set while recording at the record position.
inline constexpr UINT kCmdSetMarker1 = 32843;
inline constexpr UINT kCmdSetMarker10 = 32852;
inline constexpr UINT kCmdSetNextMarker = 33562;
// A marker named through a dialog; one numbered and named.
inline constexpr UINT kCmdSetNamedMarker = 32842;
inline constexpr UINT kCmdSetNumberedNamedMarker = 5009;
inline constexpr UINT kCmdMarkersAtRecordPosition = 33966;
// The range stored as F1..F10 (Shift+F1..Shift+F10) or under a name asked
// for (Shift+F11); F2..F10 bring stored ranges back (F1's is the
// document's).
inline constexpr UINT kCmdStoreRangeF1 = 32820;
inline constexpr UINT kCmdStoreRangeOther = 32830;
inline constexpr UINT kCmdGoToStoredRangeF2 = 32832;
inline constexpr UINT kCmdGoToStoredRangeF10 = 32840;
// Every marker goes, after the question (Ctrl+Del).
inline constexpr UINT kCmdDeleteAllMarkers = 33585;
// The marker picked in a ruler, else the one at the cursor; the markers
// inside the marked range.
inline constexpr UINT kCmdDeleteMarker = 33573;
inline constexpr UINT kCmdDeleteMarkersInRange = 39771;
// Track-state and view snapshots 1..4: stored (33611.., 33615..) and
// restored (33619.., 33623.., the snapshot buttons' commands).
inline constexpr UINT kCmdStoreTrackSnapshot1 = 33611;
inline constexpr UINT kCmdRestoreViewSnapshot4 = 33626;
// The snapshot menu's load, save and delete of its slot.
inline constexpr UINT kCmdSnapshotMenuLoad = 39710, kCmdSnapshotMenuSave = 39711, kCmdSnapshotMenuDelete = 39712;

class CSmpteEdit;

// The in-place editors a view owns. Each exists only while it is open and
// goes with its view; the serial tells a close posted by an earlier editor
// apart from the open one.
struct ViewTimeEditor {
  std::unique_ptr<CSmpteEdit> edit;
  int field = -1;
  int pane = -1;
  int kind = -1;
  unsigned serial = 0;
};
struct ViewValueEditor {
  std::unique_ptr<CEdit> edit;
  SampleInfo* track = nullptr;
  int kind = -1;
  int32_t before = 0;
  unsigned serial = 0;
};

class CVel4View : public CView {
  DECLARE_DYNCREATE(CVel4View)
 public:
  CVel4View();
  ~CVel4View() override;

  // The project shown: the document's, or the one given here (a view made
  // without a document).
  [[nodiscard]] ProjektInfo* Projekt() const;
  void SetProjekt(ProjektInfo* project);
  [[nodiscard]] const PaneLayout& Layout() const { return layout_; }
  // Runs the layout pass over the current client area.
  void RunLayout();
  // Whether the cursor last went to a marker picked from the project's
  // marker list (set by that command, cleared by whoever takes note).
  [[nodiscard]] bool MarkerJumped() const { return markerJumped_; }
  void SetMarkerJumped(bool on) { markerJumped_ = on; }
  // The open in-place editors of this window (their edit null when none).
  [[nodiscard]] ViewTimeEditor& TimeEditor() { return timeEditor_; }
  [[nodiscard]] const ViewTimeEditor& TimeEditor() const { return timeEditor_; }
  [[nodiscard]] ViewValueEditor& ValueEditor() { return valueEditor_; }
  [[nodiscard]] const ViewValueEditor& ValueEditor() const { return valueEditor_; }

  void OnDraw(CDC* dc) override;
  void OnInitialUpdate() override;

 protected:
  int OnCreate(CREATESTRUCT* cs);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
  void OnDropFiles(HDROP drop);
  void OnStereoDisplay();
  void OnUpdateStereoDisplay(CCmdUI* ui);
  void OnDeleteAllMarkers();
  void OnUpdateDeleteAllMarkers(CCmdUI* ui);
  void OnDeleteMarker();
  void OnUpdateDeleteMarker(CCmdUI* ui);
  void OnDeleteMarkersInRange();
  void OnUpdateDeleteMarkersInRange(CCmdUI* ui);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonDblClk(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  // The menu of a right click that stayed put: the project's away from
  // the lanes, the object's on a track holding the selected object, else
  // the track's. `g` is the point as the gestures see it.
  void OpenLanePopupAt(ProjektInfo* p, CPoint point, CPoint g);
  void OnMButtonDown(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnCaptureChanged(CWnd* wnd);
  void OnRangeOverAll();
  LRESULT OnRepaintTracks(WPARAM wParam, LPARAM lParam);
  LRESULT OnSelectTrackMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnAssistantAction(WPARAM wParam, LPARAM lParam);
  LRESULT OnCloseValueEditor(WPARAM wParam, LPARAM lParam);
  LRESULT OnCloseTimeEditor(WPARAM wParam, LPARAM lParam);
  void OnSectionCommand(UINT id);
  void OnVerticalCommand(UINT id);
  void OnSplitRange();
  void OnSplitRangeForVideo();
  void SplitIntoPanes(int (*split)(ProjektInfo*, int));
  void OnPaneCountCommand(UINT id);
  void OnJumpCommand(UINT id);
  void OnNudgeRangeBorder(UINT id);
  void OnRangeToProjectEdge(UINT id);
  void OnSetMarkerCommand(UINT id);
  void OnStoreRangeCommand(UINT id);
  void OnGoToStoredRangeCommand(UINT id);
  void OnSnapshotCommand(UINT id);
  BOOL OnSnapshotMenuCommand(UINT id);
  void OnMarkersAtRecordPosition();
  void OnLoadCommand(UINT id);
  // The range editor, the field manager and the CD track list.
  void OnRangeDialogCommand(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  void Activate(bool full);
  void BeginGesture(UINT flags, CPoint point);
  void EndHeaderDrag(CPoint point);
  void EndGesture(UINT flags, CPoint point);
  // A button press starting in the window ends both editors with their
  // text; a left press on the edited time field leaves that editor (the
  // double click there closes it).
  void CloseEditorsForPress(CPoint point, bool left);
  ProjektInfo* project_ = nullptr;
  PaneLayout layout_;
  // Click bookkeeping of the mouse input.
  int clickPending_ = 1;
  uint32_t clickTime_ = 0;
  int clickX_ = 0;
  int clickY_ = 0;
  // A left press handed to the mouse gestures, and Shift seen since.
  bool gesture_ = false;
  // A header slider, value field or track being dragged since the press.
  bool headerDrag_ = false;
  int shiftSeen_ = 0;
  bool markerJumped_ = false;
  ViewTimeEditor timeEditor_;
  ViewValueEditor valueEditor_;
};

// The view that shows a project, null when none.
[[nodiscard]] CVel4View* GetProjectView(const ProjektInfo* project);
// Every project's view, each once.
[[nodiscard]] std::vector<CVel4View*> AllProjectViews();

// The project's view. A project without a window gets one through the
// document template (document, child frame and this view, made the way the
// new-project command makes them); a wave project an arrangement shows
// brings that arrangement's window up instead and has no view: null then,
// and when no window could be made.
CVel4View* ShowProjectInWindow(ProjektInfo* project);

// TRUE for a wave project (with allowWaveView also a wave view of an
// arrangement); else message 21254 and FALSE.
BOOL RequireWaveProject(ProjektInfo* project, int allowWaveView);
BOOL RequireVirtualProject(ProjektInfo* project);
[[nodiscard]] int GetCurrentTrack(const ProjektInfo* project);
int SelectCurrentTrack(ProjektInfo* project, int index, int ignored, uint32_t flags);

}  // namespace rx
