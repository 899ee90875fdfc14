"""Process-level tests of the shared sign-in: racing processes for device.lock,
the marker under concurrent sign-outs, and the command-line modes' output.

Usage: process_test.py CLI SETUP [unittest args]
  CLI    the signin_test_cli binary
  SETUP  keyring | no-provider | plain-provider: which Secret Service set-up
         the fixture script that runs this file has made
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

CLI = SETUP = None
TOKEN = "process-test-refresh-token-0001"
STATE, SIGNOUT = "--kavel-signin-state", "--kavel-signout"


class SigninDir(unittest.TestCase):
    """Each test gets its own sign-in directory through KAVEL_SIGNIN_DIR."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = os.path.join(self._tmp.name, "sign")
        self.env = dict(os.environ, KAVEL_SIGNIN_DIR=self.dir)
        self.addCleanup(self._tmp.cleanup)

    def cli(self, *args, env=None):
        return subprocess.run([CLI, *args], env=env or self.env, capture_output=True, text=True, timeout=60)

    def spawn(self, *args):
        return subprocess.Popen([CLI, *args], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def marker(self):
        try:
            with open(os.path.join(self.dir, "signed-out-at")) as f:
                return f.read()
        except FileNotFoundError:
            return None

    def write_marker(self, value):
        os.makedirs(self.dir, exist_ok=True)
        with open(os.path.join(self.dir, "signed-out-at"), "w") as f:
            f.write(f"{value}\n")

    def plant_lock(self, age_s):
        os.makedirs(self.dir, exist_ok=True)
        path = os.path.join(self.dir, "device.lock")
        with open(path, "w") as f:
            f.write("1\n")
        when = time.time() - age_s
        os.utime(path, (when, when))

    def expect_no_secret(self, *results):
        for r in results:
            self.assertNotIn(TOKEN, r.stdout + r.stderr)

    def mode(self, *args, out="", err="", code=0, env=None):
        r = self.cli(*args, env=env)
        self.assertEqual((r.stdout, r.stderr, r.returncode), (out, err, code), args)
        self.expect_no_secret(r)
        return r


class LockRace(SigninDir):
    def events(self, log):
        with open(log) as f:
            return [line.split() for line in f]

    def assert_alone(self, events):
        """enter/leave pairs never overlap: a holder is always alone."""
        holder = None
        for e in events:
            if e[0] == "enter":
                self.assertIsNone(holder, f"{e[1]} entered while {holder} held the lock")
                holder = e[1]
            elif e[0] == "leave":
                self.assertEqual(holder, e[1])
                holder = None

    def test_racing_processes_hold_one_at_a_time(self):
        log = os.path.join(self._tmp.name, "race.log")
        # Five waves of eight processes, each wave started at once.
        for _wave in range(5):
            procs = [self.spawn("take-lock", "3000", "15", log) for _ in range(8)]
            for p in procs:
                p.wait(timeout=30)
        events = self.events(log)
        self.assert_alone(events)
        self.assertEqual([e for e in events if e[0] == "busy"], [], "nobody timed out")
        waits = [int(e[3]) for e in events if e[0] == "enter"]
        self.assertEqual(len(waits), 40)
        self.assertLessEqual(max(waits), 3100, "no wait past the time-out")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "device.lock")))

    def test_stale_lock_is_taken_at_once_by_exactly_one_racer(self):
        for _round in range(8):
            log = os.path.join(self._tmp.name, f"stale{_round}.log")
            self.plant_lock(21)
            start_at = str(int(time.time() * 1000) + 300)
            procs = [self.spawn("take-lock", "3000", "100", log, start_at) for _ in range(8)]
            for p in procs:
                p.wait(timeout=30)
            events = self.events(log)
            self.assert_alone(events)
            first = min((e for e in events if e[0] == "enter"), key=lambda e: int(e[2]))
            self.assertLess(int(first[3]), 40, "the stale file is taken over without waiting")

    def test_stale_lock_taken_with_zero_time_out(self):
        self.plant_lock(21)
        r = self.cli("take-lock", "0", "0")
        self.assertEqual(r.returncode, 0, r.stdout)

    def test_timeout_when_live_holder_keeps_it(self):
        holder = self.spawn("take-lock", "0", "4000")
        self.assertTrue(holder.stdout.readline().startswith("held"))
        r = self.cli("take-lock", "500", "0")
        holder.wait(timeout=10)
        self.assertEqual(r.returncode, 2)
        waited = int(r.stdout.split()[1])
        self.assertGreaterEqual(waited, 500)
        self.assertLess(waited, 700)


