#pragma once
// A plain parent window for control tests that records the notifications,
// owner-draw requests and colour requests its children send.
#include <string>
#include <vector>

#include "platform/ui/ctl/controls.h"
#include "platform/ui/testing/fixture.h"

namespace ctltest {

struct Note {
  UINT msg;
  int id;
  UINT code;
};

struct Drawn {
  UINT type;
  UINT id;
  UINT itemID;
  UINT state;
  uintptr_t data;
  HWND item;
};

struct ParentLog {
  std::vector<Note> commands;
  std::vector<Drawn> drawn;
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<UINT> colourRequests;
  int measureHeightPerData = 0;  // answer item height = data * this (0: leave)

  int Count(int id, UINT code) const {
    int n = 0;
    for (const Note& c : commands)
      if (c.id == id && c.code == code) ++n;
    return n;
  }
};

inline ParentLog*& CurrentLog() {
  static ParentLog* log = nullptr;
  return log;
}

inline LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ParentLog* log = CurrentLog();
  if (log) {
    switch (msg) {
      case WM_COMMAND:
        log->commands.push_back({msg, LOWORD(wParam), HIWORD(wParam)});
        return 0;
      case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        log->drawn.push_back({d->CtlType, d->CtlID, d->itemID, d->itemState, d->itemData, d->hwndItem});
        return TRUE;
      }
      case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (log->measureHeightPerData) m->itemHeight = static_cast<UINT>(m->itemData) * log->measureHeightPerData;
        log->measured.push_back(*m);
        return TRUE;
      }
      default:
        if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) log->colourRequests.push_back(msg);
        break;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline HWND MakeParent(int w = 300, int h = 200) {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc;
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "CtlTestParent";
    RegisterClass(&wc);
    registered = true;
  }
  return CreateWindowEx(0, "CtlTestParent", "parent", WS_POPUP | WS_VISIBLE, 100, 100, w, h,
                        nullptr, nullptr, nullptr, nullptr);
}

// Children stack in creation order, as a dialog template lays them out.
inline HWND MakeChild(HWND parent, const char* cls, const char* text, DWORD style, RECT r, int id) {
  HWND h = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, parent,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  if (h) SetWindowPos(h, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return h;
}

inline std::string TextOf(HWND hwnd) {
  char buf[512] = {};
  GetWindowText(hwnd, buf, sizeof buf);
  return buf;
}

class ControlTest : public rx::ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    CurrentLog() = &log_;
    parent_ = MakeParent();
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    WindowTest::TearDown();
    CurrentLog() = nullptr;
  }
  ParentLog log_;
  HWND parent_ = nullptr;
};

}  // namespace ctltest
