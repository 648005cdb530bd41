#pragma once
// The program's project windows follow what an edit or a bounce changed:
// a pane centres on a border it no longer shows, an arrangement's panes
// widen their track span to a new track. The windows' code installs those
// handlers; a test of that behaviour installs these, which move the panes'
// records as the windows do, and gives back the handlers it found.
// Test thread only.
#include <algorithm>
#include <cstdint>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/project/project_shell.h"

namespace rx::panetest {

class ScopedPaneFollowHooks {
 public:
  ScopedPaneFollowHooks() : before_(GetShellHooks()) {
    ShellHooks& hooks = GetShellHooks();
    hooks.centerSectionOn = &Centre;
    hooks.widenVisibleTracks = &Widen;
  }
  ~ScopedPaneFollowHooks() {
    ShellHooks& hooks = GetShellHooks();
    hooks.centerSectionOn = before_.centerSectionOn;
    hooks.widenVisibleTracks = before_.widenVisibleTracks;
  }
  ScopedPaneFollowHooks(const ScopedPaneFollowHooks&) = delete;
  ScopedPaneFollowHooks& operator=(const ScopedPaneFollowHooks&) = delete;

 private:
  // Every shown pane of every wave keeps its width and centres on the
  // position unless it already shows it.
  static bool Centre(ProjektInfo* project, int64_t position) {
    const int panes = std::clamp(project->pi_Displays, 1, 3);
    bool moved = false;
    for (auto* s = ListFirstAs<SampleInfo>(&project->pi_Samples); s != nullptr; s = ListNextAs(s)) {
      for (int i = 0; i < panes; ++i) {
        ViewMapping& v = s->si_Views[i];
        if (position >= v.vm_First && position <= v.vm_Last) continue;
        const int64_t width = std::max<int64_t>(v.vm_Last - v.vm_First, 0);
        v.vm_First = std::clamp<int64_t>(position - width / 2, 0, std::max<int64_t>(project->pi_Length - width, 0));
        v.vm_Last = v.vm_First + width;
        moved = true;
      }
    }
    if (moved) {
      if (const auto& repaint = GetShellHooks().repaintRange) repaint(project);
    }
    return moved;
  }
  static void Widen(ProjektInfo* project, int trackIndex) {
    if (trackIndex < 0) return;
    const int panes = std::clamp(project->pi_Displays, 1, 3);
    for (int i = 0; i < panes; ++i) {
      project->pi_VisibleStartChannels[i] = std::min(project->pi_VisibleStartChannels[i], trackIndex);
      project->pi_VisibleEndChannels[i] = std::max(project->pi_VisibleEndChannels[i], trackIndex + 1);
    }
  }

  ShellHooks before_;
};

}  // namespace rx::panetest
