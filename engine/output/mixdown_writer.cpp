/*
 * Takes rendered stereo blocks, brings them to the result's channels and sample format, and passes
 * them to one of three sinks: an open project's samples, an exporter, or a temporary WAV file.
 * Open or OpenInto picks the sink, the block functions convert in the writer's own rooms and call
 * WriteFrames, and Commit or Discard ends the run. A failed write sets failed_, which blocks later
 * writes and makes Commit return false. Target samples are changed as blocks arrive, whereas the
 * file reaches its final name only through Commit.
 */
#include "engine/output/mixdown_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/mixing/output_conversion.h"
#include "engine/output/mixdown.h"
#include "engine/output/mixdown_kernels.h"
#include "platform/audio/wave.h"
#include "platform/audio/wave_file.h"
#include "engine/core/lists.h"
#include "engine/core/records.h"
#include "engine/storage/pagecache.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/samples.h"
#include "platform/base/files.h"
#include "platform/base/writefault.h"

namespace rx {

namespace {

std::vector<uint8_t> Header(const MixdownWriter::Format& f, uint64_t dataBytes) {
  // The size field of a WAV header has 32 bits, so the stated size stops at 4294967231, which
  // leaves 64 bytes of headroom below the field's maximum.
  const auto bytes = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, 0xFFFFFFFFu - 64));
  return audio::WaveFileHeader(audio::MakeWaveFormat(f.channels, static_cast<uint32_t>(f.rate), f.bits, f.isFloat),
                               bytes);
}

int SampleBytes(const MixdownWriter::Format& f) { return (f.bits + 7) / 8; }

constexpr size_t kPendingBytes = 1 << 20;

}  // namespace

bool WriteSampleValues(SampleInfo* s, const void* values, int64_t first, int64_t count, int width) {
  const auto* in = static_cast<const uint8_t*>(values);
  if ((s->si_Flags & kSiRam) == 0) {
    // The file is written past the page cache: changes the cache still
    // holds go first, or their later write would put older values over
    // these, and the pages that hold the old values go afterwards.
    if (!WriteAllPagesForSI(nullptr, s, 0)) return false;
    const bool ok = WritePosition(s, in, count * width, first * width) == 1;
    // Runs after a failed write as well, since part of the values may have reached the file by
    // then.
    DropCleanPagesForSI(s);
    return ok;
  }
  // A run may span several blocks: with blocks ending at 1000 and 2000, 200 values from 900 are
  // copied as 100 and 100. be_EndSample is exclusive, and a block ending at or before i is refused
  // because the loop could not advance. Blocks filled before a failure keep their new values.
  for (int64_t i = first, end = first + count; i < end;) {
    BlockEntry* b = FindBlockForSample(s, i);
    if (b == nullptr || b->be_Memory == nullptr || b->be_EndSample <= i) return false;
    const int64_t k = std::min(end, b->be_EndSample) - i;
    std::memcpy(b->be_Memory + (i - b->be_FirstSample) * width, in + (i - first) * width, static_cast<size_t>(k * width));
    i += k;
  }
  return true;
}

MixdownWriter::~MixdownWriter() { Discard(); }

