"""The page script in the real WebKit: the speech bridge answers a ping when
speech is available, and the launcher guard brings a window that was sent to
the launcher back to its panel without leaving the launcher in the history."""
import json
import os
import tempfile
import unittest

from harness import PANEL, PlatformTest

APP = os.environ.get("VENEER_TESTAPP", "veneer_testapp")
SHELL = os.environ.get("KAVEL_SHELL", "kavel_ventaro_lisk_testhosts")
STAND_INS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bin")

PING = """
let ponged;
const pong = new Promise((resolve) => { ponged = resolve; });
window.addEventListener('message', (e) => {
    if (e.data && e.data.type === 'kavel.tts.pong') { kvTest.report('pong', {origin: e.origin}); ponged(); }
});
await __VENEER__.event.listen('spoken', (e) => kvTest.report('spoken', e.payload)).catch(() => {});
window.postMessage({type: 'kavel.tts.ping'}, '*');
// The probe's answer must be in before speech is spoken natively.
await Promise.race([pong, kvTest.sleep(1500)]);
window.postMessage({type: 'kavel.tts.speak', text: '  سلام  ', rate: 5}, '*');
await kvTest.sleep(500);
await kvTest.report('done', {});
"""

GUARD = """
            const before = sessionStorage.getItem('before');
            if (before === null) {
                sessionStorage.setItem('before', String(history.length));
                location.href = '/';
            } else {
                await kvTest.report('back', {href: location.href, before: Number(before), after: history.length});
            }
        """


def check_launcher_leads_back(test, run):
    """A window sent to the launcher entry "/" comes back to its start address."""
    start = PANEL + "?scenario=guard"
    test.platform.scenario(GUARD, name="guard")
    run(start)
    back = test.platform.wait_result("back")
    test.assertEqual(back["href"], start)
    # The launcher's entry was replaced by the panel, not added after it.
    test.assertEqual(back["after"], back["before"] + 1)
    visits = [r for r in test.platform.request("GET", "/__control/requests")[1] if r["path"] == "/"]
    test.assertEqual(len(visits), 1)


class PageScriptTest(PlatformTest):
    def run_app(self, url, label=None):
        argv = [APP, "--page-script"] + (["--label", label] if label else []) + [url]
        return self.start(argv)

    def test_ping_gets_a_pong_and_speech_reaches_the_shell(self):
        self.platform.scenario(PING)
        self.run_app(PANEL)
        self.platform.wait_result("done")
        names = [r["name"] for r in self.platform.results()]
        self.assertIn("pong", names)
        spoken = [r for r in self.platform.results() if r["name"] == "spoken"]
        self.assertEqual(spoken[0]["command"], "tts_speak")
        self.assertEqual(spoken[0]["args"], {"text": "سلام", "lang": "fa-IR", "rate": 1.0})

    def test_no_pong_where_the_window_may_not_call_commands(self):
        self.platform.scenario(PING)
        self.run_app(PANEL, label="kavel-game")
        self.platform.wait_result("done")
        self.assertNotIn("pong", [r["name"] for r in self.platform.results()])

    def test_launcher_entry_leads_back_without_a_history_entry(self):
        check_launcher_leads_back(self, self.run_app)


class ShellPageScriptTest(PlatformTest):
    """The same page script in the real shell's main window, speaking through
    a recording spd-say."""

    def run_shell(self, url):
        self.spoken = tempfile.NamedTemporaryFile(prefix="spd-say-", delete=False).name
        self.addCleanup(os.unlink, self.spoken)
        env = {"KAVEL_SHARED_SIGNIN": "0", "KAVEL_SPD_SAY_LOG": self.spoken,
               "PATH": STAND_INS + os.pathsep + os.environ.get("PATH", "")}
        return self.start([SHELL, url], env)

    def test_ping_gets_a_pong_and_speech_runs_the_speech_client(self):
        self.platform.scenario(PING)
        self.run_shell(PANEL)
        self.platform.wait_result("done")
        self.assertIn("pong", [r["name"] for r in self.platform.results()])
        with open(self.spoken) as log:
            calls = [json.loads(line) for line in log if line.strip()]
        self.assertTrue(any(call[-1] == "سلام" for call in calls), calls)

    def test_launcher_entry_leads_back_without_a_history_entry(self):
        check_launcher_leads_back(self, self.run_shell)


if __name__ == "__main__":
    unittest.main()
