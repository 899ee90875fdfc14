// window.__VENEER__: how a page calls the application's commands and hears its
// events. WebKit lets every frame post to the native handler and does not say
// which one did, so every message carries this process's key, which only this
// script (run in the top frame alone) knows; native code drops the rest.
//
// This script runs before the page's own scripts; everything after start-up
// runs beside them, and every built-in may be the page's by then: a prototype
// method, a setter reached by assignment (an index setter for a missing
// element too), a getter reached by reading, an iterator or Symbol hook.
// So the key meets no built-in: it is joined to the finished message, a
// primitive text, in the call of the `post` taken at start-up, and to
// nothing else (no object, array or map holds it before). The long-text
// form's array has no prototype, so neither filling it nor WebKit's reading
// of it can reach a page's accessor; the event key is only ever compared.
// The built-ins that make a message are taken at start-up too, so that what
// is posted does not depend on what the page has replaced; the answer's
// promise is unwrapped with its own `then`, the quickest way, which hands a
// page's replacement that promise and nothing of the key. Strict mode keeps
// `.caller` from climbing out of a page's function into this script.
(() => {
  'use strict';
  if (window.__VENEER__) return;
  const KEY = '@VENEER_IPC_KEY@';
  // What native code hands events with: only a caller that knows it reaches
  // the listeners (see `deliver`).
  const EVENT_KEY = '@VENEER_EVENT_KEY@';

  // Taken now, before the page's own scripts run and could replace them.
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veneer;
  const post = channel ? channel.postMessage.bind(channel) : null;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const { defineProperty, freeze, getOwnPropertyDescriptor, getPrototypeOf, keys, setPrototypeOf } = Object;
  const objectPrototype = Object.prototype;
  const { parse, stringify } = JSON;
  const toText = String;
  const isWellFormed = uncurry(String.prototype.isWellFormed);
  const charsOf = Function.prototype.apply.bind(String.fromCharCode, null);
  const toBase64Text = btoa.bind(window);
  const ArrayBufferType = ArrayBuffer;
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const subarray = uncurry(Uint8Array.prototype.subarray);
  const rejected = Promise.reject.bind(Promise);
  const later = setTimeout.bind(window);
  const mapGet = uncurry(Map.prototype.get);
  const mapSet = uncurry(Map.prototype.set);
  const mapDelete = uncurry(Map.prototype.delete);
  const ElementType = Element;
  const hasAttribute = uncurry(Element.prototype.hasAttribute);

  const handlers = new Map();
  let nextHandler = 1;

  const isBytes = (value) => value instanceof ArrayBufferType || isView(value);

  const toBase64 = (value) => {
    const bytes = value instanceof ArrayBufferType ? new Bytes(value)
      : new Bytes(value.buffer, value.byteOffset, value.byteLength);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += charsOf(subarray(bytes, i, i + 0x8000));
    }
    return toBase64Text(text);
  };

  // WebKit rejects with an Error that carries the command's error text.
  const errorText = (error) => {
    throw typeof error === 'string' ? error : toText(error && error.message !== undefined ? error.message : error);
  };

  // From this length on, a text costs more to put into JSON (escaped, then
  // joined to the rest of the message) than to carry as it is.
  const LONG_TEXT = 0x10000;

  // [slot for the head, key, text, key, text, ...] for an object of texts
  // alone with a long one among them, else null. It is what JSON would carry,
  // and native code builds the same object from it: only own enumerable data
  // properties, read without running a getter, and no toJSON; a text that is
  // not well-formed UTF-16 is JSON's to refuse.
  const textMembers = (args) => {
    if (getPrototypeOf(args) !== objectPrototype || 'toJSON' in args) return null;
    const names = keys(args);
    // Without a prototype: no element is set through a page's setter.
    const parts = setPrototypeOf([null], null);
    let long = false;
    for (let i = 0; i < names.length; i++) {
      const key = names[i];
      const member = getOwnPropertyDescriptor(args, key);
      const text = member && member.value;
      if (typeof text !== 'string' || !isWellFormed(text) || !isWellFormed(key)) return null;
      long = long || text.length >= LONG_TEXT;
      parts[parts.length] = key;
      parts[parts.length] = text;
    }
    return long ? parts : null;
  };

  // The name as a JSON string, worked out once per name. Without a
  // prototype, a name that is not there reads nothing of the page's.
  const quotedNames = { __proto__: null };
  let quotedCount = 0;
  const nameOf = (cmd) => {
    if (typeof cmd !== 'string') return stringify(toText(cmd));
    let name = quotedNames[cmd];
    if (name === undefined) {
      name = stringify(cmd);
      if (quotedCount < 256) {
        quotedNames[cmd] = name;
        quotedCount++;
      }
    }
    return name;
  };

  // The message is the key, "j", "b" or "t", the name as a JSON string, a line
  // feed, then the payload: JSON, base64, or (for "t") nothing, with the texts
  // after it in an array. Everything but the key is made first; the key joins
  // it in the call of `post`.
  const invoke = (cmd, args) => {
    let message;
    let texts = null;
    try {
      const name = nameOf(cmd);
      if (args === undefined) {
        message = 'j' + name + '\n{}';
      } else if (isBytes(args)) {
        message = 'b' + name + '\n' + toBase64(args);
      } else if (typeof args === 'object' && args !== null && (texts = textMembers(args)) !== null) {
        message = 't' + name + '\n';
      } else {
        message = 'j' + name + '\n' + (stringify(args) ?? 'null');
      }
    } catch (error) {
      return rejected(toText(error && error.message || error));
    }
    if (!post) return rejected('the IPC channel is missing');
    if (texts === null) return post(KEY + message).then(undefined, errorText);
    texts[0] = KEY + message;
    return post(texts).then(undefined, errorText);
  };

  // Events: native code calls this in the page's world with the event key
  // and {event, handlers: [ids], payload}. A caller without the key (the page
  // itself, any other script of this document) is ignored, so no script can
  // feed a listener what the shell did not send; frames of other origins
  // cannot reach it at all.
  const deliver = (key, text) => {
    if (key !== EVENT_KEY || typeof text !== 'string') return;
    const message = parse(text);
    const ids = message.handlers;
    for (let i = 0; i < ids.length; i++) {
      const id = ids[i];
      const entry = mapGet(handlers, id);
      if (!entry) continue;
      try {
        entry.handler({ event: message.event, id, payload: message.payload });
      } catch (error) {
        later(() => { throw error; });
      }
    }
  };

  const unlisten = (event, id) => {
    mapDelete(handlers, id);
    return invoke('plugin:event|unlisten', { event, eventId: id });
  };

  const listen = (event, handler) => {
    const id = nextHandler++;
    mapSet(handlers, id, { event, handler });
    return invoke('plugin:event|listen', { event, handler: id }).then(() => () => unlisten(event, id), (error) => {
      mapDelete(handlers, id);
      throw error;
    });
  };

  // Drag regions: a press of the primary button on an element marked
  // data-veneer-drag-region asks to move the window, a double press toggles
  // maximise. Whether either is carried out is the application's access
  // table's to decide; a refusal is no error of the page's.
  const ignore = () => {};
  window.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !(event.target instanceof ElementType)) return;
    if (!hasAttribute(event.target, 'data-veneer-drag-region')) return;
    const cmd = event.detail === 1 ? 'plugin:window|start_dragging'
      : event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : null;
    if (cmd) invoke(cmd).catch(ignore);
  });

  const emit = (event, payload) => invoke('plugin:event|emit', { event, payload });
  const emitTo = (target, event, payload) => invoke('plugin:event|emit_to', { target, event, payload });

  // Neither can be replaced or shadowed: a page's own global `let` of either
  // name is a SyntaxError.
  defineProperty(window, '__veneerDeliver', { value: deliver, writable: false, configurable: false, enumerable: false });
  defineProperty(window, '__VENEER__', {
    value: freeze({
      core: freeze({ invoke }),
      event: freeze({ listen, unlisten, emit, emitTo }),
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
