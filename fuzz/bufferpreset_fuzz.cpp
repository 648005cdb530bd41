// Any bytes as a buffer set-up (".bfs") and a plug-in buffer set-up
// (".dxs"), loaded into the cache dialog's fields as its load buttons do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/diskcache/cache_settings.h"
#include "engine/diskcache/read_ahead_cache.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/base/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = rx::fuzz::InputFolder();
  const std::string_view bytes = rx::fuzz::AsText(data, size);
  for (const char* extension : {rx::kBufferPresetExtension, rx::kDxPresetExtension}) {
    const std::string file = folder + "preset" + extension;
    if (!rx::fuzz::WriteInputFile(file, bytes)) return 0;
    rx::platform::ClearProfileCache();
    rx::CacheDialogFields fields = rx::TakeCacheDialogFields();
    (void)rx::LoadBufferPreset(file, &fields);
    (void)rx::LoadDxPreset(file, &fields);
    (void)rx::ApplyCacheDialogFields(fields);
    // What a save of the loaded values writes loads again.
    (void)rx::WriteBufferPreset(folder + "saved", rx::BufferPresetFromFields(fields));
    if (!rx::LoadBufferPreset(folder + "saved.bfs", &fields)) std::abort();
  }
  rx::GetDiskCacheSettings() = rx::DiskCacheSettings{};
  return 0;
}
