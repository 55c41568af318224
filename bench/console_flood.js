// The window under a chatty script, against Chromium, interleaved in one run
// on one X server:
//   flood   node writes FLOOD_LINES (100,000) console.log lines at once, then
//           idles: the time from the end of the flood until an expression
//           typed into the Console (at that moment) reaches node, and the peak
//           PSS of the window's processes meanwhile (sampled each second), and
//           the CPU time they used from the start of the flood until then
//           (on a shared machine steadier than the wall clock);
//   steady  node writes 1,000 lines a second for STEADY_SECONDS (60): the time
//           an expression typed every 5 s takes to reach node, and the PSS at
//           the start and at the end.
// "Reaches node" is the Console's Runtime.evaluate of that text (not the
// eager preview) passing the spy between the front-end and node.
// The windows, each round in turn:
//   ours             the program with its embedded front-end
//   chromium-same    Chromium showing the same files (assets/, served over
//                    loopback) as an app window
//   chromium-bundled Chromium's bundled DevTools, from chrome://inspect
// and for each front-end build in FRONTENDS (label=folder/page.html, comma
// separated): ours:<label> through TARNIX_INSPECTOR_FRONTEND and
// chromium:<label> as an app window.
// Further programs after the first (separated by commas) are ours:2, ours:3,
// ...: builds compared in turn, each with its embedded front-end (and
// ours:2:<label>, ... with each build of FRONTENDS).
//   node bench/console_flood.js <program>[,<program>...] [rounds]   (needs DISPLAY, xdotool)
// OURS_VARIANTS (label:VAR=value VAR=value,...) adds ours:<label> run with
// those variables set. PEERS (comma separated names) and LOADS (flood,steady)
// choose a subset.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { spawnSync } = require('child_process');
const peers = require('./peers');
const { sleep, median, withTimeout, xdotool, dismissAlerts } = peers;

const programs = process.argv[2].split(',');
const rounds = Number(process.argv[3] || 3);
const floodLines = Number(process.env.FLOOD_LINES || 100000);
const steadySeconds = Number(process.env.STEADY_SECONDS || 60);
const loads = (process.env.LOADS || 'flood,steady').split(',');
const assets = path.resolve(process.env.ASSETS || path.join(__dirname, '..', 'assets'));
const query = 'experiments=true&v8only=true';
const screenshots = process.env.SCREENSHOTS || path.join(__dirname, '..', 'build', 'linux', 'bench_failures', 'console_flood');

const script = peers.floodScript({ lines: floodLines, steadySeconds });

function fetchJson(addr) {
    return new Promise((resolve, reject) => {
        http.get(`http://${addr}/json`, (reply) => {
            let body = '';
            reply.on('data', (c) => { body += c; });
            reply.on('end', () => resolve(JSON.parse(body)));
        }).on('error', reject);
    });
}

