/*
 * Gets a video program registered as a peer and sends it a disc project. OpenVideoOnDVD starts the
 * configured program through StartAndWait only when there is no eligible peer, then collects the
 * peers anew, because one may have registered during the wait. ProcessRunFlag is set to 1 around
 * the wait, and a 0 in it ends the wait early.
 */
#include "shell/services/video_program.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/playback/play_project.h"
#include "engine/storage/progress.h"
#include "engine/storage/systembase.h"
#include "platform/base/files.h"
#include "platform/base/process.h"
#include "platform/base/userbridge.h"
#include "shell/services/abort_window.h"
#include "engine/periphery/periph_cmsync.h"
#include "engine/project/project_shell.h"
#include "engine/core/runtime.h"

namespace rx {
namespace {

// While this function is empty the wait pumps messages and sleeps; once set, it replaces both.
std::function<void()>& WaitRound() {
  static std::function<void()> round;
  return round;
}

// Peers that can be the video program: programs of the family that are not
// the burning program.
std::vector<int> EligiblePeers() {
  std::vector<int> ids;
  for (const CmSyncPeer& p : GetCmSyncPeers())
    if (p.kind == 0 && !p.burnerWindow) ids.push_back(p.id);
  return ids;
}

// "/a/b" gives "/a" and "/b" gives "/", so the root is kept; a name without a slash gives an empty
// folder.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// Starts the program and waits until another peer registers, the user
// cancels or the rounds run out. False when it could not be started.
bool StartAndWait(const std::string& program) {
  const unsigned code = platform::StartProgramIn({program}, FolderOf(program));
  if (code <= 31) {
    char text[96];
    std::snprintf(text, sizeof text, "The program could not be started (error %u).", code);
    platform::GetUserBridge().MessageBox(text, "", 0);
    return false;
  }
  const size_t before = GetCmSyncPeers().size();
  ProcessRunFlag = 1;
  CAbortWindow wait("starting", true, nullptr);
  int rounds = 0;
  bool cancelled = false;
  // With the 10 ms sleep, 10000 rounds make a wait of at least 100 seconds before it gives up.
  for (; rounds < kVideoProgramWaitRounds && GetCmSyncPeers().size() <= before; ++rounds) {
    if (WaitRound()) {
      WaitRound()();
    } else {
      PumpProgressMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The wait can be cancelled through its window or by clearing ProcessRunFlag elsewhere.
    if (wait.Cancelled() || ProcessRunFlag.load() == 0) {
      cancelled = true;
      break;
    }
  }
  char line[1024];
  std::snprintf(line, sizeof line, "OpenVideoOnDVD - start app %s, waiting %d, break %d, apps found %d, old %d",
                program.c_str(), rounds, cancelled ? 1 : 0, static_cast<int>(GetCmSyncPeers().size()),
                static_cast<int>(before));
  (void)AppendCrashLog(line, 1);
  // Resets the abort state, so that a cancelled wait does not carry over into the next operation.
  SetAbortRequest(0);
  ProcessRunFlag = 1;
  // Also true after a cancel or when the rounds ran out; the caller then may find no peer and
  // return 0 instead of -1.
  return true;
}

}  // namespace

void SetVideoProgramWaitRound(std::function<void()> round) { WaitRound() = std::move(round); }

int OpenVideoOnDVD(const std::string& discProject) {
  const std::string program = GetProgramFolders().videoProgram;
  if (program.empty() || !platform::FileExists(program)) return -1;
  if (EligiblePeers().empty() && !StartAndWait(program)) return -1;
  int sent = 0;
  if (!discProject.empty()) {
    // Only peers for which SendCmSync succeeds are counted.
    for (int id : EligiblePeers())
      if (SendCmSync(id, CM_LOAD_CD_PROJECT, discProject)) ++sent;
  }
  char line[96];
  std::snprintf(line, sizeof line, "OpenVideoOnDVD - sending %d CM_LOAD_CD_PROJECT", sent);
  (void)AppendCrashLog(line, 0);
  return sent;
}

void InstallVideoProgram() { GetShellHooks().openVideoProgram = &OpenVideoOnDVD; }

}  // namespace rx
