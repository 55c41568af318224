// The window's footprint against Chromium's own DevTools window, interleaved
// in one run on one X server: time from start to the front-end attached, then,
// once settled, the PSS of the whole process tree and its CPU while idle.
// Chromium (when installed) opens its bundled DevTools as a user does:
// chrome://inspect, a click on the target's "inspect" link; its time counts
// from that click.
// "Attached" is the front-end's first Debugger.enable, seen by a spy between
// it and node: Chromium's browser process opens the WebSocket itself before
// its front-end has even loaded, so the socket opening (node's "Debugger
// attached.") says nothing about the front-end. Both are printed.
// Several programs, separated by commas, take turns in each run: builds
// compared on one X server, where separate invocations differ more than the
// builds do.
//   node bench/window.js <program>[,<program>...] [runs]      (needs DISPLAY, xdotool)
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const programs = process.argv[2].split(',');
// Single starts spread by ±0.3 s on a small shared machine: medians need several.
const runs = Number(process.argv[3] || 9);
// Idle means no input for a while: long enough for carets to stop blinking.
const settleMs = Number(process.env.SETTLE_MS || 15000);
const idleMs = Number(process.env.IDLE_MS || 10000);
// CHROMIUM= (empty) leaves the peer out.
const chromium = process.env.CHROMIUM ?? ['/usr/bin/chromium'].find((p) => fs.existsSync(p));
const spyScript = path.join(__dirname, '..', 'tests', 'e2e', 'inspector_spy.js');
const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK']).stdout.toString().trim() || 100);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };

function freePort() {
    return new Promise((resolve) => {
        const s = net.createServer().listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
    });
}

// A fresh `node --inspect` behind a spy; `socket` resolves with the time node
// reports a WebSocket session, `attached` with the time the front-end's first
// Debugger.enable passes the spy (both on this process's performance clock).
async function startInspector() {
    const port = await freePort();
    const child = spawn(process.execPath, [`--inspect=127.0.0.1:${port}`, '-e', 'setInterval(() => {}, 1000)'], { stdio: ['ignore', 'ignore', 'pipe'] });
    let text = '';
    let onSocket;
    const socket = new Promise((resolve) => { onSocket = resolve; });
    const listening = new Promise((resolve) => {
        child.stderr.on('data', (chunk) => {
            text += chunk;
            if (text.includes('Debugger listening')) resolve();
            if (text.includes('Debugger attached.')) onSocket(performance.now());
        });
    });
    await listening;
    const logFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'bench-spy-')), 'spy.log');
    const spy = spawn(process.execPath, [spyScript, `127.0.0.1:${port}`, logFile], { stdio: ['ignore', 'pipe', 'ignore'] });
    const spyPort = await new Promise((resolve) => spy.stdout.once('data', (chunk) => resolve(Number(String(chunk).trim()))));
    const attached = (async () => {
        let offset = 0;
        let pending = '';
        for (;;) {
            const bytes = fs.existsSync(logFile) ? fs.readFileSync(logFile).subarray(offset) : Buffer.alloc(0);
            offset += bytes.length;
            const lines = (pending + bytes.toString('utf8')).split('\n');
            pending = lines.pop();
            for (const line of lines) {
                const entry = JSON.parse(line);
                if (entry.to === 'inspector' && entry.message.method === 'Debugger.enable') return entry.at - performance.timeOrigin;
            }
            await sleep(5);
        }
    })();
    const stop = () => {
        child.kill('SIGKILL');
        spy.kill('SIGKILL');
        fs.rmSync(path.dirname(logFile), { recursive: true, force: true });
    };
    return { addr: `127.0.0.1:${spyPort}`, socket, attached, stop };
}

function children() {
    const map = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
            if (!map.has(ppid)) map.set(ppid, []);
            map.get(ppid).push(Number(entry));
        } catch { /* gone */ }
    }
    return map;
}

function tree(root) {
    const map = children();
    const out = [];
    const walk = (pid) => { out.push(pid); for (const c of map.get(pid) || []) walk(c); };
    walk(root);
    return out;
}

function cpuTicks(pid) {
    try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        return Number(fields[11]) + Number(fields[12]);  // utime + stime
    } catch { return 0; }
}

function pssKb(pid) {
    try {
        const m = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
        return m ? Number(m[1]) : 0;
    } catch { return 0; }
}

// PSS now, then the tree's CPU over the idle interval, as % of one core.
async function footprint(root) {
    await sleep(settleMs);
    const pss = tree(root).reduce((sum, pid) => sum + pssKb(pid), 0) / 1024;
    const before = new Map(tree(root).map((pid) => [pid, cpuTicks(pid)]));
    const start = performance.now();
    await sleep(idleMs);
    const seconds = (performance.now() - start) / 1000;
    let ticks = 0;
    for (const pid of tree(root)) ticks += cpuTicks(pid) - (before.get(pid) || 0);
    return { pss, cpu: (100 * ticks) / ticksPerSecond / seconds };
}

function killTree(root) {
    for (const pid of tree(root).reverse()) { try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ } }
}

