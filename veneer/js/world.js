// The framework's own script world in the top frame: native code hands events
// to the page through it, as window events that carry text, so that no page
// or frame can reach the dispatcher of api.js from outside.
(() => {
  globalThis.__veneerDeliver = (text) => window.dispatchEvent(new CustomEvent('veneer:event', { detail: text }));
})();
