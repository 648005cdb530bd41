#include "shell/view/layout_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/lists.h"
#include "engine/core/failure.h"
#include "engine/periphery/waveview.h"
#include "engine/storage/filenames.h"
#include "engine/storage/mmiofile.h"
#include "engine/storage/systembase.h"
#include "platform/ui/win/app.h"
#include "platform/ui/win/cwnd.h"
#include "shell/document/vel4_doc.h"
#include "engine/core/runtime.h"
#include "shell/view/open_file.h"
#include "shell/view/vel4_view.h"

namespace rx {
namespace {

constexpr size_t kMaxLine = 259;

bool ParseTen(const char* text, WINDOWPLACEMENT* wp) {
  long v[10];
  int used = 0;
  for (long& x : v) {
    int n = 0;
    if (std::sscanf(text + used, " %ld%n", &x, &n) != 1) return false;
    used += n;
  }
  wp->ptMinPosition = {static_cast<LONG>(v[0]), static_cast<LONG>(v[1])};
  wp->ptMaxPosition = {static_cast<LONG>(v[2]), static_cast<LONG>(v[3])};
  wp->rcNormalPosition = {static_cast<LONG>(v[4]), static_cast<LONG>(v[6]), static_cast<LONG>(v[5]),
                          static_cast<LONG>(v[7])};
  wp->flags = static_cast<UINT>(v[8]);
  wp->showCmd = static_cast<UINT>(v[9]);
  return true;
}

std::string FirstWord(const std::string& line) {
  const size_t end = line.find(' ');
  return end == std::string::npos ? line : line.substr(0, end);
}

bool ProjectLine(const ProjektInfo* p, std::string* out) {
  auto* frame = static_cast<CWnd*>(p->pi_Window);
  if (frame == nullptr || frame->m_hWnd == nullptr) return false;
  WINDOWPLACEMENT wp{};
  if (!::GetWindowPlacement(frame->m_hWnd, &wp)) return false;
  *out += "\"" + JoinPath(p->pi_Folder, p->pi_Name) + "\" " + FormatPlacement(wp) + "\r\n";
  return true;
}

void ReportLayoutWriteError(const std::string& path) {
  const std::string text = "The session file\n" + path + "\ncould not be written.";
  (void)ShowMessageText(text.c_str(), MB_OK | MB_ICONERROR);
}

class LoadingLayout {
 public:
  LoadingLayout() : was_((RuntimeFlags2.load() & kRuntime2LoadingLayout) != 0) {
    SetRuntimeFlag2(kRuntime2LoadingLayout, true);
  }
  ~LoadingLayout() { SetRuntimeFlag2(kRuntime2LoadingLayout, was_); }
  LoadingLayout(const LoadingLayout&) = delete;
  LoadingLayout& operator=(const LoadingLayout&) = delete;

 private:
  bool was_;
};

// A wave whose arrangement view shows it keeps a hidden window; the view's
// line brings both back, a line of its own would open it a second time.
bool ShownByItsView(const ProjektInfo* p) {
  if (p->pi_Kind != kProjektWave) return false;
  const ProjektInfo* view = periphery::FindVipForWaveProjekt(p);
  return view != nullptr && view != p && (view->pi_Flags & kPiWaveView) != 0 && view->pi_Window != nullptr;
}

// A layout file is edited by hand and carried between machines: a
// placement from it is kept on this screen, no larger than it, and a
// window it would hide or give an unknown show command is shown normally,
// so that every line ends in a window the user can reach.
WINDOWPLACEMENT OnScreen(WINDOWPLACEMENT wp, HWND window) {
  if (wp.showCmd == SW_HIDE || wp.showCmd > SW_SHOWDEFAULT) wp.showCmd = SW_SHOWNORMAL;
  RECT& r = wp.rcNormalPosition;
  if (r.right <= r.left || r.bottom <= r.top) {
    WINDOWPLACEMENT now{};
    if (::GetWindowPlacement(window, &now)) r = now.rcNormalPosition;
  }
  const int64_t screenW = std::max(::GetSystemMetrics(SM_CXVIRTUALSCREEN), 1);
  const int64_t screenH = std::max(::GetSystemMetrics(SM_CYVIRTUALSCREEN), 1);
  const int64_t w = std::clamp<int64_t>(int64_t{r.right} - r.left, 1, screenW);
  const int64_t h = std::clamp<int64_t>(int64_t{r.bottom} - r.top, 1, screenH);
  const int64_t left = std::clamp<int64_t>(r.left, 0, screenW - w), top = std::clamp<int64_t>(r.top, 0, screenH - h);
  r = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + w), static_cast<LONG>(top + h)};
  return wp;
}

}  // namespace

std::string FormatPlacement(const WINDOWPLACEMENT& wp) {
  char text[160];
  std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d %d %d %d", static_cast<int>(wp.ptMinPosition.x),
                static_cast<int>(wp.ptMinPosition.y), static_cast<int>(wp.ptMaxPosition.x),
                static_cast<int>(wp.ptMaxPosition.y), static_cast<int>(wp.rcNormalPosition.left),
                static_cast<int>(wp.rcNormalPosition.right), static_cast<int>(wp.rcNormalPosition.top),
                static_cast<int>(wp.rcNormalPosition.bottom), static_cast<int>(wp.flags),
                static_cast<int>(wp.showCmd));
  return text;
}

