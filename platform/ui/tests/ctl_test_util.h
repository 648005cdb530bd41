/*
 * Links a real parent window to a ParentLog that tests can read. ControlTest stores the address of
 * its log in CurrentLog before it creates the window; ParentProc then copies the fields it needs
 * from each message of interest into the log's vectors. Tests also steer the parent through the
 * log, since vetoCode and measureHeightPerData change what ParentProc answers. There is one log
 * pointer for the program, so one log records at a time, and while it is null messages go straight
 * to DefWindowProc.
 */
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

// A WM_NOTIFY as the list and tree views send it.
struct Notified {
  UINT code = 0;
  int id = 0;
  int item = -1;  // list view item / column
  int sub = 0;
  UINT newState = 0;
  UINT oldState = 0;
  LPARAM param = 0;
  HTREEITEM tvOld = nullptr;
  HTREEITEM tvNew = nullptr;
  UINT action = 0;
};

struct ParentLog {
  std::vector<Note> commands;
  std::vector<Notified> notes;
  // Notification codes are negative numbers held in a UINT, so the default 0 matches none of them
  // and the parent answers 0.
  UINT vetoCode = 0;  // WM_NOTIFY code answered TRUE
  int Notes(UINT code) const {
    int n = 0;
    for (const Notified& x : notes) n += x.code == code ? 1 : 0;
    return n;
  }
  // Runs through to the end so that the latest match wins, and returns null without one. The
  // result points into notes: clearing the vector or recording another notification can invalidate
  // it.
  const Notified* Last(UINT code) const {
    const Notified* found = nullptr;
    for (const Notified& x : notes)
      if (x.code == code) found = &x;
    return found;
  }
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

inline std::string GetClassNameString(HWND hwnd) {
  char buf[64] = {};
  GetClassName(hwnd, buf, sizeof buf);
  return buf;
}

// Returns a reference so that callers can assign through it. The static inside an inline function
// is shared by the sources that include this header.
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
      case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        Notified n;
        n.code = hdr->code;
        n.id = static_cast<int>(hdr->idFrom);
        const int code = static_cast<int>(hdr->code);
        // The signed copy makes the ranges testable: LVN_ITEMCHANGED is -101 and lands here, tree
        // view codes start at -400. The range has to be known before the cast, because each family
        // puts its own structure behind NMHDR.
        if (code <= -100 && code > -200) {
          const auto* lv = reinterpret_cast<const NMLISTVIEW*>(lParam);
          n.item = lv->iItem;
          n.sub = lv->iSubItem;
          n.newState = lv->uNewState;
          n.oldState = lv->uOldState;
          n.param = lv->lParam;
        } else if (code <= -400 && code > -500) {
          const auto* tv = reinterpret_cast<const NMTREEVIEW*>(lParam);
          n.tvOld = tv->itemOld.hItem;
          n.tvNew = tv->itemNew.hItem;
          n.param = tv->itemNew.lParam;
          n.action = tv->action;
        } else if ((hdr->code == NM_CLICK || hdr->code == NM_DBLCLK) &&
                   GetClassNameString(hdr->hwndFrom) == kListViewClass) {
          // Many controls send NM_CLICK, so the sender's class decides whether item fields follow
          // the header. A click from a tree leaves item at -1.
          const auto* a = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
          n.item = a->iItem;
          n.sub = a->iSubItem;
        }
        // Recorded before the answer, so a vetoed notification is counted too.
        log->notes.push_back(n);
        return hdr->code == log->vetoCode ? TRUE : 0;
      }
      case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        log->drawn.push_back({d->CtlType, d->CtlID, d->itemID, d->itemState, d->itemData, d->hwndItem});
        return TRUE;
      }
      case WM_MEASUREITEM: {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Written before the copy below, so measured holds the answered height: data 3 with a
        // factor of 10 gives 30.
        if (log->measureHeightPerData) m->itemHeight = static_cast<UINT>(m->itemData) * log->measureHeightPerData;
        log->measured.push_back(*m);
        return TRUE;
      }
      default:
        // Only noted here; the break leads to DefWindowProc, which supplies the brush.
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
  // Puts each new child beneath its earlier siblings, so the z-order read from the top is the
  // creation order.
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
    // Set before MakeParent, so that messages sent during creation are recorded.
    CurrentLog() = &log_;
    parent_ = MakeParent();
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    // Cleared after the base teardown, so messages sent during it still find the log. The log dies
    // with the fixture, and a pointer kept longer would dangle.
    WindowTest::TearDown();
    CurrentLog() = nullptr;
  }
  ParentLog log_;
  HWND parent_ = nullptr;
};

}  // namespace ctltest
