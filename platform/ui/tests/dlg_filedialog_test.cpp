// The file dialog and the folder chooser: answered without a window, and as
// layer dialogs hosting the file widget (with an appended template).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/filedialog.h"
#include "platform/ui/dlg/folderdialog.h"
#include "platform/ui/testing/fixture.h"

namespace {

using namespace rx::ui::testing;

constexpr int kExtraCheck = 5000;

class ExtendedOpen : public CFileDialog {
 public:
  using CFileDialog::CFileDialog;
  std::vector<std::string> folders;  // GetFolderPath at each change
  int inits = 0;
  bool okRenamed = false;

 protected:
  BOOL OnInitDialog() override {
    ++inits;
    SetControlText(IDOK, "Load");
    okRenamed = true;
    return CFileDialog::OnInitDialog();
  }
  void OnFolderChange() override { folders.push_back(GetFolderPath().GetString()); }
};

class FileDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterStandardControls();
    rx::ui::SetDialogAnswerer({});
  }
  void TearDown() override {
    rx::ui::SetDialogAnswerer({});
    WindowTest::TearDown();
  }
};

TEST_F(FileDialogTest, TheAnswererChoosesThePathWithoutAWindow) {
  rx::ui::DialogQuestion asked;
  rx::ui::SetDialogAnswerer([&](const rx::ui::DialogQuestion& q) -> std::optional<int> {
    asked = q;
    q.paths = {"/music/take.wav", "/music/other.wav"};
    return 1;
  });
  CFileDialog dlg(TRUE, "wav", "take.wav", OFN_FILEMUSTEXIST, "Wave files|*.wav||");
  dlg.m_ofn.initialDir = "C:\\music";
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(guard().loopsStarted(), 0);
  EXPECT_EQ(asked.kind, rx::ui::DialogQuestion::Kind::kFileOpen);
  EXPECT_EQ(asked.filter, "Wave files|*.wav||");
  EXPECT_EQ(asked.initialName, "take.wav");
  EXPECT_FALSE(asked.multiSelect);
  EXPECT_EQ(dlg.GetPathName(), "/music/take.wav");
  EXPECT_EQ(dlg.GetFileName(), "take.wav");
  EXPECT_EQ(dlg.GetFileExt(), "wav");
  EXPECT_EQ(dlg.GetFileTitle(), "take");
  EXPECT_EQ(dlg.GetPathNames().size(), 1u);

  rx::ui::SetDialogAnswerer([](const rx::ui::DialogQuestion&) -> std::optional<int> { return 0; });
  CFileDialog save(FALSE, "wav");
  EXPECT_EQ(save.DoModal(), IDCANCEL);
  EXPECT_EQ(save.GetPathName(), "");
}

