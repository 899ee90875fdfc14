/*
 * Answers the page's speech commands by running an external client that is looked up with `which`.
 * tts_available probes once and keeps the answer, while tts_stop and tts_speak look again on each
 * call, so the two can differ when the client is installed or removed during a run.
 */
#include "speech/speech_commands.h"

#include <veneer/args.h>

#include "core/child_process.h"
#include "core/command_bodies.h"
#include "speech/speech_arguments.h"

namespace kavel::shell {

SpeechProbeCache speech_probe_cache;

namespace {

const std::string kSpeechClient = "spd-say";

// Asks the client to drop what it is saying; how that goes does not matter.
void cancel_speech(const std::string& client) { (void)run_and_wait(client, {"-C"}, ChildStreams{.quiet = false}); }

}  // namespace

std::optional<std::string> find_speech_backend() {
    // An empty result has no exit code to read, so it is tested first; it counts as no client,
    // like a non-zero exit.
    auto exit_code = run_and_wait("which", {kSpeechClient}, ChildStreams{.quiet = true});
    if (exit_code && *exit_code == 0) return kSpeechClient;
    return std::nullopt;
}

veneer::Answer tts_available(veneer::Invoke&, veneer::AppHandle&) {
    if (!speech_probe_cache.probed) {
        speech_probe_cache.available = find_speech_backend().has_value();
        speech_probe_cache.probed = true;
    }
    return veneer::Json(speech_probe_cache.available);
}

veneer::Answer tts_stop(veneer::Invoke&, veneer::AppHandle&) {
    if (auto client = find_speech_backend()) cancel_speech(*client);
    return veneer::Json(nullptr);
}

veneer::Answer tts_speak(veneer::Invoke& call, veneer::AppHandle&) {
    KAVEL_TRY(auto text, veneer::args::required_text(call, "text"));
    KAVEL_TRY(auto lang, veneer::args::optional_text(call, "lang"));
    KAVEL_TRY(auto rate, veneer::args::optional_number(call, "rate"));

    auto client = find_speech_backend();
    if (!client) return kavel::fail("no tts backend");
    std::string_view cut = cut_speech_text(text);
    // The cut is tested, not the full text: 400 spaces followed by words say nothing, and speech
    // already under way goes on.
    if (is_blank_text(cut)) return veneer::Json(nullptr);

    cancel_speech(*client);
    KAVEL_RETURN_IF_ERROR(start_detached(*client, speech_arguments(cut, lang, rate), ChildStreams{.quiet = true}));
    return veneer::Json(nullptr);
}

}  // namespace kavel::shell
