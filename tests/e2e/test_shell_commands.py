"""The shell's speech, window and update commands in the real test-hosts
shell: speech through a recording spd-say, window operations read back from
X, secondary windows and their labels, and an update streamed, verified and
run."""
import base64
import json
import os
import re
import shutil
import tempfile
import time
import unittest

from harness import PANEL, PlatformTest
from shell_commands_support import (SHELL, Conversation, centre, decorated, frame, geometry, panel, screen_size,
                                    shell_env, signed_installer, window_name, windows_of, wm_state, x as run_x)

NOBODY = 65534


class ShellTest(PlatformTest):
    def setUp(self):
        super().setUp()
        self.scratch = tempfile.mkdtemp(prefix="e2e-shell-commands-")
        self.talks = []

    def tearDown(self):
        for talk in self.talks:
            talk.stop()
        super().tearDown()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def talk(self, name, script):
        talk = Conversation(self.platform, name, script)
        self.talks.append(talk)
        return talk

    def run_shell(self, name, scenario_script, env=None):
        """The shell on the panel page running the scenario; its conversation."""
        talk = self.talk(name, scenario_script)
        return self.start([SHELL, panel(name)], shell_env(env)), talk


class SpeechTest(ShellTest):
    SPEECH = """
    const out = {};
    out.available = await kvTest.invoke('tts_available', {});
    out.blank = await kvTest.invoke('tts_speak', {text: ' \\n\\u3000 '});
    out.spoken = await kvTest.invoke('tts_speak', {text: '-hello there ', lang: 'fa-IR', rate: 1.5});
    out.missing = await kvTest.invoke('tts_speak', {});
    out.stop = await kvTest.invoke('tts_stop', {});
    await tell('speech', out);
    """

    def spoken(self, log, count):
        def lines():
            if not os.path.exists(log):
                return []
            with open(log) as f:
                found = [json.loads(line) for line in f]
            return found if len(found) >= count else []
        return self.poll(lines, timeout=10)

    def test_speech_goes_through_the_client_with_its_arguments(self):
        log = os.path.join(self.scratch, "spd-say.log")
        _, talk = self.run_shell("cmd-speech", self.SPEECH, {"KAVEL_SPD_SAY_LOG": log})
        out = talk.result("speech", timeout=30)
        self.assertEqual(out["available"], {"ok": True, "value": True})
        self.assertEqual(out["blank"], {"ok": True, "value": None})
        self.assertEqual(out["spoken"], {"ok": True, "value": None})
        self.assertEqual(out["missing"]["error"],
                         "invalid args `text` for command `tts_speak`: command tts_speak missing required key text")
        self.assertEqual(out["stop"], {"ok": True, "value": None})
        # The cancel before speaking, the speech itself (never waited for, so
        # it may come after the stop's cancel), and the stop's cancel.
        calls = self.spoken(log, 3)
        self.assertEqual(sorted(map(json.dumps, calls)), sorted(map(json.dumps, [
            ["-C"], ["-r", "50", "-l", "fa", "--", "-hello there "], ["-C"]])))
        time.sleep(0.5)
        self.assertEqual(len(self.spoken(log, 3)), 3, "the blank text started nothing")

    def test_without_the_client_speech_is_unavailable(self):
        path = ":".join(p for p in os.environ["PATH"].split(":") if p and not p.endswith("/e2e/bin"))
        _, talk = self.run_shell("cmd-no-speech", self.SPEECH, {"PATH": path})
        out = talk.result("speech", timeout=30)
        self.assertEqual(out["available"], {"ok": True, "value": False})
        self.assertEqual(out["blank"], {"ok": False, "error": "no tts backend"})
        self.assertEqual(out["spoken"], {"ok": False, "error": "no tts backend"})
        self.assertEqual(out["stop"], {"ok": True, "value": None})