class KeyringModes(SigninDir):
    def setUp(self):
        super().setUp()
        # The keyring lives as long as this file's run: no record from an earlier test.
        r = self.cli("delete-record")
        self.assertEqual(r.returncode, 0, r.stderr)

    def store(self):
        r = self.cli("store-record", "u_42", TOKEN)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_state_report(self):
        self.mode(STATE, out="shared sign-in: signed out\n")
        self.store()
        self.mode(STATE, out="shared sign-in: signed in\n")
        # Both options: only the report, nothing signed out.
        self.mode(SIGNOUT, STATE, out="shared sign-in: signed in\n")
        self.mode(STATE, SIGNOUT, out="shared sign-in: signed in\n")
        self.assertIsNone(self.marker())

    def test_signout_with_and_without_record(self):
        self.store()
        self.mode(SIGNOUT, out="shared sign-in: signed out (record removed)\n")
        self.mode(STATE, out="shared sign-in: signed out\n")
        first = int(self.marker())
        self.assertTrue(self.marker().endswith("\n"))
        self.mode(SIGNOUT, out="shared sign-in: signed out (no record)\n")
        self.assertGreater(int(self.marker()), first)

    def test_signout_ends_cleanly_with_a_directory_for_the_marker(self):
        # It reads as 0 and cannot be replaced: the record still goes, the lock is released.
        self.store()
        os.makedirs(os.path.join(self.dir, "signed-out-at"))
        self.mode(SIGNOUT, out="shared sign-in: signed out (record removed)\n")
        self.mode(STATE, out="shared sign-in: signed out\n")
        self.assertTrue(os.path.isdir(os.path.join(self.dir, "signed-out-at")))
        self.assertEqual(sorted(os.listdir(self.dir)), ["signed-out-at"])

    def test_switch_off_changes_nothing(self):
        env = dict(self.env, KAVEL_SHARED_SIGNIN="0")
        self.store()
        self.mode(STATE, out="shared sign-in: signed in\n", env=env)
        self.mode(SIGNOUT, out="shared sign-in: signed out (record removed)\n", env=env)

    def test_signout_while_lock_held_is_busy(self):
        self.store()
        self.write_marker(77)
        holder = self.spawn("take-lock", "0", "5000")
        self.assertTrue(holder.stdout.readline().startswith("held"))
        started = time.monotonic()
        self.mode(SIGNOUT, err="shared sign-in: sign-out failed (busy)\n", code=2)
        self.assertGreaterEqual(time.monotonic() - started, 3.0)
        holder.wait(timeout=10)
        self.assertEqual(self.marker(), "77\n")
        self.mode(STATE, out="shared sign-in: signed in\n")

    def test_concurrent_signouts_keep_the_marker_growing(self):
        # A marker ahead of the clock makes every sign-out write exactly previous + 1,
        # so a lost or doubled update shows in the final value.
        start = int(time.time() * 1000) + 10_000_000
        self.write_marker(start)
        procs = [self.spawn(SIGNOUT) for _ in range(8)]
        outs = [p.communicate(timeout=60) for p in procs]
        self.assertEqual([p.returncode for p in procs], [0] * 8, outs)
        self.assertEqual(self.marker(), f"{start + 8}\n")


def home_hash(home):
    """The sign-in directory's hash of HOME: the low 32 bits of 64-bit FNV-1a."""
    value = 0x84222325
    for byte in home.encode():
        value = ((value ^ byte) * 0x1B3) & 0xFFFFFFFF
    return value


