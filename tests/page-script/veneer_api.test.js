'use strict';
// The framework's window.__VENEER__ (veneer/js/api.js) in a fake window, under
// a page that has replaced built-ins after the script's start-up: no hook the
// page can install ever sees the IPC key or the event key, and every call
// still posts what it posts in a page that replaced nothing.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const API_SOURCE = fs.readFileSync(path.resolve(__dirname, '..', '..', 'veneer', 'js', 'api.js'), 'utf8');
const KEY = '0123456789abcdef0123456789abcdef';
const EVENT_KEY = 'fedcba9876543210fedcba9876543210';
const LONG = 'QUJD'.repeat(0x4000) + 'xyz';

// What a command answers; the others are rejected as native code would.
const ANSWERS = {
  'plugin:app|name': 'kavel',
  echo: { echoed: true },
  kavel_update_chunk: 49155,
  bytes_length: { length: 3, sum: 253 },
  'plugin:event|listen': null,
  'plugin:event|unlisten': null,
};

// Opens a document with api.js injected as native code injects it: its keys in
// place, run before any of the page's scripts.
function openPage() {
  const page = { posts: [], answerFor: null };
  const win = {
    btoa,
    setTimeout,
    addEventListener() {},
    Element: class Element { hasAttribute() { return false; } },
  };
  win.window = win;
  const context = vm.createContext(win);
  const realm = (text) => vm.runInContext(text, context);
  const RealmPromise = realm('Promise');
  const RealmError = realm('Error');
  win.webkit = {
    messageHandlers: {
      veneer: {
        // Reads the message as greedily as a converter could: every element
        // through [[Get]], then every enumerable name, inherited ones too.
        postMessage(message) {
          let head = message;
          if (typeof message !== 'string') {
            const copy = [];
            for (let i = 0; i < message.length; i++) copy.push(message[i]);
            for (const name in message) void message[name];
            head = copy[0];
            page.posts.push(copy);
          } else {
            page.posts.push(message);
          }
          const name = JSON.parse(head.slice(KEY.length + 1, head.indexOf('\n')));
          if (name in ANSWERS) return RealmPromise.resolve(ANSWERS[name]);
          return RealmPromise.reject(new RealmError(`Command ${name} not found`));
        },
      },
    },
  };
  realm(API_SOURCE.replace('@VENEER_IPC_KEY@', KEY).replace('@VENEER_EVENT_KEY@', EVENT_KEY));
  page.window = win;
  page.realm = realm;
  // What native code runs in the page to hand it an event.
  page.deliver = (key, message) => win.__veneerDeliver(key, JSON.stringify(message));
  return page;
}

// The page's calls: a short one with and without arguments, a long text, bytes,
// a refusal, and a listener that hears one event and is then removed. Written
// as page code, so that its arguments are the page's own objects.
const EXERCISE = `(async (long, deliver) => {
  const api = window.__VENEER__;
  const name = await api.core.invoke('plugin:app|name');
  const echo = await api.core.invoke('echo', {a: 1, s: 'ü'});
  const chunk = await api.core.invoke('kavel_update_chunk', {data: long, n: 'x'});
  const bytes = await api.core.invoke('bytes_length', new Uint8Array([1, 2, 250]));
  let refusal = null;
  try { await api.core.invoke('no_such_command', {}); } catch (error) { refusal = error; }
  let heard = null;
  const stop = await api.event.listen('from-native', (event) => { heard = event.payload; });
  deliver();
  await stop();
  return {name, echo, chunk, bytes, refusal, heard};
})`;

const EXPECTED_POSTS = [
  KEY + 'j"plugin:app|name"\n{}',
  KEY + 'j"echo"\n{"a":1,"s":"ü"}',
  [KEY + 't"kavel_update_chunk"\n', 'data', LONG, 'n', 'x'],
  KEY + 'b"bytes_length"\nAQL6',
  KEY + 'j"no_such_command"\n{}',
  KEY + 'j"plugin:event|listen"\n{"event":"from-native","handler":1}',
  KEY + 'j"plugin:event|unlisten"\n{"event":"from-native","eventId":1}',
];

