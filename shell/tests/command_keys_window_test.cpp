// The shortcut and menu editor opened from the main window's menu command:
// keys taken from another command after the question, a removed command's
// key taken without one, the editor's own item never hidden, Cancel giving
// the hidden list back, and a toggle key moving between options.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/strings.h"
#include "engine/tests/project_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/base/folders.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/messages.h"
#include "platform/ui/win/shell.h"
#include "guikit/controls/dialog_colours.h"
#include "shell/frame/caption_bar.h"
#include "shell/menus/accel_list_dialog.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/shortcut_lists.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/command_keys_window.h"
#include "shell/tests/engine_run_guard.h"
#include "shell/tests/program_folder_files.h"
#include "shell/menus/editor_icons.h"
#include "shell/menus/shortcut_table.h"
#include "shell/services/main_frame.h"
#include "shell/services/option_table.h"
#include "shell/settings/ini_access.h"
#include "shell/settings/program_settings.h"
#include "shell/view/view_input.h"
#include "shell/tests/scratch_home.h"

namespace rx {
namespace {

constexpr unsigned kCopy = 0xE122, kCut = 0xE123;

class ShortcutEditorTest : public projecttest::ProjectTest {
  // What the settings read puts into the modules goes back for later tests.
  EngineRunGuard engineState_;

 protected:
  void SetUp() override {
    // Which commands the editor offers hangs on the installation's files
    // (the tutorial videos), which tests beside these write: they are held
    // still for every test of the editor.
    installationHeld_.emplace();
    ProjectTest::SetUp();
    home_.emplace("shortcut-editor");
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
      if (q.kind == ui::DialogQuestion::Kind::kFileOpen || q.kind == ui::DialogQuestion::Kind::kFileSave) {
        fileAsked_.push_back(q);
        if (files_.empty()) return 0;
        q.paths = {files_.front()};
        files_.erase(files_.begin());
        return 1;
      }
      asked_.push_back(q.text);
      return answer_;
    });
    AddMainMenuResources();
    ReadOptionTable(ProgramIniPath());
    ui::dlg::ProgramModule().AddMenu(179, {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")})});
    app_ = new CWinApp("restorix-shortcut-editor-test");
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(179));
    app_->m_pMainWnd = frame_;
    frame_->ShowWindow(SW_SHOW);
    hidden_ = HiddenMenuCommands();
    HiddenMenuCommands().clear();
    table_ = ShortcutTable();
    for (int o : ToggleKeyOptions()) options_.push_back(GetOptionValue(o));
  }
  void TearDown() override {
    HiddenMenuCommands() = hidden_;
    ShortcutTable() = table_;
    for (size_t i = 0; i < options_.size(); ++i) (void)SetOptionValue(ToggleKeyOptions()[i], options_[i]);
    if (frame_ != nullptr && IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
    ui::testing::Pump();
    delete app_;
    ui::SetDialogAnswerer({});
    home_.reset();
    ProjectTest::TearDown();
    installationHeld_.reset();
  }

  // Opens the editor through the main window's menu command; `steps` runs
  // inside it, then the dialog ends with `button`. A dialog the editor opens
  // runs `nested` (or is cancelled); `loops` counts every modal loop.
  void Edit(const std::function<void(HWND)>& steps, int button, const std::function<void(HWND)>& nested = {},
            int loops = 1) {
    ui::testing::ModalGuard user([&](HWND h) {
      if (::GetDlgItem(h, CEditAccelerators::kTree) == nullptr) {
        if (nested) nested(h);
        else ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      steps(h);
      if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // a look under Xvfb
        for (int i = 0; i < 20; ++i) ui::testing::Pump();
        EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-shortcuts.png'").c_str()), 0);
      }
      ::PostMessage(h, WM_COMMAND, button, 0);
    });
    frame_->SendMessage(WM_COMMAND, kCmdShortcutEditor, 0);
    ui::testing::Pump();
    ASSERT_EQ(user.loopsStarted(), loops);
    EXPECT_EQ(user.watchdogFired(), 0);
  }
  static HTREEITEM Entry(HWND h, unsigned id) {
    const HWND tree = ::GetDlgItem(h, CEditAccelerators::kTree);
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM first) -> HTREEITEM {
      for (HTREEITEM i = first; i != nullptr;
           i = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(i)))) {
        TVITEM it;
        it.mask = TVIF_PARAM | TVIF_HANDLE;
        it.hItem = i;
        ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        if ((static_cast<uint32_t>(it.lParam) & kEditorPopupBit) == 0 && (it.lParam & 0xFFFF) == static_cast<LPARAM>(id))
          return i;
        const HTREEITEM child =
            reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(i)));
        if (HTREEITEM f = find(child)) return f;
      }
      return nullptr;
    };
    return find(reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
  }
  static void Select(HWND h, unsigned id) {
    const HTREEITEM item = Entry(h, id);
    ASSERT_NE(item, nullptr) << id;
    ::SendDlgItemMessage(h, CEditAccelerators::kTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  }
  static uint32_t DataOf(HWND h, unsigned id) {
    TVITEM it;
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = Entry(h, id);
    ::SendDlgItemMessage(h, CEditAccelerators::kTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return static_cast<uint32_t>(it.lParam);
  }
  static void Key(HWND h, BYTE vk, BYTE mods) {
    ::SendDlgItemMessage(h, CEditAccelerators::kKeyField, HKM_SETHOTKEY, static_cast<WPARAM>(vk | (mods << 8)), 0);
  }
  static void Click(HWND h, int id) { ::SendMessage(h, WM_COMMAND, id, 0); }
  static std::string TextOf(HWND h, unsigned id) {
    char text[512] = {};
    TVITEM it;
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = Entry(h, id);
    it.pszText = text;
    it.cchTextMax = sizeof text;
    ::SendDlgItemMessage(h, CEditAccelerators::kTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return text;
  }
  // Every row of the tree, depth first, with its data and whether it is
  // expanded.
  struct Row {
    HTREEITEM item;
    uint32_t data;
    bool hasRows;
    bool expanded;
  };
  static std::vector<Row> Rows(HWND h) {
    const HWND tree = ::GetDlgItem(h, CEditAccelerators::kTree);
    const auto next = [tree](HTREEITEM i, UINT code) {
      return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(i)));
    };
    std::vector<Row> rows;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM first) {
      for (HTREEITEM i = first; i != nullptr; i = next(i, TVGN_NEXT)) {
        TVITEM it;
        it.mask = TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
        it.hItem = i;
        it.stateMask = TVIS_EXPANDED;
        ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        const HTREEITEM child = next(i, TVGN_CHILD);
        rows.push_back({i, static_cast<uint32_t>(it.lParam), child != nullptr, (it.state & TVIS_EXPANDED) != 0});
        walk(child);
      }
    };
    walk(next(nullptr, TVGN_ROOT));
    return rows;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::vector<std::tuple<int, int, int>> Entries(const std::vector<ACCEL>& table) {
    std::vector<std::tuple<int, int, int>> out;
    for (const ACCEL& a : table) out.emplace_back(a.fVirt, a.key, a.cmd);
    return out;
  }
  // The table the program ini holds.
  static std::vector<std::tuple<int, int, int>> StoredEntries() {
    const std::vector<ACCEL> inForce = ShortcutTable();
    ShortcutTable() = {};
    (void)LoadShortcutTable();
    std::vector<std::tuple<int, int, int>> stored = Entries(ShortcutTable());
    ShortcutTable() = inForce;
    return stored;
  }
  static std::vector<ACCEL> EntriesOf(unsigned command) {
    std::vector<ACCEL> out;
    for (const ACCEL& a : ShortcutTable())
      if (a.cmd == command) out.push_back(a);
    return out;
  }

  std::optional<ProgramFolderFiles> installationHeld_;
  std::optional<ScratchHome> home_;
  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  std::vector<std::string> asked_;
  int answer_ = 0;
  // The file dialogs asked, and the paths they answer in turn (cancelled
  // when none is left).
  std::vector<ui::DialogQuestion> fileAsked_;
  std::vector<std::string> files_;
  std::vector<uint32_t> hidden_;
  std::vector<ACCEL> table_;
  std::vector<int> options_;
};

TEST_F(ShortcutEditorTest, AKeyOfAnotherCommandMovesAfterTheQuestionAndARemovedOnesSilently) {
  const size_t copyKeys = EntriesOf(kCopy).size();
  ASSERT_GE(copyKeys, 2u) << "Copy has Ctrl+C and more";
  // Cancel first: nothing moves.
  answer_ = 1;
  Edit([&](HWND h) {
    Select(h, kCut);
    Key(h, 'C', HOTKEYF_CONTROL);
    Click(h, CEditAccelerators::kAllocate);
  }, IDOK);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_NE(asked_[0].find("'Edit -> Copy'"), std::string::npos) << asked_[0];
  EXPECT_EQ(EntriesOf(kCopy).size(), copyKeys);

  // Replace: Ctrl+C is Cut's, Copy keeps its other keys; the table is stored.
  answer_ = 0;
  asked_.clear();
  Edit([&](HWND h) {
    Select(h, kCut);
    Key(h, 'C', HOTKEYF_CONTROL);
    Click(h, CEditAccelerators::kAllocate);
  }, IDOK);
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_EQ(EntriesOf(kCopy).size(), copyKeys - 1);
  ACCEL ctrlC;
  ctrlC.fVirt = FVIRTKEY | FNOINVERT | FCONTROL;
  ctrlC.key = 'C';
  EXPECT_EQ(FindCommandForShortcut(ctrlC), kCut);
  ShortcutTable() = DefaultShortcutTable();
  ASSERT_TRUE(LoadShortcutTable());
  EXPECT_EQ(FindCommandForShortcut(ctrlC), kCut) << "written into the program ini";

  // A key whose command this program has removed goes without a question.
  unsigned removed = 0;
  for (unsigned id = 32768; id < 60000 && removed == 0; ++id)
    if (IsCommandRemoved(id)) removed = id;
  ASSERT_NE(removed, 0u);
  std::vector<ACCEL> table = ShortcutTable();
  ACCEL ctrlQ;
  ctrlQ.fVirt = FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT;
  ctrlQ.key = 'Q';
  ctrlQ.cmd = static_cast<WORD>(removed);
  table.push_back(ctrlQ);
  ASSERT_TRUE(WriteShortcutTable(table));
  asked_.clear();
  Edit([&](HWND h) {
    Select(h, kCut);
    Key(h, 'Q', HOTKEYF_CONTROL | HOTKEYF_SHIFT);
    Click(h, CEditAccelerators::kAllocate);
  }, IDOK);
  EXPECT_TRUE(asked_.empty()) << asked_.front();
  EXPECT_EQ(FindCommandForShortcut(ctrlQ), kCut);
}

