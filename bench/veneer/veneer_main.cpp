// The same page in a veneer application: window "main" on the embedded page
// (veneer://localhost/index.html), "ping" granted there and answered inline
// with null.
//
//   bench_veneer --startup | --invoke CALLS
#include <cstdio>

#include <veneer/app.h>

#include "page.h"
#include "probe.h"

namespace {

// Offers the shared page at exactly kPagePath; any other path has no asset.
class PageAssets final : public veneer::AssetProvider {
public:
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override {
        if (path != bench::kPagePath) return std::nullopt;
        std::string_view html = bench::page_html();
        // Copied, since the return type owns its bytes while page_html only gives a view.
        return std::vector<std::uint8_t>(html.begin(), html.end());
    }
};

veneer::Context make_context() {
    veneer::Context context;
    context.product_name = "bench-veneer";
    context.version = "0.1.0";
    context.identifier = "localhost.kavel.bench";
    // The grant names window "main", so it must match the label given to the WindowBuilder in
    // main.
    context.access.allowed["ping"].push_back({veneer::LocalContext{}, {"main"}, {}, std::nullopt});
    context.assets = std::make_shared<PageAssets>();
    return context;
}

}  // namespace

int main(int argc, char** argv) {
    auto mode = bench::parse_mode(argc, argv);
    if (!mode) return 2;

    veneer::Builder builder;
    builder.invoke_handler([](veneer::Invoke& call, veneer::AppHandle&) {
        if (call.command != "ping") return false;
        // runBench throws unless the first answer is null, so another value here would end invoke
        // mode with exit code 1.
        call.responder.resolve(nullptr);
        return true;
    });
    builder.setup([mode = *mode](veneer::AppHandle& app) -> kavel::Status {
        veneer::WindowBuilder window_builder("main", veneer::AppPage{std::string(bench::kPagePath)});
        window_builder.title("bench").inner_size({800, 600});
        KAVEL_TRY(veneer::Window window, window_builder.build(app));
        // The watch keeps the quit callback until the load or the round trips end, which can be
        // after this setup lambda has returned, so it copies app instead of holding a reference.
        return window.with_webview(
            [&](WebKitWebView* view) { bench::watch_page(view, mode, [app](int code) { app.request_exit(code); }); });
    });
    auto app = builder.build(make_context());
    if (!app) {
        std::fprintf(stderr, "bench_veneer: %s\n", app.error().c_str());
        return 1;
    }
    app->run();
}
