// Speech through the desktop's speech client; the command bodies themselves
// are declared in command_bodies.h.
#pragma once

#include <optional>
#include <string>

namespace kavel::shell {

// "spd-say" when `which` finds it in PATH, else none.
std::optional<std::string> find_speech_backend();

// The first probe's result, kept for `tts_available` for the life of the
// process. Only the event-loop thread touches it, so it has no lock.
struct SpeechProbeCache {
    bool probed = false;
    bool available = false;
};
extern SpeechProbeCache speech_probe_cache;

}  // namespace kavel::shell