// "Find key" selects the first row of the command the key field's key
// belongs to; a key no command has leaves the selection where it was.
TEST_F(ShortcutEditorTest, FindKeySelectsTheRowOfTheKeysCommand) {
  Edit([&](HWND h) {
    const auto selected = [h] {
      return reinterpret_cast<HTREEITEM>(
          ::SendDlgItemMessage(h, CEditAccelerators::kTree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    };
    Select(h, kCut);
    Key(h, 'C', HOTKEYF_CONTROL);
    Click(h, CEditAccelerators::kFindKey);
    EXPECT_EQ(selected(), Entry(h, kCopy));
    Key(h, 'Q', HOTKEYF_CONTROL | HOTKEYF_SHIFT | HOTKEYF_ALT);
    Click(h, CEditAccelerators::kFindKey);
    EXPECT_EQ(selected(), Entry(h, kCopy)) << "no command has the key";
  }, IDCANCEL);
}

// The text search finds the rows whose text holds the search text in any
// case, depth first: the same text again goes on after the row it found
// last, up to the last one (no wrap-around); a row chosen in between, or
// another text, starts at the first; Enter in the search field searches.
TEST_F(ShortcutEditorTest, TheSearchGoesThroughTheMatchingRowsInTurnWithoutWrappingAround) {
  Edit([&](HWND h) {
    const HWND tree = ::GetDlgItem(h, CEditAccelerators::kTree);
    const auto selected = [tree] {
      return reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    };
    const auto matches = [&](std::string wanted) {
      std::vector<HTREEITEM> out;
      for (const Row& r : Rows(h)) {
        char text[512] = {};
        TVITEM it;
        it.mask = TVIF_TEXT | TVIF_HANDLE;
        it.hItem = r.item;
        it.pszText = text;
        it.cchTextMax = sizeof text;
        ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        std::string lower = text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find(wanted) != std::string::npos) out.push_back(r.item);
      }
      return out;
    };
    const std::vector<HTREEITEM> paste = matches("paste");
    ASSERT_GE(paste.size(), 2u);
    ::SetDlgItemText(h, CEditAccelerators::kSearchText, "PaStE");
    for (size_t n = 0; n < paste.size(); ++n) {
      Click(h, CEditAccelerators::kSearch);
      EXPECT_EQ(selected(), paste[n]) << "match " << n;
    }
    Click(h, CEditAccelerators::kSearch);
    EXPECT_EQ(selected(), paste.back()) << "no wrap-around";
    // A row chosen by hand: the same text starts at the first match again.
    const HTREEITEM first = Rows(h).front().item;
    ASSERT_NE(first, paste[0]);
    ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
    Click(h, CEditAccelerators::kSearch);
    EXPECT_EQ(selected(), paste[0]);
    // Another text starts at its first match, and Enter goes on with it.
    const std::vector<HTREEITEM> copy = matches("copy");
    ASSERT_GE(copy.size(), 2u);
    ::SetDlgItemText(h, CEditAccelerators::kSearchText, "copy");
    Click(h, CEditAccelerators::kSearch);
    EXPECT_EQ(selected(), copy[0]);
    ::SetFocus(::GetDlgItem(h, CEditAccelerators::kSearchText));
    ui::testing::Key(VK_RETURN);
    ui::testing::Pump();
    EXPECT_EQ(selected(), copy[1]) << "Enter in the search field";
    EXPECT_TRUE(::IsWindow(h)) << "Enter does not close the editor";
  }, IDCANCEL);
}

// Erase takes the chosen key of the command, the first as well as the
// last; with no key chosen it says so and takes none.
TEST_F(ShortcutEditorTest, EraseTakesTheChosenKeyOnlyAndWithoutOneSaysSo) {
  const std::vector<std::tuple<int, int, int>> copyKeys = Entries(EntriesOf(kCopy));
  ASSERT_GE(copyKeys.size(), 2u) << "Copy has Ctrl+C and more";
  const int last = static_cast<int>(copyKeys.size()) - 1;
  const struct Case {
    int row;
    bool asks;
  } cases[] = {{0, false}, {last, false}, {-1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ShortcutTable() = DefaultShortcutTable();
    ASSERT_TRUE(WriteShortcutTable(ShortcutTable()));  // the editor starts from the stored table
    ASSERT_EQ(Entries(EntriesOf(kCopy)), copyKeys);
    asked_.clear();
    Edit([&](HWND h) {
      Select(h, kCopy);
      ::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_SETCURSEL, static_cast<WPARAM>(c.row), 0);
      Click(h, CEditAccelerators::kErase);
    }, IDOK);
    std::vector<std::tuple<int, int, int>> left = copyKeys;
    if (c.row >= 0) left.erase(left.begin() + c.row);
    EXPECT_EQ(Entries(EntriesOf(kCopy)), left);
    EXPECT_EQ(asked_.size(), c.asks ? 1u : 0u);
  }
  ShortcutTable() = DefaultShortcutTable();
  EXPECT_TRUE(WriteShortcutTable(ShortcutTable()));
}

TEST_F(ShortcutEditorTest, HidingKeepsTheEditorAndCancelGivesTheHiddenListBack) {
  // Copy is hidden; the editor itself cannot be.
  Edit([&](HWND h) {
    Select(h, kCopy);
    Click(h, CEditAccelerators::kHide);
    EXPECT_NE(DataOf(h, kCopy) & kEditorHiddenBit, 0u);
    Select(h, kCmdShortcutEditor);
    Click(h, CEditAccelerators::kHide);
    EXPECT_EQ(DataOf(h, kCmdShortcutEditor) & kEditorHiddenBit, 0u) << "the editor stays reachable";
  }, IDOK);
  EXPECT_EQ(HiddenMenuCommands(), std::vector<uint32_t>{kCopy});
  EXPECT_FALSE(IsCommandVisible(kCopy));

  // Show all, then Cancel: the hidden list is as it was.
  Edit([&](HWND h) {
    EXPECT_NE(DataOf(h, kCopy) & kEditorHiddenBit, 0u) << "marked from the list";
    Click(h, CEditAccelerators::kShowAll);
    EXPECT_EQ(DataOf(h, kCopy) & kEditorHiddenBit, 0u);
    Select(h, kCut);
    Click(h, CEditAccelerators::kHide);
  }, IDCANCEL);
  EXPECT_EQ(HiddenMenuCommands(), std::vector<uint32_t>{kCopy});
}

// Hiding or showing rows one at a time: a submenu is marked hidden once
// its last shown command is hidden and loses the mark as soon as one of
// them is shown again; a command that stands in two menus is marked in
// both whichever row was chosen.
TEST_F(ShortcutEditorTest, ASubmenuIsHiddenWithItsLastCommandAndACommandInEveryMenuItStandsIn) {
  ui::dlg::ProgramModule().AddMenu(
      kMainMenuResource,
      {ui::dlg::MenuPopup("&Edit", {ui::dlg::MenuCommand(kCut, "Cu&t"), ui::dlg::MenuCommand(kCopy, "&Copy")}),
       ui::dlg::MenuPopup("&Record", {ui::dlg::MenuCommand(kCmdRecord, "&Record..."),
                                      ui::dlg::MenuCommand(kCopy, "&Copy")})});
  const auto popupHidden = [](HWND h, const char* label) {
    const HWND tree = ::GetDlgItem(h, CEditAccelerators::kTree);
    for (auto i = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); i != nullptr;
         i = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(i)))) {
      char text[128] = {};
      TVITEM it;
      it.mask = TVIF_PARAM | TVIF_TEXT | TVIF_HANDLE;
      it.hItem = i;
      it.pszText = text;
      it.cchTextMax = sizeof text;
      ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
      if (std::string(text) == label) return (static_cast<uint32_t>(it.lParam) & kEditorHiddenBit) != 0;
    }
    ADD_FAILURE() << "no row " << label;
    return false;
  };
  // The rows of Copy, depth first: the Edit menu's, then the Record menu's.
  const auto copyRows = [](HWND h) {
    std::vector<bool> hidden;
    for (const Row& r : Rows(h))
      if (!r.hasRows && (r.data & kEditorPopupBit) == 0 && (r.data & 0xFFFF) == kCopy)
        hidden.push_back((r.data & kEditorHiddenBit) != 0);
    return hidden;
  };
  struct Step {
    const char* what;
    unsigned command;
    int button;
    bool editHidden, recordHidden;
    std::vector<bool> copy;
  };
  const Step steps[] = {
      {"hide Cut", kCut, CEditAccelerators::kHide, false, false, {false, false}},
      {"hide Copy", kCopy, CEditAccelerators::kHide, true, false, {true, true}},
      {"hide Record", kCmdRecord, CEditAccelerators::kHide, true, true, {true, true}},
      {"show Cut", kCut, CEditAccelerators::kShow, false, true, {true, true}},
      {"show Copy", kCopy, CEditAccelerators::kShow, false, false, {false, false}},
  };
  Edit([&](HWND h) {
    ASSERT_EQ(copyRows(h).size(), 2u);
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      Select(h, s.command);
      Click(h, s.button);
      EXPECT_EQ(popupHidden(h, "Edit"), s.editHidden);
      EXPECT_EQ(popupHidden(h, "Record"), s.recordHidden);
      EXPECT_EQ(copyRows(h), s.copy);
    }
  }, IDCANCEL);
}

// A menu bar whose Record menu holds its one command, so that hiding that
// command takes the menu off the bar.
void UseBarWithARecordMenuOfOneCommand(HWND frame) {
  ui::dlg::ProgramModule().AddMenu(kMainMenuResource,
                                   {ui::dlg::MenuPopup("&File", {ui::dlg::MenuCommand(ID_APP_EXIT, "E&xit")}),
                                    ui::dlg::MenuPopup("&Record", {ui::dlg::MenuCommand(kCmdRecord, "&Record...")})});
  ReloadCaptionBarMenu(frame);
}

// OK takes hidden and shown commands into the main window's menu bar at
// once: a menu whose only command is hidden leaves the bar, Show all brings
// it back, and Cancel changes nothing.
TEST_F(ShortcutEditorTest, OkTakesHiddenCommandsIntoTheMenuBarAtOnce) {
  const auto BarHas = [&](char letter) {
    const std::vector<char>& m = frame_->CaptionBar().Mnemonics();
    return std::find(m.begin(), m.end(), letter) != m.end();
  };
  UseBarWithARecordMenuOfOneCommand(frame_->m_hWnd);
  ASSERT_TRUE(BarHas('R'));
  const struct {
    bool hide;  // else Show all
    int button;
    bool shown;  // the Record menu on the bar after
  } steps[] = {{true, IDCANCEL, true}, {true, IDOK, false}, {false, IDCANCEL, false}, {false, IDOK, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.hide) + " " + std::to_string(step.button));
    Edit([&](HWND h) {
      if (step.hide) {
        Select(h, kCmdRecord);
        Click(h, CEditAccelerators::kHide);
      } else {
        Click(h, CEditAccelerators::kShowAll);
      }
    }, step.button);
    EXPECT_EQ(BarHas('R'), step.shown);
  }
}

