// The real program, end to end: command lines, a real `node --inspect`, the
// real five-second discovery deadline, exact standard output, standard error
// and exit status.
//   node cli_test.js <program> [runner...]     (runner: tools/wine_run for the .exe)
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { session, run, startNode, fakeInspector, consoleLines, freePort, waitFor, sleep } = require('../support');

const [program, ...runner] = process.argv.slice(2);
const windows = program.endsWith('.exe');
const usage = 'usage: tarnix_inspector [--print-url] [--follow] [--target=TEXT] <inspector-http-addr e.g. 127.0.0.1:9229>';
const failedToRead = (addr) => `Error: failed to read inspector targets from http://${addr}/json\n\nCaused by:\n`;
// The three lines for a target.
const targetLines = consoleLines;
// Replies of a fake inspector: one character a byte.
const bytes = (text) => Buffer.from(text, 'latin1');

session('command line end to end', async (s) => {
    // Without a display the Linux window cannot open: a run without
    // --print-url ends in the window's error report instead of waiting to be closed.
    if (!windows) { delete s.env.DISPLAY; delete s.env.WAYLAND_DISPLAY; }
    // The program (through the runner) with `args` and `env` added: { status, out, err, elapsed }.
    const runProgram = (args, env = {}) => {
        const full = { ...s.env, ...env };
        for (const [name, value] of Object.entries(full)) if (value === undefined) delete full[name];
        return run(runner[0] || program, [...runner.slice(1), ...(runner.length ? [program] : []), ...args], { env: full });
    };
    let r = null;
    const expectStatus = (status) => s.check(r.status === status, () => `exit status ${r.status}, expected ${status} (stderr: ${r.err})`);
    const expectOut = (out) => s.expect(r.out, out, 'stdout');
    const expectErr = (err) => s.expect(r.err, err, 'stderr');
    // Fixed texts around anything.
    const expectErrLike = (prefix, suffix = '') => s.check(r.err.startsWith(prefix) && r.err.endsWith(suffix) && r.err.length >= prefix.length + suffix.length,
        () => `stderr:\n${r.err}\nexpected:\n${prefix}...${suffix}`);

    // A real inspector.
    const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);
    const { addr, wsTarget } = node;
    const lines = consoleLines(wsTarget);

    // The slow cases wait out the real deadline; run them beside the others.
    const refusedPort = await freePort();
    // A head that never ends, megabytes long: every attempt reads it to the close.
    const huge = await fakeInspector(s, bytes('HTTP/1.0 200 OK\r\n'), 8 << 20);
    // Three targets, as an engine with workers lists them; --target picks one.
    const targets = '[{"id":"m1","title":"main.js","url":"file:///app/main.js","webSocketDebuggerUrl":"ws://h:1/m1"},\n' +
        '{"id":"w1","title":"worker: resize","url":"file:///app/resize.js","webSocketDebuggerUrl":"ws://h:1/w1"},\n' +
        '{"id":"u1","title":"worker: upload","url":"file:///app/upload.js","webSocketDebuggerUrl":"ws://h:1/u1"}]';
    const targetsFake = await fakeInspector(s, bytes(`HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n${targets}`));
    const emptyFake = await fakeInspector(s, bytes('HTTP/1.0 200 OK\r\n\r\n[]'));
    const slow = {
        refused: runProgram(['--print-url', `127.0.0.1:${refusedPort}`]),
        p: runProgram(['-p', addr]),
        huge: runProgram(['--print-url', huge.addr]),
        nomatch: runProgram(['--print-url', '--target=Upload', targetsFake.addr]),
        empty: runProgram(['--print-url', emptyFake.addr]),
    };

    for (const args of [[], ['--print-url'], ['--print-url', '--verbose', '--']]) {
        await s.case(`usage: [${args.join(' ')}]`, async () => {
            r = await runProgram(args);
            expectStatus(1); expectOut(''); expectErr(`Error: ${usage}\n`);
        });
    }

    for (const args of [['--print-url', addr], [addr, '--print-url'], ['--verbose', '--PRINT-URL', '--print-url=1', addr, '--print-url', 'extra'],
        ['--print-url', '--follow', addr], ['--follow', '--print-url', `--target=${wsTarget}`, addr]]) {
        await s.case(`print mode: [${args.join(' ')}]`, async () => {
            r = await runProgram(args);
            expectStatus(0); expectOut(lines); expectErr('');
        });
    }

    await s.case('override', async () => {
        r = await runProgram(['--print-url', addr], { TARNIX_INSPECTOR_FRONTEND: 'http://127.0.0.1:8000/inspector.html?ws={ws}&panel={ws}' });
        expectStatus(0); expectErr('');
        expectOut(`tarnix_inspector: ws target  = ${wsTarget}\ntarnix_inspector: devtools   = http://127.0.0.1:8000/inspector.html?ws=${wsTarget}&panel=${wsTarget}\n` +
            'tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)\n');
    });

    await s.case('--Print-Url is not the flag', async () => {
        r = await runProgram(['--Print-Url', addr]);
        expectOut(lines);
        if (r.status === 1 && windows) {
            // The window is shown, then the web view fails: this Wine prefix has
            // no WebView2 runtime, so the cause is the missing runtime's, as
            // Microsoft's loader reports it (file not found).
            s.check(/^Error: failed to create webview \(is the WebView2 runtime installed\?\)\n\nCaused by:\n    WebView2 error: Error \{ code: HRESULT\(0x80070002\), message: "([^"\\]|\\.)+" \}\n$/.test(r.err),
                () => `stderr:\n${r.err}\nexpected the web view failure report`);
        } else if (r.status === 1) {
            expectErrLike('Error: failed to create inspector window\n\nCaused by:\n');
        } else {
            s.fail(`without the flag the window must open or fail with its report (status ${r.status})`);
        }
    });

    const backtraceTable = [
        // name | variables (undefined: unset) | what follows the usage error
        ['backtrace on', { TARNIX_ERROR_BACKTRACE: '1' }, '\n\nStack backtrace:\n   0: '],
        ['backtrace: empty value is on', { TARNIX_ERROR_BACKTRACE: undefined, TARNIX_BACKTRACE: '' }, '\n\nStack backtrace:\n'],
        ['backtrace: error setting 0 wins', { TARNIX_ERROR_BACKTRACE: '0', TARNIX_BACKTRACE: '1' }, null],
        ['backtrace: general setting 0', { TARNIX_ERROR_BACKTRACE: undefined, TARNIX_BACKTRACE: '0' }, null],
    ];
    for (const [name, env, backtrace] of backtraceTable) {
        await s.case(name, async () => {
            r = await runProgram([], env);
            expectStatus(1);
            if (backtrace) expectErrLike(`Error: ${usage}${backtrace}`, '\n');
            else expectErr(`Error: ${usage}\n`);
        });
    }

    const picks = [
        // --target= | the target taken
        ['worker', 'h:1/w1'], ['upload.js', 'h:1/u1'], ['u1', 'h:1/u1'], ['main', 'h:1/m1'], ['h:1/w', 'h:1/w1'],
    ];
    for (const [text, target] of picks) {
        await s.case(`target: --target=${text}`, async () => {
            r = await runProgram(['--print-url', `--target=${text}`, targetsFake.addr]);
            expectStatus(0); expectErr(''); expectOut(targetLines(target));
        });
    }

    // The target asked for appears while the engine starts: taken before the deadline.
    await s.case('target listed later', async () => {
        const file = path.join(s.work, 'late');
        fs.writeFileSync(file, 'HTTP/1.0 200 OK\r\n\r\n[{"id":"m1","webSocketDebuggerUrl":"ws://h:1/m1"}]');
        const late = await fakeInspector(s, { file });
        sleep(1500).then(() => fs.writeFileSync(file,
            'HTTP/1.0 200 OK\r\n\r\n[{"id":"m1","webSocketDebuggerUrl":"ws://h:1/m1"},{"id":"w2","webSocketDebuggerUrl":"ws://h:1/w2"}]'));
        r = await runProgram(['--print-url', '--target=w2', late.addr]);
        expectStatus(0); expectErr(''); expectOut(targetLines('h:1/w2'));
        s.check(r.elapsed >= 1000, `answered after ${Math.round(r.elapsed)} ms, before the target was listed`);
    });

    // An inspector between listening and registering its target answers an
    // empty list (Deno does): asked again until the target is listed, with or
    // without --target. An empty list ever after ends as one that never has the target.
    const emptyThenTarget = (empties, list) => ({
        replies: [...Array(empties).fill('HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[ ]'),
            `HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n${list}`],
    });
    const starting = [
        // name | replies | flags | the target taken
        ['empty list three times, then the target', emptyThenTarget(3, '[{"id":"m1","webSocketDebuggerUrl":"ws://h:1/m1"}]'), [], 'h:1/m1'],
        ['empty list, then targets, --target', emptyThenTarget(2, targets), ['--target=upload'], 'h:1/u1'],
    ];
    for (const [name, replies, flags, target] of starting) {
        await s.case(`starting inspector: ${name}`, async () => {
            const fake = await fakeInspector(s, replies);
            r = await runProgram(['--print-url', ...flags, fake.addr]);
            expectStatus(0); expectErr(''); expectOut(targetLines(target));
        });
    }

    // Replies a real inspector never sends: reply | exit status | stdout | stderr after the first lines (or null: not checked).
    const replies = [
        {
            name: 'empty body', reply: 'HTTP/1.0 200 OK\r\n\r\n', status: 1, out: '',
            cause: '    0: inspector /json was not valid JSON\n    1: EOF while parsing a value at line 1 column 0\n',
        },
        {
            name: 'no target, body quoted with its line breaks', reply: 'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n[\n  {"id": "1"}\n]\n', status: 1,
            cause: '    no webSocketDebuggerUrl in inspector /json: [\n      {"id": "1"}\n    ]\n    \n',
        },
        {
            name: 'non-ASCII target printed unchanged, percent-encoded in the front-end\'s address',
            reply: 'HTTP/1.1 200 OK\r\n\r\n[{"webSocketDebuggerUrl":"wss://h:1/\\u00fcn\xc3\xaf\xe2\x80\x94"}]', status: 0,
            out: 'tarnix_inspector: ws target  = h:1/ünï—\ntarnix_inspector: devtools   = http://devtools.localhost/js_app.html?wss=h:1/%C3%BCn%C3%AF%E2%80%94&experiments=true&v8only=true\n' +
                'tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)\n',
        },
        // A hostile inspector's control characters are shown, never obeyed:
        // the address lines stay one line each, the quoted reply keeps only its line breaks.
        {
            name: 'control characters in the target',
            reply: 'HTTP/1.1 200 OK\r\n\r\n[{"webSocketDebuggerUrl":"ws://h:1/\\u001b]0;TITLE\\u0007\\u001b[31mred\\nx\\u009b2J\\u007f"}]', status: 0,
            out: String.raw`tarnix_inspector: ws target  = h:1/\u001b]0;TITLE\u0007\u001b[31mred\u000ax\u009b2J\u007f` + '\n' +
                'tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=h:1/%1B]0;TITLE%07%1B[31mred%0Ax%C2%9B2J%7F&experiments=true&v8only=true\n' +
                'tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)\n',
        },
        {
            name: 'control characters in the quoted body', reply: 'HTTP/1.1 200 OK\r\n\r\n[\r\n\t{"id": "\\u001b"}\r]\n', status: 1,
            cause: `    no webSocketDebuggerUrl in inspector /json: [\r\n    \t{"id": "\\u001b"}\\u000d]\n    \n`,
        },
        {
            name: 'control characters in the status line', reply: 'HTTP/1.0 500 \x1b]0;TITLE\x07\x1b[31mred\xc2\x9b\r\n\r\n', status: 1,
            cause: String.raw`    inspector returned non-200: HTTP/1.0 500 \u001b]0;TITLE\u0007\u001b[31mred\u009b` + '\n',
        },
    ];
    for (const row of replies) {
        await s.case(row.name, async () => {
            const fake = await fakeInspector(s, bytes(row.reply));
            r = await runProgram(['--print-url', fake.addr]);
            expectStatus(row.status);
            if (row.out !== undefined) expectOut(row.out);
            if (row.cause !== undefined) expectErr(failedToRead(fake.addr) + row.cause);
            if (row.name === 'control characters in the target') {
                // What a line-oriented tool sees: the whole address on its line.
                const devtools = r.out.split('\n').filter((l) => l.includes('devtools')).join('\n');
                s.expect(devtools, row.out.split('\n')[1], 'grep devtools');
            }
        });
    }

    if (!windows) {
        await s.case('argument not Unicode', async () => {
            // A byte that is no UTF-8 in an argument: only a shell hands it over as it is.
            const result = spawnSync('sh', ['-c', `exec "$0" --print-url "$(printf '\\377')"`, program], { env: s.env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
            r = { status: result.status, out: result.stdout, err: result.stderr };
            expectStatus(1); expectOut('');
            expectErrLike('Error: command-line argument 2 is not valid Unicode: ', '\n');
        });
    }

    // No usable standard error: still status 1.
    await s.case('no standard error', async () => {
        const result = spawnSync('sh', ['-c', 'exec "$@" >/dev/null 2>&-', 'sh', ...runner, program], { env: s.env, stdio: 'ignore' });
        r = { status: result.status, err: '' };
        expectStatus(1);
    });

    // A pipe whose reader has gone (a fifo opened by both ends, then the
    // reading end closed): every write fails, and no signal may end the program.
    const fifo = path.join(s.work, 'pipe');
    spawnSync('mkfifo', [fifo]);
    const reader = fs.openSync(fifo, 'r+');
    const gone = fs.openSync(fifo, 'w');
    fs.closeSync(reader);
    await s.case('standard error a pipe without reader', async () => {
        r = await run(runner[0] || program, [...runner.slice(1), ...(runner.length ? [program] : [])], { env: s.env, stdout: 'ignore', stderr: gone });
        expectStatus(1);
    });
    await s.case('print mode, standard output a pipe without reader', async () => {
        r = await run(runner[0] || program, [...runner.slice(1), ...(runner.length ? [program] : []), '--print-url', addr], { env: s.env, stdout: gone });
        expectStatus(0); expectErr('');
    });
    fs.closeSync(gone);

    if (!windows) {
        // The process keeps the executable's name (its first 15 bytes, as the
        // kernel keeps it) while it runs, here while it retries a refused port.
        await s.case('process name', async () => {
            const running = s.spawn(program, ['--print-url', `127.0.0.1:${await freePort()}`], { stdio: 'ignore' });
            const real = fs.realpathSync(program);
            await waitFor(2, () => { try { return fs.readlinkSync(`/proc/${running.pid}/exe`) === real; } catch { return false; } });
            const names = [];
            for (let i = 0; i < 20; i++) {
                try { names.push(fs.readFileSync(`/proc/${running.pid}/comm`, 'utf8').trim()); } catch { names.push(''); }
                await sleep(50);
            }
            running.kill('SIGTERM');
            const expected = path.basename(program).slice(0, 15);
            s.check(names.every((n) => n === expected), `process names seen: ${names.join(' ')}`);
        });
    }

    await s.case('refused', async () => {
        r = await slow.refused;
        expectStatus(1); expectOut('');
        const refused = windows ? '(os error 10061)' : 'Connection refused (os error 111)';
        expectErrLike(`${failedToRead(`127.0.0.1:${refusedPort}`)}    0: connect to inspector at 127.0.0.1:${refusedPort}\n    1: `, `${refused}\n`);
        s.check(r.elapsed >= 5000, `reported after ${Math.round(r.elapsed)} ms, before the 5 s deadline`);
    });
    await s.case('-p as address', async () => {
        r = await slow.p;
        expectStatus(1); expectOut('');
        expectErr(`${failedToRead('-p')}    0: connect to inspector at -p\n    1: invalid socket address\n`);
        s.check(r.elapsed >= 5000, `reported after ${Math.round(r.elapsed)} ms, before the 5 s deadline`);
    });
    await s.case('huge head', async () => {
        r = await slow.huge;
        expectStatus(1); expectOut('');
        expectErr(`${failedToRead(huge.addr)}    malformed HTTP response from inspector\n`);
    });
    await s.case('empty list until the deadline', async () => {
        r = await slow.empty;
        expectStatus(1); expectOut('');
        expectErr(`${failedToRead(emptyFake.addr)}    no webSocketDebuggerUrl in inspector /json: []\n`);
        s.check(r.elapsed >= 5000, `reported after ${Math.round(r.elapsed)} ms, before the 5 s deadline`);
    });
    await s.case('--target without a match', async () => {
        r = await slow.nomatch;
        expectStatus(1); expectOut('');
        const quoted = targets.split('\n').map((line, i) => (i ? `    ${line}` : line)).join('\n');
        expectErr(`${failedToRead(targetsFake.addr)}    no target matching "Upload" in inspector /json: ${quoted}\n`);
        s.check(r.elapsed >= 5000, `reported after ${Math.round(r.elapsed)} ms, before the 5 s deadline`);
    });
});
