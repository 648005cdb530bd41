// The framework application object.
#include "platform/ui/win/app.h"

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "platform/base/profile.h"
#include "platform/ui/gdi/cdc.h"
#include "platform/ui/menu/cmdui.h"
#include "platform/ui/win/docview.h"
#include "platform/ui/win/interprog.h"
#include "platform/ui/win/recentfiles.h"

namespace {
// Set by the CWinApp constructor and cleared by the destructor of the same object; AfxGetApp and
// the wait cursor calls read it, so it can be null.
CWinApp* g_app = nullptr;
// The last mouse move IsIdleMessage let through. Message 0 matches neither move message, so the
// first move counts as new.
POINT g_lastMovePt{-1, -1};
UINT g_lastMoveMsg = 0;

// Decides whether an argument is a flag. A lone "-" is too short and stays a file name, while
// "-x.wav" is a flag even if such a file exists. With a leading '/' and no second one the file
// system decides: "/register" is a flag only as long as stat finds nothing at that path.
bool StartsFlag(const std::string& arg) {
  if (arg.size() < 2) return false;
  if (arg[0] == '-') return true;
  // "/register" is a flag, "/home/x.wav" a file.
  if (arg[0] == '/' && arg.find('/', 1) == std::string::npos) {
    struct stat st {};
    return ::stat(arg.c_str(), &st) != 0;
  }
  return false;
}
}  // namespace

// ---- The command line -----------------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL last) {
  // Flags are compared without regard to case and unknown ones are ignored, but ParseLast still
  // runs for them, so "a.wav -x" opens a.wav.
  if (!param) return;
  if (flag) {
    CString f(param);
    if (f.CompareNoCase("pt") == 0) {
      m_nShellCommand = FilePrintTo;
    } else if (f.CompareNoCase("p") == 0) {
      m_nShellCommand = FilePrint;
    } else if (f.CompareNoCase("dde") == 0) {
      m_nShellCommand = FileDDE;
    } else if (f.CompareNoCase("register") == 0 || f.CompareNoCase("regserver") == 0) {
      m_nShellCommand = AppRegister;
    } else if (f.CompareNoCase("unregister") == 0 || f.CompareNoCase("unregserver") == 0) {
      m_nShellCommand = AppUnregister;
    } else if (f.CompareNoCase("embedding") == 0) {
      m_bRunEmbedded = TRUE;
      m_bShowSplash = FALSE;
    } else if (f.CompareNoCase("automation") == 0) {
      m_bRunAutomated = TRUE;
      m_bShowSplash = FALSE;
    }
  } else if (m_strFileName.IsEmpty()) {
    // Arguments that are not flags fill file, printer, driver and port in this order, the last
    // three only once "pt" was seen: "-pt a.wav P D X" gives file a.wav, printer P, driver D, port
    // X. Further ones are dropped.
    m_strFileName = param;
  } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
    m_strPrinterName = param;
  } else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty()) {
    m_strDriverName = param;
  } else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty()) {
    m_strPortName = param;
  }
  ParseLast(last);
}

void CCommandLineInfo::ParseLast(BOOL last) {
  // FileNew is the default, so it stands for "no command given" here; a command chosen by a flag
  // stays even when a file name is present.
  if (last && m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
}

// ---- The application object -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, OnOpenRecentFile)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_HELP, OnHelp)
ON_COMMAND(ID_HELP_INDEX, OnHelpIndex)
ON_COMMAND(ID_HELP_FINDER, OnHelpFinder)
ON_COMMAND(ID_HELP_USING, OnHelpUsing)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) {
  // The object constructed last becomes the one AfxGetApp returns and the message loop calls for
  // its hooks.
  g_app = this;
  rx::ui::win::SetMessageLoopHooks(this);
}

CWinApp::~CWinApp() {
  delete m_pRecentFileList;
  delete m_pDocManager;
  // Both registrations are withdrawn only if they still point here, so that a later application
  // object keeps its own.
  if (g_app == this) g_app = nullptr;
  if (rx::ui::win::GetMessageLoopHooks() == this) rx::ui::win::SetMessageLoopHooks(nullptr);
}