class WindowControlTest(ShellTest):
    def test_operations_act_on_the_calling_window(self):
        program, talk = self.run_shell("cmd-window-ctl", """
        const ctl = (args) => kvTest.invoke('kavel_window_ctl', args);
        for (const [name, args] of [
            ['size', {op: 'size', width: 800, height: 600}],
            ['maximize', {op: 'maximize'}],
            ['fullscreen', {op: 'fullscreen'}],
            ['odd size', {op: 'size', width: 641.4, height: 479}],
            ['frameless', {op: 'frameless'}],
            ['resize', {op: 'size'}],
            ['tall', {op: 'size', width: 900, height: 5000}],
            ['framed', {op: 'framed'}],
            ['refused', {op: 'Size'}],
            ['badwidth', {op: 'close', width: '1'}],
            ['close', {op: 'close'}],
        ]) {
            await step(name);
            await tell(name, {answer: await ctl(args)});
        }
        """)
        window = self.poll(lambda: windows_of(program.process.pid), timeout=20)
        self.assertEqual(len(window), 1)
        window = window[0]
        middle = tuple(side / 2 for side in screen_size())

        def do(name):
            talk.go(name)
            return talk.result(name)["answer"]

        def sized_and_centred(size):
            """Neither maximised nor full screen, `size` inside, and the whole
            window (frame included) in the middle of the screen; odd sizes
            leave half a pixel."""
            def settled():
                state = wm_state(window)
                if "MAXIMIZED" in state or "FULLSCREEN" in state or geometry(window) != size:
                    return False
                return all(abs(a - b) <= 0.5 for a, b in zip(centre(frame(window)), middle))
            return self.poll(settled)

        # From the maximised start: centred by the new size, not the old one.
        self.assertEqual(do("size"), {"ok": True, "value": None})
        self.assertTrue(sized_and_centred((800, 600)), (wm_state(window), frame(window)))
        self.assertEqual(do("maximize"), {"ok": True, "value": None})
        self.assertTrue(self.poll(lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in wm_state(window)))
        self.assertEqual(do("fullscreen"), {"ok": True, "value": None})
        self.assertTrue(self.poll(lambda: "_NET_WM_STATE_FULLSCREEN" in wm_state(window)))
        self.assertEqual(do("odd size"), {"ok": True, "value": None})
        self.assertTrue(sized_and_centred((641, 479)), (wm_state(window), frame(window)))
        self.assertEqual(do("frameless"), {"ok": True, "value": None})
        self.assertTrue(self.poll(lambda: not decorated(window)))
        # Without a frame the default 1280 x 800 fits the test screen exactly.
        self.assertEqual(do("resize"), {"ok": True, "value": None})
        self.assertTrue(sized_and_centred((1280, 800)), (wm_state(window), frame(window)))
        # Taller than the screen: centred across, its top edge kept on the screen.
        self.assertEqual(do("tall"), {"ok": True, "value": None})
        self.assertTrue(self.poll(lambda: geometry(window) == (900, 4320) and frame(window)[1] == 0
                                  and centre(frame(window))[0] == middle[0]), frame(window))
        self.assertEqual(do("framed"), {"ok": True, "value": None})
        self.assertTrue(self.poll(lambda: decorated(window)))
        self.assertEqual(do("refused"), {"ok": False, "error": "kavel_window_ctl: unknown op"})
        self.assertTrue(do("badwidth")["error"].startswith("invalid args `width` for command `kavel_window_ctl`: "))
        self.assertEqual(windows_of(program.process.pid), [window])
        talk.go("close")
        # Closing the only window ends the program.
        self.assertEqual(program.wait(timeout=20), 0)

    def test_drag_region_toggles_maximise_on_a_double_press_and_never_moves_the_window(self):
        program, talk = self.run_shell("cmd-drag-region", """
        document.body.insertAdjacentHTML('beforeend',
            '<div id="bar" data-veneer-drag-region style="position:fixed;left:0;top:0;width:400px;height:60px"></div>' +
            '<div id="plain" style="position:fixed;left:0;top:100px;width:400px;height:60px"></div>');
        const presses = [];
        window.addEventListener('mousedown', (e) => presses.push([e.target.id, e.button, e.detail]));
        await tell('ready', {});
        for (const name of ['plain', 'other button', 'double', 'drag', 'double again']) {
            await step(name);
            await tell(name, {presses: presses.splice(0)});
        }
        """)
        window = self.poll(lambda: windows_of(program.process.pid), timeout=20)[0]
        talk.result("ready")
        self.assertIn("_NET_WM_STATE_MAXIMIZED_HORZ", wm_state(window))

        bar, plain = ("200", "30"), ("200", "130")

        def press(name, at, *actions, settled=None):
            """Presses at a point of the window; once settled() holds (or after
            half a second), the presses that the page saw. Presses closer
            together than the double-click time would count on from the last
            ones."""
            time.sleep(0.6)
            run_x("xdotool", "mousemove", "--window", window, *at, *actions)
            if settled:
                self.assertTrue(self.poll(settled), (name, wm_state(window)))
            else:
                time.sleep(0.5)
            talk.go(name)
            return talk.result(name)["presses"]

        double = ("click", "--repeat", "2", "--delay", "80")
        maximized = lambda: "_NET_WM_STATE_MAXIMIZED_HORZ" in wm_state(window)
        # Presses elsewhere and with another button send nothing.
        self.assertEqual(press("plain", plain, *double, "1"), [["plain", 0, 1], ["plain", 0, 2]])
        self.assertEqual(press("other button", bar, *double, "2"), [["bar", 1, 1], ["bar", 1, 2]])
        self.assertTrue(maximized())
        self.assertEqual(press("double", bar, *double, "1", settled=lambda: not maximized()),
                         [["bar", 0, 1], ["bar", 0, 2]])
        # A single press asks to move the window, which is refused: pressing
        # and dragging leaves the window where it is.
        before = frame(window)
        self.assertEqual(press("drag", bar, "mousedown", "1", "mousemove_relative", "--sync", "150", "100",
                               "mouseup", "1"), [["bar", 0, 1]])
        self.assertEqual(frame(window), before)
        self.assertFalse(maximized())
        self.assertEqual(press("double again", bar, *double, "1", settled=maximized),
                         [["bar", 0, 1], ["bar", 0, 2]])


