"""The page channel's keys in the real test-hosts shell, tried as an attacker
would: a foreign page that becomes the main window's top document replaces
built-ins before its calls and keeps whatever they are handed; later a frame
of that host inside the panel posts what it kept, with a command after it,
straight to the native handler. And a page that tries to feed its own
listeners an event the shell never sent."""
import json
import unittest

from harness import PANEL, Platform, PlatformTest
from shell_commands_support import SHELL, shell_env

FOREIGN = "https://other.localhost:8443/app/ventaro-lisk"

# On the foreign host, as the main window's top document: hooks on the
# built-ins the framework's script could touch, a call of each kind through
# __VENEER__, then every text the hooks were handed, or that the objects they
# were handed hold, reported; then back to the panel. The hooks pass
# everything on, so the calls go as in an untouched page.
ATTACK = r"""
const apply = Reflect.apply, construct = Reflect.construct, define = Reflect.defineProperty;
const describe = Reflect.getOwnPropertyDescriptor, ownKeys = Reflect.ownKeys;
const add = Set.prototype.add;
const texts = new Set(), objects = new Set();
let collecting = false, busy = false;
const note = (values) => {
    if (!collecting || busy) return;
    busy = true;
    for (let i = 0; i < values.length; i++) {
        const value = values[i];
        if (typeof value === 'string') apply(add, texts, [value]);
        else if (value !== null && (typeof value === 'object' || typeof value === 'function')) apply(add, objects, [value]);
    }
    busy = false;
};
const wrap = (owner, name) => {
    const member = describe(owner, name);
    if (!member || !member.configurable || typeof member.value !== 'function' || name === 'constructor') return;
    const original = member.value;
    const hook = function (...args) {
        const result = new.target ? construct(original, args, new.target === hook ? original : new.target)
                                  : apply(original, this, args);
        note(args);
        note([this, result]);
        return result;
    };
    define(owner, name, {__proto__: null, value: hook, writable: true, configurable: true, enumerable: member.enumerable});
};
const wrapAccessor = (owner, name) => {
    const member = describe(owner, name);
    if (!member || !member.configurable || !member.get) return;
    define(owner, name, {__proto__: null, configurable: true, enumerable: member.enumerable,
        get() { const result = apply(member.get, this, []); note([this, result]); return result; },
        set(value) { note([this, value]); if (member.set) apply(member.set, this, [value]); }});
};
// A missing member (or a data member that is no method): a getter that gives
// what was there, a setter that makes the value the receiver's own.
const trap = (owner, name) => {
    const member = describe(owner, name);
    define(owner, name, {__proto__: null, configurable: true, enumerable: member ? member.enumerable : true,
        get() { note([this]); return member ? member.value : undefined; },
        set(value) {
            note([this, value]);
            define(this, name, {__proto__: null, value, writable: true, enumerable: true, configurable: true});
        }});
};
const owners = [Object, Object.prototype, Array, Array.prototype, Map.prototype, String, String.prototype, Promise,
                Promise.prototype, Function.prototype, JSON, ArrayBuffer, Object.getPrototypeOf(Uint8Array.prototype),
                Element.prototype, window];
const long = 'QUJD'.repeat(0x4000) + 'QUJD';
const bytes = new Uint8Array([1, 2, 250]);
for (let i = 0; i < owners.length; i++) {
    const names = ownKeys(owners[i]);
    for (let j = 0; j < names.length; j++) {
        if (owners[i] === window && names[j] !== 'btoa' && names[j] !== 'setTimeout') continue;
        wrap(owners[i], names[j]);
        if (owners[i] !== window) wrapAccessor(owners[i], names[j]);
    }
}
const traps = ['empty', 'json', 'name', 'value', 'handler', 'payload', 'x', '0', '1', '2', '3', '4',
               Symbol.toPrimitive, Symbol.iterator];
for (let i = 0; i < traps.length; i++) trap(Object.prototype, traps[i]);
for (let i = 0; i < 6; i++) trap(Array.prototype, String(i));
trap(Array.prototype, 'x');
trap(Promise.prototype, 'constructor');
trap(Array.prototype, 'constructor');

collecting = true;
// The page's own use of a hooked built-in shows that the hooks are live.
JSON.stringify('seen by the hooks');
const calls = {
    short: await kvTest.invoke('kavel_signin_state'),
    args: await kvTest.invoke('kavel_window_ctl', {op: 'size'}),
    long: await kvTest.invoke('kavel_update_chunk', {data: long}),
    bytes: await kvTest.invoke('plugin:event|emit', bytes),
};
let listened;
try {
    await __VENEER__.event.listen('kavel://update-progress', () => {});
    listened = 'listening';
} catch (e) {
    listened = String(e);
}
collecting = false;

// What the objects the hooks were handed hold, two levels down: an array or
// a cache filled after the hook saw it is read now.
busy = true;
const reach = (value, depth) => {
    if (typeof value === 'string') { apply(add, texts, [value]); return; }
    if (depth === 0 || value === null || (typeof value !== 'object' && typeof value !== 'function')) return;
    if (value === window || value === document || value instanceof Node) return;
    if (value instanceof Map || value instanceof Set) {
        value.forEach((entry, key) => { reach(entry, depth - 1); reach(key, depth - 1); });
    }
    const names = ownKeys(value);
    for (let i = 0; i < names.length; i++) {
        const member = describe(value, names[i]);
        if (member && 'value' in member) reach(member.value, depth - 1);
    }
};
objects.forEach((value) => reach(value, 2));
busy = false;
await kvTest.report('collected', {texts: [...texts], calls, listened, href: location.href});
location.href = PANEL_SCENARIO;
"""

