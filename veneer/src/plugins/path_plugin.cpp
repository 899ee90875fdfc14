// "plugin:path|...": POSIX paths taken apart and put together the way web
// developers know from Node's path module, and the base directories of the
// user (XDG) and of the application (under its identifier).
#include <unistd.h>

#include <array>
#include <climits>

#include <glib.h>

#include "plugins/core_plugins.h"
#include "plugins/plugin_support.h"

namespace veneer::detail {

namespace {

// The segments of `path` with "." and ".." worked out; ".." above the start
// is kept only when the path is relative.
std::string normalize_segments(std::string_view path, bool keep_above_start) {
    // The kept pieces are views into `path`, so no text is copied until they are joined below.
    // "a//b/./../c" keeps a and b, skips the empty piece and ".", lets ".." remove b, then keeps
    // c, giving "a/c".
    std::vector<std::string_view> kept;
    size_t pos = 0;
    // `<=` allows a last pass with pos equal to the size, as after the slash that ends "a/"; that
    // piece is empty and is skipped. Once no slash is left, pos becomes size + 1 and the loop
    // ends, so substr never starts beyond the end.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view segment = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // A kept ".." is never cancelled by the next one, so "../../a" stays whole. With
            // keep_above_start, "a/../../b" gives "../b"; without it the extra ".." is dropped and
            // the result is "b".
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (keep_above_start)
                kept.push_back(segment);
            continue;
        }
        kept.push_back(segment);
    }
    std::string out;
    for (auto segment : kept) {
        if (!out.empty()) out += '/';
        out += segment;
    }
    return out;
}

// normalize_segments returns no leading or trailing slash, so both are noted first and put back
// afterwards. "/a/b/../" becomes "a" and then "/a/".
std::string normalize(std::string_view path) {
    if (path.empty()) return ".";
    bool absolute = path.front() == '/';
    bool trailing = path.back() == '/';
    std::string out = normalize_segments(path, !absolute);
    // Nothing left means the start itself: "/.." gives "/", "a/.." gives "." and "a/../" gives
    // "./".
    if (out.empty()) return absolute ? "/" : trailing ? "./" : ".";
    if (trailing) out += '/';
    return absolute ? "/" + out : out;
}

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        // Skipping empty parts keeps {"", "a"} relative; a separator after the empty part would
        // turn it into "/a". A later part with a leading slash does not start afresh: {"a", "/b"}
        // passes through "a//b" to "a/b".
        if (part.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return joined.empty() ? "." : normalize(joined);
}

std::string current_directory() {
    std::array<char, PATH_MAX> buffer{};
    // When getcwd fails, for instance because the directory was removed, "/" stands in, so resolve
    // still has an absolute start.
    return getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : "/";
}

// From the last part backwards until one is absolute, then from the current
// directory; never with a trailing slash.
std::string resolve(const std::vector<std::string>& parts) {
    // {"/x", "/a", "b", "../c"} grows from the right to "../c/", "b/../c/" and "/a/b/../c/", where
    // the absolute part stops the loop and "/x" is never read. The result is "/a/c". An empty list
    // gives the current directory.
    std::string resolved;
    bool absolute = false;
    for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
        if (it->empty()) continue;
        resolved = *it + "/" + resolved;
        absolute = it->front() == '/';
    }
    if (!absolute) resolved = current_directory() + "/" + resolved;
    return "/" + normalize_segments(resolved, false);
}

// The result is a view into `path`, so it must not outlive that text; callers copy it into a
// std::string before they return it.
std::string_view basename(std::string_view path, std::string_view ext = {}) {
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    // An empty path or one of slashes alone ends here, which also keeps `end - 1` below from
    // wrapping around.
    if (end == 0) return {};
    size_t slash = path.rfind('/', end - 1);
    size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view name = path.substr(start, end - start);
    // A name equal to the whole extension is kept: ".txt" with ext ".txt" stays ".txt", while
    // "a.txt" becomes "a".
    if (!ext.empty() && name != ext && name.ends_with(ext)) name.remove_suffix(ext.size());
    return name;
}

// "/a/b//" is first cut to "/a/b", whose last slash is at 2, so the answer is "/a". "/a" gives
// "/", and "a" gives ".".
std::string dirname(std::string_view path) {
    if (path.empty()) return ".";
    bool rooted = path.front() == '/';
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    size_t slash = path.rfind('/', end - 1);
    if (slash == std::string_view::npos) return rooted ? "/" : ".";
    while (slash > 0 && path[slash - 1] == '/') --slash;
    if (slash == 0) return rooted ? "/" : ".";
    return std::string(path.substr(0, slash));
}

std::string_view extname(std::string_view path) {
    std::string_view name = basename(path);
    size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension, so ".profile" has none. ".." needs its
    // own test because its last dot is at 1. "a.tar.gz" gives ".gz" and "a." gives ".".
    if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
    return name.substr(dot);
}

