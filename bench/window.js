// The window's footprint against Chromium's own DevTools window, interleaved
// in one run on one X server, each window on a fresh profile of its own: time from start to the front-end attached, then,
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
// FRONTENDS (label=folder/page.html,...; see bench/frontend_builds) adds, for
// each front-end build, the first program showing it through
// TARNIX_INSPECTOR_FRONTEND and Chromium showing it as an app window, both
// served over loopback and timed from their launch.
//   node bench/window.js <program>[,<program>...] [runs]      (needs DISPLAY, xdotool)
'use strict';
const { chromium, sleep, median, withTimeout, startInspector, startOurs, treePss, treeCpu, cpuBetween, openChromiumDevTools, openChromiumApp, serveFolder,
    dismissAlerts, frontendBuilds } = require('./peers');

const programs = process.argv[2].split(',');
// Single starts spread by ±0.3 s on a small shared machine: medians need several.
const runs = Number(process.argv[3] || 9);
// Idle means no input for a while: long enough for carets to stop blinking.
const settleMs = Number(process.env.SETTLE_MS || 15000);
const idleMs = Number(process.env.IDLE_MS || 10000);
// PSS now, then the tree's CPU over the idle interval, as % of one core.
async function footprint(root) {
    await sleep(settleMs);
    const pss = treePss(root);
    const before = treeCpu(root);
    const start = performance.now();
    await sleep(idleMs);
    const seconds = (performance.now() - start) / 1000;
    const used = Object.values(cpuBetween(before, treeCpu(root))).reduce((a, b) => a + b, 0);
    return { pss, cpu: (100 * used) / seconds };
}

// The figures of one window: socket and attach times from `start`, then its tree's footprint.
async function figures(name, inspector, root, start) {
    const attachedAt = await withTimeout(inspector.attached, 60000, `${name} attach`);
    const socketAt = await inspector.socket;
    const { pss, cpu } = await footprint(root);
    return { socket: (socketAt - start) / 1000, attach: (attachedAt - start) / 1000, pss, cpu };
}

async function runOurs(program, env = {}) {
    const inspector = await startInspector();
    const ours = startOurs(program, [inspector.addr], env);
    const stopDismissing = env.TARNIX_INSPECTOR_FRONTEND ? dismissAlerts(inspector.attached, '^tarnix — script inspector$') : () => {};
    try {
        return await figures('tarnix_inspector', inspector, ours.pid, ours.start);
    } finally {
        stopDismissing();
        ours.close();
        inspector.stop();
    }
}

async function runChromium() {
    const inspector = await startInspector();
    let browser;
    try {
        browser = await openChromiumDevTools(inspector);
        return await figures('Chromium', inspector, browser.pid, browser.start);
    } finally {
        if (browser) browser.close();
        inspector.stop();
    }
}

async function runChromiumApp(url) {
    const inspector = await startInspector();
    const ws = JSON.parse(await (await fetch(`http://${inspector.addr}/json`)).text())[0].webSocketDebuggerUrl.replace(/^ws:\/\//, '');
    const browser = openChromiumApp(url.replace('{ws}', ws));
    try {
        return await figures('Chromium', inspector, browser.pid, browser.start);
    } finally {
        browser.close();
        inspector.stop();
    }
}

// One figure set, or null with the reason on stderr: a build that does not
// attach is a result.
async function attempt(name, run) {
    try { return await run(); } catch (error) { process.stderr.write(`${name}: ${error.message}\n`); return null; }
}

(async () => {
    const results = { ours: programs.map(() => []), chromium: [] };
    // Each build: ours through the override, then Chromium as an app window.
    const builds = [];
    for (const { label, folder, page } of frontendBuilds(process.env.FRONTENDS)) {
        const server = await serveFolder(folder);
        const url = `http://127.0.0.1:${server.address().port}/${page}?ws={ws}&experiments=true&v8only=true`;
        builds.push({ name: `ours:${label}`, run: () => runOurs(programs[0], { TARNIX_INSPECTOR_FRONTEND: url }), results: [] });
        if (chromium) builds.push({ name: `chromium:${label}`, run: () => runChromiumApp(url), results: [] });
    }
    for (let i = 0; i < runs; i++) {
        const run = {};
        for (const [k, program] of programs.entries()) {
            results.ours[k].push(await runOurs(program));
            run[programs.length > 1 ? program : 'ours'] = results.ours[k][i];
        }
        if (chromium) results.chromium.push(await runChromium());
        run.chromium = results.chromium[i];
        for (const b of builds) run[b.name] = b.results[b.results.push(await attempt(b.name, b.run)) - 1];
        process.stderr.write(`run ${i + 1}/${runs}: ${JSON.stringify(run)}\n`);
    }
    const row = (name, rs) => {
        rs = rs.filter(Boolean);
        if (!rs.length) { console.log(`${name.padEnd(28)} (did not attach in any run)`); return null; }
        const m = {};
        for (const key of ['socket', 'attach', 'pss', 'cpu']) m[key] = median(rs.map((r) => r[key]));
        console.log(`${name.padEnd(28)} ${m.socket.toFixed(2).padStart(8)} s ${m.attach.toFixed(2).padStart(8)} s ${m.pss.toFixed(0).padStart(8)} MB ${m.cpu.toFixed(1).padStart(8)} %`);
        return m;
    };
    console.log(`window footprint, median of ${runs} interleaved runs (PSS after ${settleMs / 1000} s, idle CPU over ${idleMs / 1000} s):`);
    console.log(`${''.padEnd(28)} ${'socket'.padStart(10)} ${'attached'.padStart(10)} ${'PSS'.padStart(11)} ${'idle CPU'.padStart(10)}`);
    const name = (program, k) => (programs.length > 1 ? `${k + 1}: ${program.slice(-24)}` : 'tarnix_inspector');
    const ours = programs.map((program, k) => row(name(program, k), results.ours[k]));
    const peer = chromium ? row('Chromium, bundled DevTools', results.chromium) : null;
    if (!peer) console.log('(Chromium is not installed: no comparison)');
    for (const [k, m] of peer ? ours.entries() : []) {
        const label = programs.length > 1 ? `ratio of ${k + 1} (goal)` : 'ratio (goal)';
        console.log(`${label.padEnd(28)} ${''.padStart(10)} ${(m.attach / peer.attach).toFixed(2)}x (0.9) ${(m.pss / peer.pss).toFixed(2)}x (0.6) ${(m.cpu / peer.cpu).toFixed(2)}x (0.5)`);
    }
    if (builds.length) console.log(`front-end builds over loopback (ours through TARNIX_INSPECTOR_FRONTEND, Chromium as an app window; both timed from launch; runs attached: ${builds.map((b) => `${b.name} ${b.results.filter(Boolean).length}/${runs}`).join(', ')}):`);
    for (const b of builds) row(b.name, b.results);
    process.exit(0);  // the builds' loopback servers would keep it running
})().catch((error) => { console.error(error.message); process.exit(1); });
