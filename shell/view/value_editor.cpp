#include "shell/view/value_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/lists.h"
#include "engine/mixing/track_mix.h"
#include "engine/project/projects.h"
#include "guikit/controls/edit.h"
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

constexpr float kTypedDbStep = 0.1f;
constexpr const char* kDbFormat = "%.1f";
// Neither bound limits what is typed or stepped (the apply decides).
constexpr float kNoBound = kQVEditNoBound;
constexpr UINT kNumberFlags = QVE_FLOAT_EDIT | QVE_NOTIFY_ENTER, kNameFlags = QVE_NOTIFY_ENTER;
// The toolkit edit's steps: the arrows and page keys, the wheel and a
// vertical drag.
constexpr UINT kStepActions = QVE_ACTION_DRAG | QVE_ACTION_PAGE | QVE_ACTION_WHEEL;
constexpr UINT kValueChangedMask = 0x1;

bool IsStepKey(WPARAM key) { return key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT; }

// The toolkit's edit: the arrows, the page keys, the wheel and a vertical
// drag step the dB value, each step applied at once with the editor left
// open. Enter, Escape and the loss of the focus close the editor; the close
// is posted to the view, so the edit is never destroyed inside its own
// message. The serial tells a late close of an earlier editor apart.
class CTrackValueEdit : public CQV_Edit, public CQV_EditListener {
 public:
  CTrackValueEdit(CVel4View* view, unsigned serial) : view_(view), serial_(serial) { (void)AddListener(this, kValueChangedMask); }
  ~CTrackValueEdit() override { (void)RemoveListener(this); }
  BOOL PreTranslateMessage(MSG* msg) override {
    // The step keys of a number are the toolkit edit's; every other key
    // goes straight to the edit, before any window above it (the frame's
    // shortcuts). A name has no steps: its arrows move the caret.
    if (msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN && IsStepKey(msg->wParam) && (GetFlags() & QVE_FLOAT_EDIT) != 0) {
      return CQV_Edit::PreTranslateMessage(msg);
    }
    return DispatchInPlaceEditKeys(m_hWnd, msg) ? TRUE : CQV_Edit::PreTranslateMessage(msg);
  }
  void ValueChanged(CQV_Sender*) override {
    if ((LastAction() & kStepActions) != 0 && CurrentValueEditorSerial(view_) == serial_) ApplyTrackValueEditor(view_);
  }
  // The text as the user left it: the toolkit edit puts its last value back
  // over a text it cannot read when the focus goes, but such a text counts
  // as 0.
  [[nodiscard]] std::string Typed() const {
    if (leftWith_.has_value()) return *leftWith_;
    CString raw;
    GetWindowText(raw);
    return raw.GetString();
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
      Close(wParam == VK_RETURN ? 1 : 0);
      return 0;
    }
    if (msg == WM_KILLFOCUS) {
      CString raw;
      GetWindowText(raw);
      leftWith_ = std::string(raw.GetString());
      Close(1);
    }
    return CQV_Edit::WindowProc(msg, wParam, lParam);
  }

 private:
  void Close(int mode) {
    HWND parent = ::GetParent(m_hWnd);
    if (parent != nullptr) ::PostMessage(parent, kMsgCloseValueEditor, static_cast<WPARAM>(mode), serial_);
  }
  CVel4View* view_;
  unsigned serial_;
  std::optional<std::string> leftWith_;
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

