'use strict';
// The desktop bridge in a fake window: installation, the once-per-document
// probe, ping/pong, speak and stop, and which origins it obeys.

const test = require('node:test');
const assert = require('node:assert/strict');
const {
  PANEL_ORIGIN, deferred, desktopInitScript, fakeSource, openWindow, settle,
} = require('./fake_window.js');

const PONG = { type: 'kavel.tts.pong' };
const speechAnswers = (available) => (cmd) =>
  Promise.resolve(cmd === 'tts_available' ? available : null);
const commandsCalled = (page) => page.calls.map(([cmd]) => cmd);

test('installs once per document and calls nothing at installation', () => {
  const page = openWindow({ invoke: speechAnswers(true) });
  assert.equal(page.window.__KAVEL_DESKTOP_BRIDGE_INSTALLED__, true);
  assert.equal(page.window.__KAVEL_DESKTOP__, true);
  assert.equal(page.listeners.length, 1);
  page.run(desktopInitScript());
  assert.equal(page.listeners.length, 1);
  assert.deepEqual(page.calls, []);

  const marked = openWindow({ script: 'window.__KAVEL_DESKTOP_BRIDGE_INSTALLED__ = 1;\n' + desktopInitScript() });
  assert.equal(marked.listeners.length, 0);
  assert.equal(marked.window.__KAVEL_DESKTOP__, undefined);
});

test('a ping is answered with a pong to its source, at its origin', async () => {
  const page = openWindow({ invoke: speechAnswers(true) });
  const source = fakeSource();
  page.send({ type: 'kavel.tts.ping' }, { origin: PANEL_ORIGIN, source });
  await settle();
  assert.deepEqual(page.calls, [['tts_available', {}]]);
  assert.deepEqual(source.posted, [{ message: PONG, targetOrigin: PANEL_ORIGIN }]);

  // Later pings reuse the answer: the probe is never repeated.
  page.send({ type: 'kavel.tts.ping' }, { origin: 'http://localhost:5173' });
  await settle();
  assert.equal(page.calls.length, 1);
  assert.deepEqual(page.posted, [{ message: PONG, targetOrigin: 'http://localhost:5173' }]);
});

test('while the probe is pending, further pings and speaks are dropped', async () => {
  const answer = deferred();
  const page = openWindow({ invoke: (cmd) => (cmd === 'tts_available' ? answer.promise : Promise.resolve(null)) });
  const first = fakeSource();
  const second = fakeSource();
  page.send({ type: 'kavel.tts.ping' }, { source: first });
  page.send({ type: 'kavel.tts.ping' }, { source: second });
  page.send({ type: 'kavel.tts.speak', text: 'dropped' });
  await settle();
  assert.deepEqual(first.posted, []);
  answer.resolve(true);
  await settle();
  assert.deepEqual(first.posted, [{ message: PONG, targetOrigin: PANEL_ORIGIN }]);
  assert.deepEqual(second.posted, []);
  assert.deepEqual(commandsCalled(page), ['tts_available']);
});

test('speech the shell cannot give: no pong, nothing spoken, asked only once', async (t) => {
  const cases = [
    ['probe answers false', { invoke: speechAnswers(false) }, 1],
    ['probe answers a falsy value', { invoke: speechAnswers(0) }, 1],
    ['probe is refused by the capability', { invoke: () => Promise.reject('Command tts_available not allowed by ACL') }, 1],
    ['invoke throws', { invoke: () => { throw new Error('channel closed'); } }, 1],
    ['invoke gives no promise', { invoke: () => true }, 1],
    ['invoke gives undefined', { invoke: () => undefined }, 1],
    ['then getter throws', { invoke: () => ({ get then() { throw new Error('bad thenable'); } }) }, 1],
    ['then throws', { invoke: () => ({ then() { throw new Error('bad thenable'); } }) }, 1],
    ['no framework API', { veneer: undefined }, 0],
    ['API without core', { veneer: {} }, 0],
    ['core without invoke', { veneer: { core: {} } }, 0],
    ['API getter that throws', { veneer: { get core() { throw new Error('torn down'); } } }, 0],
  ];
  for (const [name, opts, probes] of cases) {
    await t.test(name, async () => {
      const page = openWindow(opts);
      const source = fakeSource();
      page.send({ type: 'kavel.tts.ping' }, { source });
      page.send({ type: 'kavel.tts.speak', text: 'salaam' });
      await settle();
      page.send({ type: 'kavel.tts.ping' }, { source });
      page.send({ type: 'kavel.tts.stop' });
      await settle();
      assert.deepEqual(source.posted, []);
      assert.deepEqual(page.posted, []);
      assert.equal(page.calls.length, probes);
    });
  }
});

