/*
 * Shows a loaded plug-in in one floating frame holding two child views, of which one is visible at
 * a time: the generic parameter list and, for a plug-in with an editor, a view around a native
 * child window. ShowVstEditor builds the frame and enters it in Windows(), the map through which
 * the other entry points find it again. Menu commands arrive at FrameProc and go on to OnCommand,
 * while ViewProc drives the editor's idle calls. Teardown hangs on the window messages: WM_DESTROY
 * closes the editor and stores position and preference, and the frame's WM_NCDESTROY frees the
 * state.
 */
#include "io/vst/vst_editor_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/core/failure.h"
#include "engine/playback/transport.h"
#include "engine/project/project_io.h"
#include "io/vst/valid_file_name.h"
#include "io/vst/vst2_abi.h"
#include "io/vst/vst_parameter_view.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_list.h"
#include "io/vst/vst_preset_files.h"
#include "platform/base/folders.h"
#include "platform/base/profile.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/dlg/filedialog.h"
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
// Also the limit below which a requested size is raised; see EditorSize and ResizeVstEditorFrame.
constexpr int kMinEditorHeight = 20;
// The frame is placed so that at least this much fits on the desktop.
constexpr int kMinVisible = 300;

// State of one open window, reached from the plug-in through Windows() and from the frame and view
// through GWLP_USERDATA. Once the frame exists it owns this object and WM_NCDESTROY deletes it, so
// destroying the frame is the way to free it.
struct EditorWindow {
  VSTPlugin* plugin = nullptr;
  HWND frame = nullptr;
  HWND view = nullptr;    // the plug-in's own editor; null without one
  HWND params = nullptr;  // the parameter view, always there
  // Parent window handed to the plug-in with effEditOpen; 0 before it is made and after the view
  // is destroyed.
  uintptr_t native = 0;
  // Set only when effEditOpen answered non-zero. Idle and close calls depend on it, so a refused
  // editor gets neither.
  bool editorOpen = false;
  // The "Programs" pop-up, kept so FillPrograms can refill it in place. It belongs to the menu bar
  // and goes with it.
  HMENU programs = nullptr;
};

// An entry lives from just after the frame is created until its WM_NCDESTROY, so lookups still
// succeed while WM_DESTROY is being handled.
std::map<const VSTPlugin*, EditorWindow*>& Windows() {
  static std::map<const VSTPlugin*, EditorWindow*> windows;
  return windows;
}

EditorWindow* Of(const VSTPlugin* plugin) {
  auto it = Windows().find(plugin);
  return it != Windows().end() ? it->second : nullptr;
}

// Null for messages sent during CreateWindowEx, because the pointer is stored after that call
// returns; both window procedures therefore test it.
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
  // The plug-in points this at a rectangle of its own. It stays null when the call fails or is
  // ignored, and the size then falls to the minimum.
  vst2::ERect* rect = nullptr;
  (void)Call(plugin, vst2::effEditGetRect, 0, 0, &rect);
  int width = rect != nullptr ? rect->right - rect->left : 0;
  int height = rect != nullptr ? rect->bottom - rect->top : 0;
  bool ok = true;
  // A side equal to the minimum counts as unreported too. A rectangle of 400 x 15 gives 400 x 20
  // with `reported` false.
  if (width <= kMinEditorWidth) { width = kMinEditorWidth; ok = false; }
  if (height <= kMinEditorHeight) { height = kMinEditorHeight; ok = false; }
  if (reported) *reported = ok;
  return SIZE{width, height};
}

// Outer size for a given view: room for the edges, caption and menu bar is added. With a 2-pixel
// edge, a view 500 wide needs a frame 506 wide.
SIZE FrameSizeFor(SIZE view) {
  return SIZE{view.cx + 3 * GetSystemMetrics(SM_CXEDGE),
              view.cy + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYEDGE) + 9};
}

