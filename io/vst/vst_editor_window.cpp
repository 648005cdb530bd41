#include "io/vst/vst_editor_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/core/failure.h"
#include "io/vst/vst2_abi.h"
#include "io/vst/vst_plugin.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/menu/menu.h"
#include "platform/ui/menu/menu_constants.h"
#include "platform/ui/native/native_child.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

constexpr const char* kFrameClass = "RxVstEditorFrame";
constexpr const char* kViewClass = "RxVstEditorView";
constexpr UINT_PTR kIdleTimer = 1;
// An editor that reports no size of its own still gets a usable view.
constexpr int kMinEditorWidth = 100;
constexpr int kMinEditorHeight = 20;
// The frame is placed so that at least this much fits on the desktop.
constexpr int kMinVisible = 300;

struct EditorWindow {
  VSTPlugin* plugin = nullptr;
  HWND frame = nullptr;
  HWND view = nullptr;
  uintptr_t native = 0;
  bool editorOpen = false;
  HMENU programs = nullptr;
};

std::map<const VSTPlugin*, EditorWindow*>& Windows() {
  static std::map<const VSTPlugin*, EditorWindow*> windows;
  return windows;
}

EditorWindow* Of(const VSTPlugin* plugin) {
  auto it = Windows().find(plugin);
  return it != Windows().end() ? it->second : nullptr;
}

EditorWindow* Of(HWND hwnd) { return reinterpret_cast<EditorWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

// Every call into the plug-in is guarded: one that raises answers 0.
intptr_t Call(VSTPlugin* plugin, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
  vst2::AEffect* e = plugin != nullptr ? plugin->Effect() : nullptr;
  if (e == nullptr || e->dispatcher == nullptr) return 0;
  try {
    return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
  } catch (...) {
    return 0;
  }
}

bool HasEditor(const VSTPlugin* plugin) {
  return plugin->Effect() != nullptr && (plugin->Effect()->flags & vst2::kEffFlagsHasEditor) != 0;
}

// The editor's size as it reports it; `reported` false when a side fell
// back to its least.
SIZE EditorSize(VSTPlugin* plugin, bool* reported = nullptr) {
  vst2::ERect* rect = nullptr;
  (void)Call(plugin, vst2::effEditGetRect, 0, 0, &rect);
  int width = rect != nullptr ? rect->right - rect->left : 0;
  int height = rect != nullptr ? rect->bottom - rect->top : 0;
  bool ok = true;
  if (width <= kMinEditorWidth) { width = kMinEditorWidth; ok = false; }
  if (height <= kMinEditorHeight) { height = kMinEditorHeight; ok = false; }
  if (reported) *reported = ok;
  return SIZE{width, height};
}

SIZE FrameSizeFor(SIZE view) {
  return SIZE{view.cx + 3 * GetSystemMetrics(SM_CXEDGE),
              view.cy + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYEDGE) + 9};
}

void FillPrograms(EditorWindow* w) {
  HMENU menu = w->programs;
  while (GetMenuItemCount(menu) > 0) (void)DeleteMenu(menu, 0, MF_BYPOSITION);
  const int count = std::min<int>(w->plugin->GetNumPrograms(),
                                  static_cast<int>(kVstEditorLastProgram - kVstEditorFirstProgram + 1));
  const int current = w->plugin->GetProgram();
  if (count <= 0) {
    (void)AppendMenu(menu, MF_STRING | MF_CHECKED, kVstEditorFirstProgram, "Default");
    return;
  }
  // Long lists go in runs of 128 per sub-menu, 32 items per column.
  HMENU run = menu;
  for (int i = 0; i < count; ++i) {
    if (count > 128 && i % 128 == 0) {
      run = CreatePopupMenu();
      char title[32];
      std::snprintf(title, sizeof title, "%3d - %3d", i + 1, i + 128);
      (void)AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(run), title);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%2d %s", i + 1, w->plugin->GetProgramName(i).c_str());
    UINT flags = MF_STRING | (i == current ? MF_CHECKED : 0);
    if (i % 128 != 0 && i % 32 == 0) flags |= MF_MENUBARBREAK;
    (void)AppendMenu(run, flags, kVstEditorFirstProgram + static_cast<UINT>(i), text);
  }
}

