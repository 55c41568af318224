// The front-end's host, as its embedder: runs in the front-end's page before
// its own scripts. The front-end makes its stand-in host object and stores it
// in globalThis.InspectorFrontendHost; that store is caught here and the
// methods the native host implements are put on the object, so the front-end
// keeps its own behaviour for every other method. Each call goes to the
// native side as one JSON text {"id":N,"method":"name","args":[...]} (id 0
// when no answer is wanted); the native side answers through
// __tarnixHostBridge.answer(id, value). Events the front-end waits for
// (savedURL, canceledSaveURL, appendedToURL) are sent from those answers.
// The page's zoom is the native side's: it tells the bridge every factor it
// shows (__tarnixHostBridge.zoomed), so that zoomFactor() answers at once.
// With WebView2 the bridge asks for the factor as the page starts (the
// runtime keeps the zoom across loads and tells the native side only of
// changes).
//
// WebView2's window sees its keys only through the page: each press that may
// be the window's (with Ctrl, or F5) is reported twice, before the page's own
// handlers and once the page has left it unhandled, and the native side acts
// on the one report the key's rule names. (WebKitGTK's window has its keys
// from GTK: nothing is reported there.)
(() => {
    'use strict';
    if (window.top !== window || '__tarnixHostBridge' in globalThis) return;
    const handler = globalThis.webkit?.messageHandlers?.tarnix_host;
    const webview = globalThis.chrome?.webview;
    const post = handler ? (text) => handler.postMessage(text)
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
            if (text.length > copy_units) return navigator.clipboard?.writeText(text);
            send('copyText', [text]);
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

    // Protocol messages in a flood reach the front-end in batches, as an
    // embedder's do. A page's WebSocket hands it each message as a task of its
    // own, and between those tasks the front-end's timers redraw the Console
    // and filter all its messages again, work that grows with every message
    // held: a flood of 100,000 lines then took many times as long (and as
    // much memory, each redraw building the newest rows) as in Chromium's own
    // DevTools, whose embedder queues the whole backlog before those timers
    // come due. Here a message is handed on at once, unless more than
    // flood_messages arrived within flood_window_ms: then what arrives is
    // held and handed on together flood_hold_ms after the last hand-over. A
    // reply to one of the front-end's commands is not held: it is handed on
    // at once, after every message held before it (pressing Enter in the
    // Console waits for such a reply before the expression is evaluated). A
    // close or an error comes after every message that arrived before it.
    // Only the handler properties (onmessage, onclose, onerror) are the
    // front-end's way: listeners added with addEventListener get the socket's
    // own events.
    const flood_messages = 50;
    const flood_window_ms = 100;
    const flood_hold_ms = 1000;
    // Node sends a console call's stack with every call, and a program that
    // logs in a loop or a request handler sends the same stack each time. The
    // front-end keeps every console message with its stack for as long as the
    // Console keeps the message, and a stack of node's frames costs this
    // engine about as much as the rest of the message. Messages with the
    // same stack share one copy of it, as the front-end only reads it; the
    // table of stacks is bounded and starts again when full; a stack whose
    // text is longer than node's usually are is not shared, so the table
    // holds at most shared_stacks_limit keys of shared_stack_text_limit.
    const console_event = /^\s*\{\s*"method"\s*:\s*"Runtime\.consoleAPICalled"/;
    const shared_stacks = new Map();
    const shared_stacks_limit = 1000;
    const shared_stack_text_limit = 16 * 1024;
    // Found by the message's text from its first "stackTrace": on (cheap to
    // take, and the same for the same stack as node writes it), and used
    // only when it holds the same values.
    const same_value = (a, b) => {
        if (a === b) return true;
        if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return false;
        if (Array.isArray(a) !== Array.isArray(b)) return false;
        let count = 0;
        for (const name in a) {
            if (!Object.hasOwn(b, name) || !same_value(a[name], b[name])) return false;
            ++count;
        }
        for (const name in b) --count;
        return count === 0;
    };
    const with_shared_stack = (event) => {
        const data = event.data;
        if (typeof data !== 'string' || !console_event.test(data)) return event;
        const at = data.indexOf('"stackTrace":');
        if (at < 0 || data.length - at > shared_stack_text_limit) return event;
        let message;
        try {
            message = JSON.parse(data);
        } catch {
            return event;
        }
        const stack = message?.params?.stackTrace;
        if (stack === null || typeof stack !== 'object') return event;
        const key = data.slice(at);
        const known = shared_stacks.get(key);
        let same = false;
        try {
            same = known !== undefined && same_value(known, stack);
        } catch {
            // Nested deeper than the engine's stack: not shared.
        }
        if (same) {
            message.params.stackTrace = known;
        } else {
            if (shared_stacks.size >= shared_stacks_limit) shared_stacks.clear();
            // A copy of the key: the slice would keep the whole message's text
            // (its arguments too) alive for as long as the table keeps it.
            shared_stacks.set(JSON.parse(JSON.stringify(key)), stack);
        }
        // The front-end takes a message already parsed as readily as its text.
        return new MessageEvent('message', {data: message, origin: event.origin, lastEventId: event.lastEventId});
    };

    const NativeWebSocket = globalThis.WebSocket;
    if (typeof NativeWebSocket === 'function') {
        const add_listener = NativeWebSocket.prototype.addEventListener;
        // A reply carries its command's id first (events their method), as
        // the inspector writes them; another order is held like an event.
        const is_reply = (data) => typeof data === 'string' && /^\s*\{\s*"id"\s*:/.test(data);
        const batched = (socket) => {
            const handlers = {message: null, close: null, error: null};
            const held = [];
            let timer = null;
            let window_start = -Infinity;
            let window_count = 0;
            let last_hand_over = -Infinity;
            const call = (type, event) => {
                const handler = handlers[type];
                if (typeof handler !== 'function') return;
                try {
                    handler.call(socket, event);
                } catch (error) {
                    // As the socket's own dispatch: reported, and the next message still comes.
                    globalThis.reportError?.(error);
                }
            };
            // Parsed only as each is handed on: held as text, a flood costs
            // the collector less than as the objects it parses into.
            const hand_over = () => {
                if (timer !== null) clearTimeout(timer);
                timer = null;
                last_hand_over = performance.now();
                for (const event of held.splice(0)) call('message', with_shared_stack(event));
            };
            for (const type of Object.keys(handlers)) {
                Object.defineProperty(socket, `on${type}`, {
                    configurable: true,
                    enumerable: true,
                    get: () => handlers[type],
                    set(value) { handlers[type] = typeof value === 'function' ? value : null; },
                });
            }
            add_listener.call(socket, 'message', (event) => {
                held.push(event);
                if (is_reply(event.data)) {
                    hand_over();
                    return;
                }
                if (timer !== null) return;
                const now = performance.now();
                if (now - window_start > flood_window_ms) {
                    window_start = now;
                    window_count = 0;
                }
                if (++window_count <= flood_messages) {
                    hand_over();
                    return;
                }
                timer = setTimeout(hand_over, Math.max(0, last_hand_over + flood_hold_ms - now));
            });
            for (const type of ['close', 'error']) {
                add_listener.call(socket, type, (event) => {
                    hand_over();
                    call(type, event);
                });
            }
            return socket;
        };
        const BatchedWebSocket = function WebSocket(...args) {
            if (!new.target) return NativeWebSocket(...args);  // throws as the socket's own constructor does
            return batched(new NativeWebSocket(...args));
        };
        Object.setPrototypeOf(BatchedWebSocket, NativeWebSocket);
        BatchedWebSocket.prototype = NativeWebSocket.prototype;
        Object.defineProperty(globalThis, 'WebSocket', {configurable: true, writable: true, value: BatchedWebSocket});
    }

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
