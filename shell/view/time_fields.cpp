#include "shell/view/time_fields.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/project/projects.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/win/winapi.h"
#include "shell/dialogs/time_field_values.h"
#include "shell/services/project_view.h"
#include "shell/view/project_window.h"
#include "shell/services/smpte_edit.h"
#include "shell/services/view_options.h"
#include "shell/settings/program_settings.h"
#include "shell/view/value_editor.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

constexpr DWORD kTimeEditStyle = 0x50810006;
// The editor's set-up: Enter and Escape are its owner's, no unit icon,
// negative values allowed; the length field edits a length; the start and
// the source and destination positions take a typed '-' as counting back
// from the position shown (a length has no such sense, and an end typed
// negative puts the cursor at the start).
constexpr int kTimeEditMode = 0x3A, kTimeEditLengthMode = 0x3B;
constexpr int kTimeFieldSourcePosition = 9, kTimeFieldDestinationPosition = 10;

int TimeEditMode(int kind) {
  if (kind == kTimeFieldLength) return kTimeEditLengthMode;
  if (kind == kTimeFieldStart || kind == kTimeFieldSourcePosition || kind == kTimeFieldDestinationPosition) {
    return kTimeEditMode | kSmpteEditMinusRelative;
  }
  return kTimeEditMode;
}
constexpr uint32_t kViewOptNoTimeFields = 0x20000;
// The project flag that holds the window's panes as they are; such a
// window shows the source and destination groups.
constexpr uint32_t kPiPanesHeld = 0x100000;
constexpr int kFieldHeight = 16;
constexpr int32_t kTimeFieldFlags = 0x140;
constexpr int kTimeDisplayGroups = 4;

// Enter, Escape and the loss of the focus close the editor; the close is
// posted to the view, so the edit is never destroyed inside its own
// message. The serial tells a late close of an earlier editor apart.
class CTimeFieldEdit : public CSmpteEdit {
 public:
  explicit CTimeFieldEdit(unsigned serial) : serial_(serial) {}
  BOOL PreTranslateMessage(MSG* msg) override {
    return DispatchInPlaceEditKeys(m_hWnd, msg) ? TRUE : CSmpteEdit::PreTranslateMessage(msg);
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Alt with Enter comes as a system key.
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && wParam == VK_RETURN) {
      Close(msg == WM_SYSKEYDOWN ? kTimeEditCommitKeepLength : TimeEditCommitMode());
      return 0;
    }
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
      Close(kTimeEditCancel);
      return 0;
    }
    // The characters of those keys are no part of a time: the edit would
    // take Enter's as a line break in the text it is about to read.
    if ((msg == WM_CHAR || msg == WM_SYSCHAR) && (wParam == '\r' || wParam == '\n' || wParam == 0x1B)) return 0;
    if (msg == WM_KILLFOCUS) Close(TimeEditCommitMode());
    return CSmpteEdit::WindowProc(msg, wParam, lParam);
  }

 private:
  void Close(int mode) {
    HWND parent = ::GetParent(m_hWnd);
    if (parent != nullptr) ::PostMessage(parent, kMsgCloseTimeEditor, static_cast<WPARAM>(mode), serial_);
  }
  unsigned serial_;
};

unsigned NextSerial() {
  static unsigned serials = 0;
  return ++serials;
}

struct LastField {
  int field = -1, pane = -1;
};
LastField& Last() {
  static LastField l;
  return l;
}

struct PressOnField {
  ProjektInfo* project = nullptr;
  int field = -1, pane = -1;
  RangeInfo range{};
  int64_t changes = 0;
};
PressOnField& LastPress() {
  static PressOnField p;
  return p;
}

ViewButton* FieldButton(ProjektInfo* project, int field, int pane) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr || pane < 0 || pane > 2 || field < 0 || field >= kTimeFieldsPerGroup) return nullptr;
  return &g->timeField[pane][field];
}

}  // namespace

int GetTimeFieldGroup(const ProjektInfo* project, int pane) {
  if (project == nullptr || (ProjectViewOptions(project) & kViewOptNoTimeFields) != 0) return -1;
  if ((project->pi_Flags & kPiPanesHeld) != 0) return pane == 0 ? 2 : pane == 1 ? 1 : -1;
  return pane == 0 ? 0 : -1;
}

