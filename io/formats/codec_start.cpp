/*
 * Two functions with empty bodies: calling them changes no state.
 */
#include "io/formats/codec_start.h"

namespace rx {

void InitMP3ReaderLock() {}
void ReleaseVorbisCodec() {}

}  // namespace rx
