// --follow in the real window (run under xvfb-run): a real `node --inspect` on
// a script file (fixtures/follow_app.js) is killed and started again on the
// same port, behind the spy of the debugging test (which stays on its port,
// as a restarted script's inspector does). Each new target gets the two
// address lines on stdout and the front-end's Debugger.enable on its own
// WebSocket, from the same page (re-attached in place, its disconnect notice
// taken down); a breakpoint set by keyboard in the first run is hit in the
// second; the window is never closed. Then the inspector away for 10 s, a
// /json that answers garbage while the script restarts, and a peer that
// accepts and never answers, with the close request arriving during that
// poll. Last, --target with --follow against a fake inspector.
'use strict';
const fs = require('fs');
const path = require('path');
const {
    session, buildTools, startNode, startSpy, fakeInspector, openWindow, pageProbe, quickOpen, freePort, key, waitFor, sleep,
} = require('../support');

const tools = buildTools();

session('follow', async (s) => {
    // The debuggee: line 4 runs only once SECOND_RUN is set (a restarted
    // script the user changed); a breakpoint there is set in the first run.
    const app = path.join(s.work, 'app.js');
    fs.copyFileSync(path.join(__dirname, 'fixtures', 'follow_app.js'), app);
    const port = await freePort();
    let debuggee = null;
    const startDebuggee = async (env = {}) => { debuggee = await startNode(s, [app], { port, env }); return debuggee.id; };
    let target = await startDebuggee();
    const spy = await startSpy(s, `127.0.0.1:${port}`);
    const addr = spy.addr;
    const page = pageProbe(s, tools);

    // The lines for a target, as the spy publishes it.
    const linesOf = (id) => [`tarnix_inspector: ws target  = ${addr}/${id}`,
        `tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=${addr}/${id}&experiments=true&v8only=true`];
    let win = null;
    const outLines = () => win.out().split('\n').filter(Boolean);
    const printed = (id) => outLines().filter((l) => linesOf(id).includes(l)).length >= 2;
    const enabled = (id) => spy.log.sentTo(id, 'Debugger.enable');
    const noticeShown = async () => (await page.ask("texts('.reason').length")) !== '0';
    const gutterShows = () => page.shows("texts('.cm-lineNumbers .cm-gutterElement').includes('5')");
    const ids = {};

    await s.case('first target', async () => {
        win = await openWindow(s, { tools, args: ['--follow'], addr, env: page.env });
        ids.first = target;
        s.check(await waitFor(60, () => enabled(ids.first)), 'no Debugger.enable on the first target');
        s.expect(outLines().slice(0, 2).join('\n'), linesOf(ids.first).join('\n'), 'stdout');
    });

    await s.case('breakpoint by keyboard in the first run', async () => {
        s.check(await quickOpen(page, 'app.js:4', gutterShows), 'the editor shows no line numbers for app.js');
        if (await page.clickOn(win, "where('.cm-line', 'const answer = 6 * 7;')")) key('ctrl+b');
        s.check(await waitFor(15, () => spy.log.breakpoint(3)), 'no Debugger.setBreakpointByUrl at line 4');
    });

    await s.case('restart: a new target on the same port', async () => {
        // The page re-attaches in place: what lives only in it (here a mark of
        // ours, for the user the console and the open files) outlasts the restart.
        await page.ask("(window.followMark = 'first page', true)");
        await debuggee.stop();
        ids.second = await startDebuggee({ SECOND_RUN: '1' });
        s.check(ids.second !== ids.first, 'node kept its target id');
        s.check(await waitFor(60, () => enabled(ids.second)), 'no Debugger.enable on the new target');
        s.check((await page.ask('window.followMark')) === '"first page"', 'the front-end was loaded afresh for the new target');
        if ((await page.ask(`location.search.includes('/${ids.second}&')`)) !== 'true') {
            s.fail(`the page's address is not the new target's: ${await page.ask('location.href')}`);
        }
        s.check(!await noticeShown(), 'the disconnect notice stayed after the re-attach');
        // The editor takes the file down with the old target's scripts and opens
        // it again when the new target's arrive: on two busy cores that took
        // seconds after the new target's Debugger.enable.
        s.check(await waitFor(10, gutterShows), 'app.js is no longer open after the restart');
        key('Escape');  // the console drawer: the new run's output reaches the same page
        if (!await waitFor(15, () => page.shows("texts('.console-message-text').includes('second run')"))) {
            s.fail(`the console does not show the new run's line: ${await page.ask("texts('.console-message-text')")}`);
        }
        s.check(await waitFor(30, () => spy.log.pausedOn(ids.second, 'tick')), 'the restarted script did not pause in the window');
        s.check(spy.log.hit(3), 'the pause is not on the breakpoint of the first run');
        s.check(printed(ids.second), () => `stdout has no lines for the new target:\n${win.out()}`);
        win.same();
    });

    await s.case('inspector away for 10 s', async () => {
        await debuggee.stop();
        const before = win.out();
        s.check(await waitFor(10, noticeShown), 'no disconnect notice while the inspector is away');
        await sleep(10000);  // the time away, not a wait for something
        s.expect(win.out(), before, 'printed while the inspector was away');
        win.same();
        ids.third = await startDebuggee();
        s.check(await waitFor(60, () => enabled(ids.third)), 'no Debugger.enable after the inspector came back');
        s.check(await waitFor(10, async () => !await noticeShown()), 'the disconnect notice stayed after the inspector came back');
        s.check(printed(ids.third), 'stdout has no lines for the target after the time away');
        win.same();
    });

    await s.case('garbage /json while the script restarts', async () => {
        spy.mode('garbage');
        s.check(await waitFor(10, () => spy.log.http('garbage') > 0), 'the program asked for /json no more');
        await debuggee.stop();
        ids.fourth = await startDebuggee();
        const before = win.out();
        // Polls keep seeing garbage: nothing printed, nothing navigated.
        const count = spy.log.http('garbage');
        s.check(await waitFor(10, () => spy.log.http('garbage') >= count + 4), 'polls stopped during garbage');
        s.check(win.out() === before, 'printed while /json answered garbage');
        s.check(!enabled(ids.fourth), 'attached while /json answered garbage');
        win.same();
        spy.mode('');
        s.check(await waitFor(60, () => enabled(ids.fourth)), 'no Debugger.enable once /json answered again');
        s.check(printed(ids.fourth), 'stdout has no lines for the target after the garbage');
    });

    await s.case('close while a poll waits on a silent peer', async () => {
        spy.mode('silent');
        s.check(await waitFor(10, () => spy.log.http('silent') > 0), 'no poll reached the silent peer');
        win.same();
        await win.close();
    });

    // --target with --follow against a fake inspector with three targets: the
    // chosen one gone (nothing printed, also when another target changes) and
    // back under a new id (followed).
    await s.case('--target with --follow', async () => {
        const list = path.join(s.work, 'list');
        let fake = null;
        // main, resize and upload workers under these ids ('-' leaves one out).
        const publish = (...idsOf) => {
            const body = ['main', 'resize', 'upload'].map((name, i) => (idsOf[i] === '-' ? null
                : { id: idsOf[i], title: `worker: ${name}`, url: `file:///app/${name}.js`, webSocketDebuggerUrl: `ws://127.0.0.1:${fake.port}/${idsOf[i]}` })).filter(Boolean);
            fs.writeFileSync(`${list}.new`, `HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n${JSON.stringify(body)}`);
            fs.renameSync(`${list}.new`, list);
        };
        fs.writeFileSync(list, '');
        fake = await fakeInspector(s, { file: list });
        publish('m1', 'r1', 'u1');
        // Through a front-end override that cannot re-attach in place (a page
        // of its own, no DevTools): the new target's address is loaded instead.
        win = await openWindow(s, {
            tools, args: ['--follow', '--target=upload'], addr: fake.addr,
            env: { ...page.env, TARNIX_INSPECTOR_FRONTEND: 'data:text/html,<title>{ws}</title>' },
        });
        const targetLines = (id) => [`tarnix_inspector: ws target  = ${fake.addr}/${id}`, `tarnix_inspector: devtools   = data:text/html,<title>${fake.addr}/${id}</title>`];
        await waitFor(10, () => win.out().includes('ws target'));
        s.expect(outLines().slice(0, 2).join('\n'), targetLines('u1').join('\n'), 'stdout');
        publish('m2', 'r1', '-');
        await sleep(2000);  // several polls without the target asked for
        s.check(outLines().filter((l) => l.includes('ws target')).length === 1, () => `printed while the target was gone:\n${win.out()}`);
        publish('m2', 'r1', 'u2');
        s.check(await waitFor(10, () => outLines().includes(targetLines('u2')[0])), 'the target back under a new id was not followed');
        s.expect(outLines().slice(-2).join('\n'), targetLines('u2').join('\n'), 'stdout');
        if (!await waitFor(10, () => page.shows("document.title.endsWith('/u2')"))) {
            s.fail(`the override page was not loaded for the new target: ${await page.ask('document.title')}`);
        }
        win.same();
        await win.close();
        console.log(`${outLines().filter((l) => l.includes('ws target')).length} targets printed`);
    });
});
