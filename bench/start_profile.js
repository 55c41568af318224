// Where our window's start goes, in WebKit: each program (its embedded
// front-end) started in turn, RUNS (5) times, against a real node, with the
// page probe (tests/support/page_probe.cpp) preloaded and JavaScriptCore's
// sampling profiler started as the page's first script. Per program, medians
// of: launch -> the page's navigation start, navigation -> DOMContentLoaded
// (every module of the page fetched, parsed, linked and run), launch -> the
// front-end's first Debugger.enable at node, and the milliseconds of
// JavaScript sampled before DOMContentLoaded by what ran: parsing modules,
// linking them (instantiation), running their top-level code (evaluation),
// fetching, other; what is left of that span the page spent waiting for its
// files; and the functions that ran longest while modules were evaluated
// (TOP of them, 8 unless told). The profiler needs the web process
// unsandboxed (its dump goes to this machine's temporary folder), so the
// start differs a little from a user's; PROFILE=0 keeps the sandbox and
// times only.
//   node bench/start_profile.js <program>[,<program>...]    (needs DISPLAY)
// The probe is the one built beside each program, or TARNIX_PAGE_PROBE.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const peers = require('./peers');
const support = require('../tests/support');
const { sleep, median, withTimeout } = peers;

const programs = process.argv[2].split(',').map((p) => path.resolve(p));
const runs = Number(process.env.RUNS || 5);
const profiling = process.env.PROFILE !== '0';
const top = Number(process.env.TOP || 8);

// JavaScriptCore writes its dump to a new temporary file of its own naming.
const dumpNames = () => new Set(fs.readdirSync(os.tmpdir()).filter((f) => /^-[A-Za-z0-9]{6}$/.test(f)));

// What a sample before DOMContentLoaded was doing, by the engine's own frames.
function kind(frames) {
    const names = frames.map((f) => f.name || '');
    if (names.includes('parseModule')) return 'parse';
    if (names.includes('moduleDeclarationInstantiation')) return 'link';
    if (names.includes('fetch') || names.includes('requestFetch')) return 'fetch';
    if (names.includes('evaluate')) return 'evaluate';
    return 'other';
}
const kinds = ['parse', 'link', 'evaluate', 'fetch', 'other'];

async function once(program, work) {
    const inspector = await peers.startInspector();
    const query = path.join(work, 'query');
    const first = path.join(work, 'first_script.js');
    fs.writeFileSync(first, "if (typeof __enableSamplingProfiler === 'function') __enableSamplingProfiler();\n");
    const env = {
        LD_PRELOAD: support.buildTools(program).pageProbe,
        TARNIX_TEST_PAGE_QUERY: query,
        ...(profiling ? {
            TARNIX_TEST_PAGE_ERROR_SCRIPT: first, TARNIX_TEST_PAGE_ERRORS: path.join(work, 'errors'),
            JSC_exposeProfilersOnGlobalObject: '1', WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1',
        } : {}),
    };
    const launched = Date.now();
    const ours = peers.startOurs(program, [inspector.addr], env);
    const ask = async (expression) => {
        const answer = await peers.askPage(query, expression);
        return answer === undefined ? undefined : JSON.parse(answer);
    };
    try {
        const attachedAt = await withTimeout(inspector.attached, 60000, 'attach');
        await sleep(1000);
        const page = await ask("(() => { const n = performance.getEntriesByType('navigation')[0]; return { origin: performance.timeOrigin, dcl: n.domContentLoadedEventEnd }; })()");
        if (!page) throw new Error('the page did not answer');
        const figures = { navigation: (page.origin - launched) / 1000, dcl: page.dcl / 1000, attach: (attachedAt - ours.start) / 1000 };
        if (!profiling) return figures;
        const before = dumpNames();
        await ask("(__dumpAndClearSamplingProfilerSamples(), 'dumped')");
        const file = [...dumpNames()].filter((f) => !before.has(f)).map((f) => path.join(os.tmpdir(), f))[0];
        if (!file) throw new Error('no dump of the samples (is the profiler exposed?)');
        const dump = JSON.parse(fs.readFileSync(file, 'utf8'));
        fs.rmSync(file);
        const traces = dump.traces || [];
        // The first sample is taken as the page's first script runs, at about navigation start.
        const cut = traces.length ? traces[0].timestamp + page.dcl / 1000 : 0;
        for (const k of kinds) figures[k] = 0;
        figures.running = {};
        for (const t of traces) {
            if (t.timestamp > cut) continue;
            const frames = t.frames || [];
            figures[kind(frames)] += dump.interval;
            if (kind(frames) !== 'evaluate') continue;
            const name = (frames.find((f) => f.name) || {}).name || '(anonymous)';
            figures.running[name] = (figures.running[name] || 0) + dump.interval;
        }
        figures.waiting = figures.dcl - kinds.reduce((sum, k) => sum + figures[k], 0);
        return figures;
    } finally {
        ours.close();
        inspector.stop();
    }
}

(async () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'start-profile-'));
    const results = programs.map(() => []);
    try {
        for (let i = 0; i < runs; i++) {
            for (const [k, program] of programs.entries()) {
                try {
                    results[k].push(await once(program, work));
                } catch (error) {
                    process.stderr.write(`${program}: ${error.message}\n`);
                }
                process.stderr.write(`run ${i + 1}/${runs} ${k + 1}: ${JSON.stringify(results[k][results[k].length - 1])}\n`);
            }
        }
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
    const columns = ['navigation', 'dcl', 'attach', ...(profiling ? [...kinds, 'waiting'] : [])];
    console.log(`start, median of ${runs} alternated runs, seconds (navigation: launch -> navigation start; dcl: navigation -> DOMContentLoaded; ` +
        `attach: launch -> Debugger.enable${profiling ? '; then JavaScript sampled before DOMContentLoaded by kind, and the rest of that span' : ''}):`);
    console.log(`${''.padEnd(34)}${columns.map((c) => c.padStart(11)).join('')}`);
    for (const [k, program] of programs.entries()) {
        const rows = results[k];
        const label = `${k + 1}: ${program.slice(-30)}`.padEnd(34);
        if (!rows.length) { console.log(`${label} (no run finished)`); continue; }
        console.log(`${label}${columns.map((c) => median(rows.map((r) => r[c])).toFixed(3).padStart(11)).join('')}`);
    }
    if (!profiling) process.exit(0);
    // The names are the bundles' own, mostly minified; a module's top-level
    // code shows as (module), a bundled CommonJS or JSON file as its path.
    console.log(`\nrunning before DOMContentLoaded, by the innermost named function, mean ms per run (the ${top} largest):`);
    for (const [k, program] of programs.entries()) {
        const rows = results[k];
        const totals = {};
        for (const row of rows) for (const [name, seconds] of Object.entries(row.running)) totals[name] = (totals[name] || 0) + seconds;
        const largest = Object.entries(totals).sort((a, b) => b[1] - a[1]).slice(0, top);
        console.log(`${k + 1}: ${largest.map(([name, seconds]) => `${name.slice(0, 40)} ${(seconds * 1000 / rows.length).toFixed(0)}`).join(', ')}`);
    }
    process.exit(0);
})().catch((error) => { console.error(error.stack); process.exit(1); });
