// The shortcut and menu editor opened from the main window's menu command:
// keys taken from another command after the question, a removed command's
// key taken without one, the editor's own item never hidden, Cancel giving
// the hidden list back, and a toggle key moving between options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/tests/project_test_util.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/control_constants.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/resources.h"
#include "platform/ui/testing/harness.h"
#include "platform/ui/win/app.h"
#include "shell/menus/main_menu.h"
#include "shell/menus/menu_commands.h"
#include "shell/menus/command_keys_window.h"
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
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    home_.emplace("shortcut-editor");
    ui::testing::ResetEnvironment();
    ui::InstallQtUserBridge();
    ui::SetDialogAnswerer([this](const ui::DialogQuestion& q) -> std::optional<int> {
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
  }

  // Opens the editor through the main window's menu command; `steps` runs
  // inside it, then the dialog ends with `button`.
  void Edit(const std::function<void(HWND)>& steps, int button) {
    ui::testing::ModalGuard user([&](HWND h) {
      steps(h);
      if (const char* grab = std::getenv("RX_DIALOG_GRAB")) {  // a look under Xvfb
        for (int i = 0; i < 20; ++i) ui::testing::Pump();
        EXPECT_EQ(std::system((std::string("import -window root '") + grab + "-shortcuts.png'").c_str()), 0);
      }
      ::PostMessage(h, WM_COMMAND, button, 0);
    });
    frame_->SendMessage(WM_COMMAND, kCmdShortcutEditor, 0);
    ui::testing::Pump();
    ASSERT_EQ(user.loopsStarted(), 1);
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
  static std::vector<ACCEL> EntriesOf(unsigned command) {
    std::vector<ACCEL> out;
    for (const ACCEL& a : ShortcutTable())
      if (a.cmd == command) out.push_back(a);
    return out;
  }

  std::optional<ScratchHome> home_;
  CWinApp* app_ = nullptr;
  CMainFrame* frame_ = nullptr;
  std::vector<std::string> asked_;
  int answer_ = 0;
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

// OK takes hidden and shown commands into the main window's menu bar at
// once: a menu whose only command is hidden leaves the bar, Show all brings
// it back, and Cancel changes nothing.
TEST_F(ShortcutEditorTest, OkTakesHiddenCommandsIntoTheMenuBarAtOnce) {
  const auto BarHas = [&](char letter) {
    const std::vector<char>& m = frame_->CaptionBar().Mnemonics();
    return std::find(m.begin(), m.end(), letter) != m.end();
  };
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
}  // namespace
}  // namespace rx