async function exercise(page) {
  const run = page.realm(EXERCISE);
  const event = { event: 'from-native', handlers: [1], payload: { x: 1 } };
  const outcome = await run(LONG, () => page.deliver(EVENT_KEY, event));
  return JSON.parse(JSON.stringify(outcome));
}

// Whether `value`, or anything reachable from it through data properties and
// the entries of maps and sets, holds one of the keys; the text of a function
// counts too. Reads nothing through a getter.
function holdsKey(value, visited = new Set()) {
  if (typeof value === 'string') return value.includes(KEY) || value.includes(EVENT_KEY);
  if ((typeof value !== 'object' && typeof value !== 'function') || value === null || visited.has(value)) return false;
  visited.add(value);
  if (typeof value === 'function' && holdsKey(Function.prototype.toString.call(value), visited)) return true;
  for (const entries of [Map.prototype.entries, Set.prototype.values]) {
    try {
      for (const entry of entries.call(value)) if (holdsKey(entry, visited)) return true;
    } catch (_) {
      // Not a map or set.
    }
  }
  for (const name of Reflect.ownKeys(value)) {
    const member = Object.getOwnPropertyDescriptor(value, name);
    if (member && 'value' in member && holdsKey(member.value, visited)) return true;
  }
  return false;
}

// Hooks as a page would install them. Each records what it is handed (its
// `this` and arguments) and what it hands back, and otherwise behaves as the
// built-in it replaces, so that the calls go on as in an untouched page.
const record = (seen, label, values) => seen.push({ label, values });

// A method or function property, replaced by one that calls the original.
function wrap(seen, owner, name, label) {
  const member = Object.getOwnPropertyDescriptor(owner, name);
  const original = member.value;
  const hook = function (...args) {
    const result = new.target
      ? Reflect.construct(original, args, new.target === hook ? original : new.target)
      : Reflect.apply(original, this, args);
    record(seen, label, [this, ...args, result]);
    return result;
  };
  Object.defineProperty(owner, name, { ...member, value: hook });
}

// An accessor, replaced by one that calls the original's getter and setter.
function wrapAccessor(seen, owner, name, label) {
  const member = Object.getOwnPropertyDescriptor(owner, name);
  Object.defineProperty(owner, name, {
    configurable: true,
    enumerable: member.enumerable,
    get() {
      const result = member.get ? Reflect.apply(member.get, this, []) : undefined;
      record(seen, label + ' (get)', [this, result]);
      return result;
    },
    set(value) {
      record(seen, label + ' (set)', [this, value]);
      if (member.set) Reflect.apply(member.set, this, [value]);
    },
  });
}

// A data property that is not a method (or a name that is missing, when
// `present` is false), replaced by a getter that gives its value and a setter
// that makes the assigned value the receiver's own, as assignment would.
function trap(seen, owner, name, label, { enumerable = false } = {}) {
  const member = Object.getOwnPropertyDescriptor(owner, name);
  Object.defineProperty(owner, name, {
    configurable: true,
    enumerable: member ? member.enumerable : enumerable,
    get() {
      record(seen, label + ' (get)', [this]);
      return member ? member.value : undefined;
    },
    set(value) {
      record(seen, label + ' (set)', [this, value]);
      Object.defineProperty(this, name, { value, writable: true, enumerable: true, configurable: true });
    },
  });
}

// What a page can replace: configurable members.
const replaceable = (owner, test) =>
  Reflect.ownKeys(owner).filter((name) => {
    const member = Object.getOwnPropertyDescriptor(owner, name);
    return member.configurable && test(name, member);
  });
const functionNames = (owner) =>
  replaceable(owner, (name, member) => name !== 'constructor' && typeof member.value === 'function');
