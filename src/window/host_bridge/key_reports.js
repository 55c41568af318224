// The WebView2 window sees its keys only through the page: each press that
// may be the window's (with Ctrl, or F5) is reported to the native side
// twice, before the page's own handlers and once the page has left it
// unhandled, and the native side acts on the one report the key's rule
// names. Put into the top frame at document start, after the bridge; the
// WebKitGTK window has its keys from GTK and never gets this script.
(() => {
    'use strict';
    if (window.top !== window || '__tarnixKeyReports' in globalThis) return;
    const webview = globalThis.chrome?.webview;
    if (!webview) return;
    Object.defineProperty(globalThis, '__tarnixKeyReports', {value: true});
    const send = (method, args) => webview.postMessage(JSON.stringify({id: 0, method, args}));
    const may_be_window_key = (event) => event.isTrusted && (event.ctrlKey || event.key === 'F5');
    const report = (event, left_by_page) => send('windowKey', [String(event.key), String(event.code),
        event.ctrlKey, event.shiftKey, event.altKey, event.metaKey, left_by_page]);
    // The character a key gives, as the native rule reads it: its own when
    // it is printable ASCII, else its US-layout key's.
    const latin = (event) => {
        const key = String(event.key);
        if (key.length === 1 && key > ' ' && key < '\x7f') return key.toLowerCase();
        return /^Key[A-Z]$/.test(event.code) ? event.code[3].toLowerCase() : '';
    };
    const left_unhandled = (event) => {
        if (event.defaultPrevented || !may_be_window_key(event)) return;
        // The runtime's own reload key would load the page a second time.
        if (!event.altKey && !event.metaKey && (event.key === 'F5' || (event.ctrlKey && latin(event) === 'r'))) {
            event.preventDefault();
        }
        report(event, true);
    };
    window.addEventListener('keydown', (event) => {
        if (!may_be_window_key(event)) return;
        report(event, false);
        // After every other listener of the page, whenever it was added.
        window.removeEventListener('keydown', left_unhandled);
        window.addEventListener('keydown', left_unhandled);
    }, true);
})();