// Opened from elsewhere than the menu command (the settings dialog's
// button calls the editor itself), OK still puts the change on the bar.
TEST_F(ShortcutEditorTest, OkFromAnEditorOpenedDirectlyReachesTheMenuBar) {
  const auto BarHas = [&](char letter) {
    const std::vector<char>& m = frame_->CaptionBar().Mnemonics();
    return std::find(m.begin(), m.end(), letter) != m.end();
  };
  UseBarWithARecordMenuOfOneCommand(frame_->m_hWnd);
  ASSERT_TRUE(BarHas('R'));
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hide" : "show all");
    ui::testing::ModalGuard user([&](HWND h) {
      if (hide) {
        Select(h, kCmdRecord);
        Click(h, CEditAccelerators::kHide);
      } else {
        Click(h, CEditAccelerators::kShowAll);
      }
      ::PostMessage(h, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ShowShortcutEditor(3), IDOK);
    ui::testing::Pump();
    EXPECT_EQ(BarHas('R'), !hide);
  }
}

// A selected row of the keyboard page names itself: a popup as "Popup",
// a command by the first line of the prompt the status line shows for it
// and by its whole menu path, with
// one row of the key list for each of its keys; every selection writes
// both fields anew.
TEST_F(ShortcutEditorTest, TheKeyboardPageSelectionShowsThePromptThePathAndTheKeys) {
  const auto field = [](HWND h, int id) {
    char text[512] = {};
    ::GetDlgItemText(h, id, text, sizeof text);
    return std::string(text);
  };
  const std::string menuOf = ResString(42112, "Menu: ");
  constexpr unsigned kNone = ~0u;
  struct Case {
    const char* what;
    unsigned id;  // 0: the first popup of the tree, kNone: no row
    std::string description, path;
  };
  const Case cases[] = {
      {"popup", 0, "Popup", menuOf + "Popup"},
      {"cut", kCut, "The Field gets cut into the Clip", menuOf + "Edit -> Cut"},
      {"copy", kCopy, "Copying the Field to the Clip", menuOf + "Edit -> Copy"},
      {"record", kCmdRecord, "Record from record albums, cassettes or microphone", menuOf + "Record -> Record..."},
      {"popup again", 0, "Popup", menuOf + "Popup"},
      {"none", kNone, "", ""},
  };
  Edit([&](HWND h) {
    const HWND tree = ::GetDlgItem(h, CEditAccelerators::kTree);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ::SetDlgItemText(h, CEditAccelerators::kDescription, "stale");
      ::SetDlgItemText(h, CEditAccelerators::kPath, "stale");
      if (c.id == 0 || c.id == kNone) {
        const auto root = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(c.id == 0 ? root : nullptr));
      } else {
        Select(h, c.id);
      }
      EXPECT_EQ(field(h, CEditAccelerators::kDescription), c.description);
      EXPECT_EQ(field(h, CEditAccelerators::kPath), c.path);
      std::vector<LRESULT> rows, want;
      const int n = static_cast<int>(::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i)
        rows.push_back(::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      if (c.id != kNone)
        for (const ACCEL& a : EntriesOf(c.id)) want.push_back((static_cast<LRESULT>(a.fVirt) << 16) | a.key);
      EXPECT_EQ(rows, want);
    }
  }, IDCANCEL);
}

// A key given to a command or erased from it shows at once at the end of
// its row in the tree and in the key list; on the toggle page an erased
// key leaves the option without one.
TEST_F(ShortcutEditorTest, AKeyGivenOrErasedShowsInTheRowAtOnce) {
  const auto endsWith = [](const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  const auto keyRows = [](HWND h) {
    return static_cast<int>(::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETCOUNT, 0, 0));
  };
  Edit([&](HWND h) {
    Select(h, kCut);
    const int before = keyRows(h);
    Key(h, VK_F11, HOTKEYF_CONTROL | HOTKEYF_SHIFT);
    Click(h, CEditAccelerators::kAllocate);
    ASSERT_EQ(keyRows(h), before + 1);
    EXPECT_EQ(::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETITEMDATA, static_cast<WPARAM>(before), 0),
              ((FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT) << 16) | VK_F11);
    char text[128] = {};
    ::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETTEXT, static_cast<WPARAM>(before),
                         reinterpret_cast<LPARAM>(text));
    const std::string added = text;
    ASSERT_FALSE(added.empty());
    EXPECT_TRUE(endsWith(TextOf(h, kCut), added)) << TextOf(h, kCut);
    ::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_SETCURSEL, static_cast<WPARAM>(before), 0);
    Click(h, CEditAccelerators::kErase);
    EXPECT_EQ(keyRows(h), before);
    EXPECT_EQ(TextOf(h, kCut).find(added), std::string::npos) << TextOf(h, kCut);
  }, IDCANCEL);
  SetStandardToggleKeys();
  ASSERT_EQ(GetOptionValue(21), 'Z');
  Edit([&](HWND h) {
    Click(h, CEditAccelerators::kTogglePage);
    Select(h, 21);
    ASSERT_EQ(keyRows(h), 1);
    EXPECT_TRUE(endsWith(TextOf(h, 21), KeyName('Z'))) << TextOf(h, 21);
    ::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_SETCURSEL, 0, 0);
    Click(h, CEditAccelerators::kErase);
    EXPECT_EQ(GetOptionValue(21), 0);
    EXPECT_EQ(keyRows(h), 0);
    EXPECT_FALSE(endsWith(TextOf(h, 21), KeyName('Z'))) << TextOf(h, 21);
  }, IDCANCEL);
}

// "Set standard settings" on the toggle page gives every toggle option
// its standard key, the multi-tap modifier too, whatever each held.
TEST_F(ShortcutEditorTest, TheStandardTogglesGiveEveryOptionItsKey) {
  const std::pair<int, int> standard[] = {{15, 0x4B}, {16, 0x4C}, {17, 0xBE}, {18, 0xBD}, {19, 0x2D}, {20, 0x60},
                                          {21, 0x5A}, {22, 0xA3}, {25, 0},    {78, 0},    {91, 0x11}};
  for (const auto& [option, key] : standard) (void)SetOptionValue(option, key == 0 ? 'Q' : 0);
  Edit([&](HWND h) {
    Click(h, CEditAccelerators::kTogglePage);
    Click(h, CEditAccelerators::kStandard);
  }, IDOK);
  for (const auto& [option, key] : standard) EXPECT_EQ(GetOptionValue(option), key) << "option " << option;
}

TEST_F(ShortcutEditorTest, AToggleKeyMovesFromOneOptionToAnother) {
  SetStandardToggleKeys();
  ASSERT_EQ(GetOptionValue(21), 'Z');
  Edit([&](HWND h) {
    Click(h, CEditAccelerators::kTogglePage);
    Select(h, 17);
    Key(h, 'Z', 0);
    Click(h, CEditAccelerators::kAllocate);
  }, IDOK);
  EXPECT_EQ(GetOptionValue(17), 'Z');
  EXPECT_EQ(GetOptionValue(21), 0) << "taken from the zoom mode";
  EXPECT_EQ(GetOptionValue(15), 'K');
}

