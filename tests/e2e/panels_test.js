// The Console, Memory and Performance panels in the real window, by keyboard
// and mouse (run under xvfb-run), through the spy between the front-end and a
// real `node --inspect` (fixtures/panels_app.js): each case checks the CDP
// messages that prove it and what the page then shows. Throughout, no
// uncaught error or unhandled rejection may reach the page except the ones
// Chromium shows too with the same files (tests/support/page.js). A failing
// case keeps a screenshot.
'use strict';
const fs = require('fs');
const path = require('path');
const { session, buildTools, startNode, startSpy, openWindow, pageProbe, key, type, waitFor, sleep } = require('../support');

const tools = buildTools();

session('Console, Memory and Performance by keyboard and mouse', async (s) => {
    const node = await startNode(s, ['-e', fs.readFileSync(path.join(__dirname, 'fixtures', 'panels_app.js'), 'utf8')]);
    const spy = await startSpy(s, node.addr);
    const page = pageProbe(s, tools);
    let win = null;
    const click = (expression, button) => page.clickOn(win, expression, button);
    const tab = (name) => click(`where('.tabbed-pane-header-tab-title', '${name}')`);
    // The Console's prompt is the one editor the Console panel shows.
    const prompt = () => click("where('.cm-line')");
    const expression = '({answer: 42, list: [1, 2]})';

    await s.case("Console: node's console.log lines shown", async () => {
        win = await openWindow(s, { tools, addr: spy.addr, env: page.env });
        await win.attached(node, 1);
        if (!await waitFor(30, () => page.shows("texts('.console-message-text').includes('tick 2')"))) {
            s.fail(`no 'tick 2' line in the Console: ${await page.ask("texts('.console-message-text').slice(0, 5)")}`);
        }
    });

    await s.case('Console: an expression evaluated', async () => {
        if (await prompt()) { type(expression); key('Return'); }
        s.check(await waitFor(15, () => spy.log.evaluated(expression, 'Object')), `no evaluate of ${expression} answered with an Object`);
    });

    await s.case('Console: an object from node expanded', async () => {
        // The result's preview: in the current front-end inside its tree's shadow root, under the root item.
        await waitFor(15, () => click("where('.console-user-command-result .console-object-preview, " +
                                      ".object-properties-section-root-element .console-object-preview')"));
        s.check(await waitFor(15, () => spy.log.expanded(expression)), 'expanding the result sent no Runtime.getProperties for it');
        s.check(await waitFor(10, () => page.shows("all('li .name').some((e) => e.textContent.trim() === 'list')")), "the expanded object shows no 'list' property");
    });

    await s.case('Console: completion while typing', async () => {
        if (await prompt()) type('settings.ver', 60);
        s.check(await waitFor(15, () => spy.log.completion('settings')), "typing sent no completion request for 'settings'");
        key('ctrl+a', 'BackSpace');
    });

    await s.case('Memory: heap snapshot', async () => {
        // A <button> in the prebuilt front-end, a <devtools-button> (its label in light DOM) in the current one,
        // where it lies below a window of this size (one more profile type above it): then the toolbar's
        // "Take heap snapshot" button, which does the same.
        const takeSnapshot = "center(((whole) => all('button, devtools-button').filter(whole).find((e) => e.textContent.trim() === 'Take snapshot') || " +
            "all('button, devtools-button').filter(whole).find((e) => e.getAttribute('aria-label') === 'Take heap snapshot' && !e.disabled))(" +
            "(e) => visible(e) && e.getBoundingClientRect().bottom <= innerHeight))";
        // A click while the panel is still getting ready does nothing: a user clicks again.
        const taken = () => spy.log.sent('HeapProfiler.takeHeapSnapshot');
        if (await tab('Memory')) await waitFor(30, async () => (await click(takeSnapshot)) && waitFor(5, taken));
        s.check(await waitFor(15, () => spy.log.sent('HeapProfiler.takeHeapSnapshot')), 'no HeapProfiler.takeHeapSnapshot');
        // The functions' row: "(closure)" in the prebuilt front-end, "Function" in the current one.
        s.check(await waitFor(60, () => page.shows("all('.data-grid td').some((e) => visible(e) && /^(\\(closure\\)|Function\\b)/.test(e.textContent))")),
            "the snapshot's summary shows no (closure) or Function row");
    });

    await s.case('Performance: CPU profile recorded and shown', async () => {
        if (await tab('Performance')) await sleep(1000);
        const before = spy.log.count('Profiler.start');
        key('ctrl+e');
        s.check(await waitFor(15, () => spy.log.count('Profiler.start') > before), 'Ctrl+E sent no Profiler.start');
        await sleep(2000);  // the recording's length, not a check
        key('ctrl+e');
        s.check(await waitFor(15, () => spy.log.sent('Profiler.stop')), 'Ctrl+E again sent no Profiler.stop');
        s.check(await waitFor(30, () => page.shows("Boolean(find('*', 'Scripting'))")), "the recording's summary shows no Scripting time");
        await win.close();
    });

    await s.case('no uncaught error in the front-end', async () => {
        const unexpected = page.errors();
        s.check(!unexpected.length, `the page reported:\n${unexpected.join('\n')}`);
    });
});
