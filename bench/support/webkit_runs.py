"""What the benchmark runners share: a display of their own, and runs of a
WebKit program that end only when every helper process of the run has gone,
so that leftovers of one run do not load the next."""

import ctypes
import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

PR_SET_CHILD_SUBREAPER = 36


class RunFailed(Exception):
    pass


def become_subreaper():
    """WebKit's helpers become our children when their UI process ends, so we
    can wait for them."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise RunFailed("cannot become a child subreaper: " + os.strerror(ctypes.get_errno()))


class Display:
    """An Xvfb of our own, with openbox on it when asked (and installed), so
    that maximise really happens; `processes` are its pids."""

    def __init__(self, window_manager=False):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.xvfb.kill()
            raise RunFailed("Xvfb did not start")
        self.name = ":" + number
        self.window_manager = None
        if window_manager and shutil.which("openbox"):
            env = dict(os.environ, DISPLAY=self.name)
            self.window_manager = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                                   stderr=subprocess.DEVNULL)
            self._wait_for_window_manager(env)

    def _wait_for_window_manager(self, env):
        # openbox owns the WM selection once it is ready.
        for _ in range(100):
            check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                                   text=True)
            if "window id" in check.stdout:
                return
            time.sleep(0.05)

    @property
    def processes(self):
        return {p.pid for p in (self.xvfb, self.window_manager) if p}

    def stop(self):
        for process in (self.window_manager, self.xvfb):
            if process:
                process.terminate()
                process.wait()


def orphans(keep):
    """Pids of our children other than `keep`: WebKit's helper processes
    reparented to us when their UI process ended."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in keep:
            continue
        try:
            stat = Path("/proc", entry, "stat").read_text()
        except OSError:
            continue
        if int(stat.rsplit(")", 1)[1].split()[1]) == me:
            found.append(int(entry))
    return found


def reap_orphans(keep, limit=20.0):
    """Waits for the web and network processes of the last run, which outlive
    the UI process by a second or more, so they do not load the next run."""
    deadline = time.monotonic() + limit
    while True:
        pids = orphans(keep)
        for pid in pids:
            try:
                os.waitpid(pid, os.WNOHANG)
            except ChildProcessError:
                pass
        pids = orphans(keep)
        if not pids:
            return
        if time.monotonic() > deadline:
            for pid in pids:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            return
        time.sleep(0.05)
