#pragma once
// The block sizes the plug-in host's stream filters are set up with: the
// largest block in frames and the first block in bytes of one interleaved
// stereo stream, from the options "DirectXMaxBufferSize" (12) and
// "DirectXStartBufferSize" (13) and the play-buffer length. On this system
// the host of stream-filter plug-ins asks them when it sizes its buffers;
// they only read settings. User-interface thread (the options are read
// there at start).
#include <cstdint>

namespace rx {

// Option 12 above 0: that many frames, at most the play buffer; below 0:
// 1024 frames when the play buffer is longer, else the play buffer; 0: the
// play buffer.
[[nodiscard]] int32_t GetDirectXMaxBufferSize();
// Option 13 frames (GetDirectXMaxBufferSize when not above 0) of stereo:
// 8 bytes a frame while the program processes in float, else 4.
[[nodiscard]] int32_t GetDirectXStartBufferSize();

}  // namespace rx
