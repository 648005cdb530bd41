// The program's file dialog as a window of the window layer: the recent
// folders below the file widget, the "Import as dump" box, the media import
// form, and the way through the user bridge when no window is wanted.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/storage_recentfolders.h"
#include "engine/storage/filedialogs.h"
#include "platform/base/userbridge.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/filedialog.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/environment.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/winapi.h"
#include "shell/services/storage_filedialog.h"

namespace rx {
namespace {

// Runs an action at the start of each modal loop and ends a loop that is
// still running three seconds later (counted as a failure).
class ModalDriver {
 public:
  ModalDriver() : state_(std::make_shared<State>()) {}
  ~ModalDriver() { rx::ui::win::SetModalLoopHook({}); }
  // The action is stored in shared state, so a later call replaces the action of an earlier one.
  // The hook runs for nested loops too, which lets one action serve a dialog and the question it
  // opens.
  void OnModalLoop(std::function<void(HWND)> action) {
    state_->action = std::move(action);
    // Hook and timers hold the state weakly: a timer that comes due after the test has ended finds
    // nothing to lock and returns without touching the driver.
    std::weak_ptr<State> weak = state_;
    rx::ui::win::SetModalLoopHook([weak](HWND hwnd) {
      auto s = weak.lock();
      if (!s) return;
      ++s->started;
      // The timer is set before the action runs, because the action may itself block in a nested
      // loop.
      QTimer::singleShot(3000, [weak, hwnd] {
        auto st = weak.lock();
        // A loop that ended in time is no longer modal here, so it isn't counted as a failure.
        if (!st || !rx::ui::win::IsInModalLoop(hwnd)) return;
        ++st->fired;
        rx::ui::win::EndModalLoop(hwnd, -1);
      });
      if (s->action) s->action(hwnd);
    });
  }
  int started() const { return state_->started; }
  int fired() const { return state_->fired; }

