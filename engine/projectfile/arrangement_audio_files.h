#pragma once
// The audio files an arrangement file names, read from its bytes without
// opening the arrangement: what the project deletion offers to delete with
// it. Paths read from the file are never trusted as they stand: a stored
// path with a ".." part or one that is not absolute is looked for only
// beside the arrangement, by its file name. Any thread; no I/O but through
// the size callback.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rx::projectfile {

struct ArrangementAudioFile {
  std::string path;
  int64_t bytes = 0;
  // Found in the arrangement's own folder (offered ticked).
  bool besideArrangement = false;
};

// The size the "PROI" chunk stores for the project (bytes 1496..1503); 0
// when the bytes are no arrangement file or carry none.
[[nodiscard]] int64_t ReadArrangementStoredSize(std::string_view bytes);

// The audio files of the "file" chunks of the "phys" lists, those beside
// the arrangement first, each path once. `sizeOf` gives a file's size with
// its continuation parts (<= 0: missing, not listed). False when the bytes
// are no arrangement file (nothing listed).
[[nodiscard]] bool ListArrangementAudioFiles(std::string_view bytes, const std::string& arrangementPath,
                                             const std::function<int64_t(const std::string&)>& sizeOf,
                                             std::vector<ArrangementAudioFile>* out);

// The stored path in this system's form when it may be used as it stands
// (absolute, no "." or ".." part, no empty name); empty otherwise.
[[nodiscard]] std::string TrustedStoredPath(const std::string& stored);

}  // namespace rx::projectfile
