#include "shell/siblings/edit_requests.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>
#include <strings.h>

#include "engine/core/records.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/project/project_io.h"
#include "engine/project/projects.h"
#include "engine/project/ranges.h"
#include "engine/storage/filenames.h"
#include "platform/ui/win/app.h"
#include "shell/services/project_view.h"
#include "shell/view/open_file.h"
#include "shell/view/project_window.h"
#include "shell/view/section.h"

namespace rx {
namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// "a,b" as two decimal numbers, nothing after them.
bool ReadPair(const std::string& text, int64_t* a, int64_t* b) {
  const char* p = text.data();
  const char* end = p + text.size();
  auto r = std::from_chars(p, end, *a);
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != ',') return false;
  r = std::from_chars(r.ptr + 1, end, *b);
  return r.ec == std::errc() && r.ptr == end;
}

std::string FullPathOf(const std::string& arg) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(arg, ec);
  return ec ? arg : full.lexically_normal().string();
}

// Paths as the peers compare them: the project header's, any separator.
std::string HeaderKey(const ProjektInfo* project) {
  std::string path = JoinPath(project->pi_Folder, project->pi_Name);
  std::replace(path.begin(), path.end(), '\\', '/');
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

std::set<std::string>& HandedOver() {
  static std::set<std::string> paths;
  return paths;
}

bool ShowsPanes(ProjektInfo* project) {
  return project != nullptr && (IsValidVip(project) || IsValidPhysicalPI(project)) &&
         GetMasterMapping(project, project->pi_ActiveDisplay) != nullptr;
}

void ApplySection(ProjektInfo* project) {
  ApplyPaneSection(project, project->pi_ActiveDisplay, 0, 0);
  (void)RedrawChangedTrackPanes(project, true);
  (void)RefreshProjectWindow(project, 0);
}

// The program that handed the file over is in front; the file it handed
// comes to the front here.
void ComeToFront() {
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    ::SetForegroundWindow(main->m_hWnd);
}

void PostDrawWave() {
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
    main->PostMessage(WM_COMMAND, kCmdDrawWaveShape, 0);
}

// The range start of 106 waits for its end (107).
struct PendingRange {
  bool started = false;
  int64_t start = 0;
};
PendingRange& Pending() {
  static PendingRange p;
  return p;
}

}  // namespace

SampleSpan HandedRegion(int64_t length, int64_t start, int64_t count) {
  length = std::max<int64_t>(length, 0);
  if (start < 0 || start >= length - kShortestHandedRange) start = 0;
  if (count <= 0) return {start, start};
  if (count < kShortestHandedRange || count > length - start) return {start, length};
  return {start, start + count};
}

SampleSpan HandedZoom(int64_t length, int64_t start, int64_t end) {
  length = std::max<int64_t>(length, 0);
  if (start < 0 || start >= length) start = 0;
  if (end > length) end = length;
  if (end < start) end = start;
  return {start, end};
}

