#include "io/plugins/plugin_chain_file.h"

#include <cstring>
#include <utility>

#include "engine/core/failure.h"
#include "engine/core/locks.h"
#include "engine/projectfile/riff_bytes.h"
#include "engine/core/play_lock_within.h"
#include "io/plugins/plugin_chunks.h"
#include "io/plugins/plugin_slot_table.h"
#include "io/vst/vst_editor_window.h"
#include "io/vst/vst_plugin.h"
#include "io/vst/vst_preset_files.h"
#include "platform/base/files.h"

namespace rx {

namespace {

// The options' low 16 bits read as a negative number keep the loader quiet.
constexpr int kVstQuietLoad = 0x8000;

constexpr char kMarker[] = "END_OF_DXFILTERGRAF 1234QVRESTARTChunk Container";
static_assert(sizeof kMarker == kChainFileMarkerBytes);

// The marker's end, searched from the start: a DirectX record written
// before it by another system is passed over. npos when none comes within
// the search's reach.
size_t MarkerEnd(std::string_view bytes) {
  const std::string_view marker = ChainFileMarker();
  size_t idle = 0;
  size_t matched = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == marker[matched]) {
      if (++matched == marker.size()) return i + 1;
      continue;
    }
    // The marker has no repeated start: a failed match can only restart here.
    matched = bytes[i] == marker[0] ? 1 : 0;
    if (matched == 0 && ++idle > kChainFileMarkerSearch) break;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view ChainFileMarker() { return std::string_view(kMarker, sizeof kMarker); }

std::string PluginChainFileBytes(const PluginSlotTable* table) {
  const std::vector<std::string> chunks = VstSlotTableChunks(table);
  if (chunks.empty()) return {};
  projectfile::RiffWriter riff;
  riff.Raw(ChainFileMarker());
  riff.BeginList("vsdl");
  for (const std::string& chunk : chunks) riff.Raw(chunk);
  if (!riff.End()) return {};
  return riff.Take();
}

bool WritePluginChainFile(const std::string& path, const PluginSlotTable* table, std::string* error) {
  const platform::FileResult r = platform::WriteFileAtomically(path, PluginChainFileBytes(table));
  if (r == platform::FileResult::kOk) return true;
  if (error) *error = "The plug-in chain could not be saved to\n" + path;
  return false;
}

bool ParsePluginChainFile(std::string_view bytes, PluginChainFileParts* parts, std::string* error) {
  *parts = PluginChainFileParts{};
  if (bytes.empty()) return true;
  const auto fail = [&](const char* why) {
    if (error) *error = why;
    *parts = PluginChainFileParts{};
    return false;
  };
  const size_t end = MarkerEnd(bytes);
  if (end == std::string_view::npos) return fail("This file holds no plug-in chain.");
  parts->otherParts = end > kChainFileMarkerBytes;
  projectfile::RiffReader outer(bytes.substr(end));
  projectfile::RiffChunk list;
  bool found = false;
  while (outer.Next(&list)) {
    if (list.IsList("vsdl")) {
      found = true;
      break;
    }
  }
  if (!found) return fail(outer.Truncated() ? "The plug-in chain file is damaged." : "This file holds no plug-in chain.");
  projectfile::RiffReader inner(list.data);
  projectfile::RiffChunk sub;
  while (inner.Next(&sub)) {
    if (sub.Is("vstx")) {
      parts->vstChunks.emplace_back(sub.whole);
    } else {
      parts->otherParts = true;
    }
  }
  if (inner.Truncated()) return fail("The plug-in chain file is damaged.");
  return true;
}

int ReadPluginChainFile(const std::string& path, PluginSlotTable** table, bool hasPostChain, std::string* error,
                        int* missing) {
  if (missing) *missing = 0;
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    if (error) *error = "The plug-in chain file could not be read:\n" + path;
    return -1;
  }
  PluginChainFileParts parts;
  if (!ParsePluginChainFile(bytes, &parts, error)) return -1;
  // Made aside first: a plug-in that cannot be made takes nothing away.
  PluginSlotTable* fresh = nullptr;
  std::vector<VSTPlugin*> toOpen;
  int placed = 0;
  for (const std::string& chunk : parts.vstChunks) {
    const std::string_view data = std::string_view(chunk).substr(8);
    VstStateHeaderInfo info;
    const bool named = ReadVstStateHeaderInfo({reinterpret_cast<const uint8_t*>(data.data()), data.size()}, &info);
    // Made quietly and told here: the loader names a plug-in that is not
    // installed but drops one whose state is damaged without a word, and
    // the slot loses what it held either way.
    VSTPlugin* p = LoadVstPluginFromChunk(path.c_str(), chunk, kVstChainFileLoadOptions | kVstQuietLoad);
    if (p == nullptr) {
      if (missing) ++*missing;
      if (named) {
        const std::string text = "Failed to load VST plugin:\n\n" + info.displayName;
        (void)ShowMessageText(text.c_str(), mb::kOk | mb::kIconWarning);
      }
      continue;
    }
    // The group and the open editor travel in the stored flags, which
    // making a plug-in from its state leaves to its placer.
    if (named) {
      if (hasPostChain && (info.flags & kVstPluginPreFader)) p->AddFlags(kVstPluginPreFader);
      if (info.flags & kVstPluginEditorOpen) toOpen.push_back(p);
    }
    if (InsertPluginIntoSlotTable(&fresh, p, kSlotFirstFree) == 0) {
      ReleaseVstPlugin(p, 0);
      if (missing) ++*missing;
      continue;
    }
    ++placed;
  }
  // Force Mono is the slot's choice, not the file's: it stays.
  if (*table != nullptr && (*table)->options != 0) {
    if (fresh == nullptr) {
      fresh = new PluginSlotTable;
      fresh->slots.assign(kSlotTableStartCapacity, nullptr);
    }
    fresh->options = (*table)->options;
  }
  PluginSlotTable* old = nullptr;
  {
    PlayLockWithin lock(kPlugInWaitMs);
    if (!lock.Held()) {
      // The playing plug-ins keep the lock (one hung in its processing):
      // the slot stays as it was.
      if (fresh != nullptr) RemovePluginFromSlotTable(&fresh, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
      if (error) *error = "The playing plug-ins do not answer: the plug-in chain was not loaded from\n" + path;
      return -1;
    }
    old = *table;
    *table = fresh;
  }
  if (old != nullptr) RemovePluginFromSlotTable(&old, 0, kSlotRelease | kSlotAll | kSlotFreeTable);
  for (VSTPlugin* p : toOpen) {
    p->ClearFlags(kVstPluginEditorOpen);  // set again by the window it gets
    (void)ShowVstEditor(p, "");
  }
  return placed;
}

}  // namespace rx
