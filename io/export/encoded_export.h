#pragma once
// What the exporters of compressed formats share: the file is written
// under a work name beside its target, through the program's write seam,
// and renamed over the target only when the encoder finished it whole; the
// blocks the mixdown hands in (PCM of 8 to 32 bits or float, interleaved)
// reach the encoder as interleaved floats of full scale 1.0 (float blocks
// clipped to it, NaN as silence). Rates outside
// 8000..192000 Hz are refused, as is any sample format but those.
//
// One thread at a time (the mixdown's or the record start's).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/output/audio_exporter.h"

namespace rx {

class EncodedFileExport : public AudioExporter {
 public:
  EncodedFileExport() = default;
  // An unfinished work file goes. Derived classes release their encoder
  // (EndStream) in their own destructor.
  ~EncodedFileExport() override;
  EncodedFileExport(const EncodedFileExport&) = delete;
  EncodedFileExport& operator=(const EncodedFileExport&) = delete;

  [[nodiscard]] int Open(const std::string& path, const ExportStreamFormat& format) final;
  [[nodiscard]] int Write(const void* data, int bytes) final;
  [[nodiscard]] int Finish() final;
  // Only the work file goes: a file already under the name stays.
  void Discard(const std::string& path) final;
  void SetTagsFrom(const ProjektInfo* project) final { tags_ = ReadExportTags(project); }
  void SetTags(const ExportTags& tags) { tags_ = tags; }

 protected:
  // Sets the encoder up for the stream (channels, rate); false refuses it.
  // The file is not open yet: nothing may be emitted here.
  [[nodiscard]] virtual bool BeginStream(const ExportStreamFormat& format) = 0;
  // The file's leading bytes (headers); false on failure.
  [[nodiscard]] virtual bool WriteStart() = 0;
  // Interleaved floats, `frames` frames of the opened channel count.
  [[nodiscard]] virtual bool Encode(const float* interleaved, int frames) = 0;
  // Flushes the encoder and writes what ends the file.
  [[nodiscard]] virtual bool WriteEnd() = 0;
  // Releases the encoder (also after a failure, and more than once).
  virtual void EndStream() = 0;

  // Appends to the file; false (and from then on every call) on failure.
  [[nodiscard]] bool Emit(const void* data, std::size_t size);
  // Writes over bytes already emitted (a header filled in at the end).
  [[nodiscard]] bool EmitAt(int64_t offset, const void* data, std::size_t size);
  [[nodiscard]] int64_t Emitted() const { return emitted_; }
  [[nodiscard]] const ExportTags& Tags() const { return tags_; }
  [[nodiscard]] const ExportStreamFormat& Format() const { return format_; }

 private:
  void Close();
  void CloseFile();
  ExportTags tags_;
  ExportStreamFormat format_;
  std::string path_, work_;
  int fd_ = -1;
  int64_t emitted_ = 0;
  bool failed_ = false;
  std::vector<float> floats_;
};

}  // namespace rx
