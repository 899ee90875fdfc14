// Launcher guard: when the window lands on the platform launcher's entry page
// of its own host (or on a page that entry page sent it to), send it back to
// the package's start address without leaving a history entry behind. A few
// quick bounces in a row stop it, so a start address that itself ends on the
// launcher leaves the window there instead of looping. Nothing here may throw
// into the page.
(function () {
  'use strict';
  try {
    if (window.__KV_SCOPE_GUARD__) return;
    window.__KV_SCOPE_GUARD__ = true;

    // Sign-in and hand-off addresses carry these; such pages are never bounced.
    const KEEP_PARAMS = ['auth', 'next', 'redirect', 'share', 'kavel_sso', 'signin', 'login', 'ticket'];
    const LAUNCHER_ENTRY_PATHS = ['', '/', '/index.html', '/index.htm', '/home'];
    const BROWSER_PANEL_PATH = '/app/browser';
    const PANEL_PREFIX = '/app/';
    const BOUNCE_KEY = 'kavel.scope.bounce';
    const BOUNCE_LIMIT = 3;
    const BOUNCE_WINDOW_MS = 15000;
    const FALLBACK_PARAM = 'kvb';
    const FALLBACK_LIMIT = 2;
    const FALLBACK_COUNT = /[?&]kvb=([0-9]+)/;

    const isLauncherEntry = function (path) {
      return LAUNCHER_ENTRY_PATHS.indexOf(path) !== -1;
    };

    // "/app/" and the panel's name, up to the next "/" or the end, from the
    // start of a path; '' when the path names no panel. Text operations, not
    // a regular expression: compiling one would pull the engine's regular
    // expression compiler into every document, for one prefix.
    const ownPanelPath = function (path) {
      if (path.slice(0, PANEL_PREFIX.length) !== PANEL_PREFIX) return '';
      const end = path.indexOf('/', PANEL_PREFIX.length);
      const ownPath = end === -1 ? path : path.slice(0, end);
      return ownPath.length > PANEL_PREFIX.length ? ownPath : '';
    };

    const parse = function (address) {
      try {
        return new URL(address);
      } catch (_) {
        return null;
      }
    };

    // Opaque origins all serialise as "null" yet are never the same origin.
    const sameOrigin = function (a, b) {
      return a.origin !== 'null' && a.origin === b.origin;
    };

    const hasKeepParam = function (url) {
      for (const name of url.searchParams.keys()) {
        if (KEEP_PARAMS.indexOf(name) !== -1) return true;
      }
      return false;
    };

    // Where to send the window, or '' to leave the page alone. Pure: panel
    // code may call it through __kvScopeTarget.
    const scopeTarget = function (start, here, ref) {
      try {
        const s = parse(start);
        const h = parse(here);
        if (!s || !h || !sameOrigin(s, h)) return '';
        const ownPath = ownPanelPath(s.pathname);
        if (ownPath === '') return '';
        if (ownPath === BROWSER_PANEL_PATH) return '';
        if (h.pathname === ownPath || h.pathname.slice(0, ownPath.length + 1) === ownPath + '/') return '';
        if (hasKeepParam(h)) return '';
        if (isLauncherEntry(h.pathname)) return s.href;
        const r = ref ? parse(ref) : null;
        if (r && sameOrigin(r, s) && isLauncherEntry(r.pathname)) return s.href;
        return '';
      } catch (_) {
        return '';
      }
    };
    window.__kvScopeTarget = scopeTarget;

    // Bounce count from the window's session storage. Gives false when the
    // storage cannot be used, so the caller falls back to the address.
    const bounceThroughStorage = function (target) {
      let n = 0;
      try {
        const storage = window.sessionStorage;
        const raw = storage.getItem(BOUNCE_KEY);
        if (typeof raw === 'string' && raw !== '') {
          const record = JSON.parse(raw);
          if (record !== null && typeof record === 'object' &&
              typeof record.t === 'number' && typeof record.n === 'number' &&
              Date.now() - record.t < BOUNCE_WINDOW_MS) {
            n = record.n | 0;
          }
        }
        if (n >= BOUNCE_LIMIT) return true;
        storage.setItem(BOUNCE_KEY, JSON.stringify({ n: n + 1, t: Date.now() }));
      } catch (_) {
        return false;
      }
      window.location.replace(target);
      return true;
    };

    const fallbackCount = function (address) {
      const m = FALLBACK_COUNT.exec(address);
      return m ? Number(m[1]) | 0 : 0;
    };

    // Bounce count carried in the address itself. When the launcher dropped
    // the query, the page that sent the window there (a same-origin referrer
    // keeps its query) still holds the count of the last bounce.
    const bounceThroughAddress = function (start, here, ref, target) {
      let seen = fallbackCount(here);
      if (!FALLBACK_COUNT.test(here)) {
        const s = parse(start);
        const r = ref ? parse(ref) : null;
        if (s && r && sameOrigin(r, s)) seen = fallbackCount(ref);
      }
      if (seen >= FALLBACK_LIMIT) return;
      try {
        const url = new URL(target);
        url.searchParams.set(FALLBACK_PARAM, String(seen + 1));
        window.location.replace(url.href);
      } catch (_) {
        // left on the launcher: better than breaking the page
      }
    };

    const readReferrer = function () {
      try {
        const ref = window.document.referrer;
        return typeof ref === 'string' ? ref : '';
      } catch (_) {
        return '';
      }
    };

    if (window.top !== window.self) return;
    const start = window.__KV_PANEL_URL;
    if (typeof start !== 'string' || start === '') return;
    const here = String(window.location.href);
    const ref = readReferrer();
    const target = scopeTarget(start, here, ref);
    if (target === '') return;
    if (!bounceThroughStorage(target)) bounceThroughAddress(start, here, ref, target);
  } catch (_) {
    // the guard never breaks a page
  }
})();
