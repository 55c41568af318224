// Engines besides the machine's node in the real window (run under xvfb-run):
// Deno and node 24 as their npm packages ship them (tests/support/engines.json),
// each started paused on its first line (--inspect-brk) with a script whose
// main thread starts a worker thread: TypeScript run directly by Deno, and
// node with --experimental-worker-inspection. A spy stands between the
// front-end and the engine. As a user does, by keys and clicks: a breakpoint
// in the main script, F8, the pause there and its Scope; then the worker
// listed under Threads, its file opened by Ctrl+P, a breakpoint in it, the
// pause on the worker's session and the worker's local in the Scope pane.
// Each step shows in the spy's log on the session it belongs to.
'use strict';
const fs = require('fs');
const path = require('path');
const { session, buildTools, startNode, startSpy, openWindow, pageProbe, key, type, keyUntil, waitFor, sleep, enginePins } =
    require('../support');

const tools = buildTools();
const fixtures = path.join(__dirname, 'fixtures', 'engines');

const engines = [
    // name | engines.json | main script, worker script | flags before the script | started paused | main's line (1-based)
    { name: `Deno ${enginePins.deno.version}`, engine: 'deno', app: 'app.ts', job: 'job.ts', flags: ['--allow-read'], brk: true, mainLine: 4 },
    { name: `node ${enginePins.node24.version}`, engine: 'node24', app: 'app.js', job: 'job.js', flags: ['--experimental-worker-inspection'], brk: false, mainLine: 6 },
].filter((row) => !process.env.ENGINES || process.env.ENGINES.split(',').includes(row.engine));
const mainText = 'return mainAnswer;';
const jobText = 'total += workerAnswer;';
const jobLine = 5;

// The spy's log by session: messages without a sessionId are the main
// thread's, those of a session the engine attached a worker on, the worker's.
function sessionLog(spy) {
    const read = () => {
        const entries = spy.log.entries();
        const requests = entries.filter((e) => e.to === 'inspector').map((e) => e.message);
        const toFrontEnd = entries.filter((e) => e.to === 'front-end').map((e) => e.message);
        const attached = toFrontEnd.filter((m) => m.method === 'Target.attachedToTarget' && m.params.targetInfo?.type === 'node_worker');
        const workers = attached.map((m) => m.params.sessionId);
        const on = (who) => (m) => (who === 'main' ? m.sessionId === undefined : workers.includes(m.sessionId));
        const answerTo = (request) => toFrontEnd.find((m) => m.id === request.id && m.sessionId === request.sessionId);
        return { requests, toFrontEnd, attached, on, answerTo };
    };
    return {
        // The worker's title as the engine announced it, once attached.
        worker: () => read().attached[0]?.params.targetInfo.title,
        breakpoint(who, file) {
            const { requests, on } = read();
            // By URL, or by a pattern of it (the front-end escapes the dots).
            return requests.some((m) => m.method === 'Debugger.setBreakpointByUrl' && on(who)(m) &&
                (m.params.url ?? m.params.urlRegex ?? '').replace(/\\/g, '').includes(`/${file}`));
        },
        // Debugger.paused in `fn` on a breakpoint (or any pause when `fn` is null).
        paused(who, fn) {
            const { toFrontEnd, on } = read();
            return toFrontEnd.some((m) => on(who)(m) && m.method === 'Debugger.paused' &&
                (fn === null || (m.params.callFrames[0].functionName === fn && m.params.hitBreakpoints?.length > 0)));
        },
        // The front-end asked for the properties that hold `name` = `description` and got them.
        scope(who, name, description) {
            const { requests, on, answerTo } = read();
            return requests.some((m) => on(who)(m) && m.method === 'Runtime.getProperties' &&
                Boolean(answerTo(m)?.result?.result?.some((p) => p.name === name && p.value?.description === description)));
        },
        count: (who, method) => { const { requests, on } = read(); return requests.filter((m) => on(who)(m) && m.method === method).length; },
    };
}

// The Scope pane shows `name: value` (a property row of its tree).
const scopeShows = (name, value) => `all('li').filter(visible).some((e) => /^${name}\\s*:\\s*${value}$/.test(e.textContent.trim()))`;
const scopeTexts = "all('li').filter(visible).map((e) => e.textContent.trim()).filter((t) => /^[A-Za-z]+:/.test(t)).slice(0, 12)";

