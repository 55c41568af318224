// A debuggee whose script ends, in the real window (run under xvfb-run).
// Node then destroys the target's main context and holds the process until
// the debugger disconnects. Under --follow, with a restart loop around the
// script (fixtures/restart_loop.js), the window lets each finished run go:
// the run's process ends after node's "Waiting for the debugger to
// disconnect..." (also for a run that crashed), and the next run is attached
// in the same window. Without --follow the window stays on the finished
// target, as Chromium's does: node still waits, and the window shows no
// disconnect notice, until the window is closed.
'use strict';
const fs = require('fs');
const path = require('path');
const { session, buildTools, startNode, startSpy, openWindow, pageProbe, freePort, gone, waitFor, sleep } = require('../support');

const tools = buildTools();
const app = path.join(__dirname, 'fixtures', 'finished_app.js');
const loopScript = path.join(__dirname, 'fixtures', 'restart_loop.js');
const waiting = 'Waiting for the debugger to disconnect...';

session('a finished debuggee', async (s) => {
    const page = pageProbe(s, tools);
    const noticeShown = async () => (await page.ask("texts('.reason').length")) !== '0';

    await s.case('without --follow the window stays on the finished target', async () => {
        const node = await startNode(s, [app], { env: { RUN: '1' } });
        const win = await openWindow(s, { tools, addr: node.addr, env: page.env });
        if (!await win.attached(node, 1)) return;
        s.check(await waitFor(30, () => node.errors().includes(waiting)), () => `node did not wait for the debugger:\n${node.errors()}`);
        await sleep(5000);  // a while on the finished target, not a wait for something
        s.check(!gone(node.pid), 'node ended: the window let the finished target go without --follow');
        s.check(!await noticeShown(), 'the window shows the disconnect notice without --follow');
        win.same();
        await win.close();
        s.check(await waitFor(10, () => gone(node.pid)), 'node did not end once the window was closed');
    });

    await s.case('with --follow each finished run goes, and the next is attached', async () => {
        const port = await freePort();
        const folder = fs.mkdtempSync(path.join(s.work, 'loop-'));
        const runsLog = path.join(folder, 'runs.log');
        s.spawn(process.execPath, [loopScript, String(port), app, folder, '3'], { stdio: 'ignore', env: s.env });
        const runs = () => (fs.existsSync(runsLog) ? fs.readFileSync(runsLog, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)) : []);
        const listening = (run) => runs().find((e) => e.run === run && e.id);
        const ended = (run) => runs().find((e) => e.run === run && 'exit' in e);
        const runErr = (run) => { try { return fs.readFileSync(path.join(folder, `run-${run}.err`), 'utf8'); } catch { return ''; } };
        if (!await waitFor(10, () => listening(1))) { s.fail('the first run did not listen'); return; }
        const spy = await startSpy(s, `127.0.0.1:${port}`);
        const win = await openWindow(s, { tools, args: ['--follow'], addr: spy.addr, env: page.env });
        for (const run of [1, 2, 3]) {
            if (!await waitFor(20, () => listening(run))) { s.fail(`run ${run} did not start: ${JSON.stringify(runs())}`); return; }
            const { id, pid } = listening(run);
            s.check(await waitFor(60, () => spy.log.sentTo(id, 'Debugger.enable')), `no Debugger.enable on run ${run}'s target`);
            s.check(await waitFor(15, () => spy.log.logged(`^run ${run}$`)), `run ${run}'s line did not reach the front-end`);
            if (run === 3) break;
            // The far end: node waited for the debugger, and its process then ended.
            if (!await waitFor(30, () => ended(run))) {
                s.fail(`run ${run} (pid ${pid}) did not end: ${runErr(run)}`);
                return;
            }
            s.check(runErr(run).includes(waiting), () => `run ${run} ended without waiting for the debugger:\n${runErr(run)}`);
            if (run === 2) s.check(runErr(run).includes('run 2 crashed'), () => `run 2 did not crash:\n${runErr(run)}`);
        }
        s.check(await waitFor(10, async () => !await noticeShown()), 'the disconnect notice stayed once the next run was attached');
        win.same();
        await win.close();
    });

    await s.case('no uncaught error in the front-end', async () => {
        s.check(!page.errors().length, () => `the page reported:\n${page.errors().join('\n')}`);
    });
});
