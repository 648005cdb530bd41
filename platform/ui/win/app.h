#pragma once
// The framework application object: start (command line, InitInstance), the
// message loop hooks every program overrides (pump, filter, idle test, idle
// processing), the class library's own per-user profile with the recent-file
// list, the wait cursor and the help commands. No Qt here.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/win/cwnd.h"
#include "platform/ui/win/environment.h"

class CDocument;
class CDocTemplate;
class CDocManager;
class CCmdUI;
class CRecentFileList;

// The registered message that carries a file of a second start (lParam: the
// path as text) to the main frame of the first.
inline constexpr const char* kShellOpenMessage = "RxShellOpen";

// Command ids of the application's own commands.
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_CLOSE = 0xE102;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT ID_FILE_SEND_MAIL = 0xE10E;
constexpr UINT ID_FILE_MRU_FIRST = 0xE110;  // 57616
constexpr UINT ID_FILE_MRU_FILE1 = ID_FILE_MRU_FIRST;
constexpr UINT ID_FILE_MRU_LAST = 0xE11F;  // 57631
constexpr UINT ID_HELP_INDEX = 0xE142;
constexpr UINT ID_HELP_FINDER = 0xE143;
constexpr UINT ID_HELP_USING = 0xE144;
constexpr UINT ID_CONTEXT_HELP = 0xE145;
constexpr UINT ID_HELP = 0xE146;
constexpr UINT ID_DEFAULT_HELP = 0xE147;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;

// WinHelp requests.
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;
constexpr UINT HELP_FINDER = 0x000B;

// What the command line asks the application to do, filled by
// CWinApp::ParseCommandLine.
class CCommandLineInfo : public CObject {
 public:
  enum ShellCommand {
    FileNew,
    FileOpen,
    FilePrint,
    FilePrintTo,
    FileDDE,
    AppRegister,
    AppUnregister,
    FileNothing = -1
  };
  ~CCommandLineInfo() override = default;

  // One argument: `flag` when it began with '-' or '/' (which is removed).
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  ShellCommand m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

 private:
  void ParseLast(BOOL last);
};

class CWinApp : public CCmdTarget, public rx::ui::win::MessageLoopHooks {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(const char* appName = nullptr);
  ~CWinApp() override;

  const char* m_pszAppName = nullptr;
  // The program file's name without folder ("restorix").
  const char* m_pszExeName = nullptr;
  // The class library's own profile (recent files, bar state, the program's
  // GetProfile values): a file name inside the settings folder, set at start
  // to "<exe>-framework.ini" unless the program chose one.
  const char* m_pszProfileName = nullptr;
  const char* m_pszHelpFilePath = nullptr;
  // The arguments after the program name, joined by blanks (an argument with
  // blanks in double quotes), as one text.
  const char* m_lpCmdLine = "";
  std::vector<std::string> m_args;  // the same arguments one by one
  int m_nCmdShow = SW_SHOWNORMAL;
  CWnd* m_pMainWnd = nullptr;
  CRecentFileList* m_pRecentFileList = nullptr;
  int m_nWaitCursorCount = 0;

  // ---- Start and end (AfxWinMain calls them in this order) ----
  virtual BOOL InitApplication() { return TRUE; }
  // FALSE ends the program without running the loop.
  virtual BOOL InitInstance() { return TRUE; }
  // Runs the loop until PostQuitMessage; returns ExitInstance().
  virtual int Run();
  // Saves the recent-file list; returns the exit code of the loop (0 when it
  // never ran).
  virtual int ExitInstance();

  // ---- The loop ----
  BOOL PumpMessage() override;
  // The filter walks from the message's window up to its top-level window,
  // then offers the message to the main window when that is another one.
  BOOL PreTranslateMessage(MSG* msg) override;
  // WM_MOUSEMOVE / WM_NCMOUSEMOVE at the last position, WM_PAINT and the
  // cursor blink timer do not end an idle phase.
  BOOL IsIdleMessage(MSG* msg) override;
  // Count 0: the command user interface of the main window and its bars is
  // brought up to date (WM_IDLEUPDATECMDUI); count 1: the temporary
  // framework objects are freed. TRUE asks for more idle time.
  BOOL OnIdle(LONG count) override;

  // ---- Command line ----
  // Sets m_args and m_lpCmdLine from the program's arguments.
  void SetCommandLine(int argc, char** argv);
  // Gives every argument to info.ParseParam. An argument is a flag when it
  // begins with '-', or with '/' and holds no further '/' (so that absolute
  // paths stay file names).
  void ParseCommandLine(CCommandLineInfo& info);
  // New document, open the file, or nothing; FALSE for register requests and
  // failures (the start then ends).
  virtual BOOL ProcessShellCommand(CCommandLineInfo& info);

  // ---- The profile ----
  UINT GetProfileInt(const char* section, const char* entry, int def);
  CString GetProfileString(const char* section, const char* entry, const char* def = nullptr);
  BOOL WriteProfileInt(const char* section, const char* entry, int value);
  // A null value deletes the entry; a null entry the section.
  BOOL WriteProfileString(const char* section, const char* entry, const char* value);

  // ---- Recent files ----
  // Makes the recent-file list with room for `maxMru` entries (at most 16)
  // and reads it from the profile.
  void LoadStdProfileSettings(UINT maxMru = 4);
  void SaveStdProfileSettings();
  virtual void AddToRecentFileList(const char* path);

  // ---- Documents ----
  // The template is owned by the application from now on.
  void AddDocTemplate(CDocTemplate* tmpl);
  // Opens a document through the first template; null when that fails.
  virtual CDocument* OpenDocumentFile(const char* path);
  CDocManager* m_pDocManager = nullptr;

  // ---- Shell open ----
  // Lets a second start of the program hand its files to this one: when
  // another start of the program runs already, the files of this start's
  // command line go to it and the answer is TRUE (this start should end);
  // otherwise this start takes the files of later ones (its main frame
  // opens them with OpenDocumentFile) and the answer is FALSE.
  BOOL EnableShellOpen();
  bool m_bShellOpen = false;
  // A file a second start handed over, as the main frame receives it. The
  // answer goes back to the second start at once, so a program that shows
  // questions while opening opens later and answers TRUE for having taken
  // the file (a refused file is its own to tell about). The base opens it
  // with OpenDocumentFile and answers whether that gave a document.
  virtual BOOL OpenShellFile(const char* path);

  // ---- Wait cursor: 1 begin, -1 end, 0 show again ----
  virtual void DoWaitCursor(int code);

  // ---- Help ----
  // Shows the help for `data` (a context id) or `cmd`; programs give their
  // help system here. The base does nothing.
  virtual void WinHelp(DWORD_PTR data, UINT cmd = HELP_CONTEXT);

 protected:
  void OnUpdateRecentFileMenu(CCmdUI* cmdUI);
  BOOL OnOpenRecentFile(UINT id);
  void OnAppExit();
  void OnFileNew();
  void OnHelp();
  void OnHelpIndex();
  void OnHelpFinder();
  void OnHelpUsing();

  DECLARE_MESSAGE_MAP()

 private:
  std::string cmdLine_;
  std::string exeName_;
  std::string profileName_;
  int exitCode_ = 0;
};

// Runs the application object: InitApplication, InitInstance and, when that
// succeeds, Run; else ExitInstance after the main window is destroyed. The
// Qt application must exist. Returns the exit code.
int AfxWinMain(int argc, char** argv);

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
