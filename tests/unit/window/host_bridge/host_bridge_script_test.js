// The host bridge's page script (src/window/host_bridge/host_bridge.js) in a
// page of its own (node's vm): the front-end's stand-in host object stored in
// globalThis.InspectorFrontendHost gets the bridge's methods; each call leaves
// as the JSON messages of the bridge's contract, and the front-end's events
// (savedURL, canceledSaveURL, appendedToURL) follow the native side's answers.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { session } = require('../../../support');

const pageScript = (name) => fs.readFileSync(path.join(__dirname, '..', '..', '..', '..', 'src', 'window', 'host_bridge', name), 'utf8');
const script = pageScript('host_bridge.js');
const floodBatching = pageScript('flood_batching.js');
const keyReports = pageScript('key_reports.js');
const pieceUnits = 1 << 20;  // the contract: no content travels in pieces longer than this

// The window's keydown listeners as the DOM runs them for a key press: the
// capture listeners first, then the page's own handling below the window,
// then the bubbling listeners, each phase's list taken as the phase starts.
function keyWindow(context) {
    const listeners = [];
    const same = (type, fn, capture) => (l) => l.type === type && l.fn === fn && l.capture === capture;
    const captureOf = (options) => options === true || options?.capture === true;
    context.addEventListener = (type, fn, options) => {
        if (!listeners.some(same(type, fn, captureOf(options)))) listeners.push({ type, fn, capture: captureOf(options) });
    };
    context.removeEventListener = (type, fn, options) => {
        const at = listeners.findIndex(same(type, fn, captureOf(options)));
        if (at >= 0) listeners[at].removed = true, listeners.splice(at, 1);
    };
    return (init, pageHandles = () => {}) => {
        const event = {
            isTrusted: true, key: '', code: '', ctrlKey: false, shiftKey: false, altKey: false, metaKey: false, ...init,
            defaultPrevented: false,
            preventDefault() { this.defaultPrevented = true; },
        };
        for (const l of listeners.filter((l) => l.type === 'keydown' && l.capture)) if (!l.removed) l.fn(event);
        pageHandles(event);
        for (const l of listeners.filter((l) => l.type === 'keydown' && !l.capture)) if (!l.removed) l.fn(event);
        return event;
    };
}