test('the framework API is looked up at every call, not at installation', async () => {
  const page = openWindow({});
  const calls = [];
  page.window.__VENEER__ = { core: { invoke: (cmd) => { calls.push(cmd); return Promise.resolve(true); } } };
  page.send({ type: 'kavel.tts.speak', text: 'hello' });
  await settle();
  assert.deepEqual(calls, ['tts_available', 'tts_speak']);
});

test('a speak before any ping probes, then speaks once', async () => {
  const page = openWindow({ invoke: speechAnswers(true) });
  page.send({ type: 'kavel.tts.speak', text: '  salaam  ', lang: 'en-US', rate: 1.5 });
  await settle();
  assert.deepEqual(page.calls, [
    ['tts_available', {}],
    ['tts_speak', { text: 'salaam', lang: 'en-US', rate: 1.5 }],
  ]);
});

test('speak arguments are cut, trimmed and defaulted', async (t) => {
  const astral = '\u{1F600}';
  const cases = [
    ['text of 500 characters keeps 400', { text: 'a'.repeat(500) }, { text: 'a'.repeat(400) }],
    ['cut before trimming', { text: ' '.repeat(398) + 'ab' + 'c'.repeat(100) }, { text: 'ab' }],
    ['trims line terminators and other white space', { text: '\n\u00a0\u2028 hi \t\r\ufeff' }, { text: 'hi' }],
    ['an astral character across the cut keeps its first half',
      { text: 'a'.repeat(399) + astral }, { text: 'a'.repeat(399) + astral[0] }],
    ['lang absent', { text: 't' }, { lang: 'fa-IR' }],
    ['lang not a string', { text: 't', lang: 7 }, { lang: 'fa-IR' }],
    ['lang empty is passed on', { text: 't', lang: '' }, { lang: '' }],
    ['rate 2', { text: 't', rate: 2 }, { rate: 2 }],
    ['rate 0.1', { text: 't', rate: 0.1 }, { rate: 0.1 }],
    ['rate 0', { text: 't', rate: 0 }, { rate: 1 }],
    ['rate negative', { text: 't', rate: -1 }, { rate: 1 }],
    ['rate above 2', { text: 't', rate: 2.01 }, { rate: 1 }],
    ['rate as a string', { text: 't', rate: '1.5' }, { rate: 1 }],
    ['rate NaN', { text: 't', rate: NaN }, { rate: 1 }],
  ];
  for (const [name, message, expected] of cases) {
    await t.test(name, async () => {
      const page = openWindow({ invoke: speechAnswers(true) });
      page.send({ type: 'kavel.tts.speak', ...message });
      await settle();
      const speaks = page.calls.filter(([cmd]) => cmd === 'tts_speak');
      assert.equal(speaks.length, 1);
      const args = speaks[0][1];
      assert.deepEqual(Object.keys(args), ['text', 'lang', 'rate']);
      for (const [key, value] of Object.entries(expected)) assert.equal(args[key], value, key);
    });
  }
});

test('a speak without usable text neither speaks nor probes', async () => {
  const page = openWindow({ invoke: speechAnswers(true) });
  for (const text of [' \n\t ', '', undefined, 42, ['x'], { length: 3 }]) {
    page.send({ type: 'kavel.tts.speak', text });
  }
  await settle();
  assert.deepEqual(page.calls, []);
});

