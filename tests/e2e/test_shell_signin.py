"""The shell's shared sign-in through the real test-hosts binary: the start-up
decision, the page's sign-in commands, the sign-out watch and the
command-line modes, each test with its own gnome-keyring bus and sign-in
directory, against the sample platform."""
import json
import os
import subprocess
import time
import unittest
import urllib.parse
import uuid

from harness import PANEL, PlatformTest, display
from shell_signin_support import ACCESS, REFRESH, Keyring, SigninDir, platform_ticket, record_text

SHELL = os.environ.get("KAVEL_SHELL", "kavel_ventaro_lisk_testhosts")
BUILTIN = PANEL + "?standalone=1&sv=1.0.0.13"
LOG = "[kavel-signin] "
WATCH_LINE = LOG + "signed out elsewhere: clearing this app's cookies and showing the sign-in wall"

# A scenario runs in the page on every load; `once` keeps it to the first.
PRELUDE = """
const call = async (name, cmd, args) => kvTest.report(name, await kvTest.invoke(cmd, args));
// For a command that sends the window elsewhere right after it answers: a
// beacon still goes out while the page is leaving, a fetch may be cut off.
const callLeaving = async (name, cmd, args) => {
  const outcome = await kvTest.invoke(cmd, args);
  navigator.sendBeacon('/__results', JSON.stringify({name, ...outcome}));
};
const once = async (name) => {
  const seen = await (await fetch('/__control/results', {cache: 'no-store'})).json();
  if (seen.some(r => r.name === name)) return false;
  await kvTest.report(name, {});
  return true;
};
"""


class ShellSigninTest(PlatformTest):
    # Whether the keyring's unlock prompts open on the test display.
    prompts_on_display = False

    def setUp(self):
        super().setUp()
        self.keyring = Keyring(display() if self.prompts_on_display else None)
        self.addCleanup(self.keyring.stop)
        self.dir = SigninDir()
        self.addCleanup(self.dir.remove)
        # Other tests share the platform: this test's own loads carry its tag.
        self.tag = "kvt=" + uuid.uuid4().hex[:12]
        self.start_address = BUILTIN + "&" + self.tag

    def tagged(self, address):
        return address + ("&" if "?" in address else "?") + self.tag

    def env(self, **extra):
        return {**self.keyring.env, "KAVEL_SIGNIN_DIR": self.dir.path, **extra}

    def run_shell(self, *args, scenario=None, **env):
        if scenario:
            self.platform.scenario(PRELUDE + scenario[1], name=scenario[0])
        return self.start([SHELL, *args], env=self.env(**env))

    def cli(self, *args, **env):
        """A command-line mode: no display in its environment at all."""
        environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment.update(self.env(**env))
        return subprocess.run([SHELL, *args], env=environment, capture_output=True, text=True, timeout=60)

    def wait_output(self, program, text, timeout=15):
        self.assertTrue(self.poll(lambda: text in program.output(), timeout=timeout),
                        f"{text!r} not in the output:\n{program.output()}")

    def loads(self):
        """This test's page loads: its tagged addresses, and the built-in one."""
        return [r["href"] for r in self.platform.results()
                if r.get("name") == "loaded" and (self.tag in r["href"] or r["href"] == BUILTIN)]

    def wait_loads(self, count, timeout=20):
        self.assertTrue(self.poll(lambda: len(self.loads()) >= count, timeout=timeout),
                        f"expected {count} loads, saw {self.loads()}")
        return self.loads()

    def panel_requests(self):
        """This test's requests for the panel page, as loads() picks them."""
        builtin_query = BUILTIN.split("?", 1)[1]
        return [r for r in self.requests("/app/ventaro-lisk")
                if self.tag in r["query"] or r["query"] == builtin_query]

    def requests(self, path):
        return self.platform.request("GET", f"/__control/requests?path={path}")[1]

    def expect_no_credentials(self, text):
        for secret in (ACCESS, REFRESH):
            self.assertNotIn(secret, text)

    def start_lines(self, program):
        return [line for line in program.output().splitlines() if line.startswith(LOG + "start:")]


