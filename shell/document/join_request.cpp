#include "shell/document/join_request.h"

#include <cstdint>

#include "engine/core/records.h"
#include "engine/edit/clip_paste.h"
#include "engine/periphery/regroup.h"
#include "engine/project/project_io.h"
#include "engine/project/projects.h"
#include "engine/services/strings.h"
#include "shell/services/project_view.h"
#include "engine/core/runtime.h"

namespace rx {

namespace {

struct JoinRequest {
  ProjektInfo* first = nullptr;
  uint64_t serial = 0;  // a record at the same address later is another project
  JoinRequestKind kind = JoinRequestKind::kNone;
};
JoinRequest& Request() {
  static JoinRequest r;
  return r;
}

constexpr int kActivateSecondTextId = 319;

// The first project may have closed while the request waited.
bool IsOpen(const ProjektInfo* p, uint64_t serial) { return FindOpenProjekt(p, serial) != nullptr; }

}  // namespace

void ArmJoinRequest(ProjektInfo* first, JoinRequestKind kind) {
  if (first == nullptr || kind == JoinRequestKind::kNone) return;
  Request() = JoinRequest{first, first->pi_Serial, kind};
  SetStatusText(ResString(kActivateSecondTextId, "Activate the 2nd project window now!").c_str(), 0);
}

JoinRequestKind PendingJoinRequest() { return Request().kind; }

void CancelJoinRequest() { Request() = JoinRequest{}; }

void ForgetJoinRequestOf(const ProjektInfo* project) {
  if (project != nullptr && Request().first == project) CancelJoinRequest();
}

int CompleteJoinRequest(ProjektInfo* activated) {
  const JoinRequest r = Request();
  if (r.kind == JoinRequestKind::kNone || activated == nullptr || activated == r.first) return 0;
  CancelJoinRequest();
  SetStatusText("", 0);
  if (!IsOpen(r.first, r.serial)) return 0;
  int done = 0;
  if (r.kind == JoinRequestKind::kAppend) {
    // A wave appended to an arrangement becomes an object of the active
    // wave project, and the window that took the activation is the
    // arrangement's: the wave the user started from is the active one
    // while it is placed.
    ProjektInfo* const active = GetActiveProject();
    const bool placeWave = activated->pi_Kind == kProjektVirtual && r.first->pi_Kind == kProjektWave;
    if (placeWave) SetActiveProject(r.first);
    done = AttachProject(activated, r.first);
    if (placeWave) SetActiveProject(active);
  } else {
    done = periphery::JoinProjekts(r.first, activated);
  }
  if (done != 0) (void)RefreshProjectWindow(activated, 0);
  return done;
}

}  // namespace rx
