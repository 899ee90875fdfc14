'use strict';
// The launcher guard's main block in a fake window: when it acts, the bounce
// limit in session storage, and the "kvb" address fallback.

const test = require('node:test');
const assert = require('node:assert/strict');
const { PANEL_URL, FakeStorage, desktopInitScript, openWindow } = require('./fake_window.js');

const HOST = 'https://app.kavel.localhost';
const LAUNCHER = `${HOST}/`;
const KEY = 'kavel.scope.bounce';
const T0 = 1_700_000_000_000;
const withKvb = (n) => `${PANEL_URL}&kvb=${n}`;

// One document of a window on the launcher page, the guard's usual situation.
const arrive = (opts = {}) => openWindow({ panelUrl: PANEL_URL, href: LAUNCHER, bootLang: 'fa', ...opts });

test('on the launcher page the window goes back to the start address, replacing the entry', () => {
  const page = arrive({ now: T0 });
  assert.equal(page.window.__KV_SCOPE_GUARD__, true);
  assert.deepEqual(page.replaced, [PANEL_URL]);
  assert.deepEqual(page.assigned, []);
  assert.equal(page.storage.getItem(KEY), `{"n":1,"t":${T0}}`);
});

test('the guard stays out of the way', async (t) => {
  const cases = [
    ['own panel page', { href: PANEL_URL }],
    ['in a frame', { framed: true }],
    ['no start address', { panelUrl: undefined }],
    ['empty start address', { panelUrl: '' }],
    ['start address not a string', { script: `window.__KV_PANEL_URL=new String(${JSON.stringify(PANEL_URL)});\n${desktopInitScript()}` }],
    ['already installed in this document', { script: `window.__KV_SCOPE_GUARD__=true;\n${desktopInitScript()}` }],
    ['another host', { href: 'https://cdn.kavel.localhost/' }],
    ['a hand-off address', { href: `${HOST}/?ticket=abc&next=/app/ventaro-lisk` }],
  ];
  for (const [name, opts] of cases) {
    await t.test(name, () => {
      const page = arrive(opts);
      assert.deepEqual(page.replaced, []);
      assert.equal(page.storage.items.size, 0);
    });
  }
});

test('a second run in the same document does nothing more', () => {
  const page = arrive();
  page.run(desktopInitScript());
  assert.equal(page.replaced.length, 1);
});

test('a page that the launcher sent on is sent back too', () => {
  const page = arrive({ href: `${HOST}/app/other`, referrer: LAUNCHER });
  assert.deepEqual(page.replaced, [PANEL_URL]);
  const unreadable = arrive({ href: `${HOST}/app/other`, referrer: 'throw' });
  assert.deepEqual(unreadable.replaced, []);
});

// Arrivals on the launcher of one window, sharing its session storage.
function arrivals(storage, times) {
  return times.map((now) => arrive({ storage, now }).replaced.length === 1);
}

test('three quick bounces, then the window stays; 15 s later it bounces again', () => {
  const storage = new FakeStorage();
  assert.deepEqual(arrivals(storage, [T0, T0 + 5000, T0 + 10000, T0 + 24999]), [true, true, true, false]);
  assert.equal(storage.getItem(KEY), `{"n":3,"t":${T0 + 10000}}`, 'a stop leaves the record unchanged');
  assert.deepEqual(arrivals(storage, [T0 + 25000]), [true]);
  assert.equal(storage.getItem(KEY), `{"n":1,"t":${T0 + 25000}}`);
});

