#include "platform/ui/bridge/qt_user_bridge.h"

#include <QApplication>
#include <QWidget>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/bridge/dialog_layout.h"
#include "platform/ui/bridge/msgbox_flags.h"
#include "platform/ui/bridge/ui_thread.h"
#include "platform/ui/dlg/dialog.h"
#include "platform/ui/dlg/filedialog.h"
#include "platform/ui/dlg/msgbox.h"
#include "platform/ui/win/environment.h"

namespace rx::ui {
namespace {

using rx::platform::FileDialogRequest;
using rx::platform::RequesterRequest;

std::mutex g_hooksMutex;
DialogAnswerer g_answerer;

// The poster is read by threads that may not wait (the audio threads post
// their news): it is published through an atomic pointer. One replaced stays
// until the end of the program, as a post may still be running it; the main
// window registers one a handful of times in a run.
std::atomic<const MainWindowPoster*> g_poster{nullptr};
std::vector<std::unique_ptr<const MainWindowPoster>> g_retiredPosters;  // under g_hooksMutex

DialogAnswerer CurrentAnswerer() {
  std::lock_guard lock(g_hooksMutex);
  return g_answerer;
}

bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Runs a modal dialog on the user-interface thread. A modal dialog waits for
// a person, so a worker asking for one waits without a limit (unless the
// dialog watchdog is set, which then also limits the wait for the
// user-interface thread); it is released with false when the application
// ends before the dialog ran.
bool RunModal(const std::function<void()>& show) {
  if (!HaveWidgets()) return false;
  const int watchdog = DialogTimeoutMs();
  return InvokeOnUiThread(show, watchdog > 0 ? watchdog : -1);
}

// The layer's own file dialog (the file widget hosted in a dialog window of
// the layer), on the user-interface thread.
bool ShowFileDialog(FileDialogRequest& request) {
  DWORD flags = OFN_HIDEREADONLY | OFN_EXPLORER;
  if (request.save && request.askReplace) flags |= OFN_OVERWRITEPROMPT;
  if (!request.save) flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | (request.multiSelect ? OFN_ALLOWMULTISELECT : 0);
  CFileDialog dialog(request.save ? FALSE : TRUE, nullptr, nullptr, flags, request.filter.c_str(), nullptr);
  dialog.m_ofn.title = request.title;
  dialog.m_ofn.initialDir = request.initialFolder;
  dialog.m_ofn.fileName = request.initialName;
  dialog.m_ofn.nFilterIndex = request.filterIndex;
  // Unanswered, the dialog closes itself as cancelled after the watchdog
  // time; the hosting dialog window is the parent of the appended part.
  QTimer watchdog;
  if (const int ms = DialogTimeoutMs(); ms > 0) {
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&dialog] {
      if (HWND part = dialog.GetSafeHwnd(); part && ::GetParent(part)) ::EndDialog(::GetParent(part), IDCANCEL);
    });
    watchdog.start(ms);
  }
  if (dialog.DoModal() != IDOK) return false;
  request.paths = dialog.GetPathNames();
  request.filterIndex = dialog.m_ofn.nFilterIndex;
  if ((request.save || !request.multiSelect) && request.paths.size() > 1) request.paths.resize(1);
  return !request.paths.empty();
}

}  // namespace

struct QtUserBridge::Impl {};

QtUserBridge::QtUserBridge() : impl_(std::make_unique<Impl>()) {}
QtUserBridge::~QtUserBridge() = default;

bool QtUserBridge::IsUiThread() const { return rx::ui::IsUiThread(); }

bool QtUserBridge::HasMainWindow() const { return g_poster.load(std::memory_order_acquire) != nullptr; }

bool QtUserBridge::PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const MainWindowPoster* poster = g_poster.load(std::memory_order_acquire);
  return poster != nullptr && (*poster)(message, wParam, lParam);
}

int QtUserBridge::MessageBox(const std::string& text, const std::string& title, uint32_t flags) {
  const MessageBoxLayout layout = LayoutMessageBox(flags);
  if (DialogAnswerer answerer = CurrentAnswerer()) {
    DialogQuestion q;
    q.kind = DialogQuestion::Kind::kMessageBox;
    q.text = text;
    q.title = title;
    q.flags = flags;
    for (int id : layout.buttons) q.captions.push_back(MessageBoxButtonText(id));
    return answerer(q).value_or(0);
  }
  // The layer's own message box, on the user-interface thread.
  int result = 0;
  if (!RunModal([&] { result = rx::ui::dlg::LayerMessageBox(nullptr, text, title, flags); })) return 0;
  return result;
}

