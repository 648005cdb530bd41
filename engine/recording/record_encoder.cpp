/*
 * Runs at most one compressed file at a time beside a take's wave file. Opening it binds g_file to
 * the take's sample, and the write and close calls compare that pointer, so a call for another
 * take leaves the open file alone. RecordEncoderOpen is the gate: it is set once the exporter has
 * accepted the format, and closing clears it before the file is finished or dropped. Each write
 * also updates EncoderLoad.
 */
#include "engine/recording/record_encoder.h"

#include <algorithm>
#include <chrono>

#include "engine/core/failure.h"
#include "engine/core/records.h"
#include "engine/output/audio_exporter.h"
#include "engine/recording/record_take.h"
#include "engine/recording/record_units.h"
#include "engine/storage/samplefile.h"

namespace rx {

namespace {

using Clock = std::chrono::steady_clock;

// The open file: its name, the take it belongs to, and when the last block
// went in (for the load).
struct EncoderFile {
  std::string path;
  const SampleInfo* sample = nullptr;
  Clock::time_point last{};
};
EncoderFile g_file;

// A dot counts only after the last slash: "/a/take.wav" gives the stem "/a/take", while
// "/a.b/take" is kept whole.
std::string EncodedName(const std::string& waveName, int kind) {
  const size_t slash = waveName.find_last_of('/');
  const size_t dot = waveName.find_last_of('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? waveName.substr(0, dot)
                                                                                                 : waveName;
  return stem + GetExportFileExtension(kind);
}

}  // namespace

int RecordEncoderOpenFor(RecordTake& take) {
  RecordStateBlock& rs = RecordState();
  if (!rs.RecordEncoder || rs.RecordEncoderOpen.load() || rs.LevelMonitorOn.load()) return 0;
  if (take.sample == nullptr || take.sample->si_Extension == nullptr) return 0;
  const std::string path = EncodedName(take.sample->si_Extension->sfi_Name, rs.RecordEncoderKind);
  const ExportStreamFormat format =
      MakeExportStreamFormat(take.channels, take.rate, take.bytesPerSample * 8, false);
  if (ExporterBeginFile(rs.RecordEncoder.get(), path, format, rs.RecordEncoderKind) < 0) {
    ShowMessageText(kExportFormatUnusableText, 0x30);
    return -1;
  }
  // The open time stands in for a previous block, so the first write already has an interval to
  // measure its load against.
  g_file = EncoderFile{path, take.sample, Clock::now()};
  rs.EncoderLoad = 0;
  rs.RecordEncoderOpen = 1;
  return 1;
}

bool EncodeRecordedBlock(const RecordTake& take, const uint8_t* data, int64_t bytes) {
  RecordStateBlock& rs = RecordState();
  if (!rs.RecordEncoderOpen.load() || !rs.RecordEncoder || g_file.sample != take.sample || bytes <= 0) return true;
  const Clock::time_point t0 = Clock::now();
  const bool ok = rs.RecordEncoder->Write(data, static_cast<int>(bytes)) != 0;
  const Clock::time_point t1 = Clock::now();
  const auto since = std::chrono::duration_cast<std::chrono::microseconds>(t1 - g_file.last).count();
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count();
  // The load is the share of the time since the previous block that the write took: 2000 of 40000
  // microseconds gives 5. A zero interval keeps the old value, which avoids a division by zero.
  if (since > 0) rs.EncoderLoad = static_cast<int32_t>(std::min<int64_t>(100, took * 100 / since));
  g_file.last = t1;
  return ok;
}

std::string CloseRecordEncoder(const RecordTake& take, bool keep) {
  RecordStateBlock& rs = RecordState();
  if (!rs.RecordEncoderOpen.load() || g_file.sample != take.sample) return {};
  rs.RecordEncoderOpen = 0;
  // Copied before g_file is reset, as both the result and Discard need the name.
  std::string path = g_file.path;
  g_file = EncoderFile{};
  if (!rs.RecordEncoder) return {};
  // Falls through to Discard when Finish reports 0, so a file that could not be completed does not
  // stay behind.
  if (keep && rs.RecordEncoder->Finish() != 0) return path;
  rs.RecordEncoder->Discard(path);
  return {};
}

}  // namespace rx