std::vector<LayoutLine> ParseLayoutText(const std::string& text) {
  std::vector<LayoutLine> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line;
    for (size_t i = at; i < end; ++i) {
      if (text[i] != '\r') line += text[i];
    }
    at = end + 1;
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    if (line.empty()) continue;
    const std::string word = FirstWord(line);
    if (line == "end" || line == "[End]" || (!word.empty() && word[0] == '[')) break;
    LayoutLine l;
    std::string lower = word;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "mainwindow") {
      l.mainWindow = true;
      if (!ParseTen(line.c_str() + word.size(), &l.placement)) continue;
    } else if (line[0] == '"') {
      const size_t close = line.find('"', 1);
      l.path = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      const size_t rest = close == std::string::npos ? line.size() : std::min(close + 2, line.size());
      l.placed = ParseTen(line.c_str() + rest, &l.placement);
    } else {
      // A path with a blank and no quotes opens its first word only.
      l.path = word;
      l.placed = ParseTen(line.c_str() + word.size(), &l.placement);
    }
    out.push_back(l);
  }
  return out;
}

bool BuildLayoutText(std::string* text, bool saveProjects) {
  if (text == nullptr) return false;
  text->clear();
  WINDOWPLACEMENT main{};
  CWnd* mainWnd = AfxGetMainWnd();
  if (mainWnd != nullptr && mainWnd->m_hWnd != nullptr) (void)::GetWindowPlacement(mainWnd->m_hWnd, &main);
  *text += "MainWindow " + FormatPlacement(main) + "\r\n";
  if (SysBase != nullptr) {
    // The files first, each where its wave project stands (a file seen in
    // its view by the view's line, which names the file), then the
    // arrangements.
    std::vector<ProjektInfo*> listed;
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_Projekts); p != nullptr; p = ListNextAs(p)) {
      if (ShownByItsView(p)) {
        listed.push_back(periphery::FindVipForWaveProjekt(p));
      } else if (p->pi_Window != nullptr) {
        listed.push_back(p);
      }
    }
    for (ProjektInfo* p = ListFirstAs<ProjektInfo>(&SysBase->sb_PLProjekts); p != nullptr; p = ListNextAs(p)) {
      if (p->pi_Window != nullptr && std::find(listed.begin(), listed.end(), p) == listed.end()) listed.push_back(p);
    }
    for (ProjektInfo* p : listed) {
      if (saveProjects && !SaveProjektCommand(p)) return false;
      (void)ProjectLine(p, text);
    }
  }
  *text += "[End]\r\n";
  return true;
}

bool WriteLayoutFile(const std::string& path, bool saveProjects,
                     const std::function<bool(const std::string& file)>& writeSections) {
  std::string text;
  if (!BuildLayoutText(&text, saveProjects)) return false;
  // Written beside the target and renamed only when whole: a cut file under
  // the chosen name would be read as a layout that lost its projects.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  MmioHandle file = MyOpen(temporary, kMmioCreate | kMmioReadWrite, true);
  if (file == nullptr) return false;
  const int64_t size = static_cast<int64_t>(text.size());
  bool whole = MyWrite(file, text.data(), size, path, true) == size;
  if (whole && !MmioSync(file)) {
    whole = false;
    ReportLayoutWriteError(path);
  }
  MyClose(file);
  if (whole && writeSections && !writeSections(temporary)) {
    whole = false;
    ReportLayoutWriteError(path);
  }
  if (whole && std::rename(temporary.c_str(), path.c_str()) != 0) {
    whole = false;
    ReportLayoutWriteError(path);
  }
  if (!whole) std::remove(temporary.c_str());
  // The ini functions lock a file through a companion beside it; nobody
  // else knows the temporary name.
  std::remove((temporary + ".lock").c_str());
  return whole;
}

namespace {

// A wave laid out in a normal or maximised window comes back inside an
// arrangement of its own; the wave project mode keeps a file read as it
// is in its own wave window. The project whose window shows the line.
ProjektInfo* ShowLaidOut(ProjektInfo* p, bool placed, UINT show) {
  const bool normalOrMaximised = placed && (show == SW_SHOWNORMAL || show == SW_SHOWMAXIMIZED);
  if (p->pi_Kind == kProjektWave && normalOrMaximised) return ShowOpenedProject(p);
  (void)ShowProjectInWindow(p);
  return p;
}

}  // namespace

int ReadLayoutFile(const std::string& path, bool openProjects, bool placeMainWindow) {
  // Other parts of the program keep quiet while a layout is restored.
  LoadingLayout loading;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::vector<LayoutLine> lines = ParseLayoutText(buffer.str());
  for (const LayoutLine& l : lines) {
    if (l.mainWindow) {
      CWnd* mainWnd = AfxGetMainWnd();
      if (placeMainWindow && mainWnd != nullptr && mainWnd->m_hWnd != nullptr) {
        const WINDOWPLACEMENT wp = OnScreen(l.placement, mainWnd->m_hWnd);
        (void)::SetWindowPlacement(mainWnd->m_hWnd, &wp);
      }
      continue;
    }
    if (!openProjects) continue;
    // The layout is a text anyone may edit: a line naming a pipe, a device or
    // a folder would hold the start in an open that waits (or read a disk).
    // A path that is gone is still opened, so that the user is told.
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(l.path, ec);
    if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) continue;
    ProjektInfo* p = OpenFileByType(l.path, 0, 1, nullptr, nullptr, kOpenForLayout | kOpenNotShown);
    if (p == nullptr) continue;
    p = ShowLaidOut(p, l.placed, l.placement.showCmd);
    auto* frame = p != nullptr ? static_cast<CWnd*>(p->pi_Window) : nullptr;
    if (l.placed && frame != nullptr && frame->m_hWnd != nullptr) {
      const WINDOWPLACEMENT wp = OnScreen(l.placement, frame->m_hWnd);
      (void)::SetWindowPlacement(frame->m_hWnd, &wp);
    }
  }
  return static_cast<int>(lines.size());
}

}  // namespace rx
