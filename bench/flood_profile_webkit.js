// Where our window's time goes under a console flood, in WebKit: the
// program runs with the page probe (tests/support/page_probe.cpp) preloaded and
// JavaScriptCore's sampling profiler exposed to the page
// (JSC_exposeProfilersOnGlobalObject), and node writes FLOOD_LINES (100,000)
// console.log lines. The profiler samples the web process from just before the
// flood until an expression typed into the Console reaches node, and dumps
// its samples into a folder (the web process runs without its sandbox). Prints the time
// to responsive and the functions (and scripts) with the most self samples.
//   node bench/flood_profile_webkit.js <program> [label=folder/page.html]    (needs DISPLAY, xdotool)
// With a front-end build named, the program shows it (TARNIX_INSPECTOR_FRONTEND)
// instead of its embedded one. TOP the number of functions shown; PROFILE=0
// measures without the profiler; KEEP_DUMP=file keeps the samples.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const peers = require('./peers');
const support = require('../tests/support');
const { sleep, withTimeout, xdotool } = peers;

const program = path.resolve(process.argv[2]);
const [build] = peers.frontendBuilds(process.argv[3]);
const floodLines = Number(process.env.FLOOD_LINES || 100000);
const top = Number(process.env.TOP || 30);
const profiling = process.env.PROFILE !== '0';
const title = '^tarnix — script inspector$';
const callers = process.env.CALLERS ? new RegExp(process.env.CALLERS) : null;
const callerDepth = Number(process.env.CALLER_DEPTH || 4);

const script = peers.floodScript({ lines: floodLines });

// Self samples by function and by script from JavaScriptCore's dump (one
// trace a sample taken while JavaScript ran, innermost frame first), and with
// CALLERS (a regular expression) the samples in and below the functions it
// names by the chain of their callers, CALLER_DEPTH (4) deep.
function summarise(dump) {
    const traces = dump.traces || [];
    const urls = new Map((dump.sources || []).map((s) => [s.sourceID, (s.url || '').replace(/^.*?\/\/[^/]+\//, '')]));
    const label = (f) => `${f.name || '(anonymous)'} ${urls.get(f.sourceID) || `(${f.category || 'native'})`}:${f.line}:${f.column}`;
    const byFunction = new Map();
    const byScript = new Map();
    const byChain = new Map();
    const add = (map, key) => map.set(key, (map.get(key) || 0) + 1);
    for (const { frames = [] } of traces) {
        add(byFunction, frames.length ? label(frames[0]) : '(no frame)');
        add(byScript, frames.length ? urls.get(frames[0].sourceID) || '(native)' : '(no frame)');
        if (!callers) continue;
        let named = -1;
        frames.forEach((f, i) => { if (callers.test(f.name || '')) named = i; });
        if (named >= 0) add(byChain, frames.slice(named, named + callerDepth + 1).map(label).join(' <- '));
    }
    const rank = (map) => [...map].sort((a, b) => b[1] - a[1]).slice(0, top).map(([k, v]) => `${String(v).padStart(8)} ${(100 * v / traces.length).toFixed(1).padStart(5)}%  ${k}`);
    const span = traces.length ? traces[traces.length - 1].timestamp - traces[0].timestamp : 0;
    return { samples: traces.length, interval: dump.interval, span, functions: rank(byFunction), scripts: rank(byScript), callers: rank(byChain) };
}

// JavaScriptCore writes its dump to a new temporary file of its own naming;
// the names there before the dump tell it from the others.
const dumpNames = () => new Set(fs.readdirSync(os.tmpdir()).filter((f) => /^-[A-Za-z0-9]{6}$/.test(f)));

(async () => {
    const inspector = await peers.startInspector(script, { SPY_ONLY: 'requests' });
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'flood-webkit-'));
    const query = path.join(work, 'query');
        let server = null;
    const env = {
        LD_PRELOAD: support.buildTools(program).pageProbe,
        TARNIX_TEST_PAGE_QUERY: query,
        // The web process's sandbox would keep its dump from this machine's temporary folder.
        ...(profiling ? { JSC_exposeProfilersOnGlobalObject: '1', WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1' } : {}),
    };
    if (build) {
        server = await peers.serveFolder(build.folder);
        env.TARNIX_INSPECTOR_FRONTEND = `http://127.0.0.1:${server.address().port}/${build.page}?ws={ws}&experiments=true&v8only=true`;
    }
    const ours = peers.startOurs(program, [inspector.addr], env);
    const ask = (expression) => peers.askPage(query, expression, 60);
    try {
        await withTimeout(inspector.attached, 60000, 'attach');
        await peers.consoleReady(inspector, title);
        await sleep(3000);
        if (profiling) console.log(`profiler: ${await ask("typeof __enableSamplingProfiler === 'function' ? (__enableSamplingProfiler(), 'on') : 'not exposed'")}`);
        const done = peers.loadDone(inspector);
        const cpuStart = peers.treeCpu(ours.pid);
        const start = performance.now();
        inspector.node.stdin.write('flood\n');
        const end = await withTimeout(done, 300000, 'flood');
        const text = '4200';
        const reached = inspector.requests.when((m) => m.method === 'Runtime.evaluate' && m.params.expression === text && !m.params.throwOnSideEffect);
        xdotool('type', '--delay', '20', text);
        xdotool('key', 'Return');
        const at = await withTimeout(reached, 900000, 'typed expression after the flood');
        const cpu = Object.values(peers.cpuBetween(cpuStart, peers.treeCpu(ours.pid))).reduce((a, b) => a + b, 0);
        console.log(`flood ${((end - start) / 1000).toFixed(1)} s, responsive ${((at - end) / 1000).toFixed(1)} s after it, CPU ${cpu.toFixed(1)} s (${build ? build.label : 'embedded front-end'}, ${floodLines} lines)`);
        if (!profiling) return;
        const before = dumpNames();
        const answer = await ask("(__dumpAndClearSamplingProfilerSamples(), 'dumped')");
        const file = [...dumpNames()].filter((f) => !before.has(f)).map((f) => path.join(os.tmpdir(), f))[0];
        if (!file) throw new Error(`no dump of the samples (the page said ${answer})`);
        const dump = JSON.parse(fs.readFileSync(file, 'utf8'));
        if (process.env.KEEP_DUMP) fs.copyFileSync(file, process.env.KEEP_DUMP);
        fs.rmSync(file);
        const summary = summarise(dump);
        console.log(`${summary.samples} samples of JavaScript running (${(summary.samples * summary.interval).toFixed(1)} s) over ${summary.span.toFixed(1)} s; self samples by function:`);
        for (const line of summary.functions) console.log(`  ${line}`);
        console.log('by script:');
        for (const line of summary.scripts.slice(0, 12)) console.log(`  ${line}`);
        if (callers) {
            console.log(`samples in and below ${callers.source} by callers:`);
            for (const line of summary.callers) console.log(`  ${line}`);
        }
    } finally {
        ours.close();
        inspector.stop();
        if (server) server.close();
        fs.rmSync(work, { recursive: true, force: true });
    }
})().then(() => process.exit(0), (error) => { console.error(error.stack); process.exit(1); });
