#include "shell/view/value_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/projects.h"
#include "platform/base/textcodec.h"
#include "platform/ui/ctl/afxctl.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/project_view.h"
#include "shell/view/header_buttons.h"
#include "shell/view/header_sliders.h"
#include "shell/view/time_fields.h"
#include "shell/view/track_header_values.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

constexpr DWORD kNumberStyle = 0x50810002, kNameStyle = 0x50810080;
constexpr double kLoudestTypedDb = 40.0;

// Enter, Escape and the loss of the focus close the editor; the close is
// posted to the view, so the edit is never destroyed inside its own
// message. The serial tells a late close of an earlier editor apart.
class CTrackValueEdit : public CEdit {
 public:
  explicit CTrackValueEdit(unsigned serial) : serial_(serial) {}
  BOOL PreTranslateMessage(MSG* msg) override {
    return DispatchInPlaceEditKeys(m_hWnd, msg) ? TRUE : CEdit::PreTranslateMessage(msg);
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
      Close(wParam == VK_RETURN ? 1 : 0);
      return 0;
    }
    if (msg == WM_KILLFOCUS) Close(1);
    return CEdit::WindowProc(msg, wParam, lParam);
  }

 private:
  void Close(int mode) {
    HWND parent = ::GetParent(m_hWnd);
    if (parent != nullptr) ::PostMessage(parent, kMsgCloseValueEditor, static_cast<WPARAM>(mode), serial_);
  }
  unsigned serial_;
};

unsigned NextSerial() {
  static unsigned serials = 0;
  return ++serials;
}

// The track the editor was opened on, null when it left the project (or
// the project was closed) meanwhile.
SampleInfo* EditedTrack(CVel4View* view) {
  ProjektInfo* p = view->Projekt();
  const SampleInfo* edited = view->ValueEditor().track;
  if (p == nullptr || edited == nullptr || IsValidVip(p) == 0) return nullptr;
  for (SampleInfo* t = ListFirstAs<SampleInfo>(&p->pi_Samples); t != nullptr; t = ListNextAs(t)) {
    if (t == edited) return t;
  }
  return nullptr;
}

int CoveredButton(int kind) {
  return kind == kValueEditVolume ? kHbVolumeField : kind == kValueEditPan ? kHbPanField : kHbTrackInfo;
}

int32_t ValueOf(const SampleInfo* t, int kind) {
  return kind == kValueEditVolume ? t->si_MixSettings.volume : t->si_MixSettings.pan;
}

void Undo(ProjektInfo* project) { (void)CreateUndoProjekt(project, kUndoTextSwitchControl, 0, 1, 0); }

}  // namespace

BOOL DispatchInPlaceEditKeys(HWND edit, MSG* msg) {
  if (edit == nullptr || msg == nullptr || msg->hwnd != edit) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
      break;
    default:
      return FALSE;
  }
  (void)::TranslateMessage(msg);
  (void)::DispatchMessage(msg);
  return TRUE;
}

std::string ValueEditorText(const SampleInfo* t, int kind) {
  if (t == nullptr) return {};
  if (kind == kValueEditName) return t->si_TrackName;
  std::string text = kind == kValueEditVolume ? TrackVolumeText(t->si_MixSettings.volume, nullptr)
                                              : TrackPanText(t->si_MixSettings.pan, nullptr);
  if (text == "off") return "-90";
  return text.substr(0, 29);
}

int OpenTrackValueEditor(CVel4View* view, int trackIndex, int kind) {
  if (view == nullptr || (kind != kValueEditVolume && kind != kValueEditPan && kind != kValueEditName)) return 0;
  // The time editor goes first, with its text.
  CloseTimeFieldEditor(view, kTimeEditCommit);
  ProjektInfo* project = view->Projekt();
  SampleInfo* t = project != nullptr ? GetTrackByIndex(project, trackIndex) : nullptr;
  ViewValueEditor& e = view->ValueEditor();
  if (e.edit != nullptr) {
    const bool same = e.track == t && e.kind == kind;
    CloseTrackValueEditor(view, 1);
    if (same) return 0;
  }
  ViewButton* b = GetTrackHeaderButtons(project, t);
  if (t == nullptr || view->m_hWnd == nullptr || b == nullptr) return 0;
  const ViewButton* field = &b[CoveredButton(kind)];
  RECT r{field->x, field->y, field->x + field->width + 20, field->y + field->height + 10};
  if (field->height <= 0) {
    // A hidden field: over the lower part of the title when that shows.
    const ViewButton& title = b[kHbTrackInfo];
    if (title.height <= 0) return 0;
    r = RECT{title.x, title.y + title.height - 20, title.x + title.width + 20, title.y + title.height};
  }
  const unsigned serial = NextSerial();
  auto edit = std::make_unique<CTrackValueEdit>(serial);
  if (!edit->Create(kind == kValueEditName ? kNameStyle : kNumberStyle, r, view, kValueEditorId)) return 0;
  edit->SetWindowText(ValueEditorText(t, kind).c_str());
  edit->SetSel(0, -1);
  CTrackValueEdit* shown = edit.get();
  e.edit = std::move(edit);
  e.track = t;
  e.kind = kind;
  e.before = kind == kValueEditName ? 0 : ValueOf(t, kind);
  e.serial = serial;
  shown->SetFocus();
  return 1;
}

