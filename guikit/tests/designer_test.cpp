// The layout designer on a live skinned dialog: making and taking over
// controls from a layout file and its templates, alignment blocks applied on
// resize, and the file written back with its backup.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "guikit/controls/cbeauty_dialog.h"
#include "guikit/controls/colour_table.h"
#include "guikit/controls/common_wrappers.h"
#include "guikit/controls/date_time.h"
#include "guikit/controls/edit.h"
#include "guikit/controls/list_box.h"
#include "guikit/controls/rich_edit.h"
#include "guikit/controls/spin_button.h"
#include "guikit/controls/static.h"
#include "guikit/controls/unibutton.h"
#include "guikit/framework/designer_writer.h"
#include "guikit/framework/ini_cache.h"
#include "guikit/framework/layout_engine.h"
#include "guikit/framework/skin_data.h"
#include "guikit/tests/guikit_test_files.h"
#include "platform/base/writefault.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"

namespace rx {
namespace {

constexpr UINT kTemplate = 29911;
constexpr int kGo = 200, kText = 300, kSpare = 400;

class Dialog : public CBeautyDialog {
 public:
  Dialog() : CBeautyDialog(kTemplate, nullptr) {}
};

constexpr const char* kLooks =
    "[Dlg]\ncontrolClass = CQV_BeautyDialog\n"
    "[Btn]\ncontrolClass = CQV_UniButton\noptions = QVB_OPT_INIT\n"
    "[Txt]\ncontrolClass = CQV_Static\n";

class DesignerTest : public ui::testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    ui::dlg::DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 200;
    t.cy = 100;
    t.items.push_back({"Button", kGo, "Go", 10, 10, 60, 14, BS_PUSHBUTTON | WS_VISIBLE});
    t.items.push_back({"Static", kText, "Text", 10, 30, 100, 20, WS_VISIBLE});
    t.items.push_back({"Static", kSpare, "Spare", 10, 60, 40, 10, WS_VISIBLE});
    if (ui::dlg::ProgramModule().FindDialog(kTemplate) == nullptr) ui::dlg::ProgramModule().AddDialog(kTemplate, t);
    ASSERT_TRUE(dialog_.Create(kTemplate, nullptr));
    SetSkinFolder(folder_.Path("bitmaps"));
    Write("looks.ini", kLooks);
  }
  void TearDown() override {
    dialog_.DestroyWindow();
    SetSkinFolder("");
    SetLayoutWriterClock(nullptr);
    WindowTest::TearDown();
  }
  void Write(const std::string& name, const std::string& text) { folder_.Write("bitmaps/qvgui.4.0/" + name, text); }
  std::string Read(const std::string& name) {
    std::ifstream in(folder_.Path("bitmaps/qvgui.4.0/" + name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Load(const char* file) { return dialog_.LoadDesignerLayout(file, FALSE, "qvgui.4.0/") != FALSE; }
  RECT ChildRect(HWND h) const {
    RECT r;
    ::GetWindowRect(h, &r);
    dialog_.ScreenToClient(&r);
    return r;
  }
  const DesignerControlRecord& Record(const char* name) {
    const int i = dialog_.FindControlRecord(name, nullptr);
    EXPECT_GE(i, 0) << name;
    return dialog_.LayoutControls()[size_t(std::max(i, 0))];
  }
  guikit_test::TempFolder folder_;
  Dialog dialog_;
};

constexpr const char* kHead = "[dialog]\ncontrolTemplateFile = looks.ini\ntemplate = Dlg\n";

// After its set-up a control's record holds where its window really is:
// a dialog item taken over without a position keeps the item's place, one
// with a position the new one, a created control the one it was made at;
// the saved layout writes those places.
TEST_F(DesignerTest, EachRecordHoldsThePlaceItsWindowTookAndTheLayoutWritesIt) {
  Write("places.ini", std::string(kHead) +
                          "[IDC_TEXT]\ncreate = subclass\ntype = CQV_Static\ntemplate = Txt\n"
                          "[IDC_GO]\ncreate = subclass\ntype = CQV_UniButton\ntemplate = Btn\n"
                          "position = 20,40,120,60\n"
                          "[NewA]\ncreate = create\ntype = CQV_Static\ntemplate = Txt\nposition = 5,70,45,90\n"
                          "style = WS_CHILD | WS_VISIBLE\n");
  const RECT item = ChildRect(dialog_.GetDlgItem(kText)->GetSafeHwnd());
  CQV_Static text;
  CQV_UniButton go;
  ASSERT_TRUE(dialog_.RegisterControl("IDC_TEXT", kText, &text, nullptr));
  ASSERT_TRUE(dialog_.RegisterControl("IDC_GO", kGo, &go, nullptr));
  ASSERT_TRUE(Load("places.ini"));
  struct Case {
    const char* name;
    RECT want;
  } cases[] = {{"IDC_TEXT", item}, {"IDC_GO", {20, 40, 120, 60}}, {"NewA", {5, 70, 45, 90}}};
  ASSERT_TRUE(dialog_.WriteLayoutIni(nullptr, nullptr));
  const std::string written = Read("places.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DesignerControlRecord& r = Record(c.name);
    ASSERT_NE(r.hwnd, nullptr);
    EXPECT_EQ(ChildRect(r.hwnd).left, c.want.left);
    EXPECT_EQ(ChildRect(r.hwnd).bottom, c.want.bottom);
    EXPECT_EQ(r.position.left, c.want.left);
    EXPECT_EQ(r.position.top, c.want.top);
    EXPECT_EQ(r.position.right, c.want.right);
    EXPECT_EQ(r.position.bottom, c.want.bottom);
    const size_t section = written.find(std::string("[") + c.name + "]");
    ASSERT_NE(section, std::string::npos);
    const size_t line = written.find("position        =", section);
    ASSERT_NE(line, std::string::npos);
    const std::string place = std::to_string(c.want.left) + ", " + std::to_string(c.want.top) + ", " +
                              std::to_string(c.want.right) + ", " + std::to_string(c.want.bottom);
    const std::string row = written.substr(line, written.find('\n', line) - line);
    EXPECT_EQ(row.substr(row.size() - std::min(row.size(), place.size())), place) << row;
  }
}

// A layout's extended style reaches the window of the control, made or
// taken over; a control without one keeps its own.
TEST_F(DesignerTest, TheExtendedStyleOfTheLayoutReachesEachWindow) {
  Write("ex.ini", std::string(kHead) +
                      "[IDC_TEXT]\ncreate = subclass\ntype = CQV_Static\ntemplate = Txt\n"
                      "styleEx = WS_EX_TRANSPARENT\n"
                      "[NewA]\ncreate = create\ntype = CQV_Static\ntemplate = Txt\nposition = 5,70,45,90\n"
                      "style = WS_CHILD | WS_VISIBLE\nstyleEx = WS_EX_TRANSPARENT | WS_EX_WINDOWEDGE\n"
                      "[NewB]\ncreate = create\ntype = CQV_Static\ntemplate = Txt\nposition = 50,70,90,90\n"
                      "style = WS_CHILD | WS_VISIBLE\n");
  CQV_Static text;
  ASSERT_TRUE(dialog_.RegisterControl("IDC_TEXT", kText, &text, nullptr));
  ASSERT_TRUE(Load("ex.ini"));
  struct Case {
    const char* name;
    DWORD styleEx;
  } cases[] = {{"IDC_TEXT", WS_EX_TRANSPARENT}, {"NewA", WS_EX_TRANSPARENT | WS_EX_WINDOWEDGE}, {"NewB", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DesignerControlRecord& r = Record(c.name);
    ASSERT_NE(r.hwnd, nullptr);
    EXPECT_EQ(DWORD(::GetWindowLong(r.hwnd, GWL_EXSTYLE)) & (WS_EX_TRANSPARENT | WS_EX_WINDOWEDGE), c.styleEx);
  }
}

TEST_F(DesignerTest, CreatedControlsGetFreeIdsAndRegisteredOnesAreTakenOver) {
  CQV_Static own;
  ASSERT_TRUE(dialog_.RegisterControl("IDC_TEXT", kText, &own, nullptr));
  Write("make.ini", std::string(kHead) +
                        "[NewA]\ncreate = create\ntype = CQV_UniButton\ntemplate = Btn\nposition = 5 5 100 30\n"
                        "style = WS_CHILD | WS_VISIBLE\ntext = A\n"
                        "[NewB]\ncreate = create\ntype = CQV_UniButton\ntemplate = Btn\nposition = 5,40,100,60\n"
                        "style = WS_CHILD | WS_VISIBLE\n"
                        "[Lower]\ncreate = create\ntype = cqv_unibutton\ntemplate = Btn\nposition = 1,1,2,2\n"
                        "style = WS_CHILD\n"
                        "[IDC_TEXT]\ncreate = subclass\ntype = CQV_Static\ntemplate = Txt\nposition = 20,40,120,60\n"
                        "text = Placed\n");
  ASSERT_TRUE(Load("make.ini"));
  EXPECT_EQ(dialog_.GetControlId("NewA"), 101);
  EXPECT_EQ(dialog_.GetControlId("NewB"), 102);
  const RECT a = ChildRect(Record("NewA").hwnd), b = ChildRect(Record("NewB").hwnd);
  EXPECT_EQ(a.left, 5);
  EXPECT_EQ(a.bottom, 30);
  EXPECT_EQ(b.top, 40);
  EXPECT_EQ(b.right - b.left, a.right - a.left);  // blanks and commas read alike
  EXPECT_TRUE(Record("NewA").owned);
  // Case is ignored when the object is made, not when it is set up.
  EXPECT_NE(dynamic_cast<CQV_UniButton*>(Record("Lower").wnd), nullptr);
  EXPECT_EQ(Record("Lower").hwnd, nullptr);
  EXPECT_EQ(Record("IDC_TEXT").wnd, &own);
  EXPECT_FALSE(Record("IDC_TEXT").owned);
  EXPECT_EQ(own.GetSafeHwnd(), dialog_.GetDlgItem(kText)->GetSafeHwnd());
  char text[32] = {};
  own.GetWindowText(text, sizeof text);
  EXPECT_STREQ(text, "Placed");
  EXPECT_EQ(ChildRect(own.GetSafeHwnd()).left, 20);

  // A second load releases the first controls: the made buttons and their
  // windows go, the dialog's own static lives on.
  const HWND madeA = Record("NewA").hwnd;
  Write("second.ini", std::string(kHead) + "[IDC_GO]\ncreate = subclass\ntype = unknown\ntemplate = Btn\n");
  ASSERT_TRUE(Load("second.ini"));
  EXPECT_FALSE(::IsWindow(madeA));
  EXPECT_EQ(dialog_.LayoutControls().size(), 1u);
  EXPECT_TRUE(::IsWindow(own.GetSafeHwnd()));
  dialog_.ReleaseControls(true);
}

// Records every creation, set-up and release the designer asks of it, with
// the base's answer.
class ReleaseCountingDialog : public Dialog {
 public:
  bool CreateControl(int index) override {
    steps.push_back({'c', index, Dialog::CreateControl(index)});
    return steps.back().done;
  }
  bool InitControl(int index) override {
    steps.push_back({'i', index, Dialog::InitControl(index)});
    return steps.back().done;
  }
  struct Step {
    char what;  // 'c' created, 'i' set up
    int index;
    bool done;
    bool operator==(const Step&) const = default;
  };
  std::vector<Step> steps;
  bool ReleaseControl(int index, bool unsubclass) override {
    const bool done = Dialog::ReleaseControl(index, unsubclass);
    releases.push_back({index, unsubclass, done});
    return done;
  }
  struct Release {
    int index;
    bool unsubclass, done;
    bool operator==(const Release&) const = default;
  };
  std::vector<Release> releases;
};

// A load makes every control of the layout, then sets each up, in record
// order and once; loading a layout again releases each control of the
// first load once, in record order and unsubclassing. No index past the
// last record is asked for.
TEST_F(DesignerTest, ALoadReleasesEachEarlierControlOnceInOrder) {
  for (const int n : {1, 3}) {
    SCOPED_TRACE(n);
    std::string layout = kHead;
    for (int i = 0; i < n; ++i)
      layout += "[Made" + std::to_string(i) + "]\ncreate = create\ntype = CQV_UniButton\ntemplate = Btn\n"
                "position = 5 5 60 25\nstyle = WS_CHILD | WS_VISIBLE\n";
    // Files of their own for each count: the reader cache keeps what it read.
    const std::string counted = "counted" + std::to_string(n) + ".ini", empty = "empty" + std::to_string(n) + ".ini";
    Write(counted, layout);
    Write(empty, kHead);
    ReleaseCountingDialog d;
    ASSERT_TRUE(d.Create(kTemplate, nullptr));
    ASSERT_TRUE(d.LoadDesignerLayout(counted.c_str(), FALSE, "qvgui.4.0/"));
    ASSERT_EQ(d.LayoutControls().size(), size_t(n));
    EXPECT_TRUE(d.releases.empty());  // nothing loaded before
    std::vector<ReleaseCountingDialog::Step> made;
    for (int i = 0; i < n; ++i) made.push_back({'c', i, true});
    for (int i = 0; i < n; ++i) made.push_back({'i', i, true});
    EXPECT_EQ(d.steps, made);
    // The records by index, from the first to the last and no further.
    DesignerControlRecord copy;
    EXPECT_TRUE(d.GetControlRecord(0, &copy));
    EXPECT_EQ(copy.name, "Made0");
    EXPECT_TRUE(d.GetControlRecord(n - 1, &copy));
    EXPECT_EQ(copy.name, "Made" + std::to_string(n - 1));
    EXPECT_FALSE(d.GetControlRecord(n, &copy));
    EXPECT_FALSE(d.ReleaseControl(n, true));
    EXPECT_FALSE(d.InitControl(n));
    EXPECT_FALSE(d.CreateControl(n));
    d.releases.clear();
    d.steps.clear();
    std::vector<HWND> windows;
    for (const DesignerControlRecord& r : d.LayoutControls()) windows.push_back(r.hwnd);
    ASSERT_TRUE(d.LoadDesignerLayout(empty.c_str(), FALSE, "qvgui.4.0/"));
    std::vector<ReleaseCountingDialog::Release> expected;
    for (int i = 0; i < n; ++i) expected.push_back({i, true, true});
    EXPECT_EQ(d.releases, expected);
    for (HWND h : windows) EXPECT_FALSE(::IsWindow(h));
    EXPECT_TRUE(d.LayoutControls().empty());
    // Nothing to release, create or set up past the records or before them.
    EXPECT_FALSE(d.ReleaseControl(0, true));
    EXPECT_FALSE(d.ReleaseControl(-1, true));
    d.DestroyWindow();
  }
}

// A control to be made that has no room (an empty rectangle) is not set up,
// whatever its class, and the designer says so for each; a class after it
// in the designer's list does not make it good.
TEST_F(DesignerTest, AControlWithoutRoomFailsItsSetUpInEveryClass) {
  const char* const classes[] = {"CQV_UniButton",     "CQV_Static",         "CQV_ColorFrame",     "CQV_Edit",
                                 "CQV_Fader",         "CQV_ComboBox",       "CQV_ListBox",        "CQV_PeakMeterCtrl",
                                 "CQV_ScrollBar",     "CQV_SpinButtonCtrl", "CQV_RichEditCtrlEx", "CQV_DateTimeCtrl",
                                 "CQV_FarbTafelCtrl", "CQV_Knob"};
  std::string looks = "[Dlg]\ncontrolClass = CQV_BeautyDialog\n";
  std::string layout = "[dialog]\ncontrolTemplateFile = every_look.ini\ntemplate = Dlg\n";
  int n = 0;
  for (const char* type : classes) {
    const std::string look = "L" + std::to_string(n);
    looks += "[" + look + "]\ncontrolClass = " + type + "\n";
    layout += "[C" + std::to_string(n) + "]\ncreate = create\ntype = " + type + "\ntemplate = " + look +
              "\nposition = 5 5 5 5\nstyle = WS_CHILD | WS_VISIBLE\n";
    ++n;
  }
  Write("every_look.ini", looks);
  Write("no_room.ini", layout);
  ReleaseCountingDialog d;
  ASSERT_TRUE(d.Create(kTemplate, nullptr));
  ASSERT_TRUE(d.LoadDesignerLayout("no_room.ini", FALSE, "qvgui.4.0/"));
  ASSERT_EQ(d.LayoutControls().size(), std::size(classes));
  int setUps = 0;
  for (const ReleaseCountingDialog::Step& step : d.steps) {
    if (step.what != 'i') continue;
    ++setUps;
    EXPECT_FALSE(step.done) << classes[step.index];
  }
  EXPECT_EQ(setUps, n);
  d.DestroyWindow();
}

class IdChanger : public CQV_BeautyDialogDesignerListener {
 public:
  void OnInitUniButton(CQV_Sender*, QVButtonInitData*, int* id, std::string*) override { *id = 777; }
};

TEST_F(DesignerTest, AListenerMayChangeTheIdOfAButtonBeingMade) {
  IdChanger changer;
  dialog_.AddListener(&changer, kQVDD_InitUniButton);
  Write("hook.ini", std::string(kHead) +
                        "[NewA]\ncreate = create\ntype = CQV_UniButton\ntemplate = Btn\nposition = 5 5 100 30\n"
                        "style = WS_CHILD | WS_VISIBLE\n");
  ASSERT_TRUE(Load("hook.ini"));
  EXPECT_EQ(dialog_.GetControlId("NewA"), 777);
  ASSERT_NE(dialog_.GetDlgItem(777), nullptr);
  EXPECT_EQ(dialog_.GetDlgItem(777)->GetSafeHwnd(), Record("NewA").hwnd);
  dialog_.RemoveListener(&changer);
}

TEST_F(DesignerTest, TemplateSetsAndCaptionsFollowTheLayout) {
  Write("missing.ini", "[dialog]\ncontrolTemplateFile = nowhere.ini\n");
  EXPECT_FALSE(Load("missing.ini"));
  // The failed layout holds its file no longer: a trim takes every reader.
  Write("other.ini", "[dialog]\n");
  ASSERT_NE(OpenSharedIniReader(folder_.Path("bitmaps/qvgui.4.0/other.ini").c_str(), false, true), nullptr);
  ASSERT_GE(GetIniCacheCount(), 2);
  EXPECT_TRUE(TrimIniCache(0));
  EXPECT_EQ(GetIniCacheCount(), 0);
  // Texts longer than their field are cut, never copied past it.
  const std::string longText(3000, 'x');
  Write("long.ini", std::string(kHead) + "text = Long dialog\n"
                                         "[IDC_TEXT]\ncreate = subclass\ntype = CQV_Static\ntemplate = Txt\ntext = " +
                        longText + "\n");
  ASSERT_TRUE(dialog_.RegisterControl("IDC_TEXT", kText, nullptr, nullptr));
  ASSERT_TRUE(Load("long.ini"));
  char caption[64] = {};
  dialog_.GetWindowText(caption, sizeof caption);
  EXPECT_STREQ(caption, "Long dialog");
  EXPECT_EQ(Record("IDC_TEXT").text.size(), 2047u);
  EXPECT_EQ(::GetWindowTextLength(Record("IDC_TEXT").hwnd), 2047);
}

// With dialog flag 0x1 (the flags are names; any name of that value) every
// control the layout takes over or makes goes to the bottom of the Z
// order, in the layout's order; without it the order stays as the windows
// came.
TEST_F(DesignerTest, TheFirstDialogFlagSendsTheLayoutsControlsToTheBottom) {
  struct Case {
    const char* file;  // one each: a read layout stays cached
    const char* flags;
    UINT value;
  } cases[] = {
      {"order0.ini", "", 0},
      {"order1.ini", "dialogIniFlags = SS_RIGHT\n", 0x2},
      {"order2.ini", "dialogIniFlags = 1\n", 0},  // a number is no name: nothing
      {"order3.ini", "dialogIniFlags = SS_CENTER\n", 0x1},
  };
  ASSERT_TRUE(dialog_.RegisterControl("IDC_GO", kGo, nullptr, nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Write(c.file, std::string(kHead) + c.flags +
                      "[IDC_GO]\ncreate = subclass\ntype = unknown\ntemplate = Btn\n"
                      "[NewA]\ncreate = create\ntype = CQV_Static\ntemplate = Txt\nposition = 5,70,45,90\n"
                      "style = WS_CHILD | WS_VISIBLE\n");
    ASSERT_TRUE(Load(c.file));
    EXPECT_EQ(dialog_.DialogIniFlags(), c.value);
    const HWND go = dialog_.GetDlgItem(kGo)->GetSafeHwnd(), made = Record("NewA").hwnd;
    ASSERT_NE(made, nullptr);
    std::vector<HWND> order;  // top first
    for (HWND h = ::GetWindow(dialog_.GetSafeHwnd(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
    const auto place = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
    const long last = long(order.size()) - 1;
    if (c.value & 0x1) {
      // The made static went down after the button: it is the last one.
      EXPECT_EQ(place(made), last);
      EXPECT_EQ(place(go), last - 1);
    } else {
      // A new window comes on top; the dialog's first item stays under it.
      EXPECT_EQ(place(made), 0);
      EXPECT_EQ(place(go), 1);
    }
    dialog_.ReleaseControls(true);
  }
}

// A dialog template with a close button sets that button 3 pixels from the
// right and 4 from the top of the client area, whether the layout gives the
// dialog its size or the user resizes it later.
TEST_F(DesignerTest, TheCloseButtonOfADialogTemplateSitsThreeInAndFourDown) {
  Write("closelooks.ini",
        "[CloseDlg]\ncontrolClass = CQV_BeautyDialog\noptions = QVBDLG_OPT_INIT\n"
        "flags = QVBDLG_FLG_CLOSE_BUTTON\ncloseButtonTemplate = Btn\n"
        "[Btn]\ncontrolClass = CQV_UniButton\noptions = QVB_OPT_INIT\n");
  Write("close.ini", "[dialog]\ncontrolTemplateFile = closelooks.ini\ntemplate = CloseDlg\nposition = 0,0,260,140\n");
  ASSERT_TRUE(Load("close.ini"));
  CWnd* close = nullptr;
  ASSERT_TRUE(dialog_.GetCaptionButton(QVBDLG_FLG_CLOSE_BUTTON, &close, nullptr));
  ASSERT_NE(close, nullptr);
  const auto expectPlace = [&](const char* when) {
    SCOPED_TRACE(when);
    RECT c, own;
    dialog_.GetClientRect(&c);
    own = ChildRect(close->GetSafeHwnd());
    EXPECT_EQ(own.right, c.right - 3);
    EXPECT_EQ(own.top, c.top + 4);
  };
  expectPlace("as the layout sized it");
  dialog_.SetWindowPos(nullptr, 0, 0, 320, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  expectPlace("after a resize");
}

// Each class takes as much of a layout's text as its field holds: a
// label 2047 characters, a colour frame 255, a button (whose own text holds
// no more) 255; an edit field takes none of it.
TEST_F(DesignerTest, EachClassTakesAsMuchOfTheTextAsItsFieldHolds) {
  Write("fields.ini", "[Btn]\ncontrolClass = CQV_UniButton\noptions = QVB_OPT_INIT\n"
                      "[Txt]\ncontrolClass = CQV_Static\n[Frm]\ncontrolClass = CQV_ColorFrame\n"
                      "[Ed]\ncontrolClass = CQV_Edit\n");
  const std::string longText(3000, 'x');
  std::string layout = "[dialog]\ncontrolTemplateFile = fields.ini\n";
  const struct {
    const char* name;
    const char* type;
    const char* look;
    int length;  // -1: not the layout's text
  } rows[] = {{"B", "CQV_UniButton", "Btn", 255},
              {"T", "CQV_Static", "Txt", 2047},
              {"F", "CQV_ColorFrame", "Frm", 255},
              {"E", "CQV_Edit", "Ed", -1}};
  int y = 0;
  for (const auto& r : rows) {
    layout += std::string("[") + r.name + "]\ncreate = create\ntype = " + r.type + "\ntemplate = " + r.look +
              "\nposition = 5 " + std::to_string(y) + " 60 " + std::to_string(y + 15) +
              "\nstyle = WS_CHILD | WS_VISIBLE\ntext = " + longText + "\n";
    y += 20;
  }
  Write("fields_layout.ini", layout);
  ASSERT_TRUE(Load("fields_layout.ini"));
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    const HWND h = Record(r.name).hwnd;
    ASSERT_NE(h, nullptr);
    // The button keeps its text to itself.
    const auto* button = dynamic_cast<const CQV_UniButton*>(Record(r.name).wnd);
    const int length = button ? int(button->Text().size()) : ::GetWindowTextLength(h);
    if (r.length >= 0) {
      EXPECT_EQ(length, r.length);
    } else {
      EXPECT_LT(length, 255);
    }
  }
}

// A layout with two template sets finds a control's template in the
// dialog set as well as in the control set: the button is made from its
// template there (the listener sees it made, in its place).
TEST_F(DesignerTest, ATemplateIsFoundInTheDialogSetAsInTheControlSet) {
  Write("dialog_looks.ini", "[Btn2]\ncontrolClass = CQV_UniButton\noptions = QVB_OPT_INIT\n");
  IdChanger changer;
  dialog_.AddListener(&changer, kQVDD_InitUniButton);
  Write("two_sets.ini",
        "[dialog]\ncontrolTemplateFile = looks.ini\ndialogControlTemplateFile = dialog_looks.ini\ntemplate = Dlg\n"
        "[B]\ncreate = create\ntype = CQV_UniButton\ntemplate = Btn2\nposition = 7 5 60 25\n"
        "style = WS_CHILD | WS_VISIBLE\n");
  ASSERT_TRUE(Load("two_sets.ini"));
  EXPECT_EQ(dialog_.GetControlId("B"), 777);
  ASSERT_NE(Record("B").hwnd, nullptr);
  EXPECT_EQ(ChildRect(Record("B").hwnd).left, 7);
  dialog_.RemoveListener(&changer);
  // Both sets count as templates for the design mode, and nothing else does.
  EXPECT_TRUE(dialog_.HasTemplate("Btn"));
  EXPECT_TRUE(dialog_.HasTemplate("Btn2"));
  EXPECT_FALSE(dialog_.HasTemplate("Nowhere"));
  EXPECT_FALSE(dialog_.HasTemplate(nullptr));
}

// A dialog item named by an "unknown" record takes the record's place, text,
// style and extended style; what the record leaves out stays the item's.
TEST_F(DesignerTest, AnUnknownRecordRestylesItsDialogItemOnlyByWhatItGives) {
  ASSERT_TRUE(dialog_.RegisterControl("IDC_TEXT", kText, nullptr, nullptr));
  ASSERT_TRUE(dialog_.RegisterControl("IDC_SPARE", kSpare, nullptr, nullptr));
  HWND text = dialog_.GetDlgItem(kText)->GetSafeHwnd(), spare = dialog_.GetDlgItem(kSpare)->GetSafeHwnd();
  const LONG spareStyle = ::GetWindowLong(spare, GWL_STYLE), spareEx = ::GetWindowLong(spare, GWL_EXSTYLE);
  const RECT sparePlace = ChildRect(spare);
  Write("items.ini", std::string(kHead) +
                         "[IDC_TEXT]\ncreate = subclass\ntype = unknown\ntemplate = Txt\nposition = 30 35 90 55\n"
                         "text = Named\nstyle = WS_CHILD | WS_VISIBLE | SS_RIGHT\nstyleEx = WS_EX_STATICEDGE\n"
                         "[IDC_SPARE]\ncreate = subclass\ntype = unknown\ntemplate = Txt\n");
  ASSERT_TRUE(Load("items.ini"));
  EXPECT_EQ(ChildRect(text).left, 30);
  EXPECT_EQ(ChildRect(text).bottom, 55);
  char caption[16] = {};
  ::GetWindowText(text, caption, sizeof caption);
  EXPECT_STREQ(caption, "Named");
  EXPECT_EQ(DWORD(::GetWindowLong(text, GWL_STYLE)), DWORD(WS_CHILD | WS_VISIBLE | SS_RIGHT));
  EXPECT_EQ(DWORD(::GetWindowLong(text, GWL_EXSTYLE)), DWORD(WS_EX_STATICEDGE));
  EXPECT_EQ(::GetWindowLong(spare, GWL_STYLE), spareStyle);
  EXPECT_EQ(::GetWindowLong(spare, GWL_EXSTYLE), spareEx);
  EXPECT_EQ(ChildRect(spare).left, sparePlace.left);
  ::GetWindowText(spare, caption, sizeof caption);
  EXPECT_STREQ(caption, "Spare");
}

// Alignment entries, one rule each unless skipped.
TEST_F(DesignerTest, AlignmentEntriesAreCheckedAndBlocksKept) {
  ASSERT_TRUE(dialog_.RegisterControl("IDC_GO", kGo, nullptr, nullptr));
  ASSERT_TRUE(dialog_.RegisterControl("IDC_TEXT", kText, nullptr, nullptr));
  Write("align.ini", std::string(kHead) +
                         "[ALIGNMENT1]\n"
                         "a = IDC_GO, IDC_TEXT, QVGUI_LEFT, QVGUI_TOP, QVGUI_LEFT, QVGUI_BOTTOM, 0\n"
                         "b = IDC_GO , IDC_TEXT , 1 , 4 , 1 , 4 , QVGUI_SIZEX , 2, 2, 2, 2\n"
                         "c = IDC_GO, IDC_TEXT, QVGUI_TOP, 0, 0, 0, 0\n"
                         "d = IDC_GO, , 0, 0, 0, 0, QVGUI_PERCENT_WIDTH\n"
                         "e = IDC_GO, , 0, 0, 0, 0, QVGUI_CENTERX\n"
                         "f = IDC_GO, IDC_TEXT, QVGUI_LEFT, QVGUI_TOP, QVGUI_LEFT, QVGUI_BOTTOM, 0\n"
                         "g = IDC_GO, IDC_TEXT, 0, 0, 0, 0, QVGUI_SIZEY, 1, 2, 3\n"
                         "[ALIGNMENT2]\nx = IDC_GO, , 0, 0, QVGUI_RIGHT, 0, 0\n"
                         "[ALIGNMENT4]\ny = IDC_GO, , 0, 0, QVGUI_RIGHT, 0, 0\n"
                         "[ALIGNMENT10]\nz = IDC_GO, , 0, 0, QVGUI_RIGHT, 0, 0\n"
                         "[alignment1]\ncreate = subclass\ntype = unknown\ntemplate = Btn\n");
  ASSERT_TRUE(Load("align.ini"));
  CQVLayoutManager* m = dialog_.LayoutManager();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->SetCount(), 2);  // block 4 is past the missing block 3
  const std::vector<QVLayoutRule>& rules = m->Rules(0);
  ASSERT_EQ(rules.size(), 4u);  // a (f is the same rule), b, e, g
  EXPECT_EQ(rules[0].reference, dialog_.GetDlgItem(kText));
  EXPECT_EQ(rules[0].edges, 0x01040108u);
  EXPECT_EQ(rules[1].margins[3], 2);
  EXPECT_EQ(rules[2].flags, 0x200u);
  EXPECT_EQ(rules[2].reference, nullptr);
  EXPECT_EQ(rules[3].margins[0], 0);  // three numbers count as none
  const std::vector<std::string>& kept = dialog_.AlignmentTexts();
  for (const char* block : {"[ALIGNMENT1]", "[ALIGNMENT2]", "[ALIGNMENT4]", "[ALIGNMENT10]"})
    EXPECT_NE(std::find(kept.begin(), kept.end(), block), kept.end()) << block;
  EXPECT_NE(std::find(kept.begin(), kept.end(), "z = IDC_GO, , 0, 0, QVGUI_RIGHT, 0, 0"), kept.end());
  EXPECT_EQ(std::find(kept.begin(), kept.end(), "[alignment1]"), kept.end());
  EXPECT_GE(dialog_.FindControlRecord("alignment1", nullptr), 0);
}

// The alignment blocks are kept for writing in the order of their numbers,
// whatever their order in the file.
TEST_F(DesignerTest, AlignmentBlocksAreKeptInNumberOrder) {
  ASSERT_TRUE(dialog_.RegisterControl("IDC_GO", kGo, nullptr, nullptr));
  Write("unordered.ini", std::string(kHead) + "[ALIGNMENT10]\nz = IDC_GO, , 0, 0, QVGUI_RIGHT, 0, 0\n"
                                              "[ALIGNMENT2]\nx = IDC_GO, , 0, 0, QVGUI_RIGHT, 0, 0\n"
                                              "[ALIGNMENT1]\na = IDC_GO, , 0, 0, QVGUI_RIGHT, 0, 0\n"
                                              "[ALIGNMENT3]\ny = IDC_GO, , 0, 0, QVGUI_RIGHT, 0, 0\n");
  ASSERT_TRUE(Load("unordered.ini"));
  std::vector<std::string> headers;
  for (const std::string& line : dialog_.AlignmentTexts())
    if (!line.empty() && line[0] == '[') headers.push_back(line);
  EXPECT_EQ(headers, (std::vector<std::string>{"[ALIGNMENT1]", "[ALIGNMENT2]", "[ALIGNMENT3]", "[ALIGNMENT10]"}));
}

TEST_F(DesignerTest, TheFirstBlockMovesAndStretchesControlsOnResize) {
  struct Case {
    const char* mode;
    int width, height;  // of the control afterwards; -1 keeps its size
  };
  for (const Case& c : {Case{"0", -1, -1}, Case{"QVGUI_SIZEX | QVGUI_SIZEY", 0, 0}}) {
    SCOPED_TRACE(c.mode);
    dialog_.UnregisterControl("IDC_GO", kGo);
    ASSERT_TRUE(dialog_.RegisterControl("IDC_GO", kGo, nullptr, nullptr));
    dialog_.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    HWND go = dialog_.GetDlgItem(kGo)->GetSafeHwnd();
    ::MoveWindow(go, 10, 10, 60, 20, TRUE);
    // One file per case: the shared reader of a path keeps what it read.
    const std::string file = std::string("anchor") + (c.width < 0 ? "1" : "2") + ".ini";
    Write(file, std::string(kHead) + "[ALIGNMENT1]\nr = IDC_GO, , 0, 0, QVGUI_RIGHT, QVGUI_BOTTOM, " +
                            c.mode + ", 0, 0, 10, 10\n"
                            "[ALIGNMENT2]\nnever = IDC_GO, , QVGUI_LEFT, QVGUI_TOP, 0, 0, 0, -50, -50, 0, 0\n");
    ASSERT_TRUE(Load(file.c_str()));
    dialog_.SetWindowPos(nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    dialog_.GetClientRect(&client);
    const RECT r = ChildRect(go);
    EXPECT_EQ(r.right, client.right - 10);
    EXPECT_EQ(r.bottom, client.bottom - 10);
    if (c.width < 0) {
      EXPECT_EQ(r.right - r.left, 60);
      EXPECT_EQ(r.bottom - r.top, 20);
    } else {
      EXPECT_EQ(r.left, 10);
      EXPECT_EQ(r.top, 10);
    }
  }
}

TEST_F(DesignerTest, PercentEdgesRoundTheSinglePrecisionProduct) {
  HWND go = dialog_.GetDlgItem(kGo)->GetSafeHwnd(), text = dialog_.GetDlgItem(kText)->GetSafeHwnd();
  struct Case {
    int referenceWidth, percent, expectLeft;
  };
  for (const Case& c : {Case{200, 25, 50}, Case{301, 50, 150}}) {
    ::MoveWindow(text, 0, 0, c.referenceWidth, 20, TRUE);
    ::MoveWindow(go, 5, 30, 40, 20, TRUE);
    CQVLayoutManager m;
    ASSERT_TRUE(m.AttachWindow(&dialog_));
    ASSERT_TRUE(m.AddRule(0, dialog_.GetDlgItem(kText), dialog_.GetDlgItem(kGo), 0x10, 0, 0, 0, 0, c.percent, 0, 0,
                          0));
    ASSERT_TRUE(m.AddRule(0, dialog_.GetDlgItem(kText), dialog_.GetDlgItem(kGo), 0x10, 0, 0, 0, 0, c.percent, 0, 0,
                          0));
    EXPECT_EQ(m.Rules(0).size(), 1u);
    EXPECT_FALSE(m.AddRule(2, nullptr, dialog_.GetDlgItem(kGo), 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(m.AddRule(0, nullptr, dialog_.GetDlgItem(kGo), 0x4, 0, 0, 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(m.ApplyLayout());
    EXPECT_EQ(ChildRect(go).left, c.expectLeft) << c.referenceWidth;
  }
}

std::tm FixedClock() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 15;
  t.tm_wday = 2;
  t.tm_hour = 15;
  t.tm_min = 57;
  t.tm_sec = 36;
  return t;
}

TEST_F(DesignerTest, AWrittenLayoutReadsBackAndKeepsItsFirstBackup) {
  SetLayoutWriterClock(&FixedClock);
  ASSERT_TRUE(dialog_.RegisterControl("IDC_TEXT", kText, nullptr, nullptr));
  ASSERT_TRUE(dialog_.RegisterControl("IDC_SPARE", kSpare, nullptr, nullptr));
  const std::string original = std::string(kHead) + "name = Writer\nposition = 0 0 320 240\n"
                                                    "[NewA]\ncreate = create\ntype = CQV_UniButton\ntemplate = Btn\n"
                                                    "position = 5 5 100 30\nstyle = WS_CHILD | WS_VISIBLE\n"
                                                    "[IDC_TEXT]\ncreate = subclass\ntype = CQV_Static\n"
                                                    "template = Txt\nposition = 20,40,120,60\n";
  Write("write.ini", original);
  ASSERT_TRUE(Load("write.ini"));
  const std::vector<DesignerControlRecord> before = dialog_.LayoutControls();
  // The spare static is no record yet: the design mode adopts it.
  EXPECT_EQ(dialog_.SyncRecordsWithWindows(), 3);
  char written[512] = {}, backup[512] = {};
  ASSERT_TRUE(dialog_.WriteLayoutIni(written, backup));
  const std::string expectBackup = folder_.Path("bitmaps/qvgui.4.0/write.ini") + "_Tue_Dec_15_15_57_36_2026_.ini";
  EXPECT_EQ(std::string(backup), expectBackup);
  EXPECT_EQ(Read("write.ini_Tue_Dec_15_15_57_36_2026_.ini"), original);
  const std::string text = Read("write.ini");
  EXPECT_EQ(text.rfind("########################################################\n"
                       "# generated by CQV_BeautyDialogDesigner, do not modify #\n", 0),
            0u);
  EXPECT_EQ(text.find("Alignment infos"), std::string::npos);
  EXPECT_NE(text.find("\n[IDC_SPARE]\n\ntype            =             unknown\n"
                      "template        =             \ntext            =             \n"
                      "style           =             \n"),
            std::string::npos);
  EXPECT_NE(text.find("position        =             5, 5, 100, 30\ncreate          =             create\n"),
            std::string::npos);

  // A second save in the same second keeps the first backup, still writes.
  ASSERT_TRUE(dialog_.WriteLayoutIni(nullptr, nullptr));
  EXPECT_EQ(Read("write.ini_Tue_Dec_15_15_57_36_2026_.ini"), original);
  EXPECT_EQ(Read("write.ini"), text);

  ASSERT_TRUE(Load("write.ini"));
  const std::vector<DesignerControlRecord>& after = dialog_.LayoutControls();
  ASSERT_EQ(after.size(), 3u);
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i].name);
    EXPECT_EQ(after[i].name, before[i].name);
    EXPECT_EQ(after[i].type, before[i].type);
    EXPECT_EQ(after[i].templateName, before[i].templateName);
    EXPECT_EQ(after[i].create, before[i].create);
    EXPECT_EQ(after[i].valid, before[i].valid);
    EXPECT_EQ(after[i].style, before[i].style);
  }
  EXPECT_EQ(after[2].name, "IDC_SPARE");
  EXPECT_FALSE(after[2].create);
}

// A save that meets a full disk, before or after its backup, answers false
// and leaves the layout file as it was, with no work file beside it; blocks
// past the ninth survive a save that gets through.
TEST_F(DesignerTest, AFailedSaveKeepsTheOldLayoutAndASavedOneKeepsEveryBlock) {
  SetLayoutWriterClock(&FixedClock);
  ASSERT_TRUE(dialog_.RegisterControl("IDC_GO", kGo, nullptr, nullptr));
  const std::string original = std::string(kHead) +
                               "[IDC_GO]\ncreate = subclass\ntype = CQV_UniButton\ntemplate = Btn\n"
                               "[ALIGNMENT1]\na = IDC_GO, , 0, 0, QVGUI_RIGHT, 0, 0\n"
                               "[ALIGNMENT10]\nz = IDC_GO, , 0, 0, 0, QVGUI_BOTTOM, 0\n";
  const std::string backupName = "save.ini_Tue_Dec_15_15_57_36_2026_.ini";
  struct Case {
    const char* what;
    int passing;  // writes that still get through
    bool shortWrite;
    bool backupKept;
  };
  for (const Case& c : {Case{"disk full at once", 0, false, false}, Case{"full after the backup", 1, false, true},
                        Case{"short write after the backup", 1, true, true}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder_.Path("bitmaps/qvgui.4.0/" + backupName));
    Write("save.ini", original);
    ASSERT_TRUE(Load("save.ini"));
    {
      platform::ScopedWriteFault full(c.passing, c.shortWrite);
      EXPECT_FALSE(dialog_.WriteLayoutIni(nullptr, nullptr));
    }
    EXPECT_EQ(Read("save.ini"), original);
    EXPECT_EQ(std::filesystem::exists(folder_.Path("bitmaps/qvgui.4.0/" + backupName)), c.backupKept);
    if (c.backupKept) {
      EXPECT_EQ(Read(backupName), original);
    }
    for (const auto& f : std::filesystem::directory_iterator(folder_.Path("bitmaps/qvgui.4.0")))
      EXPECT_EQ(f.path().filename().string().find(".rxtmp"), std::string::npos) << f.path();
  }
  ASSERT_TRUE(dialog_.WriteLayoutIni(nullptr, nullptr));
  const std::string text = Read("save.ini");
  EXPECT_NE(text.find("[ALIGNMENT10]\nz = IDC_GO, , 0, 0, 0, QVGUI_BOTTOM, 0\n"), std::string::npos);
  ASSERT_TRUE(Load("save.ini"));
  const std::vector<std::string>& kept = dialog_.AlignmentTexts();
  EXPECT_NE(std::find(kept.begin(), kept.end(), "[ALIGNMENT10]"), kept.end());
}

// A dialog deleted at exit, after the library's own statics went, still
// releases the controls its layout made (the sanitized build sees a stale
// class table). Run in a fresh process, so that the layout is loaded there
// for the first time after the exit handler was set.
TEST_F(DesignerTest, ADialogDeletedAtExitReleasesItsControls) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Write("late.ini", std::string(kHead) +
                        "[Late]\ncreate = create\ntype = CQV_UniButton\ntemplate = Btn\n"
                        "position = 5 5 60 25\nstyle = WS_CHILD | WS_VISIBLE\n");
  EXPECT_EXIT(
      {
        dialog_.DestroyWindow();  // the fixture's own goes before the exit
        static Dialog* late = new Dialog;
        if (!late->Create(kTemplate, nullptr)) std::_Exit(3);
        std::atexit([] {
          late->DestroyWindow();
          delete late;
        });
        if (!late->LoadDesignerLayout("late.ini", FALSE, "qvgui.4.0/")) std::_Exit(4);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A layout written on another system names its general controls file with
// backslashes; its controls and blocks are read all the same.
TEST_F(DesignerTest, AGeneralControlsFileNamedWithBackslashesIsRead) {
  ASSERT_TRUE(dialog_.RegisterControl("IDC_GO", kGo, nullptr, nullptr));
  Write("common/general.ini",
        "[IDC_GO]\ncreate = subclass\ntype = unknown\ntemplate = Btn\n"
        "[ALIGNMENT1]\ng = IDC_GO, , 0, 0, QVGUI_RIGHT, 0, 0, 0, 0, 10, 0\n");
  Write("uses_general.ini", std::string(kHead) + "generalControlsFile = common\\general.ini\n");
  ASSERT_TRUE(Load("uses_general.ini"));
  const std::vector<DesignerControlRecord>& records = dialog_.LayoutControls();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "IDC_GO");
  EXPECT_TRUE(records[0].fromGeneralFile);
  ASSERT_NE(dialog_.LayoutManager(), nullptr);
  ASSERT_EQ(dialog_.LayoutManager()->SetCount(), 1);
  EXPECT_EQ(dialog_.LayoutManager()->Rules(0).size(), 1u);
  // Written back as it was read.
  ASSERT_TRUE(dialog_.WriteLayoutIni(nullptr, nullptr));
  EXPECT_NE(Read("uses_general.ini").find("generalControlsFile  =            common\\general.ini\n"),
            std::string::npos);
}

TEST_F(DesignerTest, DesignModeOperationsAnswerForMissingInput) {
  Write("dialogs.ini", "[Dlg]\ncontrolClass = CQV_BeautyDialog\n[Only]\ncontrolClass = CQV_Static\n");
  Write("only_dialogs.ini", "[dialog]\ndialogControlTemplateFile = dialogs.ini\n");
  ASSERT_TRUE(Load("only_dialogs.ini"));
  // No control template set: nothing counts as a template, even a name of
  // the dialog set; the set holding a section is still found.
  EXPECT_FALSE(dialog_.HasTemplate("Only"));
  EXPECT_EQ(dialog_.FindTemplateSet("Only"), dialog_.DialogTemplates());
  EXPECT_EQ(dialog_.FindTemplateSet(""), nullptr);

  EXPECT_TRUE(dialog_.CheckControlName("IDC_NEW", false));
  ASSERT_TRUE(dialog_.RegisterControl("IDC_NEW", 5, nullptr, nullptr));
  EXPECT_FALSE(dialog_.CheckControlName("IDC_NEW", false));
  EXPECT_TRUE(dialog_.CheckControlName("IDC_NEW", true));
  ASSERT_TRUE(dialog_.RegisterControl("IDC_X", 0, nullptr, nullptr));
  EXPECT_FALSE(dialog_.CheckControlName("IDC_X", true));

  DesignerControlRecord copy;
  copy.name = "untouched";
  const int count = int(dialog_.LayoutControls().size());
  EXPECT_FALSE(dialog_.GetControlRecord(-1, &copy));
  EXPECT_FALSE(dialog_.GetControlRecord(count, &copy));
  EXPECT_EQ(copy.name, "untouched");
  EXPECT_EQ(dialog_.FindControlRecord("none", &copy), -1);
  DesignerDialogInfo info;
  EXPECT_FALSE(dialog_.GetDialogInfo(nullptr));
  ASSERT_TRUE(dialog_.GetDialogInfo(&info));
  EXPECT_EQ(info.dialogControlTemplateFile, "dialogs.ini");

  // A child whose id is registered is adopted; one whose id is not, is not.
  ASSERT_TRUE(dialog_.RegisterControl("IDC_SPARE", kSpare, nullptr, nullptr));
  EXPECT_EQ(dialog_.SyncRecordsWithWindows(), count + 1);
  const DesignerControlRecord& spare = Record("IDC_SPARE");
  EXPECT_EQ(spare.type, "unknown");
  EXPECT_FALSE(spare.valid);
  EXPECT_TRUE(spare.owned);
  EXPECT_EQ(spare.position.left, ChildRect(dialog_.GetDlgItem(kSpare)->GetSafeHwnd()).left);
}

// One layout making each of the eighteen classes by name: the classes with
// templates get their windows from them, the other four an object alone.
TEST_F(DesignerTest, ALayoutCreatesEveryClassByName) {
  Write("all_looks.ini",
        "[Dlg]\ncontrolClass = CQV_BeautyDialog\n"
        "[Btn]\ncontrolClass = CQV_UniButton\noptions = QVB_OPT_INIT\n"
        "[Txt]\ncontrolClass = CQV_Static\n"
        "[Frm]\ncontrolClass = CQV_ColorFrame\n"
        "[Edt]\ncontrolClass = CQV_Edit\n"
        "[Cmb]\ncontrolClass = CQV_ComboBox\n"
        "[Fdr]\ncontrolClass = CQV_Fader\n"
        "[Knb]\ncontrolClass = CQV_Knob\n"
        "[Mtr]\ncontrolClass = CQV_PeakMeterCtrl\n"
        "[Bar]\ncontrolClass = CQV_ScrollBar\n"
        "[Lst]\ncontrolClass = CQV_ListBox\n"
        "[Spn]\ncontrolClass = CQV_SpinButtonCtrl\n"
        "[Rch]\ncontrolClass = CQV_RichEditCtrlEx\n"
        "[Dat]\ncontrolClass = CQV_DateTimeCtrl\n"
        "[Tbl]\ncontrolClass = CQV_FarbTafelCtrl\n");
  struct Case {
    const char* type;
    const char* look;  // null: no template class, no window
  } cases[] = {
      {"CQV_UniButton", "Btn"},     {"CQV_Static", "Txt"},          {"CQV_ColorFrame", "Frm"},
      {"CQV_Edit", "Edt"},          {"CQV_ComboBox", "Cmb"},        {"CQV_Fader", "Fdr"},
      {"CQV_Knob", "Knb"},          {"CQV_PeakMeterCtrl", "Mtr"},   {"CQV_ScrollBar", "Bar"},
      {"CQV_ListBox", "Lst"},       {"CQV_SpinButtonCtrl", "Spn"},  {"CQV_RichEditCtrlEx", "Rch"},
      {"CQV_DateTimeCtrl", "Dat"},  {"CQV_FarbTafelCtrl", "Tbl"},   {"CQV_ListCtrl", nullptr},
      {"CQV_PointField", nullptr},  {"CQV_StatusBarCtrl", nullptr}, {"CQV_TabCtrl", nullptr},
  };
  std::string layout = "[dialog]\ncontrolTemplateFile = all_looks.ini\ntemplate = Dlg\n";
  int n = 0;
  for (const Case& c : cases) {
    layout += "[C" + std::to_string(n) + "]\ncreate = create\ntype = " + c.type + "\ntemplate = " +
              (c.look ? c.look : "Txt") + "\nposition = 5 5 60 25\nstyle = WS_CHILD | WS_VISIBLE\n";
    ++n;
  }
  Write("all.ini", layout);
  ASSERT_TRUE(Load("all.ini"));
  n = 0;
  for (const Case& c : cases) {
    const DesignerControlRecord& r = Record(("C" + std::to_string(n++)).c_str());
    ASSERT_NE(r.wnd, nullptr) << c.type;
    EXPECT_TRUE(r.owned) << c.type;
    if (c.look) {
      EXPECT_NE(r.hwnd, nullptr) << c.type << " gets its window from its template";
      if (r.hwnd) {
        EXPECT_EQ(ChildRect(r.hwnd).left, 5) << c.type;
      }
    } else {
      EXPECT_EQ(r.hwnd, nullptr) << c.type << " is made without a window";
    }
  }
  // A made edit field starts as a temporary one (flags 8) until its template
  // gives it flags of its own.
  const auto* edit = dynamic_cast<const CQV_Edit*>(Record("C3").wnd);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetFlags(), UINT(QVE_FLG_TEMPEDIT));
  EXPECT_NE(dynamic_cast<CQV_ListBox*>(Record("C9").wnd), nullptr);
  EXPECT_NE(dynamic_cast<CQV_SpinButtonCtrl*>(Record("C10").wnd), nullptr);
  EXPECT_NE(dynamic_cast<CQV_RichEditCtrlEx*>(Record("C11").wnd), nullptr);
  EXPECT_NE(dynamic_cast<CQV_DateTimeCtrl*>(Record("C12").wnd), nullptr);
  EXPECT_NE(dynamic_cast<CQV_FarbTafelCtrl*>(Record("C13").wnd), nullptr);
  EXPECT_NE(dynamic_cast<CQV_ListCtrl*>(Record("C14").wnd), nullptr);
  EXPECT_NE(dynamic_cast<CQV_StatusBarCtrl*>(Record("C16").wnd), nullptr);
  EXPECT_NE(dynamic_cast<CQV_TabCtrl*>(Record("C17").wnd), nullptr);
  // A second load releases them all, windows and objects.
  Write("none.ini", std::string(kHead));
  ASSERT_TRUE(Load("none.ini"));
  EXPECT_TRUE(dialog_.LayoutControls().empty());
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// Every file the designer reads it holds only while it reads: a load that
// works, one that fails on a missing template file, one with a general
// controls file, and a save each leave no reader held once the dialog is
// gone, so the cache may drop them all.
TEST_F(DesignerTest, EveryLayoutFileIsLetGoOnceReadOrWritten) {
  Write("general.ini", "[IDC_GO]\ncreate = subclass\ntype = unknown\ntemplate = Btn\n");
  Write("plain.ini", std::string(kHead) + "name = Plain\n");
  Write("broken.ini", "[dialog]\ncontrolTemplateFile = missing.ini\n");
  Write("general_user.ini", std::string(kHead) + "generalControlsFile = general.ini\n");
  Write("other.ini", "[x]\ny = 1\n");
  const struct Case {
    const char* what;
    const char* file;
    bool loads, save;
  } cases[] = {
      {"a layout that loads", "plain.ini", true, false},
      {"a layout whose templates are missing", "broken.ini", false, false},
      {"a layout with a general controls file", "general_user.ini", true, false},
      {"a layout saved after loading", "plain.ini", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // A dialog of its own, gone with what it holds before the count.
      Dialog d;
      ASSERT_TRUE(d.Create(kTemplate, nullptr));
      ASSERT_TRUE(d.RegisterControl("IDC_GO", kGo, nullptr, nullptr));
      EXPECT_EQ(d.LoadDesignerLayout(c.file, FALSE, "qvgui.4.0/") != FALSE, c.loads);
      if (c.save) {
        EXPECT_TRUE(d.WriteLayoutIni(nullptr, nullptr));
      }
      d.DestroyWindow();
    }
    ASSERT_NE(OpenSharedIniReader(folder_.Path("bitmaps/qvgui.4.0/other.ini").c_str(), false, false), nullptr);
    (void)TrimIniCache(0);
    EXPECT_EQ(GetIniCacheCount(), 0) << "a reader is still held";
  }
}

}  // namespace
}  // namespace rx

namespace rx {
namespace {

// A save writes an edit field's place as its window stands now (the design
// mode lets the user move it), and every other control's as its record
// holds it.
TEST_F(DesignerTest, ASaveWritesAnEditFieldsPlaceAsItsWindowStands) {
  SetLayoutWriterClock(&FixedClock);
  Write("looks.ini", std::string(kLooks) + "[Ed]\ncontrolClass = CQV_Edit\noptions = QVE_OPT_INIT\n");
  Write("moved.ini", std::string(kHead) + "name = Moved\nposition = 0 0 320 240\n"
                                          "[NewE]\ncreate = create\ntype = CQV_Edit\ntemplate = Ed\n"
                                          "position = 5 5 60 25\nstyle = WS_CHILD | WS_VISIBLE\n"
                                          "[NewB]\ncreate = create\ntype = CQV_UniButton\ntemplate = Btn\n"
                                          "position = 5 40 60 60\nstyle = WS_CHILD | WS_VISIBLE\n");
  ASSERT_TRUE(Load("moved.ini"));
  for (const char* name : {"NewE", "NewB"}) {
    SCOPED_TRACE(name);
    const DesignerControlRecord& r = Record(name);
    ASSERT_NE(r.hwnd, nullptr);
    RECT w{};
    ::GetWindowRect(r.hwnd, &w);
    dialog_.ScreenToClient(&w);
    ::MoveWindow(r.hwnd, w.left + 100, w.top + 50, w.right - w.left, w.bottom - w.top, TRUE);
  }
  ASSERT_TRUE(dialog_.WriteLayoutIni(nullptr, nullptr));
  const std::string text = Read("moved.ini");
  const size_t edit = text.find("[NewE]"), button = text.find("[NewB]");
  ASSERT_NE(edit, std::string::npos);
  ASSERT_NE(button, std::string::npos);
  const std::string editPart = text.substr(edit, button > edit ? button - edit : std::string::npos);
  const std::string buttonPart = text.substr(button, edit > button ? edit - button : std::string::npos);
  EXPECT_NE(editPart.find("position        =             105, 55, 160, 75\n"), std::string::npos) << editPart;
  EXPECT_NE(buttonPart.find("position        =             5, 40, 60, 60\n"), std::string::npos) << buttonPart;
}

}  // namespace
}  // namespace rx
