// Any bytes as a media container opened from memory through the video
// layer: probed, judged as an AVI for the frame engine, and a few frames
// decoded forward and after a seek, and its sound decoded. Every frame
// given must have the declared size and a whole pixel buffer, every block
// of sound whole frames of its channels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/video/avi_playable.h"
#include "platform/video/media_file.h"
#include "platform/video/sound_decoder.h"
#include "platform/video/video_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rx::video;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto sound = SoundDecoder::Open(MediaFile::OpenMemory(bytes))) {
    if (sound->Channels() < 1 || sound->Channels() > 2 || sound->Rate() <= 0) std::abort();
    std::vector<int16_t> block;
    for (int i = 0; i < 64 && sound->Read(&block); ++i) {
      if (block.size() % static_cast<size_t>(sound->Channels()) != 0) std::abort();
    }
  }
  auto file = MediaFile::OpenMemory(bytes);
  if (!file) return 0;
  for (const StreamInfo& s : file->Streams()) {
    if (s.kind == StreamKind::kVideo && int64_t{s.width} * s.height > MediaFile::kMaxFramePixels) std::abort();
  }
  (void)AviStreamsPlayable(file->Streams());
  auto decoder = VideoDecoder::Open(std::move(file));
  if (!decoder) return 0;
  const auto check = [](const RgbFrame& f) {
    if (f.width <= 0 || f.height <= 0 || f.stride != f.width * 3 ||
        f.pixels.size() != static_cast<size_t>(f.stride) * static_cast<size_t>(f.height) || f.number < 0) {
      std::abort();
    }
  };
  RgbFrame f;
  for (int64_t n : {0, 1, 2, 9, 1}) {
    if (decoder->Frame(n, f)) check(f);
  }
  return 0;
}
