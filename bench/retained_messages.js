// What keeping the same console messages costs each engine: a page parses N
// of node's Runtime.consoleAPICalled messages (the flood's line, with the
// stack node sends for it) and keeps the parsed objects, nothing else of the
// front-end running. Printed: the growth of the window's processes' PSS
// against the same page keeping none, per message, in our window (WebKit,
// the page shown through TARNIX_INSPECTOR_FRONTEND) and in Chromium (the page
// as a headless tab), with each message's own stack and with one stack
// shared by all, as the host bridge shares them.
//   node bench/retained_messages.js <program> [messages] [rounds]   (needs DISPLAY)
// Each engine collects its garbage before the figure is taken: Chromium by
// HeapProfiler.collectGarbage, WebKit through JavaScriptCore's $vm
// (JSC_useDollarVM, a testing option the web process reads); without it the
// line says so.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const peers = require('./peers');
const { sleep, withTimeout, median } = peers;

const program = path.resolve(process.argv[2]);
const count = Number(process.argv[3] || 100000);
const rounds = Number(process.argv[4] || 2);
// How long the page idles before the figure (an engine collects and returns memory in its own time).
const settle = Number(process.env.SETTLE_MS || 10000);

// The flood's message with the stack node 20 sends for its line (the
// console_flood script, read through node's own inspector session), its
// counter in the text and its timestamp moving.
const page = `<!doctype html><meta charset="utf-8"><title>retained</title><script>
const query = new URLSearchParams(location.search);
const count = Number(query.get('n'));
const share = query.get('share') === '1';
const frame = (functionName, scriptId, url, lineNumber, columnNumber) => ({ functionName, scriptId, url, lineNumber, columnNumber });
const stackTrace = { callFrames: [
    frame('line', '87', '[eval]', 4, 28),
    frame('', '87', '[eval]', 5, 63),
    frame('onceWrapper', '23', 'node:events', 638, 25),
    frame('emit', '23', 'node:events', 523, 27),
    frame('addChunk', '103', 'node:internal/streams/readable', 560, 11),
    frame('readableAddChunkPushByteMode', '103', 'node:internal/streams/readable', 511, 2),
    frame('Readable.push', '103', 'node:internal/streams/readable', 391, 4),
    frame('onStreamRead', '117', 'node:internal/stream_base_commons', 190, 22),
] };
const text = (i) => JSON.stringify({ method: 'Runtime.consoleAPICalled', params: {
    type: 'log', args: [{ type: 'string', value: 'request ' + i + ' handled in ' + (i % 97) + ' ms: GET /api/items?page=' + (i % 13) }],
    executionContextId: 1, timestamp: 1765929600000.123 + i, stackTrace } });
globalThis.kept = [];
let first = null;
for (let i = 0; i < count; i++) {
    const message = JSON.parse(text(i));
    if (share) {
        if (first) message.params.stackTrace = first; else first = message.params.stackTrace;
    }
    kept.push(message);
}
globalThis.done = new Promise((resolve) => setTimeout(() => {
    const collected = typeof globalThis.$vm?.gc === 'function';
    if (collected) $vm.gc();
    resolve(collected ? 'collected' : 'not collected');
}, 2000));
// Our window's page says so through the inspector's socket it was given.
const ws = query.get('ws');
if (ws) done.then((how) => {
    const socket = new WebSocket('ws://' + ws);
    socket.onopen = () => socket.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression: 'retained ' + count + ' ' + share + ' ' + how } }));
});
</script>`;

async function ours(server, n, share) {
    const inspector = await peers.startInspector();
    const expression = new RegExp(`^retained ${n} ${share} `);
    let how = null;
    const said = inspector.requests.when((m) => m.method === 'Runtime.evaluate' && expression.test(m.params.expression) && (how = / (\S+ ?\S*)$/.exec(m.params.expression)[1]));
    const url = `http://127.0.0.1:${server.address().port}/retained.html?n=${n}&share=${share ? 1 : 0}&ws={ws}`;
    const window = peers.startOurs(program, [inspector.addr], { TARNIX_INSPECTOR_FRONTEND: url, JSC_useDollarVM: '1' });
    try {
        await withTimeout(said, 180000, 'the page in our window did not finish');
        await sleep(settle);
        return { pss: peers.treePss(window.pid), how };
    } finally {
        window.close();
        inspector.stop();
    }
}

async function chromium(server, n, share) {
    const url = `http://127.0.0.1:${server.address().port}/retained.html?n=${n}&share=${share ? 1 : 0}`;
    const browser = await peers.openChromiumPipe(url, { headless: true });
    try {
        const started = performance.now();
        for (;;) {
            const { result } = await browser.send('Runtime.evaluate', { expression: 'typeof done', returnByValue: true }).catch(() => ({ result: {} }));
            if (result.value === 'object') break;
            if (performance.now() - started > 180000) throw new Error('the page in Chromium did not finish');
            await sleep(200);
        }
        await browser.send('Runtime.evaluate', { expression: 'done', awaitPromise: true });
        await browser.send('HeapProfiler.collectGarbage');
        await sleep(settle);
        return { pss: peers.treePss(browser.pid), how: 'collected' };
    } finally {
        browser.close();
    }
}

(async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-retained-'));
    fs.writeFileSync(path.join(folder, 'retained.html'), page);
    const server = await peers.serveFolder(folder);
    const engines = [['ours (WebKit)', ours], ...(peers.chromium ? [['Chromium', chromium]] : [])];
    const results = {};
    try {
        for (let round = 1; round <= rounds; round++) {
            for (const [name, open] of engines) {
                for (const share of [false, true]) {
                    const none = await open(server, 0, share);
                    const some = await open(server, count, share);
                    const perMessage = (some.pss - none.pss) * 1024 * 1024 / count;
                    const key = `${name}, ${share ? 'one shared stack' : 'own stacks'}`;
                    (results[key] ??= []).push(perMessage);
                    console.log(`round ${round}/${rounds} ${key}: ${none.pss.toFixed(0)} -> ${some.pss.toFixed(0)} MB PSS, ${perMessage.toFixed(0)} bytes a message (garbage ${some.how})`);
                }
            }
        }
    } finally {
        server.close();
        fs.rmSync(folder, { recursive: true, force: true });
    }
    console.log(`\n${count} messages kept, median of ${rounds} rounds (PSS growth of the window's processes per message):`);
    for (const [key, values] of Object.entries(results)) console.log(`${key.padEnd(34)} ${median(values).toFixed(0).padStart(6)} bytes`);
})().catch((error) => {
    console.error(error.stack || String(error));
    process.exit(1);
});