// A page with the WebKitGTK carrier (or WebView2's), the script run in it,
// and the front-end's stand-in host stored as the front-end stores it.
function page({ frame = false, carrier = 'webkit', clock = null, key = '' } = {}) {
    const posted = [];
    const raw = [];
    const events = [];
    const clipboard = [];
    const context = vm.createContext({});
    vm.runInContext('globalThis.window = globalThis;', context);
    context.top = frame ? {} : context;
    const press = keyWindow(context);
    const postMessage = (text) => {
        raw.push(text);
        posted.push(JSON.parse(text.slice(key.length)));
    };
    if (carrier === 'webview') context.chrome = { webview: { postMessage } };
    else context.webkit = { messageHandlers: { tarnix_host: { postMessage } } };
    context.navigator = { clipboard: { writeText: (text) => clipboard.push(text) } };
    if (clock) clock.install(context);
    // As the GTK host puts it into the page: its key in a block around the script.
    vm.runInContext(key ? `{ const tarnix_bridge_key = '${key}';\n${script}\n}` : script, context);
    // As each window puts them in: the key reports only where the page is the
    // window's only way to its keys.
    if (carrier === 'webview') vm.runInContext(keyReports, context);
    vm.runInContext(floodBatching, context);
    const stub = {
        save: () => events.push(['stub save']),
        copyText: () => events.push(['stub copyText']),
        zoomFactor: () => 1,
        events: {},
    };
    context.InspectorFrontendAPI = {
        savedURL: (url, fileSystemPath) => events.push(['savedURL', url, fileSystemPath]),
        canceledSaveURL: (url) => events.push(['canceledSaveURL', url]),
        appendedToURL: (url) => events.push(['appendedToURL', url]),
    };
    vm.runInContext('globalThis.InspectorFrontendHost = stub;', Object.assign(context, { stub }));
    const host = context.InspectorFrontendHost;
    const answer = (id, value) => context.__tarnixHostBridge.answer(id, value);
    return { posted, raw, events, clipboard, host, answer, stub, bridge: context.__tarnixHostBridge, press, window: context };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

// The page's clock and timers, moved by the test, and a WebSocket class as the
// page's own behaves: its events go to the listeners added with
// addEventListener and then to the handler property's value (an accessor of
// the prototype, as in the DOM).
function pageClock() {
    let now = 0;
    let nextId = 1;
    const timers = new Map();
    const sockets = [];
    const reported = [];
    class PageWebSocket {
        constructor(url) {
            if (!new.target) throw new TypeError("Failed to construct 'WebSocket': Please use the 'new' operator");
            this.url = url;
            this.listeners = [];
            this.handlers = {};
            sockets.push(this);
        }
        addEventListener(type, fn) { this.listeners.push({ type, fn }); }
        // The socket's own dispatch of one event.
        fire(type, data) {
            const event = { type, data };
            for (const l of this.listeners.filter((l) => l.type === type)) l.fn.call(this, event);
            this.handlers[type]?.call(this, event);
        }
    }
    for (const type of ['message', 'close', 'error', 'open']) {
        Object.defineProperty(PageWebSocket.prototype, `on${type}`, {
            get() { return this.handlers[type] ?? null; },
            set(value) { this.handlers[type] = value; },
        });
    }
    PageWebSocket.OPEN = 1;
    const clock = {
        sockets,
        reported,
        install(context) {
            context.WebSocket = PageWebSocket;
            context.MessageEvent = class MessageEvent {
                constructor(type, init) { Object.assign(this, { type, data: null, origin: '', lastEventId: '' }, init); }
            };
            context.performance = { now: () => now };
            context.setTimeout = (fn, ms = 0) => { const id = nextId++; timers.set(id, { at: now + Math.max(0, ms), fn }); return id; };
            context.clearTimeout = (id) => timers.delete(id);
            context.reportError = (error) => reported.push(error);
        },
        // Moves the clock by `ms`, running each timer as it comes due; the
        // number of timers that ran.
        advance(ms) {
            const end = now + ms;
            let ran = 0;
            for (;;) {
                const due = [...timers].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at || a[0] - b[0])[0];
                if (!due) break;
                timers.delete(due[0]);
                now = due[1].at;
                due[1].fn();
                ran++;
            }
            now = end;
            return ran;
        },
    };
    return clock;
}

// The write messages from `from` on, as the native side takes them: each
// piece must ask for an answer and be the only one waiting for it (the next
// one leaves only once it is answered, true: on disk).
async function drain(s, p, from) {
    const writes = [];
    for (let at = from; at < p.posted.length; ++at) {
        const m = p.posted[at];
        writes.push(m);
        s.check(m.id > 0, `piece ${writes.length} asks for no answer`);
        s.check(p.posted.length === at + 1, `piece ${writes.length + 1} left before piece ${writes.length} was written`);
        if (p.events.length) s.fail(`an event before piece ${writes.length} was written: ${JSON.stringify(p.events)}`);
        p.answer(m.id, true);
        await settle();
    }
    return writes;
}

