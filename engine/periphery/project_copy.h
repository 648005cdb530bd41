#pragma once
// Complete copies of arrangements: the arrangement and every wave project it
// plays from go into one new folder (sub-folders such as "FreezeData/"
// kept), and the arrangement continues from there.
#include <functional>
#include <string>

#include "engine/core/records.h"

namespace rx::periphery {

// "Factors" "Flags3" bit 0: do not ask before overwriting files of a copy.
inline constexpr int kFlags3NoOverwriteQuestion = 0x1;
// "Factors" "Flags6" bit 0x100: wave projects from sub-folders go directly
// into the target folder ("FreezeData/" excepted).
inline constexpr int kFlags6FlattenCopy = 0x100;

// A copy of a wave project as a WAVE file at `path` (its data, markers,
// ranges and INFO texts), opened as a new wave project. Null when the
// source is no wave project or the file cannot be written or opened; a
// half-written file is deleted. An existing file at `path` is replaced. UI
// thread; writes and reads the disk.
ProjektInfo* CopyWaveProjektAsWave(ProjektInfo* wave, const std::string& path);
// Bytes the copy needs: the data of every used wave project and the
// arrangement file.
int64_t EstimateVipCopySize(const ProjektInfo* arrangement);

// The folder a wave project goes to (created when it is a sub-folder).
std::string GetCopyTargetFolder(const ProjektInfo* arrangement, const ProjektInfo* wave,
                                const std::string& newFolder);

// 1 copied (the arrangement now lives in `folder`), 0 refused, cancelled or
// failed (the arrangement, its undo history and its wave projects are left
// as they were; files already copied stay in the target), -1 the user wants
// another folder. The undo history is deleted only after the copy
// succeeded, since its snapshots still play from the old wave projects.
int CopyCompleteVip(ProjektInfo* arrangement, const std::string& folder);

// The command: asks for the folder (kind 42) and copies; 1 copied.
int SaveCompleteVipCommand(ProjektInfo* arrangement);

// The folder chooser of the command (start folder in, chosen folder out);
// by default the user bridge's file dialog, whose chosen path is the folder.
using FolderChooser = std::function<bool(const std::string& title, const std::string& start, std::string* out)>;
void SetCopyFolderChooser(FolderChooser chooser);

}  // namespace rx::periphery