class StartUp(ShellSigninTest):
    def test_without_a_record_the_page_signs_in_on_its_own(self):
        program = self.run_shell(self.start_address)
        self.assertEqual(self.wait_loads(1), [self.start_address])
        self.assertEqual(self.start_lines(program), [LOG + "start: own sign-in (no-record)"])
        self.assertEqual(self.requests("/api/sso/session"), [])
        self.assertFalse(os.path.exists(os.path.join(self.dir.path, "device.lock")))

    def test_a_stored_record_becomes_a_session_through_the_hand_off(self):
        self.keyring.store(record_text())
        start = self.tagged(PANEL + "?standalone=1&from=argument") + "#top"
        program = self.run_shell(start)
        loads = self.wait_loads(1)
        self.assertEqual(loads, [start])
        self.assertEqual(self.start_lines(program), [LOG + "start: shared session \u2192 ticket hand-off"])
        hand_off = self.requests("/api/sso/session")
        self.assertEqual(len(hand_off), 1)
        next_path = start[len("https://app.kavel.localhost:8443"):]
        self.assertTrue(hand_off[0]["query"].endswith("&next=" + urllib.parse.quote(next_path, safe="")),
                        hand_off[0]["query"])
        # The panel page arrived with the session the hand-off set.
        self.assertIn("kavel_session=", self.panel_requests()[-1]["headers"].get("cookie", ""))
        # The stored refresh token was rotated to the platform's new one.
        rotated = json.loads(self.keyring.read())["refresh_token"]
        self.assertNotEqual(rotated, REFRESH)
        self.assertEqual(self.platform.request("POST", "/__control/user", {})[1]["refresh_token"], rotated)
        self.expect_no_credentials(program.output())

    def test_a_refused_record_is_deleted_and_the_page_signs_in_itself(self):
        self.keyring.store(record_text(refresh="revoked-elsewhere-0000"))
        program = self.run_shell(self.start_address)
        self.assertEqual(self.wait_loads(1), [self.start_address])
        self.assertEqual(self.start_lines(program), [LOG + "start: own sign-in (refused)"])
        self.assertIsNone(self.keyring.read())

    def test_switch_off_leaves_everything_shared_alone(self):
        self.keyring.store(record_text())
        start = self.tagged(BUILTIN + "&scenario=off")
        program = self.run_shell(start, KAVEL_SHARED_SIGNIN=" 0\n", scenario=("off", """
            if (!await once('off-started')) return;
            await call('mint', 'kavel_signin_mint', {access: 'sample-access-token-0001'});
            await call('state', 'kavel_signin_state');
            await callLeaving('forget_here', 'kavel_signin_forget_here');
        """))
        self.platform.wait_result("forget_here")
        # forget_here still clears and sends the window to the built-in address.
        self.assertEqual(self.wait_loads(2), [start, BUILTIN])
        results = {r["name"]: r for r in self.platform.results()}
        self.assertEqual(results["mint"], {"name": "mint", "ok": True, "value": False})
        self.assertEqual(results["state"]["value"], {"signed_in": False})
        self.assertEqual(results["forget_here"]["value"], False)
        self.assertEqual(self.start_lines(program), [LOG + "start: off"])
        sign_in_lines = [l for l in program.output().splitlines() if l.startswith(LOG)]
        self.assertEqual(sign_in_lines, [LOG + "start: off", LOG + "forget: this app clears its cookies now"])
        self.assertEqual(json.loads(self.keyring.read())["refresh_token"], REFRESH)
        self.assertEqual(self.requests("/api/auth/refresh") + self.requests("/api/sso/ticket"), [])
        self.assertFalse(os.path.exists(self.dir.path), "no lock was taken, nothing was read")
        # No watch runs: a sign-out elsewhere leaves this window alone.
        self.dir.write_marker(int(time.time() * 1000))
        time.sleep(3.5)
        self.assertNotIn(WATCH_LINE, program.output())
        self.assertEqual(len(self.loads()), 2)