bool MixdownWriter::OpenInto(ProjektInfo* target, int64_t position, const Format& format, int maxFrames) {
  // Must come before any member is replaced: Discard undoes an earlier target using the old
  // format_, targetSamples_ and targetLength_.
  Discard();
  if (target == nullptr || position < 0) return false;
  SampleInfo* first = ListFirstAs<SampleInfo>(&target->pi_Samples);
  if (first == nullptr) return false;
  targetSamples_[0] = first;
  // The second entry stays null for an interleaved first sample or a mono format, and the later
  // code takes null to mean that one sample receives everything.
  targetSamples_[1] = first->si_Channels >= 2 || format.channels == 1 ? nullptr : ListNextAs(first);
  const int width = SampleBytes(format);
  const int held = first->si_Channels >= 2 ? 2 : targetSamples_[1] != nullptr ? 2 : 1;
  if (held != format.channels) return false;
  for (SampleInfo* s : targetSamples_) {
    if (s != nullptr && s->si_Width != width) return false;
  }
  format_ = format;
  // Set only after all checks have passed, so a refused target is never touched by WriteFrames or
  // Discard.
  target_ = target;
  position_ = position;
  targetLength_ = target->pi_Length;
  frames_ = 0;
  failed_ = false;
  error_ = 0;
  peak = 0;
  // Each frame gets two floats, and 8 bytes in the byte rooms, enough for two channels of 4 bytes.
  // For 1024 frames that is 2048 floats and 8192 bytes, and at least one frame is always provided.
  floatRoom.assign(2 * static_cast<size_t>(std::max(maxFrames, 1)), 0.0f);
  byteRoom.assign(8 * static_cast<size_t>(std::max(maxFrames, 1)), 0);
  splitRoom_.assign(8 * static_cast<size_t>(std::max(maxFrames, 1)), 0);
  return true;
}

bool MixdownWriter::WriteIntoTarget(const void* data, int64_t frames) {
  const int width = SampleBytes(format_);
  const int64_t at = position_ + frames_;
  SampleInfo* left = targetSamples_[0];
  SampleInfo* right = targetSamples_[1];
  const int perSample = right != nullptr ? 1 : format_.channels;
  for (SampleInfo* s : targetSamples_) {
    // Sizes count values, not frames. Writing 200 frames at frame 1500 of an interleaved stereo
    // sample needs (1500 + 200) * 2 = 3400 values. Growth comes first because WriteSampleValues
    // needs the room to exist.
    if (s != nullptr && s->si_Size < (at + frames) * perSample && !SetSampleSize(s, (at + frames) * perSample, 1, 0)) {
      return false;
    }
  }
  if (right == nullptr) return WriteSampleValues(left, data, at * perSample, frames * perSample, width);
  // Two channel samples: the stereo block is split on its way in.
  uint8_t* l = splitRoom_.data();
  // Each channel has half of the room, 4 bytes for each of the maxFrames frames, so a block must
  // not hold more frames than were announced to OpenInto.
  uint8_t* r = splitRoom_.data() + splitRoom_.size() / 2;
  const auto n = static_cast<int>(frames);
  switch (width) {
    case 1: SplitStereo8(static_cast<const uint8_t*>(data), l, r, n); break;
    case 2:
      // This splitter counts samples rather than frames, hence 2 * n.
      SplitStereo16(static_cast<const int16_t*>(data), reinterpret_cast<int16_t*>(l), reinterpret_cast<int16_t*>(r),
                    2 * n);
      break;
    default:
      SplitStereo32(static_cast<const uint32_t*>(data), reinterpret_cast<uint32_t*>(l), reinterpret_cast<uint32_t*>(r),
                    n);
      break;
  }
  return WriteSampleValues(left, l, at, frames, width) && WriteSampleValues(right, r, at, frames, width);
}

bool MixdownWriter::Open(const std::string& path, const Format& format, int maxFrames, AudioExporter* exporter) {
  Discard();
  format_ = format;
  path_ = path;
  exporter_ = exporter;
  frames_ = 0;
  failed_ = false;
  peak = 0;
  floatRoom.assign(2 * static_cast<size_t>(std::max(maxFrames, 1)), 0.0f);
  byteRoom.assign(8 * static_cast<size_t>(std::max(maxFrames, 1)), 0);
  // An exporter needs the conversion rooms made above but no work file, so fd_ stays -1.
  if (exporter_ != nullptr) return true;
  // Cleared so that a failure which sets no errno is not reported with a stale reason.
  errno = 0;
  work_ = platform::CreateTemporarySibling(path);
  if (work_.empty()) {
    error_ = errno;
    return false;
  }
  fd_ = ::open(work_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    (void)platform::DeleteFile(work_);
    // Forgotten here so that a later Discard does not delete the name again.
    work_.clear();
    return false;
  }
  written_ = 0;
  // A header for zero bytes holds the place at the start of the file. Commit writes the real one
  // over it, which requires both to have the same length.
  pending_ = Header(format_, 0);
  pending_.reserve(kPendingBytes + pending_.size());
  return true;
}

