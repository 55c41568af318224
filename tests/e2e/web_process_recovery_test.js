// The web view's process killed under the real window (run under xvfb-run):
// the window loads the front-end again in a new web process on the same
// target (the spy sees the front-end's Debugger.enable again), says why on
// standard error, and does so at most three times a minute (the fourth end
// within the minute is answered with the wait before the next load).
'use strict';
const { session, buildTools, startNode, startSpy, openWindow, pageProbe, webProcess, gone, waitFor } = require('../support');

const tools = buildTools();
const again = "tarnix_inspector: the web view's process ended (crashed); loading the front-end again";

session('a dead web process', async (s) => {
    const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);
    const spy = await startSpy(s, node.addr);
    const page = pageProbe(s, tools);
    const enables = () => spy.log.count('Debugger.enable');
    const errLines = (win) => win.err().split('\n').filter(Boolean);
    let win = null;
    let firstKill = 0;  // when the first kill was sent (performance clock)

    // Kills the web process below the window; its pid, or 0 when there was none.
    const killWebProcess = async () => {
        const pid = webProcess(win.pid);
        if (!pid) { s.fail('no web process below the window'); return 0; }
        process.kill(pid, 'SIGKILL');
        if (!await waitFor(10, () => gone(pid))) s.fail(`web process ${pid} outlived SIGKILL`);
        return pid;
    };

    await s.case('killed: the front-end attached again in a new web process', async () => {
        win = await openWindow(s, { tools, addr: spy.addr, env: page.env });
        if (!await win.attached(node, 1)) return;
        s.check(await waitFor(30, () => enables() >= 1), 'no Debugger.enable from the first page');
        const before = enables();
        firstKill = performance.now();
        const old = await killWebProcess();
        if (!old) return;
        s.check(await waitFor(60, () => enables() > before), 'no Debugger.enable after the web process was killed');
        const now = webProcess(win.pid);
        s.check(now && now !== old, 'no new web process after the kill');
        s.check(await waitFor(30, () => page.shows("document.readyState === 'complete'")), 'the page did not load again');
        s.expect(errLines(win).join('\n'), again, 'stderr');
        win.same();
    });

    // Two more ends are each answered at once; the fourth load comes no
    // sooner than a minute after the first (on a busy machine the four ends
    // may take that long by themselves: then it comes at once), and a fourth
    // end within the minute says how long it waits.
    await s.case('three loads a minute, a fourth end waits for its turn', async () => {
        if (!win || win.gone()) return s.fail('no window from the case before');
        for (let i = 2; i <= 3; i++) {
            const count = enables();
            if (!await killWebProcess()) return;
            s.check(await waitFor(60, () => enables() > count), `no Debugger.enable after kill ${i}`);
        }
        s.expect(errLines(win).filter((l) => l === again).length, 3, 'loads at once');
        const before = enables();
        const fourthKill = performance.now();
        if (!await killWebProcess()) return;
        const waitLine = /^tarnix_inspector: the web view's process ended \(crashed\); loading the front-end again in (\d+) s$/;
        s.check(await waitFor(10, () => errLines(win).length === 4), () => `no fourth line on stderr:\n${win.err()}`);
        const fourth = errLines(win)[3] || '';
        if (fourthKill - firstKill < 50000) {
            const seconds = Number(waitLine.exec(fourth)?.[1]);
            s.check(seconds > 0 && seconds <= 60, `the fourth end within the minute: ${fourth}`);
        } else {
            s.check(fourth === again || waitLine.test(fourth), `the fourth line: ${fourth}`);
        }
        s.check(await waitFor(130, () => enables() > before), 'no Debugger.enable once the fourth load had its turn');
        const attachedAgain = performance.now();
        s.check(attachedAgain - firstKill >= 60000,
            `the fourth load attached ${((attachedAgain - firstKill) / 1000).toFixed(1)} s after the first end: four loads within a minute`);
        win.same();
        await win.close(/^(tarnix_inspector: the web view's process ended \(crashed\); loading the front-end again( in \d+ s)?\n)+$/);
    });
});