// The mouse page: the modifier boxes name the slot a function goes to (the
// wheel's or the button's table by the function), the entry lists the
// combinations holding it, a row erases its slot but the plain wheel's; the
// project windows take the tables at once, and the next start reads them
// back.
TEST_F(ShortcutEditorTest, TheMousePagePutsFunctionsInTheSlotsOfTheCheckedModifiers) {
  const ProgramSettings defaults;
  const auto Tables = [] {
    std::vector<int32_t> t(std::begin(Settings().MouseWheelActionTable), std::end(Settings().MouseWheelActionTable));
    t.insert(t.end(), std::begin(Settings().MouseButtonActionTable), std::end(Settings().MouseButtonActionTable));
    return t;
  };
  const std::vector<int32_t> kept = Tables();
  const auto Boxes = [](HWND h, bool ctrl, bool shift, bool alt) {
    for (const auto& [id, on] : {std::pair{CEditAccelerators::kCtrlBox, ctrl}, std::pair{CEditAccelerators::kShiftBox, shift},
                                 std::pair{CEditAccelerators::kAltBox, alt}})
      ::SendDlgItemMessage(h, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  };
  const auto Rows = [](HWND h) {
    std::vector<std::string> rows;
    const int n = static_cast<int>(::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[128] = {};
      ::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      rows.emplace_back(text);
    }
    return rows;
  };
  struct Allocation {
    int function;
    bool ctrl, shift, alt;
    bool button;  // the middle button's table
    int slot;
  } allocations[] = {
      {2, true, true, false, false, 3},    // Zoom on Shift + Ctrl
      {6, false, false, true, false, 4},   // Current track on Alt
      {101, true, false, true, true, 6},   // the scrub key on Ctrl + Alt + middle button
      {7, true, true, true, false, 7},
  };
  std::vector<std::string> zoomRows, scrollRowsAfterErase;
  Edit([&](HWND h) {
    Click(h, CEditAccelerators::kMousePage);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(h, CEditAccelerators::kCtrlBox)));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, CEditAccelerators::kKeyField)));
    for (const Allocation& a : allocations) {
      Select(h, static_cast<unsigned>(a.function));
      Boxes(h, a.ctrl, a.shift, a.alt);
      Click(h, CEditAccelerators::kAllocate);
      const int32_t* table = a.button ? Settings().MouseButtonActionTable : Settings().MouseWheelActionTable;
      EXPECT_EQ(table[a.slot], a.function) << a.function;
      EXPECT_EQ((a.button ? MiddleButtonTable() : WheelActionTable())[a.slot], a.function) << "live in the views";
    }
    Select(h, 2);
    zoomRows = Rows(h);
    // Erasing Shift + Ctrl (the second row) frees that slot only.
    ::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_SETCURSEL, 1, 0);
    Click(h, CEditAccelerators::kErase);
    // The plain wheel keeps its function.
    Select(h, 1);
    ::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_SETCURSEL, 0, 0);
    Click(h, CEditAccelerators::kErase);
    scrollRowsAfterErase = Rows(h);
  }, IDOK);
  EXPECT_EQ(zoomRows, (std::vector<std::string>{"Ctrl + MouseWheel", "Shift + Ctrl + MouseWheel"}));
  EXPECT_EQ(Settings().MouseWheelActionTable[3], 0);
  EXPECT_EQ(Settings().MouseWheelActionTable[2], 2);
  EXPECT_EQ(Settings().MouseWheelActionTable[0], 1);
  EXPECT_EQ(scrollRowsAfterErase, (std::vector<std::string>{"MouseWheel"}));

  // Stored at the exit, read at the next start.
  const std::string ini = ProgramIniPath();
  ASSERT_TRUE(WriteProgramSettings(ini));
  std::copy(std::begin(defaults.MouseWheelActionTable), std::end(defaults.MouseWheelActionTable),
            Settings().MouseWheelActionTable);
  ReadProgramSettings(ini, SettingsMachine{});
  EXPECT_EQ(Settings().MouseWheelActionTable[4], 6);
  EXPECT_EQ(Settings().MouseWheelActionTable[7], 7);
  EXPECT_EQ(Settings().MouseButtonActionTable[6], 101);

  Edit([&](HWND h) {
    Click(h, CEditAccelerators::kMousePage);
    Click(h, CEditAccelerators::kStandard);
  }, IDOK);
  EXPECT_EQ(Tables(), (std::vector<int32_t>{1, 4, 2, 5, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(WheelActionTable()[4], 0);
  std::copy(kept.begin(), kept.begin() + 10, Settings().MouseWheelActionTable);
  std::copy(kept.begin() + 10, kept.end(), Settings().MouseButtonActionTable);
  ApplyMouseActionTables();
}


// The mouse page lists every slot that holds the selected function, the
// last slots (AltGr, Ctrl + AltGr) too, with the combination's name and its
// index as the row's data; the tree's entry names them all after the
// function, two blanks apart; the selection shows the function's
// description and its name after the menu label.
TEST_F(ShortcutEditorTest, TheMousePageListsEverySlotOfAFunctionUpToTheLast) {
  int32_t* wheel = Settings().MouseWheelActionTable;
  int32_t* button = Settings().MouseButtonActionTable;
  const std::vector<int32_t> keptWheel(wheel, wheel + 10), keptButton(button, button + 10);
  const int32_t wheelTable[10] = {1, 2, 3, 4, 5, 6, 7, 1, 2, 7};
  const int32_t buttonTable[10] = {100, 101, 0, 0, 100, 0, 0, 0, 0, 101};
  std::copy(std::begin(wheelTable), std::end(wheelTable), wheel);
  std::copy(std::begin(buttonTable), std::end(buttonTable), button);
  struct Case {
    unsigned function;
    int nameId, descriptionId;
    std::vector<std::pair<std::string, LRESULT>> rows;  // text, combination
  };
  const Case cases[] = {
      {1, 42116, 42127, {{"MouseWheel", 0}, {"Shift + Ctrl + Alt + MouseWheel", 7}}},
      {2, 42117, 42128, {{"Shift + MouseWheel", 1}, {"AltGr + MouseWheel", 8}}},
      {3, 42118, 42129, {{"Ctrl + MouseWheel", 2}}},
      {4, 42119, 42130, {{"Shift + Ctrl + MouseWheel", 3}}},
      {5, 42120, 42131, {{"Alt + MouseWheel", 4}}},
      {6, 42121, 42132, {{"Shift + Alt + MouseWheel", 5}}},
      {7, 42120, 42131, {{"Ctrl + Alt + MouseWheel", 6}, {"Ctrl + AltGr + MouseWheel", 9}}},
      {100, 42122, 42133, {{"MouseMiddleButton", 0}, {"Alt + MouseMiddleButton", 4}}},
      {101, 42123, 42134, {{"Shift + MouseMiddleButton", 1}, {"Ctrl + AltGr + MouseMiddleButton", 9}}},
  };
  const auto field = [](HWND h, int id) {
    char text[512] = {};
    ::GetDlgItemText(h, id, text, sizeof text);
    return std::string(text);
  };
  Edit([&](HWND h) {
    Click(h, CEditAccelerators::kMousePage);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.function);
      // What the last selection wrote must not stay.
      ::SetDlgItemText(h, CEditAccelerators::kDescription, "stale");
      ::SetDlgItemText(h, CEditAccelerators::kPath, "stale");
      Select(h, c.function);
      EXPECT_EQ(field(h, CEditAccelerators::kDescription), ResString(c.descriptionId, ""));
      // The name as the tree's entry shows it, before its padding.
      const std::string entryText = TextOf(h, c.function);
      const std::string name = entryText.substr(0, entryText.find("  "));
      EXPECT_FALSE(name.empty());
      if (const std::string own = ResString(c.nameId, ""); !own.empty()) {
        EXPECT_EQ(name, own + (c.function == 7 ? " 1" : ""));
      }
      EXPECT_EQ(field(h, CEditAccelerators::kPath), ResString(42112, "Menu: ") + name);
      std::vector<std::pair<std::string, LRESULT>> rows;
      const int n = static_cast<int>(::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char text[128] = {};
        ::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        rows.emplace_back(text, ::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      }
      EXPECT_EQ(rows, c.rows);
      std::string all;
      for (const auto& [text, combination] : c.rows) all += (all.empty() ? "" : "  ") + text;
      const std::string entry = TextOf(h, c.function);
      ASSERT_GE(entry.size(), all.size()) << entry;
      EXPECT_EQ(entry.substr(entry.size() - all.size()), all) << entry;
    }
  }, IDCANCEL);
  std::copy(keptWheel.begin(), keptWheel.end(), wheel);
  std::copy(keptButton.begin(), keptButton.end(), button);
  ApplyMouseActionTables();
}

// The toggle-key and mouse pages hold their groups and entries in order,
// each named by its own text; a selected entry shows its own description,
// its name after the menu label and, on the toggle page, the key its
// option holds as the list's one row (none for an option without a key).
TEST_F(ShortcutEditorTest, TheToggleAndMousePagesNameEachGroupAndEntryByItsOwnTexts) {
  SetStandardToggleKeys();
  struct Item {
    unsigned id;  // option or mouse function
    int nameId, descriptionId;
  };
  struct Group {
    int nameId;
    std::vector<Item> items;
  };
  struct Page {
    const char* what;
    int radio;
    std::vector<Group> groups;
  };
  const Page pages[] = {
      {"toggle keys", CEditAccelerators::kTogglePage,
       {{42100, {{15, 42090, 42102}, {16, 42091, 42103}, {22, 42092, 42104}, {78, 42181, 42182}}},
        {42101,
         {{17, 42093, 42105}, {18, 42094, 42106}, {19, 42095, 42107}, {20, 42096, 42108}, {21, 42097, 42109},
          {25, 42098, 42110}}}}},
      {"mouse", CEditAccelerators::kMousePage,
       {{42113,
         {{1, 42116, 42127}, {2, 42117, 42128}, {3, 42118, 42129}, {4, 42119, 42130}, {5, 42120, 42131},
          {6, 42121, 42132}, {7, 42120, 42131}}},
        {42114, {{100, 42122, 42133}, {101, 42123, 42134}}}}},
  };
  const auto field = [](HWND h, int id) {
    char text[512] = {};
    ::GetDlgItemText(h, id, text, sizeof text);
    return std::string(text);
  };
  const auto itemText = [](HWND h, HTREEITEM item) {
    char text[512] = {};
    TVITEM it;
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    ::SendDlgItemMessage(h, CEditAccelerators::kTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    return std::string(text);
  };
  // The name as an entry shows it, before its padding.
  const auto nameOf = [](const std::string& text) { return text.substr(0, text.find("  ")); };
  Edit([&](HWND h) {
    for (const Page& page : pages) {
      SCOPED_TRACE(page.what);
      Click(h, page.radio);
      std::vector<std::string> want, got;
      for (const Group& g : page.groups) {
        want.push_back("group " + ResString(g.nameId, ""));
        for (const Item& i : g.items) {
          want.push_back(std::to_string(i.id) + " " + ResString(i.nameId, "") + (i.id == 7 ? " 1" : ""));
        }
      }
      for (const Row& r : Rows(h)) {
        const std::string text = itemText(h, r.item);
        got.push_back(r.hasRows ? "group " + text : std::to_string(r.data & 0xFFFF) + " " + nameOf(text));
      }
      EXPECT_EQ(got, want);
      for (const Group& g : page.groups) {
        for (const Item& i : g.items) {
          SCOPED_TRACE(i.id);
          ::SetDlgItemText(h, CEditAccelerators::kDescription, "stale");
          Select(h, i.id);
          const std::string name = ResString(i.nameId, "") + (i.id == 7 ? " 1" : "");
          EXPECT_EQ(field(h, CEditAccelerators::kDescription), ResString(i.descriptionId, ""));
          EXPECT_EQ(field(h, CEditAccelerators::kPath), ResString(42112, "") + name);
          if (page.radio != CEditAccelerators::kTogglePage) continue;
          const int key = GetOptionValue(static_cast<int>(i.id));
          const LRESULT rows = ::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETCOUNT, 0, 0);
          ASSERT_EQ(rows, key != 0 ? 1 : 0);
          if (key != 0) {
            EXPECT_EQ(::SendDlgItemMessage(h, CEditAccelerators::kKeys, LB_GETITEMDATA, 0, 0), key);
          }
        }
      }
    }
  }, IDCANCEL);
}

// The editor's controls carry the ids a language's layout of the dialog
// gives them, each of its kind.
TEST_F(ShortcutEditorTest, EveryControlHasTheIdALayoutGivesIt) {
  struct Row {
    std::vector<int> ids;
    const char* kind;
  };
  const Row rows[] = {
      {{4710, 4711, 4712, 4714, 4717}, "radio"},
      {{4713}, "tree"},
      {{144}, "check"},
      {{1250, 1251, 268, 269, 3, 7, 4, 95, 6, 9, 10, 11, 12, 13, 8}, "button"},
      {{4715, 101}, "edit"},
      {{449}, "hot key"},
      {{4733, 4719, 4720, 4721, 4724, 4725, 4726, 4727, 4728}, "check"},
      {{4964}, "static"},
      {{448}, "listbox"},
  };
  const auto kindOf = [](HWND c) -> std::string {
    char name[64] = {};
    ::GetClassName(c, name, sizeof name);
    std::string cls(name);
    for (char& ch : cls) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const LONG type = ::GetWindowLong(c, GWL_STYLE) & BS_TYPEMASK;
    if (cls == "button") {
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return "radio";
      if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || (::GetWindowLong(c, GWL_STYLE) & BS_PUSHLIKE) != 0) {
        return "check";
      }
      return "button";
    }
    if (cls == "systreeview32") return "tree";
    if (cls == "msctls_hotkey32") return "hot key";
    return cls;
  };
  Edit([&](HWND h) {
    for (const Row& row : rows) {
      for (const int id : row.ids) {
        SCOPED_TRACE(id);
        const HWND c = ::GetDlgItem(h, id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(kindOf(c), row.kind);
      }
    }
  }, IDCANCEL);
}

// The marks the tree opens with come from the hidden list: a submenu whose
// every row is hidden is marked, one with a row shown is not;
// the commands the editor does not offer have no rows.
TEST_F(ShortcutEditorTest, TheTreeOpensWithTheHiddenMarksOfTheListAndOnlyTheOfferedCommands) {
  const ui::dlg::MenuResource* menu = ui::dlg::FindMenuResource(ui::dlg::ResourceNumberName(3));
  ASSERT_NE(menu, nullptr);
  // The first submenu, at any depth, that holds only offered commands (not
  // the editor's own, which cannot be hidden), and the one holding Copy.
  const ui::dlg::MenuResourceItem* sub = nullptr;
  const ui::dlg::MenuResourceItem* withCopy = nullptr;
  std::function<void(const ui::dlg::MenuResource&)> look = [&](const ui::dlg::MenuResource& items) {
    for (const auto& e : items) {
      if (!e.popup) continue;
      const bool plain = !e.entries.empty() &&
                         std::all_of(e.entries.begin(), e.entries.end(), [](const ui::dlg::MenuResourceItem& i) {
                           return !i.popup && (i.text.empty() || (IsCommandEditable(i.id) && i.id != 33548 &&
                                                                  i.id != 33678 && i.id != kCmdShortcutEditor));
                         });
      const bool copy = std::any_of(e.entries.begin(), e.entries.end(),
                                    [](const ui::dlg::MenuResourceItem& i) { return !i.popup && i.id == kCopy; });
      if (copy && withCopy == nullptr) withCopy = &e;
      else if (plain && sub == nullptr) sub = &e;
      look(e.entries);
    }
  };
  look(*menu);
  ASSERT_NE(withCopy, nullptr);
  ASSERT_NE(sub, nullptr);
  std::vector<uint32_t> hidden;
  for (const auto& i : sub->entries)
    if (!i.text.empty()) hidden.push_back(i.id);
  ASSERT_FALSE(hidden.empty());
  HiddenMenuCommands() = hidden;
  const auto Label = [](std::string text) {
    text = text.substr(0, text.find('\t'));
    if (const size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
    return text;
  };
  // The data of the first popup row with the label, found depth first.
  const auto PopupData = [](HWND h, const std::string& label) -> std::optional<uint32_t> {
    const HWND tree = ::GetDlgItem(h, CEditAccelerators::kTree);
    std::optional<uint32_t> found;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM first) {
      for (HTREEITEM i = first; i != nullptr && !found;
           i = reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(i)))) {
        char text[512] = {};
        TVITEM it;
        it.mask = TVIF_PARAM | TVIF_TEXT | TVIF_HANDLE;
        it.hItem = i;
        it.pszText = text;
        it.cchTextMax = sizeof text;
        ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        if ((static_cast<uint32_t>(it.lParam) & kEditorPopupBit) != 0 && label == text) {
          found = static_cast<uint32_t>(it.lParam);
          return;
        }
        walk(reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(i))));
      }
    };
    walk(reinterpret_cast<HTREEITEM>(::SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
    return found;
  };
  // Commands of the menu the editor does not offer (removed ones).
  std::vector<uint32_t> notOffered;
  std::function<void(const ui::dlg::MenuResource&)> collect = [&](const ui::dlg::MenuResource& items) {
    for (const auto& i : items) {
      if (i.popup) collect(i.entries);
      else if (!i.text.empty() && i.id < 0x10000 && IsCommandRemoved(i.id)) notOffered.push_back(i.id);
    }
  };
  collect(*menu);
  Edit([&](HWND h) {
    for (uint32_t id : hidden) EXPECT_NE(DataOf(h, id) & kEditorHiddenBit, 0u) << id;
    const std::optional<uint32_t> subData = PopupData(h, Label(sub->text));
    ASSERT_TRUE(subData.has_value()) << sub->text;
    EXPECT_NE(*subData & kEditorHiddenBit, 0u) << "every row of " << sub->text << " is hidden";
    const std::optional<uint32_t> copyData = PopupData(h, Label(withCopy->text));
    ASSERT_TRUE(copyData.has_value()) << withCopy->text;
    EXPECT_EQ(*copyData & kEditorHiddenBit, 0u) << withCopy->text << " has rows shown";
    EXPECT_EQ(DataOf(h, kCopy) & kEditorHiddenBit, 0u);
    for (uint32_t id : notOffered) EXPECT_EQ(Entry(h, id), nullptr) << id;
  }, IDCANCEL);
}