bool MixdownWriter::WriteFrames(const void* data, int64_t frames) {
  if (failed_) return false;
  // With a limit of 1000 and 900 frames taken, a block of 256 gives 100. Later blocks give nothing
  // and still return true, so reaching the limit is no failure.
  frames = std::min(frames, limit_ - frames_);
  if (frames <= 0) return true;
  const auto bytes = static_cast<size_t>(frames) * static_cast<size_t>(format_.channels * SampleBytes(format_));
  if (target_ != nullptr) {
    if (!WriteIntoTarget(data, frames)) failed_ = true;
  } else if (exporter_ != nullptr) {
    if (exporter_->Write(data, static_cast<int>(bytes)) == 0) failed_ = true;
  } else if (fd_ < 0) {
    failed_ = true;
  } else {
    const auto* in = static_cast<const uint8_t*>(data);
    pending_.insert(pending_.end(), in, in + bytes);
    if (pending_.size() >= kPendingBytes && !FlushPending()) failed_ = true;
  }
  // Counts accepted frames only; Commit derives the header's data size from this number.
  if (!failed_) frames_ += frames;
  // The maximum keeps the length when frames are written over the middle of the target.
  if (target_ != nullptr) target_->pi_Length = std::max(target_->pi_Length, position_ + frames_);
  return !failed_;
}

bool MixdownWriter::Commit() {
  if (target_ != nullptr) {
    const bool ok = !failed_;
    if (ok) ++target_->pi_ChangeCount;
    // Lets go of the target, so that a later Discard or the destructor does not cut it back.
    target_ = nullptr;
    return ok;
  }
  if (exporter_ != nullptr) {
    const bool ok = !failed_ && exporter_->Finish() != 0;
    exporter_ = nullptr;
    return ok;
  }
  if (fd_ < 0) return false;
  // The buffered tail goes out before the header is rewritten at offset 0.
  bool ok = !failed_ && FlushPending();
  const uint64_t dataBytes = static_cast<uint64_t>(frames_) * static_cast<uint64_t>(format_.channels * SampleBytes(format_));
  if (ok) {
    const std::vector<uint8_t> h = Header(format_, dataBytes);
    int64_t at = 0;
    ok = platform::PwriteAll(fd_, h.data(), h.size(), &at);
  }
  if (!ok && error_ == 0) error_ = errno;
  errno = 0;
  // Called after a failed write too, with ok false. The descriptor and work name are dropped below
  // in either case, so Discard will not handle them again.
  ok = platform::FinishWorkFile(fd_, work_, path_, ok);
  if (!ok && error_ == 0) error_ = errno;
  fd_ = -1;
  work_.clear();
  return ok;
}