class PageCommands(ShellSigninTest):
    def test_mint_share_state_and_forget_from_the_panel_page(self):
        ticket = platform_ticket()
        start = self.tagged(BUILTIN + "&scenario=cmds")
        program = self.run_shell(start, scenario=("cmds", f"""
            if (!await once('cmds-started')) {{
                // forget leaves the marker unseen, so this process's watch
                // reloads the page; the reloaded page asks for the state.
                if (!await once('cmds-reloaded')) return;
                await call('state2', 'kavel_signin_state');
                await kvTest.report('done', {{}});
                return;
            }}
            await call('state0', 'kavel_signin_state');
            await call('missing', 'kavel_signin_mint', {{}});
            await call('blank', 'kavel_signin_mint', {{access: ' \\t '}});
            await call('mint', 'kavel_signin_mint', {{access: 'sample-access-token-0001'}});
            await call('state1', 'kavel_signin_state');
            await call('share', 'kavel_signin_share', {{ticket: '{ticket}'}});
            await call('reshare', 'kavel_signin_share', {{ticket: '{ticket}'}});
            await callLeaving('forget', 'kavel_signin_forget');
        """))
        self.platform.wait_result("done", timeout=40)
        results = {r["name"]: r for r in self.platform.results()}
        answers = {name: results[name].get("value", results[name].get("error"))
                   for name in ("state0", "blank", "mint", "state1", "share", "reshare", "forget", "state2")}
        self.assertEqual(answers, {
            "state0": {"signed_in": False}, "blank": "bad-token", "mint": True, "state1": {"signed_in": True},
            "share": True, "reshare": "refused", "forget": True, "state2": {"signed_in": False}})
        self.assertFalse(results["missing"]["ok"])
        self.assertTrue(results["missing"]["error"].startswith("invalid args `access` for command `kavel_signin_mint`"),
                        results["missing"]["error"])
        self.assertIsNone(self.keyring.read())

        # What the platform received: one ticket for the page's token, two redemptions, one logout.
        tickets = self.requests("/api/sso/ticket")
        self.assertEqual([t["headers"]["authorization"] for t in tickets[1:]], ["Bearer " + ACCESS])
        self.assertEqual(len(self.requests("/api/sso/client-session")), 3)
        logout = self.requests("/api/auth/logout")
        self.assertEqual([json.loads(l["body"]) for l in logout], [{"everywhere": True, "refreshToken": REFRESH}])
        self.assertEqual(list(json.loads(logout[0]["body"])), ["everywhere", "refreshToken"])

        # forget leaves the marker unseen, so this process's own watch reloads the start address.
        self.assertEqual(self.wait_loads(2), [start, start])
        self.wait_output(program, WATCH_LINE)
        lines = [l for l in program.output().splitlines() if l.startswith(LOG)]
        for expected in ("mint: bad-token", "mint: shared record written", "adopt: shared record written",
                         "adopt: refused", "forget: record removed"):
            self.assertIn(LOG + expected, lines)
        self.expect_no_credentials(program.output())
        self.assertNotIn(ticket, program.output())

    def test_forget_here_clears_this_window_and_the_watch_stays_quiet(self):
        self.keyring.store(record_text())
        start = self.tagged(PANEL + "?scenario=here")
        program = self.run_shell(start, scenario=("here", """
            if (!await once('here-started')) return;
            await callLeaving('forget_here', 'kavel_signin_forget_here');
        """))
        self.platform.wait_result("forget_here", timeout=30)
        self.assertEqual(self.platform.wait_result("forget_here")["value"], True)
        self.assertEqual(self.wait_loads(2), [start, BUILTIN])
        self.assertIn("kavel_session=", self.panel_requests()[0]["headers"].get("cookie", ""))
        self.assertNotIn("cookie", self.panel_requests()[-1]["headers"])
        self.assertIsNone(self.keyring.read())
        self.wait_output(program, LOG + "forget: this app clears its cookies now")
        time.sleep(3.5)  # two watch periods
        self.assertNotIn(WATCH_LINE, program.output())
        self.assertEqual(len(self.loads()), 2)

    def test_forget_here_that_fails_changes_nothing_here(self):
        self.keyring.store(record_text())
        self.dir.plant_lock()  # a live holder elsewhere; start-up falls back with "busy"
        start = self.tagged(PANEL + "?scenario=busy")
        program = self.run_shell(start, scenario=("busy", """
            if (!await once('busy-started')) return;
            await callLeaving('forget_here', 'kavel_signin_forget_here');
        """))
        result = self.platform.wait_result("forget_here", timeout=30)
        self.assertEqual((result["ok"], result["error"]), (False, "busy"))
        self.assertEqual(self.start_lines(program), [LOG + "start: own sign-in (busy)"])
        self.assertIn(LOG + "forget: busy", program.output())
        self.assertNotIn("clears its cookies", program.output())
        time.sleep(2)
        self.assertEqual(self.loads(), [start])
        self.assertIsNotNone(self.keyring.read())

    def test_a_page_on_another_host_is_not_the_panels_own_page(self):
        # The main window leaves the panel host; the capability still admits the page.
        self.platform.scenario(PRELUDE + """
            await call('state', 'kavel_signin_state');
            await call('mint', 'kavel_signin_mint', {access: 'sample-access-token-0001'});
            await call('here', 'kavel_signin_forget_here');
            await kvTest.report('foreign-done', {});
        """, name="foreign")
        self.run_shell(BUILTIN + "&scenario=leave", scenario=("leave", """
            location.href = 'https://cdn.kavel.localhost:8443/app/ventaro-lisk?scenario=foreign';
        """))
        self.platform.wait_result("foreign-done", timeout=30)
        results = {r["name"]: r for r in self.platform.results()}
        for name in ("state", "mint", "here"):
            self.assertEqual((results[name]["ok"], results[name]["error"]), (False, "no"), name)
        self.assertEqual(self.requests("/api/sso/ticket"), [])


