/*
 * Installs a process-wide handler that discards the errors ALSA's library reports; in a build
 * without ALSA the call does nothing.
 */
#include "platform/audio/alsa_messages.h"

#if defined(RX_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

namespace rx::audio {

#if defined(RX_HAVE_ALSA)
namespace {
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace
void QuietenAlsaMessages() { snd_lib_error_set_handler(&QuietAlsa); }
#else
void QuietenAlsaMessages() {}
#endif

}  // namespace rx::audio
