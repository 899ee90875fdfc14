"""What the shell's sign-in tests need beyond harness.py: a private session bus
with a real gnome-keyring that several processes share, the shared record in
it, a sign-in directory per test, and tickets from the sample platform.

Run as a script with Debian's /usr/bin/python3 (which has the GObject
bindings of libsecret) it reads, stores or deletes the shared record on the
bus of its environment: shell_signin_support.py read|delete|store [TEXT]."""
import http.client
import json
import os
import signal
import ssl
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM_PYTHON = "/usr/bin/python3"
# The item's names for the test-hosts domain "kavel.localhost".
ATTRIBUTES = {"service": "localhost.kavel.desktop.signin", "username": "shared", "target": "default"}
APPLICATION = "kavel-shared-signin"
USER, ACCESS, REFRESH = "sample-user-1", "sample-access-token-0001", "sample-refresh-token-0001"


def record_text(user=USER, refresh=REFRESH, updated_at=1700000000000):
    return json.dumps({"v": 1, "user_id": user, "refresh_token": refresh, "updated_at": updated_at},
                      separators=(",", ":"))


class Keyring:
    """with-keyring around a process that only keeps the bus alive; every
    program of a test joins that bus through `env`. With `display` its unlock
    prompts open there; without, each is dismissed at once."""

    def __init__(self, display=None):
        self.home = tempfile.mkdtemp(prefix="signin-keyring-")
        address_file = os.path.join(self.home, "bus-address")
        script = f'printf %s "$DBUS_SESSION_BUS_ADDRESS" > {address_file}.tmp && mv {address_file}.tmp {address_file} && exec sleep 100000'
        environment = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        environment.update(KEYRING_HOME=self.home, **({"DISPLAY": display, "NO_AT_BRIDGE": "1"} if display else {}))
        said = os.path.join(self.home, "with-keyring.err")
        with open(said, "w") as err:
            self.process = subprocess.Popen(
                [os.path.join(HERE, "..", "fixtures", "secret-service", "with-keyring"), "sh", "-c", script],
                env=environment, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=err, start_new_session=True)
        # with-keyring gives up by itself when the daemon does not come up (60 s at most).
        deadline = time.monotonic() + 90
        while not os.path.exists(address_file):
            if time.monotonic() > deadline or self.process.poll() is not None:
                with open(said) as err:
                    words = err.read()
                self.stop()
                raise RuntimeError("the keyring's bus did not come up: " + words)
            time.sleep(0.05)
        with open(address_file) as f:
            self.env = {"DBUS_SESSION_BUS_ADDRESS": f.read()}

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            self.process.wait(timeout=10)
        subprocess.run(["rm", "-rf", self.home])

    def _tool(self, *args):
        result = subprocess.run([SYSTEM_PYTHON, os.path.abspath(__file__), *args], env=dict(os.environ, **self.env),
                                capture_output=True, text=True, timeout=30)
        if result.returncode != 0:
            raise RuntimeError(f"keyring tool {args[0]}: {result.stderr}")
        return result.stdout

    def store(self, text):
        self._tool("store", text)

    def read(self):
        """The stored secret, or None without an item."""
        answer = json.loads(self._tool("read"))
        return answer["secret"]

    def delete(self):
        self._tool("delete")

    def lock(self):
        """Locks the default collection, as the session does after a while."""
        def secrets(method, argument):
            return subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.secrets",
                                   "--object-path", "/org/freedesktop/secrets",
                                   "--method", "org.freedesktop.Secret.Service." + method, argument],
                                  env=dict(os.environ, **self.env), capture_output=True, text=True, timeout=30,
                                  check=True).stdout
        collection = secrets("ReadAlias", "default").split("'")[1]
        secrets("Lock", f"['{collection}']")


class SigninDir:
    """A sign-in directory of one test (KAVEL_SIGNIN_DIR)."""

    def __init__(self):
        self.base = tempfile.mkdtemp(prefix="signin-dir-")
        self.path = os.path.join(self.base, "sign")

    def marker(self):
        try:
            with open(os.path.join(self.path, "signed-out-at")) as f:
                return f.read()
        except FileNotFoundError:
            return None

    def write_marker(self, value):
        os.makedirs(self.path, exist_ok=True)
        with open(os.path.join(self.path, "signed-out-at"), "w") as f:
            f.write(f"{value}\n")

    def plant_lock(self):
        os.makedirs(self.path, exist_ok=True)
        with open(os.path.join(self.path, "device.lock"), "w") as f:
            f.write("1\n")

    def remove(self):
        subprocess.run(["rm", "-rf", self.base])


def platform_ticket(access=ACCESS):
    """A fresh one-time ticket for the sample user, as a page would get one."""
    conn = http.client.HTTPSConnection("127.0.0.1", 8443, context=ssl.create_default_context(), timeout=10)
    conn.request("POST", "/api/sso/ticket", body=json.dumps({"panel": "test"}),
                 headers={"Host": "app.kavel.localhost:8443", "Content-Type": "application/json",
                          "Authorization": "Bearer " + access})
    response = conn.getresponse()
    body = json.loads(response.read().decode())
    conn.close()
    return body["ticket"]


def _secret_tool(command, text=None):
    import gi
    gi.require_version("Secret", "1")
    from gi.repository import GLib, Secret

    service = Secret.Service.get_sync(Secret.ServiceFlags.OPEN_SESSION | Secret.ServiceFlags.LOAD_COLLECTIONS, None)
    if command == "read":
        items = service.search_sync(None, ATTRIBUTES, Secret.SearchFlags.ALL | Secret.SearchFlags.LOAD_SECRETS
                                    | Secret.SearchFlags.UNLOCK, None)
        secret = items[0].get_secret().get_text() if items else None
        print(json.dumps({"secret": secret}))
    elif command == "delete":
        items = service.search_sync(None, ATTRIBUTES, Secret.SearchFlags.ALL, None)
        for item in items:
            item.delete_sync(None)
    elif command == "store":
        collection = Secret.Collection.for_alias_sync(service, "default", Secret.CollectionFlags.NONE, None)
        attributes = dict(ATTRIBUTES, application=APPLICATION)
        value = Secret.Value.new(text, len(text.encode()), "text/plain")
        Secret.Item.create_sync(collection, None, attributes, "shared sign-in (test)", value,
                                Secret.ItemCreateFlags.REPLACE, None)
    else:
        raise SystemExit(f"unknown command {command}")
    del GLib


if __name__ == "__main__":
    _secret_tool(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