// The expand button's "+" expands every row and turns into "-", which
// collapses them again; collapse all and toggle all act on every row; a
// page switch fills the tree anew and resets the button.
TEST_F(ShortcutEditorTest, TheExpandButtonsActOnEveryRowAndAPageSwitchResetsThePlus) {
  enum Expect { kNoRow, kEveryRow, kAllButTheFirst, kEveryToggleRow };
  const struct Step {
    int click;  // 0: expand the first row by hand
    Expect rows;
    const char* text;
    bool checked;
  } steps[] = {
      {CEditAccelerators::kExpandAll, kEveryRow, "-", true},
      {CEditAccelerators::kExpandAll, kNoRow, "+", false},
      {0, kNoRow, "+", false},  // (the first row alone: checked below)
      {CEditAccelerators::kToggleAll, kAllButTheFirst, "+", false},
      {CEditAccelerators::kExpandAll, kEveryRow, "-", true},
      {CEditAccelerators::kCollapseAll, kNoRow, "-", true},
      {CEditAccelerators::kTogglePage, kEveryToggleRow, "+", false},
      {CEditAccelerators::kKeyboardPage, kNoRow, "+", false},
  };
  Edit([&](HWND h) {
    const std::vector<Row> opened = Rows(h);
    ASSERT_GT(std::count_if(opened.begin(), opened.end(), [](const Row& r) { return r.hasRows; }), 3);
    for (const Row& r : opened) EXPECT_FALSE(r.expanded) << "the keyboard page opens collapsed";
    for (const Step& step : steps) {
      SCOPED_TRACE(step.click);
      if (step.click != 0) {
        Click(h, step.click);
      } else {
        ::SendDlgItemMessage(h, CEditAccelerators::kTree, TVM_EXPAND, TVE_EXPAND,
                             reinterpret_cast<LPARAM>(Rows(h).front().item));
      }
      const std::vector<Row> rows = Rows(h);
      for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].hasRows) continue;
        const bool first = i == 0;
        const bool want = step.rows == kEveryRow || step.rows == kEveryToggleRow ||
                          (step.rows == kAllButTheFirst && !first) || (step.click == 0 && first);
        EXPECT_EQ(rows[i].expanded, want) << i;
      }
      char text[8] = {};
      ::GetDlgItemText(h, CEditAccelerators::kExpandAll, text, sizeof text);
      EXPECT_STREQ(text, step.text);
      EXPECT_EQ(::SendDlgItemMessage(h, CEditAccelerators::kExpandAll, BM_GETCHECK, 0, 0) == BST_CHECKED, step.checked);
    }
  }, IDCANCEL);
}

// With "only items with shortcuts" the keyboard page lists the submenus and
// the commands that have a key, and nothing else; unchecked, all again.
TEST_F(ShortcutEditorTest, OnlyItemsWithShortcutsLeavesOutTheCommandsWithoutKeys) {
  unsigned withoutKeys = 0;
  Edit([&](HWND h) {
    const std::vector<Row> all = Rows(h);
    for (const Row& r : all)
      if ((r.data & kEditorPopupBit) == 0 && EntriesOf(r.data & 0xFFFF).empty()) withoutKeys = r.data & 0xFFFF;
    ASSERT_NE(withoutKeys, 0u);
    ::SendDlgItemMessage(h, CEditAccelerators::kOnlyWithShortcuts, BM_SETCHECK, BST_CHECKED, 0);
    Click(h, CEditAccelerators::kOnlyWithShortcuts);
    const std::vector<Row> keyed = Rows(h);
    EXPECT_LT(keyed.size(), all.size());
    for (const Row& r : keyed) {
      if ((r.data & kEditorPopupBit) == 0) {
        EXPECT_FALSE(EntriesOf(r.data & 0xFFFF).empty()) << (r.data & 0xFFFF);
      }
    }
    EXPECT_NE(Entry(h, kCopy), nullptr);
    EXPECT_EQ(Entry(h, withoutKeys), nullptr);
    EXPECT_EQ(std::count_if(keyed.begin(), keyed.end(), [](const Row& r) { return (r.data & kEditorPopupBit) != 0; }),
              std::count_if(all.begin(), all.end(), [](const Row& r) { return (r.data & kEditorPopupBit) != 0; }))
        << "every submenu stays";
    ::SendDlgItemMessage(h, CEditAccelerators::kOnlyWithShortcuts, BM_SETCHECK, BST_UNCHECKED, 0);
    Click(h, CEditAccelerators::kOnlyWithShortcuts);
    EXPECT_EQ(Rows(h).size(), all.size());
  }, IDCANCEL);
}

// A command the filtered tree leaves out keeps its hidden mark: the list
// is rebuilt from the rows the tree shows, and a row not shown says
// nothing about its command.
TEST_F(ShortcutEditorTest, HiddenCommandsTheFilteredTreeLeavesOutStayHidden) {
  unsigned withoutKeys = 0;
  Edit([&](HWND h) {
    for (const Row& r : Rows(h))
      if ((r.data & kEditorPopupBit) == 0 && EntriesOf(r.data & 0xFFFF).empty() && (r.data & 0xFFFF) != kCmdShortcutEditor)
        withoutKeys = r.data & 0xFFFF;
  }, IDCANCEL);
  ASSERT_NE(withoutKeys, 0u);
  const struct {
    const char* what;
    std::vector<uint32_t> before;
    unsigned select;  // 0: no change in the tree
    int button;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"OK at once", {withoutKeys}, 0, 0, {withoutKeys}},
      {"a shown command hidden", {withoutKeys}, kCopy, CEditAccelerators::kHide, {kCopy, withoutKeys}},
      {"a hidden command shown", {kCopy, withoutKeys}, kCopy, CEditAccelerators::kShow, {withoutKeys}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HiddenMenuCommands() = c.before;
    Edit([&](HWND h) {
      ::SendDlgItemMessage(h, CEditAccelerators::kOnlyWithShortcuts, BM_SETCHECK, BST_CHECKED, 0);
      Click(h, CEditAccelerators::kOnlyWithShortcuts);
      ASSERT_EQ(Entry(h, withoutKeys), nullptr) << "left out of the filtered tree";
      if (c.select != 0) {
        Select(h, c.select);
        Click(h, c.button);
      }
    }, IDOK);
    std::vector<uint32_t> hidden = HiddenMenuCommands();
    std::sort(hidden.begin(), hidden.end());
    std::vector<uint32_t> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hidden, expected);
    EXPECT_FALSE(IsCommandVisible(withoutKeys));
  }
}

