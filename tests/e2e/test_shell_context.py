"""The application context in the real shell: what the panel page may call
through the access table, and what the framework answers after the check."""
import os
import subprocess
import unittest

from harness import PANEL, PlatformTest, display

SHELL = os.environ.get("KAVEL_SHELL", "kavel_ventaro_lisk_testhosts")

# Calls made from the panel page in the window "main", with their outcome:
# ("value", v) for an answer, ("error", text) for a rejection.
CALLS = {
    "name": ("plugin:app|name", ("value", "Kavel-ventaro-lisk")),
    "version": ("plugin:app|version", ("value", "1.0.0")),
    "identifier": ("plugin:app|identifier", ("value", "io.kavel.desktop.ventaro-lisk")),
    # Closed: the page changes no window through the framework.
    "set_title": ("plugin:window|set_title", ("error", "Command plugin:window|set_title not allowed by ACL")),
    "close": ("plugin:window|close", ("error", "Command plugin:window|close not allowed by ACL")),
    "create": ("plugin:webview|create_webview_window",
               ("error", "Command plugin:webview|create_webview_window not allowed by ACL")),
    "made_up": ("plugin:window|fly_away", ("error", "Command plugin:window|fly_away not allowed by ACL")),
    "own_made_up": ("kavel_no_such_command", ("error", "Command kavel_no_such_command not allowed by ACL")),
    # Open at the check, refused afterwards.
    "tray": ("plugin:tray|new", ("error", "plugin tray not found")),
    "devtools": ("plugin:webview|internal_toggle_devtools", ("error", "Command internal_toggle_devtools not found")),
    "listener": ("plugin:app|register_listener", ("error", "Command register_listener not found")),
    "pemi": ("pemi_devtools", ("error", "Command pemi_devtools not found")),
}


class ShellContextTest(PlatformTest):
    def test_panel_page_calls_are_held_to_the_access_table(self):
        # Own scenario and result names, so that other programs on the
        # shared platform do not mix in.
        calls = "".join(f"kvTest.report('context-{name}', await kvTest.invoke({cmd!r}, {{}}));\n"
                        for name, (cmd, _) in CALLS.items())
        self.platform.scenario(calls + """
            kvTest.report('context-title', await kvTest.invoke('plugin:window|title', {}));
            Object.prototype.kvProbe = 7;
            kvTest.report('context-prototype', {ok: true, value: ({}).kvProbe === 7});
            kvTest.report('context-done', {});
        """, name="context")
        program = self.start([SHELL, PANEL + "?standalone=1&sv=1.0.0.13&scenario=context"],
                             env={"KAVEL_SHARED_SIGNIN": "0"})
        self.platform.wait_result("context-done", timeout=30)
        results = {r["name"].removeprefix("context-"): r for r in self.platform.results()
                   if r.get("name", "").startswith("context-")}
        for name, (cmd, (kind, expected)) in CALLS.items():
            with self.subTest(cmd):
                outcome = results[name]
                if kind == "value":
                    self.assertTrue(outcome["ok"], outcome)
                    self.assertEqual(outcome["value"], expected)
                else:
                    self.assertFalse(outcome["ok"], outcome)
                    self.assertEqual(outcome["error"], expected)
        # The window title query is carried out.
        self.assertTrue(results["title"]["ok"], results["title"])
        self.assertIsInstance(results["title"]["value"], str)
        self.assertNotEqual(results["title"]["value"], "")
        # Nothing freezes the base object prototype.
        self.assertEqual(results["prototype"]["value"], True)
        # The main window carries the default window icon.
        icon = x("xprop", "-id", main_window(program.process.pid), "_NET_WM_ICON")
        self.assertIn("Icon (32 x 32)", icon)


def x(*argv):
    environment = dict(os.environ, DISPLAY=display())
    return subprocess.run(argv, capture_output=True, text=True, env=environment, timeout=10).stdout


def main_window(pid):
    windows = x("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split()
    if len(windows) != 1:
        raise AssertionError(f"expected the one main window, found {windows}")
    return windows[0]


if __name__ == "__main__":
    unittest.main()
