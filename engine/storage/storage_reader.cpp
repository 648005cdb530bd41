/*
 * Works with the reader held in a sample's file information: reads through it, answers questions
 * about its kind, and installs or replaces it. OpenSampleReader stores reader and kind together,
 * and the queries trust the kind only while a reader is there. The project queries look at the
 * first sample alone and take it as speaking for the whole project.
 */
#include "engine/storage/storage_reader.h"

#include <algorithm>

#include "engine/core/records.h"
#include "engine/storage/filenames.h"
#include "engine/storage/samplefile.h"
#include "engine/storage/import_reader.h"

namespace rx {

namespace {

const SampleFileInfo* FileOf(const SampleInfo* sample) {
  return sample != nullptr ? sample->si_Extension : nullptr;
}

const SampleInfo* FirstSample(const ProjektInfo* project) {
  return project != nullptr ? ListFirstAs<SampleInfo>(&project->pi_Samples) : nullptr;
}

}  // namespace

int64_t ReaderReadFrames(SampleDataReader* reader, void* buffer, int64_t firstFrame, int64_t bytes) {
  if (reader == nullptr || buffer == nullptr || firstFrame < 0 || bytes <= 0) return 0;
  const int64_t frameBytes = reader->FrameBytes();
  if (frameBytes <= 0) return 0;
  // Division drops a partial frame: 1000 bytes at 6 bytes per frame ask for 166 frames, and a full
  // read returns 996.
  const int64_t frames = bytes / frameBytes;
  if (frames == 0) return 0;
  const int64_t read = reader->ReadFrames(firstFrame, buffer, frames);
  // A reader that claims more than was asked moved no more than that.
  return read > 0 ? std::min(read, frames) * frameBytes : 0;
}

bool SampleIs24BitReader(const SampleInfo* sample) {
  // A non-null result implies a non-null sample, which the flag test below relies on.
  const SampleFileInfo* fi = FileOf(sample);
  return fi != nullptr && (sample->si_Flags & kSiReader) != 0 && fi->sfi_Reader != nullptr &&
         fi->sfi_ReaderKind == 0;
}

SampleDataReader* GetProjectReader(const ProjektInfo* project) {
  const SampleFileInfo* fi = FileOf(FirstSample(project));
  return fi != nullptr ? fi->sfi_Reader : nullptr;
}

int GetProjectReaderKind(const ProjektInfo* project) {
  const SampleFileInfo* fi = FileOf(FirstSample(project));
  // Kind 0 is a real reader, so the absence of one needs a value of its own.
  return fi != nullptr && fi->sfi_Reader != nullptr ? fi->sfi_ReaderKind : -1;
}

uint32_t SampleReaderSourceFlags(const SampleInfo* sample) {
  const SampleFileInfo* fi = FileOf(sample);
  if (fi == nullptr || fi->sfi_Reader == nullptr) return 0;
  // A kind without a case here adds no source flag.
  switch (fi->sfi_ReaderKind) {
    case 0: return fi->sfi_Reader->HasExtendedHeader() ? kSiExtendedHeader : 0;
    case 1: return kSiMp3Source;
    // The MPEG reader also serves MPEG audio in a WAVE file.
    case 2: return GetPathExtension(fi->sfi_Name) == ".wav" ? 0 : kSiMpegSource;
    case 5: return kSiAiffSource;
    case 7: return kSiVorbisSource;
    default: return 0;
  }
}

int OpenSampleReader(ProjektInfo* project, SampleInfo* sample, const std::string& file,
                     SampleDataReader* reader, int32_t kind) {
  if (sample == nullptr || sample->si_Extension == nullptr) return 0;
  SampleDataReader* opened = nullptr;
  // `opened` is set only when this call makes the reader itself; the caller's `kind` is then
  // replaced by the one found in the file. A reader passed in keeps its caller's reference.
  if (reader == nullptr) {
    ImportReaderInfo info;
    if (!OpenImportReader(file, &opened, &info)) return 0;
    reader = opened;
    kind = info.kind;
  }
  SampleFileInfo* fi = sample->si_Extension;
  // Retain comes before the release of the old reader: if both are the same object, releasing
  // first could drop its last reference and delete it.
  reader->Retain();
  if (fi->sfi_Reader != nullptr) fi->sfi_Reader->Release();
  fi->sfi_Reader = reader;
  fi->sfi_ReaderKind = kind;
  // The sample holds its own reference; the one the opening gave goes.
  if (opened != nullptr) opened->Release();
  if (reader->IsReadOnly()) sample->si_Flags2 |= 0x20000;
  // Reader and kind must be stored by now, since the flags are worked out from the sample. They
  // are added to those the project already has.
  if (project != nullptr) project->pi_FileFlags |= SampleReaderSourceFlags(sample);
  return 1;
}

}  // namespace rx
