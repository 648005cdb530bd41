#pragma once
// What the sample storage needs of a file reader/writer that supplies a
// sample's data in place of a file of the program's own (MP3, Ogg Vorbis,
// AIFF, MPEG, 24-bit WAVE sources). The readers themselves belong to the
// file-format side; they derive from this.
#include <cstdint>

namespace rx {

class SampleDataReader {
 public:
  virtual ~SampleDataReader() = default;
  // Frames at a frame position into / from the buffer (values of the
  // sample's memory width, interleaved); the frames moved.
  virtual int64_t ReadFrames(int64_t framePosition, void* buffer, int64_t frames) = 0;
  virtual int64_t WriteFrames(int64_t framePosition, const void* buffer, int64_t frames) = 0;
  // True when the data cannot be written in place.
  virtual bool IsReadOnly() const = 0;
  // Makes the frames [firstFrame, firstFrame + frames) ready before a mix
  // block reads them (a decoder decodes ahead); a reader that serves every
  // read at once has nothing to do.
  virtual void Prepare(int64_t /*firstFrame*/, int64_t /*frames*/) {}
  // Finishes pending writes.
  virtual void Finish() {}
  // Resizes to a frame count; 0 on success.
  virtual int Resize(int64_t /*frames*/) { return -1; }
  // Lets the reader move the data offset of the sample's file information.
  virtual void AdjustDataOffset(int64_t* /*dataOffset*/) {}
  // The reader's kind (0 own WAVE reader, 1 MP3, 2 MPEG, 5 AIFF, 7 Ogg Vorbis).
  virtual int Kind() const = 0;
  // True when the file has an extended format header.
  virtual bool HasExtendedHeader() const { return false; }
  // A sample that takes the reader holds a reference until its file
  // information goes; a reader that counts its references deletes itself at
  // the last Release. Others live as long as their maker keeps them.
  virtual void Retain() {}
  virtual void Release() {}
};

}  // namespace rx
