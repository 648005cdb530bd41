#pragma once
// Packing files into a zip archive and unpacking a whole archive into a
// folder, over libzip. Nothing here changes the working directory.
#include <string>
#include <vector>

namespace rx::zip {

enum class ZipResult {
  kOk = 0,
  kNoFiles,         // nothing to pack
  kCannotOpen,      // archive could not be opened or created
  kSourceMissing,   // a file to pack could not be read
  kWriteFailed,     // the archive could not be written
  kUnsafeEntry,     // an entry would leave the target folder
  kExtractFailed,   // an entry could not be read or written
};

const char* ZipResultText(ZipResult result);

// Packs `files` (stored under their file names, without folders) into a new
// archive at `archive`, replacing an older one only when the new one was
// written completely.
ZipResult PackFiles(const std::string& archive, const std::vector<std::string>& files);

// Unpacks every entry of `archive` below `targetFolder`. An entry whose
// name is absolute or climbs out of the folder ("..") refuses the whole
// archive before anything is written. `written` receives the paths made.
ZipResult UnpackAll(const std::string& archive, const std::string& targetFolder,
                    std::vector<std::string>* written = nullptr);

// True when `entryName` stays inside the folder it is unpacked into.
bool IsSafeEntryName(const std::string& entryName);

}  // namespace rx::zip
