"""The shell's spine in the real test-hosts program: start-up and the start
address, the main window and its title, the page-script globals, the
permission policy, the dispatcher's refusals, the gate, ready and
new-process commands, the end of the process, and the hand-over to the
command-line sign-in modes."""
import os
import subprocess
import tempfile
import time
import unittest

from harness import PANEL, PLATFORM, PlatformTest, display
from shell_commands_support import windows_of, wm_state, x

SHELL = os.environ.get("KAVEL_SHELL", "kavel_ventaro_lisk_testhosts")
BUILTIN = PANEL + "?standalone=1&sv=1.0.0.13"
OTHER_HOST = "https://cdn.kavel.localhost:8443/app/ventaro-lisk"

# `call` reports one invoke's outcome under a name.
PRELUDE = """
const call = async (name, cmd, args) => kvTest.report(name, await kvTest.invoke(cmd, args));
"""

# Asks for the position, capture and notifications and reports how each
# request ended. A granted position without a location service still ends in
# an error, but never in PERMISSION_DENIED (code 1).
PERMISSIONS = """
const position = await new Promise((resolve) => navigator.geolocation.getCurrentPosition(
    () => resolve('granted'), (e) => resolve(e.code === 1 ? 'denied' : 'granted'), {timeout: 5000}));
let media;
try {
    const stream = await navigator.mediaDevices.getUserMedia({audio: true, video: true});
    stream.getTracks().forEach((t) => t.stop());
    media = 'granted';
} catch (e) {
    media = e.name === 'NotAllowedError' ? 'denied' : 'other: ' + e.name;
}
const notification = await Notification.requestPermission();
await kvTest.report(REPORT, {host: location.hostname, position, media, notification});
"""


