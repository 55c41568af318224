// The host's feature matrix: what the front-end asks of its embedder (saves,
// copy, links, source maps) and the window's keys and memory, each row from
// the cases of the window drivers that test it (tests/e2e/host_test.js and
// window_keys_test.js), run against two builds of the program: one from
// before the host bridge and the window's keys, and the current one. The
// Chromium column is what Chromium showed with the same front-end files as a
// page (its own keys, zoom and window), tried by hand when the host was
// planned; it has no driver here.
//   node bench/host_matrix.js <program before> <program after>   (see bench/host_matrix)
//   node bench/host_matrix.js --logs bench_host_matrix            (the table again from a run's output)
// The drivers' helpers (x11_window, page_probe) come from the current build
// for both runs; each run's output is kept in bench_host_matrix/ of the
// working folder.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

// --logs DIR: the table again from the drivers' output kept by an earlier run.
const logs = process.argv[2] === '--logs' ? path.resolve(process.argv[3] || '') : null;
const [before, after] = logs ? ['(kept)', '(kept)'] : process.argv.slice(2).map((p) => p && path.resolve(p));
if (!before || !after || (logs && !fs.existsSync(logs))) {
    console.error('usage: node bench/host_matrix.js <program before> <program after> | --logs DIR');
    process.exit(2);
}
const e2e = path.join(__dirname, '..', 'tests', 'e2e');
const drivers = { host: path.join(e2e, 'host_test.js'), keys: path.join(e2e, 'window_keys_test.js') };
const afterFolder = path.dirname(after);
const helpers = {
    TARNIX_X11_WINDOW: path.join(afterFolder, 'x11_window'),
    TARNIX_PAGE_PROBE: path.join(afterFolder, 'tests', 'support', 'libpage_probe.so'),
    TARNIX_SCHEME_REPLY_LOG: path.join(afterFolder, 'tests', 'support', 'libscheme_reply_log.so'),
};

// Row | the driver | the case's name | Chromium with the same files.
const rows = [
    ['Console: Save as...', 'host', 'Console: Save as...', 'console-….log written'],
    ["Editor: Save as...", 'host', "the editor's Save as...", 'file written'],
    ['Memory: heap snapshot, Save profile…', 'host', 'Memory: heap snapshot, Save profile…', 'Heap-….heapsnapshot written'],
    ['Performance: Save profile… / Save trace… and its options', 'host', "Performance: the toolbar's save button (Save profile…, or Save trace… and its options)",
        'Save trace…: its options open (a click while the flame chart shortcuts show only closes them)'],
    ['Performance: Ctrl+S', 'host', 'Performance: Ctrl+S', '(not tried)'],
    ['Save dialog cancelled: nothing written', 'host', 'a cancelled Save dialog writes nothing', 'nothing written'],
    ['Console: Copy object', 'host', 'Console: Copy object', 'JSON on the clipboard'],
    ["Link to the desktop's browser", 'host', "a link opens in the desktop's browser", 'opens'],
    ['Source map in a separate .map file', 'host', 'a TypeScript script with its map in a separate file', 'refused as a page; loaded by its own DevTools\' embedder'],
    ['Zoom keys, in steps', 'keys', "Zoom: Ctrl+plus, Ctrl+=, keypad plus in, Ctrl+minus, keypad minus out, Ctrl+0 back, in Chromium's steps", 'zooms'],
    ['Zoom kept after a restart', 'keys', 'Zoom: kept after a restart', 'kept'],
    ['F5 / Ctrl+R reload', 'keys', 'F5 and Ctrl+R load the front-end again', 'reloads'],
    ['Ctrl+W / Ctrl+Q close (status 0)', 'keys', 'Ctrl+W and Ctrl+Q close the window with status 0', 'closes'],
    ['Size and place kept after a restart', 'keys', 'Size and place: kept after a restart', 'kept'],
    ['Hover popover of a paused value', 'keys', 'While paused, the hover popover of a plain value shows the whole value', '34×25 px, whole value'],
];

const work = logs || path.join(process.cwd(), 'bench_host_matrix');
fs.mkdirSync(work, { recursive: true });

// Runs one driver against `program` on an X server of its own; the names of
// its passed and failed cases.
function run(label, program, driver) {
    const log = path.join(work, `${label}_${driver}.log`);
    console.error(`host_matrix: ${label}: ${path.basename(drivers[driver])} (${program})`);
    const result = spawnSync('xvfb-run', ['-a', '-s', '-screen 0 1024x768x24 -nolisten tcp -noreset', process.execPath, drivers[driver]], {
        env: { ...process.env, ...helpers, TARNIX_PROGRAM: program }, encoding: 'utf8', maxBuffer: 64 << 20,
        timeout: 900000,  // a build that lacks what a case waits for fails it by time-outs only
    });
    fs.writeFileSync(log, `${result.stdout || ''}${result.stderr || ''}`);
    return casesIn(log);
}

// The cases of a driver's output (node's test runner: TAP when not on a terminal).
function casesIn(log) {
    const cases = new Map();
    if (!fs.existsSync(log)) return cases;
    for (const line of fs.readFileSync(log, 'utf8').split('\n')) {
        const m = /^\s*(not ok|ok) \d+ - (.*)$/.exec(line) || /^\s*(✖|✔)\s+(.*?)(?:\s+\([\d.]+ms\))?$/.exec(line);
        if (m && !cases.has(m[2])) cases.set(m[2], m[1] === 'ok' || m[1] === '✔');
        const failure = /^FAIL \[(.*?)\]: (.*)$/.exec(line);
        if (failure && !cases.has(`${failure[1]} why`)) cases.set(`${failure[1]} why`, failure[2]);
    }
    return cases;
}

const results = {};
for (const [label, program] of [['before', before], ['after', after]]) {
    const get = (driver) => (logs ? casesIn(path.join(work, `${label}_${driver}.log`)) : run(label, program, driver));
    results[label] = { host: get('host'), keys: get('keys') };
}
const cell = (label, driver, name) => {
    const passed = results[label][driver].get(name);
    return passed === undefined ? 'not run' : passed ? 'passes' : 'FAILS';
};
const table = [['Row', 'Chromium, same files', 'ours before', 'ours after']];
const reasons = [];
for (const [row, driver, name, chromium] of rows) {
    table.push([row, chromium, cell('before', driver, name), cell('after', driver, name)]);
    for (const label of ['before', 'after']) {
        const why = results[label][driver].get(`${name} why`);
        if (why) reasons.push(`${row}, ${label}: ${why.slice(0, 160)}`);
    }
}
const widths = table[0].map((_, i) => Math.max(...table.map((r) => r[i].length)));
const line = (r) => `| ${r.map((c, i) => c.padEnd(widths[i])).join(' | ')} |`;
console.log(line(table[0]));
console.log(`|${widths.map((w) => '-'.repeat(w + 2)).join('|')}|`);
for (const r of table.slice(1)) console.log(line(r));
if (reasons.length) console.log(`\nFirst failure of each:\n${reasons.map((r) => `- ${r}`).join('\n')}`);
console.log(`\nbefore: ${before}\nafter:  ${after}\ndriver output: ${work}/`);
