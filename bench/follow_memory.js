// The window's memory over many followed restarts: a real `node --inspect`
// killed and started again on one port behind the spy of the window tests
// (which stays on its port), the window under --follow re-attached to each
// new target. Prints the PSS of the window's processes, by process, at the
// start and every STEP restarts (3 s after the attach), and the highest PSS
// read right after any attach of those STEP; the same for their USS (what no
// other process shares), which other WebKit processes on the machine do not move: the page keeps some of each
// target it showed until it is loaded afresh (every targets_per_page
// targets), so a reading that falls on such a load alone would hide the peak.
//   node bench/follow_memory.js <program> [restarts] [step]     (needs DISPLAY)
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { freePort, logReader, sleep, spyScript, startOurs, tree, treePss, treePssByName, withTimeout } = require('./peers');

// The memory of the tree below `root` that no other process shares (USS:
// private clean and dirty), in MB. Unlike PSS it does not move when other
// processes of the machine that map the same libraries start or end.
function treeUss(root) {
    let kb = 0;
    for (const pid of tree(root)) {
        try {
            const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
            for (const m of text.matchAll(/^Private_(?:Clean|Dirty):\s+(\d+) kB/gm)) kb += Number(m[1]);
        } catch { /* gone */ }
    }
    return kb / 1024;
}

const program = process.argv[2];
const restarts = Number(process.argv[3] || 300);
const step = Number(process.argv[4] || 50);

async function main() {
    const port = await freePort();
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-follow-memory-'));
    const logFile = path.join(folder, 'spy.log');
    const read = logReader(logFile);
    const enabled = new Set();  // target ids the front-end sent Debugger.enable to
    let node = null;
    const start = () => new Promise((resolve) => {
        node = spawn(process.execPath, [`--inspect=127.0.0.1:${port}`, '-e', 'setInterval(() => {}, 1000)'], { stdio: ['ignore', 'ignore', 'pipe'] });
        let text = '';
        node.stderr.on('data', (chunk) => {
            text += chunk;
            const id = /Debugger listening on ws:\/\/\S+\/(\S+)/.exec(text);
            if (id) resolve(id[1]);
        });
    });
    const stop = async () => {
        const ended = new Promise((resolve) => node.once('exit', resolve));
        node.kill('SIGKILL');
        await ended;
    };
    const attached = async (id) => {
        for (;;) {
            for (const e of read()) if (e.to === 'inspector' && e.message.method === 'Debugger.enable' && e.target) enabled.add(e.target.slice(1));
            if (enabled.has(id)) return;
            await sleep(20);
        }
    };
    let id = await start();
    const spy = spawn(process.execPath, [spyScript, `127.0.0.1:${port}`, logFile], { stdio: ['ignore', 'pipe', 'ignore'] });
    const spyPort = await new Promise((resolve) => spy.stdout.once('data', (chunk) => resolve(Number(String(chunk).trim()))));
    const ours = startOurs(program, ['--follow', `127.0.0.1:${spyPort}`]);
    const rows = [];
    let highest = 0;  // since the last row
    let highestAt = 0;  // at which restart
    let highestUss = 0;
    const measure = async (done) => {
        await sleep(3000);  // the page settled after its attach
        const byName = treePssByName(ours.pid);
        const all = treePss(ours.pid);
        const uss = treeUss(ours.pid);
        rows.push({ done, all, highest: Math.max(highest, all), highestAt: highest > all ? highestAt : done, byName, uss, highestUss: Math.max(highestUss, uss) });
        highest = 0;
        highestUss = 0;
        const parts = Object.entries(byName).map(([name, mb]) => `${name} ${mb.toFixed(0)}`).join(', ');
        process.stderr.write(`follow memory: ${done}/${restarts} restarts, PSS ${all.toFixed(0)} MB, highest ${rows.at(-1).highest.toFixed(0)} MB at restart ${rows.at(-1).highestAt}; USS ${uss.toFixed(0)} MB, highest ${rows.at(-1).highestUss.toFixed(0)} MB (${parts})\n`);
    };
    try {
        await withTimeout(attached(id), 120000, 'the first attach');
        await measure(0);
        for (let done = 1; done <= restarts; done++) {
            await sleep(300);  // the front-end settled after its attach
            await stop();
            id = await start();
            await withTimeout(attached(id), 60000, `the attach after restart ${done}`);
            const pss = treePss(ours.pid);
            if (pss > highest) [highest, highestAt] = [pss, done];
            highestUss = Math.max(highestUss, treeUss(ours.pid));
            if (done % step === 0) await measure(done);
        }
    } finally {
        ours.close();
        if (node) await stop().catch(() => {});
        spy.kill('SIGKILL');
        fs.rmSync(folder, { recursive: true, force: true });
    }
    console.log(`--follow: PSS of the window's processes over ${restarts} restarts of node, every ${step} ` +
        `(and the highest right after an attach since the row before):`);
    for (const row of rows) {
        console.log(`  ${String(row.done).padStart(5)} restarts  PSS ${row.all.toFixed(0).padStart(5)} MB, highest ${row.highest.toFixed(0).padStart(5)} MB (at restart ${row.highestAt})` +
            `   USS ${row.uss.toFixed(0).padStart(5)} MB, highest ${row.highestUss.toFixed(0).padStart(5)} MB`);
    }
    const growth = (rows.at(-1).all - rows[0].all) / Math.max(1, rows.at(-1).done);
    console.log(`  start ${rows[0].all.toFixed(0)} MB, highest ${Math.max(...rows.map((r) => r.highest)).toFixed(0)} MB ` +
        `(start + ${(Math.max(...rows.map((r) => r.highest)) - rows[0].all).toFixed(0)} MB), ` +
        `${(growth * 1024).toFixed(0)} KB per restart from the first row to the last`);
    const highestUssAll = Math.max(...rows.map((r) => r.highestUss));
    console.log(`  USS: start ${rows[0].uss.toFixed(0)} MB, highest ${highestUssAll.toFixed(0)} MB (start + ${(highestUssAll - rows[0].uss).toFixed(0)} MB), ` +
        `${(((rows.at(-1).uss - rows[0].uss) / Math.max(1, rows.at(-1).done)) * 1024).toFixed(0)} KB per restart from the first row to the last`);
}

main().catch((error) => { console.error(error.message); process.exit(1); });
