// The framework's own script world in the top frame. Only this world can see
// the native message handler, so frames and other worlds cannot reach it; the
// page world talks to it through window events that carry text.
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veneer;
  if (!handler) return;
  const reply = (text) => window.dispatchEvent(new CustomEvent('veneer:reply', { detail: text }));

  // "id:json" from the page; the answer goes back as "id:json".
  window.addEventListener('veneer:invoke', (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    const cut = text.indexOf(':');
    if (cut <= 0) return;
    const id = text.slice(0, cut);
    handler.postMessage(text.slice(cut + 1)).then(
      (answer) => reply(id + ':' + answer),
      (error) => reply(id + ':' + JSON.stringify({ ok: false, error: String(error && error.message || error) })));
  });

  // Native code calls this to hand an event to the page.
  globalThis.__veneerDeliver = (text) => window.dispatchEvent(new CustomEvent('veneer:event', { detail: text }));
})();