void FillPrograms(EditorWindow* w) {
  // Rebuilds the list from nothing, so new names and the tick on the current program show after a
  // load or a program change. Deleting at position 0 until none is left also destroys the old
  // sub-menus, which DeleteMenu does for pop-up items.
  HMENU menu = w->programs;
  while (GetMenuItemCount(menu) > 0) (void)DeleteMenu(menu, 0, MF_BYPOSITION);
  // Command ids bound the list: 34600 to 36399 leaves room for 1800 programs, and later ones get
  // no item.
  const int count = std::min<int>(w->plugin->GetNumPrograms(),
                                  static_cast<int>(kVstEditorLastProgram - kVstEditorFirstProgram + 1));
  const int current = w->plugin->GetProgram();
  // Without programs a single ticked item stands in. Choosing it reaches OnCommand as program 0,
  // which fails the count test there and selects nothing.
  if (count <= 0) {
    (void)AppendMenu(menu, MF_STRING | MF_CHECKED, kVstEditorFirstProgram, "Default");
    return;
  }
  // Long lists go in runs of 128 per sub-menu, 32 items per column.
  HMENU run = menu;
  for (int i = 0; i < count; ++i) {
    // With 300 programs, new sub-menus start at i = 0, 128 and 256. With 128 or fewer, `run`
    // remains the menu itself and the items go straight into it.
    if (count > 128 && i % 128 == 0) {
      run = CreatePopupMenu();
      char title[32];
      std::snprintf(title, sizeof title, "%3d - %3d", i + 1, i + 128);
      (void)AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(run), title);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%2d %s", i + 1, w->plugin->GetProgramName(i).c_str());
    UINT flags = MF_STRING | (i == current ? MF_CHECKED : 0);
    // Starts a new column at items 32, 64 and 96 of a run. The first item of a run is left out,
    // since a break there would have no column before it.
    if (i % 128 != 0 && i % 32 == 0) flags |= MF_MENUBARBREAK;
    (void)AppendMenu(run, flags, kVstEditorFirstProgram + static_cast<UINT>(i), text);
  }
}

// Returns a bar that the caller owns until a frame is created with it; from then on it is
// destroyed along with the frame.
HMENU BuildMenu(EditorWindow* w) {
  HMENU bar = CreateMenu();
  HMENU plugin = CreatePopupMenu();
  (void)AppendMenu(plugin, MF_STRING | (HasEditor(w->plugin) ? 0u : MF_GRAYED), kVstEditorCmdPluginDialog,
                   "Plug-in dialog");
  (void)AppendMenu(plugin, MF_STRING, kVstEditorCmdParameterDialog, "Parameter dialog");
  (void)AppendMenu(plugin, MF_SEPARATOR, 0, nullptr);
  (void)AppendMenu(plugin, MF_STRING, kVstEditorCmdBypass, "Bypass");
  (void)AppendMenu(plugin, MF_STRING | MF_GRAYED, kVstEditorCmdMonitoring, "Monitoring");
  (void)AppendMenu(plugin, MF_SEPARATOR, 0, nullptr);
  (void)AppendMenu(plugin, MF_STRING, kVstEditorCmdLoadPatch, "Load patch");
  (void)AppendMenu(plugin, MF_STRING, kVstEditorCmdSavePatch, "Save patch");
  (void)AppendMenu(plugin, MF_STRING, kVstEditorCmdLoadBank, "Load bank");
  (void)AppendMenu(plugin, MF_STRING, kVstEditorCmdSaveBank, "Save bank");
  (void)AppendMenu(plugin, MF_SEPARATOR, 0, nullptr);
  (void)AppendMenu(plugin, MF_STRING, kVstEditorCmdRandomize, "Randomize parameter");
  (void)AppendMenu(plugin, MF_STRING | MF_GRAYED, kVstEditorCmdAutomate, "Automate next parameter");
  (void)AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(plugin), "Plugin");
  // Has to exist before FillPrograms, which works on w->programs.
  w->programs = CreatePopupMenu();
  (void)AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(w->programs), "Programs");
  FillPrograms(w);
  return bar;
}

void Refresh(EditorWindow* w) {
  // No background erase, so the view is not blanked before it is painted again.
  if (w->view != nullptr) (void)InvalidateRect(w->view, nullptr, FALSE);
  RefreshVstParameterView(w->params);
}

