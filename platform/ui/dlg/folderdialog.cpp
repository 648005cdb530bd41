/*
 * Lets the user pick a folder, either through an installed dialog answerer or in a modal window
 * with Qt's file widget as a child. The Chooser lives on the stack of BrowseForFolderDialog and is
 * shared by the window procedure, the Qt signal handlers and the caller's callback. The window is
 * created first, then the widget is built into it, then the callback hears BFFM_INITIALIZED, and
 * only then does the modal loop run. An answer travels back in `chosen`, with the code given to
 * EndDialog telling OK from cancel.
 */
#include "platform/ui/dlg/folderdialog.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include "platform/ui/bridge/qt_user_bridge.h"
#include "platform/ui/ctl/controls.h"
#include "platform/ui/dlg/dialog_internal.h"
#include "platform/ui/win/window_internal.h"

namespace {

constexpr const char* kProp = "rx.folderdialog";
constexpr int kStatusHeight = 20;  // pixels of the status line under the widget

// Holds raw pointers to the caller's data and is itself captured by the signal handlers, so it
// must outlive both the window and the widget.
struct Chooser {
  const BROWSEINFO* info = nullptr;
  HWND hwnd = nullptr;
  QPointer<QFileDialog> widget;
  std::string folder;
  std::string chosen;

  // `folder` is stored before the callback runs: a callback that answers by selecting the same
  // folder again ends at the comparison instead of recursing. The text passed on belongs to
  // `folder` and changes with the next selection.
  void Selected(const QString& path) {
    const std::string now = QDir::cleanPath(path).toStdString();
    if (now == folder) return;
    folder = now;
    if (info->lpfn) info->lpfn(hwnd, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(folder.c_str()), info->lParam);
  }

  // The widget fills the client area above the status line, whatever size
  // the caller gives the window.
  void Layout() {
    rx::ui::win::WindowObj* w = rx::ui::win::Find(hwnd);
    if (!w || !widget) return;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    const QPoint origin = w->client.topLeft();
    // The widget is placed in its Qt parent's coordinates, hence the client origin, while
    // MoveWindow below takes client coordinates. With a client height of 400 the widget gets 360
    // pixels, from 20 to 380, and the status text starts at 382.
    widget->setGeometry(origin.x(), origin.y() + 20, rc.right, std::max<int>(0, rc.bottom - 20 - kStatusHeight));
    MoveWindow(GetDlgItem(hwnd, kFolderTitleId), 4, 2, rc.right - 8, 16, TRUE);
    MoveWindow(GetDlgItem(hwnd, kFolderStatusId), 4, rc.bottom - kStatusHeight + 2, rc.right - 8, 16, TRUE);
  }

  void Build() {
    rx::ui::win::WindowObj* w = rx::ui::win::Find(hwnd);
    if (!w || !w->widget) return;
    auto* fd = new QFileDialog(w->widget);
    // Drops the dialog window flag, so that the widget is embedded in its parent and does not open
    // as a window of its own.
    fd->setWindowFlags(Qt::Widget);
    fd->setOption(QFileDialog::DontUseNativeDialog, true);
    fd->setOption(QFileDialog::ShowDirsOnly, true);
    fd->setFileMode(QFileDialog::Directory);
    fd->setSizeGripEnabled(false);
    std::string start = info->initialFolder;
    for (char& c : start)
      if (c == '\\') c = '/';
    fd->setDirectory(start.empty() ? QDir::homePath() : QString::fromStdString(start));
    QObject::connect(fd, &QFileDialog::directoryEntered, fd, [this](const QString& p) { Selected(p); });
    QObject::connect(fd, &QFileDialog::accepted, fd, [this] {
      const QStringList files = widget->selectedFiles();
      chosen = QDir::cleanPath(files.isEmpty() ? widget->directory().absolutePath() : files.front()).toStdString();
      EndDialog(hwnd, IDOK);
    });
    QObject::connect(fd, &QFileDialog::rejected, fd, [this] { EndDialog(hwnd, IDCANCEL); });
    widget = fd;
    // Set directly and not through Selected, so the start folder is not reported as a change.
    folder = QDir::cleanPath(fd->directory().absolutePath()).toStdString();
    fd->show();
    // A WM_SIZE that came before the widget existed had no effect, so the first layout is done
    // here.
    Layout();
  }

  // OK pressed by the program: the folder the chooser shows is the answer.
  // The widget's own accept() is not used here because it judges the choice
  // by its view, which the file-system model fills asynchronously, and may
  // open a modal "not found" box of its own meanwhile.
  void AcceptShownFolder() {
    // Needs a live widget; the message handler checks that first.
    chosen = QDir::cleanPath(widget->directory().absolutePath()).toStdString();
    EndDialog(hwnd, IDOK);
  }