async function withTimeout(promise, ms, what) {
    let timer;
    const timeout = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms / 1000} s`)), ms); });
    try { return await Promise.race([promise, timeout]); } finally { clearTimeout(timer); }
}

// The figures of one window: socket and attach times from `start`, then its tree's footprint.
async function figures(name, inspector, root, start) {
    const attachedAt = await withTimeout(inspector.attached, 60000, `${name} attach`);
    const socketAt = await inspector.socket;
    const { pss, cpu } = await footprint(root);
    return { socket: (socketAt - start) / 1000, attach: (attachedAt - start) / 1000, pss, cpu };
}

async function runOurs(program) {
    const inspector = await startInspector();
    const start = performance.now();
    const child = spawn(program, [inspector.addr], { stdio: 'ignore' });
    try {
        return await figures('tarnix_inspector', inspector, child.pid, start);
    } finally {
        killTree(child.pid);
        inspector.stop();
    }
}

const xdotool = (...args) => spawnSync('xdotool', args, { encoding: 'utf8' });

async function waitForWindow(name, tenths) {
    for (let i = 0; i < tenths; i++) {
        const found = xdotool('search', '--onlyvisible', '--name', name).stdout.trim().split('\n')[0];
        if (found) return found;
        await sleep(100);
    }
    throw new Error(`no window named ${name}`);
}

async function runChromium() {
    const inspector = await startInspector();
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-chromium-'));
    // A fresh profile that looks for targets at the inspector's port.
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify({
        devtools: { discover_tcp_targets_enabled: true, tcp_discovery_config: [inspector.addr] },
    }));
    // What Chromium needs on a closed network, as root, with no GPU: see the machine notes.
    const args = [`--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check', '--no-sandbox',
        '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
        '--window-position=0,0', '--window-size=800,600'];
    const child = spawn(chromium, args, { stdio: 'ignore' });
    try {
        // Chromium opens no chrome:// page from its command line: typed into the address bar.
        const browser = await waitForWindow('New Tab', 300);
        let page = '';
        for (let attempt = 0; attempt < 5 && !page; attempt++) {
            xdotool('key', '--window', browser, 'ctrl+l');
            xdotool('type', '--window', browser, '--delay', '20', 'chrome://inspect');
            xdotool('key', '--window', browser, 'Return');
            page = await waitForWindow('Inspect with Chrome', 50).catch(() => '');
        }
        if (!page) throw new Error('chrome://inspect did not open');
        await sleep(4000);  // the page lists the target after its next discovery round
        // The target's "inspect" link in the 800x600 window at the screen's corner.
        const [x, y] = (process.env.INSPECT_LINK || '223,428').split(',');
        const start = performance.now();
        xdotool('mousemove', '--window', page, x, y, 'click', '1');
        return await figures('Chromium', inspector, child.pid, start);
    } finally {
        killTree(child.pid);
        inspector.stop();
        fs.rmSync(profile, { recursive: true, force: true });
    }
}

(async () => {
    const results = { ours: programs.map(() => []), chromium: [] };
    for (let i = 0; i < runs; i++) {
        const run = {};
        for (const [k, program] of programs.entries()) {
            results.ours[k].push(await runOurs(program));
            run[programs.length > 1 ? program : 'ours'] = results.ours[k][i];
        }
        if (chromium) results.chromium.push(await runChromium());
        run.chromium = results.chromium[i];
        process.stderr.write(`run ${i + 1}/${runs}: ${JSON.stringify(run)}\n`);
    }
    const row = (name, rs) => {
        const m = {};
        for (const key of ['socket', 'attach', 'pss', 'cpu']) m[key] = median(rs.map((r) => r[key]));
        console.log(`${name.padEnd(28)} ${m.socket.toFixed(2).padStart(8)} s ${m.attach.toFixed(2).padStart(8)} s ${m.pss.toFixed(0).padStart(8)} MB ${m.cpu.toFixed(1).padStart(8)} %`);
        return m;
    };
    console.log(`window footprint, median of ${runs} interleaved runs (PSS after ${settleMs / 1000} s, idle CPU over ${idleMs / 1000} s):`);
    console.log(`${''.padEnd(28)} ${'socket'.padStart(10)} ${'attached'.padStart(10)} ${'PSS'.padStart(11)} ${'idle CPU'.padStart(10)}`);
    const name = (program, k) => (programs.length > 1 ? `${k + 1}: ${program.slice(-24)}` : 'tarnix_inspector');
    const ours = programs.map((program, k) => row(name(program, k), results.ours[k]));
    if (!chromium) { console.log('(Chromium is not installed: no comparison)'); return; }
    const peer = row('Chromium, bundled DevTools', results.chromium);
    for (const [k, m] of ours.entries()) {
        const label = programs.length > 1 ? `ratio of ${k + 1} (goal)` : 'ratio (goal)';
        console.log(`${label.padEnd(28)} ${''.padStart(10)} ${(m.attach / peer.attach).toFixed(2)}x (0.9) ${(m.pss / peer.pss).toFixed(2)}x (0.6) ${(m.cpu / peer.cpu).toFixed(2)}x (0.5)`);
    }
})().catch((error) => { console.error(error.message); process.exit(1); });