int CWinApp::Run() {
  exitCode_ = rx::ui::win::RunMainLoop();
  return ExitInstance();
}

int CWinApp::ExitInstance() {
  // AfxWinMain also comes here when the start fails; exitCode_ is then still 0 and the recent-file
  // list, if loaded, is written all the same.
  SaveStdProfileSettings();
  return exitCode_;
}

BOOL CWinApp::PumpMessage() { return rx::ui::win::PumpOneMessage(); }

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  if (CWnd::WalkPreTranslateTree(main, msg)) return TRUE;
  // Under the main window the walk above has already reached it; only a message of another
  // top-level window, such as a dialog, is offered to it here, so the main window does not filter
  // a message twice.
  if (main && msg->hwnd && GetAncestor(msg->hwnd, GA_ROOT) != main) {
    if (CWnd* w = CWnd::FromHandlePermanent(main); w && w->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

BOOL CWinApp::IsIdleMessage(MSG* msg) {
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
    // Message and position must both match: a second WM_MOUSEMOVE at (10, 10) gives FALSE, a
    // WM_NCMOUSEMOVE at the same point gives TRUE and is remembered instead.
    if (msg->message == g_lastMoveMsg && msg->pt.x == g_lastMovePt.x &&
        msg->pt.y == g_lastMovePt.y)
      return FALSE;
    g_lastMovePt = msg->pt;
    g_lastMoveMsg = msg->message;
    return TRUE;
  }
  return msg->message != WM_PAINT && msg->message != 0x0118;  // 0x118: caret blink
}

BOOL CWinApp::OnIdle(LONG count) {
  if (count <= 0) {
    if (m_pMainWnd && m_pMainWnd->m_hWnd && ::IsWindowVisible(m_pMainWnd->m_hWnd)) {
      m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
      m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
    }
    // TRUE even without a visible main window, since the temporary objects are freed only in a
    // call with a higher count.
    return TRUE;
  }
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  return FALSE;
}

void CWinApp::SetCommandLine(int argc, char** argv) {
  // Starting from empty lets a repeated call replace the arguments instead of appending to them.
  m_args.clear();
  cmdLine_.clear();
  if (argc > 0 && argv && argv[0]) {
    exeName_ = argv[0];
    if (size_t slash = exeName_.rfind('/'); slash != std::string::npos) exeName_.erase(0, slash + 1);
    // Points into exeName_, so it is taken after the folder is cut off ("/opt/bin/prog" becomes
    // "prog") and holds only until exeName_ changes.
    m_pszExeName = exeName_.c_str();
  }
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    m_args.emplace_back(argv[i]);
    if (!cmdLine_.empty()) cmdLine_ += ' ';
    // The quotes go into the joined text only; m_args keeps the bare argument, and that is what
    // ParseCommandLine reads.
    const bool quote = std::strpbrk(argv[i], " \t") != nullptr;
    if (quote) cmdLine_ += '"';
    cmdLine_ += argv[i];
    if (quote) cmdLine_ += '"';
  }
  // Taken after the loop because appending may move the string's buffer.
  m_lpCmdLine = cmdLine_.c_str();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  for (size_t i = 0; i < m_args.size(); ++i) {
    const std::string& a = m_args[i];
    // Goes by position, not by kind: ParseParam needs it to turn FileNew into FileOpen once all
    // arguments are known.
    const bool last = i + 1 == m_args.size();
    if (StartsFlag(a))
      info.ParseParam(a.c_str() + 1, TRUE, last ? TRUE : FALSE);
    else
      info.ParseParam(a.c_str(), FALSE, last ? TRUE : FALSE);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // Sent as a command so that a derived class's own ID_FILE_NEW entry is found before
      // OnFileNew. The answer is not looked at: TRUE follows even if no document came of it.
      OnCmdMsg(ID_FILE_NEW, 0, 0, 0, nullptr);
      return TRUE;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(info.m_strFileName) ? TRUE : FALSE;
    case CCommandLineInfo::FileNothing:
      return TRUE;
    default:
      return FALSE;  // register requests and printing end the start
  }
}

