#pragma once
// The second recordings some effects work with (noise prints, impulse
// responses), opened as wave projects once and served at the rate the
// effect runs at through a converted copy next to the source
// ("<name>#<kHz>kHz<ext>").
//
// User-interface thread: opens, converts and saves projects.
#include <cstdint>
#include <string>

namespace rx {
struct ProjektInfo;
}

// The mark of a project opened or made for an effect; the effect-sample
// clean-up closes every wave project that carries it.
inline constexpr uint32_t kPiStateEffectSample = 0x40000000;

// Flags of LoadEffectSampleFile.
inline constexpr uint32_t kEffectSampleTemporary = 0x1;
inline constexpr uint32_t kEffectSampleAudioOpener = 0x4;
inline constexpr uint32_t kEffectSampleHidden = 0x8;

// The loader kind of a file check code (2, 1 or 32), 0 for a file the
// effects cannot use.
int EffectSampleLoadKind(int32_t checkCode);

// An open project of that path, else the file opened by its kind; with a
// wanted rate above 0 that differs from the file's, the copy at that rate.
// Null (with messages 151 or 21270 when reporting) when nothing could be
// opened.
rx::ProjektInfo* LoadEffectSampleFile(const std::string& path, rx::ProjektInfo* target, bool report, int wantedRate,
                                      uint32_t flags);
// The project itself at its own rate; else an open or saved copy of that
// rate that is not older than the source, else a new copy. Null when no
// copy at that rate could be had.
rx::ProjektInfo* GetResampledSample(rx::ProjektInfo* project, int wantedRate, bool closeSource, bool temporary);
