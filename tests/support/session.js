// A driver's run on node's own test runner: one session (a node:test test)
// holds a work folder, the processes it started and its cases; each case is
// a subtest whose checks do not stop it: every failed check is reported as
// "FAIL [case]: message" at once and the case fails at its end, so one run
// shows every fault, and the runner's summary names each failed case.
//   session(title, async (s) => {
//       await s.case('name', async () => { ... s.fail('what is wrong') ... });
//   }, { screenshots: folder });
// A failed check outside any case fails the session. Where `screenshots`
// is given (TARNIX_TEST_FAILURES by default, which the CMake registration
// sets), each failure keeps a screenshot of the X screen named after its case.
// scope() is the same without the test runner, for the benchmarks: its cases
// only say what failed.
'use strict';
const { test } = require('node:test');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn, spawnSync } = require('child_process');
const { killTree, alive } = require('./processes');

// What the user's shell may hold that changes the program's output.
const programEnv = () => {
    const env = { ...process.env };
    for (const name of ['TARNIX_ERROR_BACKTRACE', 'TARNIX_BACKTRACE', 'TARNIX_INSPECTOR_FRONTEND']) delete env[name];
    return env;
};

const started = new Set();  // every process any scope started, for a signal's sake
let signalsTaken = false;
function takeSignals() {
    if (signalsTaken) return;
    signalsTaken = true;
    for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
        process.on(signal, () => { for (const pid of started) killTree(pid); process.exit(1); });
    }
}

const fileName = (text) => text.replace(/[^A-Za-z0-9_-]/g, '_');

function failure(lines) {
    const error = new Error(lines.join('\n'));
    error.stack = error.message;  // the messages say what failed; the runner's stack would say nothing more
    return error;
}

// A work folder, processes and checks; `close()` ends them. `s.case(name,
// fn)` runs a case and resolves with whether it passed.
function scope({ title = 'scope', screenshots = process.env.TARNIX_TEST_FAILURES ?? '' } = {}) {
    takeSignals();
    const work = fs.mkdtempSync(path.join(os.tmpdir(), `${fileName(title).slice(0, 40)}-`));
    if (screenshots) fs.rmSync(screenshots, { recursive: true, force: true });
    const cleanups = [];
    const children = new Set();
    const own = [];  // failures outside any case
    let current = null;
    let failed = false;

    const s = {
        work,
        env: programEnv(),
        get caseName() { return current ? current.name : 'set-up'; },
        get failed() { return failed; },
        // A check that failed: said at once, counted against the current case.
        fail(message) {
            failed = true;
            const name = current ? current.name : 'set-up';
            console.log(`FAIL [${name}]: ${message}`);
            (current ? current.failures : own).push(message);
            if (screenshots && process.env.DISPLAY) {
                fs.mkdirSync(screenshots, { recursive: true });
                const file = path.join(screenshots, `${fileName(name)}.png`);
                if (spawnSync('import', ['-window', 'root', file], { stdio: 'ignore' }).status === 0) console.log(`  screenshot: ${file}`);
            }
            return false;
        },
        // check(condition, message): fails with the message (or what the function gives) unless the condition holds.
        check: (condition, message) => (condition ? true : s.fail(typeof message === 'function' ? message() : message)),
        // expect(actual, expected, what): exact equality of texts (or numbers).
        expect(actual, expected, what) {
            if (actual === expected) return true;
            return s.fail(`${what}:\n${actual}\nexpected:\n${expected}`);
        },
        // Runs one case: its failures are its own; a throw is one more failure.
        async runCase(name, fn, skip = () => {}) {
            const record = { name, failures: [], skip: (reason) => { console.log(`SKIP [${name}]: ${reason}`); skip(reason); } };
            current = record;
            console.log(`case: ${name}`);
            try {
                await fn(record);
            } catch (error) {
                s.fail(error.stack || error.message);
            } finally {
                current = null;
            }
            return record.failures;
        },
        case: async (name, fn) => (await s.runCase(name, fn)).length === 0,
        // skip(reason): the current case is not run here (said in the summary).
        skip: (reason) => current && current.skip(reason),
        // A process of this scope (its tree ended at the close): child_process.spawn's arguments.
        spawn(command, args, spawnOptions = {}) {
            const child = spawn(command, args, { env: s.env, ...spawnOptions });
            child.on('error', (error) => s.fail(`${command}: ${error.message}`));
            children.add(child.pid);
            started.add(child.pid);
            child.exited = new Promise((resolve) => child.once('exit', (code, signal) => {
                children.delete(child.pid);
                started.delete(child.pid);
                child.status = code === null ? 128 + (os.constants.signals[signal] || 0) : code;
                resolve(child.status);
            }));
            return child;
        },
        // Runs `fn` at the close, before the processes are ended.
        defer: (fn) => cleanups.push(fn),
        ownFailures: own,
        async close() {
            for (const fn of cleanups.reverse()) { try { await fn(); } catch (error) { console.log(`clean-up: ${error.message}`); } }
            for (const pid of children) if (alive(pid)) killTree(pid);
            if (!process.env.KEEP) fs.rmSync(work, { recursive: true, force: true });
            else console.log(`work folder kept: ${work}`);
        },
    };
    return s;
}

function session(title, body, options = {}) {
    return test(title, async (t) => {
        const s = scope({ title, ...options });
        s.case = async (name, fn) => {
            let failures = [];
            await t.test(name, async (context) => {
                failures = await s.runCase(name, fn, (reason) => context.skip(reason));
                if (failures.length) throw failure(failures);
            });
            return failures.length === 0;
        };
        try {
            await body(s);
        } catch (error) {
            s.fail(error.stack || error.message);
        } finally {
            await s.close();
        }
        const xvfbLog = process.env.TARNIX_XVFB_LOG;
        if (s.failed && xvfbLog && fs.existsSync(xvfbLog) && fs.statSync(xvfbLog).size) {
            console.log(`X server log:\n${fs.readFileSync(xvfbLog, 'utf8')}`);
        }
        if (s.ownFailures.length) throw failure(s.ownFailures);
    });
}

module.exports = { session, scope, programEnv };
