"""What the end-to-end tests share: the sample platform's control API, and
running a program in a window on the test display."""
import http.client
import json
import os
import signal
import ssl
import subprocess
import tempfile
import time
import unittest

PLATFORM = "https://app.kavel.localhost:8443"
PANEL = PLATFORM + "/app/ventaro-lisk"


class Platform:
    """The sample platform, reached on 127.0.0.1 (glibc does not resolve
    *.localhost) with the certificate checked against the system store."""

    def __init__(self, host="app.kavel.localhost"):
        self.host = host
        self.context = ssl.create_default_context()

    def request(self, method, path, body=None, timeout=30):
        conn = http.client.HTTPSConnection("127.0.0.1", 8443, context=self.context, timeout=timeout)
        data = None if body is None else json.dumps(body).encode()
        headers = {"Host": self.host + ":8443", "Content-Type": "application/json"}
        conn.request(method, path, body=data, headers=headers)
        response = conn.getresponse()
        text = response.read().decode()
        conn.close()
        return response.status, (json.loads(text) if text else None)

    def reset(self):
        self.request("POST", "/__control/reset", {})

    def scenario(self, script, name="default"):
        self.request("POST", "/__control/scenario", {"name": name, "script": script})

    def results(self):
        return self.request("GET", "/__control/results")[1]

    def wait_result(self, name, timeout=20):
        status, _ = self.request("GET", f"/__control/results?wait={name}&timeout_ms={int(timeout * 1000)}",
                                 timeout=timeout + 5)
        found = [r for r in self.results() if r.get("name") == name]
        if status != 200 or not found:
            raise AssertionError(f"no result {name!r} within {timeout}s; results: {self.results()}")
        return found[-1]


def display():
    with open(os.path.join(os.environ["KAVEL_DISPLAY_STATE"], "display")) as f:
        return f.read().strip()


class Program:
    """A program on the test display; its output goes to a file."""

    def __init__(self, argv, env=None):
        self.log = tempfile.NamedTemporaryFile(prefix="e2e-", suffix=".log", delete=False)
        environment = dict(os.environ)
        environment.update({"DISPLAY": display(), "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1"})
        environment.update(env or {})
        self.process = subprocess.Popen(argv, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, env=environment, start_new_session=True)

    def wait(self, timeout=20):
        return self.process.wait(timeout=timeout)

    def output(self):
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        os.unlink(self.log.name)


class PlatformTest(unittest.TestCase):
    """A test that drives pages of the sample platform."""

    def setUp(self):
        self.platform = Platform()
        self.platform.reset()
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            if self._outcome.success is False or os.environ.get("E2E_VERBOSE"):
                print(program.output())
            program.stop()

    def start(self, argv, env=None):
        program = Program(argv, env)
        self.programs.append(program)
        return program

    def poll(self, probe, timeout=10, interval=0.1):
        """Calls probe() until it is truthy; returns its last value."""
        deadline = time.monotonic() + timeout
        while True:
            value = probe()
            if value or time.monotonic() > deadline:
                return value
            time.sleep(interval)