// ---- Profile ---------------------------------------------------------------------------

namespace {
// Worked out anew at each access, so a changed m_pszProfileName counts from the next read or write
// on. An empty name is treated like a null one.
std::string ProfileOf(CWinApp* app) {
  if (app->m_pszProfileName && *app->m_pszProfileName) return app->m_pszProfileName;
  std::string exe = app->m_pszExeName && *app->m_pszExeName ? app->m_pszExeName : "restorix";
  return exe + "-framework.ini";
}
}  // namespace

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int def) {
  // The signed value is only cast: a default of -1 comes back as the largest UINT, and the caller
  // has to cast it back.
  if (!section || !entry) return static_cast<UINT>(def);
  return static_cast<UINT>(rx::platform::GetProfileInt(ProfileOf(this), section, entry, def));
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* def) {
  if (!section || !entry) return CString(def);
  return CString(rx::platform::GetProfileString(ProfileOf(this), section, entry, def ? def : ""));
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
  if (!section || !entry) return FALSE;
  return rx::platform::WriteProfileInt(ProfileOf(this), section, entry, value) ? TRUE : FALSE;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
  if (!section) return FALSE;
  const std::string file = ProfileOf(this);
  // Tested before the value, so a null entry removes the whole section whatever the value is.
  if (!entry) return rx::platform::DeleteProfileSection(file, section) ? TRUE : FALSE;
  if (!value) return rx::platform::DeleteProfileKey(file, section, entry) ? TRUE : FALSE;
  return rx::platform::WriteProfileString(file, section, entry, value) ? TRUE : FALSE;
}

// ---- Recent files ------------------------------------------------------------------------

void CWinApp::LoadStdProfileSettings(UINT maxMru) {
  // An earlier list is dropped without being saved. With maxMru 0 no list remains, which the other
  // recent-file methods accept.
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (maxMru == 0) return;
  // One command id per entry: 0xE11F - 0xE110 + 1 = 16.
  if (maxMru > ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1) maxMru = ID_FILE_MRU_LAST - ID_FILE_MRU_FIRST + 1;
  m_pRecentFileList =
      new CRecentFileList(ID_FILE_MRU_FIRST, "Recent File List", "File%d", static_cast<int>(maxMru));
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(const char* path) {
  if (m_pRecentFileList) m_pRecentFileList->Add(path);
}

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) { AfxGetDocManager()->AddDocTemplate(tmpl); }

