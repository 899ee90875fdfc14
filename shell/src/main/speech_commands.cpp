#include "main/speech_commands.h"

#include <veneer/args.h>

#include "main/child_process.h"
#include "main/command_bodies.h"
#include "main/speech_arguments.h"

namespace kavel::shell {

SpeechProbeCache speech_probe_cache;

namespace {

const std::string kSpeechClient = "spd-say";

// Asks the client to drop what it is saying; how that goes does not matter.
void cancel_speech(const std::string& client) {
    (void)run_and_wait(client, {"-C"}, ChildStreams{.quiet = false});
}

}  // namespace

std::optional<std::string> find_speech_backend() {
    auto exit_code = run_and_wait("which", {kSpeechClient}, ChildStreams{.quiet = true});
    if (exit_code && *exit_code == 0) return kSpeechClient;
    return std::nullopt;
}

void tts_available(veneer::Invoke& call, veneer::AppHandle&) {
    if (!speech_probe_cache.probed) {
        speech_probe_cache.available = find_speech_backend().has_value();
        speech_probe_cache.probed = true;
    }
    call.responder.resolve(speech_probe_cache.available);
}

void tts_stop(veneer::Invoke& call, veneer::AppHandle&) {
    if (auto client = find_speech_backend()) cancel_speech(*client);
    call.responder.resolve(nullptr);
}

void tts_speak(veneer::Invoke& call, veneer::AppHandle&) {
    auto text = veneer::args::required_text(call, "text");
    if (!text) return call.responder.reject(text.error());
    auto lang = veneer::args::optional_text(call, "lang");
    if (!lang) return call.responder.reject(lang.error());
    auto rate = veneer::args::optional_number(call, "rate");
    if (!rate) return call.responder.reject(rate.error());

    auto client = find_speech_backend();
    if (!client) return call.responder.reject("no tts backend");
    std::string_view cut = cut_speech_text(*text);
    if (is_blank_text(cut)) return call.responder.resolve(nullptr);

    cancel_speech(*client);
    auto started = start_detached(*client, speech_arguments(cut, *lang, *rate), ChildStreams{.quiet = true});
    if (!started) return call.responder.reject(started.error());
    call.responder.resolve(nullptr);
}

}  // namespace kavel::shell