// A combination typed into the key field is the field's: the main window,
// whose table holds it, hears no command while the editor is open.
TEST_F(ShortcutEditorTest, KeysTypedIntoTheKeyFieldRunNoCommand) {
  ACCEL ctrlO;
  ctrlO.fVirt = FVIRTKEY | FNOINVERT | FCONTROL;
  ctrlO.key = 'O';
  ASSERT_NE(FindCommandForShortcut(ctrlO), 0u) << "Ctrl+O opens a project";
  InstallShortcutTable(frame_);
  Edit([&](HWND h) {
    ui::testing::MessageSpy spy(frame_->m_hWnd);
    ::SetFocus(::GetDlgItem(h, CEditAccelerators::kKeyField));
    ui::testing::Key('O', ui::testing::kCtrl);
    ui::testing::Pump();
    EXPECT_EQ(spy.Count(WM_COMMAND), 0);
    EXPECT_EQ(::SendDlgItemMessage(h, CEditAccelerators::kKeyField, HKM_GETHOTKEY, 0, 0), 'O' | (HOTKEYF_CONTROL << 8));
  }, IDCANCEL);
}

// Saving writes the table in force into a ".ssc" file (the name's extension
// made so); loading takes a whole file into the table, the frame and the
// program ini, and any file that is not a whole shortcut file is refused
// with its reason while the table and the program ini stay as they were.
TEST_F(ShortcutEditorTest, AShortcutFileIsSavedAndLoadedAndABadOneChangesNothing) {
  ShortcutTable() = DefaultShortcutTable();
  ASSERT_TRUE(WriteShortcutTable(ShortcutTable()));
  const std::string dir = home_->path() + "/files";
  std::filesystem::create_directories(dir);
  const struct Case {
    const char* name;
    std::string bytes;  // empty: no file at all
    const char* fault;  // null: taken
    std::vector<std::tuple<int, int, int>> table;
  } cases[] = {
      {"no-section", "[Other]\r\nAccelNumbers=1\r\nAcc000=b 43 e122\r\n", "no list of keyboard shortcuts", {}},
      {"no-count", "[Accelerators]\r\nAcc000=b 43 e122\r\n", "no list of keyboard shortcuts", {}},
      {"empty", "[Accelerators]\r\nAccelNumbers=0\r\n", "is empty", {}},
      {"too-many", "[Accelerators]\r\nAccelNumbers=5000\r\nAcc000=b 43 e122\r\n", "more than there can be", {}},
      {"damaged", "[Accelerators]\r\nAccelNumbers=2\r\nAcc000=b 43 e122\r\nAcc001=zz\r\n", "shortcut 2 of 2", {}},
      {"missing", "[Accelerators]\r\nAccelNumbers=3\r\nAcc000=b 43 e122\r\nAcc001=3 2e 8064\r\n", "shortcut 3 of 3", {}},
      {"wide-key", "[Accelerators]\r\nAccelNumbers=1\r\nAcc000=b 10043 e122\r\n", "shortcut 1 of 1", {}},
      {"no-command", "[Accelerators]\r\nAccelNumbers=1\r\nAcc000=b 43 0\r\n", "shortcut 1 of 1", {}},
      {"four-numbers", "[Accelerators]\r\nAccelNumbers=1\r\nAcc000=b 43 e122 7\r\n", "shortcut 1 of 1", {}},
      {"binary", std::string("\x7f" "ELF\x02\x01\x00\x00", 8), "", {}},
      {"absent", "", "", {}},
      // Taken: Ctrl+C for Cut; a version 9001 file keeps 63423, an older
      // one (no "Version") has it moved to 42023.
      {"new", "[Accelerators]\r\nAccelNumbers=2\r\nVersion=9001\r\nAcc000=b 43 e123\r\nAcc001=f 51 f7bf\r\n", nullptr,
       {{0x0B, 0x43, 0xE123}, {0x0F, 0x51, 63423}}},
      {"old", "[Accelerators]\r\nAccelNumbers=2\r\nAcc000=b 43 e123\r\nAcc001=f 51 f7bf\r\n", nullptr,
       {{0x0B, 0x43, 0xE123}, {0x0F, 0x51, 42023}}},
  };
  std::string saved;
  Edit([&](HWND h) {
    files_ = {dir + "/mine.txt"};
    Click(h, CEditAccelerators::kSaveShortcuts);
    saved = Read(dir + "/mine.ssc");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = dir + "/" + c.name + ".ssc";
      if (!c.bytes.empty()) Write(path, c.bytes);
      const auto before = Entries(ShortcutTable());
      asked_.clear();
      files_ = {path};
      Click(h, CEditAccelerators::kLoadShortcuts);
      if (c.fault == nullptr) {
        EXPECT_TRUE(asked_.empty()) << asked_.front();
        EXPECT_EQ(Entries(ShortcutTable()), c.table);
        EXPECT_EQ(StoredEntries(), c.table) << "stored in the program ini";
        EXPECT_NE(TextOf(h, kCut).find("Ctrl+C"), std::string::npos) << TextOf(h, kCut);
      } else {
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_NE(asked_[0].find(path), std::string::npos) << asked_[0];
        EXPECT_NE(asked_[0].find(c.fault), std::string::npos) << asked_[0];
        EXPECT_NE(asked_[0].find("Nothing was changed."), std::string::npos) << asked_[0];
        EXPECT_EQ(Entries(ShortcutTable()), before);
        EXPECT_EQ(StoredEntries(), before);
      }
    }
    // A cancelled file dialog changes nothing and asks nothing more.
    asked_.clear();
    const auto before = Entries(ShortcutTable());
    Click(h, CEditAccelerators::kLoadShortcuts);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(Entries(ShortcutTable()), before);
  }, IDOK);
  ASSERT_FALSE(fileAsked_.empty());
  EXPECT_EQ(fileAsked_[0].kind, ui::DialogQuestion::Kind::kFileSave);
  EXPECT_EQ(fileAsked_[1].kind, ui::DialogQuestion::Kind::kFileOpen);
  for (const ui::DialogQuestion& q : fileAsked_) {
    EXPECT_EQ(q.text, "Name for Shortcut-file...");
    EXPECT_EQ(q.filter, "Shortcut-files (*.ssc)|*.ssc|All Files (*.*)|*.*||");
    EXPECT_EQ(q.initialName, "*.ssc");
  }
  EXPECT_EQ(saved.rfind("[Accelerators]\r\nAccelNumbers=96\r\nVersion=9001\r\nAcc000=2 2b 8004\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("\r\nAcc020=b 43 e122\r\n"), std::string::npos) << "Ctrl+C of Copy";
  EXPECT_NE(saved.find("\r\nAcc095=2 f6 83de\r\n"), std::string::npos) << "the last entry";
}

// The hidden list goes into a ".men" file as the tree last rebuilt it, and
// a loaded one marks the tree; a file that is not a whole menu
// configuration is refused with its reason and the list stays.
TEST_F(ShortcutEditorTest, AMenuConfigurationIsSavedAndLoadedAndABadOneChangesNothing) {
  const std::string dir = home_->path() + "/menus";
  std::filesystem::create_directories(dir);
  std::string full = "[MenuConfig]\r\nMenuConfigEntries=4096\r\n";
  std::vector<uint32_t> fullIds;
  for (uint32_t i = 0; i < 4096; ++i) {
    full += "L" + std::to_string(i) + "=" + std::to_string(i + 1) + "\r\n";
    fullIds.push_back(i + 1);
  }
  // A file of a megabyte, padded after its entries, and one byte more.
  const auto padded = [](size_t size) {
    std::string bytes = "[MenuConfig]\r\nMenuConfigEntries=1\r\nL0=57635\r\nPad=";
    bytes.append(size - bytes.size() - 2, 'x');
    return bytes + "\r\n";
  };
  const struct Case {
    const char* name;
    std::string bytes;
    const char* fault;
    std::vector<uint32_t> hidden;
  } cases[] = {
      {"a-megabyte", padded(1 << 20), nullptr, {kCut}},
      {"a-byte-more", padded((1 << 20) + 1), "is too large", {}},
      {"no-section", "[MenuConfigs]\r\nMenuConfigEntries=1\r\nL0=57635\r\n", "no menu configuration", {}},
      {"too-many", "[MenuConfig]\r\nMenuConfigEntries=5000\r\nL0=57635\r\n", "more than the menus hold", {}},
      {"letters", "[MenuConfig]\r\nMenuConfigEntries=2\r\nL0=57635\r\nL1=abc\r\n", "entry 2 of 2", {}},
      {"missing", "[MenuConfig]\r\nMenuConfigEntries=2\r\nL0=57635\r\n", "entry 2 of 2", {}},
      {"too-large", "[MenuConfig]\r\nMenuConfigEntries=1\r\nL0=70000\r\n", "entry 1 of 1", {}},
      {"negative", "[MenuConfig]\r\nMenuConfigEntries=1\r\nL0=-5\r\n", "entry 1 of 1", {}},
      // Each end of the ids and of the count, and one past it.
      {"zero", "[MenuConfig]\r\nMenuConfigEntries=1\r\nL0=0\r\n", "entry 1 of 1", {}},
      {"one-past-last", "[MenuConfig]\r\nMenuConfigEntries=1\r\nL0=65536\r\n", "entry 1 of 1", {}},
      {"six-digits", "[MenuConfig]\r\nMenuConfigEntries=1\r\nL0=057635\r\n", "entry 1 of 1", {}},
      {"one-too-many", "[MenuConfig]\r\nMenuConfigEntries=4097\r\nL0=57635\r\n", "more than the menus hold", {}},
      {"first-and-last", "[MenuConfig]\r\nMenuConfigEntries=2\r\nL0=1\r\nL1=65535\r\n", nullptr, {1, 65535}},
      {"as-many-as-the-menus-hold", full, nullptr, fullIds},
      {"absent", "", "", {}},
      {"two", "[MenuConfig]\r\nMenuConfigEntries=2\r\nL0=57635\r\nL1=32903\r\n", nullptr, {kCut, kCmdRecord}},
      {"none", "[MenuConfig]\r\nMenuConfigEntries=0\r\n", nullptr, {}},
  };
  std::string saved;
  Edit([&](HWND h) {
    Select(h, kCopy);
    Click(h, CEditAccelerators::kHide);
    files_ = {dir + "/mine"};
    Click(h, CEditAccelerators::kSaveMenu);
    saved = Read(dir + "/mine.men");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string path = dir + "/" + c.name + ".men";
      if (!c.bytes.empty()) Write(path, c.bytes);
      const std::vector<uint32_t> before = HiddenMenuCommands();
      const uint32_t copyMark = DataOf(h, kCopy) & kEditorHiddenBit;
      asked_.clear();
      files_ = {path};
      Click(h, CEditAccelerators::kLoadMenu);
      if (c.fault == nullptr) {
        EXPECT_TRUE(asked_.empty()) << asked_.front();
        EXPECT_EQ(HiddenMenuCommands(), c.hidden);
        for (unsigned id : {kCopy, kCut, kCmdRecord}) {
          const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), id) != c.hidden.end();
          EXPECT_EQ((DataOf(h, id) & kEditorHiddenBit) != 0, hidden) << id;
        }
      } else {
        ASSERT_EQ(asked_.size(), 1u);
        EXPECT_NE(asked_[0].find(path), std::string::npos) << asked_[0];
        EXPECT_NE(asked_[0].find(c.fault), std::string::npos) << asked_[0];
        EXPECT_EQ(HiddenMenuCommands(), before);
        EXPECT_EQ(DataOf(h, kCopy) & kEditorHiddenBit, copyMark);
      }
    }
  }, IDOK);
  EXPECT_EQ(saved, "[MenuConfig]\r\nMenuConfigEntries=1\r\nL0=57634\r\n");
  for (const ui::DialogQuestion& q : fileAsked_) {
    EXPECT_EQ(q.text, "Menu Configuration File");
    EXPECT_EQ(q.filter, "Menu config files (*.men)|*.men|All Files (*.*)|*.*||");
    EXPECT_EQ(q.initialName, "*.men");
  }
}