void PlaceTimeFields(ProjektInfo* project, const RECT* panes, int count) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr || panes == nullptr) return;
  const TimeDisplayRows& rows = Settings().TimeDisplays;
  for (int pane = 0; pane < 3; ++pane) {
    for (ViewButton& b : g->timeField[pane]) b.height = 0;
    const int group = pane < count ? GetTimeFieldGroup(project, pane) : -1;
    g->timeFieldGroup[pane] = group;
    if (group < 0 || group >= kTimeDisplayGroups) continue;
    const RECT r = PaneButtonRow(panes[pane]);
    if (r.bottom - r.top <= kFieldHeight + 2) continue;
    int left = r.left + 1;
    // The channel buttons of pane 0 come first.
    if (pane == 0) {
      for (const ViewButton& c : {g->headerRow[7], g->headerRow[8]}) {
        if (c.height > 0) left = std::max(left, c.x + c.width + 2);
      }
    }
    int limit = r.right;
    for (int kind = 0; kind < kPaneButtonKinds; ++kind) {
      const ViewButton& z = g->pane[kind][pane];
      if (z.height > 0) limit = std::min(limit, z.x - 1);
    }
    const int fields = std::clamp(rows.count[group], 0, kTimeFieldsPerGroup);
    for (int k = 0; k < fields; ++k) {
      ViewButton& b = g->timeField[pane][k];
      const int x = left + k * (kTimeFieldWidth + kTimeFieldGap);
      if (x + kTimeFieldWidth > limit) break;
      b.x = x;
      b.y = r.bottom - kFieldHeight - 1;
      b.width = kTimeFieldWidth;
      b.height = kFieldHeight;
      b.flags = kTimeFieldFlags;
      b.sunkenColour = 0xF0F0F0;
      g->timeFieldKind[pane][k] = std::clamp(rows.rows[group][k], 0, kTimeFieldKinds - 1);
    }
  }
}

void DrawTimeFields(ProjektInfo* project, int pane, HDC dc) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return;
  // The field under the window's open editor is the editor's.
  const CVel4View* view = GetProjectView(project);
  const ViewTimeEditor* e = view != nullptr && view->TimeEditor().edit != nullptr ? &view->TimeEditor() : nullptr;
  for (int p = 0; p < 3; ++p) {
    if (pane >= 0 && p != pane) continue;
    for (int k = 0; k < kTimeFieldsPerGroup; ++k) {
      ViewButton& b = g->timeField[p][k];
      if (b.height <= 0 || (e != nullptr && e->pane == p && e->field == k)) continue;
      const int kind = g->timeFieldKind[p][k];
      std::snprintf(b.text, sizeof b.text, "%s %s", GetTimeDisplayFieldShortLabel(kind).c_str(),
                    GetTimeDisplayFieldText(project, kind).c_str());
      if (dc != nullptr) {
        PaintViewButtonSunken(&b, dc, project);
      } else {
        // Painted straight into the window, as the other buttons are.
        const uint32_t flags = b.flags;
        b.flags = kViewButtonChecked;
        (void)DrawViewButton(&b, project, nullptr);
        b.flags = flags;
      }
    }
  }
}

int TimeFieldButtonAt(ProjektInfo* project, int32_t x, int32_t y, int* group, int* field, int* pane) {
  ViewButtonGroups* g = GetViewButtons(project);
  if (g == nullptr) return 0;
  for (int p = 0; p < 3; ++p) {
    for (int k = 0; k < kTimeFieldsPerGroup; ++k) {
      if (!HitViewButton(&g->timeField[p][k], x, y)) continue;
      if (group != nullptr) *group = g->timeFieldGroup[p];
      if (field != nullptr) *field = k;
      if (pane != nullptr) *pane = p;
      Last() = LastField{k, p};
      return 1;
    }
  }
  return 0;
}

void GetLastTimeField(int* field, int* pane) {
  if (field != nullptr) *field = Last().field;
  if (pane != nullptr) *pane = Last().pane;
}

void NoteTimeFieldPress(ProjektInfo* project, int32_t x, int32_t y) {
  PressOnField& press = LastPress();
  press = PressOnField{};
  int field = -1, pane = -1;
  if (project == nullptr || TimeFieldButtonAt(project, x, y, nullptr, &field, &pane) == 0) return;
  press = PressOnField{project, field, pane, project->pi_RangeInfo, project->pi_ChangeCount};
}

int DoubleClickTimeField(ProjektInfo* project, int32_t x, int32_t y) {
  int field = -1, pane = -1;
  if (TimeFieldButtonAt(project, x, y, nullptr, &field, &pane) == 0) return 0;
  PressOnField press = LastPress();
  LastPress() = PressOnField{};
  const RangeInfo& now = project->pi_RangeInfo;
  if (press.project == project && press.field == field && press.pane == pane && press.changes == project->pi_ChangeCount &&
      (now.ri_Left != press.range.ri_Left || now.ri_Right != press.range.ri_Right)) {
    ApplyRangeSelection(project, press.range, 1);
  }
  (void)OpenTimeFieldEditor(project, field, pane);
  return 1;
}