HMENU BuildMenu(EditorWindow* w) {
  HMENU bar = CreateMenu();
  HMENU plugin = CreatePopupMenu();
  const UINT editorFlags = HasEditor(w->plugin) ? MF_CHECKED : MF_GRAYED;
  (void)AppendMenu(plugin, MF_STRING | editorFlags, kVstEditorCmdPluginDialog, "Plug-in dialog");
  (void)AppendMenu(plugin, MF_STRING | MF_GRAYED, kVstEditorCmdParameterDialog, "Parameter dialog");
  (void)AppendMenu(plugin, MF_SEPARATOR, 0, nullptr);
  (void)AppendMenu(plugin, MF_STRING, kVstEditorCmdBypass, "Bypass");
  (void)AppendMenu(plugin, MF_STRING | MF_GRAYED, kVstEditorCmdMonitoring, "Monitoring");
  (void)AppendMenu(plugin, MF_SEPARATOR, 0, nullptr);
  (void)AppendMenu(plugin, MF_STRING | MF_GRAYED, kVstEditorCmdLoadPatch, "Load patch");
  (void)AppendMenu(plugin, MF_STRING | MF_GRAYED, kVstEditorCmdSavePatch, "Save patch");
  (void)AppendMenu(plugin, MF_STRING | MF_GRAYED, kVstEditorCmdLoadBank, "Load bank");
  (void)AppendMenu(plugin, MF_STRING | MF_GRAYED, kVstEditorCmdSaveBank, "Save bank");
  (void)AppendMenu(plugin, MF_SEPARATOR, 0, nullptr);
  (void)AppendMenu(plugin, MF_STRING, kVstEditorCmdRandomize, "Randomize parameter");
  (void)AppendMenu(plugin, MF_STRING | MF_GRAYED, kVstEditorCmdAutomate, "Automate next parameter");
  (void)AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(plugin), "Plugin");
  w->programs = CreatePopupMenu();
  (void)AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(w->programs), "Programs");
  FillPrograms(w);
  return bar;
}

void Refresh(EditorWindow* w) {
  if (w->view != nullptr) (void)InvalidateRect(w->view, nullptr, FALSE);
}

void OnCommand(EditorWindow* w, UINT id) {
  VSTPlugin* p = w->plugin;
  if (id == kVstEditorCmdBypass) {
    if (p->Flags() & kVstPluginBypassed) p->ClearFlags(kVstPluginBypassed);
    else p->AddFlags(kVstPluginBypassed);
    (void)CheckMenuItem(GetMenu(w->frame), kVstEditorCmdBypass,
                        (p->Flags() & kVstPluginBypassed) ? MF_CHECKED : MF_UNCHECKED);
  } else if (id == kVstEditorCmdRandomize) {
    // rand() reaches RAND_MAX, far above 32767: the value is kept in 0..1.
    for (int32_t i = 0; i < p->GetNumParams(); ++i) {
      (void)p->SetParameter(i, static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX));
    }
    Refresh(w);
  } else if (id >= kVstEditorFirstProgram && id <= kVstEditorLastProgram) {
    const int program = static_cast<int>(id - kVstEditorFirstProgram);
    if (program < p->GetNumPrograms() && p->IsLoaded()) (void)p->SetProgram(program);
    FillPrograms(w);
    Refresh(w);
  }
}

