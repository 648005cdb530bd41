/*
 * Keeps a table of peers and passes numbered text messages between them and this program. Outgoing
 * calls either loop over a snapshot of the table or go straight to SendCmSync, which runs the
 * peer's delivery function. Incoming messages enter at CmSyncReceived, which sorts them by code to
 * a flag or one of the installed handlers. The table is guarded by one mutex that is released
 * before delivery functions and the peer-gone handler run; the flags and the speed factor are
 * atomics.
 */
#include "engine/periphery/periph_cmsync.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/project/project_shell.h"
#include "engine/core/time_texts.h"

namespace rx {
namespace {

struct Entry {
  CmSyncPeer peer;
  CmSyncDelivery deliver;
};

// Guards g_peers and g_nextId. It is not recursive, so code holding it must not call another
// function here that locks it.
std::mutex g_mutex;
std::vector<Entry> g_peers;
int g_nextId = 1;
std::atomic<bool> g_burnerAnswered{false};
std::atomic<bool> g_enabled{true};
CmSyncEditDoneHandler g_editDone;
CmSyncPeerGoneHandler g_peerGone;
CmSyncRequestHandler g_request;

// The dot counts only when it lies after the last slash: "x/take.wav" gives "x/take.HDP", while
// "a.b/take" keeps its folder name and gives "a.b/take.HDP".
std::string WithHeaderExtension(std::string path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".HDP";
}

void SendToAll(int code, const std::string& text) {
  if (!g_enabled.load()) return;
  // Only ids are collected under the lock, because SendCmSync locks the same mutex. A peer that
  // leaves in between is simply not found there.
  std::vector<int> ids;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const Entry& e : g_peers) ids.push_back(e.peer.id);
  }
  for (int id : ids) SendCmSync(id, code, text);
}

}  // namespace

int RegisterCmSyncPeer(uint32_t kind, bool burnerWindow, CmSyncDelivery deliver) {
  if (!deliver) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (static_cast<int>(g_peers.size()) >= kCmSyncMaxPeers) return 0;
  Entry e;
  // Ids start at 1, which leaves 0 free as the failure result, and are not reused: after 1 and 2,
  // with 1 gone, the next peer gets 3.
  e.peer.id = g_nextId++;
  e.peer.kind = kind;
  e.peer.burnerWindow = burnerWindow;
  e.deliver = std::move(deliver);
  g_peers.push_back(std::move(e));
  return g_peers.back().peer.id;
}

void UnregisterCmSyncPeer(int id) {
  std::vector<uint32_t> gone;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The kind is noted before the entry is erased, since the handler needs it afterwards. An
    // unknown id leaves the list empty and nobody is told.
    for (const Entry& e : g_peers)
      if (e.peer.id == id) gone.push_back(e.peer.kind);
    g_peers.erase(std::remove_if(g_peers.begin(), g_peers.end(), [id](const Entry& e) { return e.peer.id == id; }),
                  g_peers.end());
  }
  // Told outside the lock: the handler looks at the table again.
  if (g_peerGone)
    for (uint32_t kind : gone) g_peerGone(kind);
}

void SetCmSyncEditDoneHandler(CmSyncEditDoneHandler handler) { g_editDone = std::move(handler); }
void SetCmSyncPeerGoneHandler(CmSyncPeerGoneHandler handler) { g_peerGone = std::move(handler); }
void SetCmSyncRequestHandler(CmSyncRequestHandler handler) { g_request = std::move(handler); }

int SendEditFileToPeers(const std::string& path) {
  if (!g_enabled.load()) return 0;
  int reached = 0;
  for (const CmSyncPeer& p : GetCmSyncPeers())
    if (SendCmSync(p.id, CM_EDIT_FILE, path)) ++reached;
  return reached;
}

std::vector<CmSyncPeer> GetCmSyncPeers() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<CmSyncPeer> out;
  for (const Entry& e : g_peers) out.push_back(e.peer);
  return out;
}

bool SendCmSync(int peer, int code, const std::string& text) {
  CmSyncDelivery deliver;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = std::find_if(g_peers.begin(), g_peers.end(), [peer](const Entry& e) { return e.peer.id == peer; });
    if (it == g_peers.end()) return false;
    // The function is copied because the iterator may dangle once the lock is released and another
    // thread changes the table.
    deliver = it->deliver;
  }
  // Delivered outside the lock: a peer may answer at once.
  return deliver(code, text);
}

