// The real program under Wine with the stand-in WebView2 runtime installed
// into a Wine prefix of its own (as standin_test.js installs it), for what
// the window does about navigations:
// - the page's own navigations and its frames', raised by the stand-in as the
//   runtime raises them: another origin is cancelled; the start address, a
//   reload and the start address's origin are not;
// - --follow against a /json that flaps between two real targets at every
//   poll (flappingInspector): not a Navigate at every change, and the last
//   Navigate to the target the peer keeps to in the end;
// - --follow with a standard output nobody reads: the window is created, and
//   30 restarts of a real node are each followed by a Navigate.
//   TARNIX_PROGRAM=<program.exe> node navigation_test.js <EmbeddedBrowserWebView.dll> <assets folder>
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
    session, addressLines, embeddedAddress, flappingInspector, sleep, startNode, startSpy, waitFor, wineSession, windowsPath,
} = require('../../support');

const program = path.resolve(process.env.TARNIX_PROGRAM);
const [standin, assets] = process.argv.slice(2).map((p) => path.resolve(p));
const script = ['-e', 'setInterval(() => {}, 1000)'];

session('stand-in: navigations', async (s) => {
    for (const name of Object.keys(s.env)) if (name.startsWith('WEBVIEW2_')) delete s.env[name];
    // A crash ends the program at once instead of waiting in Wine's debugger.
    const wine = wineSession(s, {
        prefix: path.join(path.dirname(program), 'wineprefix-standin-navigation'),
        env: { WINEDLLOVERRIDES: 'mscoree,mshtml=;winedbg.exe=d' },
    });

    // The stand-in where the Evergreen installer puts the runtime, recorded in the registry.
    const version = '120.0.2210.91';
    const installed = path.join(wine.prefix, 'drive_c', 'Program Files (x86)', 'Microsoft', 'EdgeWebView', 'Application', version);
    fs.mkdirSync(path.join(installed, 'EBWebView', 'x64'), { recursive: true });
    fs.copyFileSync(standin, path.join(installed, 'EBWebView', 'x64', 'EmbeddedBrowserWebView.dll'));
    const key = 'HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}';
    if (!await wine.reg('add', key, '/v', 'EBWebView', '/d', `C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\${version}`, '/f')) {
        throw new Error('the stand-in could not be recorded in the registry');
    }
    // The program in a folder of its own: no WebView2Loader.dll beside it.
    const exe = path.join(s.work, 'app', path.basename(program));
    fs.mkdirSync(path.dirname(exe));
    fs.copyFileSync(program, exe);

    // The program in the background; { child, lines() (the stand-in's record), err() }.
    let runs = 0;
    const launch = (args, standinScript, { stdout = 'ignore' } = {}) => {
        const log = path.join(s.work, `standin-${++runs}.log`);
        const errFile = `${log}.err`;
        const child = s.spawn(wine.loader, [exe, ...args], {
            cwd: s.work,
            stdio: ['ignore', stdout, fs.openSync(errFile, 'w')],
            env: { ...s.env, ...wine.env, TARNIX_STANDIN_LOG: windowsPath(log), TARNIX_STANDIN_SCRIPT: standinScript, TARNIX_STANDIN_ASSETS: windowsPath(assets) },
        });
        const read = (file) => { try { return fs.readFileSync(file, 'utf8'); } catch { return ''; } };
        return { child, lines: () => read(log).split('\n'), err: () => read(errFile) };
    };
    const failedChecks = (run) => run.lines().filter((line) => line.startsWith('check FAILED'));
    // Ends a --follow run through the stand-in's close file, with status 0.
    const closeFollowing = async (run, closeFile) => {
        fs.writeFileSync(closeFile, '');
        if (!await waitFor(30, () => run.child.status !== undefined)) {
            s.fail('still running 30 s after the close request');
            run.child.kill('SIGTERM');
            await run.child.exited;
            return;
        }
        s.check(run.child.status === 0, () => `exit status ${run.child.status} (stderr: ${run.err()})`);
        s.check(run.err() === '', () => `stderr: ${run.err()}`);
        s.check(!failedChecks(run).length, () => failedChecks(run).join('\n'));
    };

    await s.case('the page\'s navigations', async () => {
        const node = await startNode(s, script);
        const start = embeddedAddress(node.wsTarget);
        const rows = [
            // name | the page's navigation (for the stand-in's script) | outcome
            ['a reload', 'reload', 'goes ahead'],
            ['the start address again', `top ${start}`, 'goes ahead'],
            ['another page of the same origin', 'top http://devtools.localhost/devtools_app.html?panel=sources', 'goes ahead'],
            ['another origin', 'top http://127.0.0.1:9/away.html', 'cancelled'],
            ['another origin, the start host as user name', 'top http://devtools.localhost@127.0.0.1:9/', 'cancelled'],
            ['a page without an origin', 'top data:text/html,<h1>taken</h1>', 'cancelled'],
            ['the whole window to about:blank', 'top about:blank', 'cancelled'],
            ['a frame of another origin', 'frame http://127.0.0.1:9/frame.html', 'cancelled'],
            ['a frame of the same origin', 'frame http://devtools.localhost/frame.html', 'goes ahead'],
            ['a frame\'s first document', 'frame about:blank', 'goes ahead'],
            ['a frame\'s srcdoc', 'frame about:srcdoc', 'goes ahead'],
        ];
        const file = path.join(s.work, 'navigations');
        fs.writeFileSync(file, rows.map((r) => r[1]).join('\n') + '\n');
        const run = launch([node.addr], `navigations=${windowsPath(file)}`);
        if (!s.check(await waitFor(90, () => run.child.status !== undefined), 'the program did not end within 90 s')) return;
        s.check(run.child.status === 0, () => `exit status ${run.child.status} (stderr: ${run.err()})`);
        const lines = run.lines();
        s.check(lines.includes('webview.add_NavigationStarting') && lines.includes('webview.add_FrameNavigationStarting'),
            'the program registered no navigation handlers');
        let at = lines.indexOf(`NavigationStarting "${start}": goes ahead`);
        if (!s.check(at >= 0, () => `the start address's navigation did not go ahead:\n${lines.join('\n')}`)) return;
        for (const [name, line, outcome] of rows) {
            const event = line.startsWith('frame ') ? 'FrameNavigationStarting' : 'NavigationStarting';
            const address = line === 'reload' ? start : line.slice(line.indexOf(' ') + 1);
            const found = lines.findIndex((l, i) => i > at && l.startsWith(`${event} "${address}": `));
            if (!s.check(found > at, () => `${name}: no ${event} for ${address}, in order`)) continue;
            s.check(lines[found] === `${event} "${address}": ${outcome}`, () => `${name}: ${lines[found]}, expected ${outcome}`);
            at = found;
        }
        s.check(!failedChecks(run).length, () => failedChecks(run).join('\n'));
        await node.stop();
    });

    // The stand-in's Navigate lines as they arrive, each with the time it was seen.
    const watchNavigates = (run) => {
        const seen = [];
        let stopped = false;
        (async () => {
            while (!stopped) {
                const navigates = run.lines().filter((line) => line.startsWith('webview.Navigate "'));
                for (const line of navigates.slice(seen.length)) seen.push({ address: line.slice('webview.Navigate "'.length, -1), at: performance.now() });
                await sleep(20);
            }
        })();
        s.defer(() => { stopped = true; });
        return seen;
    };

    await s.case('--follow against a flapping /json', async () => {
        const peer = await flappingInspector(s);
        const closeFile = path.join(s.work, 'close-flapping');
        const run = launch(['--follow', peer.addr], `follow=${windowsPath(closeFile)}`);
        const navigates = watchNavigates(run);
        if (!s.check(await waitFor(90, () => navigates.length > 0), () => `no first Navigate (stderr: ${run.err()})`)) return;
        const begin = performance.now();
        await sleep(10000);
        const end = performance.now();
        const served = peer.served.filter((r) => r.at >= begin && r.at < end).length;
        const during = navigates.filter((n) => n.at >= begin && n.at < end);
        console.log(`flapping for 10 s: ${during.length} Navigate calls for ${served} target changes served`);
        s.check(served > 10, `the program asked for /json only ${served} times in 10 s`);
        s.check(during.length < served, () => `${during.length} Navigate calls for ${served} changes: every change was followed`);
        // Once it has flapped a while, never again twice within a second.
        const late = during.filter((n) => n.at - begin >= 5000);
        const close = late.filter((n, i) => i > 0 && n.at - late[i - 1].at < 900);
        s.check(!close.length, () => `${close.length} Navigate calls less than 0.9 s after the one before, after 5 s of flapping`);

        const address = (i) => embeddedAddress(`${peer.addr}/${peer.targets[i]}`);
        const last = navigates[navigates.length - 1].address === address(0) ? 1 : 0;
        peer.settle(last);
        s.check(await waitFor(20, () => navigates[navigates.length - 1].address === address(last)),
            () => `the last Navigate is not to the last target: ${navigates[navigates.length - 1].address}`);
        const count = navigates.length;
        await sleep(3000);
        s.check(navigates.length === count, 'navigated again after the last target');
        // The program's own navigations all went ahead: the rule's start moved with each.
        const cancelled = run.lines().filter((l) => l.startsWith('NavigationStarting "') && l.endsWith(': cancelled'));
        s.check(!cancelled.length, () => `the program's own navigations were cancelled:\n${cancelled.join('\n')}`);
        await closeFollowing(run, closeFile);
    });

    await s.case('--follow with a standard output nobody reads: 30 restarts', async () => {
        const fifo = path.join(s.work, 'stdout');
        execFileSync('mkfifo', [fifo]);
        const { O_RDONLY, O_WRONLY, O_NONBLOCK } = fs.constants;
        const reader = fs.openSync(fifo, O_RDONLY | O_NONBLOCK);
        const filler = fs.openSync(fifo, O_WRONLY | O_NONBLOCK);
        s.defer(() => { fs.closeSync(reader); fs.closeSync(filler); });
        const chunk = Buffer.alloc(4096, '.');
        for (;;) { try { fs.writeSync(filler, chunk); } catch (error) { if (error.code === 'EAGAIN') break; throw error; } }
        let node = await startNode(s, script);
        const spy = await startSpy(s, node.addr);  // the address stays across restarts
        const closeFile = path.join(s.work, 'close-stuck');
        const stdout = fs.openSync(fifo, O_WRONLY);
        const run = launch(['--follow', spy.addr], `follow=${windowsPath(closeFile)}`, { stdout });
        fs.closeSync(stdout);
        const navigated = (id) => run.lines().includes(`NavigationStarting "${embeddedAddress(`${spy.addr}/${id}`)}": goes ahead`);
        if (!s.check(await waitFor(90, () => navigated(node.id)), () => `the window was not created (stderr: ${run.err()})`)) return;
        for (let i = 1; i <= 30; i++) {
            await sleep(200 + Math.random() * 300);
            await node.stop();
            node = await startNode(s, script, { port: node.port });
            if (!s.check(await waitFor(60, () => navigated(node.id)), `restart ${i}: no navigation to the new target within 60 s`)) return;
        }
        // Read again, standard output ends with the last target's lines.
        const expected = addressLines(`${spy.addr}/${node.id}`);
        let out = '';
        const drained = () => {
            const buffer = Buffer.alloc(65536);
            for (;;) {
                let got = 0;
                try { got = fs.readSync(reader, buffer); } catch (error) { if (error.code === 'EAGAIN') break; throw error; }
                if (!got) break;
                out += buffer.subarray(0, got).toString('utf8');
            }
            return out.endsWith(expected);
        };
        s.check(await waitFor(20, drained), () => `the output ends:\n${out.slice(-300)}\nexpected:\n${expected}`);
        await closeFollowing(run, closeFile);
    });
});
