"""What the shell command tests share: starting the test-hosts shell, letting
a scenario step along with the test, and reading windows back from X."""
import os
import re
import subprocess
import threading
import time

from harness import PANEL, display

SHELL = os.environ.get("KAVEL_SHELL", "kavel_ventaro_lisk_testhosts")
HERE = os.path.dirname(os.path.abspath(__file__))
STAND_INS = os.path.join(HERE, "bin")
UPDATE_SIGNING = os.environ.get("KAVEL_UPDATE_SIGNING", "kavel_update_signing")
UPDATE_KEY = os.path.join(HERE, "..", "fixtures", "update-key", "private.pem")

# Scenario prelude. Other runs on the shared sample platform may reset it at
# any time, so both sides repeat themselves: `tell` reports a result until the
# test acknowledges it, and `step(name)` waits for the test's "go-<name>".
STEPS = """
async function step(name) {
    const r = await fetch('/__control/results?wait=go-' + name + '&timeout_ms=30000');
    if (r.status !== 200) throw new Error('no go for ' + name);
}
async function tell(name, data) {
    for (let i = 0; i < 60; i++) {
        await kvTest.report(name, data);
        const r = await fetch('/__control/results?wait=ack-' + name + '&timeout_ms=1000');
        if (r.status === 200) return;
    }
    throw new Error('no ack for ' + name);
}
"""


class Conversation:
    """A scenario and the test talking through the sample platform; what the
    test has said (the scenario, acknowledgements, go signals) is said again
    whenever another run's reset has wiped it."""

    def __init__(self, platform, name, script):
        self.platform, self.name = platform, name
        self.script = (STEPS + "try {\n" + script + "\n} catch (e) {\n"
                       "    await tell('scenario-failed', {error: String(e), stack: String(e.stack)});\n}\n")
        self.said = []
        self.lock = threading.Lock()
        self.done = threading.Event()
        self.platform.scenario(self.script, name=self.name)
        self.thread = threading.Thread(target=self._repeat, daemon=True)
        self.thread.start()

    def _say(self, result):
        with self.lock:
            if result not in self.said:
                self.said.append(result)
        self.platform.request("POST", "/__results", {"name": result})

    def _repeat(self):
        while not self.done.wait(0.25):
            try:
                self.platform.scenario(self.script, name=self.name)
                present = {r.get("name") for r in self.platform.results()}
                with self.lock:
                    missing = [n for n in self.said if n not in present]
                for result in missing:
                    self.platform.request("POST", "/__results", {"name": result})
            except OSError:
                pass

    def result(self, name, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            results = self.platform.results()
            failed = [r for r in results if r.get("name") == "scenario-failed"]
            if failed:
                raise AssertionError(f"the scenario failed: {failed[-1]}")
            found = [r for r in results if r.get("name") == name]
            if found:
                self._say("ack-" + name)
                return found[-1]
            time.sleep(0.1)
        raise AssertionError(f"no result {name!r} within {timeout}s; results: {self.platform.results()}")

    def go(self, name):
        self._say("go-" + name)

    def stop(self):
        self.done.set()
        self.thread.join()


def shell_env(extra=None):
    env = {"KAVEL_SHARED_SIGNIN": "0", "PATH": STAND_INS + os.pathsep + os.environ.get("PATH", "")}
    env.update(extra or {})
    return env


def x(*argv):
    environment = dict(os.environ, DISPLAY=display())
    return subprocess.run(argv, capture_output=True, text=True, env=environment, timeout=10).stdout


def windows_of(pid):
    """The visible top-level X windows of a process."""
    return [w for w in x("xdotool", "search", "--onlyvisible", "--pid", str(pid)).split() if w]


def geometry(window):
    found = re.search(r"Geometry: (\d+)x(\d+)", x("xdotool", "getwindowgeometry", window))
    return (int(found.group(1)), int(found.group(2))) if found else None


def frame(window):
    """The window's outer rectangle on the screen, the window manager's frame
    included: (x, y, width, height)."""
    info = x("xwininfo", "-id", window)
    numbers = [int(re.search(pattern + r":\s+(-?\d+)", info).group(1))
               for pattern in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    extents = x("xprop", "-id", window, "_NET_FRAME_EXTENTS")
    left, right, top, bottom = (map(int, re.findall(r"\d+", extents.split("=", 1)[1])) if "=" in extents
                                else (0, 0, 0, 0))
    inner_x, inner_y, width, height = numbers
    return inner_x - left, inner_y - top, width + left + right, height + top + bottom


def centre(rect):
    x_, y_, width, height = rect
    return x_ + width / 2, y_ + height / 2


def screen_size():
    info = x("xwininfo", "-root")
    return tuple(int(re.search(name + r":\s+(\d+)", info).group(1)) for name in ("Width", "Height"))


def wm_state(window):
    return x("xprop", "-id", window, "_NET_WM_STATE")


def decorated(window):
    """False when the window asks for no frame through the Motif hints."""
    hints = x("xprop", "-id", window, "_MOTIF_WM_HINTS")
    numbers = re.findall(r"0x[0-9a-f]+|\d+", hints.split("=", 1)[1]) if "=" in hints else []
    if len(numbers) < 3 or not int(numbers[0], 0) & 2:
        return True
    return int(numbers[2], 0) != 0


def window_name(window):
    return x("xdotool", "getwindowname", window).rstrip("\n")


def signed_installer(installer, folder, name="setup.AppImage", version=None):
    """The installer's bytes followed by their signed statement, as the release tool signs them with the
    test update key for an installer called `name` (its ending gives the kind) at `version` (the build's
    when None)."""
    unsigned = os.path.join(folder, "unsigned-installer")
    path = os.path.join(folder, "signed-" + name)
    with open(unsigned, "wb") as f:
        f.write(installer)
    subprocess.run([UPDATE_SIGNING, "sign"] + (["--version", version] if version else []) + [UPDATE_KEY, unsigned, path],
                   check=True, stdout=subprocess.DEVNULL)
    with open(path, "rb") as f:
        return f.read()


def panel(scenario):
    return PANEL + "?scenario=" + scenario
