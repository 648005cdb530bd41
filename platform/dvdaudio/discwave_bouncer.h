#pragma once
// The DVD-Audio multiplexer as the multichannel export sees it: built for
// one ".aob" file with the file (stream) count, the output pair count and
// the target rate, it pulls the audio through a fill routine once per
// buffer. It owns one stream buffer per file and a channel table that says
// which stream buffer each rendered channel goes to.
//
// The multiplexer itself lies outside this program; the back end here
// writes each stream buffer, as it is handed over, as raw PCM into the
// ".aob" file (stream 0's bytes, then stream 1's, ... after every fill).
// User-interface thread.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace rx::platform {

class CDiscwaveBouncer {
 public:
  struct StreamBuffer {
    std::vector<uint8_t> bytes;  // capacity of the buffer
    std::size_t used = 0;        // bytes waiting for the multiplexer
    [[nodiscard]] std::size_t Room() const { return bytes.size() - used; }
  };
  // Called once per buffer; appends to the stream buffers. Returns false
  // when nothing more will come (abort or the end of the range).
  using FillRoutine = std::function<bool(CDiscwaveBouncer&)>;

  CDiscwaveBouncer(const void* project, std::string aobName, int fileCount, int pairCount, int targetRate,
                   int bytesPerSample, std::size_t bufferBytes);
  ~CDiscwaveBouncer();
  CDiscwaveBouncer(const CDiscwaveBouncer&) = delete;
  CDiscwaveBouncer& operator=(const CDiscwaveBouncer&) = delete;

  [[nodiscard]] int FileCount() const { return static_cast<int>(streams_.size()); }
  [[nodiscard]] int PairCount() const { return pairCount_; }
  [[nodiscard]] int TargetRate() const { return targetRate_; }
  [[nodiscard]] int BytesPerSample() const { return bytesPerSample_; }
  [[nodiscard]] StreamBuffer& Stream(int file) { return streams_[static_cast<std::size_t>(file)]; }
  // The stream buffer rendered channel `channel` (0 .. 2 x pairs - 1) goes
  // to; -1 for a channel no stream takes.
  [[nodiscard]] int StreamOfChannel(int channel) const;
  void SetChannelTable(std::vector<int> table) { channelTable_ = std::move(table); }

  // Runs the multiplexing until the fill routine has nothing more; false
  // when the ".aob" file cannot be created or written.
  [[nodiscard]] bool Run(const FillRoutine& fill);

 private:
  bool HandOver();

  const void* project_;
  std::string aobName_;
  int pairCount_;
  int targetRate_;
  int bytesPerSample_;
  std::vector<StreamBuffer> streams_;
  std::vector<int> channelTable_;
  std::FILE* out_ = nullptr;
};

}  // namespace rx::platform