async function wsTarget(inspector) {
    return (await fetchJson(inspector.addr))[0].webSocketDebuggerUrl.replace(/^ws:\/\//, '');
}

// The windows to measure: each opens itself against an inspector and says
// which X window takes its keys.
function windows(servers) {
    const list = [];
    const ours = (name, env, dismissAlert = false, program = programs[0]) => ({
        name,
        dismissAlert,
        open: async (inspector) => {
            const { pid, start, close } = peers.startOurs(program, [inspector.addr], env);
            return { pid, start, title: '^tarnix — script inspector$', close };
        },
    });
    const app = (name, server, page) => ({
        name,
        open: async (inspector) => {
            const url = `http://127.0.0.1:${server.address().port}/${page}?ws=${await wsTarget(inspector)}&${query}`;
            return { ...peers.openChromiumApp(url), title: '^DevTools' };
        },
    });
    list.push(ours('ours', {}));
    for (const [k, program] of programs.entries()) if (k > 0) list.push(ours(`ours:${k + 1}`, {}, false, program));
    // Variants of ours by environment, e.g. JavaScriptCore options, which the web process reads.
    for (const spec of (process.env.OURS_VARIANTS ? process.env.OURS_VARIANTS.split(',') : [])) {
        const [label, assignments] = spec.split(':');
        list.push(ours(`ours:${label}`, Object.fromEntries(assignments.split(' ').map((a) => a.split('=')))));
    }
    if (peers.chromium) {
        list.push(app('chromium-same', servers.assets, 'js_app.html'));
        list.push({ name: 'chromium-bundled', open: async (inspector) => ({ ...(await peers.openChromiumDevTools(inspector)), title: '^DevTools' }) });
    }
    for (const { label, page } of servers.builds) {
        const url = `http://127.0.0.1:${servers[label].address().port}/${page}?ws={ws}&${query}`;
        for (const [k, program] of programs.entries()) list.push(ours(k ? `ours:${k + 1}:${label}` : `ours:${label}`, { TARNIX_INSPECTOR_FRONTEND: url }, true, program));
        if (peers.chromium) list.push(app(`chromium:${label}`, servers[label], page));
    }
    const only = process.env.PEERS ? process.env.PEERS.split(',') : null;
    return only ? list.filter((w) => only.includes(w.name)) : list;
}

// The Console's evaluate of exactly `text`, as Return sends it.
const evaluateOf = (text) => (m) => m.method === 'Runtime.evaluate' && m.params.expression === text && !m.params.throwOnSideEffect;

// Types `text` and Return into the focused window; resolves with the time its
// evaluate reaches node.
function typeExpression(inspector, text) {
    const reached = inspector.requests.when(evaluateOf(text));
    xdotool('type', '--delay', '20', text);
    xdotool('key', 'Return');
    return reached;
}

// Peak PSS of the tree below `root` from now until stop(), and how it divides
// among the processes at that moment.
function pssPeak(root) {
    let peak = peers.treePss(root);
    let parts = {};
    let stopped = false;
    const done = (async () => {
        while (!stopped) {
            await sleep(1000);
            const byName = peers.treePssByName(root);
            const total = Object.values(byName).reduce((a, b) => a + b, 0);
            if (total > peak) { peak = total; parts = byName; }
        }
        return { peak, parts };
    })();
    return { stop: () => { stopped = true; return done; } };
}

async function runFlood(inspector, root, round) {
    const done = peers.loadDone(inspector);
    const before = peers.treePss(root);
    const sampler = pssPeak(root);
    const cpuStart = peers.treeCpu(root);
    const floodStart = performance.now();
    inspector.node.stdin.write('flood\n');
    const end = await withTimeout(done, 300000, 'flood');
    const reached = await withTimeout(typeExpression(inspector, String(4200 + round)), 300000, 'typed expression after the flood');
    const used = peers.cpuBetween(cpuStart, peers.treeCpu(root));
    await sleep(3000);  // the front-end may still be taking in what it received
    const { peak, parts } = await sampler.stop();
    const after = peers.treePss(root);
    const cpu = Object.values(used).reduce((a, b) => a + b, 0);
    return { flood: (end - floodStart) / 1000, responsive: (reached - end) / 1000, before, peak, after, cpu, used, parts };
}

async function runSteady(inspector, root, round) {
    const done = peers.loadDone(inspector);
    const before = peers.treePss(root);
    inspector.node.stdin.write('steady\n');
    const latencies = [];
    for (let k = 1; k * 5 <= steadySeconds; k++) {
        await sleep(5000);
        const typed = performance.now();
        latencies.push(typeExpression(inspector, String(round * 1000 + 700 + k)).then((at) => (at - typed) / 1000));
    }
    await withTimeout(done, 60000, 'steady load');
    const after = peers.treePss(root);
    const settled = await withTimeout(Promise.all(latencies), 300000, 'typed expressions during the steady load');
    return { latency: median(settled), worst: Math.max(...settled), before, after, growth: after - before };
}

// What an interrupted run leaves behind: the window and node of the moment.
let cleanUp = () => {};
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => { cleanUp(); process.exit(1); });

