// The enlarged curve editor: opened by a click on a window that is not
// editable, it shows the small window's set-up and curves, relays its
// notifications to the owner as the small window's, resets through the
// owner, and takes over the set-up again at every opening.
#include "effectui/curves/freehand_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guikit/controls/dialog_colours.h"
#include "guikit/tests/recorded_controls.h"
#include "guikit/tests/recorded_picture.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace {

using namespace rx::ui::testing;

// The owner of the small window: answers its requests with its array and
// records them.
class Owner : public CWnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CURVE_DATA_REQUEST) {
      requests.push_back(static_cast<int>(lParam));
      senders.push_back(reinterpret_cast<HWND>(wParam));
      const int code = LOWORD(lParam), curve = HIWORD(lParam);
      if (code != HV_Freehand::kNotifyRange && curve == 0)
        small->SetCurveData(0, code, values.data(), static_cast<int>(values.size()));
      return 1;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
  HV_Freehand* small = nullptr;
  std::vector<float> values = std::vector<float>(100, 20.0f);
  std::vector<int> requests;
  std::vector<HWND> senders;
};

class FreehandEditor : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    CHV_Freehand_EditableDialog::RegisterTemplate();
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(small_.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{0, 0, 99, 59}, &owner_, 100));
    owner_.small = &small_;
    small_.SetRanges(nullptr, 0, 0, 100, 0, 100);
    small_.SetEditingAllowed(false);
    small_.EnableEditor(true);
    small_.Refresh(false);
    Pump();
    owner_.requests.clear();
  }
  static std::string Title(HWND h) {
    char text[128] = {};
    ::GetWindowText(h, text, sizeof text);
    return text;
  }
  Owner owner_;
  HV_Freehand small_;
};

TEST_F(FreehandEditor, OpensWithTheSmallWindowsCurveAndRelaysItsRequests) {
  std::string title;
  size_t editorPoints = 0;
  float editorRow = -1;
  int resets = -1;
  HWND editorGraph = nullptr;
  OnModalLoop([&](HWND dialog) {
    title = Title(dialog);
    Pump();  // the editor's requests, relayed, answered through the small window
    editorGraph = ::GetDlgItem(dialog, static_cast<int>(CHV_Freehand_EditableDialog::kCurveArea));
    CHV_Freehand_EditableDialog* d = small_.EditorDialog();
    editorPoints = d->Editor().Points(0).size();
    editorRow = editorPoints > 50 ? d->Editor().Points(0)[editorPoints / 2].row : -1;
    // Every request reached the owner as the small window's.
    for (HWND s : owner_.senders) EXPECT_EQ(s, small_.GetSafeHwnd());
    owner_.requests.clear();
    owner_.values.assign(100, 55.0f);
    // Reset: one message, curve 0, code 4, from the small window.
    ::UpdateWindow(dialog);
    Pump();
    SaveSnapshot(Snapshot(dialog), "freehand-editor");
    rx::recordedpicture::ExpectRecordedImage(Snapshot(dialog), "effectui/tests", "freehand-editor");
    rx::recordedcontrols::ExpectRecordedControls(dialog, "effectui/tests", "freehand-editor");
    ::SendMessage(dialog, WM_COMMAND, CHV_Freehand_EditableDialog::kReset, 0);
    Pump();
    resets = 0;
    for (int r : owner_.requests) resets += LOWORD(r) == HV_Freehand::kNotifyReset && HIWORD(r) == 0;
    EXPECT_EQ(owner_.requests.size(), 1u);
    ::EndDialog(dialog, IDOK);
  });
  Click(small_.GetSafeHwnd(), POINT{50, 30});
  Pump();
  EXPECT_EQ(title, "Freehand Curve Editor");
  ASSERT_NE(editorGraph, nullptr);
  EXPECT_GT(editorPoints, 300u);
  const RECT plot = small_.EditorDialog()->Editor().PlotRect();
  EXPECT_NEAR(editorRow, plot.bottom - 0.2f * (plot.bottom - plot.top), 1.0f);
  EXPECT_EQ(resets, 1);
  // The reset went through the editor's window into the owner's array.
  for (float v : owner_.values) ASSERT_EQ(v, 0.0f);
  // Closed: the exchange no longer reaches the editor.
  std::vector<float> v(100, 1.0f);
  EXPECT_EQ(small_.EditorDialog()->ForwardCurveData(0, 2, v.data(), 100), 0);
  EXPECT_FALSE(small_.EditorOpen());
}

TEST_F(FreehandEditor, ReopeningTakesOverTheSetUpAgain) {
  small_.SetEditorTexts("Filter Curve", "", "Draw with the left button");
  double lo = -1, hi = -1;
  std::string title, help;
  OnModalLoop([&](HWND dialog) {
    title = Title(dialog);
    HV_Freehand& e = small_.EditorDialog()->Editor();
    lo = e.Axis(0).lo;
    hi = e.Axis(0).hi;
    help = e.HelpText();
    ::EndDialog(dialog, IDOK);
  });
  ASSERT_TRUE(small_.OpenEditor());
  EXPECT_EQ(title, "Filter Curve");
  EXPECT_EQ(help, "Draw with the left button");
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
  CHV_Freehand_EditableDialog* first = small_.EditorDialog();
  small_.SetVisibleRange(0, 20, 60, false, false);
  ASSERT_TRUE(small_.OpenEditor());
  EXPECT_EQ(small_.EditorDialog(), first);  // made once, shown again
  EXPECT_EQ(lo, 20);
  EXPECT_EQ(hi, 60);
}

