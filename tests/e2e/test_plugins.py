"""The framework's core plugins in a real window: what the page gets from the
app, window, webview, path, image, resources and menu commands, driven by
scenarios on the sample platform's panel page."""
import json
import os
import struct
import subprocess
import tempfile
import unittest
import zlib

from harness import PANEL, PlatformTest, display

APP = os.environ.get("VENEER_TESTAPP", "veneer_testapp")

PRELUDE = """
const call = async (name, cmd, args) => {
    const answer = await kvTest.invoke(cmd, args);
    await kvTest.report(name, answer);
    return answer.value;
};
"""


def ok(value):
    return {"ok": True, "value": value}


def error(text):
    return {"ok": False, "error": text}


def png(width, height, rgba):
    """A PNG of 8-bit RGBA pixels, written by hand so the test needs nothing."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


# (result name, command, arguments, answer)
QUERIES = [
    ("name", "plugin:app|name", {}, ok("veneer-testapp")),
    ("version", "plugin:app|version", {}, ok("0.1.0")),
    ("identifier", "plugin:app|identifier", {}, ok("localhost.kavel.testapp")),
    ("framework", "plugin:app|veneer_version", {}, ok("0.1.0")),
    ("multiple", "plugin:app|supports_multiple_windows", {}, ok(True)),
    ("title", "plugin:window|title", {}, ok("veneer test")),
    ("title by label", "plugin:window|title", {"label": "main"}, ok("veneer test")),
    ("title of no window", "plugin:window|title", {"label": "nope"}, error("window `nope` not found")),
    ("label mistyped", "plugin:window|title", {"label": 3},
     error("invalid args `label` for command `plugin:window|title`: invalid type: integer `3`, expected a string")),
    ("windows", "plugin:window|get_all_windows", {}, ok(["main"])),
    ("join", "plugin:path|join", {"paths": ["a", "b/../c", "", "/d/"]}, ok("a/c/d/")),
    ("join nothing", "plugin:path|join", {"paths": []}, ok(".")),
    ("join not a list", "plugin:path|join", {"paths": "a"},
     error("invalid args `paths` for command `plugin:path|join`: invalid type, expected a sequence of strings")),
    ("normalize", "plugin:path|normalize", {"path": "/a//b/./c/../../.."}, ok("/")),
    ("normalize relative", "plugin:path|normalize", {"path": "../a/../../b/"}, ok("../../b/")),
    ("normalize empty", "plugin:path|normalize", {"path": ""}, ok(".")),
    ("resolve", "plugin:path|resolve", {"paths": ["/x", "/a", "b", "../c/"]}, ok("/a/c")),
    ("basename", "plugin:path|basename", {"path": "/x/y.tar.gz/", "ext": ".gz"}, ok("y.tar")),
    ("basename of root", "plugin:path|basename", {"path": "/"}, ok("")),
    ("dirname", "plugin:path|dirname", {"path": "/x/y//"}, ok("/x")),
    ("dirname of a name", "plugin:path|dirname", {"path": "y"}, ok(".")),
    ("extname", "plugin:path|extname", {"path": "a/b.c.d"}, ok(".d")),
    ("extname of a dot file", "plugin:path|extname", {"path": "a/.bashrc"}, ok("")),
    ("is_absolute", "plugin:path|is_absolute", {"path": "a/b"}, ok(False)),
    ("path missing", "plugin:path|dirname", {},
     error("invalid args `path` for command `plugin:path|dirname`: command plugin:path|dirname missing required key path")),
    ("unknown directory", "plugin:path|resolve_directory", {"directory": "attic"},
     error("invalid args `directory` for command `plugin:path|resolve_directory`: unknown directory `attic`")),
    ("register_listener", "plugin:app|register_listener", {}, error("Command register_listener not found")),
    ("scene_identifier", "plugin:window|scene_identifier", {}, error("Command scene_identifier not found")),
    ("devtools", "plugin:webview|internal_toggle_devtools", {}, error("Command internal_toggle_devtools not found")),
    ("tray", "plugin:tray|new", {}, error("plugin tray not found")),
    ("closed command", "plugin:window|set_title", {"title": "x"},
     error("Command plugin:window|set_title not allowed by ACL")),
]


class PluginsTest(PlatformTest):
    def run_app(self, script, env=None):
        self.platform.scenario(PRELUDE + script + "\nawait kvTest.report('done', {});")
        self.start([APP, PANEL], env)
        self.platform.wait_result("done", timeout=60)
        return {r["name"]: {k: v for k, v in r.items() if k != "name"} for r in self.platform.results()}

    def test_queries_answer_or_are_refused_with_the_frameworks_texts(self):
        config = tempfile.mkdtemp(prefix="plugins-config-")
        calls = [[name, command, args] for name, command, args, _ in QUERIES]
        results = self.run_app(f"""
            for (const [name, cmd, args] of {json.dumps(calls)}) await call(name, cmd, args);
            await call('app config', 'plugin:path|resolve_directory', {{directory: 'app_config', path: 'a/../b'}});
            await call('size', 'plugin:window|inner_size', {{}});
        """, env={"XDG_CONFIG_HOME": config})
        for name, _, _, expected in QUERIES:
            with self.subTest(name):
                self.assertEqual(results[name], expected)
        self.assertEqual(results["app config"], ok(config + "/localhost.kavel.testapp/b"))
        self.assertEqual(results["size"], ok({"width": 900, "height": 600}))

    def test_maximise_toggle_switches_the_calling_window_both_ways(self):
        # A second window's page names the first: the toggle still acts on
        # its own window alone.
        self.platform.scenario(PRELUDE + """
            await call('other toggle', 'plugin:window|internal_toggle_maximize', {label: 'main'});
        """, name="toggle-other")
        other = json.dumps(PANEL + "?scenario=toggle-other")
        results = self.run_app(f"""
            const until = async (label, want) => {{
                for (let i = 0; i < 50; i++) {{
                    if ((await kvTest.invoke('plugin:window|is_maximized', {{label}})).value === want) return want;
                    await kvTest.sleep(100);
                }}
                return !want;
            }};
            await call('before', 'plugin:window|is_maximized', {{}});
            await call('open', 'open_window', {{label: 'private-x', url: {other}}});
            await kvTest.report('other maximized', {{value: await until('private-x', true)}});
            await kvTest.sleep(300);
            await call('main after other', 'plugin:window|is_maximized', {{}});
            await call('toggle', 'plugin:window|internal_toggle_maximize', {{}});
            await kvTest.report('maximized', {{value: await until('main', true)}});
            await call('toggle back', 'plugin:window|internal_toggle_maximize', {{}});
            await kvTest.report('restored', {{value: !(await until('main', false))}});
        """)
        self.assertEqual(results["before"], ok(False))
        self.assertEqual(results["open"], ok(None))
        self.assertEqual(results["other toggle"], ok(None))
        self.assertEqual(results["other maximized"], {"value": True})
        self.assertEqual(results["main after other"], ok(False))
        self.assertEqual(results["toggle"], ok(None))
        self.assertEqual(results["maximized"], {"value": True})
        self.assertEqual(results["restored"], {"value": True})

    def test_images_live_from_making_to_closing(self):
        pixels = bytes(range(16))
        with tempfile.NamedTemporaryFile(suffix=".png", delete=False) as f:
            f.write(png(1, 2, bytes(range(100, 108))))
        self.addCleanup(os.unlink, f.name)
        results = self.run_app(f"""
            const rid = await call('new', 'plugin:image|new', {{rgba: {list(pixels)}, width: 2, height: 2}});
            await call('size', 'plugin:image|size', {{rid}});
            await call('rgba', 'plugin:image|rgba', {{rid}});
            await call('close', 'plugin:resources|close', {{rid}});
            await call('size after close', 'plugin:image|size', {{rid}});
            await call('close again', 'plugin:resources|close', {{rid}});
            await call('wrong length', 'plugin:image|new', {{rgba: [1, 2, 3], width: 1, height: 1}});
            await call('not bytes', 'plugin:image|new', {{rgba: [256, 0, 0, 0], width: 1, height: 1}});
            const png = await call('png', 'plugin:image|from_bytes', {{bytes: {list(png(2, 1, pixels[:8]))}}});
            await call('png rgba', 'plugin:image|rgba', {{rid: png}});
            await call('garbage', 'plugin:image|from_bytes', {{bytes: [1, 2, 3, 4]}});
            const file = await call('file', 'plugin:image|from_path', {{path: {json.dumps(f.name)}}});
            await call('file size', 'plugin:image|size', {{rid: file}});
            await call('file rgba', 'plugin:image|rgba', {{rid: file}});
            await call('no file', 'plugin:image|from_path', {{path: '/nonexistent/x.png'}});
        """)
        rid = results["new"]["value"]
        self.assertIsInstance(rid, int)
        self.assertEqual(results["size"], ok({"width": 2, "height": 2}))
        self.assertEqual(results["rgba"], ok(list(pixels)))
        self.assertEqual(results["close"], ok(None))
        self.assertEqual(results["size after close"], error(f"resource id {rid} not found"))
        self.assertEqual(results["close again"], error(f"resource id {rid} not found"))
        self.assertEqual(results["wrong length"], error("image data of 3 bytes does not fit 1 x 1 RGBA pixels"))
        self.assertFalse(results["not bytes"]["ok"])
        self.assertEqual(results["png rgba"], ok(list(pixels[:8])))
        self.assertFalse(results["garbage"]["ok"])
        self.assertEqual(results["file size"], ok({"width": 1, "height": 2}))
        self.assertEqual(results["file rgba"], ok(list(range(100, 108))))
        self.assertFalse(results["no file"]["ok"])

    def test_a_menu_becomes_the_window_menu_above_the_web_view(self):
        results = self.run_app("""
            const before = (await kvTest.invoke('plugin:webview|webview_position', {})).value;
            const quit = await call('quit', 'plugin:menu|new', {kind: 'Predefined', item: 'Quit'});
            const check = await call('check', 'plugin:menu|new',
                                     {kind: 'Check', id: 'dark', text: 'Dark', accelerator: 'CmdOrCtrl+Shift+D'});
            const file = await call('file', 'plugin:menu|new', {kind: 'Submenu', text: 'File', items: [quit.rid]});
            const menu = await call('menu', 'plugin:menu|new', {kind: 'Menu', items: [file.rid]});
            await call('append', 'plugin:menu|append', {rid: file.rid, items: [check.rid]});
            await call('self', 'plugin:menu|append', {rid: file.rid, items: [file.rid]});
            await call('menu as item', 'plugin:menu|insert', {rid: file.rid, items: [menu.rid], position: 0});
            await call('set menu', 'plugin:menu|set_as_window_menu', {rid: menu.rid});
            await kvTest.sleep(300);
            await call('position', 'plugin:webview|webview_position', {});
            await kvTest.report('before', before);
            await call('items', 'plugin:menu|items', {rid: file.rid});
            await call('get', 'plugin:menu|get', {rid: menu.rid, id: 'dark'});
            await call('set text', 'plugin:menu|set_text', {rid: check.rid, text: 'Dark mode'});
            await call('text', 'plugin:menu|text', {rid: check.rid});
            await call('set checked', 'plugin:menu|set_checked', {rid: check.rid, checked: true});
            await call('checked', 'plugin:menu|is_checked', {rid: check.rid});
            await call('quit checked', 'plugin:menu|is_checked', {rid: quit.rid});
            await call('bad accelerator', 'plugin:menu|set_accelerator', {rid: check.rid, accelerator: 'Ctrl+Hyper+Q'});
            await call('remove_at', 'plugin:menu|remove_at', {rid: file.rid, position: 0});
            await call('remove_at beyond', 'plugin:menu|remove_at', {rid: file.rid, position: 5});
            const standard = await call('default', 'plugin:menu|create_default', {});
            await call('default items', 'plugin:menu|items', {rid: standard.rid});
            await call('replace menu', 'plugin:menu|set_as_window_menu', {rid: standard.rid});
            await call('popup', 'plugin:menu|popup', {rid: file.rid, at: {x: 10, y: 10}});
            await call('closed menu', 'plugin:resources|close', {rid: menu.rid});
        """)
        self.assertEqual(results["set menu"], ok(None))
        # The bar sits above the web view, which moves down by its height.
        self.assertEqual(results["before"], {"x": 0, "y": 0})
        self.assertGreater(results["position"]["value"]["y"], 10)
        file, check, quit = (results[n]["value"] for n in ("file", "check", "quit"))
        self.assertEqual(check["id"], "dark")
        self.assertEqual(check["kind"], "Check")
        self.assertEqual(results["self"], error(f"menu `{file['id']}` cannot hold itself"))
        self.assertEqual(results["menu as item"], error(f"menu `{results['menu']['value']['id']}` cannot be an item"))
        self.assertEqual(results["items"], ok([quit, check]))
        self.assertEqual(results["get"], ok(check))
        self.assertEqual(results["text"], ok("Dark mode"))
        self.assertEqual(results["checked"], ok(True))
        self.assertEqual(results["quit checked"], error(f"menu item `{quit['id']}` has no checked state"))
        self.assertEqual(results["bad accelerator"], error("invalid accelerator `Ctrl+Hyper+Q`"))
        self.assertEqual(results["remove_at"], ok(quit))
        self.assertEqual(results["remove_at beyond"], ok(None))
        self.assertEqual([item["kind"] for item in results["default items"]["value"]], ["Submenu"] * 4)
        for name in ("replace menu", "popup", "closed menu"):
            self.assertEqual(results[name], ok(None), name)

    def test_menu_items_are_activated_by_their_keys_and_from_a_popup(self):
        self.platform.scenario(PRELUDE + """
            const seen = [];
            await __VENEER__.event.listen('veneer://menu-event', (e) => seen.push(e.payload.id));
            const until = async (count) => {
                for (let i = 0; i < 100 && seen.length < count; i++) await kvTest.sleep(100);
            };
            const ping = await call('ping', 'plugin:menu|new', {kind: 'MenuItem', id: 'ping', text: 'Ping'});
            const dark = await call('dark', 'plugin:menu|new',
                                    {kind: 'Check', id: 'dark', text: 'Dark', accelerator: 'Ctrl+Shift+K'});
            const tools = await call('tools', 'plugin:menu|new',
                                     {kind: 'Submenu', text: 'Tools', items: [ping.rid, dark.rid]});
            const menu = await call('menu', 'plugin:menu|new', {kind: 'Menu', items: [tools.rid]});
            await call('set menu', 'plugin:menu|set_as_window_menu', {rid: menu.rid});
            await kvTest.report('ready', {});
            await until(1);
            await call('checked', 'plugin:menu|is_checked', {rid: dark.rid});
            await call('popup', 'plugin:menu|popup', {rid: tools.rid, at: {x: 20, y: 20}});
            await kvTest.report('popped', {});
            await until(2);
            await kvTest.report('done', {seen});
        """)
        self.start([APP, PANEL])
        self.platform.wait_result("ready")
        self.keys("ctrl+shift+k")
        self.platform.wait_result("popped")
        self.keys("Down", "Return")
        done = self.platform.wait_result("done", timeout=30)
        results = {r["name"]: r for r in self.platform.results()}
        self.assertEqual(results["checked"]["value"], True)
        self.assertEqual(done["seen"], ["dark", "ping"])

    def keys(self, *keys):
        # A short pause first: the menu takes the keyboard once it is mapped.
        subprocess.run(["xdotool", "sleep", "0.3", "key", "--delay", "100", *keys], check=True,
                       env=dict(os.environ, DISPLAY=display()))


if __name__ == "__main__":
    unittest.main()
