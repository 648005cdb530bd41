/*
 * Runs a child dialog whose rows tie a drop-down list, a fader and a text to one plug-in
 * parameter. A heap-allocated state enters through WM_INITDIALOG, hangs on the window's user data
 * and is freed at WM_DESTROY. A moved fader writes to the plug-in and the texts are read back; a
 * new choice changes the map, which is stored in the plug-in's list entry before everything is
 * refreshed. The plug-in stays the only holder of parameter values.
 */
#include "io/vst/vst_parameter_view.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "io/vst/vst2_abi.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_plugin_list.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/template_builder.h"
#include "platform/ui/win/messages.h"

namespace rx {

namespace {

// A step of Page Up / Page Down: a tenth of the range.
constexpr int kFaderPage = 20;

// The plug-in is borrowed, not owned, and has to outlive the view. The map may hold -1 or numbers
// the plug-in does not have, so test an entry with IsParameter before using it.
struct ParameterView {
  VSTPlugin* plugin = nullptr;
  VstFaderMap map{0, 1, 2, 3, 4, 5, 6, 7};
};

ParameterView* Of(HWND view) { return reinterpret_cast<ParameterView*>(GetWindowLongPtr(view, GWLP_USERDATA)); }

// The list entry that keeps the plug-in's fader map; null when the plug-in
// is not in the list (one loaded by a test or from a project only).
VstPluginListEntry* EntryOf(const VSTPlugin& plugin) {
  VstPluginList& list = GetVstPluginList();
  return list.MutableEntry(list.FindEntry(plugin.Path(), 0, plugin.ShellId(), nullptr));
}

dlgt::DialogTemplate Layout() {
  dlgt::DialogTemplate t = dlgt::Frame("", 389, 149);
  t.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
  dlgt::Static(t, 0xffff, "Auto", 362, 4, 18);
  for (int k = 0; k < kVstParameterFaders; ++k) {
    // Rows are 16 units apart: row 0 starts at 14 and row 7 at 126, whose fader ends at 140,
    // inside the group frame that ends at 146.
    const auto y = static_cast<short>(14 + 16 * k);
    t.items.push_back({"ComboBox", kVstParameterFirstChoice + k, "", 10, y, 110, 120,
                       CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP});
    dlgt::Trackbar(t, kVstParameterFirstFader + k, 124, y, 170, 14, false);
    dlgt::Edit(t, kVstParameterFirstText + k, 298, static_cast<short>(y + 1), 82, true);
  }
  // Last, so that it lies under the controls it frames.
  dlgt::Group(t, 0xffff, "Parameter", 4, 2, 381, 144);
  return t;
}

bool IsParameter(const ParameterView& v, int32_t index) { return index >= 0 && index < v.plugin->GetNumParams(); }

// Entry 0 of each list is "None", so parameter i sits at entry i + 1; ChooseVstFaderParameter
// takes that 1 off again. Both sides have to change together.
void FillChoices(HWND view, const ParameterView& v) {
  const int32_t parameters = v.plugin->GetNumParams();
  for (int k = 0; k < kVstParameterFaders; ++k) {
    const int id = kVstParameterFirstChoice + k;
    (void)SendDlgItemMessage(view, id, CB_RESETCONTENT, 0, 0);
    (void)SendDlgItemMessage(view, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("None"));
    for (int32_t i = 0; i < parameters; ++i) {
      char line[64];
      // Long names are cut to fit the 64 bytes, the terminator included.
      std::snprintf(line, sizeof line, "%02d: %s", i + 1, v.plugin->GetParameterName(i).c_str());
      (void)SendDlgItemMessage(view, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    // With a plug-in of three parameters and the default map, faders 3 to 7 show "None" here while
    // the map keeps their numbers.
    const int32_t index = v.map[static_cast<size_t>(k)];
    (void)SendDlgItemMessage(view, id, CB_SETCURSEL, IsParameter(v, index) ? index + 1 : 0, 0);
  }
}

void FillPrograms(HWND view, const ParameterView& v) {
  const HWND box = GetDlgItem(view, kVstParameterProgramChoice);
  // A layout without a program list has no such control, and there is nothing to fill.
  if (box == nullptr) return;
  (void)SendMessage(box, CB_RESETCONTENT, 0, 0);
  for (int32_t i = 0; i < v.plugin->GetNumPrograms(); ++i) {
    char name[256] = {};
    // A refused call and an empty name both show as "...", so each program still has its entry and
    // the entry number equals the program number.
    if (v.plugin->Dispatch(vst2::effGetProgramNameIndexed, i, -1, name) == 0 || name[0] == '\0') {
      std::snprintf(name, sizeof name, "...");
    }
    char line[300];
    std::snprintf(line, sizeof line, "%d: %s", i + 1, name);
    (void)SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  }
  (void)SendMessage(box, CB_SETCURSEL, v.plugin->GetProgram(), 0);
}

// The texts are read again on each call. With `faders` false the thumbs stay where they are, so
// one being dragged is not pulled away when the plug-in keeps a slightly different value.
void Refresh(HWND view, ParameterView& v, bool faders) {
  for (int k = 0; k < kVstParameterFaders; ++k) {
    const int32_t index = v.map[static_cast<size_t>(k)];
    const bool on = IsParameter(v, index);
    (void)SetDlgItemText(view, kVstParameterFirstText + k, on ? v.plugin->GetParameterText(index).c_str() : "");
    if (!faders) continue;
    // Truncated, not rounded: 0.5 gives position 100, and 0.999 gives 199.8 and so 199. Only a
    // full 1.0 reaches 200.
    const int position = on ? static_cast<int>(std::trunc(v.plugin->GetParameter(index) * kVstParameterFaderRange)) : 0;
    (void)SendDlgItemMessage(view, kVstParameterFirstFader + k, TBM_SETPOS, TRUE, position);
  }
}

void StoreMap(const ParameterView& v) {
  VstPluginListEntry* entry = EntryOf(*v.plugin);
  // Without a list entry the choice lasts only as long as the view.
  if (entry == nullptr) return;
  for (int k = 0; k < kVstParameterFaders; ++k) entry->faderMap[k] = v.map[static_cast<size_t>(k)];
  (void)GetVstPluginList().Write();
}

INT_PTR ViewProc(HWND view, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* v = reinterpret_cast<ParameterView*>(lParam);
    (void)SetWindowLongPtr(view, GWLP_USERDATA, lParam);
    // The stored map has to be in place before the lists are filled and the faders set, since both
    // read it.
    if (const VstPluginListEntry* entry = EntryOf(*v->plugin)) {
      for (int k = 0; k < kVstParameterFaders; ++k) v->map[static_cast<size_t>(k)] = entry->faderMap[k];
    }
    FillChoices(view, *v);
    FillPrograms(view, *v);
    for (int k = 0; k < kVstParameterFaders; ++k) {
      const int id = kVstParameterFirstFader + k;
      (void)SendDlgItemMessage(view, id, TBM_SETRANGE, FALSE, MAKELPARAM(0, kVstParameterFaderRange));
      (void)SendDlgItemMessage(view, id, TBM_SETPAGESIZE, 0, kFaderPage);
    }
    Refresh(view, *v, true);
    return FALSE;
  }
  ParameterView* v = Of(view);
  // Messages that come before WM_INITDIALOG or after WM_DESTROY find no state and are left alone.
  if (v == nullptr) return FALSE;
  switch (msg) {
    case WM_HSCROLL: {
      const int k = GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) - kVstParameterFirstFader;
      if (k < 0 || k >= kVstParameterFaders) return FALSE;
      const int32_t index = v->map[static_cast<size_t>(k)];
      if (!IsParameter(*v, index)) return TRUE;
      const auto position = static_cast<int>(SendMessage(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0));
      // In double, so that each position gives the float nearest its share.
      (void)v->plugin->SetParameter(index, static_cast<float>(position * 0.005));
      Refresh(view, *v, false);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (HIWORD(wParam) != CBN_SELCHANGE) {
        // The preset commands belong to the window around the view.
        if (id >= 3945 && id <= 3948) (void)SendMessage(GetParent(view), WM_COMMAND, wParam, lParam);
        return FALSE;
      }
      if (id == kVstParameterProgramChoice) {
        const auto program = static_cast<int32_t>(SendDlgItemMessage(view, id, CB_GETCURSEL, 0, 0));
        // With no entry selected the list answers a negative number, which must not reach the
        // plug-in as a program.
        if (program >= 0 && v->plugin->IsLoaded()) (void)v->plugin->SetProgram(program);
        Refresh(view, *v, true);
        return TRUE;
      }
      const int k = id - kVstParameterFirstChoice;
      if (k < 0 || k >= kVstParameterFaders) return FALSE;
      const auto selection = static_cast<int>(SendDlgItemMessage(view, id, CB_GETCURSEL, 0, 0));
      // The sign bit of GetKeyState tells that the key is down.
      const bool following = GetKeyState(VK_SHIFT) < 0;
      v->map = ChooseVstFaderParameter(v->map, k, selection, v->plugin->GetNumParams(), following);
      // Following also changes the faders after this one, so their lists need new selections.
      // Without it the list just used already shows its choice.
      if (following) FillChoices(view, *v);
      StoreMap(*v);
      Refresh(view, *v, true);
      return TRUE;
    }
    case WM_LBUTTONUP:
      (void)SetFocus(view);
      return FALSE;
    // The window's pointer is cleared before the state is deleted, so a later message finds null
    // and not freed memory.
    case WM_DESTROY:
      (void)SetWindowLongPtr(view, GWLP_USERDATA, 0);
      delete v;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Say list 2 picks entry 8 of a plug-in with 10 parameters while following: fader 2 gets parameter
// 7, faders 3 and 4 get 8 and 9, and faders 5 to 7 get -1. Picking "None" while following clears
// all the later faders too. Faders before k keep their parameters.
VstFaderMap ChooseVstFaderParameter(VstFaderMap map, int k, int selection, int32_t parameters, bool following) {
  if (k < 0 || k >= kVstParameterFaders) return map;
  map[static_cast<size_t>(k)] = selection - 1;
  if (!following) return map;
  for (int j = k + 1; j < kVstParameterFaders; ++j) {
    const int32_t next = map[static_cast<size_t>(k)] + (j - k);
    map[static_cast<size_t>(j)] = map[static_cast<size_t>(k)] >= 0 && next < parameters ? next : -1;
  }
  return map;
}

HWND CreateVstParameterView(HWND parent, VSTPlugin* plugin) {
  if (plugin == nullptr) return nullptr;
  RegisterStandardControls();
  auto* v = new ParameterView;
  v->plugin = plugin;
  const dlgt::DialogTemplate t = Layout();
  const HWND view = CreateDialogIndirectParam(nullptr, &t, parent, ViewProc, reinterpret_cast<LPARAM>(v));
  // Once the window exists it frees the state itself at WM_DESTROY; without a window that message
  // cannot come.
  if (view == nullptr) delete v;
  return view;
}

void RefreshVstParameterView(HWND view) {
  if (ParameterView* v = view != nullptr ? Of(view) : nullptr) Refresh(view, *v, true);
}

VstFaderMap VstParameterViewMap(HWND view) {
  const ParameterView* v = view != nullptr ? Of(view) : nullptr;
  return v != nullptr ? v->map : VstFaderMap{-1, -1, -1, -1, -1, -1, -1, -1};
}

}  // namespace rx
