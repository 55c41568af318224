// What the window's memory under the console flood is made of: one window
// (ours, or Chromium's bundled DevTools) through the flood of console_flood.js,
// with each process's PSS (anonymous, file-backed, shared memory) every half
// second from before the flood until SETTLE_SECONDS (30) after the typed
// expression reached node, so that the peak can be told from what stays; the
// CPU used while the page idles afterwards; and the largest process's
// anonymous memory by kind of mapping, when the expression reached node and
// at the end. Ours runs with its standard error kept: JSC_logGC=1 among the
// variables makes JavaScriptCore print each collection there, and the
// collections are summarised (the heap's size after a full one is what is
// live); KEEP_LOG=file keeps that standard error.
//   node bench/flood_memory.js <program>|chromium [VAR=value ...]   (needs DISPLAY, xdotool)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const peers = require('./peers');
const support = require('../tests/support');
const { sleep, withTimeout, xdotool } = peers;

const [program, ...assignments] = process.argv.slice(2);
const env = Object.fromEntries(assignments.map((a) => [a.slice(0, a.indexOf('=')), a.slice(a.indexOf('=') + 1)]));
const floodLines = Number(process.env.FLOOD_LINES || 100000);
const settleSeconds = Number(process.env.SETTLE_SECONDS || 30);

// PSS of one process by kind, in MB.
function pssOf(pid) {
    try {
        const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
        const field = (name) => Number((new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text) || [0, 0])[1]) / 1024;
        return { pss: field('Pss'), anon: field('Pss_Anon'), file: field('Pss_File'), shmem: field('Pss_Shmem') };
    } catch { return null; }
}

// The PSS of the tree below `root` by process name.
function sample(root) {
    const byProcess = {};
    for (const pid of peers.tree(root)) {
        const p = pssOf(pid);
        if (!p) continue;
        const name = support.comm(pid) || '?';
        const sum = byProcess[name] || (byProcess[name] = { pss: 0, anon: 0, file: 0, shmem: 0 });
        for (const k of Object.keys(p)) sum[k] += p[k];
    }
    return byProcess;
}

// The anonymous memory of the largest process by kind of mapping: the C
// heap ([heap]), other named mappings, and unnamed ones by size (the engine's
// own allocators map large regions; the C library's arenas are 64 MB).
function anonMappings(root) {
    let pid = 0;
    let most = -1;
    for (const p of peers.tree(root)) { const s = pssOf(p); if (s && s.anon > most) { most = s.anon; pid = p; } }
    const groups = {};
    let text = '';
    try { text = fs.readFileSync(`/proc/${pid}/smaps`, 'utf8'); } catch { return {}; }
    let key = '';
    for (const line of text.split('\n')) {
        const head = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
        if (head) {
            const size = (parseInt(head[2], 16) - parseInt(head[1], 16)) / 1048576;
            const name = head[3];
            key = name ? (name.startsWith('/') ? 'files' : name) : size >= 64 ? 'unnamed >= 64 MB' : size >= 1 ? 'unnamed 1-64 MB' : 'unnamed < 1 MB';
            continue;
        }
        const anon = /^Anonymous:\s+(\d+) kB/.exec(line);
        if (anon) groups[key] = (groups[key] || 0) + Number(anon[1]) / 1024;
    }
    return Object.fromEntries(Object.entries(groups).filter(([, v]) => v >= 1).map(([k, v]) => [k, Math.round(v)]));
}

function openOurs(inspector, errFile) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-ours-'));
    const child = spawn(program, [inspector.addr], {
        stdio: ['ignore', 'ignore', fs.openSync(errFile, 'w')],
        env: { ...process.env, ...support.profileEnv(profile), ...env },
    });
    return { pid: child.pid, title: '^tarnix — script inspector$', close: () => { peers.killTree(child.pid); fs.rmSync(profile, { recursive: true, force: true }); } };
}

