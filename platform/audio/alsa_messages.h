#pragma once
// ALSA prints its complaints on the console (a machine without sound
// hardware or without a sequencer gives dozens of lines); what matters
// reaches the program through the results of its calls. Any thread, before
// the first ALSA call; nothing without ALSA.
namespace rx::audio {

void QuietenAlsaMessages();

}  // namespace rx::audio
