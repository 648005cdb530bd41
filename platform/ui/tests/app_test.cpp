// The application object: start and loop, idle processing, exceptions of
// handlers, run-time classes, the command line and the recent-file list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/profile.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/testing/fixture.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/recentfiles.h"
#include "platform/testing/scratch_folder.h"

namespace {

using namespace rx::ui::testing;

// A settings folder of the test's own, so that the profile starts empty.
class TempHome {
 public:
  // Redirects the profile before a test builds its application: the folder is made first, then
  // RESTORIX_HOME names it, then the cache is emptied.
  TempHome() {
    std::string tmpl = rx::ScratchFolder() + "/rx-app-test-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable
    // string; dir_ keeps a copy of the finished name.
    dir_ = ::mkdtemp(tmpl.data());
    ::setenv("RESTORIX_HOME", dir_.c_str(), 1);
    // Cleared after the variable is set, so that values cached by an earlier test do not stand in
    // for this folder's.
    rx::platform::ClearProfileCache();
  }
  ~TempHome() {
    ::unsetenv("RESTORIX_HOME");
    rx::platform::ClearProfileCache();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

class AppTest : public WindowTest {
 protected:
  // As a member it is set up before SetUp runs and removed after TearDown, so the redirection
  // spans the whole test.
  TempHome home_;
};

// ---- Start and loop -----------------------------------------------------------------------

class StartApp : public CWinApp {
 public:
  BOOL initResult = TRUE;
  int quitCode = 0;
  int exitOverride = -1;  // -1: the base's answer
  // Set by PreTranslateMessage when the marker message comes by, which happens only if messages
  // are really pumped.
  bool loopRan = false;
  // With initResult FALSE nothing is posted, so neither the marker nor a quit is left in the queue
  // for the next case.
  BOOL InitInstance() override {
    if (initResult) {
      // Seen only when the loop runs.
      PostMessage(nullptr, WM_USER + 1, 0, 0);
      // Posted together with the marker, so the loop ends by itself after it has delivered the
      // marker.
      PostQuitMessage(quitCode);
    }
    return initResult;
  }
  // The marker has no window, so no window procedure would get it; this hook is where it can be
  // seen.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_USER + 1) loopRan = true;
    return CWinApp::PreTranslateMessage(msg);
  }
  // The base is called in every case and its answer replaced only by an override of 0 or more:
  // quit code 3 gives 3 with exitOverride -1 and 9 with exitOverride 9.
  int ExitInstance() override {
    const int base = CWinApp::ExitInstance();
    return exitOverride >= 0 ? exitOverride : base;
  }
};

TEST_F(AppTest, InitInstanceDecidesWhetherTheLoopRunsAndTheExitCodeFollows) {
  struct Case {
    BOOL init;
    int quitCode;
    int exitOverride;
    bool loopRuns;
    int expected;
  };
  // In the fourth case quitCode is 3 but the expected result is 0: InitInstance fails, so the quit
  // is never posted and the code never reaches ExitInstance.
  const Case cases[] = {
      {TRUE, 0, -1, true, 0},   {TRUE, 3, -1, true, 3},  {TRUE, 3, 9, true, 9},
      {FALSE, 3, -1, false, 0}, {FALSE, 0, 5, false, 5},
  };
  for (const Case& c : cases) {
    // AfxWinMain is not handed the application and finds the existing object itself, so a new one
    // is made for each case before the call.
    StartApp app;
    app.initResult = c.init;
    app.quitCode = c.quitCode;
    app.exitOverride = c.exitOverride;
    char name[] = "restorix";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv), c.expected) << "init " << c.init << " quit " << c.quitCode;
    EXPECT_EQ(app.loopRan, c.loopRuns) << "init " << c.init;
  }
}

class IdleApp : public CWinApp {
 public:
  std::vector<LONG> counts;
  // Asks for more idle time until the count reaches 2, so one complete idle phase records 0, 1, 2.
  // The base does its work, but its answer is dropped so that it cannot change that length.
  BOOL OnIdle(LONG count) override {
    counts.push_back(count);
    CWinApp::OnIdle(count);
    return count < 2;
  }
};

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// The class is registered once per process because the static flag outlives the single test; later
// calls only create another window.
HWND MakeWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc;
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "AppTestWindow";
    RegisterClass(&wc);
    registered = true;
  }
  HWND h = CreateWindowEx(0, "AppTestWindow", "w", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                          nullptr, nullptr, nullptr);
  return h;
}