std::string special_dir(GUserDirectory which) {
    const char* dir = g_get_user_special_dir(which);
    // GLib returns null for a directory that is not set up, and a std::string must not be built
    // from null.
    return dir ? dir : "";
}

std::string executable_dir() {
    std::array<char, PATH_MAX> buffer{};
    // readlink writes no terminating zero, so the text is taken by its returned length. A failure
    // returns -1 and yields "".
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? dirname(std::string_view(buffer.data(), size_t(length))) : "";
}

// The base directory of that name: none when the name is unknown, "" when
// this system has no such directory.
std::optional<std::string> base_directory(std::string_view name, const std::string& identifier) {
    // join skips empty parts, so an empty identifier leaves just the base directory.
    auto under = [](const char* base, std::string_view rest) { return join({base, std::string(rest)}); };
    if (name == "home") return g_get_home_dir();
    if (name == "temp") return g_get_tmp_dir();
    if (name == "config") return g_get_user_config_dir();
    // Both names give the same directory, as do app_data and app_local_data below.
    if (name == "data" || name == "local_data") return g_get_user_data_dir();
    if (name == "cache") return g_get_user_cache_dir();
    if (name == "runtime") return g_get_user_runtime_dir();
    if (name == "executable") return under(g_get_home_dir(), ".local/bin");
    if (name == "font") return under(g_get_user_data_dir(), "fonts");
    if (name == "resource") return executable_dir();
    if (name == "app_config") return under(g_get_user_config_dir(), identifier);
    if (name == "app_data" || name == "app_local_data") return under(g_get_user_data_dir(), identifier);
    if (name == "app_cache") return under(g_get_user_cache_dir(), identifier);
    if (name == "app_log") return join({g_get_user_data_dir(), identifier, "logs"});
    if (name == "audio") return special_dir(G_USER_DIRECTORY_MUSIC);
    if (name == "desktop") return special_dir(G_USER_DIRECTORY_DESKTOP);
    if (name == "document") return special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (name == "download") return special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (name == "picture") return special_dir(G_USER_DIRECTORY_PICTURES);
    if (name == "public") return special_dir(G_USER_DIRECTORY_PUBLIC_SHARE);
    if (name == "template") return special_dir(G_USER_DIRECTORY_TEMPLATES);
    if (name == "video") return special_dir(G_USER_DIRECTORY_VIDEOS);
    return std::nullopt;
}

// A command of one "path" argument answered by `fn`.
template <class F>
Command on_path(F fn) {
    // `fn` is captured by value because the command is stored and runs long after on_path has
    // returned.
    return [fn](Invoke& call, AppHandle&) -> Answer {
        KAVEL_TRY(auto path, args::required_text(call, "path"));
        return Json(fn(path));
    };
}

// A command of one "paths" list answered by `fn`.
template <class F>
Command on_paths(F fn) {
    return [fn](Invoke& call, AppHandle&) -> Answer {
        KAVEL_TRY(auto paths, args::required_text_list(call, "paths"));
        return Json(fn(paths));
    };
}

Answer basename_command(Invoke& call, AppHandle&) {
    KAVEL_TRY(auto path, args::required_text(call, "path"));
    KAVEL_TRY(auto ext, args::optional_text(call, "ext"));
    return Json(std::string(basename(path, ext.value_or(""))));
}

Answer resolve_directory_command(Invoke& call, AppHandle& app) {
    KAVEL_TRY(auto name, args::required_text(call, "directory"));
    KAVEL_TRY(auto rest, args::optional_text(call, "path"));
    auto base = base_directory(name, app.context().identifier);
    // An unknown name is reported as a bad argument, while a known name without a directory here
    // is a plain failure; base_directory keeps the two apart with nullopt and "".
    if (!base) return kavel::fail(args::rejection(call, "directory", "unknown directory `" + name + "`"));
    if (base->empty()) return kavel::fail("the " + name + " directory is not known on this system");
    // Without "path" the base is returned as it stands; with one the result is also normalised. An
    // absolute path is still placed below the base: "/x" under "/home/u" gives "/home/u/x".
    return Json(rest ? join({*base, *rest}) : *base);
}

}  // namespace

std::unique_ptr<Plugin> make_path_plugin() {
    std::map<std::string, Command, std::less<>> commands{
        {"basename", basename_command},
        {"dirname", on_path([](const std::string& p) { return dirname(p); })},
        {"extname", on_path([](const std::string& p) { return std::string(extname(p)); })},
        {"is_absolute", on_path([](const std::string& p) { return p.starts_with('/'); })},
        {"normalize", on_path([](const std::string& p) { return normalize(p); })},
        {"join", on_paths(join)},
        {"resolve", on_paths(resolve)},
        {"resolve_directory", resolve_directory_command},
    };
    return std::make_unique<CommandPlugin>("path", std::move(commands));
}

}  // namespace veneer::detail