int OpenTrackValueEditor(ProjektInfo* project, int trackIndex, int kind) {
  return OpenTrackValueEditor(GetProjectView(project), trackIndex, kind);
}

void ApplyTrackValueEditor(CVel4View* view) {
  if (view == nullptr || view->ValueEditor().edit == nullptr) return;
  const ViewValueEditor& e = view->ValueEditor();
  SampleInfo* t = EditedTrack(view);
  ProjektInfo* project = view->Projekt();
  if (t == nullptr) return;
  CString raw;
  e.edit->GetWindowText(raw);
  const std::string text = std::string(raw.GetString()).substr(0, 1024);
  if (e.kind == kValueEditName) {
    // Cut between characters: half a letter at the end would make the
    // whole name unreadable wherever it is shown or saved.
    const std::string name = text.substr(0, platform::Utf8CutLength(text, sizeof t->si_TrackName - 1));
    if (name == t->si_TrackName) return;
    std::snprintf(t->si_TrackName, sizeof t->si_TrackName, "%s", name.c_str());
    ++project->pi_ChangeCount;
    if (project->pi_Modified == 0) project->pi_Modified = 1;
    (void)RefreshProjectWindow(project, 1);
    Undo(project);
    return;
  }
  float v = 0;
  // "nan" reads as a float too; it is no number and counts as 0, as any
  // other text does (its word would be undefined).
  if (std::sscanf(text.c_str(), "%f", &v) != 1 || std::isnan(v)) v = 0;
  const int32_t old = ValueOf(t, e.kind);
  if (e.kind == kValueEditVolume) {
    if (v > kLoudestTypedDb) return;
    (void)SetTrackVolume(project, t, static_cast<int32_t>(std::trunc(std::pow(10.0, v / 20.0) * 65535.0) - 32768.0));
  } else {
    const double c = v > 0 ? 1.0 - 0.5 * std::pow(10.0, -v / 20.0) : 0.5 * std::pow(10.0, v / 20.0);
    (void)SetTrackPan(project, t, static_cast<int32_t>(std::trunc(c * 65535.0 - 32768.0)));
  }
  if (ValueOf(t, e.kind) != old) Undo(project);
}

void ApplyTrackValueEditor(ProjektInfo* project) { ApplyTrackValueEditor(GetProjectView(project)); }

void CloseTrackValueEditor(CVel4View* view, int mode) {
  if (view == nullptr || view->ValueEditor().edit == nullptr) return;
  // A project closed meanwhile (or a track gone from it) takes nothing.
  SampleInfo* t = EditedTrack(view);
  if (t == nullptr) mode = -1;
  if (mode > 0) ApplyTrackValueEditor(view);
  // Taken out before the window goes: its loss of the focus posts a close
  // that must find no editor of its serial.
  ViewValueEditor gone = std::move(view->ValueEditor());
  view->ValueEditor() = ViewValueEditor{};
  if (mode == 0 && gone.kind != kValueEditName) {
    if (gone.kind == kValueEditVolume) {
      (void)SetTrackVolume(view->Projekt(), t, gone.before);
    } else {
      (void)SetTrackPan(view->Projekt(), t, gone.before);
    }
  }
  if (gone.edit->m_hWnd != nullptr) gone.edit->DestroyWindow();
}

void CloseTrackValueEditor(ProjektInfo* project, int mode) { CloseTrackValueEditor(GetProjectView(project), mode); }

ViewButton* GetEditedTrackButton(CVel4View* view, int* kind) {
  if (kind != nullptr) *kind = -1;
  if (view == nullptr || view->ValueEditor().edit == nullptr) return nullptr;
  SampleInfo* t = EditedTrack(view);
  ViewButton* b = t != nullptr ? GetTrackHeaderButtons(view->Projekt(), t) : nullptr;
  if (b == nullptr) return nullptr;
  if (kind != nullptr) *kind = view->ValueEditor().kind;
  return &b[CoveredButton(view->ValueEditor().kind)];
}

ViewButton* GetEditedTrackButton(ProjektInfo* project, int* kind) { return GetEditedTrackButton(GetProjectView(project), kind); }

HWND GetValueEditorWindow(const CVel4View* view) {
  if (view == nullptr) return nullptr;
  const ViewValueEditor& e = view->ValueEditor();
  return e.edit != nullptr ? e.edit->m_hWnd : nullptr;
}

HWND GetValueEditorWindow() {
  for (CVel4View* v : AllProjectViews()) {
    if (HWND w = GetValueEditorWindow(v); w != nullptr) return w;
  }
  return nullptr;
}

unsigned CurrentValueEditorSerial(const CVel4View* view) {
  if (view == nullptr) return 0;
  const ViewValueEditor& e = view->ValueEditor();
  return e.edit != nullptr ? e.serial : 0;
}

unsigned CurrentValueEditorSerial() {
  for (CVel4View* v : AllProjectViews()) {
    if (unsigned s = CurrentValueEditorSerial(v); s != 0) return s;
  }
  return 0;
}

}  // namespace rx