void MixdownWriter::Discard() {
  if (target_ != nullptr) {
    // What grew the target goes again; what was written over stays.
    const int perSample = targetSamples_[1] != nullptr ? 1 : format_.channels;
    for (SampleInfo* s : targetSamples_) {
      if (s != nullptr && s->si_Size > targetLength_ * perSample) (void)SetSampleSize(s, targetLength_ * perSample, 0, 0);
    }
    target_->pi_Length = targetLength_;
    target_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  pending_.clear();
  if (!work_.empty()) (void)platform::DeleteFile(work_);
  work_.clear();
  // The exporter is only forgotten, not told to finish.
  exporter_ = nullptr;
}

bool MixdownWriter::FlushPending() {
  errno = 0;
  const bool ok = platform::PwriteAll(fd_, pending_.data(), pending_.size(), &written_);
  if (!ok && error_ == 0) error_ = errno;
  // Emptied even on failure: the callers treat that as final, so the bytes are not retried. The
  // vector keeps its capacity for the next piece.
  pending_.clear();
  return ok;
}

void WriteMixdownBlock(void* destination, const float* values, int count, uint32_t format1, uint32_t format2) {
  auto* w = static_cast<MixdownWriter*>(destination);
  if (w == nullptr || values == nullptr || count <= 0) return;
  int frames = count / 2;
  // Frames beyond the room made at opening are dropped, as is an odd last value.
  frames = std::min(frames, static_cast<int>(w->floatRoom.size() / 2));
  const float* src = values;
  int samples = 2 * frames;
  if (w->GetFormat().channels == 1) {
    // A mode outside 1 to 3 falls back to the mean of both channels. A stereo result ignores the
    // mode.
    const int mode = format2 >= 1 && format2 <= 3 ? static_cast<int>(format2) : 3;
    ChannelMatrixFloat(w->floatRoom.data(), values, frames, mode);
    src = w->floatRoom.data();
    samples = frames;
  }
  // Measured after the channel matrix, so a mono result reports the peak of its one channel.
  if (w->measurePeak) w->peak = PeakOfFloat(src, samples, w->peak);
  uint8_t* out = w->byteRoom.data();
  // WriteFrames computes its byte count from the writer's own format, so format1 has to agree with
  // it, as the word from Format1() does. 24 bits arrive as 0x18, 32-bit float as 0x120.
  const int bits = static_cast<int>(format1 & 0xFF);
  if ((format1 & kMixdownFloat) != 0) {
    (void)w->WriteFrames(src, frames);
    return;
  }
  switch (bits) {
    case 8: FloatTo8Dithered(out, src, samples); break;
    case 24: FloatTo24BitDithered(out, src, 0, 0, samples, 0); break;
    case 32: FloatTo32Dithered(reinterpret_cast<int32_t*>(out), src, 0, 0, samples, 0); break;
    default: FloatTo16Dithered(reinterpret_cast<int16_t*>(out), src, samples); break;
  }
  (void)w->WriteFrames(out, frames);
}

void WriteMixdownBlock16(MixdownWriter* w, const int16_t* values, int count, uint32_t channelMode) {
  if (w == nullptr || values == nullptr || count <= 0) return;
  const int frames = std::min(count / 2, static_cast<int>(w->floatRoom.size() / 2));
  const MixdownWriter::Format& f = w->GetFormat();
  const int16_t* src = values;
  int samples = 2 * frames;
  // Borrowing the float room leaves byteRoom free for the conversion that reads from mono.
  auto* mono = reinterpret_cast<int16_t*>(w->floatRoom.data());  // 2 bytes a value fit the float room
  if (f.channels == 1) {
    const int mode = channelMode >= 1 && channelMode <= 3 ? static_cast<int>(channelMode) : 3;
    ChannelMatrix16(mono, values, frames, mode);
    src = mono;
    samples = frames;
  }
  if (w->measurePeak) w->peak = PeakOf16(src, samples, w->peak);
  uint8_t* out = w->byteRoom.data();
  if (f.isFloat) {
    Int16ToFloat(reinterpret_cast<float*>(out), src, samples);
  } else {
    switch (f.bits) {
      case 8: Int16To8(out, src, samples); break;
      case 24: Int16To24(out, src, 0, 0, samples); break;
      case 32: Int16To32(reinterpret_cast<int32_t*>(out), src, 0, 0, samples); break;
      // Values that are already 16-bit go out directly from src, the caller's block or the mono
      // room, without passing through byteRoom.
      default: (void)w->WriteFrames(src, frames); return;
    }
  }
  (void)w->WriteFrames(out, frames);
}

}  // namespace rx
