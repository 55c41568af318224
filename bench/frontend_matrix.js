// The window tests' feature rows (tests/e2e/sources_test.js, panels_test.js)
// run once in Chromium against the same front-end files, for comparison: the
// pinned build (assets/, the bytes the program embeds) served over loopback,
// opened on js_app.html?ws=<spy> like our window, with the same spy in front of
// a real `node --inspect` running the tests' own fixture scripts. Each row is
// judged as the tests judge it: by the CDP messages the spy saw between the
// front-end and node (tests/support/spy_log.js) and by what the page shows.
// Keys and clicks go through Chromium's own remote debugging (a pipe):
// Input.dispatchKeyEvent / dispatchMouseEvent reach the page's handlers, not
// the browser's accelerators (Ctrl+P would otherwise print). Runtime.evaluate
// only locates elements (tests/support/page_query.js) and reads what they show;
// uncaught errors are reported by tests/support/page_error_report.js through a
// binding. Prints one PASS/FAIL line a row.
// Another build: its entry page (folder/page.html) instead of the folder.
// ROWS=sources runs only the Sources rows (the breakpoint rows among them),
// ROWS=worker only the worker row (bench/worker_row.js), which debugs a
// worker thread in the node NODE_WORKER names (bench/worker_node's node 24;
// the tests' node announces no workers): without it the row is not run.
//   node bench/frontend_matrix.js <assets folder | folder/page.html>      (needs DISPLAY)
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { freePort, spyLog, expectedErrors, pageQuery, errorScript: errorScriptFile } = require('../tests/support');
const { openChromiumPipe, chromium } = require('./peers');
const worker = require('./worker_row');

const given = path.resolve(process.argv[2]);
const [assets, page] = given.endsWith('.html') ? [path.dirname(given), path.basename(given)] : [given, 'js_app.html'];
// Deadlines are the tests' own, times this factor: the machine is shared.
const slow = Number(process.env.SLOW || 2);
const e2e = path.join(__dirname, '..', 'tests', 'e2e');
const support = path.join(__dirname, '..', 'tests', 'support');
const errorScript = fs.readFileSync(errorScriptFile, 'utf8');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'frontend-matrix-'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const children = [];
const pipes = [];

// The tests' own fixture scripts, so that both run the same script.
function fixtures() {
    const fixture = (name) => fs.readFileSync(path.join(e2e, 'fixtures', name), 'utf8');
    return { app: fixture('sources_app.js'), panels: fixture('panels_app.js') };
}

// ---- the pinned front-end over loopback -------------------------------------
const contentTypes = {
    html: 'text/html; charset=utf-8', js: 'text/javascript; charset=utf-8', mjs: 'text/javascript; charset=utf-8',
    css: 'text/css; charset=utf-8', json: 'application/json; charset=utf-8', md: 'text/markdown; charset=utf-8',
    svg: 'image/svg+xml', png: 'image/png', avif: 'image/avif', wasm: 'application/wasm', woff2: 'font/woff2',
};
function serveAssets() {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
        const file = path.join(assets, name);
        if (!file.startsWith(assets + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404); response.end(); return;
        }
        const extension = name.slice(name.lastIndexOf('.') + 1);
        response.writeHead(200, { 'Content-Type': contentTypes[extension] || 'application/octet-stream' });
        response.end(fs.readFileSync(file));
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, port: server.address().port })));
}