CDocument* CWinApp::OpenDocumentFile(const char* path) {
  // Does not create the manager: until AddDocTemplate or AfxGetDocManager has made one, opening
  // fails with null.
  return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

void CWinApp::OnFileNew() {
  if (m_pDocManager) m_pDocManager->OpenDocumentFile(nullptr);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* cmdUI) {
  if (m_pRecentFileList)
    m_pRecentFileList->UpdateMenu(cmdUI);
  else
    cmdUI->Enable(FALSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT id) {
  // FALSE makes OnCmdMsg go on searching for another handler, since this one is mapped as an EX
  // handler.
  if (!m_pRecentFileList) return FALSE;
  // For example, id 0xE112 gives index 2, the third entry.
  const int index = static_cast<int>(id - ID_FILE_MRU_FIRST);
  if (index < 0 || index >= m_pRecentFileList->GetSize()) return FALSE;
  // Kept as an own string because opening a document may change the list.
  const CString path = (*m_pRecentFileList)[index];
  if (path.IsEmpty()) return FALSE;
  // A file that cannot be opened any more leaves the list.
  if (!OpenDocumentFile(path)) m_pRecentFileList->Remove(index);
  return TRUE;
}

// ---- Commands -----------------------------------------------------------------------------

void CWinApp::OnAppExit() {
  // WM_CLOSE leaves the decision to the main window, which can still refuse; without a window the
  // loop is told to quit directly.
  if (m_pMainWnd && m_pMainWnd->m_hWnd)
    m_pMainWnd->SendMessage(WM_CLOSE);
  else
    PostQuitMessage(0);
}

// Nested use is counted: 1, 1, -1, -1 gives counts 1, 2, 1, 0 and the arrow returns only at the
// last. Surplus ends stop at 0, and code 0 with count 0 leaves the cursor alone.
void CWinApp::DoWaitCursor(int code) {
  m_nWaitCursorCount += code;
  if (m_nWaitCursorCount < 0) m_nWaitCursorCount = 0;
  if (m_nWaitCursorCount > 0)
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  else if (code != 0)
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

void CWinApp::WinHelp(DWORD_PTR, UINT) {}

void CWinApp::OnHelp() {
  // The window with the focus (or one of its parents) may answer with its
  // own help; else the contents.
  for (HWND h = ::GetFocus(); h; h = ::GetParent(h))
    if (::SendMessage(h, WM_COMMANDHELP, 0, 0)) return;
  WinHelp(0, HELP_CONTENTS);
}
// HELP_INDEX and HELP_CONTENTS are both 3, so a WinHelp override gets the same call from here as
// from OnHelp's fallback.
void CWinApp::OnHelpIndex() { WinHelp(0, HELP_INDEX); }
void CWinApp::OnHelpFinder() { WinHelp(0, HELP_FINDER); }
void CWinApp::OnHelpUsing() { WinHelp(0, HELP_HELPONHELP); }

// ---- Shell open ----------------------------------------------------------------------------

BOOL CWinApp::OpenShellFile(const char* path) { return OpenDocumentFile(path) ? TRUE : FALSE; }

// Needs SetCommandLine to have run, as the program name and the files come from it; AfxWinMain
// sees to that before InitInstance.
BOOL CWinApp::EnableShellOpen() {
  m_bShellOpen = true;
  const char* name = m_pszExeName && *m_pszExeName ? m_pszExeName : (m_pszAppName ? m_pszAppName : "restorix");
  if (!rx::ui::win::StartInterProgram(name)) return FALSE;
  std::vector<std::string> files;
  for (const std::string& a : m_args)
    if (!StartsFlag(a)) files.push_back(a);
  if (files.empty()) return FALSE;  // a start without files opens its own window
  const UINT msg = RegisterWindowMessage(kShellOpenMessage);
  bool passed = false;
  for (const std::string& f : files) {
    std::error_code ec;
    // The receiving program may have another working folder, so "../b.wav" given in /home/x
    // travels as "/home/b.wav". If the path cannot be made absolute, the argument goes as typed.
    const std::string abs = std::filesystem::absolute(f, ec).lexically_normal().string();
    LRESULT taken = 0;
    if (!rx::ui::win::SendTextToProgram(name, msg, 0, ec ? f.c_str() : abs.c_str(), &taken)) break;
    // One accepted file is enough for TRUE; a failed delivery ends the loop but keeps what earlier
    // files achieved.
    passed = passed || taken != 0;
  }
  return passed ? TRUE : FALSE;
}

// ---- Entry ------------------------------------------------------------------------------

int AfxWinMain(int argc, char** argv) {
  // The application object must be constructed before this call, typically as a global of the
  // program.
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  app->SetCommandLine(argc, argv);
  if (!app->InitApplication() || !app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

CWinApp* AfxGetApp() { return g_app; }

CDocManager* AfxGetDocManager() {
  if (g_app) {
    // Made at first use and deleted by the CWinApp destructor.
    if (!g_app->m_pDocManager) g_app->m_pDocManager = new CDocManager;
    return g_app->m_pDocManager;
  }
  // Templates added here before an application object exists stay here; they are not moved to its
  // manager later.
  static CDocManager orphan;  // programs without an application object
  return &orphan;
}
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
