/*
 * Passes the storage's requests on to callbacks kept in one table for the whole process. An empty
 * slot has a fallback: the file dialog goes to the user bridge, the colour waveform counts as off
 * and its data calls do nothing. The table is handed out by reference and has no lock, so slots
 * must be filled before other threads call through them.
 */
#include "engine/storage/storage_hooks.h"

#include <utility>

#include "platform/base/userbridge.h"

namespace rx {

StorageHooks& GetStorageHooks() {
  static StorageHooks hooks;
  return hooks;
}

// formatImport, dumpBox, importAsDump and okCaption are not passed on, so importAsDump comes back
// as it was given.
int RunBridgeFileDialog(VelFileDialogRequest& request) {
  // Cleared first, so that a cancelled request does not return the paths of an earlier one.
  request.paths.clear();
  platform::FileDialogRequest q;
  q.save = request.save;
  q.askReplace = request.askReplace;
  q.multiSelect = request.multiSelect && !request.save;
  q.title = request.title;
  q.filter = request.filter;
  q.initialFolder = request.initialFolder;
  q.initialName = request.initialName;
  q.filterIndex = request.filterIndex;
  // An accepted dialog without a path counts as Cancel, and filterIndex then keeps the caller's
  // value.
  if (!platform::GetUserBridge().FileDialog(q) || q.paths.empty()) return 0;
  request.filterIndex = q.filterIndex;
  // The test above guarantees at least one path, so this only cuts and never adds an empty one.
  if (!q.multiSelect) q.paths.resize(1);
  request.paths = std::move(q.paths);
  return 1;
}

int AskVelFileDialog(VelFileDialogRequest& request) {
  const auto& ask = GetStorageHooks().velFileDialog;
  return ask ? ask(request) : RunBridgeFileDialog(request);
}

bool ColourWaveformShown() {
  const auto& on = GetStorageHooks().isColourWaveformOn;
  return on ? on() : false;
}

void PrepareSampleColours(SampleInfo* sample) {
  if (const auto& prepare = GetStorageHooks().prepareColourData) prepare(sample);
}

void FeedSampleColours(SampleInfo* sample, const void* data, int64_t start, int64_t count) {
  if (const auto& feed = GetStorageHooks().feedColourBlock) feed(sample, data, start, count);
}

void FinishSampleColours(SampleInfo* sample) {
  if (const auto& finish = GetStorageHooks().finishColourData) finish(sample);
}

void FreeSampleColours(SampleInfo* sample) {
  if (const auto& release = GetStorageHooks().freeColourData) release(sample);
}

}  // namespace rx
