/*
 * Keeps one stack of sections for each pair of project and pane, in a process-wide list searched
 * from the front. The project pointer is only a key and is never dereferenced. ForgetZoomHistory
 * therefore has to run when a project goes, or a new one at the same address would inherit its
 * sections.
 */
#include "engine/project/zoom_history.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace rx {
namespace {

struct Section {
  int64_t first, last;
};
struct PaneHistory {
  const ProjektInfo* project;
  int pane;
  std::deque<Section> sections;  // newest at the front
};
std::vector<PaneHistory> g_histories;

PaneHistory* Find(const ProjektInfo* project, int pane) {
  for (PaneHistory& h : g_histories) {
    if (h.project == project && h.pane == pane) return &h;
  }
  return nullptr;
}

}  // namespace

void PushZoomHistory(const ProjektInfo* project, int pane, int64_t first, int64_t last) {
  if (project == nullptr) return;
  PaneHistory* h = Find(project, pane);
  // A new entry may move the whole vector, so a pointer from Find must not be kept across a push.
  if (h == nullptr) h = &g_histories.emplace_back(PaneHistory{project, pane, {}});
  h->sections.push_front({first, last});
  if (h->sections.size() > kZoomHistoryDepth) h->sections.pop_back();
}

int PopZoomHistory(const ProjektInfo* project, int pane, int64_t* first, int64_t* last) {
  PaneHistory* h = Find(project, pane);
  if (h == nullptr || h->sections.empty()) return 0;
  // Either output may be null; the section leaves the history all the same.
  if (first != nullptr) *first = h->sections.front().first;
  if (last != nullptr) *last = h->sections.front().last;
  h->sections.pop_front();
  return 1;
}

int ZoomHistoryDepth(const ProjektInfo* project, int pane) {
  const PaneHistory* h = Find(project, pane);
  return h != nullptr ? static_cast<int>(h->sections.size()) : 0;
}

void ForgetZoomHistory(const ProjektInfo* project) {
  g_histories.erase(std::remove_if(g_histories.begin(), g_histories.end(),
                                   [project](const PaneHistory& h) { return h.project == project; }),
                    g_histories.end());
}

}  // namespace rx
