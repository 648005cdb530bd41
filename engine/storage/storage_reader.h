#pragma once
// What the sample storage needs of a file reader/writer that supplies a
// sample's data in place of a file of the program's own (MP3, Ogg Vorbis,
// AIFF, MPEG, 24-bit WAVE sources). The readers themselves belong to the
// file-format side; they derive from this. Below the class, the services
// the rest of the program reaches a sample's reader through.
#include <cstdint>
#include <string>

namespace rx {

struct ProjektInfo;
struct SampleInfo;

class SampleDataReader {
 public:
  virtual ~SampleDataReader() = default;
  // Frames at a frame position into / from the buffer (values of the
  // sample's memory width, interleaved); the frames moved. Reads may come
  // from two threads at once (a mixdown during play) and from the mixing
  // thread, so a read should neither allocate nor wait for a write.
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
  // Bytes of one frame as ReadFrames delivers it (channels x the sample's
  // memory width).
  virtual int FrameBytes() const = 0;
  // True when the file has an extended format header.
  virtual bool HasExtendedHeader() const { return false; }
  // A sample that takes the reader holds a reference until its file
  // information goes; a reader that counts its references deletes itself at
  // the last Release. Others live as long as their maker keeps them.
  virtual void Retain() {}
  virtual void Release() {}
};

// ---- any thread, the mixing thread included ---------------------------------------------------

// The one way a sample's data is read from its reader: `bytes` are cut to
// whole frames, read from firstFrame on. The bytes read; 0 on failure (no
// reader or buffer, a negative frame, less than one frame asked, a reader
// that read nothing). A reader that stops early gives what it read.
[[nodiscard]] int64_t ReaderReadFrames(SampleDataReader* reader, void* buffer, int64_t firstFrame,
                                       int64_t bytes);

// True when the sample's data comes through the program's own reader of
// packed 24-bit PCM files (reader kind 0), whose file the disk cache cannot
// read as the sample's frames.
[[nodiscard]] bool SampleIs24BitReader(const SampleInfo* sample);
// The reader of the project's first sample, or null.
[[nodiscard]] SampleDataReader* GetProjectReader(const ProjektInfo* project);
// The kind of the project's reader, -1 without one.
[[nodiscard]] int GetProjectReaderKind(const ProjektInfo* project);
// The sample flags that say what kind of source the sample's reader serves
// (MP3, MPEG, AIFF, Ogg Vorbis, the extended header of the own WAVE
// reader); 0 without a reader.
[[nodiscard]] uint32_t SampleReaderSourceFlags(const SampleInfo* sample);

// ---- user-interface thread: may open a file ------------------------------------------------

// Makes `reader` (or, when null, a reader opened on `file`, kind 0) the
// reader of the sample's file: stored in its file information with its
// kind and a reference of the sample's own; a read-only reader makes the
// sample read-only (si_Flags2 0x20000); the project, when given, gets the
// source flags. A reader already there is released. 1 on success, 0 when
// the sample has no file information or the file cannot be opened.
int OpenSampleReader(ProjektInfo* project, SampleInfo* sample, const std::string& file,
                     SampleDataReader* reader, int32_t kind);

}  // namespace rx
