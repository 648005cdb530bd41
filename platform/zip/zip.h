#pragma once
// Packing files into a zip archive and unpacking a whole archive into a
// folder, over libzip. Callers use CInfoZip; the functions below it are
// the one implementation it runs on. Nothing here changes the working
// directory.
#include <cstdint>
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

// Packs `files` (stored under their file names, without folders; two of one
// name fail the pack) into a new archive at `archive`, replacing an older
// one only when the new one was written completely.
ZipResult PackFiles(const std::string& archive, const std::vector<std::string>& files);

// Unpacks every entry of `archive` below `targetFolder`, each streamed to
// disk through a bounded buffer and renamed into place once complete. An
// entry whose name is absolute or climbs out of the folder (".."; '\' counts
// as '/'), or that would pass through a symbolic link already standing in the
// folder, refuses the whole archive (kUnsafeEntry) before anything is
// written. `written` receives the paths made.
ZipResult UnpackAll(const std::string& archive, const std::string& targetFolder,
                    std::vector<std::string>* written = nullptr);

// True when `entryName` stays inside the folder it is unpacked into.
bool IsSafeEntryName(const std::string& entryName);

// The program's zip archiver (the usage-statistics file is packed and
// unpacked through it). The packer and the unpacker are "loaded" before use
// and report their version; problems inside an operation reach the user as
// "Zip error %d:\n%s". UI thread only.
class CInfoZip {
 public:
  // Error states.
  static constexpr int32_t kLibraryMissing = 1;  // a library could not be loaded
  static constexpr int32_t kEntryMissing = 2;    // an entry point is missing
  static constexpr int32_t kNotLoaded = 3;       // a version was asked of a library not loaded

  // What an operation reports to Callback: a processed file, or an error.
  static constexpr int32_t kActionFile = 1;

  CInfoZip() = default;
  CInfoZip(const CInfoZip&) = delete;
  CInfoZip& operator=(const CInfoZip&) = delete;
  virtual ~CInfoZip();

  // 1 when packing (unpacking) is ready; 0 with the error state set.
  int LoadZipDll();
  int LoadUnzDll();
  // The library's version, 0 with error state kNotLoaded when not loaded.
  int GetZipVersion();
  int GetUnzVersion();
  // Packs the files (stored under their names) into the archive; TRUE (1)
  // when every file was packed.
  int ZipFiles(const std::string& archive, const std::vector<std::string>& files);
  // Unpacks every entry of the archive into the folder (entries that would
  // leave it refuse the archive); the names unpacked are reported. Always 1:
  // problems reach the user through the callback.
  int UnzipAll(const std::string& archive, const std::string& targetFolder);
  void UnloadZipDll();
  void UnloadUnzDll();  // also forgets the reported names

  // Reports of both operations: an error (code not 0) shows "Zip error
  // %d:\n%s"; a processed file (action kActionFile) is added to the
  // caller's names when a caller is given. Always 0.
  static int Callback(CInfoZip* caller, int32_t action, int32_t error, const std::string& text);

  int32_t ErrorState() const { return m_ErrorState; }
  const std::vector<std::string>& ReportedNames() const { return m_Names; }

 private:
  int32_t m_ErrorState = 0;
  bool m_ZipLoaded = false;
  bool m_UnzLoaded = false;
  std::vector<std::string> m_Names;
};

}  // namespace rx::zip