// By the views' own style: while the frame goes, nothing in it is visible.
bool Shown(HWND view) { return view != nullptr && (GetWindowLongPtr(view, GWL_STYLE) & WS_VISIBLE) != 0; }
bool ParametersShown(const EditorWindow* w) { return Shown(w->params); }
bool EditorShown(const EditorWindow* w) { return Shown(w->view); }

// Puts the menu ticks in line with the views' visible style, so it must run after the show and
// hide calls.
void CheckViews(EditorWindow* w) {
  HMENU menu = GetMenu(w->frame);
  (void)CheckMenuItem(menu, kVstEditorCmdPluginDialog, EditorShown(w) ? MF_CHECKED : MF_UNCHECKED);
  (void)CheckMenuItem(menu, kVstEditorCmdParameterDialog, ParametersShown(w) ? MF_CHECKED : MF_UNCHECKED);
}

// Switches between the two views, then fits the frame, moves the focus and updates the ticks.
// Asking for the editor when there is no view changes nothing but the ticks.
void ShowView(EditorWindow* w, bool parameters) {
  if (parameters) {
    if (w->view != nullptr) (void)ShowWindow(w->view, SW_HIDE);
    (void)ShowWindow(w->params, SW_SHOW);
    ResizeVstEditorFrame(w->plugin, -2, -2);
    (void)SetFocus(w->params);
  } else if (w->view != nullptr) {
    (void)ShowWindow(w->params, SW_HIDE);
    (void)ShowWindow(w->view, SW_SHOW);
    // The parameter view must be hidden by now: ResizeVstEditorFrame looks at its style first and
    // would otherwise fit the frame to the parameters instead of the editor.
    ResizeVstEditorFrame(w->plugin, -1, -1);
    (void)SetFocus(w->view);
  }
  CheckViews(w);
}

// Looks the plug-in up by path and shell id, as one file can hold several plug-ins. Callers test
// the result for null.
VstPluginListEntry* EntryOf(const VSTPlugin& plugin) {
  VstPluginList& list = GetVstPluginList();
  return list.MutableEntry(list.FindEntry(plugin.Path(), 0, plugin.ShellId(), nullptr));
}

// ---- programs and banks in files --------------------------------------------------------

const char* Filter(VstPresetKind kind) {
  return kind == VstPresetKind::kBank ? "VST Banks|*.fxb|All|*.*||" : "VST Presets|*.fxp|All|*.*||";
}
const char* Extension(VstPresetKind kind) { return kind == VstPresetKind::kBank ? "fxb" : "fxp"; }

// The file the user picks; empty when cancelled. Saving proposes the
// current program's name and forces the kind's extension.
std::string ChoosePresetFile(EditorWindow* w, VstPresetKind kind, bool save) {
  const bool bank = kind == VstPresetKind::kBank;
  const std::string proposed = save ? ProposedVstPresetFileName(*w->plugin, kind) : std::string();
  CFileDialog dialog(save ? FALSE : TRUE, Extension(kind), save ? proposed.c_str() : nullptr,
                     OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST), Filter(kind));
  // Owned by the frame, so the dialog stays above it and blocks it while open.
  dialog.m_ofn.hwndOwner = w->frame;
  dialog.m_ofn.title = save ? (bank ? "Save bank" : "save patch") : (bank ? "Load bank" : "Load patch");
  dialog.m_ofn.initialDir = platform::GetProfileString(platform::kProgramIni, "Paths", "VSTPluginsDirectory", "");
  if (dialog.DoModal() != IDOK) return std::string();
  std::string path(dialog.GetPathName());
  if (save) {
    const std::string ext = std::string(".") + Extension(kind);
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot counts as the start of an extension only after the last slash. "/a.b/Lead" keeps its
    // folder name and becomes "/a.b/Lead.fxp", and "/a.b/Lead.txt" ends up as the same path.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    path += ext;
  }
  return path;
}