class ShellMainTest(PlatformTest):
    def start_shell(self, args=(), env=None, scenario=None, name="default"):
        if scenario is not None:
            self.platform.scenario(PRELUDE + scenario, name=name)
        environment = {"KAVEL_SHARED_SIGNIN": "0", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": "",
                       "LANG": "en_US.UTF-8"}
        environment.update(env or {})
        return self.start([SHELL, *args], environment)

    def main_window(self, program, timeout=20):
        found = self.poll(lambda: windows_of(program.process.pid), timeout=timeout)
        self.assertTrue(found, program.output())
        return found[0]

    def test_main_window_is_maximised_visible_and_titled_by_locale(self):
        for lang, title in [("en_US.UTF-8", "Ventaro"), ("fa_IR.UTF-8", "ونتارو")]:
            with self.subTest(lang):
                self.platform.reset()
                program = self.start_shell(env={"LANG": lang}, scenario="")
                window = self.main_window(program)
                self.assertEqual(x("xdotool", "getwindowname", window).strip(), title)
                state = self.poll(lambda: "MAXIMIZED_HORZ" in wm_state(window) and wm_state(window))
                self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", state)
                self.assertEqual(self.platform.wait_result("loaded")["href"], BUILTIN)
                self.assertIn("[kavel-signin] start: off", program.output())
                program.stop()
                self.programs.remove(program)

    def test_start_address_is_an_https_argument_on_the_panel_host_else_the_built_in_one(self):
        cases = [
            (PANEL + "?scenario=start", PANEL + "?scenario=start"),
            ("https://APP.kavel.localhost:8443/app/ventaro-lisk?scenario=start",
             "https://app.kavel.localhost:8443/app/ventaro-lisk?scenario=start"),
            (OTHER_HOST + "?scenario=start", BUILTIN),
            ("http://app.kavel.localhost:8443/app/ventaro-lisk?scenario=start", BUILTIN),
            ("--kavel-signout=1", BUILTIN),
        ]
        for argument, loaded in cases:
            with self.subTest(argument):
                self.platform.reset()
                # The same report from the argument's page and from the built-in one.
                for name in ("start", "default"):
                    self.platform.scenario("await kvTest.report('start', {url: window.__KV_PANEL_URL});",
                                           name=name)
                program = self.start_shell([argument, PANEL + "?ignored=1"])
                start = self.platform.wait_result("start")
                self.assertEqual(self.platform.wait_result("loaded")["href"], loaded)
                # The page gets the argument as typed when it was taken.
                self.assertEqual(start["url"], argument if loaded != BUILTIN else BUILTIN)
                program.stop()
                self.programs.remove(program)

    def test_page_script_globals_name_the_start_address_and_the_boot_language(self):
        start = PANEL + '?scenario=globals&q="x"\\y'
        for env, lang in [({"LANG": "fa_IR.UTF-8"}, "fa"), ({"LC_ALL": "C.UTF-8", "LANG": "de_DE.UTF-8"}, "de"),
                          ({"LANG": "C"}, "")]:
            with self.subTest(env):
                self.platform.reset()
                self.platform.scenario("""
                    await kvTest.report('globals', {url: window.__KV_PANEL_URL, lang: window.__KV_BOOT_LANG});
                """, name="globals")
                program = self.start_shell([start], env=env)
                globals_ = self.platform.wait_result("globals")
                self.assertEqual(globals_["url"], start)
                self.assertEqual(globals_["lang"], lang)
                program.stop()
                self.programs.remove(program)

    def test_position_and_capture_granted_on_the_panel_host_only(self):
        self.platform.scenario(PERMISSIONS.replace("REPORT", "'panel'") +
                               f"location.href = '{OTHER_HOST}?scenario=elsewhere';")
        self.platform.scenario(PERMISSIONS.replace("REPORT", "'elsewhere'"), name="elsewhere")
        self.start_shell()
        panel = self.platform.wait_result("panel", timeout=30)
        self.assertEqual((panel["position"], panel["media"], panel["notification"]),
                         ("granted", "granted", "denied"), panel)
        elsewhere = self.platform.wait_result("elsewhere", timeout=30)
        self.assertEqual(elsewhere["host"], "cdn.kavel.localhost")
        self.assertEqual((elsewhere["position"], elsewhere["media"], elsewhere["notification"]),
                         ("denied", "denied", "denied"), elsewhere)

    def test_dispatcher_refusals_and_the_gate_and_ready_commands(self):
        self.start_shell(scenario="""
            await call('pemi', 'pemi_devtools', {});
            await call('mismatch', 'tts_speak', {text: 5});
            await call('missing', 'tts_speak', {});
            await call('gate_open', 'kavel_gate_open', {});
            await call('gate_show', 'kavel_gate_show', {});
            await call('ready', 'kavel_app_ready', {});
            location.href = '""" + OTHER_HOST + """?scenario=elsewhere';
        """)
        self.platform.scenario(PRELUDE + """
            await call('gate_elsewhere', 'kavel_gate_open', {});
            await call('ready_elsewhere', 'kavel_app_ready', {});
        """, name="elsewhere")
        self.platform.wait_result("ready_elsewhere", timeout=30)
        results = {r["name"]: r for r in self.platform.results()}
        outcome = lambda name: {k: results[name].get(k) for k in ("ok", "value", "error") if k in results[name]}
        self.assertEqual(outcome("pemi"), {"ok": False, "error": "Command pemi_devtools not found"})
        self.assertFalse(results["mismatch"]["ok"])
        self.assertTrue(results["mismatch"]["error"].startswith("invalid args `text` for command `tts_speak`: "),
                        results["mismatch"])
        self.assertEqual(outcome("missing"), {"ok": False, "error": "invalid args `text` for command `tts_speak`: "
                                              "command tts_speak missing required key text"})
        for name in ("gate_open", "gate_show", "ready"):
            self.assertEqual(outcome(name), {"ok": True, "value": None}, name)
        self.assertEqual(outcome("gate_elsewhere"), {"ok": False, "error": "gate: not the application's own page"})
        self.assertEqual(outcome("ready_elsewhere"), {"ok": False, "error": "ready: not the application's own page"})

    def test_open_app_window_starts_a_new_process_on_the_normalised_address(self):
        self.platform.scenario(PRELUDE + """
            if (location.search.includes('child')) {
                await kvTest.report('child', {href: location.href, url: window.__KV_PANEL_URL});
            } else {
                await call('foreign', 'kavel_open_app_window', {url: '""" + OTHER_HOST + """'});
                await call('plain', 'kavel_open_app_window', {url: 'http://app.kavel.localhost:8443/x'});
                await call('relative', 'kavel_open_app_window', {url: '/app/ventaro-lisk'});
                await call('open', 'kavel_open_app_window',
                           {url: 'HTTPS://APP.KAVEL.LOCALHOST:8443/app/ventaro-lisk?scenario=default&child=1'});
            }
        """)
        program = self.start_shell()
        child = self.platform.wait_result("child", timeout=30)
        expected = PANEL + "?scenario=default&child=1"
        self.assertEqual(child["href"], expected)
        self.assertEqual(child["url"], expected)
        results = {r["name"]: r for r in self.platform.results()}
        self.assertEqual(results["open"].get("value", "missing"), None, results["open"])
        self.assertEqual(results["foreign"]["error"], "foreign host refused")
        self.assertEqual(results["plain"]["error"], "foreign host refused")
        self.assertEqual(results["relative"]["error"], "bad address")
        # Two processes of the program, each with its own window.
        pids = {int(p) for p in subprocess.run(["pgrep", "-g", str(program.process.pid), "-x",
                                                os.path.basename(SHELL)[:15]],
                                               capture_output=True, text=True).stdout.split()}
        self.assertEqual(len(pids), 2, pids)
        child_pid = (pids - {program.process.pid}).pop()
        with open(f"/proc/{child_pid}/cmdline", "rb") as f:
            self.assertEqual(f.read().split(b"\0")[1:-1], [expected.encode()])
        self.assertTrue(self.poll(lambda: windows_of(child_pid), timeout=20))

    def test_closing_the_last_window_ends_the_process_with_zero(self):
        program = self.start_shell(scenario="await kvTest.invoke('kavel_window_ctl', {op: 'close'});")
        self.assertEqual(program.wait(timeout=30), 0, program.output())