class NotTheUsersOwnDir(SigninDir):
    """Without XDG_RUNTIME_DIR the directory's name in the shared temporary
    directory is predictable: another account may make it first, or put a
    link there."""

    def setUp(self):
        super().setUp()
        self.env = {k: v for k, v in os.environ.items() if k not in ("KAVEL_SIGNIN_DIR", "XDG_RUNTIME_DIR")}
        self.env.update(TMPDIR=self._tmp.name, HOME="/home/someone")
        self.hashed = os.path.join(self._tmp.name, "kavel-signin-%08x" % home_hash("/home/someone"))
        r = self.cli("delete-record")
        self.assertEqual(r.returncode, 0, r.stderr)

    def refused_line(self, reason):
        return f"[kavel-signin] the sign-in directory {self.hashed} {reason}: " \
               "the shared sign-in cannot use it until it is removed\n"

    def check_refused(self, reason, behind):
        """Busy and 0, with one line each, and nothing written behind the name."""
        line = self.refused_line(reason)
        r = self.cli("take-lock", "0", "0")
        self.assertEqual((r.returncode, r.stdout.split()[0], r.stderr), (2, "busy", line))
        self.mode("read-marker", out="0\n", err=line)
        self.mode(SIGNOUT, err=line + "shared sign-in: sign-out failed (busy)\n", code=2)
        self.assertEqual(sorted(os.listdir(behind)), ["signed-out-at"])
        with open(os.path.join(behind, "signed-out-at")) as f:
            self.assertEqual(f.read(), "99\n")

    @unittest.skipUnless(os.geteuid() == 0, "only root can give a directory to another account")
    def test_another_accounts_directory_is_refused(self):
        os.mkdir(self.hashed)
        os.chmod(self.hashed, 0o777)
        with open(os.path.join(self.hashed, "signed-out-at"), "w") as f:
            f.write("99\n")
        os.chown(self.hashed, 65534, 65534)
        self.check_refused("belongs to another account (uid 65534)", self.hashed)
        self.assertEqual(os.stat(self.hashed).st_mode & 0o7777, 0o777, "not ours to close")

    def test_a_link_is_refused(self):
        target = os.path.join(self._tmp.name, "elsewhere")
        os.mkdir(target, 0o700)
        with open(os.path.join(target, "signed-out-at"), "w") as f:
            f.write("99\n")
        os.symlink(target, self.hashed)
        self.check_refused("is a symbolic link", target)

    def test_own_directory_open_to_others_is_closed(self):
        os.mkdir(self.hashed)
        os.chmod(self.hashed, 0o777)
        r = self.cli("take-lock", "0", "0")
        self.assertEqual((r.returncode, r.stdout.split()[0], r.stderr), (0, "held", ""))
        self.assertEqual(os.stat(self.hashed).st_mode & 0o7777, 0o700)


class NoProviderModes(SigninDir):
    def test_modes(self):
        self.mode(STATE, out="shared sign-in: signed out\n")
        self.write_marker(5)
        self.mode(SIGNOUT, err="shared sign-in: sign-out failed (no-vault)\n", code=2)
        self.assertEqual(self.marker(), "5\n")
        self.assertFalse(os.path.exists(os.path.join(self.dir, "device.lock")))


class PlainProviderModes(SigninDir):
    def test_every_operation_fails_and_no_secret_crosses_the_bus(self):
        r = self.cli("store-record", "u_42", TOKEN)
        self.assertEqual(r.returncode, 2)
        self.mode(STATE, out="shared sign-in: signed out\n")
        self.mode(SIGNOUT, err="shared sign-in: sign-out failed (no-vault)\n", code=2)
        with open(os.path.join(os.environ["HOME"], "plain-provider.log")) as f:
            log = f.read()
        self.assertIn("OpenSession algorithm='plain'", log)
        for call in ("in clear", "CreateItem", "GetSecret", "SearchItems", "Delete"):
            self.assertNotIn(call, log)
        self.assertNotIn(TOKEN, log)


SUITES = {
    "keyring": [LockRace, KeyringModes, NotTheUsersOwnDir],
    "no-provider": [NoProviderModes],
    "plain-provider": [PlainProviderModes],
}

if __name__ == "__main__":
    CLI, SETUP = sys.argv[1], sys.argv[2]
    loader = unittest.TestLoader()
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(c) for c in SUITES[SETUP])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
