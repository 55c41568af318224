// The Sources panel in the real window, by keyboard and mouse (run under
// xvfb-run): a spy stands between the front-end and a real `node --inspect`
// running a small script (fixtures/sources_app.js); the file is opened with
// Ctrl+P, breakpoints are set and removed with clicks, Ctrl+B and the
// gutter's context menu, node pauses on them and is stepped with F10, F11 and
// Shift+F11; each step shows in the spy's log as the CDP messages that prove
// it. The breakpoints outlive a restart of the program. Throughout, no
// uncaught error or unhandled rejection may reach the page except the ones
// Chromium shows too with the same files (tests/support/page.js). A failing
// case keeps a screenshot.
'use strict';
const fs = require('fs');
const path = require('path');
const { session, buildTools, startNode, startSpy, openWindow, pageProbe, quickOpen, key, type, keyUntil, waitFor, sleep } = require('../support');

const tools = buildTools();

session('Sources by keyboard and mouse', async (s) => {
    // Lines are numbered from 1 on screen and from 0 in CDP.
    const app = path.join(s.work, 'app.js');
    fs.copyFileSync(path.join(__dirname, 'fixtures', 'sources_app.js'), app);
    const node = await startNode(s, [app]);
    const spy = await startSpy(s, node.addr);
    const page = pageProbe(s, tools);
    const lineNumber = (n) => `where('.cm-lineNumbers .cm-gutterElement', '${n}')`;
    const lineText = (text) => `where('.cm-line', '${text}')`;
    const gutterShows = () => page.shows("texts('.cm-lineNumbers .cm-gutterElement').includes('11')");
    const shownLine = async (text) => (await page.ask("texts('.cm-executionLine')")) === JSON.stringify([text]);
    let win = null;
    const click = (expression, button) => page.clickOn(win, expression, button);
    // The item of the line number's context menu.
    const menuItem = async (line, item) => (await click(lineNumber(line), 3)) && waitFor(10, () => click(`where('.soft-context-menu-item', '${item}')`));
    const moreThan = (method, n) => spy.log.count(method) > n;
    const resume = async () => {
        const before = spy.log.count('Debugger.resume');
        s.check(await keyUntil('F8', () => moreThan('Debugger.resume', before)), 'F8 sent no Debugger.resume');
    };
    // True once only, so that node pauses once and no pause gets in the way later.
    const condition = 'value > 20 && !globalThis.seen && (globalThis.seen = true)';

    await s.case('Sources: open a file at a line by Ctrl+P', async () => {
        win = await openWindow(s, { tools, addr: spy.addr, env: page.env });
        await win.attached(node, 1);
        s.check(await quickOpen(page, 'app.js:4', gutterShows), 'the editor shows no line numbers for app.js');
    });

    await s.case('Sources: breakpoint by a click into the line and Ctrl+B', async () => {
        if (await click(lineText('total += doubled;'))) key('ctrl+b');
        s.check(await waitFor(15, () => spy.log.breakpoint(3)), 'no Debugger.setBreakpointByUrl at line 4');
    });

    let paused = false;
    await s.case('Sources: node pauses on the breakpoint', async () => {
        paused = await waitFor(15, () => spy.log.hit(3));
        if (!paused) { s.fail('no Debugger.paused with the line 4 breakpoint in hitBreakpoints (stepping not tried)'); return; }
        if (!await waitFor(10, () => shownLine('total += doubled;'))) {
            s.fail(`the editor does not show line 4 as the paused line: ${await page.ask("texts('.cm-executionLine')")}`);
        }
    });

    await s.case('Sources: step over, into, out', async () => {
        if (!paused) { s.fail('not tried: node never paused'); return; }
        const steps = [
            // key | the request it sends | then paused in | at line (0-based)
            ['F10', 'Debugger.stepOver', 'tick', 4],
            ['F11', 'Debugger.stepInto', 'describe', 7],
            ['shift+F11', 'Debugger.stepOut', 'tick', 4],
        ];
        for (const [k, method, fn, line] of steps) {
            const before = spy.log.count(method);
            if (!await keyUntil(k, () => moreThan(method, before))) { s.fail(`${k} sent no ${method}`); break; }
            s.check(await waitFor(10, () => spy.log.at(fn, line)), `after ${k}: not paused in ${fn} at line ${line + 1}`);
        }
    });

    await s.case('Sources: remove a breakpoint by clicking its line number', async () => {
        await click(lineNumber(4));
        s.check(await waitFor(15, () => spy.log.sent('Debugger.removeBreakpoint')), 'no Debugger.removeBreakpoint');
        await resume();
    });

    await s.case('Sources: breakpoint by clicking a line number', async () => {
        await click(lineNumber(9));
        s.check(await waitFor(15, () => spy.log.breakpoint(8)), 'no Debugger.setBreakpointByUrl at line 9');
        s.check(await waitFor(15, () => spy.log.hit(8)), 'no Debugger.paused with the line 9 breakpoint in hitBreakpoints');
        s.check(await waitFor(10, () => shownLine('return text.length;')), 'the editor does not show line 9 as the paused line');
        const removed = spy.log.count('Debugger.removeBreakpoint');
        await click(lineNumber(9));
        s.check(await waitFor(15, () => moreThan('Debugger.removeBreakpoint', removed)), 'the second click sent no Debugger.removeBreakpoint');
        await resume();
    });

    await s.case("Sources: conditional breakpoint from the gutter's context menu", async () => {
        s.check(await menuItem(8, 'Add conditional breakpoint…'), "no 'Add conditional breakpoint…' in line 8's context menu");
        await sleep(1000);  // the condition editor opens under the line
        type(condition, 20);
        key('Return');
        s.check(await waitFor(15, () => spy.log.breakpoint(7, condition)), 'no Debugger.setBreakpointByUrl at line 8 with the condition');
        s.check(await waitFor(15, () => spy.log.hit(7)), 'node did not pause on the conditional breakpoint');
        await resume();
    });

    await s.case("Sources: logpoint from the gutter's context menu", async () => {
        s.check(await menuItem(9, 'Add logpoint…'), "no 'Add logpoint…' in line 9's context menu");
        await sleep(1000);
        type("'logged', text");
        key('Return');
        s.check(await waitFor(15, () => spy.log.breakpoint(8, "console.log('logged', text)")), 'no Debugger.setBreakpointByUrl at line 9 logging');
        s.check(await waitFor(15, () => spy.log.logged('^logged$')), "node's log from the logpoint did not reach the front-end");
    });

    await s.case('Sources: Ctrl+F in the file', async () => {
        await click(lineText('let total = 0;'));
        key('ctrl+f');
        await sleep(1000);
        type('describe');
        if (!await waitFor(10, async () => (await page.ask("texts('.search-results-matches')")) === '["1 of 2"]')) {
            s.fail(`the search shows ${await page.ask("texts('.search-results-matches')")}, expected 1 of 2`);
        }
        key('Escape');
        await win.close();
    });

    // Started again on the same profile, the program's front-end sets the
    // same breakpoints on attach (the spy's log of the first run put aside).
    await s.case('Sources: breakpoints survive a restart', async () => {
        fs.renameSync(spy.logFile, `${spy.logFile}.first`);
        win = await openWindow(s, { tools, addr: spy.addr, env: page.env });
        await win.attached(node, 2);
        s.check(await waitFor(30, () => spy.log.breakpoint(7, condition)), 'the conditional breakpoint was not set again');
        s.check(await waitFor(15, () => spy.log.breakpoint(8, "console.log('logged', text)")), 'the logpoint was not set again');
        s.check(!spy.log.breakpoint(3), 'the removed breakpoint at line 4 came back');
        await win.close();
    });

    await s.case('Sources: no uncaught error in the front-end', async () => {
        const unexpected = page.errors();
        s.check(!unexpected.length, `the page reported:\n${unexpected.join('\n')}`);
    });
});
