#pragma once
// The engine as the import targets need it: a system base, a scripted user
// bridge that answers every question at once (first button, OK, dialogs
// cancelled), and after each input every project closed and the input
// folder emptied, so that inputs never build on each other.
#include "engine/project/projects.h"
#include "engine/storage/systembase.h"
#include "fuzz/support/fuzz_files.h"
#include "engine/project/project_io.h"
#include "platform/base/userbridge.h"

namespace rx::fuzz {

class EngineSession {
 public:
  static EngineSession& Get() {
    static EngineSession session;
    return session;
  }
  platform::ScriptedUserBridge& Bridge() { return bridge_; }

  // Called at the end of every input.
  void Reset() {
    SetActiveProject(nullptr);
    CloseAllProjekte(0);
    bridge_.ClearQuestions();
    ClearInputFolder();
  }

 private:
  EngineSession() {
    (void)InputFolder();  // the private settings folder before anything reads it
    if (InitSystemBase() != 1) std::abort();
    platform::SetUserBridge(&bridge_);
    bridge_.SetUiThreadToCurrent();
  }
  platform::ScriptedUserBridge bridge_;
};

}  // namespace rx::fuzz