TEST_F(AppTest, IdleCountsRunFromZeroAndOnlyRealInputRestartsThem) {
  IdleApp app;
  HWND h = MakeWindow();
  Pump();
  // Drops the counts that creating and showing the window caused.
  app.counts.clear();
  // The press and the release each end an idle phase.
  Click(h, POINT{10, 10});
  Pump();
  EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2, 0, 1, 2}));
  // Idle time is over: a repaint does not start another phase.
  app.counts.clear();
  // Gives the loop a paint message to handle, which must not count as input.
  InvalidateRect(h, nullptr, TRUE);
  Pump();
  EXPECT_TRUE(app.counts.empty());
  // A click does.
  MouseDown(h, POINT{20, 10});
  // MouseDown pumps by itself, so the idle phase is already over here.
  EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2}));
  MouseUp(h, POINT{20, 10});
}

// WM_USER + 5 throws from inside the window procedure, WM_USER + 6 is counted; mixing the two
// shows whether messages behind a throw still arrive.
struct ThrowingWindow : CWnd {
  int handled = 0;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_USER + 5) throw std::runtime_error("handler failed");
    if (msg == WM_USER + 6) {
      ++handled;
      return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

class GuardedApp : public CWinApp {
 public:
  std::vector<std::string> caught;
  // Wraps the handling of one message. Returning TRUE after a catch tells the loop to go on; FALSE
  // would read as a quit.
  BOOL PumpMessage() override {
    try {
      return CWinApp::PumpMessage();
    } catch (const std::exception& e) {
      caught.emplace_back(e.what());
      return TRUE;
    }
  }
};

TEST_F(AppTest, AHandlersExceptionReachesThePumpOverrideAndTheLoopGoesOn) {
  GuardedApp app;
  // Declared after the application, so it is destroyed first, while the application still exists.
  ThrowingWindow w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "t", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  w.PostMessage(WM_USER + 5);
  // Each counted message stands behind a throwing one, so handled reaches 2 only if the loop
  // survives both exceptions.
  w.PostMessage(WM_USER + 6);
  w.PostMessage(WM_USER + 5);
  w.PostMessage(WM_USER + 6);
  Pump();
  EXPECT_EQ(app.caught, (std::vector<std::string>{"handler failed", "handler failed"}));
  EXPECT_EQ(w.handled, 2);
  // The framework's notion of the current message is restored.
  EXPECT_EQ(AfxGetCurrentMessage()->message, 0u);
}

// ---- Run-time classes -------------------------------------------------------------------

class ShapeBase : public CObject {
  DECLARE_DYNAMIC(ShapeBase)
};
// The second argument links the class to its base; IsKindOf climbs these links.
IMPLEMENT_DYNAMIC(ShapeBase, CObject)

class Circle : public ShapeBase {
  // Unlike DECLARE_DYNAMIC this also supplies a factory, which CreateObject needs.
  DECLARE_DYNCREATE(Circle)
 public:
  int radius = 7;
};
IMPLEMENT_DYNCREATE(Circle, ShapeBase)

TEST(RuntimeClass, NamesBasesAndMakesObjectsOfDynamicClasses) {
  std::unique_ptr<CObject> made(RUNTIME_CLASS(Circle)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Circle)));
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(ShapeBase)));
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
  // CWnd is not on the chain Circle, ShapeBase, CObject.
  EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
  // The 7 comes from the member initialiser, so the object was really constructed and not just
  // allocated. The cast is valid because IsKindOf has confirmed the class.
  EXPECT_EQ(static_cast<Circle*>(made.get())->radius, 7);
  // A class without DYNCREATE cannot be made.
  EXPECT_EQ(RUNTIME_CLASS(ShapeBase)->CreateObject(), nullptr);
  // The lookup by name must give the very same class object, as the pointers are compared.
  EXPECT_EQ(CRuntimeClass::FromName("Circle"), RUNTIME_CLASS(Circle));
  EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
  // No window is created: the run-time class belongs to the C++ object, not to a handle.
  CWnd w;
  EXPECT_TRUE(w.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
  EXPECT_STREQ(w.GetRuntimeClass()->m_lpszClassName, "CWnd");
}

// ---- Command line ------------------------------------------------------------------------