void TellSaveFailed(const std::string& error) { (void)ShowMessageText(error.c_str(), MB_OK | MB_ICONERROR); }

void SavePreset(EditorWindow* w, VstPresetKind kind) {
  const std::string path = ChoosePresetFile(w, kind, true);
  if (path.empty()) return;
  std::string error;
  if (!SaveVstPresetFile(*w->plugin, kind, path, &error)) TellSaveFailed(error);
}

// Shift and Ctrl with "Save bank": every program in a bank file of its own,
// named after it, in the current folder.
void SaveEveryProgramAsBank(EditorWindow* w) {
  VSTPlugin* p = w->plugin;
  const int32_t current = p->GetProgram();
  for (int32_t i = 0; i < p->GetNumPrograms(); ++i) {
    (void)p->SetProgram(i);
    std::string name = p->GetProgramName(i);
    (void)MakeValidFileName(&name, false);
    if (name.empty()) name = "Untitled";
    std::string error;
    if (!SaveVstPresetFile(*p, VstPresetKind::kBank, name + ".fxb", &error)) {
      TellSaveFailed(error);
      // Leaves the loop instead of returning, so one failure gives one message and the original
      // program is still restored below.
      break;
    }
  }
  (void)p->SetProgram(current);
}

void LoadPreset(EditorWindow* w, VstPresetKind kind) {
  const std::string path = ChoosePresetFile(w, kind, false);
  if (path.empty()) return;
  // A negative result means failure. GetKeyState is negative while the key is down, so holding
  // Shift is passed on as the last argument.
  if (LoadVstPresetFile(*w->plugin, kind, path, GetKeyState(VK_SHIFT) < 0) < 0) {
    char text[1200];
    std::snprintf(text, sizeof text, "\"%s\" could not be read as a %s of this plug-in.", path.c_str(),
                  kind == VstPresetKind::kBank ? "bank" : "patch");
    (void)ShowMessageText(text, MB_OK | MB_ICONERROR);
  }
  // Runs after a failed load as well, so menu and views show whatever state the plug-in is in now.
  FillPrograms(w);
  Refresh(w);
}

// Carries out menu commands; ids it does not know are ignored.
void OnCommand(EditorWindow* w, UINT id) {
  VSTPlugin* p = w->plugin;
  if (id == kVstEditorCmdBypass) {
    // Toggles the flag, then reads it back for the tick so that menu and plug-in agree.
    if (p->Flags() & kVstPluginBypassed) p->ClearFlags(kVstPluginBypassed);
    else p->AddFlags(kVstPluginBypassed);
    (void)CheckMenuItem(GetMenu(w->frame), kVstEditorCmdBypass,
                        (p->Flags() & kVstPluginBypassed) ? MF_CHECKED : MF_UNCHECKED);
  } else if (id == kVstEditorCmdPluginDialog) {
    if (w->view != nullptr) ShowView(w, false);
  } else if (id == kVstEditorCmdParameterDialog) {
    ShowView(w, true);
  } else if (id == kVstEditorCmdSavePatch) {
    SavePreset(w, VstPresetKind::kProgram);
  } else if (id == kVstEditorCmdSaveBank) {
    // Both keys must be down when the command arrives; with just one of them it is an ordinary
    // bank save.
    if (GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0) SaveEveryProgramAsBank(w);
    else SavePreset(w, VstPresetKind::kBank);
  } else if (id == kVstEditorCmdLoadPatch) {
    LoadPreset(w, VstPresetKind::kProgram);
  } else if (id == kVstEditorCmdLoadBank) {
    LoadPreset(w, VstPresetKind::kBank);
  } else if (id == kVstEditorCmdRandomize) {
    // rand() reaches RAND_MAX, far above 32767: the value is kept in 0..1.
    for (int32_t i = 0; i < p->GetNumParams(); ++i) {
      (void)p->SetParameter(i, static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX));
    }
    Refresh(w);
  } else if (id >= kVstEditorFirstProgram && id <= kVstEditorLastProgram) {
    // Id 34605 is program 5, listed as number 6. The count is checked again because the menu may
    // be older than the plug-in's present state, and because of the "Default" item.
    const int program = static_cast<int>(id - kVstEditorFirstProgram);
    if (program < p->GetNumPrograms() && p->IsLoaded()) (void)p->SetProgram(program);
    FillPrograms(w);
    Refresh(w);
  }
}

