// The worker row (bench/worker_row.js) in our window: a real node that
// announces worker threads (bench/worker_node's node 24, started with
// --experimental-worker-inspection), the spy between it and the window, keys
// and clicks through xdotool, the page read through the page probe. Prints
// one PASS/FAIL line a row, how the front-end looked for workers, and a
// screenshot of the X screen for each failed row.
//   bench/worker_window [program]   (default: build/linux/tarnix_inspector; the
//   source build is the program built with TARNIX_FRONTEND=source, see tools/README.md)
//   node bench/worker_window.js <program> <node>   (needs DISPLAY)
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { scope, buildTools, startNode, startSpy, openWindow, pageProbe, key, type, waitFor, sleep } = require('../tests/support');
const worker = require('./worker_row');

const [program, node] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!program || !node) {
    console.error('usage: node bench/worker_window.js <program> <node>');
    process.exit(2);
}
// Deadlines are the tests' own, times this factor: the machine is shared.
const slow = Number(process.env.SLOW || 2);
const screenshots = process.env.SCREENSHOTS || path.join(path.dirname(program), 'bench_failures', 'worker_window');

(async () => {
    const s = scope({ title: 'worker window' });
    fs.rmSync(screenshots, { recursive: true, force: true });
    const tools = buildTools(program);
    const rows = [];
    let current = null;
    const row = (name) => { current = { name, failures: [] }; rows.push(current); };
    // Said at once, with a picture of the X screen named after the row.
    const fail = (message) => {
        current.failures.push(message);
        console.log(`FAIL [${current.name}]: ${message}`);
        fs.mkdirSync(screenshots, { recursive: true });
        const file = path.join(screenshots, `${current.name.replace(/[^A-Za-z0-9_-]/g, '_')}.png`);
        if (spawnSync('import', ['-window', 'root', file], { stdio: 'ignore' }).status === 0) current.failures.push(`screenshot: ${file}`);
    };
    try {
        const nodeProcess = await startNode(s, [...worker.nodeFlags, worker.writeFixture(s.work)], { node });
        const spy = await startSpy(s, nodeProcess.addr);
        const log = worker.workerLog(spy.logFile);
        const page = pageProbe(s, tools);
        const win = await openWindow(s, { tools, addr: spy.addr, env: page.env });
        row('Worker: the window attaches to node');
        if (!win.id || !await win.attached(nodeProcess, 1)) {
            fail(`the window did not attach to node: ${win.err().trim() || 'no window'}`);
        } else {
            const ui = { key, type, ask: page.ask, clickOn: (expression) => page.clickOn(win, expression) };
            await worker.runRow({ ui, log, waitFor: (seconds, condition) => waitFor(seconds * slow, condition), sleep, fail, row });
            row('Worker: no uncaught error in the front-end');
            if (page.errors().length) fail(`the page reported:\n${page.errors().join('\n')}`);
        }
        console.log(`program: ${program}`);
        for (const r of rows) {
            console.log(`${r.failures.length ? 'FAIL' : 'PASS'}  ${r.name}`);
            for (const f of r.failures) console.log(`      ${f}`);
        }
        console.log(`how the front-end looked for workers: ${log.calls().join('; ') || 'no Target or NodeWorker call'}`);
        console.log(`workers announced to it: ${log.workerEvents().join('; ') || 'none'}`);
        console.log(`node: ${spawnSync(node, ['--version'], { encoding: 'utf8' }).stdout.trim()} ${worker.nodeFlags.join(' ')}`);
        console.log(`${rows.filter((r) => !r.failures.length).length} of ${rows.length} rows pass in our window`);
        await win.close();
    } finally {
        await s.close();
    }
})().catch((error) => { console.error(error.stack || error.message); process.exitCode = 1; });