const accessorNames = (owner) => replaceable(owner, (_, member) => member.get !== undefined);
const text = (name) => (typeof name === 'symbol' ? `[${name.description}]` : name);

// [label, (page, seen) => install]: every built-in api.js uses, and what a
// page could reach by replacing a prototype's method or accessor, by a setter
// for a missing element or member, or by a Symbol hook.
function hookTable() {
  const rows = [];
  const methodsOf = (expression) => {
    const sample = openPage();
    for (const name of functionNames(sample.realm(expression))) {
      rows.push([`${expression}.${text(name)}`, (page, seen) => wrap(seen, page.realm(expression), name, text(name))]);
    }
    for (const name of accessorNames(sample.realm(expression))) {
      rows.push([`${expression}.${text(name)} accessor`,
        (page, seen) => wrapAccessor(seen, page.realm(expression), name, text(name))]);
    }
  };
  for (const expression of [
    'Object', 'Object.prototype', 'Array', 'Array.prototype', 'Map', 'Map.prototype', 'String', 'String.prototype',
    'Promise', 'Promise.prototype', 'Function.prototype', 'JSON', 'ArrayBuffer', 'ArrayBuffer.prototype',
    'Object.getPrototypeOf(Uint8Array)', 'Object.getPrototypeOf(Uint8Array.prototype)', 'Error.prototype',
    'Symbol.prototype',
  ]) methodsOf(expression);

  // The page's globals and the handler object, replaced outright.
  for (const name of ['btoa', 'setTimeout', 'addEventListener', 'String', 'Map', 'Promise', 'Uint8Array',
    'ArrayBuffer', 'Element']) {
    rows.push([`window.${name}`, (page, seen) => wrap(seen, page.realm('globalThis'), name, name)]);
  }
  rows.push(['window.JSON', (page, seen) => {
    const replaced = page.realm('({})');
    for (const name of ['stringify', 'parse']) replaced[name] = page.realm('JSON')[name];
    wrap(seen, replaced, 'stringify', 'stringify');
    wrap(seen, replaced, 'parse', 'parse');
    page.window.JSON = replaced;
  }]);
  rows.push(['the handler\'s postMessage', (page, seen) =>
    wrap(seen, page.window.webkit.messageHandlers.veneer, 'postMessage', 'postMessage')]);

  // Members looked up through a prototype: the old cache's names, what a
  // property descriptor is read for, thenables, toJSON, an event's members.
  for (const name of ['empty', 'json', 'name', 'value', 'get', 'set', 'writable', 'enumerable', 'configurable',
    'then', 'handler', 'handlers', 'event', 'payload', 'message', 'detail', 'length', 'x',
    '0', '1', '2', '3', '4', '5', Symbol.toPrimitive, Symbol.iterator, Symbol.toStringTag, Symbol.species,
    Symbol.isConcatSpreadable, Symbol.hasInstance]) {
    rows.push([`Object.prototype[${text(name)}]`, (page, seen) =>
      trap(seen, page.realm('Object.prototype'), name, text(name), { enumerable: true })]);
  }
  // Any toJSON, even one that gives nothing, sends the long text through JSON, as JSON would call it.
  const throughJson = EXPECTED_POSTS.map((post) => (typeof post === 'string' ? post
    : KEY + 'j"kavel_update_chunk"\n' + JSON.stringify({ data: LONG, n: 'x' })));
  rows.push(['Object.prototype[toJSON]', (page, seen) =>
    trap(seen, page.realm('Object.prototype'), 'toJSON', 'toJSON', { enumerable: true }), throughJson]);
  // Elements missing from an array, and inherited enumerable names.
  for (const name of ['0', '1', '2', '3', '4', '5', 'x']) {
    rows.push([`Array.prototype[${name}]`, (page, seen) =>
      trap(seen, page.realm('Array.prototype'), name, name, { enumerable: true })]);
  }
  // Members that are there already: constructors (and so species), iterators,
  // the texts' own conversions, and what instanceof asks.
  for (const [owner, name] of [
    ['Array.prototype', 'constructor'], ['Promise.prototype', 'constructor'], ['Map.prototype', 'constructor'],
    ['Uint8Array.prototype', 'constructor'], ['ArrayBuffer.prototype', 'constructor'],
    ['Error.prototype', 'message'], ['Error.prototype', 'name'],
  ]) {
    rows.push([`${owner}.${name}`, (page, seen) => trap(seen, page.realm(owner), name, name)]);
  }
  for (const [owner, name] of [
    ['Array', Symbol.species], ['Promise', Symbol.species], ['Map', Symbol.species], ['ArrayBuffer', Symbol.species],
    ['Object.getPrototypeOf(Uint8Array)', Symbol.species],
  ]) {
    rows.push([`${owner}[${text(name)}]`, (page, seen) => wrapAccessor(seen, page.realm(owner), name, text(name))]);
  }
  for (const owner of ['ArrayBuffer', 'Element', 'Uint8Array', 'Object']) {
    rows.push([`${owner}[Symbol.hasInstance]`, (page, seen) => {
      const target = page.realm(owner);
      const original = Function.prototype[Symbol.hasInstance];
      Object.defineProperty(target, Symbol.hasInstance, {
        configurable: true,
        value(value) {
          const result = Reflect.apply(original, this, [value]);
          record(seen, 'hasInstance', [this, value, result]);
          return result;
        },
      });
    }]);
  }
  for (const [owner, name] of [['String.prototype', Symbol.toPrimitive], ['Array.prototype', Symbol.toPrimitive]]) {
    rows.push([`${owner}[${text(name)}]`, (page, seen) => trap(seen, page.realm(owner), name, text(name))]);
  }
  return rows;
}