// Window procedure of the view that holds the native child. It gives the plug-in its idle time
// and, when destroyed, ends the editor.
LRESULT ViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditorWindow* w = Of(hwnd);
  switch (msg) {
    case WM_TIMER:
      if (w != nullptr && w->editorOpen && wParam == kIdleTimer) (void)Call(w->plugin, vst2::effEditIdle);
      return 0;
    case WM_DESTROY:
      if (w != nullptr) {
        (void)KillTimer(hwnd, kIdleTimer);
        // Closing comes before destroying the native child, so the plug-in can take down its own
        // windows while their parent still exists.
        if (w->editorOpen) (void)Call(w->plugin, vst2::effEditClose);
        w->editorOpen = false;
        if (w->native != 0) ui::DestroyNativeChild(w->native);
        w->native = 0;
        // The frame may outlive the view for a moment; clearing the handle keeps Refresh and the
        // accessors from using a destroyed window.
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
    // A parent receives WM_DESTROY before its children do, so both views still exist here and
    // their styles can be read.
    case WM_DESTROY:
      if (w != nullptr) {
        // The view last shown is the one the plug-in opens in next time.
        if (VstPluginListEntry* entry = EntryOf(*w->plugin); entry != nullptr && w->view != nullptr) {
          const int32_t preference = ParametersShown(w) ? 1 : 0;
          // The list is written only when the choice changed, so an ordinary close does not touch
          // the stored file.
          if (entry->preference != preference) {
            entry->preference = preference;
            (void)GetVstPluginList().Write();
          }
        }
        RECT r{};
        (void)GetWindowRect(hwnd, &r);
        // Stored one higher than the real position, because 0, 0 stands for "no position yet" in
        // FramePosition. A frame at 0, 0 is kept as 1, 1 and read back as 0, 0.
        w->plugin->WindowLeft() = r.left + 1;
        w->plugin->WindowTop() = r.top + 1;
        w->plugin->ClearFlags(kVstPluginEditorOpen);
      }
      return 0;
    // Last message the frame gets, after its children are gone, so no view can still reach `w`
    // when it is deleted.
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
  // A class name can be registered once per process; later windows reuse both classes.
  if (registered) return;
  registered = true;
  WNDCLASS wc{};
  wc.lpfnWndProc = FrameProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kFrameClass;
  (void)RegisterClass(&wc);
  // The structure is reused, so the view class has the same brush and cursor as the frame class.
  wc.lpfnWndProc = ViewProc;
  wc.lpszClassName = kViewClass;
  (void)RegisterClass(&wc);
}

// The stored position when it is on the desktop, else near the cursor,
// moved so that the frame (at least 300 x 300) fits the work area.
POINT FramePosition(VSTPlugin* plugin, SIZE frame) {
  // Starts as the whole screen, which stays in force if the work area cannot be read.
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
  // Opens 40 pixels up and left of the cursor; nearer to an edge than that, the coordinate is left
  // as it is and does not turn negative.
  if (at.x > 39) at.x -= 40;
  if (at.y > 39) at.y -= 40;
  const int needX = std::max<int>(kMinVisible, frame.cx);
  const int needY = std::max<int>(kMinVisible, frame.cy);
  // With a work area ending at 1920, a frame 500 wide and the cursor at 1800, x goes from 1760 to
  // 1420. The outer max wins when the frame is larger than the area, keeping its top left corner
  // on the screen.
  at.x = std::max<LONG>(0, std::min<LONG>(at.x, work.right - needX));
  at.y = std::max<LONG>(0, std::min<LONG>(at.y, work.bottom - needY));
  return at;
}

// Holds the replacement for the space bar's action. Empty means the default, MySpace on the active
// project.
std::function<void()>& SpaceAction() {
  static std::function<void()> action;
  return action;
}

// The plug-in window `hwnd` lies in (the window itself or one inside it).
EditorWindow* WindowAround(HWND hwnd) {
  for (HWND h = hwnd; h != nullptr; h = GetParent(h)) {
    for (const auto& [plugin, w] : Windows()) {
      if (w->frame == h) return w;
    }
  }
  return nullptr;
}

bool IsEditField(HWND hwnd) {
  char name[64] = {};
  if (hwnd == nullptr || GetClassName(hwnd, name, sizeof name) <= 0) return false;
  std::string lower(name);
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "edit" || lower == "richedit" || lower == "mixeredit";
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

}  // namespace

bool TakeVstEditorKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR) return false;
  EditorWindow* w = WindowAround(msg.hwnd);
  if (w == nullptr) return false;
  const bool space = msg.message == WM_KEYDOWN ? msg.wParam == VK_SPACE : msg.wParam == ' ';
  if (space) {
    // Left to the field, so a space can be typed there.
    if (IsEditField(msg.hwnd)) return false;
    constexpr LPARAM kWasDown = 0x40000000;  // an auto-repeat
    // The repeat bit is looked at for key-downs alone; a character message acts whenever it
    // arrives.
    if (msg.message == WM_CHAR || (msg.lParam & kWasDown) == 0) {
      if (SpaceAction()) {
        SpaceAction()();
      } else {
        MySpace(GetActiveProject());
      }
    }
    return true;
  }
  if (msg.message != WM_KEYDOWN) return false;
  // Applies when the view itself has the focus. The virtual key code travels as the value, and the
  // key counts as taken whatever the plug-in answers.
  if (w->view != nullptr && msg.hwnd == w->view) {
    (void)Call(w->plugin, vst2::effEditKey, 0, static_cast<intptr_t>(msg.wParam));
    return true;
  }
  // Key-downs on the frame itself stop here; those of other child controls return false and take
  // their normal course.
  return msg.hwnd == w->frame;
}