TEST_F(AppTest, CommandLineGivesTheShellCommandAndKeepsAbsolutePathsAsFiles) {
  struct Case {
    std::vector<std::string> args;
    CCommandLineInfo::ShellCommand command;
    std::string file;
    // The command line expected in m_lpCmdLine, which also labels a failing case.
    std::string line;
  };
  // A leading slash alone does not make a switch: "/p" and "/L" are switches, "/home/u/take 1.wav"
  // is a file. The path is quoted in the joined line because of its space, "/Unregister" is
  // recognised despite its capital, and the unknown "/L" leaves the command at FileOpen.
  const Case cases[] = {
      {{}, CCommandLineInfo::FileNew, "", ""},
      {{"/home/u/take 1.wav"}, CCommandLineInfo::FileOpen, "/home/u/take 1.wav", "\"/home/u/take 1.wav\""},
      {{"-register"}, CCommandLineInfo::AppRegister, "", "-register"},
      {{"/Unregister"}, CCommandLineInfo::AppUnregister, "", "/Unregister"},
      {{"/p", "a.wav"}, CCommandLineInfo::FilePrint, "a.wav", "/p a.wav"},
      {{"x.wav", "/L"}, CCommandLineInfo::FileOpen, "x.wav", "x.wav /L"},
  };
  for (const Case& c : cases) {
    CWinApp app;
    // The first argument is the program's name; it goes to m_pszExeName and stays out of
    // m_lpCmdLine.
    std::vector<std::string> storage = {"restorix"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of storage, which must not grow or change from here on.
    for (std::string& s : storage) argv.push_back(s.data());
    app.SetCommandLine(static_cast<int>(argv.size()), argv.data());
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, c.command) << c.line;
    EXPECT_EQ(info.m_strFileName.str(), c.file) << c.line;
    EXPECT_STREQ(app.m_lpCmdLine, c.line.c_str());
    EXPECT_STREQ(app.m_pszExeName, "restorix");
  }
}

// ---- Recent files ------------------------------------------------------------------------

TEST_F(AppTest, RecentListKeepsTenNewestFirstAndPersistsInTheOwnProfile) {
  CWinApp app;
  char name[] = "restorix";
  char* argv[] = {name, nullptr};
  app.SetCommandLine(1, argv);
  // Creates the list with ten places; m_pRecentFileList is used only after this.
  app.LoadStdProfileSettings(10);
  ASSERT_NE(app.m_pRecentFileList, nullptr);
  CRecentFileList& list = *app.m_pRecentFileList;
  // Eleven files for ten places, so the first one added has to go.
  for (int i = 1; i <= 11; ++i) app.AddToRecentFileList(("/p/f" + std::to_string(i) + ".hdp").c_str());
  EXPECT_EQ(list[0].str(), "/p/f11.hdp");
  EXPECT_EQ(list[9].str(), "/p/f2.hdp");  // f1, the oldest, dropped out
  app.AddToRecentFileList("/p/f5.hdp");    // re-adding moves it to the top
  EXPECT_EQ(list[0].str(), "/p/f5.hdp");
  EXPECT_EQ(list[1].str(), "/p/f11.hdp");
  // The move takes f5 out of the middle and drops nothing: f5, f11 to f6, f4, f3, f2 are still
  // ten.
  EXPECT_EQ(list[9].str(), "/p/f2.hdp");
  app.AddToRecentFileList("\\p\\f2.hdp");  // '\' is a folder separator
  // With the separators turned round the name equals the last entry, so that one moves up and f3
  // becomes the last.
  EXPECT_EQ(list[0].str(), "/p/f2.hdp");
  EXPECT_EQ(list[9].str(), "/p/f3.hdp");
  // Writes the list to the profile that is read below; the result is 0 because no quit code was
  // posted.
  EXPECT_EQ(app.ExitInstance(), 0);

  std::ifstream in(home_.dir() + "/restorix-framework.ini");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The file has CRLF line ends and numbers its entries from File1, the newest.
  EXPECT_NE(text.find("[Recent File List]\r\nFile1=/p/f2.hdp\r\nFile2=/p/f5.hdp\r\n"), std::string::npos)
      << text;

  // A second application object has to rebuild the same order from the profile alone.
  CWinApp again;
  again.SetCommandLine(1, argv);
  again.LoadStdProfileSettings(10);
  EXPECT_EQ((*again.m_pRecentFileList)[0].str(), "/p/f2.hdp");
  EXPECT_EQ((*again.m_pRecentFileList)[9].str(), "/p/f3.hdp");
}

