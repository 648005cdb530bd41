#include "shell/view/value_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/mixing/track_mix.h"
#include "engine/project/projects.h"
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

struct Editor {
  std::unique_ptr<CTrackValueEdit> edit;
  ProjektInfo* project = nullptr;
  SampleInfo* track = nullptr;
  int kind = -1;
  int32_t before = 0;
  std::string nameBefore;
  unsigned serial = 0;
};

Editor& Current() {
  static Editor e;
  return e;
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

int OpenTrackValueEditor(ProjektInfo* project, int trackIndex, int kind) {
  if (kind != kValueEditVolume && kind != kValueEditPan && kind != kValueEditName) return 0;
  // The time editor goes first, with its text.
  if (CurrentTimeEditorSerial() != 0) CloseTimeFieldEditor(nullptr, kTimeEditCommit);
  Editor& e = Current();
  SampleInfo* t = project != nullptr ? GetTrackByIndex(project, trackIndex) : nullptr;
  if (e.edit != nullptr) {
    const bool same = e.project == project && e.track == t && e.kind == kind;
    CloseTrackValueEditor(e.project, 1);
    if (same) return 0;
  }
  CVel4View* view = GetProjectView(project);
  ViewButton* b = GetTrackHeaderButtons(project, t);
  if (t == nullptr || view == nullptr || view->m_hWnd == nullptr || b == nullptr) return 0;
  const ViewButton* field = &b[CoveredButton(kind)];
  RECT r{field->x, field->y, field->x + field->width + 20, field->y + field->height + 10};
  if (field->height <= 0) {
    // A hidden field: over the lower part of the title when that shows.
    const ViewButton& title = b[kHbTrackInfo];
    if (title.height <= 0) return 0;
    r = RECT{title.x, title.y + title.height - 20, title.x + title.width + 20, title.y + title.height};
  }
  e = Editor{};
  static unsigned serials = 0;
  e.serial = ++serials;
  e.edit = std::make_unique<CTrackValueEdit>(e.serial);
  if (!e.edit->Create(kind == kValueEditName ? kNameStyle : kNumberStyle, r, view, kValueEditorId)) {
    e = Editor{};
    return 0;
  }
  e.project = project;
  e.track = t;
  e.kind = kind;
  if (kind == kValueEditName) {
    e.nameBefore = t->si_TrackName;
  } else {
    e.before = ValueOf(t, kind);
  }
  e.edit->SetWindowText(ValueEditorText(t, kind).c_str());
  e.edit->SetSel(0, -1);
  e.edit->SetFocus();
  return 1;
}

void ApplyTrackValueEditor(ProjektInfo* project) {
  Editor& e = Current();
  if (e.edit == nullptr || e.project != project || e.track == nullptr) return;
  CString raw;
  e.edit->GetWindowText(raw);
  const std::string text = std::string(raw.GetString()).substr(0, 1024);
  SampleInfo* t = e.track;
  if (e.kind == kValueEditName) {
    if (text == t->si_TrackName) return;
    std::snprintf(t->si_TrackName, sizeof t->si_TrackName, "%s", text.c_str());
    ++project->pi_ChangeCount;
    if (project->pi_Modified == 0) project->pi_Modified = 1;
    (void)RefreshProjectWindow(project, 1);
    Undo(project);
    return;
  }
  float v = 0;
  if (std::sscanf(text.c_str(), "%f", &v) != 1) v = 0;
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

void CloseTrackValueEditor(ProjektInfo* project, int mode) {
  Editor& e = Current();
  if (e.edit == nullptr || (project != nullptr && e.project != project)) return;
  // A project closed meanwhile takes nothing.
  if (mode > 0 && IsValidVip(e.project) == 0) mode = -1;
  if (mode > 0) ApplyTrackValueEditor(e.project);
  Editor gone = std::move(e);
  e = Editor{};
  if (mode == 0 && gone.track != nullptr && gone.kind != kValueEditName) {
    if (gone.kind == kValueEditVolume) {
      (void)SetTrackVolume(gone.project, gone.track, gone.before);
    } else {
      (void)SetTrackPan(gone.project, gone.track, gone.before);
    }
  }
  if (gone.edit->m_hWnd != nullptr) gone.edit->DestroyWindow();
}

ViewButton* GetEditedTrackButton(ProjektInfo* project, int* kind) {
  const Editor& e = Current();
  if (e.edit == nullptr || e.project != project) {
    if (kind != nullptr) *kind = -1;
    return nullptr;
  }
  if (kind != nullptr) *kind = e.kind;
  ViewButton* b = GetTrackHeaderButtons(project, e.track);
  return b != nullptr ? &b[CoveredButton(e.kind)] : nullptr;
}

HWND GetValueEditorWindow() { return Current().edit != nullptr ? Current().edit->m_hWnd : nullptr; }

unsigned CurrentValueEditorSerial() { return Current().edit != nullptr ? Current().serial : 0; }

}  // namespace rx
