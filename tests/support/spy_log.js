// The log of inspector_spy.js as data: one JSON entry a line,
// {"to":"inspector"|"front-end","message":...,"target":"/<id>"},
// {"closed":side} or {"http":mode}, each with its times "at" and "monotonic".
// `spyLog(file)` answers the questions the window tests ask of it, reading the
// file afresh each time; `logReader` and `followRequests` follow it as it
// grows (the benchmarks' timing).
'use strict';
const fs = require('fs');
const { sleep } = require('./processes');

function entriesOf(file) {
    let text = '';
    try { text = fs.readFileSync(file, 'utf8'); } catch (error) { if (error.code !== 'ENOENT') throw error; }
    // A line still being written is left for the next reading.
    const lines = text.split('\n');
    lines.pop();
    return lines.filter(Boolean).map((line) => JSON.parse(line));
}

function spyLog(file) {
    const read = () => {
        const entries = entriesOf(file);
        const requests = entries.filter((e) => e.to === 'inspector').map((e) => e.message);
        const toFrontEnd = entries.filter((e) => e.to === 'front-end').map((e) => e.message);
        const answerTo = (id) => toFrontEnd.find((m) => m.id === id);
        const breakpointsAt = (line) => requests.filter((m) => m.method === 'Debugger.setBreakpointByUrl' && m.params.lineNumber === line);
        return { entries, requests, toFrontEnd, answerTo, breakpointsAt };
    };
    return {
        file,
        entries: () => entriesOf(file),
        // The front-end asked about a Console text matching `pattern`.
        typed(pattern) {
            return read().requests.some((m) => m.params && typeof m.params.expression === 'string' && new RegExp(pattern).test(m.params.expression));
        },
        // The Console's evaluate of `text` went to the inspector and its answer, of description `description`, came back.
        evaluated(text, description) {
            const { requests, answerTo } = read();
            return requests.some((m) => {
                if (m.method !== 'Runtime.evaluate' || m.params.expression !== text || m.params.objectGroup !== 'console') return false;
                const answer = answerTo(m.id);
                return Boolean(answer && answer.result && answer.result.result.description === description);
            });
        },
        // Debugger.paused in function `fn` reached the front-end, and so did the scope with `variable` of description `description`.
        paused(fn, variable, description) {
            const { requests, toFrontEnd, answerTo } = read();
            const paused = toFrontEnd.some((m) => m.method === 'Debugger.paused' && m.params.callFrames[0].functionName === fn);
            const scope = requests.some((m) => {
                if (m.method !== 'Runtime.getProperties') return false;
                const answer = answerTo(m.id);
                return Boolean(answer && answer.result && answer.result.result.some((p) => p.name === variable && p.value && p.value.description === description));
            });
            return paused && scope;
        },
        // The front-end sent a request for `method`.
        sent: (method) => read().requests.some((m) => m.method === method),
        // How many requests for `method` the front-end sent.
        count: (method) => read().requests.filter((m) => m.method === method).length,
        // The front-end set a breakpoint by URL at `line` (0-based) with no condition, or with one containing `condition`.
        breakpoint: (line, condition) => read().breakpointsAt(line).some((m) =>
            (condition === undefined ? !m.params.condition : (m.params.condition || '').includes(condition))),
        // Debugger.paused reached the front-end with the breakpoint set at `line` among its hitBreakpoints.
        hit(line) {
            const { toFrontEnd, answerTo, breakpointsAt } = read();
            const ids = breakpointsAt(line).map((m) => answerTo(m.id)).filter((a) => a && a.result).map((a) => a.result.breakpointId);
            return toFrontEnd.some((m) => m.method === 'Debugger.paused' && (m.params.hitBreakpoints || []).some((id) => ids.includes(id)));
        },
        // The last Debugger.paused is in function `fn` at `line` (0-based).
        at(fn, line) {
            const paused = read().toFrontEnd.filter((m) => m.method === 'Debugger.paused').pop();
            const top = paused && paused.params.callFrames[0];
            return Boolean(top) && top.functionName === fn && top.location.lineNumber === line;
        },
        // The properties of the Console's result for `text` were asked for.
        expanded(text) {
            const { requests, answerTo } = read();
            const results = requests.filter((m) => m.method === 'Runtime.evaluate' && m.params.expression === text && m.params.objectGroup === 'console')
                .map((m) => answerTo(m.id)).filter((a) => a && a.result && a.result.result.objectId).map((a) => a.result.result.objectId);
            return requests.some((m) => m.method === 'Runtime.getProperties' && results.includes(m.params.objectId));
        },
        // The Console asked about `text` to complete what follows it.
        completion: (text) => read().requests.some((m) => m.method === 'Runtime.evaluate' && m.params.objectGroup === 'completion' && m.params.expression === text),
        // Node's console call with an argument matching `pattern` reached the front-end.
        logged: (pattern) => read().toFrontEnd.some((m) => m.method === 'Runtime.consoleAPICalled' &&
            m.params.args.some((a) => new RegExp(pattern).test(String(a.value ?? a.description)))),
        // The front-end sent a request for `method` on the WebSocket of path "/<target>".
        sentTo: (target, method) => read().entries.some((e) => e.to === 'inspector' && e.target === `/${target}` && e.message.method === method),
        // Debugger.paused in `fn` reached the front-end from that target.
        pausedOn: (target, fn) => read().entries.some((e) => e.to === 'front-end' && e.target === `/${target}` && e.message.method === 'Debugger.paused' &&
            e.message.params.callFrames[0].functionName === fn),
        // How many requests were answered in the broken way `mode`.
        http: (mode) => read().entries.filter((e) => e.http === mode).length,
        // Both ends of the WebSocket closed.
        closed: () => { const { entries } = read(); return entries.some((e) => e.closed === 'inspector') && entries.some((e) => e.closed === 'front-end'); },
    };
}

// The machine's monotonic clock, in ms, at this process's performance.now() 0:
// turns a spy log entry's `monotonic` time into this process's clock. Its
// epoch `at` is no common ground: a wall-clock step (as when the machine is
// paused and resumed) between the starts of two processes shifts one
// process's timeOrigin against the other's.
const monotonicOrigin = Number(process.hrtime.bigint()) / 1e6 - performance.now();
const spyTime = (entry) => entry.monotonic - monotonicOrigin;

// Reads the spy's log as it grows: each call returns the entries written
// since the last one (a line still being written waits for the next call).
function logReader(logFile) {
    let offset = 0;
    let pending = '';
    return () => {
        const bytes = fs.existsSync(logFile) ? fs.readFileSync(logFile).subarray(offset) : Buffer.alloc(0);
        offset += bytes.length;
        const lines = (pending + bytes.toString('utf8')).split('\n');
        pending = lines.pop();
        return lines.map((line) => JSON.parse(line));
    };
}

// Follows the spy's log: every message the front-end sends goes to each
// watcher `(message, at) => done?` (at on this process's performance clock)
// until it answers true. `when(test)` resolves with the time of the first
// request that passes `test`.
function followRequests(logFile) {
    const watchers = new Set();
    const read = logReader(logFile);
    let stopped = false;
    (async () => {
        while (!stopped) {
            for (const entry of read()) {
                if (entry.to !== 'inspector') continue;
                for (const w of [...watchers]) if (w(entry.message, spyTime(entry))) watchers.delete(w);
            }
            await sleep(5);
        }
    })();
    const when = (test) => new Promise((resolve) => watchers.add((m, at) => (test(m) ? (resolve(at), true) : false)));
    return { when, stop: () => { stopped = true; } };
}

module.exports = { spyLog, spyTime, logReader, followRequests };
