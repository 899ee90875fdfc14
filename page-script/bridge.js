// Desktop bridge: answers the panel's "kavel.tts." messages with the shell's
// speech commands, so the panel speaks through the desktop without changes of
// its own. When the shell cannot speak, the bridge stays silent and the panel
// keeps its own speech fallback. Nothing here may throw into the page.
(function () {
  'use strict';
  try {
    if (window.__KAVEL_DESKTOP_BRIDGE_INSTALLED__) return;
    window.__KAVEL_DESKTOP_BRIDGE_INSTALLED__ = true;
    window.__KAVEL_DESKTOP__ = true;

    // Substituted at build time with the platform's domain of the build variant.
    const PLATFORM_DOMAIN = '@KAVEL_PLATFORM_DOMAIN@';
    const MAX_TEXT = 400;
    const TYPE_PREFIX = 'kavel.tts.';

    let nativeTtsProbed = false;
    let nativeTtsAvailable = false;

    // The framework's API object may be published after this script runs, so
    // it is looked up at every call. Null means "no channel to the shell".
    const invoke = function (cmd, args) {
      try {
        const api = window.__VENEER__;
        const core = api && api.core;
        if (!core || typeof core.invoke !== 'function') return null;
        return core.invoke(cmd, args);
      } catch (_) {
        return null;
      }
    };

    // For calls whose answer nobody reads: keeps a rejection from surfacing
    // in the page as an unhandled one.
    const ignoreAnswer = function (pending) {
      try {
        if (pending && typeof pending.then === 'function') pending.then(undefined, function () {});
      } catch (_) {
        // nothing to report
      }
    };

    // Asked once per document; while the first answer is pending, further
    // asks see false.
    const probeNativeTts = function () {
      if (nativeTtsProbed) return Promise.resolve(nativeTtsAvailable);
      nativeTtsProbed = true;
      const pending = invoke('tts_available', {});
      const unavailable = function () {
        nativeTtsAvailable = false;
        return false;
      };
      let then;
      try {
        then = pending === null || pending === undefined ? undefined : pending.then;
      } catch (_) {
        then = undefined;
      }
      if (typeof then !== 'function') return Promise.resolve(unavailable());
      return new Promise(function (resolve) {
        try {
          then.call(pending, function (answer) {
            nativeTtsAvailable = !!answer;
            resolve(nativeTtsAvailable);
          }, function () {
            resolve(unavailable());
          });
        } catch (_) {
          resolve(unavailable());
        }
      });
    };

    const isTrustedOrigin = function (origin) {
      if (origin === window.origin) return true;
      let host;
      try {
        host = new URL(origin).hostname;
      } catch (_) {
        return false;
      }
      const suffix = '.' + PLATFORM_DOMAIN;
      return host === PLATFORM_DOMAIN ||
        host.slice(-suffix.length) === suffix ||
        host === 'localhost' ||
        host === '127.0.0.1';
    };

    const speak = function (d) {
      const rawText = d.text;
      const text = typeof rawText === 'string' ? rawText.slice(0, MAX_TEXT).trim() : '';
      if (text === '') return;
      const rawLang = d.lang;
      const lang = typeof rawLang === 'string' ? rawLang : 'fa-IR';
      const rawRate = d.rate;
      const rate = typeof rawRate === 'number' && rawRate > 0 && rawRate <= 2 ? rawRate : 1.0;
      probeNativeTts().then(function (available) {
        if (available) ignoreAnswer(invoke('tts_speak', { text: text, lang: lang, rate: rate }));
      });
    };

    const answerPing = function (ev) {
      const origin = ev.origin;
      const target = ev.source || window;
      probeNativeTts().then(function (available) {
        if (!available) return;
        try {
          target.postMessage({ type: 'kavel.tts.pong' }, origin === 'null' ? '*' : origin);
        } catch (_) {
          // the asking window is gone or refuses; the panel falls back by itself
        }
      });
    };

    window.addEventListener('message', function (ev) {
      try {
        const d = ev.data;
        if (!d) return;
        const type = d.type;
        if (typeof type !== 'string' || type.slice(0, TYPE_PREFIX.length) !== TYPE_PREFIX) return;
        if (!isTrustedOrigin(ev.origin)) return;
        if (type === 'kavel.tts.speak') {
          speak(d);
        } else if (type === 'kavel.tts.stop') {
          if (nativeTtsAvailable === true) ignoreAnswer(invoke('tts_stop', {}));
        } else if (type === 'kavel.tts.ping') {
          answerPing(ev);
        }
      } catch (_) {
        // a message the bridge cannot read is not the bridge's
      }
    });
  } catch (_) {
    // the page must load even when the bridge cannot install
  }
})();
