#include "platform/ui/dlg/filedialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPointer>
#include <QTimer>
#include <cstring>
#include <functional>

#include "platform/ui/bridge/dialog_layout.h"
#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/dlg/dialog_internal.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/win/window_internal.h"

namespace {

constexpr int kFileWidth = 560;  // pixels of the hosted file widget
constexpr int kFileHeight = 360;
constexpr const char* kHostProp = "rx.filedialog.host";

QString ToQtPath(const std::string& stored) {
  std::string p = stored;
  for (char& c : p)
    if (c == '\\') c = '/';
  return QString::fromStdString(p);
}

int CopyOut(const std::string& s, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<char*>(buffer);
  if (out && size > 0) {
    const size_t n = std::min<size_t>(s.size(), size - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
  }
  return static_cast<int>(s.size());
}

// A file's type column from its name alone: the stock provider reads the
// head of every file to find its type, again at each change the folder
// watcher reports, and a folder of large work files that are still being
// written (the temporary folder a work copy's dialog starts in) kept the
// dialog busy with that and deaf to the user.
class NameTypeIconProvider : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    if (!info.isFile()) return QFileIconProvider::type(info);
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
  }
};

// The hosted widget hands an accepted choice to its host instead of closing:
// the host may still ask about it or refuse it, and a widget that hid
// itself would leave the dialog drawn empty behind the question.
class HostedFileWidget : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  std::function<void()> onAccept;

 protected:
  void done(int result) override {
    if (result == QDialog::Accepted && onAccept) {
      onAccept();
      return;
    }
    QFileDialog::done(result);
  }
};

// Swallows the input meant for a widget and its children while it lasts: a
// disabled Qt widget passes what it ignores on to its parent, the host
// window of the layer, whose dialog manager would take Return for OK.
class InputBlock : public QObject {
 public:
  explicit InputBlock(QWidget* blocked) : blocked_(blocked) { qApp->installEventFilter(this); }
  ~InputBlock() override { qApp->removeEventFilter(this); }
  InputBlock(const InputBlock&) = delete;
  InputBlock& operator=(const InputBlock&) = delete;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu: {
        auto* w = qobject_cast<QWidget*>(target);
        return w && blocked_ && (w == blocked_ || blocked_->isAncestorOf(w));
      }
      default:
        return false;
    }
  }

 private:
  QPointer<QWidget> blocked_;
};

}  // namespace

struct CFileDialog::Host {
  CFileDialog* dialog = nullptr;
  HWND hwnd = nullptr;
  QPointer<QFileDialog> widget;
  std::string folder;
  bool asking = false;  // the replace question is up

