// The front-end's host, as its embedder: runs in the front-end's page before
// its own scripts. The front-end makes its stand-in host object and stores it
// in globalThis.InspectorFrontendHost; that store is caught here and the
// methods the native host implements are put on the object, so the front-end
// keeps its own behaviour for every other method. Each call goes to the
// native side as one JSON text {"id":N,"method":"name","args":[...]} (id 0
// when no answer is wanted); the native side answers through
// __tarnixHostBridge.answer(id, value). Events the front-end waits for
// (savedURL, canceledSaveURL, appendedToURL) are sent from those answers.
// Beside it, one concern a file: flood_batching.js (both windows) and
// key_reports.js (the WebView2 window only).
// The page's zoom is the native side's: it tells the bridge every factor it
// shows (__tarnixHostBridge.zoomed), so that zoomFactor() answers at once.
// With WebView2 the bridge asks for the factor as the page starts (the
// runtime keeps the zoom across loads and tells the native side only of
// changes).
(() => {
    'use strict';
    if (window.top !== window || '__tarnixHostBridge' in globalThis) return;
    const handler = globalThis.webkit?.messageHandlers?.tarnix_host;
    const webview = globalThis.chrome?.webview;
    // WebKitGTK hands any frame's messages to the same handler: the host puts
    // a key of its own around this script, and takes only messages that
    // begin with it; no other frame can read it from here.
    // eslint-disable-next-line no-undef
    const key = typeof tarnix_bridge_key === 'string' ? tarnix_bridge_key : '';
    const post = handler ? (text) => handler.postMessage(key + text)
        : webview ? (text) => webview.postMessage(text) : null;
    if (!post) return;

    // Contents longer than this many UTF-16 units travel in pieces, so that no
    // message is large and a file is written as it arrives.
    const piece_units = 1 << 20;
    const copy_units = 1 << 20;
    const url_units = 1 << 14;

    const pending = new Map();
    let next_id = 1;
    let zoom_factor = 1;
    const send = (method, args) => post(JSON.stringify({id: 0, method, args}));
    const ask = (method, args) => new Promise((resolve) => {
        const id = next_id++;
        pending.set(id, resolve);
        post(JSON.stringify({id, method, args}));
    });
    Object.defineProperty(globalThis, '__tarnixHostBridge', {
        value: Object.freeze({
            answer(id, value) {
                const resolve = pending.get(id);
                pending.delete(id);
                if (resolve) resolve(value);
            },
            zoomed(factor) {
                if (typeof factor !== 'number' || !Number.isFinite(factor) || factor <= 0) return;
                zoom_factor = factor;
            },
        }),
    });

    // Lone surrogates have no UTF-8 form: the native side would refuse the text.
    const well_formed = (text) => typeof text.toWellFormed === 'function' ? text.toWellFormed()
        : text.replace(/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, '\ufffd');

    // Writes `text` to the end of the file saved for `url`, in pieces, each
    // sent once the one before is on disk, so that the copies a piece makes
    // on its way (its message, the carrier's) exist for one piece at a time;
    // resolves once the last piece is on disk, or a piece could not be written.
    const write = async (url, text, base64) => {
        text = base64 ? text : well_formed(text);
        let at = 0;
        do {
            let end = Math.min(at + piece_units, text.length);
            const code = text.charCodeAt(end - 1);
            if (end < text.length && code >= 0xd800 && code <= 0xdbff) --end;  // keep a pair together
            if (await ask('write', [url, text.slice(at, end), base64]) !== true) return;
            at = end;
        } while (at < text.length);
    };
    const api = () => globalThis.InspectorFrontendAPI;

    // Calls for one url run one after another, in the order the page made them.
    const queues = new Map();
    const in_order = (url, step) => {
        const run = (queues.get(url) ?? Promise.resolve()).then(step, step);
        queues.set(url, run);
        run.then(() => {
            if (queues.get(url) === run) queues.delete(url);
        });
    };

    const methods = {
        save(url, content, forceSaveAs, isBase64) {
            if (typeof url !== 'string' || url.length > url_units) return;
            const text = content == null ? '' : String(content);
            in_order(url, async () => {
                const path = await ask('save', [url, Boolean(forceSaveAs)]);
                if (typeof path !== 'string') {
                    api()?.canceledSaveURL(url);
                    return;
                }
                if (text.length) await write(url, text, Boolean(isBase64));
                api()?.savedURL(url, path);
            });
        },
        append(url, content) {
            if (typeof url !== 'string' || url.length > url_units) return;
            const text = content == null ? '' : String(content);
            in_order(url, async () => {
                await write(url, text, false);
                api()?.appendedToURL(url);
            });
        },
        close(url) {
            if (typeof url !== 'string' || url.length > url_units) return;
            in_order(url, () => send('close', [url]));
        },
        copyText(text) {
            if (text == null) return;
            text = well_formed(String(text));
            if (text.length <= copy_units) {
                send('copyText', [text]);
                return;
            }
            // Longer text goes in pieces and the host sets the clipboard once
            // the last arrived: the page's own clipboard wants a user gesture,
            // which a long answer from the engine outlasts.
            let at = 0;
            do {
                let end = Math.min(at + copy_units, text.length);
                const code = text.charCodeAt(end - 1);
                if (end < text.length && code >= 0xd800 && code <= 0xdbff) --end;  // keep a pair together
                send('copyTextPiece', [text.slice(at, end), end < text.length]);
                at = end;
            } while (at < text.length);
        },
        openInNewTab(url) {
            if (typeof url === 'string' && url.length <= url_units) send('openInNewTab', [url]);
        },
        zoomFactor: () => zoom_factor,
        zoomIn: () => send('zoomIn', []),
        zoomOut: () => send('zoomOut', []),
        resetZoom: () => send('resetZoom', []),
        loadNetworkResource(url, headers, streamId, callback) {
            if (typeof url !== 'string' || url.length > url_units) {
                callback({statusCode: 400, messageOverride: 'Invalid URL'});
                return;
            }
            ask('loadNetworkResource', [url, String(headers ?? ''), streamId]).then(callback);
        },
    };

    if (!handler) {
        ask('zoomFactor', []).then((factor) => globalThis.__tarnixHostBridge.zoomed(factor));
    }

    // The host's defaults for preferences the page has not stored itself (the
    // page keeps them in its own storage). Loading a source map "through the
    // target" asks the inspector for it; a script engine's inspector has no
    // network agent, and the current front-end, when the target cannot tell
    // it its security settings, then refuses the resource instead of asking
    // the host: so the host loads every resource itself (loadNetworkResource).
    const preference_defaults = {'load-through-target': 'false'};
    const with_defaults = (value) => {
        const own_all = typeof value.getPreferences === 'function' ? value.getPreferences.bind(value) : null;
        const own_one = typeof value.getPreference === 'function' ? value.getPreference.bind(value) : null;
        if (own_all) {
            value.getPreferences = (callback) => own_all((prefs) => callback({...preference_defaults, ...prefs}));
        }
        if (own_one) {
            value.getPreference = (name, callback) => own_one(name, (stored) =>
                callback(stored === undefined && Object.hasOwn(preference_defaults, name) ? preference_defaults[name] : stored));
        }
    };

    let host;
    Object.defineProperty(globalThis, 'InspectorFrontendHost', {
        configurable: true,
        enumerable: true,
        get: () => host,
        set(value) {
            host = value;
            if (value && typeof value === 'object') {
                with_defaults(value);
                Object.assign(value, methods);
            }
        },
    });
})();
