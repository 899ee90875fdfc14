// window.__VENEER__: how a page calls the application's commands and hears its
// events. WebKit lets every frame post to the native handler and does not say
// which one did, so every message carries this process's key, which only this
// script (run in the top frame alone) knows; native code drops the rest.
(() => {
  if (window.__VENEER__) return;
  const KEY = '@VENEER_IPC_KEY@';
  // Taken now, before the page's own scripts run and could replace it.
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veneer;
  const post = channel ? channel.postMessage.bind(channel) : null;
  const handlers = new Map();
  let nextHandler = 1;

  const isBytes = (value) => value instanceof ArrayBuffer || ArrayBuffer.isView(value);

  const toBase64 = (value) => {
    const bytes = value instanceof ArrayBuffer ? new Uint8Array(value)
      : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  };

  // WebKit rejects with an Error that carries the command's error text.
  const errorText = (error) => {
    throw typeof error === 'string' ? error : String(error && error.message !== undefined ? error.message : error);
  };

  // From this length on, a text costs more to put into JSON (escaped, then
  // joined to the rest of the message) than to carry as it is.
  const LONG_TEXT = 0x10000;

  // [head, key, text, key, text, ...] for an object of texts alone with a
  // long one among them, else null. It is what JSON would carry, and native
  // code builds the same object from it: only own enumerable data properties,
  // read without running a getter, and no toJSON; a text that is not
  // well-formed UTF-16 is JSON's to refuse.
  const textMembers = (args, head) => {
    if (Object.getPrototypeOf(args) !== Object.prototype || 'toJSON' in args) return null;
    const parts = [head];
    let long = false;
    for (const key of Object.keys(args)) {
      const member = Object.getOwnPropertyDescriptor(args, key);
      const text = member && member.value;
      if (typeof text !== 'string' || !text.isWellFormed() || !key.isWellFormed()) return null;
      long = long || text.length >= LONG_TEXT;
      parts.push(key, text);
    }
    return long ? parts : null;
  };

  // What every message of a command starts with, worked out once per name;
  // a call without arguments sends the same text each time.
  const heads = new Map();
  const headsOf = (cmd) => {
    let known = heads.get(cmd);
    if (known === undefined) {
      const name = JSON.stringify(String(cmd));
      known = { name, json: KEY + 'j' + name + '\n' };
      known.empty = known.json + '{}';
      if (typeof cmd === 'string' && heads.size < 256) heads.set(cmd, known);
    }
    return known;
  };

  // The message is the key, "j", "b" or "t", the name as a JSON string, a line
  // feed, then the payload: JSON, base64, or (for "t") nothing, with the texts
  // after it in an array.
  const invoke = (cmd, args) => {
    let message;
    try {
      const known = headsOf(cmd);
      if (args === undefined) {
        message = known.empty;
      } else if (isBytes(args)) {
        message = KEY + 'b' + known.name + '\n' + toBase64(args);
      } else {
        message = (typeof args === 'object' && args !== null && textMembers(args, KEY + 't' + known.name + '\n')) ||
          known.json + (JSON.stringify(args) ?? 'null');
      }
    } catch (error) {
      return Promise.reject(String(error && error.message || error));
    }
    if (!post) return Promise.reject('the IPC channel is missing');
    return post(message).then(undefined, errorText);
  };

  // Events: {event, handlers: [ids], payload}.
  window.addEventListener('veneer:event', (event) => {
    if (typeof event.detail !== 'string') return;
    let message;
    try {
      message = JSON.parse(event.detail);
    } catch (error) {
      return;
    }
    for (const id of message.handlers || []) {
      const entry = handlers.get(id);
      if (!entry) continue;
      try {
        entry.handler({ event: message.event, id, payload: message.payload });
      } catch (error) {
        setTimeout(() => { throw error; });
      }
    }
  });

  const unlisten = (event, id) => {
    handlers.delete(id);
    return invoke('plugin:event|unlisten', { event, eventId: id });
  };

  const listen = async (event, handler) => {
    const id = nextHandler++;
    handlers.set(id, { event, handler });
    try {
      await invoke('plugin:event|listen', { event, handler: id });
    } catch (error) {
      handlers.delete(id);
      throw error;
    }
    return () => unlisten(event, id);
  };

  // Drag regions: a press of the primary button on an element marked
  // data-veneer-drag-region asks to move the window, a double press toggles
  // maximise. Whether either is carried out is the application's access
  // table's to decide; a refusal is no error of the page's.
  window.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    if (!event.target.hasAttribute('data-veneer-drag-region')) return;
    const cmd = { 1: 'plugin:window|start_dragging', 2: 'plugin:window|internal_toggle_maximize' }[event.detail];
    if (cmd) invoke(cmd).catch(() => {});
  });

  const emit = (event, payload) => invoke('plugin:event|emit', { event, payload });
  const emitTo = (target, event, payload) => invoke('plugin:event|emit_to', { target, event, payload });

  Object.defineProperty(window, '__VENEER__', {
    value: Object.freeze({
      core: Object.freeze({ invoke }),
      event: Object.freeze({ listen, unlisten, emit, emitTo }),
    }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
