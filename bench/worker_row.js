// The worker row of the benchmarks' feature rows, as both runs of it share
// it: bench/frontend_matrix.js (Chromium) and bench/worker_window.js (our
// window). A node started with --experimental-worker-inspection runs
// fixtures/worker_app.js, whose worker_threads Worker runs `work` of
// fixtures/worker_job.js in a loop. The user opens worker_job.js, sets a
// breakpoint on its line 5, the worker pauses there, and the Scope pane shows
// its local workerAnswer = 42.
// The front-end reaches a worker through a session of the one WebSocket
// (Target.setAutoAttach with flatten: each of the worker's messages carries
// its sessionId); the spy passes those messages on unchanged and logs them,
// so the questions below tell the worker's session from the main thread's.
// Found when the row was written: neither the pinned build nor the current
// one (chrome-devtools-frontend 1.0.1705227) sends any Target or NodeWorker
// call under js_app.html; the current one's child-target manager, which sends
// Target.setAutoAttach, is installed only by the inspector's and the worker's
// entry points, and node_app's own manager only by node_app.html. Our window
// now asks on js_app's behalf (src/window/host_bridge/worker_threads.js);
// Chromium given js_app.html still does not. The row reports those calls.
'use strict';
const fs = require('fs');
const path = require('path');
const { spyLog } = require('../tests/support');

const fixtures = path.join(__dirname, 'fixtures');
// worker_job.js's line 5, 0-based in CDP.
const line = 4;
const lineText = 'total += workerAnswer;';
const quickOpen = 'worker_job.js:5';
const nodeFlags = ['--experimental-worker-inspection'];

// Copies the two scripts into `folder`; the script to run.
function writeFixture(folder) {
    for (const name of ['worker_app.js', 'worker_job.js']) fs.copyFileSync(path.join(fixtures, name), path.join(folder, name));
    return path.join(folder, 'worker_app.js');
}

// The Scope pane shows workerAnswer: 42 (a property row of the sidebar's
// scope tree). Any visible list item: the older builds keep the tree in a
// shadow root of its section, where a selector through the section finds nothing.
const scopeShows = "all('li').filter(visible).some((e) => /^workerAnswer\\s*:\\s*42$/.test(e.textContent.trim()))";
// What the Scope pane shows, for a failure's note.
const scopeTexts = "all('li').filter(visible).map((e) => e.textContent.trim()).filter((t) => /^[A-Za-z]+:/.test(t)).slice(0, 12)";

// The spy's log of the row, asked about the worker's session.
function workerLog(file) {
    const log = spyLog(file);
    const read = () => {
        const entries = log.entries();
        const requests = entries.filter((e) => e.to === 'inspector').map((e) => e.message);
        const toFrontEnd = entries.filter((e) => e.to === 'front-end').map((e) => e.message);
        // The sessions node opened on a worker for the front-end.
        const sessions = toFrontEnd.filter((m) => m.method === 'Target.attachedToTarget' && /worker/.test(m.params.targetInfo?.type ?? ''))
            .map((m) => m.params.sessionId);
        const onWorker = (m) => m.sessionId !== undefined && sessions.includes(m.sessionId);
        const answerTo = (request) => toFrontEnd.find((m) => m.id === request.id && m.sessionId === request.sessionId);
        return { requests, toFrontEnd, sessions, onWorker, answerTo };
    };
    return {
        file,
        // The front-end has a session on a worker.
        attached: () => read().sessions.length > 0,
        // A breakpoint by URL at the row's line went to the worker's session.
        breakpoint: () => { const r = read(); return r.requests.some((m) => r.onWorker(m) && m.method === 'Debugger.setBreakpointByUrl' && m.params.lineNumber === line); },
        // Debugger.paused in `work` at the row's line came from the worker's session.
        paused: () => { const r = read(); return r.toFrontEnd.some((m) => r.onWorker(m) && m.method === 'Debugger.paused' && m.params.callFrames[0].functionName === 'work' && m.params.callFrames[0].location.lineNumber === line); },
        // The front-end asked the worker's session for workerAnswer's scope and got 42.
        scope: () => {
            const r = read();
            return r.requests.some((m) => {
                if (!r.onWorker(m) || m.method !== 'Runtime.getProperties') return false;
                const answer = r.answerTo(m);
                return Boolean(answer?.result?.result?.some((p) => p.name === 'workerAnswer' && p.value?.description === '42'));
            });
        },
        // How the front-end looked for workers: every Target.* and NodeWorker.*
        // request and node's answer, e.g. "Target.setAutoAttach {...} -> ok".
        calls: () => {
            const r = read();
            return r.requests.filter((m) => /^(Target|NodeWorker)\./.test(m.method ?? '')).map((m) => {
                const answer = r.answerTo(m);
                const outcome = !answer ? 'no answer' : answer.error ? `error '${answer.error.message}'` : 'ok';
                return `${m.method}${m.sessionId ? ` (session ${m.sessionId.slice(0, 8)})` : ''} ${JSON.stringify(m.params ?? {})} -> ${outcome}`;
            });
        },
        workerEvents: () => read().toFrontEnd.filter((m) => /^(Target\.attachedToTarget|NodeWorker\.attachedToWorker)$/.test(m.method ?? ''))
            .map((m) => `${m.method} ${m.params.targetInfo?.type ?? m.params.workerInfo?.type ?? ''} ${m.params.targetInfo?.title ?? m.params.workerInfo?.title ?? ''}`),
    };
}