// The editor numbers its axes and names them as the small window does:
// the number formats and the captions come over with the set-up.
TEST_F(FreehandEditor, TheEditorNumbersAndNamesItsAxesAsTheSmallWindow) {
  small_.SetGridStyle(0, 4, 8, RGB(66, 103, 130), RGB(66, 103, 130), HV_Freehand::kAxisLinear);
  small_.SetGridStyle(1, 4, 8, RGB(66, 103, 130), RGB(190, 195, 220), HV_Freehand::kAxisLinear);
  small_.SetAxisFormat(0, "%2.0f");
  small_.SetAxisFormat(1, "%2.0f");
  small_.SetAxisLabel(0, 30, 0, "Hz", 4);
  small_.SetAxisLabel(1, 0, 16, "dB", 4);
  std::vector<std::string> xs, ys;
  RECT hz{}, db{};
  OnModalLoop([&](HWND dialog) {
    Pump();
    HV_Freehand& e = small_.EditorDialog()->Editor();
    ::UpdateWindow(e.GetSafeHwnd());
    Pump();
    xs = e.AxisNumbers(0);
    ys = e.AxisNumbers(1);
    hz = e.AxisLabelRect(0);
    db = e.AxisLabelRect(1);
    ::EndDialog(dialog, IDOK);
  });
  ASSERT_TRUE(small_.OpenEditor());
  EXPECT_GE(xs.size(), 3u);
  EXPECT_GE(ys.size(), 3u);
  for (const std::string& x : xs) EXPECT_EQ(x.find('.'), std::string::npos) << x << ": the small window's \"%2.0f\"";
  EXPECT_GT(hz.right, hz.left) << "no \"Hz\" caption";
  EXPECT_GT(db.right, db.left) << "no \"dB\" caption";
}

TEST_F(FreehandEditor, OnlyTheLargeWindowsNotificationsAreRelayed) {
  CHV_Freehand_EditableDialog d(&small_);
  int relayed = -1, other = -1;
  OnModalLoop([&](HWND dialog) {
    const HWND graph = d.Editor().GetSafeHwnd();
    relayed = static_cast<int>(::SendMessage(dialog, WM_CURVE_DATA_REQUEST, reinterpret_cast<WPARAM>(graph), 1));
    other = static_cast<int>(::SendMessage(dialog, WM_CURVE_DATA_REQUEST, reinterpret_cast<WPARAM>(dialog), 1));
    ::EndDialog(dialog, IDOK);
  });
  d.DoModal();
  EXPECT_EQ(relayed, 1);
  EXPECT_EQ(other, 0);
}

// The editor's controls take the program's dialog colours: edit fields the
// edit colours, the rest (the curve area, the buttons, the dialog) the
// dialog face, each with its brush.
TEST_F(FreehandEditor, ControlsTakeTheProgramsDialogColours) {
  rx::SetDialogColours(RGB(200, 190, 180), 0xFFFFFF, 0x7C7C7C, RGB(250, 250, 240));
  const rx::DialogColours& colours = rx::GetDialogColours();
  struct Case {
    const char* what;
    UINT msg;
    int control;  // 0 the dialog, -1 an edit field made for the test
    HBRUSH brush;
    COLORREF back;
  };
  const Case cases[] = {
      {"edit field", WM_CTLCOLOREDIT, -1, colours.editBrush, colours.editBackground},
      {"curve area", WM_CTLCOLORSTATIC, static_cast<int>(CHV_Freehand_EditableDialog::kCurveArea),
       colours.backgroundBrush, colours.background},
      {"reset button", WM_CTLCOLORBTN, static_cast<int>(CHV_Freehand_EditableDialog::kReset),
       colours.backgroundBrush, colours.background},
      {"dialog", WM_CTLCOLORDLG, 0, colours.backgroundBrush, colours.background},
  };
  std::vector<std::string> faults;
  OnModalLoop([&](HWND dialog) {
    const HWND edit = ::CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, dialog, nullptr,
                                       nullptr, nullptr);
    HDC dc = ::GetDC(dialog);
    for (const Case& c : cases) {
      const HWND control = c.control < 0 ? edit : c.control == 0 ? dialog : ::GetDlgItem(dialog, c.control);
      ::SetBkColor(dc, RGB(1, 2, 3));
      const auto brush = reinterpret_cast<HBRUSH>(
          ::SendMessage(dialog, c.msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
      if (brush != c.brush || ::GetBkColor(dc) != c.back) faults.push_back(c.what);
    }
    ::ReleaseDC(dialog, dc);
    ::EndDialog(dialog, IDOK);
  });
  ASSERT_TRUE(small_.OpenEditor());
  rx::SetDialogColours(0xC0C0C0, 0xFFFFFF, 0x7C7C7C, 0xFFFFFF);
  EXPECT_TRUE(faults.empty()) << faults.size() << " wrong, first: " << (faults.empty() ? "" : faults[0]);
}

}  // namespace