  static INT_PTR Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* c = static_cast<Chooser*>(GetProp(h, kProp));
    if (msg == WM_INITDIALOG) {
      c = reinterpret_cast<Chooser*>(lParam);
      c->hwnd = h;
      SetProp(h, kProp, c);
      return FALSE;
    }
    // Messages sent before WM_INITDIALOG has stored the pointer end here.
    if (!c) return FALSE;
    switch (msg) {
      case WM_SIZE:
        c->Layout();
        return FALSE;
      case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) EndDialog(h, IDCANCEL);
        return LOWORD(wParam) == IDCANCEL;
      case BFFM_SETSTATUSTEXT:
        SetDlgItemText(h, kFolderStatusId, reinterpret_cast<const char*>(lParam));
        return TRUE;
      case BFFM_SETSELECTION:
        if (c->widget && lParam) {
          std::string p = reinterpret_cast<const char*>(lParam);
          for (char& ch : p)
            if (ch == '\\') ch = '/';
          c->widget->setDirectory(QString::fromStdString(p));
          // Reports a folder set by the program too; should the widget also signal it, Selected
          // drops the repeat.
          c->Selected(c->widget->directory().absolutePath());
        }
        return TRUE;
      case BFFM_ENABLEOK:
        // The widget's own OK stands for the chooser's.
        if (c->widget) c->widget->setEnabled(lParam != 0);
        return TRUE;
      case BFFM_RX_PRESS:
        if (!c->widget) return TRUE;
        if (static_cast<int>(wParam) == IDOK)
          c->AcceptShownFolder();
        else
          c->widget->reject();
        return TRUE;
      case WM_NCDESTROY:
        RemoveProp(h, kProp);
        // Deleting the widget also drops its connections, whose handlers point at the Chooser.
        if (c->widget) delete c->widget.data();
        return FALSE;
      default:
        return FALSE;
    }
  }
};

}  // namespace

bool BrowseForFolderDialog(const BROWSEINFO& info, std::string* folder) {
  // Trailing separators go, but one character is kept: "/work//" becomes "/work" and "/" stays.
  std::string start = info.initialFolder;
  while (start.size() > 1 && (start.back() == '\\' || start.back() == '/')) start.pop_back();
  if (rx::ui::DialogAnswerer answerer = rx::ui::GetDialogAnswerer()) {
    rx::ui::DialogQuestion q;
    q.kind = rx::ui::DialogQuestion::Kind::kFolder;
    q.text = info.title;
    q.initialFolder = start;
    const std::optional<int> answer = answerer(q);
    // No answer, zero or an empty path list counts as cancel, and `*folder` is left untouched.
    if (!answer || *answer == 0 || q.paths.empty()) return false;
    if (folder) *folder = q.paths.front();
    return true;
  }
  RegisterStandardControls();
  // The chooser keeps a pointer to this copy, so it has to last until the modal loop returns.
  BROWSEINFO local = info;
  local.initialFolder = start;
  Chooser chooser;
  chooser.info = &local;
  rx::ui::dlg::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER;
  t.caption = "Browse for Folder";
  t.cx = 300;
  t.cy = 220;
  // Without BIF_STATUSTEXT the status item is created hidden, and Layout still reserves its strip.
  t.items = {{"Static", kFolderTitleId, local.title, 2, 1, 296, 10, SS_NOPREFIX | WS_VISIBLE},
             {"Static", kFolderStatusId, "", 2, 208, 296, 10,
              SS_NOPREFIX | ((local.ulFlags & BIF_STATUSTEXT) ? WS_VISIBLE : 0u)}};
  HWND owner = local.hwndOwner ? GetAncestor(local.hwndOwner, GA_ROOT) : rx::ui::dlg::DefaultOwner();
  HWND hwnd = CreateDialogIndirectParam(nullptr, &t, owner, &Chooser::Proc, reinterpret_cast<LPARAM>(&chooser));
  if (!hwnd) return false;
  chooser.Build();
  // Comes after Build so that the callback can already set the selection or resize the window.
  if (local.lpfn) local.lpfn(hwnd, BFFM_INITIALIZED, 0, local.lParam);
  const INT_PTR r = rx::ui::dlg::RunModalDialog(hwnd);
  if (r != IDOK || chooser.chosen.empty()) return false;
  if (folder) *folder = chooser.chosen;
  return true;
}
