#pragma once
// A plug-in's programs and parameters in and out of four forms: a program
// file (".fxp"), a bank file (".fxb"), the stored-state record projects
// and chain files embed for every VST plug-in, and the in-memory snapshot
// used to copy a plug-in. Program and bank files are big-endian; the
// stored-state header's own numbers are little-endian.
//
// User-interface thread only (the plug-in is not processing).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rx {

class VSTPlugin;

inline constexpr size_t kVstProgramHeaderBytes = 56;
inline constexpr size_t kVstBankHeaderBytes = 156;
inline constexpr size_t kVstStateHeaderBytes = 516;
// Larger chunks are refused when read, whatever the record claims.
inline constexpr uint32_t kVstMaxChunkBytes = 64u << 20;
// Program and bank files are read whole, up to this size.
inline constexpr int64_t kVstMaxPresetFileBytes = 256ll << 20;

// The stored-state record's flag bits taken from and given to a plug-in.
inline constexpr uint32_t kVstStateFlagMask = 0x840018;

// The in-memory snapshot: a stored-state record.
struct VstStoredState {
  std::vector<uint8_t> record;
};

enum class VstPresetKind { kProgram, kBank };

// The bytes of a program file, a bank file or a stored-state record of the
// plug-in as it is now (empty when it is not loaded). A bank selects every
// program in turn and the current one again at the end.
[[nodiscard]] std::vector<uint8_t> VstPresetFileBytes(VSTPlugin& plugin, VstPresetKind kind);
[[nodiscard]] std::vector<uint8_t> VstStoredStateBytes(VSTPlugin& plugin);

// Writes a program or bank file through a temporary file beside `path`,
// renamed over it only when every byte was written; the old file stays
// otherwise. False with the reason in `error`.
bool SaveVstPresetFile(VSTPlugin& plugin, VstPresetKind kind, const std::string& path, std::string* error);

// 1 on success, -1 when the file cannot be read, is short or carries a
// count or chunk beyond its bytes; what was set before the fault stays.
// A program file names the program after the file when the file's base
// name is shorter than 24 characters, unless `keepStoredName` (Shift held).
int LoadVstPresetFile(VSTPlugin& plugin, VstPresetKind kind, const std::string& path, bool keepStoredName);
// The same on bytes already read (`fileName` names the program as above;
// empty keeps the stored name).
int LoadVstPresetBytes(VSTPlugin& plugin, VstPresetKind kind, std::span<const uint8_t> bytes,
                       const std::string& fileName);

// A stored-state record: 516-byte header, program and parameters, chunk.
// 1 on success with the record's length in `consumed` (a chunk the plug-in
// cannot take is skipped, so what follows stays in step), else -1.
int LoadVstStoredState(VSTPlugin& plugin, std::span<const uint8_t> record, size_t* consumed);

// The snapshot: taken anew (a previous one is dropped), and restored.
void TakeVstSnapshot(VSTPlugin& plugin);
int RestoreVstSnapshot(VSTPlugin& plugin);

// The fields of a stored-state header a caller needs before it makes a
// plug-in: the DLL's file name, the display name and the shell id.
struct VstStateHeaderInfo {
  std::string fileName;
  std::string displayName;
  uint32_t flags = 0;
  int32_t shellId = 0;
};
[[nodiscard]] bool ReadVstStateHeaderInfo(std::span<const uint8_t> record, VstStateHeaderInfo* info);

// The file name proposed for saving the current program or bank: the
// program's name made usable as a file name, with the kind's extension.
[[nodiscard]] std::string ProposedVstPresetFileName(VSTPlugin& plugin, VstPresetKind kind);

}  // namespace rx
