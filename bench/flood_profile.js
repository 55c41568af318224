// Where a front-end page's time goes under a console flood, in Chromium: the
// page (a front-end build served over loopback, opened on
// js_app.html?ws=<spy>) is driven and profiled through Chromium's remote
// debugging pipe while node writes FLOOD_LINES (100,000) console.log lines.
// Prints, per build, the time from the end of the flood until an expression
// typed into the Console reaches node, the page's peak JS heap, and the
// functions with the most self time in the CPU profile of that stretch
// (and the same by script file).
//   node bench/flood_profile.js label=folder/page.html[,label=...] [rounds]     (needs DISPLAY)
// QUERY replaces the page's query after ws= (default experiments=true&v8only=true);
// PROFILE=0 measures without the profiler; PROFILE_SECONDS (60) caps the
// profiled stretch from the start of the flood; TOP the number of functions shown.
// CALLERS (a regular expression) also prints, for the functions it names, the
// time spent in them and below them (total time) by the chain of their
// callers, CALLER_DEPTH (4) deep. INIT_SCRIPT (a file) runs in the page before
// its own scripts, as an embedder's script would.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const peers = require('./peers');
const { sleep, median, withTimeout } = peers;

const builds = peers.frontendBuilds(process.argv[2]);
const rounds = Number(process.argv[3] || 1);
const floodLines = Number(process.env.FLOOD_LINES || 100000);
const query = process.env.QUERY ?? 'experiments=true&v8only=true';
const profiling = process.env.PROFILE !== '0';
const top = Number(process.env.TOP || 25);
const profileSeconds = Number(process.env.PROFILE_SECONDS || 60);
const heapSnapshot = process.env.HEAP_SNAPSHOT === '1';
const initScript = process.env.INIT_SCRIPT ? fs.readFileSync(process.env.INIT_SCRIPT, 'utf8') : '';
const callers = process.env.CALLERS ? new RegExp(process.env.CALLERS) : null;
const callerDepth = Number(process.env.CALLER_DEPTH || 4);

const script = peers.floodScript({ lines: floodLines });

async function key(send, k, code, vk, text) {
    await send('Input.dispatchKeyEvent', { type: 'keyDown', key: k, code, windowsVirtualKeyCode: vk, ...(text ? { text, unmodifiedText: text } : {}) });
    await send('Input.dispatchKeyEvent', { type: 'keyUp', key: k, code, windowsVirtualKeyCode: vk });
}
const typeText = async (send, text) => { for (const ch of text) await key(send, ch, `Digit${ch}`, ch.charCodeAt(0), ch); };

// What the page's JS heap holds once the expression arrived: a heap snapshot
// (after a garbage collection), its objects' own sizes summed by kind and
// constructor, the TOP largest.
async function heapByConstructor(page) {
    const chunks = [];
    page.listen((m) => { if (m.method === 'HeapProfiler.addHeapSnapshotChunk') chunks.push(m.params.chunk); });
    await page.send('HeapProfiler.enable');
    await page.send('HeapProfiler.collectGarbage');
    await page.send('HeapProfiler.takeHeapSnapshot', { reportProgress: false });
    const snapshot = JSON.parse(chunks.join(''));
    const fields = snapshot.snapshot.meta.node_fields;
    const types = snapshot.snapshot.meta.node_types[0];
    const [type, name, size] = ['type', 'name', 'self_size'].map((f) => fields.indexOf(f));
    const sums = new Map();
    let total = 0;
    for (let i = 0; i < snapshot.nodes.length; i += fields.length) {
        const key = `${types[snapshot.nodes[i + type]]} ${snapshot.strings[snapshot.nodes[i + name]].slice(0, 60)}`;
        const entry = sums.get(key) || { bytes: 0, count: 0 };
        entry.bytes += snapshot.nodes[i + size];
        entry.count += 1;
        total += snapshot.nodes[i + size];
        sums.set(key, entry);
    }
    return [`${(total / 1e6).toFixed(1)} MB in all`, ...[...sums].sort((a, b) => b[1].bytes - a[1].bytes).slice(0, top)
        .map(([k, v]) => `${(v.bytes / 1e6).toFixed(1).padStart(8)} MB ${String(v.count).padStart(9)}  ${k}`)];
}