// Button 8 and command 42176 show the list of allocated shortcuts; commands
// 42171-42175 write their lists into the data folder and hand them to the
// desktop to open.
TEST_F(ShortcutEditorTest, TheListButtonAndTheListCommandsShowAndWriteTheShortcutLists) {
  std::vector<std::string> opened;
  ui::win::SetDesktopLauncher([&](const std::vector<std::string>& argv) {
    opened.push_back(argv.back());
    return 0u;
  });
  const struct Export {
    int command;
    const char* file;
    std::string start;
    std::string copyLine;  // how the line of Copy begins
  } exports[] = {
      {kCmdShortcutListBlanks, "ShortcutList.txt", "*********************************************************\r\n*\t\tMenu Shortcuts\r\n", "\tCopy   "},
      {kCmdShortcutListDots, "ShortcutList.txt", "*********************************************************\r\n", "\tCopy..."},
      {kCmdShortcutListLines, "ShortcutList.txt", "*********************************************************\r\n", "\tCopy___"},
      {kCmdShortcutTableCsv, "OnlyShortcutList_CSV.txt", "Menu item;Modifier Ctrl;Modifier Alt;Modifier Shift;Key;Description\r\n\r\n", "Copy;Ctrl+;;;C;"},
      {kCmdShortcutMenuCsv, "ShortcutList.csv", "Menu item;;;;;Shortcut\r\n\r\n", ";Copy;;;;C\r\n;;;;;Ctrl+C\r\n"},
  };
  std::vector<std::string> listed;
  Edit([&](HWND h) {
    for (const Export& e : exports) {
      SCOPED_TRACE(e.command);
      const std::string path = platform::DataFolder() + "/" + e.file;
      std::filesystem::remove(path);
      opened.clear();
      Click(h, e.command);
      const std::string text = Read(path);
      EXPECT_EQ(text.rfind(e.start, 0), 0u) << text.substr(0, 200);
      EXPECT_NE(text.find("\n" + e.copyLine), std::string::npos) << text.substr(0, 600);
      EXPECT_EQ(opened, std::vector<std::string>{path});
    }
    Click(h, CEditAccelerators::kShortcutList);
    Click(h, kCmdShortcutListDialog);
  }, IDOK, [&](HWND list) {
    char text[65536] = {};
    ::GetDlgItemText(list, kAccelListEdit, text, sizeof text);
    listed.emplace_back(text);
    ::PostMessage(list, WM_COMMAND, IDOK, 0);
  }, 3);
  ui::win::SetDesktopLauncher({});
  ASSERT_EQ(listed.size(), 2u);
  for (const std::string& text : listed) {
    // Copy's first key after its padded label and a tab, the others on
    // lines of their own after 90 blanks.
    EXPECT_NE(text.find("\tCopy "), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find(" \tC\r\n" + std::string(90, ' ') + "Ctrl+C\r\n"), std::string::npos) << text.substr(0, 800);
  }
}

// The key field takes the keys a hot-key field would pass on (moving on,
// confirming, erasing, help) with the modifiers held; Escape and Space
// clear it; Control alone is a toggle key, on the toggle keys page only.
TEST_F(ShortcutEditorTest, TheKeyFieldTakesTheKeysAFieldWouldPassOn) {
  const struct Case {
    int page;
    int vk;
    int mods;
    LRESULT field;  // key | modifiers << 8 afterwards ('Q' before)
  } cases[] = {
      {CEditAccelerators::kKeyboardPage, VK_BACK, ui::testing::kCtrl, VK_BACK | HOTKEYF_CONTROL << 8},
      {CEditAccelerators::kKeyboardPage, VK_TAB, ui::testing::kNone, VK_TAB},
      {CEditAccelerators::kKeyboardPage, VK_RETURN, ui::testing::kShift, VK_RETURN | HOTKEYF_SHIFT << 8},
      {CEditAccelerators::kKeyboardPage, VK_DELETE, ui::testing::kNone, VK_DELETE},
      // The keypad's "/" comes as the slash key with the keypad's mark.
      {CEditAccelerators::kKeyboardPage, VK_OEM_2, ui::testing::kKeypad, VK_DIVIDE},
      {CEditAccelerators::kKeyboardPage, VK_F1, ui::testing::kCtrl | ui::testing::kShift,
       VK_F1 | (HOTKEYF_CONTROL | HOTKEYF_SHIFT) << 8},
      {CEditAccelerators::kKeyboardPage, 'X', ui::testing::kAlt, 'X' | HOTKEYF_ALT << 8},
      {CEditAccelerators::kKeyboardPage, 'Z', ui::testing::kCtrl, 'Z' | HOTKEYF_CONTROL << 8},
      {CEditAccelerators::kKeyboardPage, VK_ESCAPE, ui::testing::kNone, 0},
      {CEditAccelerators::kKeyboardPage, VK_SPACE, ui::testing::kNone, 0},
      {CEditAccelerators::kKeyboardPage, VK_CONTROL, ui::testing::kNone, 'Q'},
      {CEditAccelerators::kTogglePage, VK_CONTROL, ui::testing::kNone, VK_CONTROL},
  };
  // A combination typed into the field is no command of the main window.
  ui::testing::MessageSpy frame(frame_->m_hWnd);
  Edit([&](HWND h) {
    const HWND field = ::GetDlgItem(h, CEditAccelerators::kKeyField);
    const int commands = frame.Count(WM_COMMAND);  // the one that opened the editor
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.vk));
      Click(h, c.page);
      ::SendMessage(field, HKM_SETHOTKEY, 'Q', 0);
      ::SetFocus(field);
      ui::testing::KeyDown(c.vk, c.mods);
      ui::testing::KeyUp(c.vk, c.mods);
      ui::testing::Pump();
      EXPECT_EQ(::SendMessage(field, HKM_GETHOTKEY, 0, 0), c.field);
      EXPECT_TRUE(::IsWindowVisible(h)) << "the key did not end the dialog";
    }
    EXPECT_EQ(frame.Count(WM_COMMAND), commands);
  }, IDCANCEL);
}

// Hidden commands' rows are drawn in grey on the keyboard page; shown ones
// in the window text colour.
TEST_F(ShortcutEditorTest, HiddenRowsAreDrawnInGrey) {
  Edit([&](HWND h) {
    const HWND tree = ::GetDlgItem(h, CEditAccelerators::kTree);
    const HTREEITEM edit = reinterpret_cast<HTREEITEM>(
        ::SendMessage(tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(Entry(h, kCopy))));
    ::SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(edit));
    Select(h, kCopy);
    Click(h, CEditAccelerators::kHide);
    // The selection moves to the submenu's row, so neither row is drawn
    // selected.
    ::SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(edit));
    ui::testing::Pump();
    const QImage shot = ui::testing::Snapshot(tree);
    ui::testing::SaveSnapshot(shot, "shortcut-editor-hidden-rows");
    const auto RowBox = [&](unsigned id) {
      RECT r{};
      const HTREEITEM item = Entry(h, id);
      std::memcpy(static_cast<void*>(&r), &item, sizeof item);
      EXPECT_TRUE(::SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
      return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    EXPECT_FALSE(ui::testing::InkBox(shot, RowBox(kCopy), kHiddenEntryColour).isEmpty()) << "Copy is hidden";
    EXPECT_TRUE(ui::testing::InkBox(shot, RowBox(kCut), kHiddenEntryColour).isEmpty()) << "Cut is shown";
    EXPECT_FALSE(ui::testing::InkBox(shot, RowBox(kCut), ::GetSysColor(COLOR_WINDOWTEXT)).isEmpty());
  }, IDCANCEL);
}