session('engines in the window', async (s) => {
    const page = pageProbe(s, tools);
    for (const row of engines) {
        const folder = fs.mkdtempSync(path.join(s.work, `${row.engine}-`));
        for (const file of [row.app, row.job]) fs.copyFileSync(path.join(fixtures, file), path.join(folder, file));
        let engine = null, log = null, win = null;
        const click = (expression) => page.clickOn(win, expression);
        // Into the line's text near its start: the line's box is as wide as
        // the file's longest line, so its middle may lie under the scroll bar.
        const lineText = (text) => `((e) => e && { x: Math.round(e.getBoundingClientRect().left + 24), y: center(e).y })(find('.cm-line', ${JSON.stringify(text)}))`;
        const resume = async (who) => {
            const resumes = log.count(who, 'Debugger.resume');
            s.check(await keyUntil('F8', () => log.count(who, 'Debugger.resume') > resumes), 'F8 sent no Debugger.resume');
        };
        // A file opened by Ctrl+P at a line, as a user does: the box takes
        // keys once it shows and has the focus (on a fresh profile the
        // Sources panel is still being built at first), so what was typed is
        // typed again while the box offers nothing. A file the editor shows
        // already (where the engine paused on start) is left as it is.
        const open = async (place, text) => {
            const shown = () => page.shows(`Boolean(find('.cm-line', ${JSON.stringify(text)}))`);
            if (await waitFor(5, shown)) return true;
            const box = () => page.shows("Boolean(find('.filtered-list-widget'))");
            const offered = () => page.shows(`Boolean(find('.filtered-list-widget-title', ${JSON.stringify(place)}))`);
            for (let attempt = 0; attempt < 3; attempt++) {
                if (!await box() && !await keyUntil('ctrl+p', box)) continue;
                await sleep(500);
                key('ctrl+a');
                type(place);
                if (await waitFor(15, offered)) {
                    key('Return');
                    return waitFor(60, shown);
                }
            }
            return false;
        };

        await s.case(`${row.name}: attaches${row.brk ? ', paused on the first line, F8' : ''}`, async () => {
            engine = await startNode(s, [...row.flags, path.join(folder, row.app)], { engine: row.engine, brk: row.brk });
            const spy = await startSpy(s, engine.addr);
            log = sessionLog(spy);
            win = await openWindow(s, { tools, addr: spy.addr, env: page.env, profile: path.join(folder, 'profile') });
            if (!await win.attached(engine, 1) || !row.brk) return;
            if (!await waitFor(60, () => log.paused('main', null))) { s.fail('no Debugger.paused of the main thread reached the front-end'); return; }
            await resume('main');
        });

        let paused = false;
        await s.case(`${row.name}: breakpoint in the main script by a click and Ctrl+B, paused there, its Scope`, async () => {
            if (!await open(`${row.app}:${row.mainLine}`, mainText)) { s.fail(`the editor does not show ${row.app}`); return; }
            if (await click(lineText(mainText))) key('ctrl+b');
            s.check(await waitFor(15, () => log.breakpoint('main', row.app)), `no Debugger.setBreakpointByUrl in ${row.app} on the main thread`);
            paused = await waitFor(30, () => log.paused('main', 'tick'));
            if (!paused) { s.fail('no Debugger.paused in tick on the breakpoint from the main thread'); return; }
            s.check(await waitFor(15, () => log.scope('main', 'mainAnswer', '42')), 'no Runtime.getProperties answered with mainAnswer = 42');
            if (!await waitFor(15, () => page.shows(scopeShows('mainAnswer', 42)))) {
                s.fail(`the Scope pane does not show mainAnswer: 42; it shows ${await page.ask(scopeTexts)}`);
            }
        });

        await s.case(`${row.name}: the main thread goes on (Ctrl+B again, F8)`, async () => {
            if (!paused) { s.fail('not tried: the main thread never paused'); return; }
            const removed = log.count('main', 'Debugger.removeBreakpoint');
            if (await click(lineText(mainText))) key('ctrl+b');
            s.check(await waitFor(15, () => log.count('main', 'Debugger.removeBreakpoint') > removed), 'no Debugger.removeBreakpoint on the main thread');
            await resume('main');
        });

        await s.case(`${row.name}: the worker is listed under Threads`, async () => {
            if (!await waitFor(30, () => Boolean(log.worker()))) { s.fail('the engine attached no worker to the front-end'); return; }
            // The Threads section shows once there are two threads; opened by a click on its title when closed.
            const threads = "texts('.thread-item-title')";
            const listed = async () => { const names = JSON.parse(await page.ask(threads) ?? '[]'); return names.length === 2 && names.some((n) => /worker/i.test(n)); };
            if (!await waitFor(15, () => page.shows("Boolean(find('.expandable-view-title', 'Threads'))"))) {
                s.fail('no Threads section in the Sources panel\'s sidebar');
                return;
            }
            if (!await listed()) await click("where('.expandable-view-title', 'Threads')");
            if (!await waitFor(10, listed)) s.fail(`Threads lists ${await page.ask(threads)}, not the main thread and a worker`);
        });

        await s.case(`${row.name}: breakpoint in the worker, paused there, its Scope`, async () => {
            if (!log?.worker()) { s.fail('not tried: no worker attached'); return; }
            if (!await open(`${row.job}:${jobLine}`, jobText)) { s.fail(`the editor does not show ${row.job}`); return; }
            if (await click(lineText(jobText))) key('ctrl+b');
            s.check(await waitFor(15, () => log.breakpoint('worker', row.job)), `no Debugger.setBreakpointByUrl in ${row.job} on the worker's session`);
            if (!await waitFor(30, () => log.paused('worker', 'work'))) { s.fail("no Debugger.paused in work on the breakpoint from the worker's session"); return; }
            s.check(await waitFor(15, () => log.scope('worker', 'workerAnswer', '42')),
                "no Runtime.getProperties on the worker's session answered with workerAnswer = 42");
            if (!await waitFor(15, () => page.shows(scopeShows('workerAnswer', 42)))) {
                s.fail(`the Scope pane does not show workerAnswer: 42; it shows ${await page.ask(scopeTexts)}`);
            }
        });

        await s.case(`${row.name}: the window closes`, async () => {
            if (win) await win.close();
            if (engine) await engine.stop();
        });
    }

    await s.case('no uncaught error in the front-end', async () => {
        s.check(!page.errors().length, () => `the page reported:\n${page.errors().join('\n')}`);
    });
});