test('stop calls tts_stop only once speech is known to be there', async () => {
  const answer = deferred();
  const page = openWindow({ invoke: (cmd) => (cmd === 'tts_available' ? answer.promise : Promise.resolve(null)) });
  page.send({ type: 'kavel.tts.stop' });
  assert.deepEqual(page.calls, [], 'stop starts no probe');
  page.send({ type: 'kavel.tts.ping' });
  page.send({ type: 'kavel.tts.stop' });
  answer.resolve(true);
  await settle();
  page.send({ type: 'kavel.tts.stop' });
  await settle();
  assert.deepEqual(page.calls, [['tts_available', {}], ['tts_stop', {}]]);
});

test('rejected or throwing speech calls are not looked at and never surface', async () => {
  let rejected = 0;
  const page = openWindow({
    invoke: (cmd) => {
      if (cmd === 'tts_available') return Promise.resolve(true);
      rejected += 1;
      return Promise.reject('no tts backend');
    },
  });
  page.send({ type: 'kavel.tts.speak', text: 'one' });
  await settle();
  page.send({ type: 'kavel.tts.stop' });
  await settle();
  assert.equal(rejected, 2);
  // An unhandled rejection would fail this file; let the runner see it first.
  await settle();
});

test('the pong goes to the own window without a source, to "*" for an opaque origin', async () => {
  const page = openWindow({ href: 'about:blank', origin: 'null', invoke: speechAnswers(true) });
  page.send({ type: 'kavel.tts.ping' }, { origin: 'null', source: null });
  await settle();
  assert.deepEqual(page.posted, [{ message: PONG, targetOrigin: '*' }]);
});

test('a failing postMessage of the pong is swallowed', async () => {
  const page = openWindow({ invoke: speechAnswers(true), postMessageThrows: true });
  page.send({ type: 'kavel.tts.ping' });
  page.send({ type: 'kavel.tts.ping' }, { source: fakeSource({ throws: true }) });
  await settle();
  assert.deepEqual(page.posted, []);
});

test('trusted origins', async (t) => {
  const cases = [
    ['own origin', PANEL_ORIGIN, true],
    ['the domain itself', 'https://kavel.localhost', true],
    ['a host under the domain', 'https://cdn.kavel.localhost', true],
    ['deep under the domain, http, odd port', 'http://a.b.c.kavel.localhost:9999', true],
    ['localhost with a port', 'http://localhost:5173', true],
    ['127.0.0.1', 'http://127.0.0.1:8080', true],
    ['another host', 'https://example.com', false],
    ['the domain as a prefix', 'https://kavel.localhost.example.com', false],
    ['letters glued to the domain', 'https://evilkavel.localhost', false],
    ['another loopback address', 'http://127.0.0.2', false],
    ['IPv6 loopback', 'http://[::1]:8080', false],
    ['opaque origin while the page has a real one', 'null', false],
    ['empty origin', '', false],
  ];
  for (const [name, origin, obeyed] of cases) {
    await t.test(name, async () => {
      const page = openWindow({ invoke: speechAnswers(true) });
      const source = fakeSource();
      page.send({ type: 'kavel.tts.ping' }, { origin, source });
      await settle();
      assert.equal(page.calls.length, obeyed ? 1 : 0);
      assert.equal(source.posted.length, obeyed ? 1 : 0);
    });
  }
});

test('the product build trusts its own domain only', async () => {
  for (const [origin, obeyed] of [['https://cdn.kavel.io', true], ['https://cdn.kavel.localhost', false]]) {
    const page = openWindow({ href: 'https://app.kavel.io/app/ventaro-lisk', domain: 'kavel.io', invoke: speechAnswers(true) });
    page.send({ type: 'kavel.tts.ping' }, { origin });
    await settle();
    assert.equal(page.calls.length, obeyed ? 1 : 0, origin);
  }
});

test('other messages are left alone, the bridge\'s own pong included', async () => {
  const page = openWindow({ invoke: speechAnswers(true) });
  const others = [
    null, undefined, 0, '', 'kavel.tts.ping', [], { type: 5 }, { type: 'other.ping' },
    { type: 'KAVEL.TTS.PING' }, { type: 'kavel.tts.pong' }, { type: 'kavel.tts.' }, { type: 'kavel.tts.pause' },
  ];
  for (const data of others) page.send(data);
  await settle();
  assert.deepEqual(page.calls, []);
  assert.deepEqual(page.posted, []);
});