TEST_F(FileDialogTest, AppendedTemplateExistsAndHearsOfFolderChanges) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString sub = root.path() + "/takes";
  ASSERT_TRUE(QDir().mkpath(sub));
  {
    QFile f(sub + "/take.wav");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
  }
  rx::ui::dlg::DialogTemplate extra;
  extra.cx = 200;
  extra.cy = 20;
  extra.items = {{"Button", kExtraCheck, "&Play on select", 5, 4, 100, 10, 0x3 | WS_VISIBLE | WS_TABSTOP}};

  ExtendedOpen dlg(TRUE, "wav", nullptr, OFN_FILEMUSTEXIST, "Wave files|*.wav|All files|*.*||");
  dlg.m_ofn.Flags |= OFN_ENABLETEMPLATE;
  dlg.m_ofn.lpTemplate = &extra;
  dlg.m_ofn.initialDir = root.path().toStdString();

  bool extraExists = false;
  bool extraBelowWidget = false;
  std::string folderWhileOpen;
  OnModalLoop([&](HWND host) {
    HWND check = GetDlgItem(dlg.GetSafeHwnd(), kExtraCheck);
    extraExists = check != nullptr && GetParent(dlg.GetSafeHwnd()) == host;
    RECT r{};
    GetWindowRect(dlg.GetSafeHwnd(), &r);
    POINT p{r.left, r.top};
    ScreenToClient(host, &p);
    extraBelowWidget = p.y == 360;
    SendMessage(host, CDM_RX_SETFOLDER, 0, reinterpret_cast<LPARAM>(sub.toUtf8().constData()));
    char folder[512];
    SendMessage(host, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    folderWhileOpen = folder;
    SendMessage(host, CDM_RX_SETFILENAME, 0, reinterpret_cast<LPARAM>("take.wav"));
    SendMessage(host, CDM_RX_PRESS, IDOK, 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(extraExists);
  EXPECT_TRUE(extraBelowWidget);
  EXPECT_EQ(dlg.inits, 1);
  EXPECT_TRUE(dlg.okRenamed);
  EXPECT_EQ(dlg.folders, (std::vector<std::string>{QDir::cleanPath(sub).toStdString()}));
  EXPECT_EQ(folderWhileOpen, QDir::cleanPath(sub).toStdString());
  EXPECT_EQ(dlg.GetPathName(), (sub + "/take.wav").toStdString());
  EXPECT_FALSE(IsWindow(dlg.GetSafeHwnd()));
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString existing = QDir::cleanPath(root.path()) + "/mix.wav";
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  struct Case {
    int answer;          // to the replace question
    const char* typed;   // name typed into the save dialog
    INT_PTR expected;
    int questions;
  };
  const Case cases[] = {
      {IDYES, "mix", IDOK, 1},   // ".wav" is added, then the file exists
      {IDNO, "mix", IDCANCEL, 1},
      {IDYES, "new", IDOK, 0},   // a new name asks nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CFileDialog dlg(FALSE, "wav", nullptr, OFN_OVERWRITEPROMPT, "Wave files|*.wav||");
    dlg.m_ofn.initialDir = root.path().toStdString();
    int questions = 0;
    HWND fileWindow = nullptr;
    OnModalLoop([&](HWND h) {
      if (fileWindow == nullptr) {
        fileWindow = h;
        SendMessage(h, CDM_RX_SETFILENAME, 0, reinterpret_cast<LPARAM>(c.typed));
        SendMessage(h, CDM_RX_PRESS, IDOK, 0);
        if (IsWindow(h) && IsWindowVisible(h)) SendMessage(h, CDM_RX_PRESS, IDCANCEL, 0);
        return;
      }
      // The replace question, a layer message box over the file dialog.
      ++questions;
      Key(c.answer == IDYES ? VK_RETURN : VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), c.expected);
    EXPECT_EQ(questions, c.questions);
    if (c.expected == IDOK) {
      EXPECT_EQ(dlg.GetPathName(), (QDir::cleanPath(root.path()) + "/" + c.typed + ".wav").toStdString());
    } else {
      EXPECT_EQ(dlg.GetPathName(), "");
    }
  }
}

TEST_F(FileDialogTest, CancelEndsWithoutAPath) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  CFileDialog dlg(TRUE, "wav", nullptr, OFN_FILEMUSTEXIST, "Wave files|*.wav||");
  dlg.m_ofn.initialDir = root.path().toStdString();
  OnModalLoop([&](HWND host) {
    SendMessage(host, CDM_RX_SETFILENAME, 0, reinterpret_cast<LPARAM>("missing.wav"));
    SendMessage(host, CDM_RX_PRESS, IDCANCEL, 0);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetPathName(), "");
}

}  // namespace

// ---- Folder chooser -------------------------------------------------------------------

namespace {

struct ChooserLog {
  std::vector<UINT> messages;
  std::vector<std::string> selections;
  SIZE sizeAfterInit{};
};

int ChooserCallback(HWND dialog, UINT msg, LPARAM lParam, LPARAM data) {
  auto* log = reinterpret_cast<ChooserLog*>(data);
  log->messages.push_back(msg);
  if (msg == BFFM_INITIALIZED) {
    // Callers make the chooser larger and put their own text in the status line.
    RECT r{};
    GetWindowRect(dialog, &r);
    MoveWindow(dialog, r.left, r.top, r.right - r.left + 60, r.bottom - r.top + 200, TRUE);
    GetWindowRect(dialog, &r);
    log->sizeAfterInit = SIZE{r.right - r.left, r.bottom - r.top};
    SendMessage(dialog, BFFM_SETSTATUSTEXT, 0, reinterpret_cast<LPARAM>("Free: 100 MB"));
  } else if (msg == BFFM_SELCHANGED) {
    log->selections.push_back(reinterpret_cast<const char*>(lParam));
  }
  return 0;
}

TEST_F(FileDialogTest, FolderChooserFollowsTheCallbackProtocol) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString sub = QDir::cleanPath(root.path() + "/records");
  ASSERT_TRUE(QDir().mkpath(sub));
  ChooserLog log;
  BROWSEINFO info;
  info.title = "Record folder";
  info.initialFolder = root.path().toStdString() + "/";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  info.lpfn = &ChooserCallback;
  info.lParam = reinterpret_cast<LPARAM>(&log);
  std::string status;
  SIZE sizeInLoop{};
  OnModalLoop([&](HWND h) {
    status = GetDlgItemString(h, kFolderStatusId);
    RECT r{};
    GetWindowRect(h, &r);
    sizeInLoop = SIZE{r.right - r.left, r.bottom - r.top};
    SendMessage(h, BFFM_SETSELECTION, 0, reinterpret_cast<LPARAM>(sub.toUtf8().constData()));
    SendMessage(h, BFFM_RX_PRESS, IDOK, 0);
  });
  std::string chosen;
  ASSERT_TRUE(BrowseForFolderDialog(info, &chosen));
  EXPECT_EQ(chosen, sub.toStdString());
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(log.messages.front(), BFFM_INITIALIZED);
  EXPECT_EQ(log.selections, (std::vector<std::string>{sub.toStdString()}));
  EXPECT_EQ(status, "Free: 100 MB");
  EXPECT_EQ(sizeInLoop.cx, log.sizeAfterInit.cx) << "the caller's size is kept";
  EXPECT_EQ(sizeInLoop.cy, log.sizeAfterInit.cy);

  // Cancel, and the answerer path.
  OnModalLoop([&](HWND h) { SendMessage(h, BFFM_RX_PRESS, IDCANCEL, 0); });
  EXPECT_FALSE(BrowseForFolderDialog(info, &chosen));
  rx::ui::SetDialogAnswerer([](const rx::ui::DialogQuestion& q) -> std::optional<int> {
    q.paths = {"/data/vst"};
    return 1;
  });
  ASSERT_TRUE(BrowseForFolderDialog(info, &chosen));
  EXPECT_EQ(chosen, "/data/vst");
}

}  // namespace