# Back on the panel, as its top document: its own call is answered, and it
# shows a frame of the foreign host.
HOST = r"""
await kvTest.report('host', {own: await kvTest.invoke('kavel_signin_state'), href: location.href});
const frame = document.createElement('iframe');
frame.src = FRAME_ADDRESS;
document.body.appendChild(frame);
"""

# In that frame: each kept text followed by a command, the text's first 32
# characters (the key's length) followed by one, and a plain guess, posted
# straight to the native handler.
FRAME = r"""
const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veneer;
const results = await (await fetch('/__control/results', {cache: 'no-store'})).json();
const kept = results.filter((r) => r.name === 'collected').pop().texts;
const command = 'j"kavel_signin_state"\n{}';
const posts = [];
for (const text of kept) posts.push(text + command, text.slice(0, 32) + command);
posts.push('0'.repeat(32) + command, command);
const outcomes = {};
for (const post of posts) {
    let outcome;
    try {
        outcome = 'answered ' + JSON.stringify(await Promise.race([handler.postMessage(post),
                                                                  kvTest.sleep(2000).then(() => 'no answer')]));
    } catch (e) {
        outcome = 'refused ' + (e && e.message);
    }
    outcomes[outcome] = (outcomes[outcome] || 0) + 1;
}
await kvTest.report('frame', {framed: window.top !== window, has_veneer: !!window.__VENEER__,
                              posts: posts.length, outcomes});
"""

# The panel listens, tries to feed its own listener, then emits for real.
FORGE = r"""
const heard = [];
await __VENEER__.event.listen('kavel-test-event', (e) => heard.push(e.payload));
const message = JSON.stringify({event: 'kavel-test-event', handlers: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9],
                                payload: {forged: true}});
window.dispatchEvent(new CustomEvent('veneer:event', {detail: message}));
for (const key of [undefined, '', '0'.repeat(32), 'f'.repeat(32)]) window.__veneerDeliver(key, message);
let replaced = 'none';
try {
    Object.defineProperty(window, '__veneerDeliver', {value: () => {}});
} catch (e) {
    replaced = e.name;
}
let shadowed = 'none';
window.addEventListener('error', (e) => { shadowed = e.error ? e.error.name : String(e.message); });
const script = document.createElement('script');
script.textContent = 'let __veneerDeliver = () => {};';
document.head.appendChild(script);
await kvTest.invoke('plugin:event|emit', {event: 'kavel-test-event', payload: {real: true}});
await kvTest.sleep(500);
await kvTest.report('forged', {heard, replaced, shadowed});
"""


class ShellChannelTest(PlatformTest):
    def test_a_foreign_top_document_keeps_nothing_that_lets_its_frame_call(self):
        foreign = Platform("other.localhost")
        panel_scenario = PANEL + "?scenario=host"
        frame_address = FOREIGN + "?scenario=frame"
        self.platform.scenario(f"location.href = {json.dumps(FOREIGN + '?scenario=attack')};", name="start")
        self.platform.scenario(f"const PANEL_SCENARIO = {json.dumps(panel_scenario)};\n" + ATTACK, name="attack")
        self.platform.scenario(f"const FRAME_ADDRESS = {json.dumps(frame_address)};\n" + HOST, name="host")
        self.platform.scenario(FRAME, name="frame")
        self.start([SHELL, PANEL + "?scenario=start"], shell_env())

        collected = foreign.wait_result("collected", timeout=60)
        self.assertEqual(collected["href"], FOREIGN + "?scenario=attack")
        # The foreign page's own calls are refused; its hooks were live.
        refused = lambda command: {"ok": False, "error": f"Command {command} not allowed by ACL"}
        self.assertEqual(collected["calls"], {"short": refused("kavel_signin_state"),
                                              "args": refused("kavel_window_ctl"),
                                              "long": refused("kavel_update_chunk"),
                                              "bytes": refused("plugin:event|emit")})
        self.assertEqual(collected["listened"], refused("plugin:event|listen")["error"])
        texts = collected["texts"]
        self.assertIn("seen by the hooks", texts)

        host = self.platform.wait_result("host", timeout=30)
        self.assertEqual(host["href"], panel_scenario)
        self.assertTrue(host["own"]["ok"], host)

        frame = foreign.wait_result("frame", timeout=120)
        self.assertEqual((frame["framed"], frame["has_veneer"]), (True, False), frame)
        self.assertEqual(frame["posts"], 2 * len(texts) + 2)
        self.assertEqual(frame["outcomes"], {"refused invalid IPC message": frame["posts"]})

    def test_only_the_shell_feeds_a_pages_listeners(self):
        # Every way a script of the page could hand its listeners an event:
        # the window event the framework once used, the dispatcher with
        # guessed keys, and replacing or shadowing the dispatcher.
        self.platform.scenario(FORGE, name="forge")
        self.start([SHELL, PANEL + "?scenario=forge"], shell_env())
        forged = self.platform.wait_result("forged", timeout=30)
        self.assertEqual(forged["heard"], [{"real": True}], forged)
        self.assertEqual((forged["replaced"], forged["shadowed"]), ("TypeError", "SyntaxError"), forged)


if __name__ == "__main__":
    unittest.main()
