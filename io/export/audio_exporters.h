#pragma once
// The exporters of the compressed formats this build has codecs for: MP3
// (kind 1) and Ogg Vorbis (kind 7). Windows Media, the DVD video stream,
// MP3 surround and AAC have none here, so the factory makes no exporter
// for them. Start-up, before any export or recording.
namespace rx {

// Makes the engine's exporter factory create these.
void InstallAudioExporters();

}  // namespace rx
