"""The framework in a real window: the IPC channel, the access check, events
and window operations, driven by scenarios on the sample platform's panel page."""
import os
import signal
import unittest
import urllib.parse

from harness import PANEL, PlatformTest

APP = os.environ.get("VENEER_TESTAPP", "veneer_testapp")

# A scenario runs in the page; `call` reports one invoke's outcome under a name.
PRELUDE = """
const call = async (name, cmd, args) => kvTest.report(name, await kvTest.invoke(cmd, args));
"""


# Calls for 4 s and reports what the calls met. The page cannot reach the
# network while its window loads another page, so it reports at the end.
CALLS_FOR_A_WHILE = """
await kvTest.report('ready', {});
const outcomes = [];
for (const until = Date.now() + 4000; Date.now() < until; await kvTest.sleep(50))
    outcomes.push(await kvTest.invoke('echo', {}));
await kvTest.report('during', {href: location.href, calls: outcomes.length,
                               admitted: outcomes.filter((o) => o.ok).length,
                               refusals: [...new Set(outcomes.filter((o) => !o.ok).map((o) => o.error))]});
"""


class VeneerTest(PlatformTest):
    def run_app(self, script, label=None, url=PANEL):
        self.platform.scenario(PRELUDE + script)
        argv = [APP] + (["--label", label] if label else []) + [url]
        return self.start(argv)

    def test_commands_answer_or_reject_with_the_frameworks_texts(self):
        self.run_app("""
            await call('echo', 'echo', {a: 1, s: 'ünï'});
            const scalars = ['plain', 'a\\0b "ü" \\u0641😀', '', -9007199254740991, 4294967296, 0.1, true, null];
            await kvTest.report('scalars', {sent: scalars,
                                            got: await Promise.all(scalars.map((v) => kvTest.invoke('echo', v)))});
            await call('later', 'echo_later', {n: 2});
            await call('fail', 'fail', {});
            await call('bytes', 'bytes_length', new Uint8Array([1, 2, 250]));
            await call('buffer', 'bytes_length', new Uint8Array([7, 8]).buffer);
            await call('unknown', 'no_such_command', {});
            await call('tray', 'plugin:tray|new', {});
            await call('missing', 'plugin:event|nothing', {});
            await call('bad_listen', 'plugin:event|listen', {event: 'x y', handler: 1});
            await kvTest.report('done', {});
        """)
        self.platform.wait_result("done")
        results = {r["name"]: r for r in self.platform.results()}
        self.assertEqual(results["echo"]["value"], {"a": 1, "s": "ünï"})
        self.assertEqual(results["later"]["value"], {"n": 2})
        scalars = results["scalars"]
        self.assertEqual(scalars["got"], [{"ok": True, "value": value} for value in scalars["sent"]])
        expected_errors = {
            "fail": "failed on purpose",
            "unknown": "Command no_such_command not allowed by ACL",
            "tray": "plugin tray not found",
            "missing": "Command nothing not found",
        }
        for name, text in expected_errors.items():
            with self.subTest(name):
                self.assertEqual(results[name]["ok"], False)
                self.assertEqual(results[name]["error"], text)
        self.assertEqual(results["bytes"]["value"], {"length": 3, "sum": 253})
        self.assertEqual(results["buffer"]["value"], {"length": 2, "sum": 15})
        self.assertFalse(results["bad_listen"]["ok"])
        self.assertIn("invalid event name", results["bad_listen"]["error"])

    def test_long_texts_arrive_as_json_would_carry_them(self):
        # Objects of texts with a long one travel beside the message; the
        # command must see what it would have seen through JSON, and whatever
        # JSON alone can carry (or refuse) still goes through JSON.
        self.run_app("""
            const long = (tail) => 'QUJD'.repeat(0x4000) + tail;
            const sorted = (object) => JSON.stringify(Object.entries(object).sort());
            let getterCalls = 0;
            class Chunk { constructor() { this.data = long('c'); } }
            const cases = {
                plain: {data: long('')},
                mixed: {a: long('"\\\\\\n\\0é\\u0641😀'), b: 'short', ['k\\0é"']: ''},
                number: {data: long(''), n: 1.5},
                accessor: {get data() { getterCalls++; return long('g'); }, n: 1},
                hidden: Object.defineProperty({data: long('')}, 'secret', {enumerable: false, value: long('s')}),
                toJSON: {data: long(''), toJSON: () => ({replaced: true})},
                inherited: {data: long('')},
                instance: new Chunk(),
            };
            const outcomes = {};
            for (const [name, args] of Object.entries(cases)) {
                // An inherited toJSON counts as much as an own one.
                if (name === 'inherited') Object.prototype.toJSON = () => ({replaced: true});
                const expected = JSON.parse(JSON.stringify(args));
                const got = await kvTest.invoke('echo', args);
                delete Object.prototype.toJSON;
                outcomes[name] = {same: got.ok && sorted(got.value) === sorted(expected), error: got.error || null};
            }
            for (const [name, outcome] of Object.entries(outcomes)) await kvTest.report(name, outcome);
            await kvTest.report('getter', {calls: getterCalls});
            await call('lone_surrogate', 'echo', {data: long('\\ud800')});
            await kvTest.report('done', {});
        """)
        self.platform.wait_result("done")
        results = {r["name"]: r for r in self.platform.results()}
        for name in ("plain", "mixed", "number", "accessor", "hidden", "toJSON", "inherited", "instance"):
            with self.subTest(name):
                self.assertEqual((results[name]["same"], results[name]["error"]), (True, None))
        # Once for the expected value, once for the call: a getter runs as often as JSON would run it.
        self.assertEqual(results["getter"]["calls"], 2)
        self.assertEqual((results["lone_surrogate"]["ok"], results["lone_surrogate"]["error"]),
                         (False, "invalid IPC message"))

    def test_windows_and_origins_outside_the_grants_are_refused(self):
        cases = [
            ("label outside the patterns", "kavel-game", PANEL),
            ("label differing in case", "Main", PANEL),
            ("host outside the domain", None, "https://other.localhost:8443/app/ventaro-lisk"),
        ]
        for name, label, url in cases:
            with self.subTest(name):
                self.platform.reset()
                program = self.run_app("await call('echo', 'echo', {}); await kvTest.report('done', {});",
                                       label=label, url=url)
                host = url.split("/")[2].split(":")[0]
                from harness import Platform
                watcher = Platform(host) if host != "app.kavel.localhost" else self.platform
                watcher.wait_result("done")
                echo = [r for r in watcher.results() if r["name"] == "echo"][0]
                self.assertEqual(echo["ok"], False)
                self.assertEqual(echo["error"], "Command echo not allowed by ACL")
                program.stop()
                self.programs.remove(program)

    def test_a_page_is_judged_by_the_address_it_is_on_not_the_one_the_window_loads(self):
        # The native side loads an admitted address, which WebKit reports at
        # once; the platform answers it only after 2 s, with "no content", so
        # the foreign page stays and goes on calling all along.
        foreign = "https://other.localhost:8443/app/ventaro-lisk?scenario=foreign"
        self.platform.scenario(PRELUDE + CALLS_FOR_A_WHILE, name="foreign")
        self.platform.scenario(PRELUDE + "await call('arrived', 'echo', {here: true});", name="arrived")
        program = self.start([APP, "--load-on-signal", PANEL + "?scenario=arrived", foreign])
        self.platform.wait_result("ready")
        self.platform.request("POST", "/__control/fault", {"path": "/app/ventaro-lisk", "delay_ms": 2000,
                                                            "status": 204, "body": "", "times": 1})
        os.kill(program.process.pid, signal.SIGUSR2)
        during = self.platform.wait_result("during")
        loads = self.platform.request("GET", "/__control/requests?path=/app/ventaro-lisk")[1]
        self.assertEqual([r["host"] for r in loads], ["other.localhost", "app.kavel.localhost"])
        self.assertEqual((during["href"], during["admitted"], during["refusals"]),
                         (foreign, 0, ["Command echo not allowed by ACL"]), during)
        # Once the admitted page has come, it is the one judged.
        os.kill(program.process.pid, signal.SIGUSR2)
        self.assertEqual(self.platform.wait_result("arrived"), {"name": "arrived", "ok": True, "value": {"here": True}})

    def test_a_page_that_commits_while_a_native_load_is_pending_is_judged_by_its_own_address(self):
        # The panel page leaves for a foreign page that calls `echo` as soon
        # as it runs. The native side loads the panel again the moment the
        # foreign page's history entry is added, just before its commit is
        # heard of, so WebKit's current address is the native load's at that
        # commit. The platform answers that load after 1 s with "no content",
        # and the foreign page stays.
        plain = urllib.parse.quote("https://app.kavel.localhost:8443/plain", safe="")
        start = f"https://app.kavel.localhost:8443/with-frame?src={plain}&scenario=leave"
        foreign = "https://other.localhost:8443/frame?cmd=echo"
        # Leaving once the page has loaded, so that the foreign page gets a
        # history entry of its own rather than taking over the panel page's.
        self.platform.scenario(f"""
if (document.readyState !== 'complete') await new Promise((done) => addEventListener('load', done));
await kvTest.sleep(50);
location.href = {foreign!r};
""", name="leave")
        self.platform.scenario(PRELUDE + "await call('arrived', 'echo', {here: true});", name="arrived")
        self.platform.request("POST", "/__control/fault", {"path": "/app/ventaro-lisk", "delay_ms": 1000,
                                                            "status": 204, "body": "", "times": 1})
        program = self.start([APP, "--load-on-signal", PANEL + "?scenario=arrived",
                              "--load-on-entry", "https://other.localhost:8443/", start])
        called = self.platform.wait_result("frame")
        self.assertEqual((called["href"], called["outcome"].split("; ")[0]),
                         (foreign, "veneer rejected Command echo not allowed by ACL"), called)
        # The native load's page, once committed, is the one judged.
        os.kill(program.process.pid, signal.SIGUSR2)
        self.assertEqual(self.platform.wait_result("arrived"), {"name": "arrived", "ok": True, "value": {"here": True}})
        loads = self.platform.request("GET", "/__control/requests?path=/app/ventaro-lisk")[1]
        self.assertEqual([r["host"] for r in loads], ["app.kavel.localhost", "app.kavel.localhost"])

    def test_admitted_label_and_deep_host_may_call(self):
        program = self.run_app("await call('echo', 'echo', {x: 1}); await kvTest.report('done', {});",
                               label="kavel-battle-", url="https://a.b.c.kavel.localhost:8443/app/ventaro-lisk")
        from harness import Platform
        deep = Platform("a.b.c.kavel.localhost")
        deep.wait_result("done")
        echo = [r for r in deep.results() if r["name"] == "echo"][0]
        self.assertEqual(echo, {"name": "echo", "ok": True, "value": {"x": 1}})
        del program

    def test_cross_origin_frame_cannot_invoke(self):
        # The frame has no __VENEER__, and what it posts to the native handler
        # itself lacks the process's key: refused before it is read.
        from harness import Platform
        frame_host = Platform("cdn.kavel.localhost")
        frame_host.reset()
        for forged, array in [("echo", False), ("j\"echo\"\n{}", False), ("t\"echo\"\n", True)]:
            with self.subTest(forged=forged, array=array):
                frame_host.reset()
                self.platform.reset()
                src = ("https://cdn.kavel.localhost:8443/frame?cmd=" + urllib.parse.quote(forged) +
                       ("&array=1" if array else ""))
                program = self.run_app("await kvTest.report('done', {});",
                                       url="https://app.kavel.localhost:8443/with-frame?src=" +
                                           urllib.parse.quote(src, safe=""))
                frame = frame_host.wait_result("frame")
                self.assertFalse(frame["has_veneer"], frame)
                self.assertIn("webkit rejected Error: invalid IPC message", frame["outcome"])
                program.stop()
                self.programs.remove(program)

    def test_events_reach_page_listeners(self):
        self.run_app("""
            await __VENEER__.event.listen('from-native', (e) => kvTest.report('got', {payload: e.payload}));
            await call('emit', 'emit_native', {event: 'from-native', payload: {x: 1}});
            await kvTest.sleep(300);
            const stop = await __VENEER__.event.listen('echoed', (e) => kvTest.report('echoed', e.payload));
            await __VENEER__.event.emit('echoed', {y: 2});
            await kvTest.sleep(300);
            await stop();
            await __VENEER__.event.emit('echoed', {y: 3});
            await kvTest.sleep(300);
            await kvTest.report('done', {});
        """)
        got = self.platform.wait_result("got")
        self.assertEqual(got["payload"], {"x": 1})
        self.platform.wait_result("done")
        echoed = [r for r in self.platform.results() if r["name"] == "echoed"]
        self.assertEqual(echoed, [{"name": "echoed", "y": 2}])

    def test_window_operations_from_a_worker_thread_take_effect(self):
        self.run_app("""
            const state = async () => (await kvTest.invoke('window_state', {})).value;
            const until = async (test) => {
                for (let i = 0; i < 50; i++) { const s = await state(); if (test(s)) return s; await kvTest.sleep(100); }
                return await state();
            };
            const steps = [
                ['maximize', (s) => s.maximized],
                ['unmaximize', (s) => !s.maximized],
                ['frameless', (s) => !s.decorated],
                ['framed', (s) => s.decorated],
                ['fullscreen', (s) => s.fullscreen],
                ['unfullscreen', (s) => !s.fullscreen],
                ['size', (s) => s.width === 700 && s.height === 500],
            ];
            for (const [op, test] of steps) {
                const answer = await kvTest.invoke('window_op', {op});
                const s = await until(test);
                await kvTest.report(op, {answer, state: s, ok: test(s)});
            }
            await kvTest.report('done', {});
        """)
        self.platform.wait_result("done", timeout=60)
        for result in self.platform.results():
            if result["name"] in ("loaded", "done"):
                continue
            with self.subTest(result["name"]):
                self.assertEqual(result["answer"], {"ok": True, "value": None})
                self.assertTrue(result["ok"], result)

    def test_application_page_is_local_and_held_to_the_window_label(self):
        for label, expected in [("main", {"ok": True, "value": {"local": True}}),
                                ("kavel-game", {"ok": False, "error": "Command echo not allowed by ACL"})]:
            with self.subTest(label):
                self.platform.reset()
                program = self.start([APP, "--label", label, "--app-page"])
                local = self.platform.wait_result("local")
                self.assertEqual(local["origin"], "veneer://localhost")
                self.assertEqual({k: v for k, v in local.items() if k in ("ok", "value", "error")}, expected)
                program.stop()
                self.programs.remove(program)

    def test_exit_request_ends_the_process_with_its_code(self):
        program = self.run_app("await kvTest.invoke('exit', {});")
        self.assertEqual(program.wait(timeout=20), 3)

    def test_closing_the_last_window_ends_the_process_with_zero(self):
        program = self.run_app("await kvTest.invoke('window_op', {op: 'close'});")
        self.assertEqual(program.wait(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