int OpenTimeFieldEditor(CVel4View* view, int field, int pane) {
  if (view == nullptr) return 0;
  CloseTrackValueEditor(view, 1);
  ProjektInfo* project = view->Projekt();
  ViewTimeEditor& e = view->TimeEditor();
  if (project == nullptr) {
    CloseTimeFieldEditor(view, kTimeEditCancel);
    return 0;
  }
  if (e.edit != nullptr) {
    const bool same = e.field == field && e.pane == pane;
    CloseTimeFieldEditor(view, TimeEditCommitMode());
    if (same) return 0;
  }
  ViewButton* b = FieldButton(project, field, pane);
  if (b == nullptr || b->height <= 0 || view->m_hWnd == nullptr) return 0;
  const int kind = GetViewButtons(project)->timeFieldKind[pane][field];
  const int64_t position = GetTimeDisplayFieldValue(project, kind);
  if (position < 0) return 0;
  const unsigned serial = NextSerial();
  auto edit = std::make_unique<CTimeFieldEdit>(serial);
  const RECT r{b->x, b->y, b->x + b->width + 20, b->y + b->height + 10};
  if (!edit->Create(kTimeEditStyle, r, view, kTimeEditorId)) return 0;
  edit->Setup(project, position, TimeEditMode(kind));
  edit->SetSel(0, -1);
  CTimeFieldEdit* shown = edit.get();
  e.edit = std::move(edit);
  e.field = field;
  e.pane = pane;
  e.kind = kind;
  e.serial = serial;
  shown->SetFocus();
  return 1;
}

int OpenTimeFieldEditor(ProjektInfo* project, int field, int pane) {
  return OpenTimeFieldEditor(GetProjectView(project), field, pane);
}

int TimeEditCommitMode() { return ::GetKeyState(VK_MENU) < 0 ? kTimeEditCommitKeepLength : kTimeEditCommit; }

void CloseTimeFieldEditor(CVel4View* view, int mode) {
  if (view == nullptr || view->TimeEditor().edit == nullptr) return;
  // Taken out before the window goes: its loss of the focus posts a close
  // that must find no editor of its serial.
  ViewTimeEditor gone = std::move(view->TimeEditor());
  view->TimeEditor() = ViewTimeEditor{};
  int64_t position = 0;
  // A text that is no time takes nothing.
  const bool typed = mode != kTimeEditCancel && gone.edit->ReadPosition(&position);
  const bool keepLength = mode == kTimeEditCommitKeepLength;
  if (gone.edit->m_hWnd != nullptr) gone.edit->DestroyWindow();
  // A project closed meanwhile takes nothing.
  ProjektInfo* project = view->Projekt();
  if (project == nullptr || (IsValidVip(project) == 0 && IsValidPhysicalPI(project) == 0)) return;
  if (typed) (void)SetTimeDisplayFieldValue(project, gone.kind, position, keepLength);
  DrawTimeFields(project, gone.pane, nullptr);
}

void CloseTimeFieldEditor(ProjektInfo* project, int mode) { CloseTimeFieldEditor(GetProjectView(project), mode); }

ViewButton* GetEditedTimeField(CVel4View* view) {
  if (view == nullptr || view->TimeEditor().edit == nullptr) return nullptr;
  return FieldButton(view->Projekt(), view->TimeEditor().field, view->TimeEditor().pane);
}

ViewButton* GetEditedTimeField(ProjektInfo* project) { return GetEditedTimeField(GetProjectView(project)); }

HWND GetTimeEditorWindow(const CVel4View* view) {
  return view != nullptr && view->TimeEditor().edit != nullptr ? view->TimeEditor().edit->m_hWnd : nullptr;
}

HWND GetTimeEditorWindow() {
  for (CVel4View* v : AllProjectViews()) {
    if (HWND w = GetTimeEditorWindow(v); w != nullptr) return w;
  }
  return nullptr;
}

unsigned CurrentTimeEditorSerial(const CVel4View* view) {
  return view != nullptr && view->TimeEditor().edit != nullptr ? view->TimeEditor().serial : 0;
}

unsigned CurrentTimeEditorSerial() {
  for (CVel4View* v : AllProjectViews()) {
    if (unsigned s = CurrentTimeEditorSerial(v); s != 0) return s;
  }
  return 0;
}

}  // namespace rx
