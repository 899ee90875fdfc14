'use strict';
// A small stand-in for a browser window in a node:vm context: just enough of
// the page for the page script, with knobs for the failures it must survive.
// Node's URL and URLSearchParams follow the same WHATWG standard as the page's.

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const SCRIPT_DIR = path.resolve(__dirname, '..', '..', 'page-script');
const DOMAIN_TOKEN = '@KAVEL_PLATFORM_DOMAIN@';
const TEST_DOMAIN = 'kavel.localhost';
const PANEL_URL = 'https://app.kavel.localhost/app/ventaro-lisk?standalone=1&sv=1.0.0.13';
const PANEL_ORIGIN = 'https://app.kavel.localhost';

const readSource = (name) => fs.readFileSync(path.join(SCRIPT_DIR, name), 'utf8');

// desktop_init_script as the build embeds it: the bridge with the domain in
// place, followed by the guard.
function desktopInitScript(domain = TEST_DOMAIN) {
  return readSource('bridge.js').replaceAll(DOMAIN_TOKEN, domain) + readSource('guard.js');
}

// Values crossing from the vm realm carry its prototypes; compare them as data.
const plain = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

// Session storage of one origin; `failOn` makes getItem or setItem throw.
class FakeStorage {
  constructor(items = {}) {
    this.items = new Map(Object.entries(items));
    this.failOn = null;
  }
  getItem(key) {
    if (this.failOn === 'get') throw new Error('SecurityError: storage refused');
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    if (this.failOn === 'set') throw new Error('QuotaExceededError');
    this.items.set(key, String(value));
  }
}

// A window that posts messages: the source of a message event.
function fakeSource({ throws = false } = {}) {
  return {
    posted: [],
    postMessage(message, targetOrigin) {
      if (throws) throw new Error('window is gone');
      this.posted.push({ message: plain(message), targetOrigin });
    },
  };
}

function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// Lets every pending promise reaction, in any realm, run.
const settle = () => new Promise((resolve) => setImmediate(resolve));

// Opens one document. Options:
//   href, origin (the document's own origin), referrer ('throw' makes it throw),
//   framed, storage (a FakeStorage, shared between documents of one window),
//   storageRefused (the sessionStorage getter throws), now (the page clock),
//   invoke (cmd, args) => answer, the framework's core invoke; veneer: a raw
//   __VENEER__ value instead (null for none), postMessageThrows,
//   panelUrl / bootLang: the window's prefix, domain, script (text to run).
function openWindow(opts = {}) {
  const href = opts.href ?? PANEL_URL;
  const page = {
    listeners: [],
    posted: [],
    replaced: [],
    assigned: [],
    calls: [],
    clock: { now: opts.now ?? 1_700_000_000_000 },
    storage: opts.storage ?? new FakeStorage(),
  };

  const location = {
    get href() { return href; },
    set href(value) { page.assigned.push(String(value)); },
    get origin() { return new URL(href).origin; },
    assign(value) { page.assigned.push(String(value)); },
    replace(value) {
      if (opts.replaceThrows) throw new Error('navigation refused');
      page.replaced.push(String(value));
    },
  };
  const document = {};
  Object.defineProperty(document, 'referrer', {
    get() {
      if (opts.referrer === 'throw') throw new Error('referrer unreadable');
      return opts.referrer ?? '';
    },
  });

  const win = {
    URL,
    URLSearchParams,
    location,
    document,
    origin: opts.origin ?? new URL(href).origin,
    addEventListener(type, listener) {
      if (type === 'message') page.listeners.push(listener);
    },
    postMessage(message, targetOrigin) {
      if (opts.postMessageThrows) throw new Error('postMessage refused');
      page.posted.push({ message: plain(message), targetOrigin });
    },
  };
  win.window = win;
  win.self = win;
  win.top = opts.framed ? { postMessage() {} } : win;
  Object.defineProperty(win, 'sessionStorage', {
    get() {
      if (opts.storageRefused) throw new Error('SecurityError: storage disabled');
      return page.storage;
    },
  });
  if ('veneer' in opts) {
    win.__VENEER__ = opts.veneer;
  } else if (opts.invoke) {
    win.__VENEER__ = {
      core: {
        invoke(cmd, args) {
          page.calls.push([cmd, plain(args)]);
          return opts.invoke(cmd, args);
        },
      },
    };
  }

  const context = vm.createContext(win);
  vm.runInContext('Date', context).now = () => page.clock.now;

  page.window = win;
  page.run = (text) => vm.runInContext(text, context, { filename: 'desktop_init_script.js' });
  // Delivers a message event to the page's listeners, as the browser would.
  page.send = (data, { origin = PANEL_ORIGIN, source = null } = {}) => {
    for (const listener of page.listeners) listener({ type: 'message', data, origin, source });
  };

  let prefix = '';
  if (opts.panelUrl !== undefined) prefix += `window.__KV_PANEL_URL=${JSON.stringify(opts.panelUrl)};\n`;
  if (opts.bootLang !== undefined) prefix += `window.__KV_BOOT_LANG=${JSON.stringify(opts.bootLang)};\n`;
  page.run(prefix + (opts.script ?? desktopInitScript(opts.domain)));
  return page;
}

module.exports = {
  PANEL_URL,
  PANEL_ORIGIN,
  FakeStorage,
  deferred,
  desktopInitScript,
  fakeSource,
  openWindow,
  plain,
  settle,
};