async function measure(window, load, round) {
    const inspector = await peers.startInspector(script, { SPY_ONLY: 'requests' });
    let opened;
    let stopDismissing = () => {};
    cleanUp = () => { stopDismissing(); if (opened) opened.close(); inspector.stop(); };
    try {
        opened = await window.open(inspector);
        if (window.dismissAlert) stopDismissing = dismissAlerts(inspector.attached, opened.title);
        const attachedAt = await withTimeout(inspector.attached, 60000, `${window.name} attach`);
        await peers.consoleReady(inspector, opened.title);
        await sleep(3000);
        const figures = await (load === 'flood' ? runFlood : runSteady)(inspector, opened.pid, round);
        return { attach: (attachedAt - opened.start) / 1000, ...figures };
    } catch (error) {
        // What the screen showed when a step failed.
        const file = path.join(screenshots, `${load}_${round + 1}_${window.name.replace(/[^A-Za-z0-9_-]/g, '_')}.png`);
        fs.mkdirSync(screenshots, { recursive: true });
        if (spawnSync('import', ['-window', 'root', file]).status === 0) error.message += ` (screenshot: ${file})`;
        throw error;
    } finally {
        cleanUp();
        cleanUp = () => {};
    }
}

const columns = {
    flood: [['responsive', 's', 1], ['peak', 'MB', 0], ['before', 'MB', 0], ['after', 'MB', 0], ['cpu', 's', 1], ['flood', 's', 1]],
    steady: [['latency', 's', 2], ['worst', 's', 2], ['before', 'MB', 0], ['after', 'MB', 0], ['growth', 'MB', 0]],
};

function report(load, names, results) {
    const cols = columns[load];
    console.log(`\n${load}: median of ${rounds} interleaved rounds` + (load === 'flood'
        ? ` (${floodLines} lines; responsive = end of flood -> typed expression at node; peak PSS of the window's processes)`
        : ` (1,000 lines/s for ${steadySeconds} s; latency of an expression typed every 5 s: median, worst; PSS before, after)`));
    console.log(''.padEnd(20) + cols.map(([k]) => k.padStart(12)).join(''));
    const medians = {};
    for (const name of names) {
        const rs = results[name].filter(Boolean);
        if (!rs.length) { console.log(`${name.padEnd(20)} (no result)`); continue; }
        medians[name] = Object.fromEntries(cols.map(([k]) => [k, median(rs.map((r) => r[k]))]));
        console.log(name.padEnd(20) + cols.map(([k, unit, digits]) => `${medians[name][k].toFixed(digits)} ${unit}`.padStart(12)).join(''));
    }
    // Ratios of each of ours against each Chromium window.
    const [time, memory] = load === 'flood' ? ['responsive', 'peak'] : ['latency', 'growth'];
    for (const a of names.filter((n) => n.startsWith('ours') && medians[n])) {
        for (const b of names.filter((n) => n.startsWith('chromium') && medians[n])) {
            console.log(`ratio ${a} / ${b}`.padEnd(44) + `${time} ${(medians[a][time] / medians[b][time]).toFixed(2)}x   ${memory} ${(medians[a][memory] / medians[b][memory]).toFixed(2)}x`);
        }
    }
}

(async () => {
    const builds = peers.frontendBuilds(process.env.FRONTENDS);
    const servers = { assets: await peers.serveFolder(assets), builds };
    for (const b of builds) servers[b.label] = await peers.serveFolder(b.folder);
    const list = windows(servers);
    const results = {};
    for (const load of loads) {
        results[load] = Object.fromEntries(list.map((w) => [w.name, []]));
        for (let round = 0; round < rounds; round++) {
            for (const w of list) {
                let r = null;
                try {
                    r = await measure(w, load, round);
                } catch (error) {
                    process.stderr.write(`${load} round ${round + 1} ${w.name}: ${error.message}\n`);
                }
                results[load][w.name].push(r);
                process.stderr.write(`${load} round ${round + 1}/${rounds} ${w.name}: ${JSON.stringify(r)}\n`);
            }
        }
    }
    if (programs.length > 1) for (const [k, program] of programs.entries()) console.log(`${k ? `ours:${k + 1}` : 'ours'} = ${program}`);
    for (const load of loads) report(load, list.map((w) => w.name), results[load]);
    process.exit(0);
})().catch((error) => { console.error(error.stack); process.exit(1); });
