// The log-on step of the start with a scripted restart program: it gets
// the user name, the program, the exchange file and the domain on its
// command line and the password on its standard input only; its answer in
// the exchange file decides whether this start ends; silence past the
// time-out is a failed log-on. No account is switched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/tests/project_test_util.h"
#include "platform/base/strings.h"
#include "platform/base/tests/test_files_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "shell/app/sign_in_step.h"
#include "shell/settings/ini_access.h"
#include "shell/tests/scratch_home.h"

namespace rx {
namespace {

using platform::testutil::Slurp;

// On the project fixture for its scoped user bridge: the Qt bridge this
// test installs goes again with it.
// The text the password edit holds when its dialog goes.
std::string g_passwordAtEnd;
WNDPROC g_passwordProc = nullptr;
LRESULT PasswordEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    char text[64] = {};
    ::GetWindowText(hwnd, text, sizeof text);
    g_passwordAtEnd = text;
  }
  return ::CallWindowProc(g_passwordProc, hwnd, msg, wParam, lParam);
}

class LogOnTest : public projecttest::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    home_.emplace("logon");
    dir_ = home_->path();
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    app_ = new CWinApp("restorix-logon-test");
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      shown_.push_back(q.text);
      return 1;
    });
    // The restart program: notes its arguments and its input, then answers
    // as RX_LOGON_MODE says ("1", "0", or nothing at all).
    script_ = dir_ + "/liftas";
    std::ofstream(script_) << "#!/bin/sh\n"
                              "printf '%s\\n' \"$@\" > \"$RX_LOGON_OUT.args\"\n"
                              "IFS= read -r secret; printf '%s' \"$secret\" > \"$RX_LOGON_OUT.input\"\n"
                              "[ \"$RX_LOGON_MODE\" = silent ] && exit 0\n"
                              "[ \"$RX_LOGON_MODE\" = nores ] && printf '[liftas]\\r\\nfinished=1\\r\\n' > \"$3\" && exit 0\n"
                              "printf '[liftas]\\r\\nResult=%s\\r\\nfinished=1\\r\\n' \"$RX_LOGON_MODE\" > \"$3\"\n";
    ::chmod(script_.c_str(), 0700);
    setenv("RX_LOGON_OUT", (dir_ + "/seen").c_str(), 1);
    hooks_.mayRegister = [] { return false; };
    hooks_.restartProgram = script_;
    hooks_.program = "/opt/restorix/restorix";
    hooks_.wait = [this] {
      ++waits_;
      if (sleepInWait_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
  }
  void TearDown() override {
    ui::SetDialogAnswerer({});
    delete app_;
    unsetenv("RX_LOGON_OUT");
    unsetenv("RX_LOGON_MODE");
    home_.reset();
    ProjectTest::TearDown();
  }

  // Runs the step with the dialog filled in and ended by `button`.
  LogOnOutcome Run(const char* user, const char* password, bool domain, bool remember, int button,
                   const std::vector<std::string>& args = {}) {
    ui::testing::ModalGuard typist([&](HWND h) {
      shownUser_ = GetDlgItemString(h, CLogIn::kUser);
      ::SetDlgItemText(h, CLogIn::kUser, user);
      ::SetDlgItemText(h, CLogIn::kPassword, password);
      if (domain) {
        ::SendMessage(h, WM_COMMAND, CLogIn::kUseDomain, 0);
        domainEnabled_ = ::IsWindowEnabled(::GetDlgItem(h, CLogIn::kDomain)) != FALSE;
        ::SetDlgItemText(h, CLogIn::kDomain, "STUDIO");
      }
      ::SendDlgItemMessage(h, CLogIn::kRemember, BM_SETCHECK, remember ? BST_CHECKED : BST_UNCHECKED, 0);
      if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // a look under Xvfb
        for (int i = 0; i < 20; ++i) ui::testing::Pump();
        EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-logon.png'").c_str()), 0);
      }
      ::PostMessage(h, WM_COMMAND, button, 0);
    });
    const LogOnOutcome outcome = RunLogOnStep(args, hooks_);
    dialogs_ = typist.loopsStarted();
    return outcome;
  }
  std::vector<std::string> SeenArgs() {
    std::vector<std::string> out;
    std::istringstream in(Slurp(dir_ + "/seen.args"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  std::optional<ScratchHome> home_;
  std::string dir_, script_, shownUser_;
  bool sleepInWait_ = true, domainEnabled_ = false;
  LogOnHooks hooks_;
  CWinApp* app_ = nullptr;
  std::vector<std::string> shown_;
  int waits_ = 0, dialogs_ = 0;
};

TEST_F(LogOnTest, NotOfferedWhereItIsNotNeeded) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool mayRegister;
    int hide;
  } cases[] = {
      {"the restarted instance", {"/L"}, false, 0},
      {"the file types can be written", {}, true, 0},
      {"switched off for good", {}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(ProgramIniPath());
    if (c.hide != 0) (void)WriteIniInt("WinLogIn", "Hide", 1);
    hooks_.mayRegister = [&] { return c.mayRegister; };
    EXPECT_EQ(Run("bob", "pw", false, false, IDOK, c.args), LogOnOutcome::kSkipped);
    EXPECT_EQ(dialogs_, 0);
    EXPECT_EQ(ReadIniString("WinLogIn", "Domain", "(none)"), "(none)") << "nothing written";
  }
}

// Only the switch itself skips the step, wherever it stands among the
// arguments: documents named on the command line whose paths hold "/L" do
// not.
TEST_F(LogOnTest, OnlyTheSwitchOfItsOwnSkipsIt) {
  const struct {
    std::vector<std::string> args;
    LogOnOutcome outcome;
  } cases[] = {
      {{"/L"}, LogOnOutcome::kSkipped},
      {{"/home/Lena/take.wav"}, LogOnOutcome::kContinue},
      {{"/Library/a.vip", "-e"}, LogOnOutcome::kContinue},
      {{"/LX"}, LogOnOutcome::kContinue},
      {{"/home/Lena/take.wav", "-e", "/L"}, LogOnOutcome::kSkipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    EXPECT_EQ(Run("bob", "pw", false, false, IDCANCEL, c.args), c.outcome);
    EXPECT_EQ(dialogs_, c.outcome == LogOnOutcome::kSkipped ? 0 : 1);
  }
}

TEST_F(LogOnTest, TheRestartProgramGetsThePasswordOnItsInputOnly) {
  setenv("RX_LOGON_MODE", "1", 1);
  (void)WriteIniString("WinLogIn", "Password", "kept by an older version");
  EXPECT_EQ(Run("bob", "s3cret pass", true, true, IDOK), LogOnOutcome::kRestarted);
  EXPECT_EQ(dialogs_, 1);
  EXPECT_TRUE(domainEnabled_) << "the domain edit follows its radio";
  const std::vector<std::string> argv = SeenArgs();
  EXPECT_EQ(argv, (std::vector<std::string>{"bob", "/opt/restorix/restorix", LogOnExchangePath(), "STUDIO"}));
  EXPECT_EQ(Slurp(dir_ + "/seen.input"), "s3cret pass");
  const std::string ini = Slurp(ProgramIniPath());
  EXPECT_EQ(ini.find("s3cret"), std::string::npos) << ini;
  EXPECT_EQ(ReadIniString("WinLogIn", "Password", "(none)"), "(none)") << "an old stored password is gone";
  EXPECT_EQ(ReadIniString("WinLogIn", "User", ""), "bob");
  EXPECT_EQ(ReadIniInt("WinLogIn", "UseDomain", 0), 1);
  EXPECT_TRUE(shown_.empty());

  // The next start asks again, with the user filled in; a local log-on
  // leaves the domain off the command line.
  EXPECT_EQ(Run("bob", "other", false, true, IDOK), LogOnOutcome::kRestarted);
  EXPECT_EQ(shownUser_, "bob");
  EXPECT_EQ(SeenArgs().size(), 4u) << "domain given although the domain radio was chosen before";
}

TEST_F(LogOnTest, AFailedOrSilentLogOnContinuesHereAndForgetsTheUser) {
  const struct {
    const char* what;
    const char* mode;
    bool sleep;
    int waits;  // one after each look without an answer; -1: as many as the answer took to come
  } cases[] = {{"the log-on failed", "0", true, -1}, {"the restart program stays silent", "silent", false, 1000},
               // "finished" seen before "Result" is written, or without it: no answer yet.
               {"finished without a result", "nores", true, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("RX_LOGON_MODE", c.mode, 1);
    (void)WriteIniString("WinLogIn", "User", "bob");
    shown_.clear();
    waits_ = 0;
    sleepInWait_ = c.sleep;
    EXPECT_EQ(Run("bob", "pw", false, true, IDOK), LogOnOutcome::kContinue);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], "Your log in as user \"bob\" failed !");
    EXPECT_EQ(ReadIniString("WinLogIn", "User", "x"), "");
    if (c.waits >= 0) {
      EXPECT_EQ(waits_, c.waits);
    }
    // The script's own end, before its folder goes.
    for (int i = 0; i < 400 && !std::filesystem::exists(dir_ + "/seen.input"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::filesystem::remove(dir_ + "/seen.input");
  }
}

TEST_F(LogOnTest, CancelKeepsThisStartAndStoresTheDialogsChoices) {
  setenv("RX_LOGON_MODE", "1", 1);
  EXPECT_EQ(Run("bob", "pw", true, false, IDCANCEL), LogOnOutcome::kContinue);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/seen.args")) << "nothing started";
  EXPECT_EQ(ReadIniString("WinLogIn", "Domain", ""), "STUDIO");
  EXPECT_EQ(ReadIniInt("WinLogIn", "UseDomain", 0), 1);
  EXPECT_EQ(ReadIniString("WinLogIn", "User", "(none)"), "(none)");
}

// The dialog shows each field its caller filled in (a name longer than the
// fields is cut), the product name in its lines, and the domain edit only
// with the domain radio; OK and Cancel hand every field back.
TEST_F(LogOnTest, TheDialogShowsEveryFieldAndHandsItBack) {
  const std::string longName(200, 'n');
  const struct Case {
    const char* what;
    std::string user, domain;
    bool useDomain, remember, hide;
    int button;
  } cases[] = {
      {"all on", "bob", "STUDIO", true, true, true, IDOK},
      {"all off", "", "", false, false, false, IDCANCEL},
      {"only hide", "eve", "LAB", false, false, true, IDCANCEL},
      {"only remember", longName, "HALL", false, true, false, IDOK},
      {"only the domain", "ann", longName, true, false, false, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Shown {
      std::string user, domain, line1, line2, rememberText;
      bool local = false, useDomain = false, remember = false, hide = false, domainEnabled = false;
      HWND focus = nullptr, userEdit = nullptr, passwordEdit = nullptr;
    } shown;
    ui::testing::ModalGuard look([&](HWND h) {
      const auto checked = [h](int id) { return ::SendDlgItemMessage(h, id, BM_GETCHECK, 0, 0) == BST_CHECKED; };
      shown.user = GetDlgItemString(h, CLogIn::kUser);
      shown.domain = GetDlgItemString(h, CLogIn::kDomain);
      shown.line1 = GetDlgItemString(h, 4495);
      shown.line2 = GetDlgItemString(h, 4496);
      shown.rememberText = GetDlgItemString(h, CLogIn::kRemember);
      shown.local = checked(CLogIn::kLocal);
      shown.useDomain = checked(CLogIn::kUseDomain);
      shown.remember = checked(CLogIn::kRemember);
      shown.hide = checked(CLogIn::kHide);
      shown.domainEnabled = ::IsWindowEnabled(::GetDlgItem(h, CLogIn::kDomain)) != FALSE;
      shown.focus = ::GetFocus();
      shown.userEdit = ::GetDlgItem(h, CLogIn::kUser);
      shown.passwordEdit = ::GetDlgItem(h, CLogIn::kPassword);
      ::SetDlgItemText(h, CLogIn::kPassword, "pw");
      g_passwordAtEnd = "(not destroyed)";
      g_passwordProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(
          shown.passwordEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PasswordEditProc)));
      ::PostMessage(h, WM_COMMAND, c.button, 0);
    });
    CLogIn dialog;
    dialog.user = c.user;
    dialog.domain = c.domain;
    dialog.useDomain = c.useDomain;
    dialog.remember = c.remember;
    dialog.hide = c.hide;
    EXPECT_EQ(dialog.DoModal(), c.button);
    EXPECT_EQ(shown.user, c.user.substr(0, 128));
    EXPECT_EQ(shown.domain, c.domain.substr(0, 128));
    EXPECT_EQ(shown.useDomain, c.useDomain);
    EXPECT_EQ(shown.local, !c.useDomain);
    EXPECT_EQ(shown.domainEnabled, c.useDomain);
    EXPECT_EQ(shown.remember, c.remember);
    EXPECT_EQ(shown.hide, c.hide);
    // A known user is asked only for the password.
    EXPECT_EQ(shown.focus, c.user.empty() ? shown.userEdit : shown.passwordEdit);
    for (const std::string& line : {shown.line1, shown.line2, shown.rememberText}) {
      EXPECT_EQ(line.find("%s"), std::string::npos) << line;
      EXPECT_NE(line.find(platform::ProgramName()), std::string::npos) << line;
    }
    // Handed back as shown, whichever button ended it.
    EXPECT_EQ(dialog.user, c.user.substr(0, 128));
    EXPECT_EQ(dialog.domain, c.domain.substr(0, 128));
    EXPECT_EQ(dialog.password, "pw");
    EXPECT_EQ(g_passwordAtEnd, "") << "the password leaves the edit as the dialog ends";
    EXPECT_EQ(dialog.useDomain, c.useDomain);
    EXPECT_EQ(dialog.remember, c.remember);
    EXPECT_EQ(dialog.hide, c.hide);
  }
}

// The two kinds of log-on switch each other off, whichever was on; the
// domain and its label are enabled only for a domain log-on.
TEST_F(LogOnTest, TheTwoKindsOfLogOnSwitchEachOtherOff) {
  const struct {
    bool startWithDomain;
    int clicked;
    bool local, useDomain;
  } cases[] = {{true, CLogIn::kLocal, true, false},
               {false, CLogIn::kUseDomain, false, true},
               {true, CLogIn::kUseDomain, false, true},
               {false, CLogIn::kLocal, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.clicked << (c.startWithDomain ? " from a domain log-on" : " from a local one"));
    bool local = !c.local, useDomain = !c.useDomain, domainEnabled = !c.useDomain, labelEnabled = !c.useDomain;
    ui::testing::ModalGuard look([&](HWND h) {
      const auto checked = [h](int id) { return ::SendDlgItemMessage(h, id, BM_GETCHECK, 0, 0) == BST_CHECKED; };
      ::SendMessage(h, WM_COMMAND, MAKEWPARAM(c.clicked, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(h, c.clicked)));
      local = checked(CLogIn::kLocal);
      useDomain = checked(CLogIn::kUseDomain);
      domainEnabled = ::IsWindowEnabled(::GetDlgItem(h, CLogIn::kDomain)) != FALSE;
      labelEnabled = ::IsWindowEnabled(::GetDlgItem(h, CLogIn::kDomainLabel)) != FALSE;
      ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
    });
    CLogIn dialog;
    dialog.useDomain = c.startWithDomain;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(local, c.local);
    EXPECT_EQ(useDomain, c.useDomain);
    EXPECT_EQ(domainEnabled, c.useDomain);
    EXPECT_EQ(labelEnabled, c.useDomain);
    EXPECT_EQ(dialog.useDomain, c.useDomain);
  }
}

// The dialog's choices are kept in "WinLogIn" whichever button ended it,
// each under its own key and both ways: "Hide" (after which the next start
// offers no log-on at all), "UseDomain" and "Domain".
TEST_F(LogOnTest, EachChoiceOfTheDialogIsKeptUnderItsOwnKey) {
  setenv("RX_LOGON_MODE", "0", 1);
  const struct Case {
    bool hide, useDomain;
    const char* domain;
    int button;
  } cases[] = {
      {true, false, "LAB", IDCANCEL}, {false, true, "STUDIO", IDCANCEL},
      {true, true, "HALL", IDOK},     {false, false, "", IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hide " << c.hide << ", domain " << c.useDomain << ", button " << c.button);
    // The keys hold the other way before.
    (void)WriteIniInt("WinLogIn", "Hide", 0);
    (void)WriteIniInt("WinLogIn", "UseDomain", c.useDomain ? 0 : 1);
    (void)WriteIniString("WinLogIn", "Domain", "OLD");
    shown_.clear();
    ui::testing::ModalGuard typist([&](HWND h) {
      ::SendMessage(h, WM_COMMAND, c.useDomain ? CLogIn::kUseDomain : CLogIn::kLocal, 0);
      ::SetDlgItemText(h, CLogIn::kDomain, c.domain);
      ::SendDlgItemMessage(h, CLogIn::kHide, BM_SETCHECK, c.hide ? BST_CHECKED : BST_UNCHECKED, 0);
      ::SetDlgItemText(h, CLogIn::kUser, "bob");
      ::SetDlgItemText(h, CLogIn::kPassword, "pw");
      ::PostMessage(h, WM_COMMAND, c.button, 0);
    });
    EXPECT_EQ(RunLogOnStep({}, hooks_), LogOnOutcome::kContinue);
    EXPECT_EQ(typist.loopsStarted(), 1);
    EXPECT_EQ(ReadIniInt("WinLogIn", "Hide", -1), c.hide ? 1 : 0);
    EXPECT_EQ(ReadIniInt("WinLogIn", "UseDomain", -1), c.useDomain ? 1 : 0);
    EXPECT_EQ(ReadIniString("WinLogIn", "Domain", "(none)"), c.domain);
    if (c.button == IDOK) {
      // The restart program's own end, before its folder goes.
      for (int i = 0; i < 400 && !std::filesystem::exists(dir_ + "/seen.input"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::filesystem::remove(dir_ + "/seen.input");
    }
    ui::testing::ModalGuard next([](HWND h) { ::PostMessage(h, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(RunLogOnStep({}, hooks_), c.hide ? LogOnOutcome::kSkipped : LogOnOutcome::kContinue);
    EXPECT_EQ(next.loopsStarted(), c.hide ? 0 : 1);
  }
}

}  // namespace
}  // namespace rx