session('host bridge script', async (s) => {
    await s.case('a save: the dialog first, then the content in pieces of whole characters, then savedURL', async () => {
        const p = page();
        // A surrogate pair across the first piece's end, and more than two pieces in all.
        const content = `${'a'.repeat(pieceUnits - 1)}\u{1F600}${'b'.repeat(pieceUnits)}end`;
        p.host.save('console-1.log', content, true, false);
        await settle();
        s.expect(JSON.stringify(p.posted.map((m) => [m.method, m.args])), JSON.stringify([['save', ['console-1.log', true]]]), 'first message');
        s.check(p.posted[0].id > 0, 'save asks without an id to answer');
        s.check(!p.events.length, 'an event before the dialog was answered');
        p.answer(p.posted[0].id, '/home/user/Downloads/console-1.log');
        await settle();
        const writes = await drain(s, p, 1);
        s.check(writes.length === 3, `${writes.length} write messages for 2^21 + 4 UTF-16 units`);
        s.check(writes.every((m) => m.method === 'write' && m.args[0] === 'console-1.log' && m.args[2] === false), 'not all writes of console-1.log as text');
        s.check(writes.every((m) => m.args[1].length <= pieceUnits), 'a piece longer than 2^20 UTF-16 units');
        s.check(writes.every((m) => !/[\ud800-\udbff]$/.test(m.args[1])), 'a piece ends inside a surrogate pair');
        s.check(writes.map((m) => m.args[1]).join('') === content, 'the pieces do not make up the content');
        s.expect(JSON.stringify(p.events), JSON.stringify([['savedURL', 'console-1.log', '/home/user/Downloads/console-1.log']]), 'events');
    });

    await s.case('a cancelled save: canceledSaveURL, nothing written', async () => {
        const p = page();
        p.host.save('Heap-1.heapsnapshot', 'content', true, false);
        await settle();
        p.answer(p.posted[0].id, null);
        await settle();
        s.expect(p.posted.length, 1, 'messages');
        s.expect(JSON.stringify(p.events), JSON.stringify([['canceledSaveURL', 'Heap-1.heapsnapshot']]), 'events');
    });

    await s.case('appends to one file go one after another, each acknowledged once on disk', async () => {
        const p = page();
        p.host.save('a.log', '', true, false);
        await settle();
        p.answer(p.posted[0].id, '/tmp/a.log');
        await settle();
        p.host.append('a.log', 'one');
        p.host.append('a.log', 'two');
        p.host.close('a.log');
        await settle();
        s.expect(JSON.stringify(p.posted.slice(1).map((m) => m.args[1])), JSON.stringify(['one']), 'pieces sent before the first was acknowledged');
        p.answer(p.posted[1].id, true);
        await settle();
        s.expect(JSON.stringify(p.posted.slice(2).map((m) => [m.method, m.args[1]])), JSON.stringify([['write', 'two']]), 'then');
        p.answer(p.posted[2].id, true);
        await settle();
        s.expect(JSON.stringify(p.posted.slice(3).map((m) => [m.method, m.args])), JSON.stringify([['close', ['a.log']]]), 'last');
        s.expect(JSON.stringify(p.events), JSON.stringify([['savedURL', 'a.log', '/tmp/a.log'], ['appendedToURL', 'a.log'], ['appendedToURL', 'a.log']]), 'events');
    });

    await s.case('a piece that could not be written ends the content there', async () => {
        const p = page();
        p.host.save('big.log', 'x'.repeat(3 * pieceUnits), true, false);
        await settle();
        p.answer(p.posted[0].id, '/tmp/big.log');
        await settle();
        p.answer(p.posted[1].id, false);
        await settle();
        s.expect(p.posted.length, 2, 'messages after the first piece failed');
        s.expect(JSON.stringify(p.events), JSON.stringify([['savedURL', 'big.log', '/tmp/big.log']]), 'events');
    });

    await s.case('base64 content is cut into whole groups of four', async () => {
        const p = page();
        const content = 'QUJD'.repeat(pieceUnits / 4 + 2);
        p.host.save('image.png', content, true, true);
        await settle();
        p.answer(p.posted[0].id, '/tmp/image.png');
        await settle();
        const writes = await drain(s, p, 1);
        s.check(writes.length === 2 && writes.every((m) => m.args[2] === true && m.args[1].length % 4 === 0), 'pieces not sent as whole base64 groups');
        s.check(writes.map((m) => m.args[1]).join('') === content, 'the pieces do not make up the content');
    });

    await s.case('copyText: the text as one message, lone surrogates replaced; longer text in pieces to the host', async () => {
        const p = page();
        p.host.copyText('{"a": "\ud800"}');
        p.host.copyText(null);
        s.expect(JSON.stringify(p.posted), JSON.stringify([{ id: 0, method: 'copyText', args: ['{"a": "\ufffd"}'] }]), 'messages');
        // A pair that would be cut at a piece's end stays whole in the next piece.
        const long = 'x'.repeat(pieceUnits - 1) + '\ud83d\ude00' + 'y'.repeat(pieceUnits);
        p.host.copyText(long);
        const pieces = p.posted.slice(1);
        s.expect(JSON.stringify(pieces.map((m) => [m.method, m.args[0].length, m.args[1]])),
            JSON.stringify([['copyTextPiece', pieceUnits - 1, true], ['copyTextPiece', pieceUnits, true], ['copyTextPiece', 2, false]]),
            'pieces of the long copy');
        s.check(pieces.map((m) => m.args[0]).join('') === long, 'the pieces do not join into the text');
        s.expect(p.clipboard.length, 0, 'the page\'s own clipboard was asked, which needs a user gesture');
    });

    await s.case("the host's key begins every message and stays out of the page's globals", async () => {
        const key = '0123456789abcdef0123456789abcdef';
        const p = page({ key });
        p.host.copyText('a');
        p.host.openInNewTab('https://example.com/');
        s.expect(p.raw.length, 2, 'messages');
        s.check(p.raw.every((text) => text.startsWith(key + '{')), () => `messages without the key: ${p.raw.join(' | ')}`);
        s.expect(vm.runInContext('typeof tarnix_bridge_key', p.window), 'undefined', 'the key as seen by the page');
        const w = page({ carrier: 'webview' });
        w.host.copyText('a');
        s.check(w.raw[0].startsWith('{'), 'WebView2 messages carry no key');
    });

    await s.case('links and network resources', async () => {
        const p = page();
        p.host.openInNewTab('https://goo.gle/devtools-workspace');
        let outcome = null;
        p.host.loadNetworkResource('file:///tmp/app.js.map', '', 7, (result) => { outcome = result; });
        s.expect(JSON.stringify(p.posted.map((m) => [m.method, m.args])), JSON.stringify([
            ['openInNewTab', ['https://goo.gle/devtools-workspace']], ['loadNetworkResource', ['file:///tmp/app.js.map', '', 7]]]), 'messages');
        s.check(p.posted[0].id === 0 && p.posted[1].id > 0, 'ids');
        p.answer(p.posted[1].id, { statusCode: 200 });
        await settle();
        s.expect(JSON.stringify(outcome), JSON.stringify({ statusCode: 200 }), 'the callback\'s outcome');
    });

    await s.case('zoom: the factor the native side told, at once; zoomIn, zoomOut and resetZoom as messages', async () => {
        const p = page();
        s.expect(p.host.zoomFactor(), 1, 'zoomFactor before the native side told one');
        const told = [
            // what the native side tells | zoomFactor() after it
            [1.25, 1.25],
            [1 / 3, 1 / 3],
            [NaN, 1 / 3],
            [0, 1 / 3],
            [-2, 1 / 3],
            ['2', 1 / 3],
            [Infinity, 1 / 3],
            [5, 5],
        ];
        for (const [factor, expected] of told) {
            p.bridge.zoomed(factor);
            s.expect(p.host.zoomFactor(), expected, `zoomFactor after being told ${String(factor)}`);
        }
        p.host.zoomIn();
        p.host.zoomOut();
        p.host.resetZoom();
        s.expect(JSON.stringify(p.posted), JSON.stringify([
            { id: 0, method: 'zoomIn', args: [] }, { id: 0, method: 'zoomOut', args: [] }, { id: 0, method: 'resetZoom', args: [] }]), 'messages');
        s.expect(p.host.zoomFactor(), 5, 'zoomFactor after the calls, before the native side told a new one');
    });

    await s.case('WebView2: the page asks for its zoom as it starts and answers zoomFactor() with it', async () => {
        const p = page({ carrier: 'webview' });
        s.expect(JSON.stringify(p.posted.map((m) => [m.method, m.args])), JSON.stringify([['zoomFactor', []]]), 'messages at the start');
        s.check(p.posted[0].id > 0, 'the zoom factor asked without an id to answer');
        p.answer(p.posted[0].id, 1.25);
        await settle();
        s.expect(p.host.zoomFactor(), 1.25, 'zoomFactor after the answer');
        p.bridge.zoomed(1.5);
        s.expect(p.host.zoomFactor(), 1.5, 'zoomFactor after a change');
        const g = page();
        s.expect(g.posted.length, 0, 'messages at the start with the WebKitGTK carrier');
    });

    await s.case('WebView2: key presses reported before the page and once it left them; reload keys kept from the runtime', async () => {
        const report = (key, code, mods, left) => ['windowKey', [key, code, ...mods, left]];
        const none = [false, false, false, false];
        const ctrl = [true, false, false, false];
        const byPage = (event) => event.preventDefault();
        const rows = [
            // what | the press | the page's own handling | reports | default prevented
            ['Ctrl+= the page leaves', { key: '=', code: 'Equal', ctrlKey: true }, undefined,
                [report('=', 'Equal', ctrl, false), report('=', 'Equal', ctrl, true)], false],
            ['F5 the page leaves', { key: 'F5', code: 'F5' }, undefined,
                [report('F5', 'F5', none, false), report('F5', 'F5', none, true)], true],
            ['F5 the page takes (the VS Code key set)', { key: 'F5', code: 'F5' }, byPage,
                [report('F5', 'F5', none, false)], true],
            ['Ctrl+R on a Cyrillic layout', { key: '\u043a', code: 'KeyR', ctrlKey: true }, undefined,
                [report('\u043a', 'KeyR', ctrl, false), report('\u043a', 'KeyR', ctrl, true)], true],
            ['Ctrl+P on a Dvorak layout (R key): the runtime keeps it', { key: 'p', code: 'KeyR', ctrlKey: true }, undefined,
                [report('p', 'KeyR', ctrl, false), report('p', 'KeyR', ctrl, true)], false],
            ['Ctrl+C the page leaves: copying stays', { key: 'c', code: 'KeyC', ctrlKey: true }, undefined,
                [report('c', 'KeyC', ctrl, false), report('c', 'KeyC', ctrl, true)], false],
            ['Alt+F5', { key: 'F5', code: 'F5', altKey: true }, undefined,
                [report('F5', 'F5', [false, false, true, false], false), report('F5', 'F5', [false, false, true, false], true)], false],
            ['a typed letter', { key: 'a', code: 'KeyA' }, undefined, [], false],
            ['Ctrl+W raised by a script', { key: 'w', code: 'KeyW', ctrlKey: true, isTrusted: false }, undefined, [], false],
        ];
        for (const [what, init, pageHandles, reports, prevented] of rows) {
            const p = page({ carrier: 'webview' });
            p.posted.length = 0;
            const event = p.press(init, pageHandles);
            s.expect(JSON.stringify(p.posted.map((m) => [m.method, m.args])), JSON.stringify(reports), `${what}: reports`);
            s.check(p.posted.every((m) => m.id === 0), `${what}: a report asks for an answer`);
            s.expect(event.defaultPrevented, prevented, `${what}: default prevented`);
        }
    });

    await s.case('WebView2: a press the page takes in a window listener of its own is not reported as left', async () => {
        const p = page({ carrier: 'webview' });
        // Added after the bridge's: the page's handler still runs before the bridge's second look.
        p.window.addEventListener('keydown', (event) => { if (event.ctrlKey && event.key === 'w') event.preventDefault(); });
        p.posted.length = 0;
        p.press({ key: 'w', code: 'KeyW', ctrlKey: true });
        s.expect(JSON.stringify(p.posted.map((m) => m.args[6])), JSON.stringify([false]), 'reports (left by the page?)');
    });

    await s.case('WebKitGTK: keys are GTK\'s, nothing is reported', async () => {
        const p = page();
        for (const init of [{ key: 'F5', code: 'F5' }, { key: 'w', code: 'KeyW', ctrlKey: true }, { key: '=', code: 'Equal', ctrlKey: true }]) {
            const event = p.press(init);
            s.check(!event.defaultPrevented, `${init.key} prevented`);
        }
        s.expect(p.posted.length, 0, 'messages');
    });

    // The page's own connection to the inspector (the front-end sets the
    // handler properties of the WebSocket it makes): what a flood of protocol
    // messages does to it.
    const socketPage = () => {
        const clock = pageClock();
        const p = page({ clock });
        const socket = vm.runInContext("new WebSocket('ws://127.0.0.1:9229/x')", p.window);
        const seen = [];
        socket.onmessage = (event) => seen.push(event.data);
        socket.onclose = () => seen.push('close');
        socket.onerror = () => seen.push('error');
        return { clock, socket, native: clock.sockets[0], seen };
    };
    const numbered = (from, to) => Array.from({ length: to - from }, (_, i) => `m${from + i}`);

    await s.case('a WebSocket\'s lone messages reach the front-end at once; a flood\'s in order, together, within a second', async () => {
        const { clock, native, seen } = socketPage();
        native.fire('message', 'm0');
        s.expect(JSON.stringify(seen), JSON.stringify(['m0']), 'a lone message, before any timer');
        clock.advance(5000);
        native.fire('message', 'm1');
        s.expect(JSON.stringify(seen), JSON.stringify(['m0', 'm1']), 'a message seconds later');
        clock.advance(5000);
        // 10,000 messages queued at once, as a flood leaves them for the page.
        for (const m of numbered(2, 10002)) native.fire('message', m);
        s.check(seen.length < 10002, 'every message of the flood was handed on as it came');
        s.expect(JSON.stringify(seen), JSON.stringify(numbered(0, seen.length)), 'the first messages of the flood, in order');
        const handing = seen.length;
        s.check(clock.advance(1000) === 1 && seen.length === 10002, `after a second: ${seen.length} of 10002 messages, not all handed on by one timer`);
        s.expect(JSON.stringify(seen.slice(handing)), JSON.stringify(numbered(handing, 10002)), 'the held messages, in order');
        clock.advance(5000);
        native.fire('message', 'm10002');
        s.expect(seen[seen.length - 1], 'm10002', 'a lone message after the flood, at once');
    });

    await s.case('a reply to the front-end during a flood comes at once, after every message held before it', async () => {
        const { clock, native, seen } = socketPage();
        const events = numbered(0, 500).map((m) => `{"method":"Runtime.consoleAPICalled","params":{"m":"${m}"}}`);
        for (const e of events) native.fire('message', e);
        s.check(seen.length < events.length, 'every message of the flood was handed on as it came');
        const reply = '{"id":12,"result":{"result":{"type":"number","value":42}}}';
        native.fire('message', reply);
        s.expect(JSON.stringify(seen), JSON.stringify([...events, reply]), 'before any timer');
        const later = '{"method":"Runtime.consoleAPICalled","params":{"m":"after"}}';
        native.fire('message', later);
        clock.advance(1000);
        s.expect(seen[seen.length - 1], later, 'an event after the reply, within a second');
    });

    await s.case('a close or an error comes after every message held before it', async () => {
        for (const type of ['close', 'error']) {
            const { native, seen } = socketPage();
            for (const m of numbered(0, 500)) native.fire('message', m);
            native.fire(type);
            s.expect(JSON.stringify(seen), JSON.stringify([...numbered(0, 500), type]), `messages, then the ${type}`);
        }
    });

    await s.case('console messages with the same stack share one copy of it; the front-end gets what node sent', async () => {
        const { clock, native, seen } = socketPage();
        const frame = (functionName, lineNumber) =>
            ({ functionName, scriptId: '63', url: 'node:internal/streams/readable', lineNumber, columnNumber: 11 });
        const logged = (text, callFrames, extra = '') => JSON.stringify({
            method: 'Runtime.consoleAPICalled',
            params: { type: 'log', args: [{ type: 'string', value: text }], executionContextId: 1, timestamp: 1.5,
                stackTrace: { callFrames, ...(extra ? { parent: { description: extra, callFrames: [frame('later', 9)] } } : {}) } },
        });
        const loop = [frame('line', 49), frame('', 50), frame('addChunk', 561)];
        const sent = [
            logged('one', loop),
            logged('two', loop.map((f) => ({ ...f }))),
            logged('three', [frame('line', 49)]),
            logged('four', loop, 'setTimeout'),
            logged('five', loop),
            '{"method":"Runtime.consoleAPICalled","params":{"stackTrace":{',
            '{"method":"Runtime.executionContextCreated","params":{"context":{"id":1}}}',
            logged('six', loop, 'setTimeout'),
            // The same text after the first "stackTrace": but different stacks
            // (a key may be written with escapes).
            '{"method":"Runtime.consoleAPICalled","params":{"stack\\u0054race":{"callFrames":[]},"x":{"stackTrace":{}}}}',
            '{"method":"Runtime.consoleAPICalled","params":{"stack\\u0054race":{"callFrames":[{"lineNumber":1}]},"x":{"stackTrace":{}}}}',
        ];
        for (const m of sent) native.fire('message', m);
        clock.advance(1000);
        s.expect(seen.length, sent.length, 'messages');
        seen.forEach((data, i) => {
            const parsed = (() => { try { return JSON.parse(sent[i]); } catch { return sent[i]; } })();
            s.expect(JSON.stringify(data), JSON.stringify(i === 5 || i === 6 ? sent[i] : parsed), `message ${i}`);
        });
        const stack = (i) => seen[i].params.stackTrace;
        s.check(stack(0) === stack(1) && stack(0) === stack(4), 'the same stack was not shared');
        s.check(stack(3) === stack(7), 'the same stack with an async parent was not shared');
        s.check(stack(2) !== stack(0) && stack(3) !== stack(0), 'different stacks were shared');
        s.expect(stack(9).callFrames.length, 1, 'the stack of a message whose text after its first "stackTrace": is another\'s');
        // A stack far longer than node's: handed on as sent, and not kept.
        const deep = Array.from({ length: 400 }, (_, i) => frame(`f${i}`, i));
        native.fire('message', logged('deep 1', deep));
        native.fire('message', logged('deep 2', deep));
        clock.advance(1000);
        const [deep1, deep2] = seen.slice(-2).map((data) => (typeof data === 'string' ? JSON.parse(data) : data));
        s.expect(JSON.stringify(deep2), JSON.stringify(JSON.parse(logged('deep 2', deep))), 'a long stack');
        s.check(deep1.params.stackTrace !== deep2.params.stackTrace, 'a stack longer than the table takes was kept');
        // Far more distinct stacks than the table keeps, then the first again.
        for (let i = 0; i < 3000; i++) native.fire('message', logged(`n${i}`, [frame('f', i)]));
        native.fire('message', logged('last', [frame('f', 0)]));
        clock.advance(1000);
        s.expect(JSON.stringify(seen[seen.length - 1]), JSON.stringify(JSON.parse(logged('last', [frame('f', 0)]))), 'after the table started again');
    });

    await s.case('a handler that throws is reported, and the messages after it still come', async () => {
        const { clock, socket, native } = socketPage();
        const seen = [];
        socket.onmessage = (event) => {
            seen.push(event.data);
            if (event.data === 'm7' || event.data === 'm300') throw new Error(`bad ${event.data}`);
        };
        for (const m of numbered(0, 1000)) native.fire('message', m);
        clock.advance(1000);
        s.expect(JSON.stringify(seen), JSON.stringify(numbered(0, 1000)), 'messages');
        s.expect(JSON.stringify(clock.reported.map((e) => e.message)), JSON.stringify(['bad m7', 'bad m300']), 'reported errors');
    });

    await s.case('the WebSocket class is still the page\'s own to the front-end', async () => {
        const { clock, socket, native } = socketPage();
        const w = vm.runInContext('WebSocket', page({ clock }).window);
        s.check(socket instanceof w && socket === native, 'the socket is not the page\'s own object');
        s.expect(w.OPEN, 1, 'WebSocket.OPEN');
        let thrown = null;
        try { vm.runInContext("WebSocket('ws://127.0.0.1:9229/x')", page({ clock }).window); } catch (error) { thrown = error; }
        s.check(thrown && thrown.name === 'TypeError', 'a call without new did not throw a TypeError');
        const listened = [];
        native.addEventListener('message', (event) => listened.push(event.data));
        for (const m of numbered(0, 200)) native.fire('message', m);
        s.expect(listened.length, 200, 'messages to a listener of the page\'s own');
        s.expect(socket.onmessage === null, false, 'the handler reads back');
        socket.onmessage = null;
        clock.advance(1000);
    });

    await s.case('the host object keeps its other methods; a frame gets no bridge', async () => {
        const p = page();
        s.check(p.host === p.stub, 'the front-end\'s own object was replaced');
        s.check(p.host.events === p.stub.events, 'the front-end\'s own members were lost');
        const f = page({ frame: true });
        f.host.copyText('x');
        s.expect(JSON.stringify(f.events), JSON.stringify([['stub copyText']]), 'a frame\'s copyText');
        s.expect(f.posted.length, 0, 'messages from a frame');
    });
});