class SignOutWatch(ShellSigninTest):
    def test_a_sign_out_in_another_process_clears_and_reloads_the_main_window(self):
        self.keyring.store(record_text())
        program = self.run_shell(self.start_address)
        self.assertEqual(self.wait_loads(1), [self.start_address])
        self.assertIn("kavel_session=", self.panel_requests()[-1]["headers"].get("cookie", ""))

        signout = self.cli("--kavel-signout")
        self.assertEqual((signout.returncode, signout.stdout), (0, "shared sign-in: signed out (record removed)\n"))
        self.assertEqual(self.wait_loads(2, timeout=6), [self.start_address] * 2)
        self.wait_output(program, WATCH_LINE, timeout=1)
        self.assertNotIn("cookie", self.panel_requests()[-1]["headers"])
        # The same marker never acts twice.
        time.sleep(3.5)
        self.assertEqual(program.output().count(WATCH_LINE), 1)

    def test_while_the_watch_reloads_the_window_the_page_still_shown_is_judged_by_its_own_address(self):
        # The main window has left for another host. The watch (every 1.5 s)
        # reloads the start address, which the platform answers after 3.5 s
        # with "no content": WebKit reports the panel address at once, but the
        # foreign page stays and keeps asking. It cannot reach the network
        # while the window loads, so it reports once the load has been given
        # up. WebKit remembers a refused position for the document, so the
        # position is asked for once, 2.5 s in, while the reload is surely on
        # its way.
        self.platform.scenario(PRELUDE + """
            await kvTest.report('foreign-ready', {});
            const seen = {gate: new Set(), state: new Set(), position: new Set()};
            const text = (outcome) => outcome.ok ? 'admitted' : outcome.error;
            const begun = Date.now();
            for (let asked = false; Date.now() < begun + 6500; await kvTest.sleep(50)) {
                seen.gate.add(text(await kvTest.invoke('kavel_gate_open', {})));
                seen.state.add(text(await kvTest.invoke('kavel_signin_state', {})));
                if (asked || Date.now() < begun + 2500) continue;
                asked = true;
                // A granted position without a location service still ends in an
                // error, but never in PERMISSION_DENIED (code 1).
                seen.position.add(await new Promise((resolve) => navigator.geolocation.getCurrentPosition(
                    () => resolve('granted'), (e) => resolve(e.code === 1 ? 'denied' : 'granted'), {timeout: 1000})));
            }
            await kvTest.report('foreign-during', Object.fromEntries(
                Object.entries(seen).map(([kind, outcomes]) => [kind, [...outcomes]])));
        """, name="foreign")
        start = self.tagged(BUILTIN + "&scenario=away")
        self.run_shell(start, scenario=("away", f"""
            if (await once('away-started'))
                location.href = 'https://cdn.kavel.localhost:8443/app/ventaro-lisk?scenario=foreign&{self.tag}';
            else
                await call('back', 'kavel_signin_state');
        """))
        self.platform.wait_result("foreign-ready", timeout=30)
        self.platform.request("POST", "/__control/fault", {"path": "/app/ventaro-lisk", "delay_ms": 3500,
                                                            "status": 204, "body": "", "times": 1})
        marker = int(time.time() * 1000)
        self.dir.write_marker(marker)
        during = self.platform.wait_result("foreign-during", timeout=30)
        panel_host = [r for r in self.panel_requests() if r["host"] == "app.kavel.localhost"]
        self.assertEqual(len(panel_host), 2, "the watch's reload was asked for")
        self.assertEqual(during, {"name": "foreign-during", "gate": ["gate: not the application's own page"],
                                  "state": ["no"], "position": ["denied"]})
        # The next reload arrives: the panel page is the panel's own again.
        self.dir.write_marker(marker + 1)
        self.assertEqual(self.platform.wait_result("back", timeout=30)["value"], {"signed_in": False})

    def test_a_marker_that_is_not_newer_never_acts(self):
        self.dir.write_marker(5000)
        program = self.run_shell(self.start_address)
        self.wait_loads(1)
        for value in ("4999", "-1", "5000", "garbage"):
            self.dir.write_marker(value)
            time.sleep(1.7)
        self.assertNotIn(WATCH_LINE, program.output())
        self.dir.write_marker(5001)
        self.wait_output(program, WATCH_LINE, timeout=6)
        self.assertEqual(len(self.wait_loads(2)), 2)


