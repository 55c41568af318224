// Put into the front-end's top frame at document start by both windows,
// before the front-end opens its socket to the inspector.
(() => {
    'use strict';
    if (window.top !== window || '__tarnixFloodBatching' in globalThis) return;
    Object.defineProperty(globalThis, '__tarnixFloodBatching', {value: true});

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
})();