test('bounce records', async (t) => {
  // [case, stored record, bounces?, record afterwards]
  const cases = [
    ['recent count below the limit', `{"n":2,"t":${T0 - 14999}}`, true, `{"n":3,"t":${T0}}`],
    ['recent count at the limit', `{"n":3,"t":${T0 - 1}}`, false, `{"n":3,"t":${T0 - 1}}`],
    ['count far over the limit', `{"n":1e10,"t":${T0}}`, false, `{"n":1e10,"t":${T0}}`],
    ['exactly 15 s old starts afresh', `{"n":3,"t":${T0 - 15000}}`, true, `{"n":1,"t":${T0}}`],
    ['a time in the future counts as recent', `{"n":3,"t":${T0 + 60000}}`, false, `{"n":3,"t":${T0 + 60000}}`],
    ['a fractional count loses its fraction', `{"n":2.9,"t":${T0}}`, true, `{"n":3,"t":${T0}}`],
    ['a count that is a string', `{"n":"3","t":${T0}}`, true, `{"n":1,"t":${T0}}`],
    ['a time that is a string', `{"n":3,"t":"${T0}"}`, true, `{"n":1,"t":${T0}}`],
    ['JSON that is not an object', '3', true, `{"n":1,"t":${T0}}`],
    ['JSON null', 'null', true, `{"n":1,"t":${T0}}`],
    ['an empty item', '', true, `{"n":1,"t":${T0}}`],
  ];
  for (const [name, stored, bounces, after] of cases) {
    await t.test(name, () => {
      const page = arrive({ storage: new FakeStorage({ [KEY]: stored }), now: T0 });
      assert.deepEqual(page.replaced, bounces ? [PANEL_URL] : []);
      assert.equal(page.storage.getItem(KEY), after);
    });
  }
});

test('storage that cannot be used falls back to the address', async (t) => {
  const cases = [
    ['storage refused', { storageRefused: true }],
    ['reading throws', { storage: Object.assign(new FakeStorage(), { failOn: 'get' }) }],
    ['writing throws', { storage: Object.assign(new FakeStorage(), { failOn: 'set' }) }],
    ['the record is not JSON', { storage: new FakeStorage({ [KEY]: '{n:3' }) }],
  ];
  for (const [name, opts] of cases) {
    await t.test(name, () => {
      const page = arrive(opts);
      assert.deepEqual(page.replaced, [withKvb(1)]);
    });
  }
});

test('the "kvb" counter', async (t) => {
  // [case, here, referrer, target afterwards or null for staying]
  const cases = [
    ['carries 1: bounces with 2', `${HOST}/?kvb=1`, '', withKvb(2)],
    ['carries 2: stays', `${HOST}/?kvb=2`, '', null],
    ['carries 07 after another parameter: stays', `${HOST}/?x=1&kvb=07`, '', null],
    ['in the fragment counts', `${HOST}/#a&kvb=5`, '', null],
    ['the first with digits counts', `${HOST}/?kvb=&kvb=x&kvb=1&kvb=9`, '', withKvb(2)],
    ['not after ? or &', `${HOST}/?xkvb=5`, '', withKvb(1)],
    ['beyond 32 bits wraps', `${HOST}/?kvb=4294967297`, '', withKvb(2)],
    // The launcher dropped the query: the page that sent the window there knows.
    ['dropped, the referrer carries 1', LAUNCHER, withKvb(1), withKvb(2)],
    ['dropped, the referrer carries 2', LAUNCHER, withKvb(2), null],
    ['dropped, a foreign referrer is not asked', LAUNCHER, 'https://cdn.kavel.localhost/?kvb=2', withKvb(1)],
    ['the address wins over the referrer', `${HOST}/?kvb=1`, withKvb(2), withKvb(2)],
  ];
  for (const [name, href, referrer, target] of cases) {
    await t.test(name, () => {
      const page = arrive({ href, referrer, storageRefused: true });
      assert.deepEqual(page.replaced, target ? [target] : []);
    });
  }
});

test('a start address with its own "kvb" parameters keeps one, set to the count', () => {
  const start = `${HOST}/app/ventaro-lisk?kvb=9&a=b%20c&kvb=3`;
  const page = arrive({ panelUrl: start, storageRefused: true });
  assert.deepEqual(page.replaced, [`${HOST}/app/ventaro-lisk?kvb=1&a=b+c`]);
});

test('a navigation that throws stays inside the guard', () => {
  const page = arrive({ replaceThrows: true });
  assert.deepEqual(page.replaced, []);
  const fallback = arrive({ replaceThrows: true, storageRefused: true });
  assert.deepEqual(fallback.replaced, []);
});

test('a secondary window, with no language line, is guarded the same way', () => {
  const page = openWindow({ panelUrl: PANEL_URL, href: `${HOST}/home` });
  assert.equal(page.window.__KV_BOOT_LANG, undefined);
  assert.deepEqual(page.replaced, [PANEL_URL]);
});
