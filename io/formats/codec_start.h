#pragma once
// The codecs' program-wide state around the run: the lock of the MP3
// reader, made at start, and the Vorbis codec's release at exit. The
// readers that need them take their own state, so both do nothing here.
// User-interface thread.

namespace rx {

void InitMP3ReaderLock();
void ReleaseVorbisCodec();

}  // namespace rx