std::vector<EditStep> ParseEditCommandLine(const std::vector<std::string>& args) {
  std::vector<EditStep> steps;
  if (args.empty()) return steps;
  const std::string& first = args.front();
  if (first.size() >= 2 && (first[0] == '-' || first[0] == '/') &&
      (first[1] == 'E' || first[1] == 'L' || first[1] == 'e'))
    return steps;
  for (const std::string& arg : args) {
    EditStep step;
    if (StartsWithNoCase(arg, "/REGION:") || StartsWithNoCase(arg, "/ZOOM:")) {
      const bool region = StartsWithNoCase(arg, "/REGION:");
      step.kind = region ? EditStep::kRegion : EditStep::kZoom;
      if (!ReadPair(arg.substr(region ? 8 : 6), &step.a, &step.b)) continue;
    } else if (strcasecmp(arg.c_str(), "/DRAWWAVE") == 0) {
      step.kind = EditStep::kDrawWave;
    } else {
      step.kind = EditStep::kOpen;
      step.path = arg;
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

void ApplyHandedRegion(ProjektInfo* project, int64_t start, int64_t count) {
  if (project == nullptr) return;
  const SampleSpan r = HandedRegion(project->pi_Length, start, count);
  SetRangeBounds(project, r.start, r.end > r.start ? r.end : kRangeCursorAtStart);
}

void ApplyHandedZoom(ProjektInfo* project, int64_t start, int64_t end) {
  if (!ShowsPanes(project)) return;
  const SampleSpan z = HandedZoom(project->pi_Length, start, end);
  // A section of less than two samples shows nothing: the whole file then.
  if (z.end - z.start < 2) return;
  ViewMapping* master = GetMasterMapping(project, project->pi_ActiveDisplay);
  master->vm_First = z.start;
  master->vm_Last = z.end;
  ApplySection(project);
}

int RunEditCommandLine(const std::vector<std::string>& args, ProjektInfo* arrangement) {
  ProjektInfo* last = nullptr;
  int opened = 0;
  for (const EditStep& step : ParseEditCommandLine(args)) {
    switch (step.kind) {
      case EditStep::kOpen:
        // A file that cannot be opened is named with the reason, as any
        // file of the command line.
        last = OpenFileByType(FullPathOf(step.path), 1, 1, arrangement, nullptr, kOpenForCommandLine);
        if (last != nullptr) ++opened;
        break;
      case EditStep::kRegion:
        if (last == nullptr) break;
        ApplyHandedRegion(last, step.a, step.b);
        MarkHandedOver(last);
        break;
      case EditStep::kZoom:
        if (last == nullptr) break;
        ApplyHandedZoom(last, step.a, step.b);
        MarkHandedOver(last);
        break;
      case EditStep::kDrawWave: PostDrawWave(); break;
    }
  }
  if (opened > 0) ComeToFront();
  return opened;
}

void MarkHandedOver(const ProjektInfo* project) {
  if (project != nullptr) HandedOver().insert(HeaderKey(project));
}

bool IsHandedOver(const ProjektInfo* project) {
  return project != nullptr && HandedOver().count(HeaderKey(project)) != 0;
}

void ReportHandedOverSaved(const ProjektInfo* project) {
  if (!IsHandedOver(project)) return;
  NotifyPeersFileSaved(JoinPath(project->pi_Folder, project->pi_Name));
}

void OnPeerEditRequest(int code, const std::string& text) {
  ProjektInfo* active = GetActiveProject();
  int64_t value = 0;
  const bool number = std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
  switch (code) {
    case CM_EDIT_FILE:
    case CM_EDIT_FILE + 1: {
      if (text.empty()) return;
      ProjektInfo* opened = OpenFileByType(FullPathOf(text), 1, 1, nullptr, nullptr, kOpenForCommandLine);
      if (opened == nullptr) return;
      MarkHandedOver(opened);
      const RangeInfo& r = opened->pi_RangeInfo;
      if (r.ri_Right - r.ri_Left < kShortestHandedRange) SetRangeBounds(opened, r.ri_Left, kRangeCursorAtStart);
      Pending() = {};
      ComeToFront();
      return;
    }
    case CM_RANGE_START:
      if (!number || !(IsValidVip(active) || IsValidPhysicalPI(active))) return;
      Pending() = {true, value};
      return;
    case CM_RANGE_END: {
      const PendingRange kept = Pending();
      Pending() = {};
      if (!kept.started || !number || !(IsValidVip(active) || IsValidPhysicalPI(active))) return;
      if (active->pi_Kind != kProjektVirtual && value >= active->pi_Length) return;
      SetRangeBounds(active, kept.start, value > kept.start ? value : kRangeCursorAtStart);
      (void)CenterSectionOnPosition(active, kept.start);
      return;
    }
    case CM_ZOOM_START:
      if (!number || !ShowsPanes(active) || value >= active->pi_Length || value < 0) return;
      GetMasterMapping(active, active->pi_ActiveDisplay)->vm_First = value;
      ApplySection(active);
      return;
    case CM_ZOOM_END: {
      if (!number || !ShowsPanes(active) || value > active->pi_Length) return;
      ViewMapping* master = GetMasterMapping(active, active->pi_ActiveDisplay);
      if (value - master->vm_First < 2) return;
      master->vm_Last = value;
      ApplySection(active);
      return;
    }
    case CM_DRAW_WAVE:
      if (IsValidVip(active) || IsValidPhysicalPI(active)) PostDrawWave();
      return;
    default: return;
  }
}

void InstallEditRequests() {
  SetCmSyncRequestHandler([](int code, const std::string& text) { OnPeerEditRequest(code, text); });
}

}  // namespace rx