// Self time by function and by script, from a CPU profile.
function summarise(profile) {
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const self = new Map();
    const dt = profile.timeDeltas;
    for (let i = 0; i < profile.samples.length; i++) self.set(profile.samples[i], (self.get(profile.samples[i]) || 0) + (dt[i] || 0));
    const byFunction = new Map();
    const byScript = new Map();
    for (const [id, micros] of self) {
        const { callFrame } = byId.get(id);
        const file = callFrame.url.replace(/^.*?\/\/[^/]+\//, '') || `(${callFrame.functionName || 'native'})`;
        const name = `${callFrame.functionName || '(anonymous)'} ${file}:${callFrame.lineNumber + 1}:${callFrame.columnNumber + 1}`;
        byFunction.set(name, (byFunction.get(name) || 0) + micros);
        byScript.set(file, (byScript.get(file) || 0) + micros);
    }
    const total = [...self.values()].reduce((a, b) => a + b, 0);
    const rank = (map) => [...map].sort((a, b) => b[1] - a[1]).slice(0, top).map(([k, v]) => `${(v / 1e6).toFixed(2).padStart(8)} s ${(100 * v / total).toFixed(1).padStart(5)}%  ${k}`);
    // Total time of the named functions by their callers: each sample counted
    // once, at the outermost frame the expression names.
    const byChain = new Map();
    if (callers) {
        const parent = new Map();
        for (const n of profile.nodes) for (const child of n.children || []) parent.set(child, n.id);
        const label = (id) => { const { callFrame } = byId.get(id); return `${callFrame.functionName || '(anonymous)'}:${callFrame.lineNumber + 1}:${callFrame.columnNumber + 1}`; };
        for (const [id, micros] of self) {
            let named = null;
            for (let at = id; at !== undefined; at = parent.get(at)) if (callers.test(byId.get(at).callFrame.functionName)) named = at;
            if (named === null) continue;
            const chain = [label(named)];
            for (let at = parent.get(named); at !== undefined && chain.length <= callerDepth; at = parent.get(at)) chain.push(label(at));
            const key = chain.join(' <- ');
            byChain.set(key, (byChain.get(key) || 0) + micros);
        }
    }
    return { total: total / 1e6, functions: rank(byFunction), scripts: rank(byScript), callers: rank(byChain) };
}

async function measure(build, round) {
    const inspector = await peers.startInspector(script, { SPY_ONLY: 'requests' });
    const server = await peers.serveFolder(build.folder);
    const ws = (await (await fetch(`http://${inspector.addr}/json`)).json())[0].webSocketDebuggerUrl.replace(/^ws:\/\//, '');
    const url = `http://127.0.0.1:${server.address().port}/${build.page}?ws=${ws}${query ? `&${query}` : ''}`;
    const page = await peers.openChromiumPipe(url, {
        setUp: async (send) => { if (initScript) await send('Page.addScriptToEvaluateOnNewDocument', { source: initScript }); },
    });
    try {
        await withTimeout(inspector.attached, 60000, `${build.label} attach`);
        // The Console prompt takes keys once set up: a probe key until the front-end asks about it.
        const typed = inspector.requests.when((m) => m.params && typeof m.params.expression === 'string' && /^1+$/.test(m.params.expression));
        let ready = false;
        typed.then(() => { ready = true; });
        let probes = 0;
        for (; probes < 20 && !ready; probes++) { await key(page.send, '1', 'Digit1', 49, '1'); await Promise.race([typed, sleep(3000)]); }
        if (!ready) throw new Error('the Console prompt took no keys');
        // Every probe key may have reached the prompt, not only the one asked about.
        for (let i = 0; i <= probes; i++) await key(page.send, 'Backspace', 'Backspace', 8);
        await sleep(3000);
        const done = peers.loadDone(inspector);
        if (profiling) { await page.send('Profiler.enable'); await page.send('Profiler.setSamplingInterval', { interval: 1000 }); await page.send('Profiler.start'); }
        let peakHeap = 0;
        let sampling = true;
        const heapSampler = (async () => {
            while (sampling) {
                const r = await page.send('Runtime.getHeapUsage').catch(() => null);
                if (r) peakHeap = Math.max(peakHeap, r.usedSize);
                await sleep(1000);
            }
        })();
        const pss = { peak: 0 };
        const pssSampler = setInterval(() => { pss.peak = Math.max(pss.peak, peers.treePss(page.pid)); }, 1000);
        const cpuStart = peers.treeCpu(page.pid);
        // The profile covers the first PROFILE_SECONDS of the flood, or up to the answer if sooner.
        let profile = null;
        const stopProfiler = async () => {
            if (!profiling || profile) return;
            profile = (await page.send('Profiler.stop').catch(() => ({ profile: null }))).profile || { nodes: [], samples: [], timeDeltas: [] };
        };
        const profileTimer = setTimeout(stopProfiler, profileSeconds * 1000);
        inspector.node.stdin.write('flood\n');
        const end = await withTimeout(done, 300000, 'flood');
        const text = String(4200 + round);
        const reached = inspector.requests.when((m) => m.method === 'Runtime.evaluate' && m.params.expression === text && !m.params.throwOnSideEffect);
        await typeText(page.send, text);
        await key(page.send, 'Enter', 'Enter', 13, '\r');
        let at = null;
        try {
            at = await withTimeout(reached, Number(process.env.ANSWER_SECONDS || 600) * 1000, 'typed expression after the flood');
        } catch (error) {
            // What the page showed then.
            const shot = await page.send('Page.captureScreenshot', { format: 'png' }).catch(() => null);
            const file = path.join(os.tmpdir(), `flood_profile_${build.label.replace(/[^A-Za-z0-9_-]/g, '_')}_${round + 1}.png`);
            if (shot) fs.writeFileSync(file, Buffer.from(shot.data, 'base64'));
            console.log(`(${build.label}: ${error.message}${shot ? `; screenshot: ${file}` : ''})`);
        }
        clearTimeout(profileTimer);
        await stopProfiler();
        const heap = heapSnapshot ? await heapByConstructor(page) : null;
        const cpu = Object.values(peers.cpuBetween(cpuStart, peers.treeCpu(page.pid))).reduce((a, b) => a + b, 0);
        sampling = false;
        clearInterval(pssSampler);
        await heapSampler;
        return { responsive: at === null ? Infinity : (at - end) / 1000, heap: peakHeap / 1e6, pss: pss.peak, cpu, profile: profile && summarise(profile), heapTop: heap };
    } finally {
        page.close();
        server.close();
        inspector.stop();
    }
}

(async () => {
    const results = Object.fromEntries(builds.map((b) => [b.label, []]));
    for (let round = 0; round < rounds; round++) {
        for (const build of builds) {
            try {
                const r = await measure(build, round);
                results[build.label].push(r);
                console.log(`\n== ${build.label} round ${round + 1}: responsive ${r.responsive.toFixed(1)} s, peak JS heap ${r.heap.toFixed(0)} MB, ` +
                            `peak PSS ${r.pss.toFixed(0)} MB, CPU ${r.cpu.toFixed(1)} s (${build.folder}/${build.page}?ws=…${query ? `&${query}` : ''})`);
                if (r.heapTop) {
                    console.log('the JS heap after the flood, by kind and constructor (own sizes, objects):');
                    for (const line of r.heapTop) console.log(`  ${line}`);
                }
                if (r.profile) {
                    console.log(`self time in the profile: ${r.profile.total.toFixed(1)} s; by function:`);
                    for (const line of r.profile.functions) console.log(`  ${line}`);
                    console.log('by script:');
                    for (const line of r.profile.scripts.slice(0, 12)) console.log(`  ${line}`);
                    if (callers) {
                        console.log(`total time of ${callers.source} by callers:`);
                        for (const line of r.profile.callers) console.log(`  ${line}`);
                    }
                }
            } catch (error) {
                console.log(`\n== ${build.label} round ${round + 1}: ${error.message}`);
            }
        }
    }
    console.log(`\nmedians over ${rounds} round(s), ${floodLines} lines:`);
    for (const [label, rs] of Object.entries(results)) {
        if (!rs.length) continue;
        console.log(`${label.padEnd(16)} responsive ${median(rs.map((r) => r.responsive)).toFixed(1)} s  peak PSS ${median(rs.map((r) => r.pss)).toFixed(0)} MB  ` +
                    `JS heap ${median(rs.map((r) => r.heap)).toFixed(0)} MB  CPU ${median(rs.map((r) => r.cpu)).toFixed(1)} s`);
    }
    process.exit(0);
})().catch((error) => { console.error(error.stack); process.exit(1); });