class SecondaryWindowTest(ShellTest):
    CHILD = """
    const who = new URLSearchParams(location.search).get('who');
    await tell('child-' + who, {
        who,
        panel: window.__KV_PANEL_URL, boot: typeof window.__KV_BOOT_LANG,
        speech: await kvTest.invoke('tts_available', {})});
    """

    def test_windows_by_label(self):
        self.talk("cmd-child", self.CHILD)
        child = PANEL.replace("app.kavel.localhost", "APP.Kavel.localhost") + "?scenario=cmd-child&who="
        program, talk = self.run_shell("cmd-windows", f"""
        const open = (args) => kvTest.invoke('kavel_open_window', args);
        const child = {json.dumps(child)};
        await step('game');
        await tell('game', {{answer: await open({{url: child + 'game'}})}});
        await step('again');
        await tell('again', {{answer: await open({{url: child + 'other', label: '!!'}})}});
        await step('battle');
        await tell('battle', {{answer: await open({{url: child + 'battle', label: 'kavel-battle-1 x',
                                                             title: '', width: 300, height: 5000}})}});
        await tell('refused', {{
            http: await open({{url: 'http://app.kavel.localhost:8443/app/ventaro-lisk'}}),
            foreign: await open({{url: 'https://cdn.kavel.localhost:8443/app/ventaro-lisk', label: 'main'}}),
            relative: await open({{url: '/app/ventaro-lisk'}}),
            title: await open({{url: child, title: 5}}),
            main: await open({{url: child + 'x', label: 'main'}}),
        }});
        """, env={"LANG": "C.UTF-8"})
        pid = program.process.pid
        self.assertEqual(len(self.poll(lambda: windows_of(pid), timeout=20)), 1)

        talk.go("game")
        self.assertEqual(talk.result("game", timeout=30)["answer"], {"ok": True, "value": None})
        game = talk.result("child-game")
        self.assertEqual(game["who"], "game")
        # The host came in capitals and the window opened it in lower case;
        # "kavel-game" may call no command at all.
        self.assertEqual(game["panel"], "https://app.kavel.localhost:8443/app/ventaro-lisk?standalone=1&sv=1.0.0.13")
        self.assertEqual(game["boot"], "undefined")
        self.assertFalse(game["speech"]["ok"])
        windows = self.poll(lambda: windows_of(pid) if len(windows_of(pid)) == 2 else None)
        new = [w for w in windows if window_name(w) == "کاول"]
        self.assertEqual(len(new), 1, [window_name(w) for w in windows])
        # Asked for 1280 x 800 (not the framework's default); the window
        # manager fits it, frame and all, into the 1280 x 800 test screen.
        self.assertGreater(geometry(new[0])[0], 1200)

        talk.go("again")
        self.assertEqual(talk.result("again", timeout=30)["answer"], {"ok": True, "value": None})
        time.sleep(1)
        self.assertEqual(len(windows_of(pid)), 2, "a second call without a usable label opens nothing")
        self.assertFalse([r for r in self.platform.results() if r.get("name") == "child-other"])

        talk.go("battle")
        self.assertEqual(talk.result("battle", timeout=30)["answer"], {"ok": True, "value": None})
        battle = talk.result("child-battle")
        self.assertEqual(battle["speech"], {"ok": True, "value": True})
        titled = self.poll(lambda: [w for w in windows_of(pid) if window_name(w) == ""])
        # The height of 4320 is more than the test screen has; the width shows the bound.
        self.assertEqual(geometry(titled[0])[0], 480)

        refused = talk.result("refused", timeout=30)
        self.assertEqual(refused["http"], {"ok": False, "error": "kavel_open_window: foreign host refused"})
        self.assertEqual(refused["foreign"], {"ok": False, "error": "kavel_open_window: foreign host refused"})
        self.assertEqual(refused["relative"], {"ok": False, "error": "kavel_open_window: bad address"})
        self.assertTrue(refused["title"]["error"].startswith("invalid args `title` for command `kavel_open_window`"))
        self.assertEqual(refused["main"], {"ok": True, "value": None})
        time.sleep(0.5)
        self.assertEqual(len(windows_of(pid)), 3)


