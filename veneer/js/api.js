// window.__VENEER__: how a page calls the application's commands and hears its
// events. The native channel lives in the framework's own script world; this
// script reaches it through window events.
(() => {
  if (window.__VENEER__) return;
  const pending = new Map();
  const handlers = new Map();
  let nextCall = 1;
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

  const invoke = (cmd, args = {}) => new Promise((resolve, reject) => {
    let message;
    try {
      message = isBytes(args)
        ? JSON.stringify({ cmd: String(cmd), raw: true, payload: toBase64(args) })
        : JSON.stringify({ cmd: String(cmd), raw: false, payload: args === undefined ? {} : args });
    } catch (error) {
      reject(String(error && error.message || error));
      return;
    }
    const id = nextCall++;
    pending.set(id, { resolve, reject });
    window.dispatchEvent(new CustomEvent('veneer:invoke', { detail: id + ':' + message }));
  });

  window.addEventListener('veneer:reply', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const cut = text.indexOf(':');
    const id = Number(text.slice(0, cut));
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    let answer;
    try {
      answer = JSON.parse(text.slice(cut + 1));
    } catch (error) {
      call.reject('invalid answer');
      return;
    }
    if (answer.ok) call.resolve(answer.value);
    else call.reject(String(answer.error));
  });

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