  void Notify(UINT code, const char* file = nullptr) {
    if (!dialog->m_hWnd) return;
    OFNOTIFY n;
    n.hdr.hwndFrom = hwnd;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = &dialog->m_ofn;
    n.pszFile = file;
    ::SendMessage(dialog->m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  }

  void FolderShown(const QString& path) {
    const std::string now = QDir::cleanPath(path).toStdString();
    if (now == folder) return;
    folder = now;
    Notify(CDN_FOLDERCHANGE);
  }

  // The widget accepted a choice: the caller may still refuse it.
  void Accepted() {
    std::vector<std::string> paths;
    for (const QString& p : widget->selectedFiles()) paths.push_back(p.toStdString());
    if (!dialog->m_bOpenFileDialog && paths.size() == 1) {
      QFileInfo info(QString::fromStdString(paths[0]));
      if (info.suffix().isEmpty() && !dialog->m_ofn.defExt.empty())
        paths[0] += "." + dialog->m_ofn.defExt;
    }
    if (!dialog->m_bOpenFileDialog && (dialog->m_ofn.Flags & OFN_OVERWRITEPROMPT) && paths.size() == 1 &&
        QFileInfo::exists(QString::fromStdString(paths[0]))) {
      const std::string text = QFileInfo(QString::fromStdString(paths[0])).fileName().toStdString() +
                               " already exists.\nDo you want to replace it?";
      if (!AskReplace(text)) {
        // Back to the name field with the name kept, for another try.
        FocusName();
        return;
      }
    }
    dialog->m_paths = paths;
    // The file type the name was chosen under: a caller decides by it what
    // to write when the name has no extension of its own.
    const int type = static_cast<int>(widget->nameFilters().indexOf(widget->selectedNameFilter()));
    if (type >= 0) dialog->m_ofn.nFilterIndex = static_cast<DWORD>(type + 1);
    Notify(CDN_FILEOK, paths.empty() ? nullptr : paths[0].c_str());
    if (paths.empty() || dialog->OnFileNameOK()) {
      dialog->m_paths.clear();
      Reopen();
      return;
    }
    ::EndDialog(hwnd, IDOK);
  }

  // The replace question, modal over the file widget: the widget takes no
  // input while it is up (the question is one window of the layer, the
  // widget a Qt child the layer's modal loop does not hold back), and the
  // name field's completion list goes first, as it would take the keys
  // and clicks meant for the question.
  bool AskReplace(const std::string& text) {
    if (asking) return false;
    asking = true;
    for (QCompleter* c : widget->findChildren<QCompleter*>())
      if (c->popup() && c->popup()->isVisible()) c->popup()->hide();
    int answer = 0;
    {
      InputBlock block(widget.data());
      widget->setEnabled(false);
      answer = rx::ui::dlg::LayerMessageBox(hwnd, text, dialog->m_ofn.title, MB_YESNO | MB_ICONEXCLAMATION);
      if (widget) widget->setEnabled(true);
    }
    asking = false;
    return answer == IDYES;
  }

  void Reopen() {
    if (widget) widget->show();
  }

  // A user types the name first: the keys go to the name field, not to the
  // first control of the appended part, also when the window is activated
  // after it was shown.
  void FocusName() {
    if (!widget) return;
    auto* edit = widget->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit) return;
    // The appended control that had the focus lets go of it, so that it is
    // not drawn as the one the keys go to.
    if (HWND f = ::GetFocus(); f && (f == hwnd || ::IsChild(hwnd, f))) ::SetFocus(nullptr);
    // The file widget fills the name in from the list whenever its field
    // has no focus in an active window: the window must be the active one
    // for what is typed to stay.
    if (QWidget* top = edit->window(); top && !top->isActiveWindow()) top->activateWindow();
    edit->setFocus(Qt::OtherFocusReason);
  }
  void FocusNameSoon() {
    if (widget) QTimer::singleShot(0, widget.data(), [this] { FocusName(); });
  }