class UpdateTest(ShellTest):
    def read_marker(self, marker):
        if not os.path.exists(marker):
            return ""
        with open(marker) as f:
            return f.read().strip()

    def test_streamed_installer_is_verified_run_and_the_shell_exits(self):
        marker = os.path.join(self.scratch, "installed")
        script = f"#!/bin/sh\necho \"$0\" > '{marker}'\n".encode()
        good = signed_installer(script, self.scratch)
        changed, forged = bytearray(good), bytearray(good)
        changed[12] ^= 1
        forged[-1] ^= 1
        # Each signed with the test key, and each refused with its own text.
        refused = {
            "changed": ("bad.AppImage", changed),
            "forged": ("bad.AppImage", forged),
            "older": ("old.AppImage", signed_installer(script, self.scratch, version="0.9.0")),
            "rekinded": ("setup.exe", signed_installer(script, self.scratch, "setup.msi")),
        }
        refused_calls = [[what, name, base64.b64encode(bytes(data)).decode()] for what, (name, data) in refused.items()]
        chunks = [base64.b64encode(good[i:i + 20]).decode() for i in range(0, len(good), 20)]
        program, talk = self.run_shell("cmd-update", f"""
        const events = [];
        // As text: the order of the payload's members is part of what is tested.
        await __VENEER__.event.listen('kavel://update-progress', (e) => events.push(JSON.stringify(e.payload)));
        const call = (cmd, args) => kvTest.invoke(cmd, args);
        const out = {{}};
        out.none = await call('kavel_update_install', {{}});
        out.kind = await call('kavel_update_begin', {{filename: 'setup.sh'}});
        out.bad_name = await call('kavel_update_begin', {{filename: 'a/'}});
        out.total = await call('kavel_update_begin', {{filename: 'x.deb', total: -5}});

        out.short_begin = await call('kavel_update_begin', {{filename: 'short.deb', total: 1000}});
        await call('kavel_update_chunk', {{data: 'QUJD'}});
        out.short = await call('kavel_update_install', {{}});

        out.bad_begin = await call('kavel_update_begin', {{filename: 'bad.AppImage'}});
        out.bad_chunk = await call('kavel_update_chunk', {{data: 'QU-J'}});
        out.refused = {{}};
        for (const [what, filename, data] of {json.dumps(refused_calls)}) {{
            await call('kavel_update_begin', {{filename}});
            await call('kavel_update_chunk', {{data}});
            out.refused[what] = await call('kavel_update_install', {{}});
        }}

        out.begin = await call('kavel_update_begin', {{filename: '../x/kavel setup (1).AppImage', total: {len(good)}}});
        out.chunks = [];
        for (const data of {json.dumps(chunks)}) out.chunks.push(await call('kavel_update_chunk', {{data}}));
        await kvTest.sleep(300);
        out.events = events.slice(-{len(chunks)});
        await tell('streamed', out);
        await step('install');
        await tell('installed', {{answer: await call('kavel_update_install', {{}})}});
        await kvTest.sleep(300);
        await tell('alive', {{}});
        """, env={"TMPDIR": self.scratch})
        out = talk.result("streamed", timeout=30)
        folder = os.path.join(self.scratch, "kavel-update")
        self.assertEqual(out["none"], {"ok": False, "error": "no download in progress"})
        self.assertEqual(out["kind"], {"ok": False, "error": "unsupported installer kind"})
        self.assertEqual(out["bad_name"], {"ok": False, "error": "bad installer name"})
        self.assertTrue(out["total"]["error"].startswith("invalid args `total` for command `kavel_update_begin`"))
        self.assertEqual(out["short_begin"], {"ok": True, "value": os.path.join(folder, "short.deb")})
        self.assertEqual(out["short"], {"ok": False, "error": "size mismatch"})
        self.assertEqual(out["bad_chunk"], {"ok": False, "error": "bad base64"})
        self.assertEqual(out["refused"], {what: {"ok": False, "error": "untrusted installer: " + error} for what, error in {
            "changed": "digest does not match its statement",
            "forged": "bad signature",
            "older": "version 0.9.0 is older than the running 1.0.0",
            "rekinded": "signed as .msi, not .exe",
        }.items()})

        path = os.path.join(folder, "kavelsetup1.AppImage")
        self.assertEqual(out["begin"], {"ok": True, "value": path})
        counts = [min(20 * (i + 1), len(good)) for i in range(len(chunks))]
        self.assertEqual(out["chunks"], [{"ok": True, "value": n} for n in counts])
        self.assertEqual(out["events"], [f'{{"received":{n},"total":{len(good)},'
                                         f'"percent":{min(100, int(n * 100 / len(good) + 0.5))}}}' for n in counts])
        with open(path, "rb") as f:
            self.assertEqual(f.read(), good)
        self.assertFalse(os.path.exists(marker), "nothing ran for the refused installer")
        self.assertIsNone(program.process.poll())

        talk.go("install")
        self.assertEqual(talk.result("installed", timeout=30)["answer"], {"ok": True, "value": path})
        talk.result("alive", timeout=10)
        self.assertEqual(program.wait(timeout=20), 0)
        # The verified copy ran, without its statement and signature.
        ran = self.poll(lambda: self.read_marker(marker), timeout=10)
        self.assertTrue(ran)
        self.assertTrue(ran.startswith(folder + "/verified-") and ran.endswith("/kavelsetup1.AppImage"), ran)
        with open(ran, "rb") as f:
            self.assertEqual(f.read(), script)

    def test_a_windows_installer_starts_as_the_program_with_its_switches(self):
        # What the system runs such a file with (here the kernel's "#!") is
        # not the shell's business; the copy must be executable for it.
        marker = os.path.join(self.scratch, "installed")
        good = signed_installer(f"#!/bin/sh\necho \"$0 $*\" > '{marker}'\n".encode(), self.scratch, "setup.exe")
        program, talk = self.run_shell("cmd-update-exe", f"""
        const call = (cmd, args) => kvTest.invoke(cmd, args);
        await call('kavel_update_begin', {{filename: 'setup.exe', total: {len(good)}}});
        await call('kavel_update_chunk', {{data: '{base64.b64encode(good).decode()}'}});
        await tell('installed', {{answer: await call('kavel_update_install', {{}})}});
        """, env={"TMPDIR": self.scratch})
        folder = os.path.join(self.scratch, "kavel-update")
        self.assertEqual(talk.result("installed")["answer"], {"ok": True, "value": os.path.join(folder, "setup.exe")})
        self.assertEqual(program.wait(timeout=20), 0)
        ran = self.poll(lambda: self.read_marker(marker), timeout=10)
        self.assertRegex(ran, "^" + re.escape(folder) + r"/verified-\w{6}/setup\.exe /S /UPDATE /R$")

    def test_an_update_folder_of_another_account_is_refused(self):
        # Another account could swap the verified installer in a folder of its
        # own before it starts, so nothing is written to or started from one.
        folder = os.path.join(self.scratch, "kavel-update")
        os.mkdir(folder, 0o755)
        os.chown(folder, NOBODY, NOBODY)
        marker = os.path.join(self.scratch, "installed")
        good = signed_installer(f"#!/bin/sh\necho ran > '{marker}'\n".encode(), self.scratch)
        program, talk = self.run_shell("cmd-update-folder", f"""
        const call = (cmd, args) => kvTest.invoke(cmd, args);
        await tell('foreign', {{begin: await call('kavel_update_begin', {{filename: 'setup.AppImage'}})}});
        await step('own');
        const begin = await call('kavel_update_begin', {{filename: 'setup.AppImage', total: {len(good)}}});
        const chunk = await call('kavel_update_chunk', {{data: '{base64.b64encode(good).decode()}'}});
        await tell('streamed', {{begin, chunk}});
        await step('taken');
        await tell('taken', {{install: await call('kavel_update_install', {{}})}});
        """, env={"TMPDIR": self.scratch})
        refusal = f"kavel_update: update folder {folder} not owned by you"
        self.assertEqual(talk.result("foreign")["begin"], {"ok": False, "error": refusal})
        self.assertEqual(os.listdir(folder), [])

        os.chown(folder, os.geteuid(), os.getegid())
        talk.go("own")
        streamed = talk.result("streamed")
        self.assertEqual(streamed["begin"], {"ok": True, "value": os.path.join(folder, "setup.AppImage")})
        self.assertEqual(streamed["chunk"], {"ok": True, "value": len(good)})

        os.chown(folder, NOBODY, NOBODY)
        talk.go("taken")
        self.assertEqual(talk.result("taken")["install"], {"ok": False, "error": refusal})
        self.assertEqual(os.listdir(folder), ["setup.AppImage"])
        time.sleep(1.2)
        self.assertEqual(self.read_marker(marker), "", "nothing ran")
        self.assertIsNone(program.process.poll(), "no exit follows a refused install")

    def test_chunks_go_to_the_folder_that_begin_checked(self):
        # The folder put at the update folder's path after begin (here a link
        # to a folder of anyone's choosing) receives nothing: the chunks are
        # written through the folder begin checked, which install then no
        # longer finds at that path.
        folder = os.path.join(self.scratch, "kavel-update")
        moved = os.path.join(self.scratch, "moved")
        planted = os.path.join(self.scratch, "planted")
        os.mkdir(planted)
        with open(os.path.join(planted, "setup.AppImage"), "wb"):
            pass
        good = signed_installer(b"#!/bin/sh\nexit 0\n", self.scratch)
        program, talk = self.run_shell("cmd-update-moved", f"""
        const call = (cmd, args) => kvTest.invoke(cmd, args);
        await tell('begun', {{begin: await call('kavel_update_begin', {{filename: 'setup.AppImage'}})}});
        await step('moved');
        const chunk = await call('kavel_update_chunk', {{data: '{base64.b64encode(good).decode()}'}});
        await tell('streamed', {{chunk, install: await call('kavel_update_install', {{}})}});
        """, env={"TMPDIR": self.scratch})
        self.assertEqual(talk.result("begun")["begin"], {"ok": True, "value": os.path.join(folder, "setup.AppImage")})
        os.rename(folder, moved)
        os.symlink(planted, folder)
        talk.go("moved")
        streamed = talk.result("streamed")
        self.assertEqual(streamed["chunk"], {"ok": True, "value": len(good)})
        self.assertEqual(streamed["install"], {"ok": False, "error": "incomplete download"})
        with open(os.path.join(moved, "setup.AppImage"), "rb") as f:
            self.assertEqual(f.read(), good)
        self.assertEqual(os.path.getsize(os.path.join(planted, "setup.AppImage")), 0)
        self.assertIsNone(program.process.poll(), "no exit follows a refused install")


if __name__ == "__main__":
    unittest.main()
