// Any bytes as a read-back disc and its reference: the first two bytes
// split the rest into the disc image and the reference file. The
// comparison, with its alignment on the first sound, must stay inside its
// buffers and count no more errors than the disc has frames and samples.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/output/cd_compare.h"
#include "platform/base/files.h"
#include "platform/cdrom/cd_drive.h"

namespace {

std::string WriteFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = rx::platform::TempFolder() + "/cdcompare-fuzz-" + std::to_string(::getpid()) + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace cd = rx::platform::cdrom;
  if (size < 2 || size > 200000) return 0;
  const size_t split = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | data[1] << 8) * 16);
  const std::string disc = WriteFile(".img", data + 2, split);
  const std::string reference = WriteFile(".ref", data + 2 + split, size - 2 - split);

  cd::ImageCdAccess access(disc, "FUZZ", "Disc");
  std::unique_ptr<cd::CSCSICD> drive = access.Open(access.DetectDrives()[0]);
  cd::TTrackList list;
  if (drive != nullptr && drive->Get_DriveStatus().ready && drive->PrepareCDDA() && drive->ReadTrackInfo(&list)) {
    const int32_t first = list.firstSector, length = list.length;
    std::FILE* ref = std::fopen(reference.c_str(), "rb");
    if (ref == nullptr) std::abort();
    const int64_t end = static_cast<int64_t>(size - 2 - split);
    bool cancelled = false;
    const int errors = rx::CompareCdWithFile(*drive, ref, 0, end, first + length, nullptr, &cancelled);
    std::fclose(ref);
    // Each frame counts at most once in the aligned sector, each sample once elsewhere.
    if (errors < -1 || errors > 2 * (first + length) * cd::kFramesPerSector) std::abort();
  }
  drive.reset();
  rx::platform::DeleteFile(disc);
  rx::platform::DeleteFile(reference);
  return 0;
}