test('every call posts the same message whatever built-ins the page has replaced, and no hook sees a key', async (t) => {
  const untouched = openPage();
  const answers = await exercise(untouched);
  assert.deepEqual(untouched.posts, EXPECTED_POSTS);
  assert.deepEqual(answers, {
    name: 'kavel', echo: { echoed: true }, chunk: 49155, bytes: { length: 3, sum: 253 },
    refusal: 'Command no_such_command not found', heard: { x: 1 },
  });

  for (const [label, install, posts = EXPECTED_POSTS] of hookTable()) {
    await t.test(label, async () => {
      const page = openPage();
      const seen = [];
      install(page, seen);
      const outcome = await exercise(page);
      assert.deepEqual(page.posts, posts);
      assert.deepEqual(outcome, answers);
      const leaks = seen.filter(({ values }) => values.some((value) => holdsKey(value)));
      assert.deepEqual(leaks.map(({ label: hook }) => hook), []);
    });
  }
});

test('a listener hears only what comes with the event key', async () => {
  const page = openPage();
  const heard = [];
  await page.window.__VENEER__.event.listen('from-native', (event) => heard.push(event.payload));
  const forged = { event: 'from-native', handlers: [1, 2, 3], payload: { forged: true } };
  for (const key of [undefined, '', KEY, EVENT_KEY.toUpperCase(), EVENT_KEY.slice(1)]) page.deliver(key, forged);
  // The dispatcher itself can be neither replaced nor shadowed.
  assert.throws(() => page.realm('"use strict"; window.__veneerDeliver = () => {};'), { name: 'TypeError' });
  assert.throws(() => page.realm('let __veneerDeliver = () => {};'), { name: 'SyntaxError' });
  assert.deepEqual(heard, []);
  page.deliver(EVENT_KEY, { event: 'from-native', handlers: [1, 7], payload: { x: 1 } });
  assert.deepEqual(JSON.parse(JSON.stringify(heard)), [{ x: 1 }]);
});