  void Build() {
    rx::ui::win::WindowObj* w = rx::ui::win::Find(hwnd);
    if (!w || !w->widget) return;
    auto* fd = new HostedFileWidget(w->widget);
    fd->setWindowFlags(Qt::Widget);
    fd->setOption(QFileDialog::DontUseNativeDialog, true);
    fd->setOption(QFileDialog::DontConfirmOverwrite, true);
    // The dialog does not own its provider: one serves every dialog.
    static NameTypeIconProvider nameTypes;
    fd->setIconProvider(&nameTypes);
    fd->setSizeGripEnabled(false);
    const OPENFILENAME& ofn = dialog->m_ofn;
    QStringList filters;
    for (const std::string& f : rx::ui::ConvertFileFilter(ofn.filter)) filters << QString::fromStdString(f);
    if (!filters.isEmpty()) {
      fd->setNameFilters(filters);
      const int index = static_cast<int>(ofn.nFilterIndex) - 1;
      if (index >= 0 && index < filters.size()) fd->selectNameFilter(filters[index]);
    }
    if (dialog->m_bOpenFileDialog) {
      fd->setAcceptMode(QFileDialog::AcceptOpen);
      fd->setFileMode((ofn.Flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else {
      fd->setAcceptMode(QFileDialog::AcceptSave);
      fd->setFileMode(QFileDialog::AnyFile);
    }
    const QString start = ofn.initialDir.empty() ? QDir::currentPath() : ToQtPath(ofn.initialDir);
    fd->setDirectory(start);
    if (!ofn.fileName.empty()) fd->selectFile(ToQtPath(ofn.fileName));
    const QPoint origin = w->client.topLeft();
    fd->setGeometry(origin.x(), origin.y(), kFileWidth, kFileHeight);
    QObject::connect(fd, &QFileDialog::directoryEntered, fd, [this](const QString& p) { FolderShown(p); });
    QObject::connect(fd, &QFileDialog::currentChanged, fd, [this](const QString&) { Notify(CDN_SELCHANGE); });
    QObject::connect(fd, &QFileDialog::filterSelected, fd, [this](const QString&) { Notify(CDN_TYPECHANGE); });
    fd->onAccept = [this] { Accepted(); };
    QObject::connect(fd, &QFileDialog::rejected, fd, [this] { ::EndDialog(hwnd, IDCANCEL); });
    widget = fd;
    fd->show();
    folder = QDir::cleanPath(fd->directory().absolutePath()).toStdString();
  }

  static INT_PTR Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* host = static_cast<Host*>(GetProp(h, kHostProp));
    if (msg == WM_INITDIALOG) {
      host = reinterpret_cast<Host*>(lParam);
      host->hwnd = h;
      SetProp(h, kHostProp, host);
      return FALSE;
    }
    if (!host) return FALSE;
    switch (msg) {
      case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) host->FocusNameSoon();
        return FALSE;
      case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
          ::EndDialog(h, IDCANCEL);
          return TRUE;
        }
        return FALSE;
      case CDM_GETFOLDERPATH:
        SetDlgMsgResult(h, CopyOut(host->folder, wParam, lParam));
        return TRUE;
      case CDM_GETFILEPATH: {
        std::string path;
        if (host->widget && !host->widget->selectedFiles().isEmpty())
          path = host->widget->selectedFiles().front().toStdString();
        SetDlgMsgResult(h, CopyOut(path, wParam, lParam));
        return TRUE;
      }
      case CDM_SETCONTROLTEXT:
        if (static_cast<int>(wParam) == IDOK && host->widget) {
          host->widget->setLabelText(QFileDialog::Accept, QString::fromUtf8(reinterpret_cast<const char*>(lParam)));
        } else if (host->dialog->m_hWnd) {
          ::SetDlgItemText(host->dialog->m_hWnd, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
        }
        return TRUE;
      case CDM_RX_SETFOLDER:
        if (host->widget && lParam) {
          host->widget->setDirectory(ToQtPath(reinterpret_cast<const char*>(lParam)));
          host->FolderShown(host->widget->directory().absolutePath());
        }
        return TRUE;
      case CDM_RX_SETFILENAME:
        if (host->widget && lParam) host->widget->selectFile(ToQtPath(reinterpret_cast<const char*>(lParam)));
        return TRUE;
      case CDM_RX_PRESS:
        if (!host->widget) return TRUE;
        // What the widget's own OK button does (accept is protected).
        if (static_cast<int>(wParam) == IDOK) QMetaObject::invokeMethod(host->widget.data(), "accept", Qt::DirectConnection);
        else host->widget->reject();
        return TRUE;
      case WM_NCDESTROY:
        RemoveProp(h, kHostProp);
        if (host->widget) delete host->widget.data();
        host->hwnd = nullptr;
        return FALSE;
      default:
        return FALSE;
    }
  }
};

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_bOpenFileDialog(openFileDialog) {
  m_ofn.Flags = flags | OFN_EXPLORER;
  if (defExt) m_ofn.defExt = defExt;
  if (fileName) m_ofn.fileName = fileName;
  if (filter) m_ofn.filter = filter;
  m_pParentWnd = parent;
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
  m_paths.clear();
  if (rx::ui::DialogAnswerer answerer = rx::ui::GetDialogAnswerer()) {
    rx::ui::DialogQuestion q;
    q.kind = m_bOpenFileDialog ? rx::ui::DialogQuestion::Kind::kFileOpen : rx::ui::DialogQuestion::Kind::kFileSave;
    q.text = m_ofn.title;
    q.filter = m_ofn.filter;
    q.initialFolder = m_ofn.initialDir;
    q.initialName = m_ofn.fileName;
    q.multiSelect = m_bOpenFileDialog && (m_ofn.Flags & OFN_ALLOWMULTISELECT);
    const std::optional<int> answer = answerer(q);
    if (!answer || *answer == 0 || q.paths.empty()) return IDCANCEL;
    if (!q.multiSelect) q.paths.resize(1);
    m_paths = std::move(q.paths);
    return IDOK;
  }
  if (m_hWnd) return -1;

  // The appended part: the caller's template as a child dialog.
  rx::ui::dlg::DialogTemplate extra;
  if (m_ofn.Flags & OFN_ENABLETEMPLATE) {
    const rx::ui::dlg::DialogTemplate* t = m_ofn.lpTemplate;
    if (!t && m_ofn.lpTemplateName) {
      if (m_ofn.hInstance) {
        if (auto* m = rx::ui::dlg::ResourceModule::FromHandle(m_ofn.hInstance)) t = m->FindDialog(m_ofn.lpTemplateName);
      } else {
        t = rx::ui::dlg::FindDialogTemplate(m_ofn.lpTemplateName);
      }
    }
    if (!t) return -1;
    extra = *t;
  }
  extra.style = (extra.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER)) |
                WS_CHILD | WS_VISIBLE | DS_CONTROL | WS_CLIPSIBLINGS;
  extra.x = 0;
  extra.y = 0;
  extra.exStyle |= WS_EX_CONTROLPARENT;

