// Any bytes as a file under several names through the file check and the
// words that say what is wrong with a refused file, and
// through the WAVE/RF64 chunk walk and format reader of the large import,
// and as a wave project file and as its channel file through the damage
// check (which only reads).
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/import/filecheck.h"
#include "engine/import/fileproblem.h"
#include "engine/import/hdpload.h"
#include "engine/import/loader.h"
#include "engine/import/wavechunks.h"
#include "fuzz/support/fuzz_files.h"

namespace {

const std::string& Folder() { return rx::fuzz::InputFolder(); }

bool WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx;
  static const char* const kNames[] = {"in.wav", "in.dat", "in.VEL", "in"};
  for (const char* n : kNames) {
    const std::string path = Folder() + n;
    if (!WriteInput(path, data, size)) continue;
    MmioHandle h = MyOpen(path, kMmioRead, false);
    (void)CheckFile(&h, path, false, false, 0);
    if (h != nullptr) MyClose(h);
    (void)DescribeContentProblem(path);
    (void)DescribeCutWaveData(path);
    std::remove(path.c_str());
  }
  const std::string path = Folder() + "walk.wav";
  if (WriteInput(path, data, size)) {
    MmioHandle h = MyOpen(path, kMmioRead, false);
    if (h != nullptr) {
      WaveFormatInfo f;
      (void)ReadWaveFormatInfo(h, &f);
      int64_t s = 0;
      (void)FindWaveChunk(h, MakeFourCC("data"), &s, false);
      (void)FindWaveChunk(h, MakeFourCC("ds64"), &s, true);
      (void)CheckRiffFile(h, false);
      (void)ReadWaveChunkBytes(h, MakeFourCC("bext"), 1 << 20);
      MyClose(h);
    }
    (void)IsRf64File(path);
    (void)IsMultichannelWaveFile(path);
    std::remove(path.c_str());
  }
  // The same bytes as a project file and as the channel file beside it.
  const std::string project = Folder() + "hdp.HDP";
  const std::string channel = Folder() + "hdp.wav";
  if (WriteInput(project, data, size) && WriteInput(channel, data, size)) {
    projectfile::WaveProjectHeader header;
    bool sizeOk = false;
    (void)ReadWaveProjectHeader(project, &header, &sizeOk);
    (void)FindHdSampleFile(project, header);
    (void)CheckHdProjectFiles(project, header);
    (void)CheckChannelFile(channel);
  }
  std::remove(project.c_str());
  std::remove(channel.c_str());
  return 0;
}
