'use strict';
// scopeTarget, the guard's decision, as panel code sees it through
// __kvScopeTarget: where to send the window, or '' to leave it alone.

const test = require('node:test');
const assert = require('node:assert/strict');
const { PANEL_URL, openWindow } = require('./fake_window.js');

const HOST = 'https://app.kavel.localhost';
const BACK = PANEL_URL; // already in the URL parser's normal form

// [case, start, here, referrer, expected]
const CASES = [
  // The launcher's entry paths send the window back.
  ['root', PANEL_URL, `${HOST}/`, '', BACK],
  ['bare host', PANEL_URL, HOST, '', BACK],
  ['/index.html', PANEL_URL, `${HOST}/index.html`, '', BACK],
  ['/index.htm', PANEL_URL, `${HOST}/index.htm`, '', BACK],
  ['/home', PANEL_URL, `${HOST}/home`, '', BACK],
  ['root with a fragment and another query', PANEL_URL, `${HOST}/?tab=2#top`, '', BACK],
  ['/home/ is another path', PANEL_URL, `${HOST}/home/`, '', ''],
  ['entry paths are case-sensitive', PANEL_URL, `${HOST}/Index.html`, '', ''],
  ['/index.php is not an entry', PANEL_URL, `${HOST}/index.php`, '', ''],

  // Sign-in and hand-off addresses stay, whatever the value.
  ...['auth', 'next', 'redirect', 'share', 'kavel_sso', 'signin', 'login', 'ticket'].map((name) =>
    [`keeps ?${name}`, PANEL_URL, `${HOST}/?${name}=x`, '', '']),
  ['keep parameter with an empty value', PANEL_URL, `${HOST}/?a=1&next=`, '', ''],
  ['keep parameter without "="', PANEL_URL, `${HOST}/home?ticket`, '', ''],
  ['keep parameter name after form decoding', PANEL_URL, `${HOST}/?%6Eext=1`, '', ''],
  ['keep word as a value only', PANEL_URL, `${HOST}/?x=next`, '', BACK],
  ['keep word with an encoded blank', PANEL_URL, `${HOST}/?next+=1`, '', BACK],
  ['keep word in the fragment only', PANEL_URL, `${HOST}/#next=1`, '', BACK],
  ['keep parameters stop the referrer rule too', PANEL_URL, `${HOST}/app/other?share=1`, `${HOST}/`, ''],

  // The own panel.
  ['own panel path', PANEL_URL, `${HOST}/app/ventaro-lisk`, `${HOST}/`, ''],
  ['below the own panel', PANEL_URL, `${HOST}/app/ventaro-lisk/game/1`, `${HOST}/`, ''],
  ['same letters and a dash', PANEL_URL, `${HOST}/app/ventaro-lisk-2`, '', ''],
  ['same letters and more, from the launcher', PANEL_URL, `${HOST}/app/ventaro-liskx`, `${HOST}/`, BACK],

  // Another panel: the referrer decides.
  ['other panel by the own link', PANEL_URL, `${HOST}/app/other`, `${HOST}/app/ventaro-lisk?standalone=1`, ''],
  ['other panel from the launcher root', PANEL_URL, `${HOST}/app/other`, `${HOST}/`, BACK],
  ['other panel from the launcher /home with a query', PANEL_URL, `${HOST}/app/other`, `${HOST}/home?x=1`, BACK],
  ['other panel from the bare host', PANEL_URL, `${HOST}/app/other`, HOST, BACK],
  ['other panel from a launcher on another host', PANEL_URL, `${HOST}/app/other`, 'https://cdn.kavel.localhost/', ''],
  ['other panel from a referrer that does not parse', PANEL_URL, `${HOST}/app/other`, '/', ''],
  ['other panel without a referrer', PANEL_URL, `${HOST}/app/other`, '', ''],

  // Other origins are not the guard's to judge.
  ['another host', PANEL_URL, 'https://cdn.kavel.localhost/', '', ''],
  ['same host over http', PANEL_URL, 'http://app.kavel.localhost/', '', ''],
  ['same host, another port', PANEL_URL, 'https://app.kavel.localhost:8443/', '', ''],
  ['both on the test port', 'https://app.kavel.localhost:8443/app/ventaro-lisk', 'https://app.kavel.localhost:8443/home', '',
    'https://app.kavel.localhost:8443/app/ventaro-lisk'],
  ['opaque origins are never the same', 'x-kavel:/app/ventaro-lisk', 'x-kavel:/', '', ''],

  // Start addresses the guard never acts for.
  ['browser panel', `${HOST}/app/browser?x=1`, `${HOST}/`, '', ''],
  ['below the browser panel', `${HOST}/app/browser/tab`, `${HOST}/`, '', ''],
  ['no /app/ segment', `${HOST}/apps/ventaro-lisk`, `${HOST}/`, '', ''],
  ['/app/ alone', `${HOST}/app/`, `${HOST}/`, '', ''],
  ['/app// with an empty panel name', `${HOST}/app//ventaro-lisk`, `${HOST}/`, '', ''],
  ['start does not parse', '/app/ventaro-lisk', `${HOST}/`, '', ''],
  ['here does not parse', PANEL_URL, 'not an address', '', ''],

  // The start address comes back as the parser writes it.
  ['start in capitals', 'HTTPS://APP.Kavel.Localhost/app/ventaro-lisk?standalone=1', `${HOST}/`, '',
    `${HOST}/app/ventaro-lisk?standalone=1`],
  ['start for another panel (command line)', `${HOST}/app/other-panel#x`, `${HOST}/index.htm`, '', `${HOST}/app/other-panel#x`],
  ['start keeps a kvb of its own', `${HOST}/app/ventaro-lisk?kvb=1`, `${HOST}/`, '', `${HOST}/app/ventaro-lisk?kvb=1`],
];

test('scopeTarget', async (t) => {
  const page = openWindow({});
  const scopeTarget = page.window.__kvScopeTarget;
  assert.equal(typeof scopeTarget, 'function');
  for (const [name, start, here, ref, expected] of CASES) {
    await t.test(name, () => assert.equal(scopeTarget(start, here, ref), expected));
  }
});

test('scopeTarget has no side effects and survives odd arguments', () => {
  const page = openWindow({});
  const scopeTarget = page.window.__kvScopeTarget;
  assert.equal(scopeTarget(PANEL_URL, `${HOST}/`, ''), BACK);
  for (const args of [[], [undefined, undefined, undefined], [PANEL_URL, `${HOST}/`, { toString() { throw new Error('x'); } }],
    [{ toString() { throw new Error('x'); } }, `${HOST}/`, '']]) {
    assert.equal(typeof scopeTarget(...args), 'string');
  }
  assert.deepEqual(page.replaced, []);
  assert.deepEqual(page.assigned, []);
  assert.equal(page.storage.items.size, 0);
});
