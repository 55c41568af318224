// --follow across 50 restarts of a real node (run under xvfb-run): the
// window moves the page to each new target in place, in the web process it
// started with, and loads the 50th target's front-end afresh in a new web
// process (window/follow_targets.h: the page keeps some of each target it
// showed, which only a new process gives back), still attached to it and
// moving in place again after it.
'use strict';
const { session, buildTools, startNode, startSpy, openWindow, pageProbe, webProcess, freePort, waitFor } = require('../support');

const tools = buildTools();
const targetsPerPage = 50;

session('--follow, a fresh web process every 50 targets', async (s) => {
    const port = await freePort();
    let node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)'], { port });
    const spy = await startSpy(s, `127.0.0.1:${port}`);
    const page = pageProbe(s, tools);
    const enabled = (id) => spy.log.sentTo(id, 'Debugger.enable');
    let win = null;
    const restart = async () => {
        await node.stop();
        node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)'], { port });
        return waitFor(60, () => enabled(node.id));
    };

    await s.case(`${targetsPerPage - 1} restarts in place, the next in a new web process`, async () => {
        win = await openWindow(s, { tools, args: ['--follow'], addr: spy.addr, env: page.env });
        if (!await waitFor(60, () => enabled(node.id))) return s.fail('no Debugger.enable on the first target');
        const first = webProcess(win.pid);
        await page.ask("(window.followMark = 'first page', true)");
        for (let target = 2; target <= targetsPerPage; target++) {
            if (!await restart()) return s.fail(`no Debugger.enable on target ${target}`);
            if (webProcess(win.pid) !== first) return s.fail(`a new web process at target ${target}`);
        }
        s.check((await page.ask('window.followMark')) === '"first page"', 'the page was loaded afresh before its 50th target');
        if (!await restart()) return s.fail(`no Debugger.enable on target ${targetsPerPage + 1}`);
        const now = webProcess(win.pid);
        s.check(now && now !== first, `target ${targetsPerPage + 1} is shown by the first web process`);
        s.check(await waitFor(30, () => page.shows("typeof window.followMark === 'undefined'")), 'the page kept its mark: not loaded afresh');
        await page.ask("(window.followMark = 'second page', true)");
        if (!await restart()) return s.fail(`no Debugger.enable on target ${targetsPerPage + 2}`);
        s.check(webProcess(win.pid) === now, 'a new web process again at the next target');
        s.check((await page.ask('window.followMark')) === '"second page"', 'the page was loaded afresh again at the next target');
        win.same();
        await win.close();
    });
});
