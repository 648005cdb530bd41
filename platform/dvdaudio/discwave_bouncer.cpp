/*
 * Pulls audio from a fill routine into one buffer per stream and writes the buffers to a single
 * output file. Run opens the file, then alternates the routine with HandOver, which writes the
 * buffers in stream order and empties them. StreamOfChannel answers from the table that the
 * constructor builds and SetChannelTable can replace.
 */
#include "platform/dvdaudio/discwave_bouncer.h"

namespace rx::platform {

CDiscwaveBouncer::CDiscwaveBouncer(const void* project, std::string aobName, int fileCount, int pairCount,
                                   int targetRate, int bytesPerSample, std::size_t bufferBytes)
    : project_(project),
      aobName_(std::move(aobName)),
      pairCount_(pairCount),
      targetRate_(targetRate),
      bytesPerSample_(bytesPerSample),
      streams_(fileCount > 0 ? static_cast<std::size_t>(fileCount) : 0) {
  for (StreamBuffer& s : streams_) s.bytes.resize(bufferBytes);
  // One channel to one stream while the files are mono; a stereo file
  // takes both channels of its pair.
  const int channels = 2 * pairCount_;
  // With three pairs, six files give 0 1 2 3 4 5 and three files give 0 0 1 1 2 2.
  for (int c = 0; c < channels; ++c) channelTable_.push_back(fileCount >= channels ? c : c / 2);
}

CDiscwaveBouncer::~CDiscwaveBouncer() {
  if (out_ != nullptr) std::fclose(out_);
}

int CDiscwaveBouncer::StreamOfChannel(int channel) const {
  if (channel < 0 || channel >= static_cast<int>(channelTable_.size())) return -1;
  const int s = channelTable_[static_cast<std::size_t>(channel)];
  return s >= 0 && s < static_cast<int>(streams_.size()) ? s : -1;
}

bool CDiscwaveBouncer::HandOver() {
  for (StreamBuffer& s : streams_) {
    if (s.used > 0 && std::fwrite(s.bytes.data(), 1, s.used, out_) != s.used) return false;
    s.used = 0;
  }
  return true;
}

bool CDiscwaveBouncer::Run(const FillRoutine& fill) {
  (void)project_;
  out_ = std::fopen(aobName_.c_str(), "wb");
  if (out_ == nullptr) return false;
  bool ok = true;
  while (ok && fill(*this)) ok = HandOver();
  // The fill call that returned false may still have appended bytes.
  ok = ok && HandOver();
  // fclose stands first so that it runs after a failure too; its final flush can also fail.
  ok = std::fclose(out_) == 0 && ok;
  out_ = nullptr;
  return ok;
}

}  // namespace rx::platform