void SetVstEditorSpaceAction(std::function<void()> action) { SpaceAction() = std::move(action); }

bool ShowVstEditor(VSTPlugin* plugin, const std::string& place) {
  if (plugin == nullptr || !plugin->IsLoaded()) return false;
  // A second request only raises the existing window; its title keeps the `place` it was made
  // with.
  if (EditorWindow* w = Of(plugin)) {
    (void)ShowWindow(w->frame, SW_SHOWNORMAL);
    (void)BringWindowToTop(w->frame);
    (void)SetForegroundWindow(w->frame);
    return true;
  }
  RegisterClasses();
  const bool editor = HasEditor(plugin);
  if (editor) (void)Call(plugin, vst2::effSetEditKnobMode, 0, 0);
  // A plug-in without an editor of its own, or whose user last left it in
  // the parameter view, opens there.
  const VstPluginListEntry* entry = EntryOf(*plugin);
  const bool parameters = !editor || (entry != nullptr && entry->preference != 0);
  auto* w = new EditorWindow;
  w->plugin = plugin;
  // Asked before the editor is open. ShowView at the end asks again, so a size that is known only
  // after effEditOpen still takes effect.
  const SIZE editorSize = editor ? EditorSize(plugin) : SIZE{0, 0};
  const SIZE view = parameters ? SIZE{kVstParameterViewWidth, kVstParameterViewHeight} : editorSize;
  const SIZE frame = FrameSizeFor(view);
  const POINT at = FramePosition(plugin, frame);
  const std::string title = plugin->GetName() + place;
  HMENU menu = BuildMenu(w);
  w->frame = CreateWindowEx(0, kFrameClass, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, at.x, at.y, frame.cx,
                            frame.cy, nullptr, menu, nullptr, nullptr);
  // With no frame there will be no WM_NCDESTROY, so menu and state are released by hand. Later
  // failures destroy the frame instead, which frees both.
  if (w->frame == nullptr) {
    (void)DestroyMenu(menu);
    delete w;
    return false;
  }
  (void)SetWindowLongPtr(w->frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  // Entered before the editor opens, so a size request the plug-in makes from within effEditOpen
  // already finds its window.
  Windows()[plugin] = w;
  plugin->AddFlags(kVstPluginEditorOpen);
  w->params = CreateVstParameterView(w->frame, plugin);
  if (w->params == nullptr) {
    (void)DestroyWindow(w->frame);
    return false;
  }
  (void)MoveWindow(w->params, 0, 0, kVstParameterViewWidth, kVstParameterViewHeight, FALSE);
  if (editor) {
    // Made even when the window opens on the parameters: the editor is opened behind them, and the
    // menu can switch to it at once.
    w->view = CreateWindowEx(0, kViewClass, "", WS_CHILD | (parameters ? 0u : WS_VISIBLE), 0, 0, editorSize.cx,
                             editorSize.cy, w->frame, nullptr, nullptr, nullptr);
    (void)SetWindowLongPtr(w->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  (void)ShowWindow(w->frame, SW_SHOWNORMAL);
  if (editor) {
    w->native = ui::CreateNativeChild(w->view, editorSize.cx, editorSize.cy);
    // After DestroyWindow `w` no longer exists, so the message takes its name from the plug-in.
    if (w->native == 0) {
      (void)DestroyWindow(w->frame);
      TellNoDisplay(*plugin);
      return false;
    }
    // 0 means the plug-in refused or raised, as Call answers 0 for both. WM_DESTROY then skips
    // effEditClose.
    w->editorOpen = Call(plugin, vst2::effEditOpen, 0, 0, reinterpret_cast<void*>(w->native)) != 0;
    if (!w->editorOpen) {
      (void)DestroyWindow(w->frame);
      TellEditorRefused(*plugin);
      return false;
    }
    (void)Call(plugin, vst2::effEditTop);
    (void)SetTimer(w->view, kIdleTimer, kVstEditorIdleMs, nullptr);
  }
  ShowView(w, parameters);
  (void)SetForegroundWindow(w->frame);
  return true;
}

// Does nothing for a plug-in without a window. The rest of the teardown happens in the window
// procedures while DestroyWindow runs.
void CloseVstEditor(VSTPlugin* plugin) {
  if (EditorWindow* w = Of(plugin)) (void)DestroyWindow(w->frame);
}

// Sizes the visible view first and then the frame around it; the frame's top left corner stays
// where it is.
void ResizeVstEditorFrame(VSTPlugin* plugin, int width, int height) {
  EditorWindow* w = Of(plugin);
  if (w == nullptr) return;
  SIZE view{};
  if (width == -2 || ParametersShown(w)) {
    // The parameter view keeps its own size, whatever the plug-in asks.
    view = SIZE{kVstParameterViewWidth, kVstParameterViewHeight};
    (void)MoveWindow(w->params, 0, 0, view.cx, view.cy, TRUE);
  } else {
    if (w->view == nullptr) return;
    // A size asked for while the editor is hidden is dropped; ShowView reads the current one when
    // the editor comes back.
    if (width >= 0 && !EditorShown(w)) return;
    // A request for 50 x 10 becomes 100 x 20. A negative width takes the size the plug-in reports,
    // with the same minimum.
    view = width >= 0 ? SIZE{std::max(width, kMinEditorWidth), std::max(height, kMinEditorHeight)}
                      : EditorSize(plugin);
    (void)MoveWindow(w->view, 0, 0, view.cx, view.cy, TRUE);
    // The native child is a window apart from the view and does not follow its size by itself.
    if (w->native != 0) ui::PlaceNativeChild(w->native, w->view, view.cx, view.cy);
  }
  const SIZE frame = FrameSizeFor(view);
  RECT r{};
  (void)GetWindowRect(w->frame, &r);
  (void)MoveWindow(w->frame, r.left, r.top, frame.cx, frame.cy, TRUE);
}

HWND VstEditorParameterView(const VSTPlugin* plugin) {
  const EditorWindow* w = Of(plugin);
  return w != nullptr ? w->params : nullptr;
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