void CmSyncReceived(int /*peer*/, int code, const std::string& text) {
  if (code == kCmSyncBurnerReady) g_burnerAnswered.store(true);
  // These two codes end here even without a handler or with an empty path, so the request handler
  // never sees them.
  if (code == CM_EDIT_CLOSED || code == CM_EDIT_SAVED) {
    if (g_editDone && !text.empty()) g_editDone(text, code == CM_EDIT_CLOSED);
    return;
  }
  if (code != kCmSyncBurnerReady && g_request) g_request(code, text);
}

// The answer stays set until cleared, so clear it before asking again or an earlier answer is
// taken for the new one.
bool CmSyncBurnerAnswered() { return g_burnerAnswered.load(); }
void ClearCmSyncBurnerAnswered() { g_burnerAnswered.store(false); }
void SetCmSyncEnabled(bool enabled) { g_enabled.store(enabled); }
bool IsCmSyncEnabled() { return g_enabled.load(); }

void NotifyPeersEditClosed(const std::string& path) { SendToAll(CM_EDIT_CLOSED, WithHeaderExtension(path)); }
void NotifyPeersFileClosed(const std::string& path) { SendToAll(CM_FILE_CLOSED, path); }
void NotifyPeersFileSaved(const std::string& path) { SendToAll(CM_EDIT_SAVED, WithHeaderExtension(path)); }

namespace {
std::atomic<bool> g_stopSuppressed{false};
}  // namespace

bool SyncSendVisibleSection(const ProjektInfo* project, int64_t* startMs, int64_t* endMs) {
  if (project == nullptr || project->pi_Rate <= 0) return false;
  const auto* first = ListFirstAs<SampleInfo>(&project->pi_Samples);
  if (first == nullptr) return false;
  // The first track's view stands for the whole project. The pane is clamped to the three views,
  // so 5 reads view 2. At rate 44100, a first sample of 22050 gives 500 ms.
  const ViewMapping& m = first->si_Views[std::clamp(project->pi_ActiveDisplay, 0, 2)];
  const int64_t rate = project->pi_Rate;
  if (startMs != nullptr) *startMs = m.vm_First * 1000 / rate;
  if (endMs != nullptr) *endMs = m.vm_Last * 1000 / rate;
  return true;
}

void SyncSendStart() { SendToAll(CM_START, std::string()); }

void SyncSendStop() {
  // The exchange reads and clears the flag in one step, so one suppression swallows one stop, even
  // if it was requested twice.
  if (g_stopSuppressed.exchange(false)) return;
  SendToAll(CM_STOP, std::string());
}

void SuppressNextSyncStop() { g_stopSuppressed.store(true); }

namespace {
std::atomic<double> g_speedFactor{1.0};
}  // namespace

// SyncSendPosition divides by this value, so zero, infinity and NaN are never stored.
void SetCmSyncSpeedFactor(double factor) { g_speedFactor.store(factor == 0.0 || !std::isfinite(factor) ? 1.0 : factor); }
double CmSyncSpeedFactor() { return g_speedFactor.load(); }

void SyncSendPosition(int64_t ms) {
  const double at = static_cast<double>(ms) / CmSyncSpeedFactor();
  // A peer reads the value as a 32-bit count of ms: beyond it the value
  // stays at the end instead of wrapping to an early position.
  const double limit = static_cast<double>(INT32_MAX);
  // With factor 2, 1001 ms becomes 500.5 and is sent as "500". The clamp comes before the cast
  // because converting a double outside the integer's range is undefined.
  SendToAll(CM_POSITION, std::to_string(static_cast<int64_t>(std::clamp(at, -limit, limit))));
}

void SyncSendCursorPosition(const ProjektInfo* project) {
  if (project == nullptr || !IsCmSyncEnabled()) return;
  SyncSendPosition(SamplesToMs(project, project->pi_RangeInfo.ri_Left));
}

void InstallCmSyncShellHook() {
  GetShellHooks().notifyPeersEditClosed = [](const char* path) {
    if (path != nullptr) NotifyPeersEditClosed(path);
  };
}

}  // namespace rx