LRESULT ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorWindow* w = Of(hwnd);
  switch (msg) {
    case WM_TIMER:
      if (w != nullptr && w->editorOpen && wParam == kIdleTimer) (void)Call(w->plugin, vst2::effEditIdle);
      return 0;
    case WM_DESTROY:
      if (w != nullptr) {
        (void)KillTimer(hwnd, kIdleTimer);
        if (w->editorOpen) (void)Call(w->plugin, vst2::effEditClose);
        w->editorOpen = false;
        if (w->native != 0) ui::DestroyNativeChild(w->native);
        w->native = 0;
        w->view = nullptr;
      }
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorWindow* w = Of(hwnd);
  switch (msg) {
    case WM_COMMAND:
      if (w != nullptr) OnCommand(w, LOWORD(wParam));
      return 0;
    case WM_DESTROY:
      if (w != nullptr) {
        RECT r{};
        (void)GetWindowRect(hwnd, &r);
        w->plugin->WindowLeft() = r.left + 1;
        w->plugin->WindowTop() = r.top + 1;
        w->plugin->ClearFlags(kVstPluginEditorOpen);
      }
      return 0;
    case WM_NCDESTROY:
      if (w != nullptr) {
        Windows().erase(w->plugin);
        (void)SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        delete w;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void RegisterClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kFrameClass;
  (void)RegisterClass(&wc);
  wc.lpfnWndProc = ViewProc;
  wc.lpszClassName = kViewClass;
  (void)RegisterClass(&wc);
}

// The stored position when it is on the desktop, else near the cursor,
// moved so that the frame (at least 300 x 300) fits the work area.
POINT FramePosition(VSTPlugin* plugin, SIZE frame) {
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  (void)SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  if (plugin->WindowLeft() != 0 || plugin->WindowTop() != 0) {
    const POINT at{plugin->WindowLeft() - 1, plugin->WindowTop() - 1};
    if (at.x >= work.left && at.y >= work.top && at.x + frame.cx <= work.right && at.y + frame.cy <= work.bottom) {
      return at;
    }
  }
  POINT at{};
  (void)GetCursorPos(&at);
  if (at.x > 39) at.x -= 40;
  if (at.y > 39) at.y -= 40;
  const int needX = std::max<int>(kMinVisible, frame.cx);
  const int needY = std::max<int>(kMinVisible, frame.cy);
  at.x = std::max<LONG>(0, std::min<LONG>(at.x, work.right - needX));
  at.y = std::max<LONG>(0, std::min<LONG>(at.y, work.bottom - needY));
  return at;
}

void TellEditorRefused(const VSTPlugin& plugin) {
  char text[512];
  std::snprintf(text, sizeof text, "The plug-in \"%s\" could not open its editor.", plugin.GetName().c_str());
  (void)ShowMessageText(text, MB_OK | MB_ICONINFORMATION);
}

void TellNoDisplay(const VSTPlugin& plugin) {
  char text[512];
  std::snprintf(text, sizeof text, "The editor of \"%s\" cannot be shown: there is no X11 display to show it on.",
                plugin.GetName().c_str());
  (void)ShowMessageText(text, MB_OK | MB_ICONINFORMATION);
}

void TellNoEditor(const VSTPlugin& plugin) {
  char text[512];
  std::snprintf(text, sizeof text,
                "The plug-in \"%s\" has no editor of its own.\n\n"
                "It is switched on and plays with its present settings.",
                plugin.GetName().c_str());
  (void)ShowMessageText(text, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

bool ShowVstEditor(VSTPlugin* plugin, const std::string& place) {
  if (plugin == nullptr || !plugin->IsLoaded()) return false;
  if (EditorWindow* w = Of(plugin)) {
    (void)ShowWindow(w->frame, SW_SHOWNORMAL);
    (void)BringWindowToTop(w->frame);
    (void)SetForegroundWindow(w->frame);
    return true;
  }
  if (!HasEditor(plugin)) {
    TellNoEditor(*plugin);
    return false;
  }
  RegisterClasses();
  (void)Call(plugin, vst2::effSetEditKnobMode, 0, 0);
  auto* w = new EditorWindow;
  w->plugin = plugin;
  const SIZE view = EditorSize(plugin);
  const SIZE frame = FrameSizeFor(view);
  const POINT at = FramePosition(plugin, frame);
  const std::string title = plugin->GetName() + place;
  HMENU menu = BuildMenu(w);
  w->frame = CreateWindowEx(0, kFrameClass, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, at.x, at.y, frame.cx,
                            frame.cy, nullptr, menu, nullptr, nullptr);
  if (w->frame == nullptr) {
    (void)DestroyMenu(menu);
    delete w;
    return false;
  }
  (void)SetWindowLongPtr(w->frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  Windows()[plugin] = w;
  plugin->AddFlags(kVstPluginEditorOpen);
  w->view = CreateWindowEx(0, kViewClass, "", WS_CHILD | WS_VISIBLE, 0, 0, view.cx, view.cy, w->frame, nullptr,
                           nullptr, nullptr);
  (void)SetWindowLongPtr(w->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  (void)ShowWindow(w->frame, SW_SHOWNORMAL);
  w->native = ui::CreateNativeChild(w->view, view.cx, view.cy);
  if (w->native == 0) {
    (void)DestroyWindow(w->frame);
    TellNoDisplay(*plugin);
    return false;
  }
  w->editorOpen = Call(plugin, vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(w->native)) != 0;
  if (!w->editorOpen) {
    (void)DestroyWindow(w->frame);
    TellEditorRefused(*plugin);
    return false;
  }
  (void)Call(plugin, vst2::effEditTop);
  (void)SetTimer(w->view, kIdleTimer, kVstEditorIdleMs, nullptr);
  (void)SetForegroundWindow(w->frame);
  return true;
}

void CloseVstEditor(VSTPlugin* plugin) {
  if (EditorWindow* w = Of(plugin)) (void)DestroyWindow(w->frame);
}

void ResizeVstEditorFrame(VSTPlugin* plugin, int width, int height) {
  EditorWindow* w = Of(plugin);
  if (w == nullptr || w->view == nullptr) return;
  const SIZE view = width >= 0 ? SIZE{std::max(width, kMinEditorWidth), std::max(height, kMinEditorHeight)}
                               : EditorSize(plugin);
  (void)MoveWindow(w->view, 0, 0, view.cx, view.cy, TRUE);
  if (w->native != 0) ui::PlaceNativeChild(w->native, w->view, view.cx, view.cy);
  const SIZE frame = FrameSizeFor(view);
  RECT r{};
  (void)GetWindowRect(w->frame, &r);
  (void)MoveWindow(w->frame, r.left, r.top, frame.cx, frame.cy, TRUE);
}

HWND VstEditorFrame(const VSTPlugin* plugin) {
  const EditorWindow* w = Of(plugin);
  return w != nullptr ? w->frame : nullptr;
}

HWND VstEditorView(const VSTPlugin* plugin) {
  const EditorWindow* w = Of(plugin);
  return w != nullptr ? w->view : nullptr;
}

uintptr_t VstEditorNativeWindow(const VSTPlugin* plugin) {
  const EditorWindow* w = Of(plugin);
  return w != nullptr ? w->native : 0;
}

}  // namespace rx
