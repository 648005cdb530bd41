// The file dialog and the folder chooser: answered without a window, and as
// layer dialogs hosting the file widget (with an appended template).
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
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

// The name field of the hosted file widget, and keys typed into it as the
// desktop delivers them (to the Qt widget with the focus, not to a window of
// the layer).
QLineEdit* NameField() {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == QLatin1String("fileNameEdit") && w->isVisible()) return qobject_cast<QLineEdit*>(w);
  return nullptr;
}

void TypeInto(QWidget* target, Qt::Key key, const QString& text = {}) {
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &up);
  Pump();
}

void TypeName(QLineEdit* field, const QString& name) {
  field->selectAll();
  TypeInto(field, Qt::Key_Delete);
  for (QChar c : name) TypeInto(field, Qt::Key_unknown, QString(c));
}

bool CompletionListShown(QWidget* field) {
  for (QCompleter* c : field->window()->findChildren<QCompleter*>())
    if (c->popup() && c->popup()->isVisible()) return true;
  return false;
}

// Typing an existing name and pressing Return asks once, over a file
// dialog that stays drawn and takes no input meanwhile; No (button or Esc)
// goes back with the name kept, Yes ends with the path.
TEST_F(FileDialogTest, TheReplaceQuestionIsAskedOnceAndNoKeepsTheName) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString existing = QDir::cleanPath(root.path()) + "/mix.wav";
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
  }
  enum class Answer { kNoButton, kEsc, kYesReturn };
  const Answer answers[] = {Answer::kNoButton, Answer::kEsc, Answer::kYesReturn};

  CFileDialog dlg(FALSE, "wav", nullptr, OFN_OVERWRITEPROMPT, "Wave files|*.wav||");
  dlg.m_ofn.initialDir = root.path().toStdString();
  HWND fileWindow = nullptr;
  int questions = 0;
  int stacked = 0;  // questions opened while another was up
  bool inQuestion = false;
  std::vector<bool> fieldShownBehind, fieldTookInput, listShownOverQuestion;
  std::vector<std::string> namesAfterNo;
  OnModalLoop([&](HWND h) {
    if (fileWindow == nullptr) {
      fileWindow = h;
      QLineEdit* field = NameField();
      ASSERT_NE(field, nullptr);
      TypeName(field, QStringLiteral("mi"));
      TypeName(field, QStringLiteral("mix"));
      for (size_t i = 0; i < std::size(answers) && IsWindow(h); ++i) {
        TypeInto(field, Qt::Key_Return, QStringLiteral("\r"));
        if (answers[i] != Answer::kYesReturn) namesAfterNo.push_back(field->text().toStdString());
      }
      if (IsWindow(h) && IsWindowVisible(h)) SendMessage(h, CDM_RX_PRESS, IDCANCEL, 0);
      return;
    }
    if (inQuestion) {
      ++stacked;
      EndDialog(h, IDNO);
      return;
    }
    inQuestion = true;
    const size_t index = static_cast<size_t>(questions++);
    QLineEdit* field = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (w->objectName() == QLatin1String("fileNameEdit")) field = qobject_cast<QLineEdit*>(w);
    fieldShownBehind.push_back(field && field->isVisible());
    listShownOverQuestion.push_back(field && CompletionListShown(field));
    // Further presses and typing meant for the question land on the file
    // widget: they neither ask again nor change the name.
    if (field) {
      const QString before = field->text();
      TypeInto(field, Qt::Key_Return, QStringLiteral("\r"));
      TypeInto(field, Qt::Key_unknown, QStringLiteral("z"));
      fieldTookInput.push_back(field->text() != before);
    }
    switch (index < std::size(answers) ? answers[index] : Answer::kEsc) {
      case Answer::kNoButton: {
        HWND no = GetDlgItem(h, IDNO);
        ASSERT_NE(no, nullptr);
        Click(no, POINT{4, 4});
        break;
      }
      case Answer::kEsc: Key(VK_ESCAPE); break;
      case Answer::kYesReturn: Key(VK_RETURN); break;
    }
    inQuestion = false;
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(questions, 3);
  EXPECT_EQ(stacked, 0);
  EXPECT_EQ(fieldShownBehind, std::vector<bool>(3, true));
  EXPECT_EQ(fieldTookInput, std::vector<bool>(3, false));
  EXPECT_EQ(listShownOverQuestion, std::vector<bool>(3, false));
  EXPECT_EQ(namesAfterNo, (std::vector<std::string>{"mix", "mix"}));
  EXPECT_EQ(dlg.GetPathName(), existing.toStdString());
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
