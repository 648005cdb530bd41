// Frames, MDI and documents: command routing through child, view,
// document, frame and application; disabled commands by accelerator; MDI
// activation, cycling, tiling, closing and menu swapping; documents that
// refuse to start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dlg/resources.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/ctrlviews.h"
#include "platform/ui/win/docview.h"
#include "platform/ui/win/mdi.h"
#include "platform/ui/win/recentfiles.h"

namespace {

using namespace rx::ui::testing;
using rx::ui::dlg::MenuCommand;
using rx::ui::dlg::MenuPopup;
using rx::ui::dlg::MenuSeparator;

constexpr UINT kFrameRes = 500;
constexpr UINT kDocRes = 501;
// kNoneCmd has no handler in any class here, and kBothCmd has one in the view and one in the
// frame, which shows who is asked first.
constexpr UINT kViewCmd = 40001, kDocCmd = 40002, kChildCmd = 40003, kFrameCmd = 40004,
               kAppCmd = 40005, kNoneCmd = 40006, kBothCmd = 40007, kSaveCmd = 40010;

// Handlers write here in the order they run. Opening a document can log view updates as well, so
// tests clear it just before the step they check.
std::vector<std::string> g_log;
bool g_saveEnabled = true;
UINT g_swallowed = 0;
// Live objects: constructors count up, destructors down. TearDown expects all three back at 0,
// which catches a leak in any test of the fixture.
int g_docs = 0, g_views = 0, g_children = 0;
bool g_failNew = false;
bool g_refuseClose = false;
// The name a test child gives the Window menu; empty: its window text.
std::string g_listName;

void Log(const std::string& s) { g_log.push_back(s); }

class TestDoc : public CDocument {
  // The template makes the object through its runtime class, so the class needs a constructor
  // without arguments.
  DECLARE_DYNCREATE(TestDoc)
 public:
  TestDoc() { ++g_docs; }
  ~TestDoc() override { --g_docs; }
  // Returning FALSE makes the template give up the new document, together with the frame and view
  // made for it.
  BOOL OnNewDocument() override { return g_failNew ? FALSE : CDocument::OnNewDocument(); }
  // Reads no file, so the paths in the tests need not exist.
  BOOL OnOpenDocument(const char* path) override {
    Log(std::string("open:") + path);
    return TRUE;
  }
  void OnDocCmd() { Log("doc"); }
  void OnRange(UINT id) { Log("doc:" + std::to_string(id)); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND(kDocCmd, OnDocCmd)
ON_COMMAND_RANGE(34000, 34127, OnRange)
END_MESSAGE_MAP()

class TestView : public CView {
  DECLARE_DYNCREATE(TestView)
 public:
  TestView() { ++g_views; }
  ~TestView() override { --g_views; }
  void OnDraw(CDC*) override {}
  // The hint tells one update from another in the log: UpdateAllViews with 42 gives "update:42"
  // for each view reached.
  void OnUpdate(CView*, LPARAM hint, CObject*) override { Log("update:" + std::to_string(hint)); }
  void OnViewCmd() { Log("view"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
ON_COMMAND(kViewCmd, OnViewCmd)
ON_COMMAND(kBothCmd, OnViewCmd)
END_MESSAGE_MAP()

class TestChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(TestChild)
 public:
  TestChild() { ++g_children; }
  ~TestChild() override { --g_children; }
  // The base class is not asked when closing is refused, so the child and its document stay as
  // they are.
  BOOL CanCloseFrame() override { return g_refuseClose ? FALSE : CMDIChildWnd::CanCloseFrame(); }
  CString GetWindowListText() override {
    return g_listName.empty() ? CMDIChildWnd::GetWindowListText() : CString(g_listName.c_str());
  }
  void OnChildCmd() { Log("child"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(TestChild, CMDIChildWnd)
ON_COMMAND(kChildCmd, OnChildCmd)
END_MESSAGE_MAP()

class MainFrame : public CMDIFrameWnd {
 public:
  BOOL OnCmdMsg(UINT id, int code, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // TRUE means handled, so neither the active child nor the frame's own map hears of it.
    // g_swallowed is 0 when nothing is to be swallowed, as no command here has that id.
    if (id == g_swallowed) return TRUE;  // as a recording refuses commands
    return CMDIFrameWnd::OnCmdMsg(id, code, wParam, lParam, result);
  }
  void OnFrameCmd() { Log("frame"); }
  void OnSave() { Log("save"); }
  // This state governs more than the menu's look: a command disabled here must not run by key or
  // by WM_COMMAND either.
  void OnUpdateSave(CCmdUI* ui) { ui->Enable(g_saveEnabled); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MainFrame, CMDIFrameWnd)
ON_COMMAND(kFrameCmd, OnFrameCmd)
ON_COMMAND(kBothCmd, OnFrameCmd)
ON_COMMAND(kSaveCmd, OnSave)
ON_UPDATE_COMMAND_UI(kSaveCmd, OnUpdateSave)
END_MESSAGE_MAP()

class RoutingApp : public CWinApp {
 public:
  void OnAppCmd() { Log("app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RoutingApp, CWinApp)
ON_COMMAND(kAppCmd, OnAppCmd)
END_MESSAGE_MAP()

class FrameTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_log.clear();
    g_saveEnabled = true;
    g_swallowed = 0;
    g_failNew = false;
    g_refuseClose = false;
    g_listName.clear();
    // The resources have to be in the module before LoadFrame and the template look them up by id.
    auto& m = rx::ui::dlg::ProgramModule();
    m.AddMenu(kFrameRes, {MenuPopup("&File", {MenuCommand(ID_FILE_NEW, "&New"),
                                              MenuCommand(kSaveCmd, "&Save\tCtrl+S"),
                                              MenuCommand(ID_FILE_MRU_FILE1, "Recent File"),
                                              MenuSeparator(), MenuCommand(ID_APP_EXIT, "E&xit")}),
                          MenuPopup("&Window", {MenuCommand(ID_WINDOW_CASCADE, "&Cascade")})});
    // With a document open this menu replaces the frame's. Window is at index 2 here, but at 1 in
    // the frame's own menu.
    m.AddMenu(kDocRes, {MenuPopup("&File", {MenuCommand(ID_FILE_CLOSE, "&Close")}),
                        MenuPopup("&Edit", {MenuCommand(kDocCmd, "&Do")}),
                        MenuPopup("&Window", {MenuCommand(ID_WINDOW_CASCADE, "&Cascade"),
                                              MenuCommand(ID_WINDOW_TILE_HORZ, "&Tile")})});
    m.AddAccelerators(kFrameRes, {ACCEL{FVIRTKEY | FCONTROL, 'S', static_cast<WORD>(kSaveCmd)}});
    m.AddString(kFrameRes, "Test Frame");
    // The parts are split at the line feeds: an empty window title, then "Take" as the document's
    // name and again as the name for new files.
    m.AddString(kDocRes, "\nTake\nTake\n\n\n");
    app_ = new RoutingApp;
    frame_ = new MainFrame;
    ASSERT_TRUE(frame_->LoadFrame(kFrameRes));
    app_->m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    tmpl_ = new CMultiDocTemplate(kDocRes, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChild),
                                  RUNTIME_CLASS(TestView));
    // The application takes the template over; no test deletes one.
    app_->AddDocTemplate(tmpl_);
  }
  void TearDown() override {
    // The frame goes before the application, as closing its children still needs the templates and
    // documents. A test may have destroyed the window already, hence the check.
    if (IsWindow(frameHwnd())) frame_->DestroyWindow();
    Pump();
    delete app_;
    WindowTest::TearDown();
    // Checked last, when the frame and the application are gone and nothing may be left alive.
    EXPECT_EQ(g_docs, 0);
    EXPECT_EQ(g_views, 0);
    EXPECT_EQ(g_children, 0);
  }
  HWND frameHwnd() const { return frame_ ? frame_->m_hWnd : nullptr; }
  // A null path asks for a new document; the result is null if the document refuses to start.
  // Tests that add a second template open through that template instead, so there is no choice to
  // make here.
  TestDoc* NewDoc() { return static_cast<TestDoc*>(app_->OpenDocumentFile(nullptr)); }
  // Needs a document that has a view: the child window is found as the frame around the first one.
  HWND ChildOf(CDocument* doc) {
    return doc->GetFirstView()->GetParentFrame()->m_hWnd;
  }
  HWND Active() { return frame_->MDIGetActive() ? frame_->MDIGetActive()->m_hWnd : nullptr; }

  RoutingApp* app_ = nullptr;
  MainFrame* frame_ = nullptr;
  CMultiDocTemplate* tmpl_ = nullptr;
};

TEST_F(FrameTest, LoadFrameTakesMenuAcceleratorsAndTitleOfOneId) {
  char title[64] = {};
  GetWindowText(frameHwnd(), title, sizeof title);
  EXPECT_STREQ(title, "Test Frame");
  ASSERT_NE(GetMenu(frameHwnd()), nullptr);
  // The File and Window popups of kFrameRes; no document is open that would bring its own menu.
  EXPECT_EQ(GetMenuItemCount(GetMenu(frameHwnd())), 2);
  EXPECT_NE(frame_->m_hAccelTable, nullptr);
  EXPECT_NE(frame_->m_hWndMDIClient, nullptr);
}

TEST_F(FrameTest, CommandsRouteThroughViewDocumentChildFrameAndApplication) {
  // An active child is needed, or the route would have no view, document or child frame in it.
  NewDoc();
  struct Case {
    UINT id;
    std::vector<std::string> expected;
  };
  // kBothCmd logs the view alone, as the route ends at the first handler. 34000 and 34127 are the
  // two ends of the document's range, both included, and 34128 is the first id past it.
  const Case cases[] = {
      {kViewCmd, {"view"}},        {kDocCmd, {"doc"}},          {kChildCmd, {"child"}},
      {kFrameCmd, {"frame"}},      {kAppCmd, {"app"}},          {kNoneCmd, {}},
      {kBothCmd, {"view"}},        {34000, {"doc:34000"}},      {34127, {"doc:34127"}},
      {34128, {}},
  };
  for (const Case& c : cases) {
    g_log.clear();
    frame_->SendMessage(WM_COMMAND, c.id);
    EXPECT_EQ(g_log, c.expected) << c.id;
    // The question whether a handler exists must get the same answer as the real route gave.
    EXPECT_EQ(rx::ui::win::HasCommandHandler(frame_, c.id), !c.expected.empty()) << c.id;
  }
  // A frame whose OnCmdMsg answers TRUE swallows the command.
  g_swallowed = kViewCmd;
  g_log.clear();
  frame_->SendMessage(WM_COMMAND, kViewCmd);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(FrameTest, RecentFileCommandsOpenTheListedFile) {
  app_->LoadStdProfileSettings(10);
  app_->AddToRecentFileList("/p/first.hdp");
  app_->AddToRecentFileList("/p/second.hdp");
  g_log.clear();
  // The newest entry comes first, so second.hdp is at index 0 and first.hdp at index 1.
  frame_->SendMessage(WM_COMMAND, ID_FILE_MRU_FIRST + 1);
  ASSERT_FALSE(g_log.empty());
  // Only the first entry is compared, since the new view may log its updates after the opening.
  EXPECT_EQ(g_log.front(), "open:/p/first.hdp");
  // Opening put it back at the top of the list.
  EXPECT_EQ((*app_->m_pRecentFileList)[0].str(), "/p/first.hdp");
  g_log.clear();
  frame_->SendMessage(WM_COMMAND, ID_FILE_MRU_LAST);  // a free place
  EXPECT_TRUE(g_log.empty());
}

TEST_F(FrameTest, ADisabledCommandDoesNothingAlsoByAccelerator) {
  TestDoc* doc = NewDoc();
  // The key goes to the focus window, so the view has to have it for the frame's accelerator to be
  // tried.
  SetFocus(doc->GetFirstView()->m_hWnd);
  for (bool enabled : {true, false}) {
    g_saveEnabled = enabled;
    g_log.clear();
    Key('S', kCtrl);
    EXPECT_EQ(g_log, enabled ? std::vector<std::string>{"save"} : std::vector<std::string>{})
        << "enabled " << enabled;
    g_log.clear();
    // Sent past the accelerator and the menu, so the check has to be made where the command is
    // carried out.
    frame_->SendMessage(WM_COMMAND, kSaveCmd);
    EXPECT_EQ(g_log.size(), enabled ? 1u : 0u);
  }
  // The menu shows it disabled too; an item nobody handles is disabled.
  HMENU file = GetSubMenu(GetMenu(frameHwnd()), 0);
  // The items get their states when the popup is about to open, so the message stands in for
  // opening it.
  frame_->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  UINT state = GetMenuState(file, ID_FILE_CLOSE, MF_BYCOMMAND);
  EXPECT_EQ(state & MF_GRAYED, 0u);  // the document closes itself
}

TEST_F(FrameTest, MdiChildrenActivateInPairsCycleTileAndClose) {
  TestDoc* docs[3] = {NewDoc(), NewDoc(), NewDoc()};
  HWND c[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(docs[i], nullptr);
    c[i] = ChildOf(docs[i]);
  }
  EXPECT_EQ(Active(), c[2]);
  // The template's menu replaced the frame's, its Window menu lists the children.
  EXPECT_EQ(GetMenu(frameHwnd()), tmpl_->GetDefaultMenu());
  HMENU window = GetSubMenu(GetMenu(frameHwnd()), 2);
  // Two commands, one separator and three children make 6, so the first child sits at position 3.
  ASSERT_EQ(GetMenuItemCount(window), 2 + 1 + 3);
  EXPECT_EQ(GetMenuItemID(window, 3), AFX_IDM_FIRST_MDICHILD);
  EXPECT_TRUE(GetMenuState(window, AFX_IDM_FIRST_MDICHILD + 2, MF_BYCOMMAND) & MF_CHECKED);

  // Activation: the one leaving and the one coming both hear (leaving, coming).
  MessageSpy spy0(c[0]), spy2(c[2]);
  frame_->MDIActivate(CWnd::FromHandle(c[0]));
  ASSERT_NE(spy2.Last(WM_MDIACTIVATE), nullptr);
  ASSERT_NE(spy0.Last(WM_MDIACTIVATE), nullptr);
  for (const MessageSpy* spy : {&spy0, &spy2}) {
    EXPECT_EQ(reinterpret_cast<HWND>(spy->Last(WM_MDIACTIVATE)->wParam), c[2]);
    EXPECT_EQ(reinterpret_cast<HWND>(spy->Last(WM_MDIACTIVATE)->lParam), c[0]);
  }
  EXPECT_EQ(Active(), c[0]);
  EXPECT_TRUE(GetMenuState(window, AFX_IDM_FIRST_MDICHILD, MF_BYCOMMAND) & MF_CHECKED);

  // MDINEXT visits every child once and comes back.
  std::vector<HWND> seen;
  for (int i = 0; i < 3; ++i) {
    frame_->MDINext();
    seen.push_back(Active());
  }
  // Three steps among three children must end at the start. Sorted, the list shows no window
  // twice, so each was visited once.
  EXPECT_EQ(seen.back(), c[0]);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());

  // One above the other in a 900 x 600 client: rows of 900 x 200.
  RECT cr;
  GetClientRect(frame_->m_hWndMDIClient, &cr);
  RECT fr;
  GetWindowRect(frameHwnd(), &fr);
  // Grows the frame by what the client lacks: a client of 780 x 500 adds 120 to the width and 100
  // to the height.
  MoveWindow(frameHwnd(), fr.left, fr.top, fr.right - fr.left + 900 - cr.right,
             fr.bottom - fr.top + 600 - cr.bottom, TRUE);
  GetClientRect(frame_->m_hWndMDIClient, &cr);
  ASSERT_EQ(cr.right, 900);
  ASSERT_EQ(cr.bottom, 600);
  frame_->MDITile(MDITILE_HORIZONTAL);
  std::vector<int> tops;
  for (HWND h : c) {
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 900);
    EXPECT_EQ(r.bottom - r.top, 200);
    POINT p{r.left, r.top};
    ScreenToClient(frame_->m_hWndMDIClient, &p);
    EXPECT_EQ(p.x, 0);
    tops.push_back(p.y);
  }
  std::sort(tops.begin(), tops.end());
  // The three tops are sorted because the test does not fix which child gets which row; 600 / 3
  // gives steps of 200.
  EXPECT_EQ(tops, (std::vector<int>{0, 200, 400}));

  // A child that may not close stays; one that may takes its document along.
  g_refuseClose = true;
  SendMessage(c[1], WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(c[1]));
  g_refuseClose = false;
  SendMessage(c[1], WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindow(c[1]));
  // Three documents less the one whose only child has closed.
  EXPECT_EQ(g_docs, 2);
  EXPECT_EQ(GetMenuItemCount(window), 2 + 1 + 2);

  // Closing the rest gives the frame its own menu back.
  SendMessage(c[0], WM_CLOSE, 0, 0);
  SendMessage(c[2], WM_CLOSE, 0, 0);
  Pump();
  EXPECT_EQ(Active(), nullptr);
  // The last child took the template's menu with it, so the frame shows the one it was loaded
  // with.
  EXPECT_EQ(GetMenu(frameHwnd()), frame_->m_hMenuDefault);
  EXPECT_EQ(g_docs, 0);
}

// The Window menu lists a child under the name the child gives, which is
// its window text unless the program's child names itself otherwise (a
// caption may describe another window's document); the list follows a
// renamed window when it is refreshed.
TEST_F(FrameTest, TheWindowMenuListsEachChildUnderTheNameItGives) {
  TestDoc* docs[2] = {NewDoc(), NewDoc()};
  HWND c[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(docs[i], nullptr);
    c[i] = ChildOf(docs[i]);
  }
  HMENU window = GetSubMenu(GetMenu(frameHwnd()), 2);
  // Looks the item up by command id, not by position, so the commands above the list do not
  // matter.
  auto listed = [&](int k) {
    char text[128] = {};
    (void)GetMenuString(window, AFX_IDM_FIRST_MDICHILD + static_cast<UINT>(k), text, sizeof text, MF_BYCOMMAND);
    return std::string(text);
  };
  SetWindowText(c[0], "shared caption");
  SetWindowText(c[1], "shared caption");
  // An empty name makes the child fall back to its window text; a given name wins over the caption
  // both windows share. The "&1" and "&2" in front come from the list itself.
  const struct {
    const char* what;
    std::string name;
    std::string first, second;
  } cases[] = {
      {"by their window texts", "", "&1 shared caption", "&2 shared caption"},
      {"by the names they give", "own name", "&1 own name", "&2 own name"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    g_listName = k.name;
    SendMessage(frame_->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    EXPECT_EQ(listed(0), k.first);
    EXPECT_EQ(listed(1), k.second);
  }
  g_listName.clear();
  SetWindowText(c[1], "renamed");
  // Activating a child must refresh the list too, without WM_MDIREFRESHMENU being sent.
  frame_->MDIActivate(CWnd::FromHandle(c[0]));
  EXPECT_EQ(listed(1), "&2 renamed");
}

TEST_F(FrameTest, ActivateFrameWithHideKeepsTheChildHidden) {
  TestDoc* first = NewDoc();
  // FALSE asks for a document whose frame is not shown; it exists in full, with its view.
  TestDoc* hidden = static_cast<TestDoc*>(tmpl_->OpenDocumentFile(nullptr, FALSE));
  ASSERT_NE(hidden, nullptr);
  auto* child = static_cast<CFrameWnd*>(hidden->GetFirstView()->GetParentFrame());
  child->ActivateFrame(SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(child->m_hWnd));
  // A hidden child must not take the activation from the one on show.
  EXPECT_EQ(Active(), ChildOf(first));
  // Without an argument the same call shows the child and activates it.
  child->ActivateFrame();
  EXPECT_TRUE(IsWindowVisible(child->m_hWnd));
  EXPECT_EQ(Active(), child->m_hWnd);
}

TEST_F(FrameTest, ADocumentThatRefusesToStartLeavesNothingBehind) {
  g_failNew = true;
  EXPECT_EQ(NewDoc(), nullptr);
  Pump();
  EXPECT_EQ(g_docs, 0);
  EXPECT_EQ(g_views, 0);
  EXPECT_EQ(g_children, 0);
  // Besides the objects, no window may be left in the MDI client, and the template must not list
  // the document.
  EXPECT_EQ(GetWindow(frame_->m_hWndMDIClient, GW_CHILD), nullptr);
  EXPECT_TRUE(tmpl_->Documents().empty());
}

TEST_F(FrameTest, UpdateAllViewsReachesEveryViewButTheSender) {
  TestDoc* doc = NewDoc();
  // A second frame on the same document. It is made with its view, and InitialUpdateFrame
  // completes it as opening a document would.
  CFrameWnd* second = tmpl_->CreateNewFrame(doc, nullptr);
  ASSERT_NE(second, nullptr);
  tmpl_->InitialUpdateFrame(second, doc);
  ASSERT_EQ(doc->Views().size(), 2u);
  g_log.clear();
  // The first view is the sender and is left out, so one of the two logs. With a null sender,
  // below, both do.
  doc->UpdateAllViews(doc->GetFirstView(), 42);
  EXPECT_EQ(g_log, (std::vector<std::string>{"update:42"}));
  g_log.clear();
  doc->UpdateAllViews(nullptr, 7);
  EXPECT_EQ(g_log, (std::vector<std::string>{"update:7", "update:7"}));
  // The document lives while one of its frames does.
  SendMessage(second->m_hWnd, WM_CLOSE, 0, 0);
  // Closing one frame removes its view from the document but does not end the document while the
  // other view remains.
  EXPECT_EQ(g_docs, 1);
  EXPECT_EQ(doc->Views().size(), 1u);
}

}  // namespace

namespace {

constexpr UINT kFormRes = 502;

class TakeList : public CListView {
  DECLARE_DYNCREATE(TakeList)
};
IMPLEMENT_DYNCREATE(TakeList, CListView)

class TakeForm : public CFormView {
  DECLARE_DYNCREATE(TakeForm)
 public:
  // The base class is given the dialog template to build the form from, so kFormRes must be
  // registered before such a view is made.
  TakeForm() : CFormView(kFormRes) {}
};
IMPLEMENT_DYNCREATE(TakeForm, CFormView)

TEST_F(FrameTest, ControlAndFormViewsShowTheirDocumentAndRouteToIt) {
  rx::ui::dlg::DialogTemplate form;
  // The style of a free-standing dialog on purpose: as a view the form must lose its caption,
  // which is checked below.
  form.style = WS_POPUP | WS_CAPTION;
  form.cx = 200;
  form.cy = 100;
  form.items.push_back({"Edit", 1001, "name", 5, 5, 100, 12, WS_VISIBLE | WS_BORDER, 0});
  rx::ui::dlg::ProgramModule().AddDialog(kFormRes, form);
  for (CRuntimeClass* viewClass : {RUNTIME_CLASS(TakeList), RUNTIME_CLASS(TakeForm)}) {
    auto* t = new CMultiDocTemplate(kDocRes, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChild), viewClass);
    app_->AddDocTemplate(t);
    CDocument* doc = t->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr) << viewClass->m_lpszClassName;
    CView* view = doc->GetFirstView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsKindOf(viewClass));
    // The frame finds and lays out its view by this id, whatever kind of view it is.
    EXPECT_EQ(view->GetDlgCtrlID(), static_cast<int>(AFX_IDW_PANE_FIRST));
    if (auto* list = dynamic_cast<CListView*>(view)) {
      EXPECT_EQ(list->GetListCtrl().InsertItem(0, "take 1"), 0);
      EXPECT_EQ(list->GetListCtrl().GetItemCount(), 1);
    } else {
      EXPECT_NE(view->GetDlgItem(1001), nullptr);
      EXPECT_FALSE(view->GetStyle() & WS_CAPTION);
    }
    g_log.clear();
    // These views have no handlers of their own, so the command must pass through them to the
    // document.
    frame_->SendMessage(WM_COMMAND, kDocCmd);
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc"}));
    // Closes the document before the next kind of view is tried, so that the command above cannot
    // reach an earlier one.
    doc->OnCloseDocument();
  }
}

}  // namespace

namespace {

TEST_F(FrameTest, ModalStateDisablesTheFrameAndItsOwnedWindowsUntilItsLastEnd) {
  WNDCLASS wc;
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "FrameTestOwned";
  RegisterClass(&wc);  // already there when the test runs again
  HWND owned = CreateWindowEx(0, "FrameTestOwned", "tool", WS_POPUP, 0, 0, 50, 50, frameHwnd(), nullptr, nullptr,
                              nullptr);
  ASSERT_NE(owned, nullptr);
  // Begun twice to show that the state is counted: the first end leaves the frame disabled, the
  // second enables it and its owned window again.
  frame_->BeginModalState();
  frame_->BeginModalState();
  EXPECT_TRUE(frame_->InModalState());
  EXPECT_FALSE(IsWindowEnabled(frameHwnd()));
  EXPECT_FALSE(IsWindowEnabled(owned));
  // A close request waits while a modal window is up.
  frame_->SendMessage(WM_CLOSE);
  EXPECT_TRUE(IsWindow(frameHwnd()));
  frame_->EndModalState();
  EXPECT_FALSE(IsWindowEnabled(frameHwnd()));  // counted: one more to go
  frame_->EndModalState();
  EXPECT_FALSE(frame_->InModalState());
  EXPECT_TRUE(IsWindowEnabled(frameHwnd()));
  EXPECT_TRUE(IsWindowEnabled(owned));
}

}  // namespace

namespace {

// The centre of one of the maximised child's places in the frame's menu
// bar, in the frame's client coordinates: -1 its icon, 0..2 minimise,
// restore, close.
POINT MaximisedChildPlace(HWND frame, int which) {
  RECT client;
  GetClientRect(frame, &client);
  // The menu bar lies above the client area, so y is negative. With SM_CYMENU 20 and a client 900
  // wide, size is 16 and y is -10; the icon is at x 10, minimise at 854, restore at 872 and close
  // at 890.
  const int size = GetSystemMetrics(SM_CYMENU) - 4;
  const int y = -GetSystemMetrics(SM_CYMENU) + 2 + size / 2;
  if (which < 0) return POINT{2 + size / 2, y};
  return POINT{client.right - (3 - which) * (size + 2) + size / 2, y};
}

TEST_F(FrameTest, AMaximisedChildsButtonsSitInTheFramesMenuBar) {
  TestDoc* docs[2] = {NewDoc(), NewDoc()};
  const HWND a = ChildOf(docs[0]), b = ChildOf(docs[1]);
  frame_->MDIMaximize(CWnd::FromHandle(b));
  // Its caption and borders lie outside the MDI client.
  RECT client, childClient;
  GetClientRect(frame_->m_hWndMDIClient, &client);
  GetClientRect(b, &childClient);
  // The child's client area equals the whole MDI client, so its frame must hang over the edges.
  EXPECT_EQ(childClient.right, client.right);
  EXPECT_EQ(childClient.bottom, client.bottom);

  // Restore, from the button in the frame's menu bar.
  Click(frameHwnd(), MaximisedChildPlace(frameHwnd(), 1));
  BOOL maximised = TRUE;
  frame_->MDIGetActive(&maximised);
  EXPECT_FALSE(maximised);
  EXPECT_FALSE(IsZoomed(b));

  // The icon opens the child's window menu; its first item restores too.
  frame_->MDIMaximize(CWnd::FromHandle(b));
  // The menu runs a modal loop of its own, so the keys are set up before the click: down to the
  // first item, then Return to choose it.
  OnModalLoop([](HWND) {
    Key(VK_DOWN);
    Key(VK_RETURN);
  });
  Click(frameHwnd(), MaximisedChildPlace(frameHwnd(), -1));
  EXPECT_FALSE(IsZoomed(b));

  // Close, then minimise the other one.
  frame_->MDIMaximize(CWnd::FromHandle(b));
  Click(frameHwnd(), MaximisedChildPlace(frameHwnd(), 2));
  Pump();
  EXPECT_FALSE(IsWindow(b));
  // Closing from the menu bar takes the document along, as closing the child itself does.
  EXPECT_EQ(g_docs, 1);
  frame_->MDIMaximize(CWnd::FromHandle(a));
  Click(frameHwnd(), MaximisedChildPlace(frameHwnd(), 0));
  EXPECT_TRUE(IsIconic(a));
  frame_->MDIGetActive(&maximised);
  EXPECT_FALSE(maximised);
}

}  // namespace

namespace {

struct PrintLog {
  std::vector<UINT> pages;  // pages drawn, in order
  int begun = 0, ended = 0;
  bool preview = false;
};
// Global because the template makes the view, so the test has no other way to hand it a log. The
// test resets it first, as the fixture's SetUp does not.
PrintLog g_print;

class PagedView : public CView {
  DECLARE_DYNCREATE(PagedView)
 public:
  void OnDraw(CDC*) override {}
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    // Page 3 as the last is what lets the preview disable its Next button there; FALSE instead of
    // TRUE would cancel the printing.
    info->SetMaxPage(3);
    return TRUE;
  }
  void OnBeginPrinting(CDC*, CPrintInfo*) override { ++g_print.begun; }
  void OnEndPrinting(CDC*, CPrintInfo*) override { ++g_print.ended; }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    g_print.pages.push_back(info->m_nCurPage);
    g_print.preview = info->m_bPreview != FALSE;
    RECT r{10, 10, 100, 40};
    dc->FillSolidRect(&r, RGB(200, 0, 0));
  }
};
IMPLEMENT_DYNCREATE(PagedView, CView)

TEST_F(FrameTest, PrintPreviewShowsThePagesOneAtATimeUntilClosed) {
  g_print = PrintLog{};
  auto* tmpl = new CMultiDocTemplate(kDocRes, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChild),
                                     RUNTIME_CLASS(PagedView));
  app_->AddDocTemplate(tmpl);
  CDocument* doc = tmpl->OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  auto* view = static_cast<PagedView*>(doc->GetFirstView());
  bool frameDisabled = false, prevDisabledAtFirst = false, nextDisabledAtLast = false;
  // Runs while OnFilePrintPreview is waiting, so the states are stored here and checked after it
  // returns.
  OnModalLoop([&](HWND preview) {
    frameDisabled = !IsWindowEnabled(frameHwnd());
    HWND prev = GetDlgItem(preview, 0x101), next = GetDlgItem(preview, 0x102);
    prevDisabledAtFirst = !IsWindowEnabled(prev);
    // Starting from page 1, Next twice and Previous once should draw 1, 2, 3, 2, one page at a
    // time.
    Click(next, POINT{5, 5});
    Click(next, POINT{5, 5});
    nextDisabledAtLast = !IsWindowEnabled(next);
    Click(prev, POINT{5, 5});
    Click(GetDlgItem(preview, IDCANCEL), POINT{5, 5});
  });
  view->OnFilePrintPreview();
  EXPECT_TRUE(frameDisabled);
  EXPECT_TRUE(prevDisabledAtFirst);
  EXPECT_TRUE(nextDisabledAtLast);
  EXPECT_EQ(g_print.pages, (std::vector<UINT>{1, 2, 3, 2}));
  EXPECT_TRUE(g_print.preview);
  // However many pages are turned, printing is begun and ended once for the whole preview.
  EXPECT_EQ(g_print.begun, 1);
  EXPECT_EQ(g_print.ended, 1);
  EXPECT_TRUE(IsWindowEnabled(frameHwnd()));
}

}  // namespace

namespace {

TEST_F(FrameTest, AcceleratorsRunNothingWhileTheFrameIsDisabled) {
  TestDoc* doc = NewDoc();
  SetFocus(doc->GetFirstView()->m_hWnd);
  g_log.clear();
  frame_->BeginModalState();
  // The view still has the focus here, so it is the frame's modal state that must stop the key.
  Key('S', kCtrl);
  frame_->EndModalState();
  EXPECT_EQ(g_log, std::vector<std::string>{}) << "frame in modal state";
  WNDCLASS wc;
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "FrameTestModal";
  RegisterClass(&wc);
  HWND dlg = CreateWindowEx(0, "FrameTestModal", "dlg", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, frameHwnd(), nullptr,
                            nullptr, nullptr);
  HWND edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, dlg, nullptr, nullptr, nullptr);
  g_log.clear();
  // A second document gives Ctrl+F4 something to close and Ctrl+F6 something to switch to; without
  // it those keys could do nothing unnoticed.
  const HWND secondChild = ChildOf(NewDoc());
  const HWND active = Active();
  g_log.clear();
  OnModalLoop([&](HWND h) {
    SetFocus(edit);
    Key('S', kCtrl);
    // Nor do the window keys close or switch the document under the dialog.
    Key(VK_F4, kCtrl);
    Key(VK_F6, kCtrl);
    // Ends the loop by hand, since this is a plain window and not a dialog with buttons.
    rx::ui::win::EndModalLoop(h, 1);
  });
  rx::ui::win::RunModalLoop(dlg);
  EXPECT_EQ(g_log, std::vector<std::string>{}) << "modal window owned by the frame";
  EXPECT_TRUE(IsWindow(secondChild));
  EXPECT_EQ(Active(), active);
  DestroyWindow(dlg);
  // Enabled again, the key works.
  SetFocus(doc->GetFirstView()->m_hWnd);
  Key('S', kCtrl);
  EXPECT_EQ(g_log, std::vector<std::string>{"save"});
}

// A window of the program that is no child of the frame (a modeless
// dialog) takes the focus and closes: the frame is active again and the
// focus goes on to its active child's view, where the keys are handled,
// not to the frame itself, which handles none.
TEST_F(FrameTest, AClosedTopLevelWindowHandsTheFocusBackToTheActiveView) {
  TestDoc* doc = NewDoc();
  const HWND view = doc->GetFirstView()->m_hWnd;
  SetFocus(view);
  ASSERT_EQ(GetFocus(), view);
  WNDCLASS wc;
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "FrameTestModeless";
  RegisterClass(&wc);  // already there when the test runs again
  // The focus may be in the closing window itself or in a child of it; both must lead back to the
  // view.
  for (const bool withChild : {false, true}) {
    SCOPED_TRACE(withChild ? "the focus in its edit" : "the focus in the window");
    HWND tool = CreateWindowEx(0, "FrameTestModeless", "tool", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(tool, nullptr);
    HWND edit = withChild ? CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, tool, nullptr, nullptr,
                                           nullptr)
                          : nullptr;
    SetActiveWindow(tool);
    SetFocus(withChild ? edit : tool);
    // Makes sure the focus really left the view, or the last check would pass without anything
    // being handed back.
    ASSERT_NE(GetFocus(), view);
    DestroyWindow(tool);
    Pump();
    EXPECT_EQ(GetActiveWindow(), frameHwnd());
    EXPECT_EQ(GetFocus(), view);
  }
}

}  // namespace
