/*
 * Packs files into zip archives and unpacks them with libzip, and wraps both operations in
 * CInfoZip, which turns their results into user messages and a list of names. PackFiles collects
 * the files and lets zip_close produce the archive; UnpackAll checks the names in a first pass and
 * writes in a second. Both stop at the first problem, and ArchivePtr then discards the open
 * archive. CInfoZip marks itself loaded on demand and hands outcomes to Callback, where the
 * message is shown or the name stored.
 */
#include "platform/zip/zip.h"

#include <zip.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/base/files.h"
#include "platform/base/userbridge.h"

namespace rx::zip {
namespace {

using platform::CheckStaysInFolder;
using platform::ConfinedFileWriter;
using platform::CreateFolderBelow;
using platform::CreateFolderTree;
using platform::FileExists;
using platform::FileResult;

// zip_discard frees the handle and drops pending changes, where zip_close would write them. An
// early return from PackFiles therefore leaves the disk as it was.
struct ArchiveCloser {
  void operator()(::zip_t* z) const { zip_discard(z); }
};
using ArchivePtr = std::unique_ptr<::zip_t, ArchiveCloser>;

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// These texts follow "Zip error %d:" in the user's message. The switch has no default, so
// compilers can warn when a new ZipResult lacks a text.
const char* ZipResultText(ZipResult result) {
  switch (result) {
    case ZipResult::kOk: return "ok";
    case ZipResult::kNoFiles: return "no files to pack";
    case ZipResult::kCannotOpen: return "the archive cannot be opened";
    case ZipResult::kSourceMissing: return "a file to pack cannot be read";
    case ZipResult::kWriteFailed: return "the archive cannot be written";
    case ZipResult::kUnsafeEntry: return "the archive holds an entry outside its folder";
    case ZipResult::kExtractFailed: return "an entry cannot be unpacked";
  }
  return "unknown";
}

// Judges the name alone, without looking at the disk; links already standing in the folder are the
// business of CheckStaysInFolder in UnpackAll.
bool IsSafeEntryName(const std::string& entryName) {
  if (entryName.empty()) return false;
  if (entryName[0] == '/' || entryName[0] == '\\') return false;
  if (entryName.size() >= 2 && entryName[1] == ':') return false;  // drive letter
  size_t start = 0;
  // Walks the parts between separators. For "sub/b.txt" (9 characters) the first part ends at 3,
  // the second runs from 4 to 9, and start becomes 10, which ends the loop.
  while (start <= entryName.size()) {
    size_t end = entryName.find_first_of("/\\", start);
    if (end == std::string::npos) end = entryName.size();
    const std::string_view part(entryName.data() + start, end - start);
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

ZipResult PackFiles(const std::string& archive, const std::vector<std::string>& files) {
  if (files.empty()) return ZipResult::kNoFiles;
  // libzip writes the new archive under a name of its own and renames it
  // over the old one only on a complete close; an archive left unclosed is
  // discarded, so a failed pack never destroys the old archive.
  int error = 0;
  // ZIP_TRUNCATE makes libzip ignore the entries of an existing archive, so the new one holds just
  // the given files.
  ArchivePtr z(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!z) return ZipResult::kCannotOpen;
  for (const std::string& file : files) {
    if (!FileExists(file)) return ZipResult::kSourceMissing;
    const std::string name = BaseName(file);
    // Stored without folders, a second file of the same name would replace
    // the first in the archive.
    if (zip_name_locate(z.get(), name.c_str(), ZIP_FL_ENC_UTF_8) >= 0) return ZipResult::kWriteFailed;
    // From byte 0 to the end of the file. The contents are read during zip_close, so the files
    // must stay in place until then, and one that cannot be read by that time ends as
    // kWriteFailed.
    zip_source_t* src = zip_source_file(z.get(), file.c_str(), 0, -1);
    if (!src) return ZipResult::kSourceMissing;
    const zip_int64_t index = zip_file_add(z.get(), name.c_str(), src, ZIP_FL_ENC_UTF_8);
    // A successful add hands the source to the archive; after a failed one it still belongs to us
    // and has to be freed.
    if (index < 0) {
      zip_source_free(src);
      return ZipResult::kWriteFailed;
    }
    zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  // A successful zip_close frees the handle, so the pointer must be released or it would be freed
  // twice. After a failed close the handle is still valid and ArchivePtr discards it.
  if (zip_close(z.get()) != 0) return ZipResult::kWriteFailed;
  (void)z.release();
  return ZipResult::kOk;
}

ZipResult UnpackAll(const std::string& archive, const std::string& targetFolder,
                    std::vector<std::string>* written) {
  // Filled as files are completed: after a failure in the second pass it names those already in
  // place, which stay on disk. Folder entries are not listed.
  if (written) written->clear();
  int error = 0;
  ArchivePtr z(zip_open(archive.c_str(), ZIP_RDONLY, &error));
  if (!z) return ZipResult::kCannotOpen;
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  if (count < 0) return ZipResult::kCannotOpen;
  std::string folder = targetFolder.empty() ? std::string(".") : targetFolder;
  if (folder.back() != '/') folder += '/';
  // Entries are named with '/'; archives made on Windows may use '\'.
  auto entryName = [&](zip_uint64_t index) {
    const char* raw = zip_get_name(z.get(), index, ZIP_FL_ENC_GUESS);
    std::string name = raw ? raw : "";
    for (char& c : name) if (c == '\\') c = '/';
    return name;
  };
  // Every name, and every part of it that already stands in the folder (a
  // symbolic link there would lead out), is checked before the first byte
  // is written.
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    // An empty name is refused here too, which the second pass relies on when it calls
    // name.back().
    if (!raw || !IsSafeEntryName(raw)) return ZipResult::kUnsafeEntry;
    // Tested with '/' as separator, the form in which the entry will be written: "sub\crm.ini" is
    // checked as "sub/crm.ini".
    if (CheckStaysInFolder(folder, entryName(static_cast<zip_uint64_t>(i))) != FileResult::kOk) {
      return ZipResult::kUnsafeEntry;
    }
  }
  // Comes after the checks, so a refused archive does not even create the target folder.
  if (!CreateFolderTree(folder)) return ZipResult::kExtractFailed;
  // The writing calls can still find that a path leaves the folder, for instance when a link
  // appeared after the first pass; that keeps the result kUnsafeEntry.
  auto failure = [](FileResult r) {
    return r == FileResult::kLeavesFolder ? ZipResult::kUnsafeEntry : ZipResult::kExtractFailed;
  };
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const std::string name = entryName(index);
    // By zip convention a trailing slash marks a folder, which has no data to stream.
    if (name.back() == '/') {
      const FileResult r = CreateFolderBelow(folder, name);
      if (r != FileResult::kOk) return failure(r);
      continue;
    }
    // Streamed through a bounded buffer: an entry of any size never sits in
    // memory whole.
    ConfinedFileWriter out;
    FileResult r = out.Open(folder, name);
    if (r != FileResult::kOk) return failure(r);
    zip_file_t* f = zip_fopen_index(z.get(), index, 0);
    if (!f) return ZipResult::kExtractFailed;
    char buffer[65536];
    zip_int64_t got = 0;
    // zip_fread gives 0 at the end of the entry and -1 on an error, including a checksum that does
    // not match. A failed write stops the loop with got still positive, so both values are tested
    // afterwards.
    while (r == FileResult::kOk && (got = zip_fread(f, buffer, sizeof buffer)) > 0) {
      r = out.Write(buffer, static_cast<size_t>(got));
    }
    zip_fclose(f);
    if (got < 0 || r != FileResult::kOk) return ZipResult::kExtractFailed;
    // Reached just for an entry read and written to its end. The returns above leave the writer
    // uncommitted, and the file that stood there before stays.
    r = out.Commit();
    if (r != FileResult::kOk) return failure(r);
    if (written) written->push_back(folder + name);
  }
  return ZipResult::kOk;
}

// ---- CInfoZip ----------------------------------------------------------------

namespace {
// libzip is linked in: "loading" it cannot fail, but its version is only
// given once it was asked to be ready.
constexpr int kLibzipVersion = LIBZIP_VERSION_MAJOR * 10000 + LIBZIP_VERSION_MINOR * 100 + LIBZIP_VERSION_MICRO;
}  // namespace

CInfoZip::~CInfoZip() {
  UnloadZipDll();
  UnloadUnzDll();
}

int CInfoZip::LoadZipDll() {
  m_ZipLoaded = true;
  return 1;
}

int CInfoZip::LoadUnzDll() {
  m_UnzLoaded = true;
  return 1;
}

int CInfoZip::GetZipVersion() {
  if (!m_ZipLoaded) {
    m_ErrorState = kNotLoaded;
    return 0;
  }
  return kLibzipVersion;
}

int CInfoZip::GetUnzVersion() {
  if (!m_UnzLoaded) {
    m_ErrorState = kNotLoaded;
    return 0;
  }
  return kLibzipVersion;
}

int CInfoZip::ZipFiles(const std::string& archive, const std::vector<std::string>& files) {
  if (!m_ZipLoaded && !LoadZipDll()) return 0;
  const ZipResult r = PackFiles(archive, files);
  if (r != ZipResult::kOk) {
    // No caller is passed: packing reports no names, just the error.
    Callback(nullptr, 0, static_cast<int32_t>(r), ZipResultText(r));
    return 0;
  }
  return 1;
}

int CInfoZip::UnzipAll(const std::string& archive, const std::string& targetFolder) {
  if (!m_UnzLoaded && !LoadUnzDll()) return 1;
  std::vector<std::string> written;
  const ZipResult r = UnpackAll(archive, targetFolder, &written);
  // Files finished before a failure are reported too, ahead of the error. The names add up over
  // several calls until UnloadUnzDll clears them.
  for (const std::string& path : written) Callback(this, kActionFile, 0, path);
  if (r != ZipResult::kOk) Callback(this, 0, static_cast<int32_t>(r), ZipResultText(r));
  return 1;
}

void CInfoZip::UnloadZipDll() { m_ZipLoaded = false; }

void CInfoZip::UnloadUnzDll() {
  m_UnzLoaded = false;
  m_Names.clear();
}

int CInfoZip::Callback(CInfoZip* caller, int32_t action, int32_t error, const std::string& text) {
  // The error is tested first, so its action does not matter; the callers here pass 0. A text too
  // long for the buffer is cut by snprintf.
  if (error != 0) {
    char message[600];
    std::snprintf(message, sizeof message, "Zip error %d:\n%s", static_cast<int>(error), text.c_str());
    platform::GetUserBridge().MessageBox(message, "", 0);
  } else if (action == kActionFile && caller != nullptr) {
    caller->m_Names.push_back(text);
  }
  return 0;
}

}  // namespace rx::zip
