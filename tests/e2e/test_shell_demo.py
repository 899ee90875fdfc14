"""The sample platform's demo panel, which scripts/run opens, in the real
test-hosts shell: its read-only answers show, and the installer it offers is
one that the shell verifies and runs."""
import os
import shutil
import tempfile
import unittest
import uuid

from harness import PANEL, PLATFORM, PlatformTest
from shell_commands_support import SHELL, shell_env
from shell_signin_support import Keyring, SigninDir, record_text

DEMO = PLATFORM + "/app/ventaro-lisk/demo/"
ENGLISH = {"LANG": "en_US.UTF-8", "LC_ALL": "", "LC_MESSAGES": "", "LANGUAGE": ""}


class DemoTest(PlatformTest):
    def setUp(self):
        super().setUp()
        self.scratch = tempfile.mkdtemp(prefix="e2e-demo-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def test_read_only_answers_show(self):
        keyring = Keyring()
        self.addCleanup(keyring.stop)
        signin = SigninDir()
        self.addCleanup(signin.remove)
        keyring.store(record_text())
        run = uuid.uuid4().hex
        self.start([SHELL, DEMO + "?standalone=1&sv=1.0.0.13&run=" + run],
                   shell_env({**keyring.env, **ENGLISH, "KAVEL_SHARED_SIGNIN": "1", "KAVEL_SIGNIN_DIR": signin.path}))
        shown = self.poll(lambda: [r["shown"] for r in self.platform.results()
                                   if r.get("name") == "demo-shown" and r.get("run") == run], timeout=30)
        self.assertTrue(shown, f"the demo showed nothing; results: {self.platform.results()}")
        # What the page shows: the commands' JSON answers. The stored sign-in
        # went through the ticket hand-off on the way to the page.
        self.assertEqual(shown[-1], {
            "name": '"Kavel-ventaro-lisk"',
            "version": '"1.0.0"',
            "title": '"Ventaro"',
            "speech": "true",
            "signin": '{"signed_in":true}',
        })

    def test_offered_installer_is_verified_and_run(self):
        self.platform.scenario(f"""
            const reply = await fetch('{DEMO}kavel-demo.AppImage', {{cache: 'no-store'}});
            const bytes = new Uint8Array(await reply.arrayBuffer());
            let text = '';
            for (const byte of bytes) text += String.fromCharCode(byte);
            const out = {{}};
            out.begin = await kvTest.invoke('kavel_update_begin', {{filename: 'kavel-demo.AppImage', total: bytes.length}});
            out.chunk = await kvTest.invoke('kavel_update_chunk', {{data: btoa(text)}});
            out.install = await kvTest.invoke('kavel_update_install', {{}});
            await kvTest.report('demo-installer', out);
        """, name="demo-installer")
        program = self.start([SHELL, PANEL + "?scenario=demo-installer"], shell_env({"TMPDIR": self.scratch}))
        out = self.platform.wait_result("demo-installer", timeout=30)
        path = os.path.join(self.scratch, "kavel-update", "kavel-demo.AppImage")
        self.assertEqual(out["begin"], {"ok": True, "value": path})
        self.assertTrue(out["chunk"]["ok"], out["chunk"])
        self.assertEqual(out["install"], {"ok": True, "value": path})
        self.assertEqual(program.wait(timeout=20), 0)
        said = os.path.join(self.scratch, "kavel-demo-installer.log")
        self.assertTrue(self.poll(lambda: os.path.exists(said), timeout=10), "the installer did not run")
        with open(said) as f:
            self.assertEqual(f.read(), "the kavel demo installer ran; nothing was installed\n")


if __name__ == "__main__":
    unittest.main()