  rx::ui::dlg::DialogTemplate frame;
  frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  frame.caption = !m_ofn.title.empty() ? m_ofn.title : (m_bOpenFileDialog ? "Open" : "Save As");
  frame.cx = 8;
  frame.cy = 8;
  Host host;
  host.dialog = this;
  m_host = &host;
  HWND owner = m_ofn.hwndOwner ? m_ofn.hwndOwner
                               : (m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : rx::ui::dlg::DefaultOwner());
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  HWND hwnd = CreateDialogIndirectParam(nullptr, &frame, owner, &Host::Proc, reinterpret_cast<LPARAM>(&host));
  if (!hwnd) {
    m_host = nullptr;
    return -1;
  }
  host.Build();
  if (!CreateIndirect(extra, CWnd::FromHandle(hwnd))) {
    DestroyWindow();
    ::DestroyWindow(hwnd);
    m_host = nullptr;
    return -1;
  }
  // The file widget on top, the appended dialog below it.
  RECT er{};
  ::GetClientRect(m_hWnd, &er);
  ::MoveWindow(m_hWnd, 0, kFileHeight, er.right, er.bottom, FALSE);
  RECT outer{0, 0, std::max<LONG>(kFileWidth, er.right), kFileHeight + er.bottom};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)));
  ::SetWindowPos(hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  host.Notify(CDN_INITDONE);
  OnInitDone();
  host.FocusNameSoon();
  const INT_PTR result = rx::ui::dlg::RunModalDialog(hwnd);
  m_host = nullptr;
  if (m_hWnd) DestroyWindow();
  return result == IDOK && !m_paths.empty() ? IDOK : IDCANCEL;
}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CDialog::OnNotify(wParam, lParam, result)) return TRUE;
  const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
  if (!nm || !m_host || nm->hwndFrom != m_host->hwnd) return FALSE;
  switch (nm->code) {
    case CDN_FOLDERCHANGE: OnFolderChange(); return TRUE;
    case CDN_SELCHANGE: OnFileNameChange(); return TRUE;
    case CDN_TYPECHANGE: OnTypeChange(); return TRUE;
    default: return FALSE;
  }
}

void CFileDialog::SetControlText(int id, const char* text) {
  if (m_host && m_host->hwnd)
    ::SendMessage(m_host->hwnd, CDM_SETCONTROLTEXT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(text));
}

CString CFileDialog::GetPathName() const { return m_paths.empty() ? CString() : CString(m_paths.front()); }

CString CFileDialog::GetFileName() const {
  if (m_paths.empty()) return {};
  return CString(QFileInfo(QString::fromStdString(m_paths.front())).fileName().toStdString());
}

CString CFileDialog::GetFileExt() const {
  if (m_paths.empty()) return {};
  return CString(QFileInfo(QString::fromStdString(m_paths.front())).suffix().toStdString());
}

CString CFileDialog::GetFileTitle() const {
  if (m_paths.empty()) return {};
  return CString(QFileInfo(QString::fromStdString(m_paths.front())).completeBaseName().toStdString());
}

CString CFileDialog::GetFolderPath() const {
  if (m_host) return CString(m_host->folder);
  if (m_paths.empty()) return {};
  return CString(QFileInfo(QString::fromStdString(m_paths.front())).absolutePath().toStdString());
}