// The collections JavaScriptCore logged, in order: kind, heap size before and
// after (after a full one: what is live), and how long each took.
function summariseGcLog(text) {
    const flat = text.replace(/\n/g, ' ');
    const cycles = [...flat.matchAll(/START M (\d+)kb => (Full|Eden)Collection.*?=> (\d+)kb, p=[\d.]+ms \(max [\d.]+\), cycle ([\d.]+)ms END/g)];
    return cycles.map((m) => `${m[2]} ${Math.round(m[1] / 1024)}->${Math.round(m[3] / 1024)} MB (${Math.round(m[4])} ms)`).join(', ');
}

(async () => {
    const inspector = await peers.startInspector(peers.floodScript({ lines: floodLines }), { SPY_ONLY: 'requests' });
    const errFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'flood-memory-')), 'stderr.txt');
    let opened;
    try {
        opened = program === 'chromium' ? { ...(await peers.openChromiumDevTools(inspector)), title: '^DevTools' } : openOurs(inspector, errFile);
        await withTimeout(inspector.attached, 60000, 'attach');
        await peers.consoleReady(inspector, opened.title);
        await sleep(3000);
        const timeline = [];
        let stop = false;
        const t0 = performance.now();
        const sampler = (async () => {
            while (!stop) {
                timeline.push({ t: (performance.now() - t0) / 1000, parts: sample(opened.pid) });
                await sleep(500);
            }
        })();
        const done = peers.loadDone(inspector);
        inspector.node.stdin.write('flood\n');
        const end = await withTimeout(done, 300000, 'flood');
        const reached = inspector.requests.when((m) => m.method === 'Runtime.evaluate' && m.params.expression === '4242' && !m.params.throwOnSideEffect);
        xdotool('type', '--delay', '20', '4242');
        xdotool('key', 'Return');
        const at = await withTimeout(reached, 300000, 'typed expression');
        const responsive = (at - end) / 1000;
        const mappingsAtReach = anonMappings(opened.pid);
        const cpuAtReach = peers.treeCpu(opened.pid);
        await sleep(settleSeconds * 1000);
        const idleCpu = Object.values(peers.cpuBetween(cpuAtReach, peers.treeCpu(opened.pid))).reduce((a, b) => a + b, 0);
        stop = true;
        await sampler;
        const mappingsAfter = anonMappings(opened.pid);
        const total = (s) => Object.values(s.parts).reduce((a, p) => a + p.pss, 0);
        const peak = timeline.reduce((a, s) => (total(s) > total(a) ? s : a));
        const last = timeline[timeline.length - 1];
        const show = (s) => `${total(s).toFixed(0)} MB at ${s.t.toFixed(1)} s: ` + Object.entries(s.parts).map(([n, p]) => `${n} ${p.pss.toFixed(0)} (anon ${p.anon.toFixed(0)}, file ${p.file.toFixed(0)}, shmem ${p.shmem.toFixed(0)})`).join('; ');
        console.log(`window: ${program} ${assignments.join(' ')}`);
        console.log(`responsive: ${responsive.toFixed(1)} s after the flood's end (flood ended at ${((end - t0) / 1000).toFixed(1)} s)`);
        console.log(`CPU afterwards, while the page idles: ${idleCpu.toFixed(1)} s in ${settleSeconds} s`);
        console.log(`before: ${show(timeline[0])}`);
        console.log(`peak:   ${show(peak)}`);
        console.log(`after:  ${show(last)}`);
        console.log(`anonymous memory of the largest process by mapping (MB), when the expression reached node: ${JSON.stringify(mappingsAtReach)}; at the end: ${JSON.stringify(mappingsAfter)}`);
        console.log('timeline (s: MB): ' + timeline.filter((_, k) => k % 4 === 0).map((s) => `${s.t.toFixed(0)}:${total(s).toFixed(0)}`).join(' '));
        if (program !== 'chromium') {
            const text = fs.readFileSync(errFile, 'utf8');
            console.log(`collections (heap before -> after, MB): ${summariseGcLog(text) || 'none logged (JSC_logGC=1 prints them)'}`);
            if (process.env.KEEP_LOG) fs.copyFileSync(errFile, process.env.KEEP_LOG);
        }
    } finally {
        if (opened) opened.close();
        inspector.stop();
        fs.rmSync(path.dirname(errFile), { recursive: true, force: true });
    }
    process.exit(0);
})().catch((error) => { console.error(error.stack); process.exit(1); });