// ---- node and the spy --------------------------------------------------------
async function startInspector(nodeArgs, name, node = process.execPath) {
    const port = await freePort();
    const nodeErr = path.join(work, `${name}.node.err`);
    const child = spawn(node, [`--inspect=127.0.0.1:${port}`, ...nodeArgs], { stdio: ['ignore', 'ignore', fs.openSync(nodeErr, 'w')] });
    children.push(child);
    await waitFor(10, () => fs.readFileSync(nodeErr, 'utf8').includes('Debugger listening'));
    const spyLog = path.join(work, `${name}.spy.log`);
    const spy = spawn(process.execPath, [path.join(support, 'inspector_spy.js'), `127.0.0.1:${port}`, spyLog], { stdio: ['ignore', 'pipe', 'ignore'] });
    children.push(spy);
    const spyPort = await new Promise((resolve) => spy.stdout.once('data', (chunk) => resolve(Number(String(chunk).trim()))));
    const list = await new Promise((resolve, reject) => {
        http.get(`http://127.0.0.1:${spyPort}/json`, (reply) => {
            let body = '';
            reply.on('data', (c) => { body += c; });
            reply.on('end', () => resolve(JSON.parse(body)));
        }).on('error', reject);
    });
    const ws = list[0].webSocketDebuggerUrl.replace(/^ws:\/\//, '');
    return { ws, spyLog, nodeErr };
}

// ---- rows ---------------------------------------------------------------------
const rows = [];
let current = null;
function row(name) { current = { name, failures: [], notes: [] }; rows.push(current); }
function fail(message) { current.failures.push(message); }

async function waitFor(seconds, condition) {
    const end = Date.now() + seconds * 1000 * slow;
    for (;;) {
        if (await condition()) return true;
        if (Date.now() > end) return false;
        await sleep(100);
    }
}

// ---- Chromium over its remote debugging pipe ----------------------------------
async function launch(profile, url) {
    const errors = [];
    const b = await openChromiumPipe(url, {
        profile, windowSize: '1024,768', stderr: fs.openSync(path.join(work, 'chromium.err'), 'a'),
        setUp: async (s, listen, sessionId) => {
            listen((m) => {
                if (m.sessionId === sessionId && m.method === 'Runtime.bindingCalled' && m.params.name === 'tarnixPageErrors') errors.push(m.params.payload);
            });
            await s('Runtime.enable');
            await s('Runtime.addBinding', { name: 'tarnixPageErrors' });
            await s('Page.addScriptToEvaluateOnNewDocument', { source: errorScript });
        },
    });
    pipes.push(b);
    const s = b.send;

    const ask = async (expression) => {
        try {
            const { result } = await s('Runtime.evaluate', {
                expression: `(() => {\n${pageQuery}\nreturn JSON.stringify(${expression}); })()`, returnByValue: true,
            });
            return result.value;
        } catch { return undefined; }
    };
    let mouse = { x: 0, y: 0 };
    const clickAt = async (x, y, button = 'left') => {
        await s('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
        await s('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button, clickCount: 1 });
        await s('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button, clickCount: 1 });
        mouse = { x, y };
    };
    // As the page probe's clickOn (tests/support/page.js), on the point the expression gives.
    const clickOn = async (expression, button = 1) => {
        const point = await ask(expression);
        if (!point || !point.startsWith('{"x":')) return false;
        const { x, y } = JSON.parse(point);
        await clickAt(x, y, button === 3 ? 'right' : 'left');
        return true;
    };
    const key = async (combination) => {
        const parts = combination.split('+');
        const name = parts.pop();
        const modifiers = (parts.includes('alt') ? 1 : 0) | (parts.includes('ctrl') ? 2 : 0) | (parts.includes('shift') ? 8 : 0);
        const named = {
            Return: ['Enter', 'Enter', 13, '\r'], Escape: ['Escape', 'Escape', 27], BackSpace: ['Backspace', 'Backspace', 8],
            F8: ['F8', 'F8', 119], F10: ['F10', 'F10', 121], F11: ['F11', 'F11', 122],
        };
        let [k, code, vk, text] = named[name] || [name, `Key${name.toUpperCase()}`, name.toUpperCase().charCodeAt(0)];
        if (modifiers & 2) text = undefined;
        await s('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', modifiers, key: k, code, windowsVirtualKeyCode: vk, ...(text ? { text, unmodifiedText: text } : {}) });
        await s('Input.dispatchKeyEvent', { type: 'keyUp', modifiers, key: k, code, windowsVirtualKeyCode: vk });
    };
    // One key event a character, as xdotool type does.
    const type = async (text, delayMs = 30) => {
        for (const ch of text) {
            const letter = /[a-z0-9]/i.test(ch);
            const vk = letter ? ch.toUpperCase().charCodeAt(0) : 0;
            const code = /[a-z]/i.test(ch) ? `Key${ch.toUpperCase()}` : /[0-9]/.test(ch) ? `Digit${ch}` : '';
            await s('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, code, windowsVirtualKeyCode: vk, text: ch, unmodifiedText: ch });
            await s('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, code, windowsVirtualKeyCode: vk });
            await sleep(delayMs);
        }
    };
    // Ended as a user ends it, so that the profile keeps what the front-end stored.
    const close = () => b.quit();
    const screenshot = async (name) => {
        try {
            const { data } = await s('Page.captureScreenshot', { format: 'png' });
            const file = path.join(process.env.SCREENSHOTS || work, `${name.replace(/[^A-Za-z0-9_-]/g, '_')}.png`);
            fs.mkdirSync(path.dirname(file), { recursive: true });
            fs.writeFileSync(file, Buffer.from(data, 'base64'));
            return file;
        } catch { return ''; }
    };
    return { ask, clickOn, key, type, close, errors, screenshot };
}

// ---- the spy's log, asked as the tests ask it ---------------------------------
function spyAsker(inspector) {
    const log = spyLog(inspector.spyLog);
    const questions = {
        breakpoint: (line, condition) => log.breakpoint(Number(line), condition),
        hit: (line) => log.hit(Number(line)),
        at: (fn, line) => log.at(fn, Number(line)),
        http: (mode) => log.http(mode) > 0,
    };
    const spy = (question, ...args) => (questions[question] || log[question])(...args);
    const count = (method) => log.count(method);
    const moreThan = (method, n) => count(method) > n;
    return { spy, count, moreThan };
}

// The row as the tests judge it, and every error Chromium showed, for the note.
function errorRow(name, errors) {
    row(name);
    const expected = expectedErrors;
    const unexpected = errors.filter((e) => !expected.some((r) => r.test(e)));
    if (unexpected.length) fail(`the page reported:\n${unexpected.map((e) => `        ${e}`).join('\n')}`);
    for (const e of errors.filter((e) => !unexpected.includes(e))) current.notes.push(`shown, and listed as expected in tests/support/page.js: ${e}`);
}

async function sourcesRows(frontEnd, fixture) {
    fs.writeFileSync(path.join(work, 'app.js'), fixture);
    const inspector = await startInspector([path.join(work, 'app.js')], 'sources');
    const { spy, count, moreThan } = spyAsker(inspector);
    const url = `${frontEnd}/${page}?ws=${inspector.ws}&experiments=true&v8only=true`;
    const profile = path.join(work, 'sources-profile');
    const lineNumber = (n) => `where('.cm-lineNumbers .cm-gutterElement', '${n}')`;
    const lineText = (t) => `where('.cm-line', '${t}')`;
    const attachedCount = () => (fs.readFileSync(inspector.nodeErr, 'utf8').match(/^Debugger attached\./gm) || []).length;

    row("Sources: open a file at a line by Ctrl+P");
    let b = await launch(profile, url);
    const shown = async (expected) => (await b.ask("texts('.cm-executionLine')")) === JSON.stringify([expected]);
    const keyUntil = async (k, condition) => {
        for (let i = 0; i < 2; i++) { await b.key(k); if (await waitFor(8, condition)) return true; }
        return false;
    };
    const menuItem = async (line, item) => (await b.clickOn(lineNumber(line), 3)) &&
        waitFor(10, () => b.clickOn(`where('.soft-context-menu-item', '${item}')`));
    const failShot = async (message) => { fail(message); const f = await b.screenshot(current.name); if (f) fail(`screenshot: ${f}`); };

    if (!await waitFor(30, () => attachedCount() >= 1)) await failShot('the front-end did not attach');
    // As in the test: the quick-open box takes keys once the front-end has built the panel.
    await waitFor(30, async () => (await b.ask("Boolean(find('.tabbed-pane-header-tab-title', 'Sources'))")) === 'true');
    await sleep(2000);
    await b.key('ctrl+p');
    await sleep(1000);
    await b.type('app.js:4');
    await b.key('Return');
    if (!await waitFor(30, async () => (await b.ask("texts('.cm-lineNumbers .cm-gutterElement').includes('11')")) === 'true'))
        await failShot('the editor shows no line numbers for app.js');

    row("Sources: breakpoint by a click into the line and Ctrl+B");
    if (await b.clickOn(lineText('total += doubled;'))) await b.key('ctrl+b');
    if (!await waitFor(15, () => spy('breakpoint', '3'))) await failShot('no Debugger.setBreakpointByUrl at line 4');

    row("Sources: node pauses on the breakpoint");
    if (await waitFor(15, () => spy('hit', '3'))) {
        if (!await waitFor(10, () => shown('total += doubled;')))
            await failShot(`the editor does not show line 4 as the paused line: ${await b.ask("texts('.cm-executionLine')")}`);
        row("Sources: step over, into, out");
        const steps = [['F10', 'Debugger.stepOver', 'tick', 4], ['F11', 'Debugger.stepInto', 'describe', 7], ['shift+F11', 'Debugger.stepOut', 'tick', 4]];
        for (const [k, method, fn, line] of steps) {
            const before = count(method);
            if (!await keyUntil(k, () => moreThan(method, before))) { await failShot(`${k} sent no ${method}`); break; }
            if (!await waitFor(10, () => spy('at', fn, String(line)))) await failShot(`after ${k}: not paused in ${fn} at line ${line + 1}`);
        }
    } else {
        await failShot('no Debugger.paused with the line 4 breakpoint in hitBreakpoints (stepping not tried)');
        row("Sources: step over, into, out");
        fail('not tried: node never paused');
    }

    row("Sources: remove a breakpoint by clicking its line number");
    await b.clickOn(lineNumber(4));
    if (!await waitFor(15, () => spy('sent', 'Debugger.removeBreakpoint'))) await failShot('no Debugger.removeBreakpoint');
    let before = count('Debugger.resume');
    if (!await keyUntil('F8', () => moreThan('Debugger.resume', before))) await failShot('F8 sent no Debugger.resume');

    row("Sources: breakpoint by clicking a line number");
    await b.clickOn(lineNumber(9));
    if (!await waitFor(15, () => spy('breakpoint', '8'))) await failShot('no Debugger.setBreakpointByUrl at line 9');
    if (!await waitFor(15, () => spy('hit', '8'))) await failShot('no Debugger.paused with the line 9 breakpoint in hitBreakpoints');
    if (!await waitFor(10, () => shown('return text.length;'))) await failShot('the editor does not show line 9 as the paused line');
    const removed = count('Debugger.removeBreakpoint');
    await b.clickOn(lineNumber(9));
    if (!await waitFor(15, () => moreThan('Debugger.removeBreakpoint', removed))) await failShot('the second click sent no Debugger.removeBreakpoint');
    before = count('Debugger.resume');
    if (!await keyUntil('F8', () => moreThan('Debugger.resume', before))) await failShot('F8 sent no Debugger.resume');

    row("Sources: conditional breakpoint from the gutter's context menu");
    if (!await menuItem(8, 'Add conditional breakpoint…')) await failShot("no 'Add conditional breakpoint…' in line 8's context menu");
    await sleep(1000);
    const condition = 'value > 20 && !globalThis.seen && (globalThis.seen = true)';
    await b.type(condition, 20);
    await b.key('Return');
    if (!await waitFor(15, () => spy('breakpoint', '7', condition))) await failShot('no Debugger.setBreakpointByUrl at line 8 with the condition');
    if (!await waitFor(15, () => spy('hit', '7'))) await failShot('node did not pause on the conditional breakpoint');
    before = count('Debugger.resume');
    if (!await keyUntil('F8', () => moreThan('Debugger.resume', before))) await failShot('F8 sent no Debugger.resume');

    row("Sources: logpoint from the gutter's context menu");
    if (!await menuItem(9, 'Add logpoint…')) await failShot("no 'Add logpoint…' in line 9's context menu");
    await sleep(1000);
    await b.type("'logged', text");
    await b.key('Return');
    if (!await waitFor(15, () => spy('breakpoint', '8', "console.log('logged', text)"))) await failShot('no Debugger.setBreakpointByUrl at line 9 logging');
    if (!await waitFor(15, () => spy('logged', '^logged$'))) await failShot("node's log from the logpoint did not reach the front-end");

    row("Sources: Ctrl+F in the file");
    await b.clickOn(lineText('let total = 0;'));
    await b.key('ctrl+f');
    await sleep(1000);
    await b.type('describe');
    if (!await waitFor(10, async () => (await b.ask("texts('.search-results-matches')")) === '["1 of 2"]'))
        await failShot(`the search shows ${await b.ask("texts('.search-results-matches')")}, expected 1 of 2`);
    await b.key('Escape');
    const firstErrors = b.errors;
    await b.close();

    // Started again on the same profile, the front-end sets the same breakpoints on attach.
    row("Sources: breakpoints survive a restart");
    fs.renameSync(inspector.spyLog, path.join(work, 'sources.spy_first.log'));
    b = await launch(profile, url);
    if (!await waitFor(30, () => attachedCount() >= 2)) await failShot('the front-end did not attach again');
    if (!await waitFor(30, () => spy('breakpoint', '7', condition))) await failShot('the conditional breakpoint was not set again');
    if (!await waitFor(15, () => spy('breakpoint', '8', "console.log('logged', text)"))) await failShot('the logpoint was not set again');
    if (spy('breakpoint', '3')) fail('the removed breakpoint at line 4 came back');
    await sleep(2000);  // errors of the second start-up, if any
    const errors = [...firstErrors, ...b.errors];
    await b.close();
    return errors;
}

async function panelsRows(frontEnd, fixture) {
    const inspector = await startInspector(['-e', fixture], 'panels');
    const { spy, count, moreThan } = spyAsker(inspector);
    const url = `${frontEnd}/${page}?ws=${inspector.ws}&experiments=true&v8only=true`;
    const b = await launch(path.join(work, 'panels-profile'), url);
    const shows = async (expression) => (await b.ask(expression)) === 'true';
    const failShot = async (message) => { fail(message); const f = await b.screenshot(current.name); if (f) fail(`screenshot: ${f}`); };
    const tab = (name) => b.clickOn(`where('.tabbed-pane-header-tab-title', '${name}')`);
    const prompt = () => b.clickOn("where('.cm-line')");

    row("Console: node's console.log lines shown");
    if (!await waitFor(30, () => shows("texts('.console-message-text').includes('tick 2')")))
        await failShot(`no 'tick 2' line in the Console: ${await b.ask("texts('.console-message-text').slice(0, 5)")}`);

    row("Console: an expression evaluated");
    const expression = '({answer: 42, list: [1, 2]})';
    if (await prompt()) { await b.type(expression); await b.key('Return'); }
    if (!await waitFor(15, () => spy('evaluated', expression, 'Object'))) await failShot(`no evaluate of ${expression} answered with an Object`);

    row("Console: an object from node expanded");
    // The result's preview: in the current front-end inside the tree's shadow root, under its root item.
    await waitFor(15, () => b.clickOn("where('.console-user-command-result .console-object-preview, " +
                                      ".object-properties-section-root-element .console-object-preview')"));
    if (!await waitFor(15, () => spy('expanded', expression))) await failShot('expanding the result sent no Runtime.getProperties for it');
    if (!await waitFor(10, () => shows("all('li .name').some((e) => e.textContent.trim() === 'list')"))) await failShot("the expanded object shows no 'list' property");

    row("Console: completion while typing");
    if (await prompt()) await b.type('settings.ver', 60);
    if (!await waitFor(15, () => spy('completion', 'settings'))) await failShot("typing sent no completion request for 'settings'");
    // Not a check of the test's: whether a suggestion list shows, for the note.
    const popup = await waitFor(5, () => shows("all('.cm-tooltip-autocomplete, .suggest-box').some(visible)"));
    const suggestions = await b.ask("texts('.cm-tooltip-autocomplete li, .suggest-box .suggest-box-content-item')");
    const popupShot = popup ? '' : await b.screenshot('Console completion list');
    await b.key('ctrl+a');
    await b.key('BackSpace');

    row("Memory: heap snapshot");
    // A <button> in older builds, a <devtools-button> (its label in light DOM) in the current one.
    // As the window test clicks it: "Take snapshot" where it shows whole, else the toolbar's "Take heap snapshot".
    const takeSnapshot = "center(((whole) => all('button, devtools-button').filter(whole).find((e) => e.textContent.trim() === 'Take snapshot') || " +
        "all('button, devtools-button').filter(whole).find((e) => e.getAttribute('aria-label') === 'Take heap snapshot' && !e.disabled))(" +
        "(e) => visible(e) && e.getBoundingClientRect().bottom <= innerHeight))";
    if (await tab('Memory')) await waitFor(15, () => b.clickOn(takeSnapshot));
    if (!await waitFor(15, () => spy('sent', 'HeapProfiler.takeHeapSnapshot'))) await failShot('no HeapProfiler.takeHeapSnapshot');
    // The functions' row: "(closure)" in older builds, "Function" in the current one.
    if (!await waitFor(60, () => shows("all('.data-grid td').some((e) => visible(e) && /^(\\(closure\\)|Function\\b)/.test(e.textContent))")))
        await failShot("the snapshot's summary shows no (closure) or Function row");

    row("Performance: CPU profile recorded and shown");
    if (await tab('Performance')) await sleep(1000);
    const before = count('Profiler.start');
    await b.key('ctrl+e');
    if (!await waitFor(15, () => moreThan('Profiler.start', before))) await failShot('Ctrl+E sent no Profiler.start');
    await sleep(2000);
    await b.key('ctrl+e');
    if (!await waitFor(15, () => spy('sent', 'Profiler.stop'))) await failShot('Ctrl+E again sent no Profiler.stop');
    if (!await waitFor(30, () => shows("Boolean(find('*', 'Scripting'))"))) await failShot("the recording's summary shows no Scripting time");
    await sleep(1000);
    const errors = [...b.errors];
    await b.close();
    return { errors, popup, suggestions, popupShot };
}

// The worker row, on the node NODE_WORKER names.
async function workerRows(frontEnd) {
    const node = process.env.NODE_WORKER;
    if (!node) {
        row('Worker: a breakpoint in a worker thread pauses it');
        fail('not run: NODE_WORKER names no node that announces workers (bench/worker_node gives one)');
        return [];
    }
    const inspector = await startInspector([...worker.nodeFlags, worker.writeFixture(work)], 'worker', node);
    const log = worker.workerLog(inspector.spyLog);
    const url = `${frontEnd}/${page}?ws=${inspector.ws}&experiments=true&v8only=true`;
    const b = await launch(path.join(work, 'worker-profile'), url);
    const fail_ = async (message) => { fail(message); const f = await b.screenshot(current.name); if (f) fail(`screenshot: ${f}`); };
    await worker.runRow({ ui: b, log, waitFor, sleep, fail: fail_, row });
    current.notes.push(`how the front-end looked for workers: ${log.calls().join('; ') || 'no Target or NodeWorker call'}`);
    current.notes.push(`workers announced to it: ${log.workerEvents().join('; ') || 'none'}`);
    current.notes.push(`node: ${spawnSync(node, ['--version'], { encoding: 'utf8' }).stdout.trim()} ${worker.nodeFlags.join(' ')}`);
    await sleep(1000);
    const errors = [...b.errors];
    await b.close();
    return errors;
}

(async () => {
    if (!fs.existsSync(path.join(assets, page))) throw new Error(`no ${page} in ${assets} (build first)`);
    if (!fs.existsSync(chromium)) throw new Error(`no Chromium at ${chromium}`);
    const { app, panels } = fixtures();
    const { server, port } = await serveAssets();
    const frontEnd = `http://127.0.0.1:${port}`;
    const only = process.env.ROWS;
    if (!only || only === 'sources') {
        const sourcesErrors = await sourcesRows(frontEnd, app);
        errorRow('Sources: no uncaught error in the front-end', sourcesErrors);
    }
    const p = only ? null : await panelsRows(frontEnd, panels);
    if (p) errorRow('Console, Memory, Performance: no uncaught error in the front-end', p.errors);
    if (!only || only === 'worker') errorRow('Worker: no uncaught error in the front-end', await workerRows(frontEnd));
    server.close();

    console.log(`front-end rows in ${spawnSync(chromium, ['--version'], { encoding: 'utf8' }).stdout.trim()}, files from ${assets}:`);
    for (const r of rows) {
        console.log(`${r.failures.length ? 'FAIL' : 'PASS'}  ${r.name}`);
        for (const f of [...r.failures, ...r.notes]) console.log(`      ${f}`);
    }
    if (p) console.log(`(note, not a row) a completion list shows after typing 'settings.ver': ${p.popup ? `yes ${p.suggestions}` : `no (screenshot: ${p.popupShot})`}`);
    const passed = rows.filter((r) => !r.failures.length).length;
    console.log(`${passed} of ${rows.length} rows pass in Chromium`);
})().catch((error) => { console.error(error.stack || error.message); process.exitCode = 1; })
    .finally(() => {
        for (const c of children) { try { c.kill('SIGKILL'); } catch { /* gone */ } }
        for (const b of pipes) b.close();
        if (!process.env.KEEP) fs.rmSync(work, { recursive: true, force: true });
    });