int QtUserBridge::Requester(RequesterRequest& request) {
  const RequesterLayout layout = LayoutRequester(request.buttons);
  request.showAgainChecked = false;
  if (layout.order.empty()) return -1;
  const bool box = request.showAgainBox || (request.flags & kRequesterShowAgainBox) != 0;
  if (DialogAnswerer answerer = CurrentAnswerer()) {
    DialogQuestion q;
    q.kind = DialogQuestion::Kind::kRequester;
    q.text = request.text;
    q.captions = request.captions;
    q.flags = request.flags;
    q.showAgainBox = box;
    const std::optional<int> answer = answerer(q);
    if (!answer || *answer < 0 || *answer >= request.buttons) return -1;
    request.showAgainChecked = box && q.showAgainChecked;
    return *answer;
  }
  int result = -1;
  bool ticked = false;
  const bool shown = RunModal([&] {
    rx::platform::RequesterRequest copy = request;
    result = rx::ui::dlg::LayerRequester(nullptr, copy);
    ticked = copy.showAgainChecked;
  });
  if (!shown) return -1;
  request.showAgainChecked = box && ticked;
  return result;
}

bool QtUserBridge::FileDialog(FileDialogRequest& request) {
  if (DialogAnswerer answerer = CurrentAnswerer()) {
    DialogQuestion q;
    q.kind = request.save ? DialogQuestion::Kind::kFileSave : DialogQuestion::Kind::kFileOpen;
    q.text = request.title;
    q.filter = request.filter;
    q.initialFolder = request.initialFolder;
    q.initialName = request.initialName;
    q.multiSelect = request.multiSelect && !request.save;
    const std::optional<int> answer = answerer(q);
    if (!answer || *answer == 0 || q.paths.empty()) return false;
    if (!q.multiSelect) q.paths.resize(1);
    request.paths = std::move(q.paths);
    return true;
  }
  bool chosen = false;
  if (!RunModal([&] { chosen = ShowFileDialog(request); })) return false;
  return chosen;
}

void QtUserBridge::ReleaseMouseCapture() {
  auto release = [] {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  };
  if (rx::ui::IsUiThread()) {
    release();
  } else if (HaveWidgets()) {
    PostToUiThread(release);
  }
}

void QtUserBridge::DispatchPendingCommands(int droppedCommand) {
  // Only what waits now: a command that posts another is not run again here.
  std::vector<MSG> pending;
  MSG m;
  while (::PeekMessage(&m, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE)) pending.push_back(m);
  for (const MSG& c : pending) {
    if (LOWORD(c.wParam) != droppedCommand) ::DispatchMessage(&c);
  }
}

bool QtUserBridge::IsKeyDown(int virtualKey) const {
  // Qt reports the held state of the modifier keys only, and only to its own
  // thread.
  if (!rx::ui::IsUiThread() || !HaveWidgets()) return false;
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  switch (virtualKey) {
    case 0x10: return mods.testFlag(Qt::ShiftModifier);    // shift
    case 0x11: return mods.testFlag(Qt::ControlModifier);  // control
    case 0x12: return mods.testFlag(Qt::AltModifier);      // alt
    default: return false;
  }
}

void QtUserBridge::WaitKeyReleased(int virtualKey, int limitMs) {
  if (!rx::ui::IsUiThread() || !HaveWidgets()) {
    UserBridge::WaitKeyReleased(virtualKey, limitMs);
    return;
  }
  rx::ui::win::WaitKeyUp(virtualKey, limitMs);
}

void InstallQtUserBridge() {
  // Never destroyed: code running during exit may still reach the bridge.
  static QtUserBridge* const bridge = new QtUserBridge;
  rx::platform::SetUserBridge(bridge);
}

void SetMainWindowPoster(MainWindowPoster poster) {
  std::unique_ptr<const MainWindowPoster> fresh;
  if (poster) fresh = std::make_unique<const MainWindowPoster>(std::move(poster));
  std::lock_guard lock(g_hooksMutex);
  const MainWindowPoster* old = g_poster.exchange(fresh.release(), std::memory_order_acq_rel);
  if (old != nullptr) g_retiredPosters.emplace_back(old);
}

void SetDialogAnswerer(DialogAnswerer answerer) {
  std::lock_guard lock(g_hooksMutex);
  g_answerer = std::move(answerer);
}

DialogAnswerer GetDialogAnswerer() { return CurrentAnswerer(); }

int DialogTimeoutMs() {
  const char* value = std::getenv("RX_DIALOG_TIMEOUT_MS");
  if (value == nullptr || *value == '\0') return 0;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms <= 0) return 0;
  return ms > 24L * 3600 * 1000 ? 24 * 3600 * 1000 : static_cast<int>(ms);
}

}  // namespace rx::ui
