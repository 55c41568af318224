// The breakpoint row of the window tests (tests/e2e/sources_test.js) in the
// real window, once for the embedded front-end and once for each build in
// FRONTENDS shown through TARNIX_INSPECTOR_FRONTEND (served over loopback),
// each on a fresh profile: app.js opened by Ctrl+P, a click into line 4 and
// Ctrl+B must reach node as Debugger.setBreakpointByUrl and node must pause
// there. One line a build: PASS, or FAIL with the first step that failed.
// Run under xvfb-run by bench/breakpoint; screenshots of failures in $SCREENSHOTS.
//   node bench/breakpoint.js <program>
'use strict';
const fs = require('fs');
const path = require('path');
const {
    scope, buildTools, startNode, startSpy, openWindow, pageProbe, key, type, waitFor, sleep, xdotool,
} = require('../tests/support');
const { frontendBuilds, serveFolder } = require('./peers');

const tools = buildTools(process.argv[2]);
// The tests' own fixture, so that both run the same script.
const fixture = path.join(__dirname, '..', 'tests', 'e2e', 'fixtures', 'sources_app.js');

// The row for one front-end; prints its line.
async function row(label, env = {}) {
    const s = scope({ title: `breakpoint ${label}`, screenshots: process.env.SCREENSHOTS || '' });
    let step = 'ok';
    let page = null;
    try {
        const app = path.join(s.work, 'app.js');
        fs.copyFileSync(fixture, app);
        const node = await startNode(s, [app]);
        const spy = await startSpy(s, node.addr);
        page = pageProbe(s, tools);
        await s.runCase(label, async () => {
            const win = await openWindow(s, { tools, addr: spy.addr, env: { ...page.env, ...env } });
            // Until the front-end attaches: Return now and then, for builds
            // that greet a browser that is not Chrome with an alert.
            let attached = false;
            for (let i = 0; i < 12 && !attached; i++) {
                attached = await waitFor(5, () => node.attachedCount() >= 1);
                if (!attached && win.id) xdotool('windowfocus', '--sync', win.id, 'key', 'Return');
            }
            if (!attached) step = 'the front-end did not attach within 60 s';
            else {
                await sleep(2000);
                key('ctrl+p');
                await sleep(1000);
                type('app.js:4');
                key('Return');
                if (!await waitFor(30, () => page.shows("texts('.cm-lineNumbers .cm-gutterElement').includes('11')"))) {
                    step = 'Ctrl+P app.js:4 showed no editor with line numbers';
                } else if (!(await page.clickOn(win, "where('.cm-line', 'total += doubled;')") && key('ctrl+b') && await waitFor(15, () => spy.log.breakpoint(3)))) {
                    step = 'a click into line 4 and Ctrl+B sent no Debugger.setBreakpointByUrl at line 4';
                } else if (!await waitFor(15, () => spy.log.hit(3))) {
                    step = 'node did not pause on the line 4 breakpoint';
                }
            }
            if (step !== 'ok') s.fail(step);
            await win.close();
        });
    } catch (error) {
        step = error.message;
    } finally {
        const errors = page ? page.errors() : [];
        console.log(step === 'ok' ? `PASS  ${label}: breakpoint set by click and Ctrl+B, node paused` : `FAIL  ${label}: ${step}`);
        if (errors.length) { let message = errors[0]; try { message = JSON.parse(errors[0]).message; } catch { /* as it is */ } console.log(`      first uncaught error in the page: ${message}`); }
        await s.close();
    }
}

(async () => {
    await row('embedded');
    for (const { label, folder, page } of frontendBuilds(process.env.FRONTENDS)) {
        const server = await serveFolder(folder);
        await row(label, { TARNIX_INSPECTOR_FRONTEND: `http://127.0.0.1:${server.address().port}/${page}?ws={ws}&experiments=true&v8only=true` });
        server.close();
    }
    process.exit(0);
})().catch((error) => { console.error(error.stack); process.exit(1); });