 private:
  struct State {
    std::function<void(HWND)> action;
    int started = 0;
    int fired = 0;
  };
  std::shared_ptr<State> state_;
};

// EnumChildWindows also walks the children of children, so a control inside an embedded form is
// found. The first match ends the search; without one the result is null.
HWND FindControl(HWND top, int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  EnumChildWindows(
      top,
      [](HWND h, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (GetDlgCtrlID(h) != s->id) return TRUE;
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// CB_GETLBTEXT is told no buffer size, so entries have to stay below 512 characters. If the count
// comes back as CB_ERR (-1), the loop doesn't run and the list is empty.
std::vector<std::string> ComboEntries(HWND combo) {
  std::vector<std::string> out;
  const int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[512] = {};
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.emplace_back(text);
  }
  return out;
}

// The buffer starts zeroed, so a message nobody answers gives an empty string.
std::string FolderShown(HWND host) {
  char folder[512] = {};
  SendMessage(host, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
  return folder;
}

class StorageFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rx::ui::win::ResetKeyState();
    RegisterStandardControls();
    rx::ui::SetDialogAnswerer({});
    // The bridge in place is taken out and kept before the Qt one is installed; afterwards it
    // could not be told from the test's own, and TearDown has to put it back.
    previous_ = platform::SetUserBridge(nullptr);
    rx::ui::InstallQtUserBridge();
    // The recent folders outlive the fixture object, so they are cleared before and after each
    // test.
    ClearRecentFolders();
    ASSERT_TRUE(root_.isValid());
    base_ = QDir::cleanPath(root_.path()).toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base_ + "/takes")));
    // The file has to exist on disk: the open tests pick it, and the save test needs something to
    // replace. Its contents are a mere four bytes.
    QFile f(QString::fromStdString(base_ + "/takes/take.wav"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
  }
  void TearDown() override {
    EXPECT_EQ(driver_.fired(), 0) << "a modal loop was never ended";
    platform::SetUserBridge(previous_);
    ClearRecentFolders();
  }
  void OnModalLoop(std::function<void(HWND)> action) { driver_.OnModalLoop(std::move(action)); }

  QTemporaryDir root_;
  std::string base_;
  platform::UserBridge* previous_ = nullptr;
  // Declared last and so destroyed first: the hook is gone before the temporary folder is removed.
  ModalDriver driver_;
};

TEST_F(StorageFileDialogTest, RecentFoldersAreListedAndChoosingOneMovesThere) {
  // The folder added last is listed first, so "/takes" ends up at index 1, the entry chosen below.
  AddRecentFolder(base_ + "/takes");
  AddRecentFolder("/nowhere/else");
  VelFileDialogRequest req;
  req.title = "Load";
  req.filter = "Wave files|*.wav||";
  req.initialFolder = base_;

  std::vector<std::string> listed;
  std::string folderAfterChoice;
  // -2 can't be mistaken for CB_ERR (-1), the answer of a combo with nothing selected.
  int selectedAfterChange = -2;
  OnModalLoop([&](HWND host) {
    HWND combo = FindControl(host, kRecentDirCombo);
    // Without the combo the dialog is cancelled, so the test fails at once on the result instead
    // of waiting for the timer.
    if (combo == nullptr) {
      SendMessage(host, CDM_RX_PRESS, IDCANCEL, 0);
      return;
    }
    listed = ComboEntries(combo);
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL sends no notification of its own, so the parent is told of the change by hand,
    // as it would be after a user's choice.
    SendMessage(GetParent(combo), WM_COMMAND, MAKEWPARAM(kRecentDirCombo, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(combo));
    // Folder and selection are read while the dialog is still up; after IDOK its windows can no
    // longer be asked.
    folderAfterChoice = FolderShown(host);
    selectedAfterChange = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    SendMessage(host, CDM_RX_SETFILENAME, 0, reinterpret_cast<LPARAM>("take.wav"));
    SendMessage(host, CDM_RX_PRESS, IDOK, 0);
  });
  ASSERT_EQ(RunVelFileDialog(req), 1);
  EXPECT_EQ(listed, (std::vector<std::string>{"/nowhere/else", base_ + "/takes"}));
  EXPECT_EQ(folderAfterChoice, base_ + "/takes");
  EXPECT_EQ(selectedAfterChange, 1);  // the folder shown is the entry chosen
  EXPECT_EQ(req.paths, (std::vector<std::string>{base_ + "/takes/take.wav"}));
}

TEST_F(StorageFileDialogTest, AFolderThatIsNoRecentOneIsShownOnTop) {
  AddRecentFolder("/nowhere/else");
  VelFileDialogRequest req;
  req.filter = "Wave files|*.wav||";
  req.initialFolder = base_;
  std::vector<std::string> listed;
  OnModalLoop([&](HWND host) {
    // The temporary string lives until SendMessage has returned, which is long enough for the
    // handler to read it.
    SendMessage(host, CDM_RX_SETFOLDER, 0, reinterpret_cast<LPARAM>((base_ + "/takes").c_str()));
    if (HWND combo = FindControl(host, kRecentDirCombo)) listed = ComboEntries(combo);
    SendMessage(host, CDM_RX_PRESS, IDCANCEL, 0);
  });
  EXPECT_EQ(RunVelFileDialog(req), 0);
  EXPECT_TRUE(req.paths.empty());
  // Also catches a missing combo, and guards front() and back() below.
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), base_ + "/takes");
  EXPECT_EQ(listed.back(), "/nowhere/else");
}

TEST_F(StorageFileDialogTest, TheImportAsDumpBoxCarriesItsStateBothWays) {
  struct Case {
    bool startChecked;
    bool click;
    bool expected;
  };
  // A click flips the box: started checked and clicked, it comes back unchecked; left alone, it
  // keeps its state.
  const Case cases[] = {{true, false, true}, {true, true, false}, {false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startChecked << c.click);
    std::string folder = base_ + "/takes";
    std::string name;
    std::string result;
    // The box's state travels as bit 0x4 of this value, in before the call and out after it.
    uint32_t inOut = c.startChecked ? 0x4 : 0;
    // Starts as the opposite of what is expected, so a box that was never read fails the check.
    bool shownChecked = !c.startChecked;
    OnModalLoop([&](HWND host) {
      HWND box = FindControl(host, kImportAsDumpCheck);
      if (box == nullptr) {
        SendMessage(host, CDM_RX_PRESS, IDCANCEL, 0);
        return;
      }
      shownChecked = SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (c.click) SendMessage(box, BM_CLICK, 0, 0);
      SendMessage(host, CDM_RX_SETFILENAME, 0, reinterpret_cast<LPARAM>("take.wav"));
      SendMessage(host, CDM_RX_PRESS, IDOK, 0);
    });
    ASSERT_EQ(ShowFileDialog(1, folder, name, "Wave files|*.wav||", 0, 0x4, &inOut, &result), 1);
    EXPECT_EQ(shownChecked, c.startChecked);
    EXPECT_EQ((inOut & 0x4) != 0, c.expected);
    EXPECT_EQ(result, base_ + "/takes/take.wav");
    // The folder is remembered with a trailing slash, although it was passed in without one.
    EXPECT_EQ(GetRecentFolders().front(), base_ + "/takes/");
  }
}

TEST_F(StorageFileDialogTest, TheMediaImportDialogHasNoAppendedPart) {
  VelFileDialogRequest req;
  req.formatImport = true;
  req.filter = "Audio|*.wav||";
  req.initialFolder = base_ + "/takes";
  // Starts true so that a dialog that never opened can't pass for one without the combo.
  bool combo = true;
  OnModalLoop([&](HWND host) {
    combo = FindControl(host, kRecentDirCombo) != nullptr;
    SendMessage(host, CDM_RX_SETFILENAME, 0, reinterpret_cast<LPARAM>("take.wav"));
    SendMessage(host, CDM_RX_PRESS, IDOK, 0);
  });
  ASSERT_EQ(RunVelFileDialog(req), 1);
  EXPECT_FALSE(combo);
  EXPECT_EQ(req.paths, (std::vector<std::string>{base_ + "/takes/take.wav"}));
}

// A save onto a file that is there: the program's dialog asks nothing of
// its own unless the caller wants it to (a caller that asks in its own
// words would ask twice); when asked, No keeps the dialog up and Yes ends
// with the path.
TEST_F(StorageFileDialogTest, ASaveAsksBeforeReplacingOnlyWhenTheCallerWantsIt) {
  struct Case {
    bool askReplace;
    int key;  // the answer to the dialog's question
    int expected;
    int questions;
  };
  // Return answers Yes and the save ends with 1. Escape answers No, the dialog stays and is then
  // cancelled, giving 0. The first case gets no question, so its key is unused.
  const Case cases[] = {{false, 0, 1, 0}, {true, VK_RETURN, 1, 1}, {true, VK_ESCAPE, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.askReplace << " " << c.key);
    VelFileDialogRequest req;
    req.save = true;
    req.askReplace = c.askReplace;
    req.filter = "Wave files|*.wav||";
    req.initialFolder = base_ + "/takes";
    HWND fileWindow = nullptr;
    int questions = 0;
    OnModalLoop([&](HWND host) {
      // The first loop is the file dialog's; any later one is the question, opened while the IDOK
      // press below is still being handled.
      if (fileWindow == nullptr) {
        fileWindow = host;
        SendMessage(host, CDM_RX_SETFILENAME, 0, reinterpret_cast<LPARAM>("take.wav"));
        SendMessage(host, CDM_RX_PRESS, IDOK, 0);
        // After a No the dialog is still up and would run into the timer. After a save it is gone
        // and must not be pressed again.
        if (IsWindow(host) && IsWindowVisible(host)) SendMessage(host, CDM_RX_PRESS, IDCANCEL, 0);
        return;
      }
      ++questions;
      ui::testing::Key(c.key);
    });
    EXPECT_EQ(RunVelFileDialog(req), c.expected);
    EXPECT_EQ(questions, c.questions);
    if (c.expected == 1) {
      EXPECT_EQ(req.paths, (std::vector<std::string>{base_ + "/takes/take.wav"}));
    } else {
      EXPECT_TRUE(req.paths.empty());
    }
  }
}

TEST_F(StorageFileDialogTest, AnotherBridgeAnswersWithoutAWindow) {
  platform::ScriptedUserBridge scripted;
  platform::SetUserBridge(&scripted);
  // Both paths must come back in the order queued.
  scripted.QueueFileDialogAnswer({"/a/one.wav", "/a/two.wav"});
  VelFileDialogRequest req;
  req.multiSelect = true;
  req.title = "Pick";
  ASSERT_EQ(RunVelFileDialog(req), 1);
  EXPECT_EQ(req.paths, (std::vector<std::string>{"/a/one.wav", "/a/two.wav"}));
  EXPECT_EQ(driver_.started(), 0);
  // The size is asserted before the first element is read; the dialog's title is what the bridge
  // records as the question's text.
  ASSERT_EQ(scripted.Questions().size(), 1u);
  EXPECT_EQ(scripted.Questions()[0].text, "Pick");
}

}  // namespace
}  // namespace rx