TEST_F(AppTest, RecentListFromAnEditedProfileHoldsEachFileOnce) {
  {
    // The inner block closes the stream, so the text is on disk before the list is loaded. Binary
    // mode keeps the CRLF as written.
    std::ofstream out(home_.dir() + "/restorix-framework.ini", std::ios::binary);
    out << "[Recent File List]\r\nFile1=/p/a.hdp\r\nFile2=/p/a.hdp\r\nFile3=\\p\\b.hdp\r\n"
           "File4=\r\nFile7=/p/./c.hdp\r\nFile9=/p/b.hdp\r\n";
  }
  CWinApp app;
  char name[] = "restorix";
  char* argv[] = {name, nullptr};
  app.SetCommandLine(1, argv);
  app.LoadStdProfileSettings(10);
  ASSERT_NE(app.m_pRecentFileList, nullptr);
  CRecentFileList& list = *app.m_pRecentFileList;
  std::vector<std::string> names;
  // GetSize counts places, not files: ten names come out, the unused ones empty.
  for (int i = 0; i < list.GetSize(); ++i) names.push_back(list[i].str());
  // File2 repeats File1, File3 becomes /p/b.hdp, the empty File4 is skipped, File7 loses its "./"
  // and File9 repeats File3. Three files move up without gaps.
  EXPECT_EQ(names, (std::vector<std::string>{"/p/a.hdp", "/p/b.hdp", "/p/c.hdp", "", "", "", "", "", "", ""}));
  // Opening b again moves its one entry to the top.
  app.AddToRecentFileList("/p/b.hdp");
  EXPECT_EQ(list[0].str(), "/p/b.hdp");
  EXPECT_EQ(list[1].str(), "/p/a.hdp");
  EXPECT_EQ(list[2].str(), "/p/c.hdp");
  EXPECT_TRUE(list[3].IsEmpty());
}

TEST(RecentFileList, DisplayNamesAreShortAndMenuTextsNumbered) {
  // Ten places, and display names of at most 30 characters.
  CRecentFileList list(ID_FILE_MRU_FIRST, "Recent File List", "File%d", 10, 30);
  list.Add("/home/user/projects/restoration/2024/side a.hdp");
  list.Add("/work/a&b.hdp");
  CString name;
  // A file in the folder passed as current is shown by its name alone; the '&' is not doubled
  // here, only in the menu.
  EXPECT_TRUE(list.GetDisplayName(name, 0, "/work"));
  EXPECT_EQ(name.str(), "a&b.hdp");
  EXPECT_TRUE(list.GetDisplayName(name, 1, "/work"));
  // The full path has 47 characters. Keeping "restoration" as well would make 37, so the middle
  // folders give way to "..." and 25 remain.
  EXPECT_EQ(name.str(), "/home/.../2024/side a.hdp");
  EXPECT_LE(name.GetLength(), 30);
  // Only two files were added, so place 2 is empty and has no name to give.
  EXPECT_FALSE(list.GetDisplayName(name, 2, "/work"));

  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, ID_FILE_OPEN, "&Open");
  // The placeholder that UpdateMenu replaces with one item per file.
  menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
  menu.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
  CCmdUI ui;
  ui.m_pMenu = &menu;
  // Points at the placeholder, as a frame going through the menu would when it reaches that item.
  ui.m_nIndex = 1;
  ui.m_nID = ID_FILE_MRU_FILE1;
  ui.m_nIndexMax = menu.GetMenuItemCount();
  list.UpdateMenu(&ui);
  // Three items, less the placeholder, plus two files.
  ASSERT_EQ(menu.GetMenuItemCount(), 4u);
  EXPECT_EQ(menu.GetMenuItemID(1), ID_FILE_MRU_FIRST);
  EXPECT_EQ(menu.GetMenuItemID(2), ID_FILE_MRU_FIRST + 1);
  CString text;
  menu.GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text.str().substr(0, 3), "&1 ");
  EXPECT_NE(text.Find("a&&b.hdp"), -1);  // '&' doubled for the menu
  // The index is left on the last inserted item, so a loop that adds one goes on with Exit at 3
  // and does not visit the new items.
  EXPECT_EQ(ui.m_nIndex, 2u);
  EXPECT_EQ(menu.GetMenuItemID(3), ID_APP_EXIT);
}

}  // namespace
