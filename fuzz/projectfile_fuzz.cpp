// Any bytes as each project kind and as a stored effect-chain list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "effects/services/projfile_effects.h"
#include "effects/stored/stored_chains.h"
#include "engine/import/viewmemory.h"
#include "engine/projectfile/master_mix_chunks.h"
#include "engine/projectfile/old_formats.h"
#include "engine/projectfile/project_file.h"
#include "engine/projectfile/track_mix_chunks.h"
#include "engine/mixing/mixer_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  using namespace rx::projectfile;
  static const char* const kHeaders[] = {"SVIP", "SHDP", "SRAP", "SOBJ", "SMIX", "TMIX"};
  for (const char* id : kHeaders) {
    // The input as the body of a form of this kind, and as a whole file.
    std::string file = "RIFF";
    file.append(4, '\0');
    file += "WOLB";
    file += id;
    file.append(bytes);
    PutU32(reinterpret_cast<uint8_t*>(file.data()) + 4, static_cast<uint32_t>(file.size() - 8));
    const ProjectReadResult r = ReadProjectFileBytes(file);
    if (r.ok) {
      (void)WriteProjectFileBytes(r.doc);
      // The view records and their 64-bit sections into a project's view
      // memories, and back out as a save writes them.
      {
        static rx::ProjektInfo project{};
        rx::ApplyStoredViews(&project, r.doc.views, r.doc.viewSpans);
        (void)rx::StoreProjektViews(&project);
        (void)rx::StoreProjektViewSpans(&project);
        rx::ForgetProjektViewMemories(&project);
      }
      rx::MasterMixState mix;
      DecodeMasterMixChunks(r.doc.masterMix, &mix, 0);
      (void)EncodeMasterMixChunks(mix, true);
      (void)OldMasterSettingsFrom(mix);
      // Each track's mix chunks into live settings, and written back.
      for (const StoredTrack& t : r.doc.tracks) {
        rx::TrackMixSettings tms;
        rx::InitTrackMixSettings(&tms);
        ApplyTrackMixChunks(t.chunks, t.trci.I32(TrackInfoChunk::kAuxSends), &tms);
        const float mixParams[3] = {20.0f, 1500.0f, 0.75f};
        std::vector<std::string> chunks = t.chunks;
        ReplaceTrackMixChunks(&chunks, SurroundChunk(tms.surround), TrackMixChunks(tms, mixParams));
        rx::FreeAuxSends(&tms);
      }
    }
  }
  const ProjectReadResult whole = ReadPlayListProjectBytes(bytes);
  if (whole.ok) (void)WriteProjectFileBytes(whole.doc);
  for (const char* tag : {"WOLBPLAY", "WOLBVIP2"}) {
    std::string old = tag;
    old.append(bytes);
    const ProjectReadResult r = ReadOldProjectBytes(old);
    if (r.ok) (void)WriteProjectFileBytes(r.doc);
  }

  std::string list = "LIST";
  list.append(4, '\0');
  list += "AUFX";
  list.append(bytes);
  PutU32(reinterpret_cast<uint8_t*>(list.data()) + 4, static_cast<uint32_t>(list.size() - 8));
  RiffReader reader(list);
  RiffChunk chunk;
  if (reader.Next(&chunk)) {
    CAudioEffect* chains[3] = {};
    rx::effects::ReadEffectChainsRiff(chunk, chains, 3, nullptr);
    for (CAudioEffect* c : chains) {
      if (c) rx::effects::UpdateLoadedChain(c, rx::effects::kChainKindMaster, nullptr);
    }
    for (CAudioEffect* c : chains) if (c) c->Release();
  }
  return 0;
}