// The keys of every row start in one column as drawn: the padding is
// measured in the font the rows are drawn with, so labels of different
// widths are made up to the same drawn width.
TEST_F(ShortcutEditorTest, TheKeysOfTheRowsStartInOneColumn) {
  Edit([&](HWND h) {
    const HWND tree = ::GetDlgItem(h, CEditAccelerators::kTree);
    const HDC dc = ::GetDC(tree);
    ASSERT_NE(dc, nullptr);
    const HFONT font = reinterpret_cast<HFONT>(::SendMessage(tree, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
    const auto Width = [&](const std::string& s) {
      SIZE z{};
      (void)::GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &z);
      return static_cast<int>(z.cx);
    };
    const int blank = Width(" ");
    std::vector<int> starts;
    // Every row that shows keys, whatever the width of its label.
    for (const Row& row : Rows(h)) {
      char buffer[512] = {};
      TVITEM it;
      it.mask = TVIF_TEXT | TVIF_HANDLE;
      it.hItem = row.item;
      it.pszText = buffer;
      it.cchTextMax = sizeof buffer;
      ::SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
      const std::string text = buffer;
      const size_t gap = text.find("   ");
      if (gap == std::string::npos) continue;
      const size_t keys = text.find_first_not_of(' ', gap);
      ASSERT_NE(keys, std::string::npos) << text;
      starts.push_back(Width(text.substr(0, keys)));
    }
    ASSERT_GE(starts.size(), 2u);
    (void)::SelectObject(dc, old);
    ::ReleaseDC(tree, dc);
    const auto [lo, hi] = std::minmax_element(starts.begin(), starts.end());
    EXPECT_LE(*hi - *lo, blank) << "keys start between " << *lo << " and " << *hi;
  }, IDCANCEL);
}

// The editor opens without the MIDI page (the later radios move up into
// its place) and its options page names its five options.
TEST_F(ShortcutEditorTest, TheMidiPageIsHiddenAndTheOptionsPageNamesItsOptions) {
  const struct Box {
    int option;
    const char* text;
  } boxes[] = {
      {5, "A double click in a track does not zoom"},
      {60, "Ctrl+Space does not play the selected object"},
      {71, "The zoom mode's toggle key acts without Shift"},
      {1, "Moving the mouse up or down in the ruler does not zoom"},
      {63, "Shift alone makes a click in the mixer exclusive (as in older versions)"},
  };
  std::vector<int> kept;
  for (const Box& b : boxes) kept.push_back(GetOptionValue(b.option));
  Edit([&](HWND h) {
    const auto Left = [h](int id) {
      RECT r{};
      ::GetWindowRect(::GetDlgItem(h, id), &r);
      POINT p{r.left, r.top};
      ::ScreenToClient(h, &p);
      return p;
    };
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, CEditAccelerators::kMidiPage)));
    EXPECT_EQ(Left(CEditAccelerators::kTogglePage).x, Left(CEditAccelerators::kMidiPage).x);
    RECT places{168, 6, 230, 6};
    ::MapDialogRect(h, &places);
    EXPECT_EQ(Left(CEditAccelerators::kMousePage).x, places.left);
    EXPECT_EQ(Left(CEditAccelerators::kOptionsPage).x, places.right);
    EXPECT_EQ(Left(CEditAccelerators::kOptionsPage).y, Left(CEditAccelerators::kKeyboardPage).y);

    for (size_t i = 0; i < std::size(boxes); ++i) (void)SetOptionValue(boxes[i].option, i % 2 == 0 ? 1 : 0);
    Click(h, CEditAccelerators::kOptionsPage);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h, CEditAccelerators::kTree)));
    for (size_t i = 0; i < std::size(boxes); ++i) {
      const HWND box = ::GetDlgItem(h, CEditAccelerators::kFirstOption + static_cast<int>(i));
      char text[128] = {};
      ::GetWindowText(box, text, sizeof text);
      EXPECT_STREQ(text, boxes[i].text);
      EXPECT_TRUE(::IsWindowVisible(box));
      EXPECT_EQ(::SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED, i % 2 == 0) << boxes[i].option;
      ::SendMessage(box, BM_SETCHECK, i % 2 == 0 ? BST_UNCHECKED : BST_CHECKED, 0);
      Click(h, CEditAccelerators::kFirstOption + static_cast<int>(i));
      EXPECT_EQ(GetOptionValue(boxes[i].option), i % 2 == 0 ? 0 : 1) << "written at once";
    }
  }, IDCANCEL);
  for (size_t i = 0; i < std::size(boxes); ++i) (void)SetOptionValue(boxes[i].option, kept[i]);
}

// The editor in the program's colours, as drawn: the menu path on the label
// colours, the fields on the edit colour, the list of keys as the class
// library draws it, the rest on the dialog's grey.
TEST_F(ShortcutEditorTest, TheControlsAreDrawnInTheProgramsColours) {
  const DialogColours& c = GetDialogColours();
  Edit([&](HWND h) {
    Select(h, kCopy);
    ui::testing::Pump();
    const QImage shot = ui::testing::Snapshot(h);
    ui::testing::SaveSnapshot(shot, "shortcut-editor-colours");
    RECT frame{};
    ::GetWindowRect(h, &frame);
    // A pixel a little inside a control (negative: from its right or
    // bottom edge), or at a client point of the dialog itself.
    const auto PixelOf = [&](int id, POINT at) {
      if (id != 0) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(h, id), &r);
        at = POINT{at.x >= 0 ? r.left + at.x : r.right + at.x, at.y >= 0 ? r.top + at.y : r.bottom + at.y};
      } else {
        ::ClientToScreen(h, &at);
      }
      return ui::testing::PixelAt(shot, at.x - frame.left, at.y - frame.top);
    };
    const struct {
      const char* what;
      int id;
      POINT at;
      COLORREF colour;
    } cases[] = {
        {"dialog face", 0, {3, 3}, c.background},
        {"menu path label", CEditAccelerators::kPath, {1, 1}, c.captionBackground},
        {"search field", CEditAccelerators::kSearchText, {3, 3}, c.editBackground},
        {"description field", CEditAccelerators::kDescription, {3, 3}, c.editBackground},
        {"check box", CEditAccelerators::kOnlyWithShortcuts, {-2, 1}, c.background},
        {"radio button", CEditAccelerators::kTogglePage, {-2, 1}, c.background},
        {"list of keys below its rows", CEditAccelerators::kKeys, {3, -4}, ::GetSysColor(COLOR_WINDOW)},
    };
    for (const auto& k : cases) EXPECT_EQ(PixelOf(k.id, k.at), k.colour) << k.what;
    // The path of the selected command is written in the label's text colour.
    RECT path{};
    ::GetWindowRect(::GetDlgItem(h, CEditAccelerators::kPath), &path);
    const QRect box(path.left - frame.left, path.top - frame.top, path.right - path.left, path.bottom - path.top);
    EXPECT_FALSE(ui::testing::InkBox(shot, box, c.captionText).isEmpty());
    EXPECT_TRUE(ui::testing::InkBox(shot, box, ::GetSysColor(COLOR_WINDOWTEXT)).isEmpty());
  }, IDCANCEL);
}

// A layout (here a language module's) that holds the labels 865 and 872 and
// the control 1007 gets them drawn on the label colours.
TEST_F(ShortcutEditorTest, TheLabelsALayoutMayHoldAreDrawnOnTheLabelColours) {
  using E = CEditAccelerators;
  { E registers; }  // the program's template
  const ui::dlg::DialogTemplate* own = ui::dlg::ProgramModule().FindDialog(kShortcutEditorDialog);
  ASSERT_NE(own, nullptr);
  ui::dlg::DialogTemplate layout = *own;
  layout.items.push_back({"Static", E::kLabel865, "Commands", 8, 262, 80, 10, SS_LEFT | WS_VISIBLE});
  layout.items.push_back({"Static", E::kLabel872, "Keys", 100, 262, 80, 10, SS_LEFT | WS_VISIBLE});
  layout.items.push_back({"Static", E::kControl1007, "", 200, 262, 40, 10, SS_LEFT | WS_VISIBLE});
  ui::dlg::ResourceModule language("shortcut-editor-layout");
  language.AddDialog(kShortcutEditorDialog, layout);
  ui::dlg::SetResourceModule(language.handle());
  const DialogColours& c = GetDialogColours();
  Edit([&](HWND h) {
    ui::testing::Pump();
    const QImage shot = ui::testing::Snapshot(h);
    RECT frame{};
    ::GetWindowRect(h, &frame);
    for (int id : {E::kLabel865, E::kLabel872, E::kControl1007}) {
      SCOPED_TRACE(id);
      RECT r{};
      ASSERT_TRUE(::GetWindowRect(::GetDlgItem(h, id), &r));
      EXPECT_EQ(ui::testing::PixelAt(shot, r.right - 2 - frame.left, r.top + 1 - frame.top), c.captionBackground);
    }
    RECT label{};
    ::GetWindowRect(::GetDlgItem(h, E::kLabel865), &label);
    const QRect box(label.left - frame.left, label.top - frame.top, label.right - label.left, label.bottom - label.top);
    EXPECT_FALSE(ui::testing::InkBox(shot, box, c.captionText).isEmpty()) << "the label's text colour";
  }, IDCANCEL);
  ui::dlg::SetResourceModule(nullptr);
}

// The search, load and save buttons show their pictures beside their
// captions; on a page where they are disabled the pictures lose their
// colours.
TEST_F(ShortcutEditorTest, TheSearchLoadAndSaveButtonsShowTheirPictures) {
  using E = CEditAccelerators;
  const QRgb lens = qRgb(170, 210, 240), folder = qRgb(240, 200, 80), diskette = qRgb(40, 70, 160);
  const struct {
    int button;
    UINT icon;
    QRgb colour;
    bool onTogglePage;  // still enabled there
  } cases[] = {
      {E::kSearch, kSearchIcon, lens, true},           {E::kFindKey, kSearchIcon, lens, true},
      {E::kLoadMenu, kOpenIcon, folder, false},        {E::kLoadShortcuts, kOpenIcon, folder, false},
      {E::kSaveMenu, kSaveIcon, diskette, false},      {E::kSaveShortcuts, kSaveIcon, diskette, false},
  };
  const auto Shows = [](HWND h, int button, QRgb colour) {
    const QImage shot = ui::testing::Snapshot(::GetDlgItem(h, button));
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) count += (shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
  };
  Edit([&](HWND h) {
    ui::testing::Pump();
    ui::testing::SaveSnapshot(ui::testing::Snapshot(h), "shortcut-editor-pictures");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.button);
      const HICON icon = ::LoadIcon(nullptr, c.icon);
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(reinterpret_cast<HICON>(::SendDlgItemMessage(h, c.button, BM_GETIMAGE, IMAGE_ICON, 0)), icon);
      EXPECT_GE(Shows(h, c.button, c.colour), 6) << "the picture is drawn";
    }
    Click(h, E::kTogglePage);
    ui::testing::Pump();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.button);
      EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(h, c.button)) != FALSE, c.onTogglePage);
      EXPECT_EQ(Shows(h, c.button, c.colour) > 0, c.onTogglePage);
    }
  }, IDCANCEL);
}

}  // namespace
}  // namespace rx
