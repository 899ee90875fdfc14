// The page's sign-in commands. State runs inline on the main thread; the
// others are tasks whose waiting work runs on the blocking pool.
#include <shared_signin/credential_store.h>
#include <shared_signin/signin_context.h>
#include <shared_signin/signin_dir.h>
#include <shared_signin/signout_marker.h>
#include <veneer/args.h>
#include <weburl/url.h>

#include "core/addresses.h"
#include "core/command_bodies.h"
#include "core/own_panel_page.h"
#include "signin/build_signin_settings.h"
#include "signin/clear_and_load.h"
#include "signin/signin_log.h"
#include "signin/signin_switch.h"
#include "signin/signin_workers.h"
#include "signin/signout_watch.h"

namespace kavel::shell {
namespace {

using veneer::Invoke;
using veneer::Task;

constexpr const char* kNotOwnPage = "no";
constexpr const char* kWorkerLost = "worker";

void answer(const veneer::Responder& responder, const WorkerResult& result) {
    if (result)
        responder.resolve(*result);
    else
        responder.reject(result.error());
}

// Runs a worker on the blocking pool; "worker" when it could not be joined.
template <class Job>
Task<WorkerResult> on_blocking_pool(veneer::AppHandle& app, Job job) {
    auto joined = co_await app.runtime().blocking(std::move(job));
    if (!joined) co_return kavel::fail(kWorkerLost);
    co_return std::move(*joined);
}

// Mint and share: the same checks around a worker given the page's text.
using RecordWorker = WorkerResult (*)(std::string dir, std::string text);

Task<void> record_command(Invoke call, veneer::AppHandle app, const char* key, RecordWorker worker) {
    auto text = veneer::args::required_text(call, key);
    if (!text) co_return call.responder.reject(text.error());
    if (!is_own_panel_page(call.window)) co_return call.responder.reject(kNotOwnPage);
    if (!shared_signin_enabled()) co_return call.responder.resolve(false);
    // Named before the co_await: see Runtime::blocking.
    auto job = [worker, dir = signin::signin_dir(), text = std::move(*text)]() mutable {
        return worker(std::move(dir), std::move(text));
    };
    answer(call.responder, co_await on_blocking_pool(app, std::move(job)));
}

// What both forget commands share: the sign-out everywhere, if switched on.
Task<WorkerResult> forget_shared_signin(veneer::AppHandle& app) {
    if (!shared_signin_enabled()) co_return false;
    auto job = [dir = signin::signin_dir()]() mutable { return signin_forget_blocking(std::move(dir)); };
    co_return co_await on_blocking_pool(app, std::move(job));
}

}  // namespace

Task<void> kavel_signin_mint(Invoke call, veneer::AppHandle app) {
    return record_command(std::move(call), std::move(app), "access", &signin_mint_blocking);
}

Task<void> kavel_signin_share(Invoke call, veneer::AppHandle app) {
    return record_command(std::move(call), std::move(app), "ticket", &signin_adopt_blocking);
}

Task<void> kavel_signin_forget(Invoke call, veneer::AppHandle app) {
    // No own-page check: every caller the capability admits may end it.
    answer(call.responder, co_await forget_shared_signin(app));
}

Task<void> kavel_signin_forget_here(Invoke call, veneer::AppHandle app) {
    if (!is_own_panel_page(call.window)) co_return call.responder.reject(kNotOwnPage);
    WorkerResult forgotten = co_await forget_shared_signin(app);
    if (forgotten) {
        // Seen before our own watch can act on it: this command clears itself.
        last_seen_signout.exchange(signin::read_signed_out_at(signin::signin_dir()));
        signin_log("forget: this app clears its cookies now");
        if (auto address = weburl::parse(builtin_panel_address())) (void)clear_and_load(call.window, *address);
    }
    answer(call.responder, forgotten);
}

veneer::Answer kavel_signin_state(Invoke& call, veneer::AppHandle&) {
    if (!is_own_panel_page(call.window)) return kavel::fail(kNotOwnPage);
    bool signed_in = false;
    if (shared_signin_enabled()) {
        signin::SigninContext context = signin::make_signin_context(build_signin_settings(), signin::signin_dir());
        // Never a prompt: this holds the event loop. A locked record reads
        // as none until a worker or the start-up has had it unlocked.
        auto record = signin::read_shared_record(context);
        signed_in = record.ok() && record->has_value();
    }
    return veneer::Json{{"signed_in", signed_in}};
}

}  // namespace kavel::shell