class LockedKeyring(ShellSigninTest):
    """The session has locked the keyring; its unlock prompt opens on the test
    display and waits for the user, who here is the test."""
    prompts_on_display = True

    def prompts(self):
        """The unlock prompts showing now."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "gcr-prompter"],
                               env=dict(os.environ, DISPLAY=display()), capture_output=True, text=True)
        return found.stdout.split()

    def answer_prompt(self, password=None):
        """Types the password and Return, or dismisses the prompt with Escape."""
        window = self.prompts()[0]
        steps = [["type", "--delay", "30", password], ["key", "Return"]] if password else [["key", "Escape"]]
        for step in steps:
            subprocess.run(["xdotool", "windowfocus", "--sync", window, *step],
                           env=dict(os.environ, DISPLAY=display()), check=True, timeout=10)
        self.assertTrue(self.poll(lambda: not self.prompts()), "the prompt is still open")

    def lock_held(self):
        return os.path.exists(os.path.join(self.dir.path, "device.lock"))

    def test_the_unlock_prompt_never_holds_the_window_or_the_lock(self):
        self.keyring.store(record_text())
        self.keyring.lock()
        start = self.tagged(BUILTIN + "&scenario=locked")
        program = self.run_shell(start, scenario=("locked", """
            if (!await once('locked-started')) return;
            await call('state', 'kavel_signin_state');
            // The mint's worker asks for the unlock; the page keeps asking meanwhile.
            let minted = null;
            kvTest.invoke('kavel_signin_mint', {access: 'sample-access-token-0001'}).then((r) => { minted = r; });
            while (minted === null) {
                await call('state-while-minting', 'kavel_signin_state');
                await kvTest.sleep(200);
            }
            await kvTest.report('mint', minted);
            await call('state-after', 'kavel_signin_state');
        """))
        # Start-up asks for the unlock before it takes the lock, and waits for the answer.
        self.assertTrue(self.poll(self.prompts, timeout=20), "no unlock prompt at start-up")
        self.assertFalse(self.lock_held())
        self.assertEqual(self.start_lines(program), [])
        self.answer_prompt()
        # Refused: the page signs in on its own, in a window that shows.
        self.assertEqual(self.wait_loads(1), [start])
        self.assertEqual(self.start_lines(program), [LOG + "start: own sign-in (no-vault)"])
        # The state query reads without asking: locked reads as no record, at once.
        self.assertEqual(self.platform.wait_result("state")["value"], {"signed_in": False})

        self.assertTrue(self.poll(self.prompts, timeout=20), "no unlock prompt for the mint")
        during = lambda: [r for r in self.platform.results() if r["name"] == "state-while-minting"]
        seen = len(during())
        self.assertTrue(self.poll(lambda: len(during()) >= seen + 3, timeout=10),
                        "the page was not answered while the prompt was open")
        self.assertFalse(self.lock_held(), "the lock was taken while the prompt was open")
        self.assertTrue(self.prompts())
        answers = [r["value"] for r in during()]
        self.assertEqual(answers, [{"signed_in": False}] * len(answers), "locked reads as no record")
        self.answer_prompt(os.environ.get("KEYRING_PASSWORD", "kavel-test"))  # the keyring's password
        self.assertEqual(self.platform.wait_result("mint", timeout=30), {"name": "mint", "ok": True, "value": True})
        self.assertEqual(self.platform.wait_result("state-after")["value"], {"signed_in": True})
        self.assertIn(LOG + "mint: shared record written", program.output())
        self.assertFalse(self.lock_held())


class CommandLine(ShellSigninTest):
    def expect(self, result, code, out="", err=""):
        self.assertEqual((result.returncode, result.stdout, result.stderr), (code, out, err))

    def test_state_report(self):
        self.expect(self.cli("--kavel-signin-state"), 0, "shared sign-in: signed out\n")
        self.keyring.store(record_text())
        self.expect(self.cli("--kavel-signin-state"), 0, "shared sign-in: signed in\n")
        self.expect(self.cli("--kavel-signin-state", KAVEL_SHARED_SIGNIN="0"), 0, "shared sign-in: signed in\n")
        for args in (["--kavel-signout", "--kavel-signin-state"], ["https://x", "--kavel-signin-state", "--kavel-signout"]):
            self.expect(self.cli(*args), 0, "shared sign-in: signed in\n")
        self.assertIsNotNone(self.keyring.read(), "the state report wins and signs nothing out")
        self.assertIsNone(self.dir.marker())
        self.keyring.store("not a record")
        self.expect(self.cli("--kavel-signin-state"), 0, "shared sign-in: signed out\n")
        no_bus = self.cli("--kavel-signin-state", DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus")
        self.expect(no_bus, 0, "shared sign-in: signed out\n")

    def test_sign_out(self):
        self.keyring.store(record_text())
        self.dir.plant_lock()
        self.expect(self.cli("--kavel-signout"), 2, err="shared sign-in: sign-out failed (busy)\n")
        self.assertIsNotNone(self.keyring.read())
        os.unlink(os.path.join(self.dir.path, "device.lock"))

        before = int(time.time() * 1000)
        self.expect(self.cli("--kavel-signout", KAVEL_SHARED_SIGNIN="0"), 0,
                    "shared sign-in: signed out (record removed)\n")
        self.assertIsNone(self.keyring.read())
        first = int(self.dir.marker())
        self.assertGreaterEqual(first, before)
        self.expect(self.cli("--kavel-signout"), 0, "shared sign-in: signed out (no record)\n")
        self.assertGreater(int(self.dir.marker()), first)
        self.assertEqual(len(self.requests("/api/auth/logout")), 1)

    def test_an_option_with_a_value_is_no_option(self):
        self.keyring.store(record_text())
        program = self.run_shell("--kavel-signout=1")
        self.wait_output(program, LOG + "start: shared session \u2192 ticket hand-off")
        self.assertEqual(self.wait_loads(1), [BUILTIN])
        self.assertIsNotNone(self.keyring.read())


if __name__ == "__main__":
    unittest.main()