// The row's checks in order, the same in both runs: `ui` holds how this run
// reaches the page (key, type, clickOn(expression), ask(expression)), `log`
// the spy's questions, `waitFor` the run's, `fail` reports. Returns whether
// the worker paused.
async function runRow({ ui, log, waitFor, sleep, fail, row }) {
    row('Worker: the front-end attaches to the worker thread');
    if (!await waitFor(30, () => log.attached())) {
        await fail(`no Target.attachedToTarget of a worker reached the front-end; its calls: ${JSON.stringify(log.calls())}`);
    }
    row('Worker: open worker_job.js by Ctrl+P');
    await waitFor(30, async () => (await ui.ask("Boolean(find('.tabbed-pane-header-tab-title', 'Sources'))")) === 'true');
    await sleep(2000);
    await ui.key('ctrl+p');
    await sleep(1000);
    await ui.type(quickOpen);
    await waitFor(15, async () => (await ui.ask(`Boolean(find('*', '${quickOpen}'))`)) === 'true');
    const offered = await ui.ask("texts('.filtered-list-widget-item, .not-found-text').slice(0, 6)");
    await ui.key('Return');
    if (!await waitFor(60, async () => (await ui.ask(`Boolean(find('.cm-line', '${lineText}'))`)) === 'true')) {
        await fail(`the editor does not show worker_job.js (quick open offered: ${offered})`);
    }
    row('Worker: breakpoint by a click into line 5 and Ctrl+B, on the worker');
    if (await ui.clickOn(`where('.cm-line', '${lineText}')`)) await ui.key('ctrl+b');
    if (!await waitFor(15, () => log.breakpoint())) await fail('no Debugger.setBreakpointByUrl at line 5 on the worker\'s session');
    row("Worker: the worker pauses (Debugger.paused on the worker's session)");
    const paused = await waitFor(15, () => log.paused());
    if (!paused) await fail('no Debugger.paused in work at line 5 from the worker\'s session');
    row('Worker: the Scope pane shows workerAnswer: 42');
    if (!paused) { await fail('not tried: the worker never paused'); return false; }
    if (!await waitFor(15, () => log.scope())) await fail('no Runtime.getProperties on the worker\'s session answered with workerAnswer = 42');
    if (!await waitFor(15, async () => (await ui.ask(scopeShows)) === 'true')) {
        await fail(`the Scope pane does not show workerAnswer: 42; it shows ${await ui.ask(scopeTexts)}`);
    }
    return true;
}

module.exports = { fixtures, line, lineText, quickOpen, nodeFlags, writeFixture, scopeShows, scopeTexts, workerLog, runRow };