// A step of its own (no merge key): the header's switches merge a series
// of presses into one step, but each value the user types is undone by
// itself.
void Undo(ProjektInfo* project) { (void)CreateUndoProjekt(project, kUndoTextSwitchControl, 0, 0, 0); }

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
  auto edit = std::make_unique<CTrackValueEdit>(view, serial);
  if (!edit->Create(kind == kValueEditName ? kNameStyle : kNumberStyle, r, view, kValueEditorId)) return 0;
  if (kind == kValueEditName) {
    edit->SetValueRange(kNoBound, kNoBound, kNoBound, kNameFlags, nullptr, 0);
  } else {
    edit->SetValueRange(kTypedDbStep, kNoBound, kNoBound, kNumberFlags, nullptr, 0);
    // The header's precision, which is also the step's: the value reads as
    // the header shows it.
    (void)edit->SetFormat(kDbFormat);
  }
  edit->SetWindowText(ValueEditorText(t, kind).c_str());
  edit->SetSel(0, -1);
  CTrackValueEdit* shown = edit.get();
  e.edit = std::move(edit);
  e.track = t;
  e.kind = kind;
  e.before = kind == kValueEditName ? 0 : ValueOf(t, kind);
  e.serial = serial;
  shown->CQV_Edit::SetFocus();
  return 1;
}

int OpenTrackValueEditor(ProjektInfo* project, int trackIndex, int kind) {
  return OpenTrackValueEditor(GetProjectView(project), trackIndex, kind);
}

namespace {

// The text set on the track, without a step of its own; true when the
// track changed.
bool SetTypedValue(CVel4View* view) {
  const ViewValueEditor& e = view->ValueEditor();
  SampleInfo* t = EditedTrack(view);
  ProjektInfo* project = view->Projekt();
  if (t == nullptr) return false;
  // Every editor of the view is made here, as this class.
  const std::string text = static_cast<const CTrackValueEdit*>(e.edit.get())->Typed().substr(0, 1024);
  if (e.kind == kValueEditName) {
    // Cut between characters: half a letter at the end would make the
    // whole name unreadable wherever it is shown or saved.
    const std::string name = text.substr(0, platform::Utf8CutLength(text, sizeof t->si_TrackName - 1));
    if (name == t->si_TrackName) return false;
    std::snprintf(t->si_TrackName, sizeof t->si_TrackName, "%s", name.c_str());
    ++project->pi_ChangeCount;
    if (project->pi_Modified == 0) project->pi_Modified = 1;
    (void)RefreshProjectWindow(project, 1);
    return true;
  }
  float v = 0;
  // "nan" reads as a float too; it is no number and counts as 0, as any
  // other text does (its word would be undefined).
  if (std::sscanf(text.c_str(), "%f", &v) != 1 || std::isnan(v)) v = 0;
  const int32_t old = ValueOf(t, e.kind);
  if (e.kind == kValueEditVolume) {
    if (v > kLoudestTypedDb) return false;
    (void)SetTrackVolume(project, t, static_cast<int32_t>(std::trunc(std::pow(10.0, v / 20.0) * 65535.0) - 32768.0));
  } else {
    const double c = v > 0 ? 1.0 - 0.5 * std::pow(10.0, -v / 20.0) : 0.5 * std::pow(10.0, v / 20.0);
    (void)SetTrackPan(project, t, static_cast<int32_t>(std::trunc(c * 65535.0 - 32768.0)));
  }
  return ValueOf(t, e.kind) != old;
}

}  // namespace

void ApplyTrackValueEditor(CVel4View* view) {
  if (view == nullptr || view->ValueEditor().edit == nullptr) return;
  (void)SetTypedValue(view);
}

void ApplyTrackValueEditor(ProjektInfo* project) { ApplyTrackValueEditor(GetProjectView(project)); }

void CloseTrackValueEditor(CVel4View* view, int mode) {
  if (view == nullptr || view->ValueEditor().edit == nullptr) return;
  // A project closed meanwhile (or a track gone from it) takes nothing.
  SampleInfo* t = EditedTrack(view);
  if (t == nullptr) mode = -1;
  if (mode > 0) {
    // One step for what the editor changed, steps and text together; none
    // when the track ends as it was.
    const ViewValueEditor& e = view->ValueEditor();
    const bool renamed = SetTypedValue(view) && e.kind == kValueEditName;
    if (renamed || (e.kind != kValueEditName && ValueOf(t, e.kind) != e.before)) Undo(view->Projekt());
  }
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