class CommandLineModesTest(PlatformTest):
    """Main hands the process to the sign-in modes before any window; the
    modes themselves are the sign-in tests' subject."""

    def run_shell(self, args):
        with tempfile.TemporaryDirectory() as signin_dir:
            env = dict(os.environ, DISPLAY=display(), KAVEL_SIGNIN_DIR=signin_dir,
                       DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(signin_dir, "no-bus"))
            return subprocess.run([SHELL, *args], env=env, capture_output=True, text=True, timeout=60)

    def test_options_anywhere_hand_over_to_the_modes(self):
        for args in (["--kavel-signin-state"], ["--kavel-signout", "--kavel-signin-state"],
                     [PANEL, "--kavel-signin-state", "--kavel-signout"]):
            with self.subTest(args):
                done = self.run_shell(args)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "shared sign-in: signed out\n", ""))
        done = self.run_shell(["--kavel-signout"])
        self.assertTrue((done.stdout + done.stderr).startswith("shared sign-in: sign"), done)
        self.assertNotIn("signed in", done.stdout)
        self.assertNotIn("[kavel-signin]", done.stdout + done.stderr)

    def test_an_option_with_a_value_or_in_capitals_starts_the_shell(self):
        for option in ("--kavel-signin-state=1", "--KAVEL-SIGNOUT"):
            with self.subTest(option):
                self.platform.reset()
                program = self.start([SHELL, option], {"KAVEL_SHARED_SIGNIN": "0"})
                self.assertEqual(self.platform.wait_result("loaded")["href"], BUILTIN)
                self.assertIsNone(program.process.poll())
                program.stop()
                self.programs.remove(program)


if __name__ == "__main__":
    unittest.main()
