// The real window end to end on an X server (run under xvfb-run): a real
// `node --inspect`, the real program without --print-url, the front-end
// attaching to the inspector, the window closed the way a window manager
// asks, and the ways the window cannot open.
//   node window_test.js [screenshot.png]      (TARNIX_PROGRAM, TARNIX_X11_WINDOW: see tests/support/window.js)
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const {
    session, buildTools, startNode, openWindow, consoleLines, x11, findWindow, confined, webProcess, waitFor, sleep, run,
} = require('../support');

const tools = buildTools();
const screenshot = process.argv[2] || '';

// A variable of the web process's environment as it started, or undefined.
function webProcessVariable(pid, name) {
    const web = webProcess(pid);
    if (!web) return undefined;
    const entry = fs.readFileSync(`/proc/${web}/environ`, 'latin1').split('\0').find((e) => e.startsWith(`${name}=`));
    return entry === undefined ? undefined : entry.slice(name.length + 1);
}

session('window end to end', async (s) => {
    if (!process.env.DISPLAY) throw new Error('no X server (run under xvfb-run)');
    // A real inspector on a small script.
    const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);
    const lines = consoleLines(node.wsTarget);
    const addr = node.addr;

    // The default front-end from the embedded files: it loads its modules
    // under the devtools scheme and opens the WebSocket to the inspector.
    await s.case('default front-end', async () => {
        const win = await openWindow(s, { tools, addr });
        s.expect(win.out(), lines, 'stdout');
        if (win.id) {
            const size = x11(tools, 'size', win.id).stdout.trim();
            s.check(size === '800x600', `window size ${size}, expected 800x600`);
            s.check(await waitFor(5, () => x11(tools, 'focused', win.id).status === 0), 'the window does not have the keyboard focus');
        }
        if (await win.attached(node, 1)) {
            await sleep(1000);  // let the first panel paint
            if (screenshot) s.check(win.screenshot(screenshot), 'no screenshot');
            // The page reaches the screen, however this machine draws it.
            const colours = win.colours();
            s.check(colours > 16, `the window's picture holds ${colours} colours: the front-end is not painted`);
            s.check(confined(win.pid), () => `the web process runs outside its sandbox:\n${spawnSync('ps', ['-ef', '--forest'], { encoding: 'utf8' }).stdout}`);
            // The page's heap growth is bounded from the web process's start.
            const growth = webProcessVariable(win.pid, 'JSC_heapGrowthMaxIncrease');
            s.check(growth !== undefined, 'the web process started without JSC_heapGrowthMaxIncrease');
        }
        await win.close();
    });

    // An overriding address in the scheme's own form is served the same way.
    // A JavaScriptCore option the user set reaches the web process as set.
    await s.case('devtools:// override', async () => {
        const win = await openWindow(s, {
            tools, addr, env: { TARNIX_INSPECTOR_FRONTEND: 'devtools://localhost/js_app.html?ws={ws}&v8only=true', JSC_heapGrowthMaxIncrease: '3.5' },
        });
        if (await win.attached(node, 2)) {
            const growth = webProcessVariable(win.pid, 'JSC_heapGrowthMaxIncrease');
            s.check(growth === '3.5', `the web process has JSC_heapGrowthMaxIncrease=${growth}, not the user's 3.5`);
        }
        await win.close();
    });

    // Closed while the front-end is still loading: the same clean end, the
    // pending page requests abandoned.
    await s.case('closed while loading', async () => {
        const win = await openWindow(s, { tools, addr });
        await win.close();
    });

    // A page that closes itself takes only the web view with it: the window
    // stays until its own close request.
    await s.case('page closes itself', async () => {
        const win = await openWindow(s, {
            tools, addr, env: { TARNIX_INSPECTOR_FRONTEND: 'data:text/html,<title>{ws}</title><script>setTimeout(() => window.close(), 300)</script>' },
        });
        await sleep(2000);
        s.check(!win.gone(), 'the program ended when the page closed itself');
        s.check(win.id && findWindow(tools), 'the window went with the page');
        await win.close();
    });

    // A page that sets location.href to another origin stays where it is,
    // without a word; a page of its own origin, and a reload, are let through.
    await s.case('navigation stays within the origin', async () => {
        const pagesLog = path.join(s.work, 'pages.log');
        const server = s.spawn(process.execPath, [path.join(__dirname, '..', 'support', 'navigation_pages.js'), pagesLog], { stdio: ['ignore', 'pipe', 'ignore'] });
        const port = await new Promise((resolve) => server.stdout.once('data', (chunk) => resolve(String(chunk).trim())));
        const requests = () => (fs.existsSync(pagesLog) ? fs.readFileSync(pagesLog, 'utf8').split('\n').filter(Boolean) : []);
        const win = await openWindow(s, { tools, addr, env: { TARNIX_INSPECTOR_FRONTEND: `http://127.0.0.1:${port}/start.html?ws={ws}` } });
        s.check(await waitFor(20, () => requests().includes('/reloaded')),
            () => `the page did not go on to /second.html and reload it; requests:\n${requests().join('\n')}`);
        s.check(!requests().includes('/away.html'), 'the page left its origin for http://localhost:…/away.html');
        s.check(requests().filter((r) => r === '/second.html').length === 2, '/second.html was not loaded twice (once, then reloaded)');
        await win.close();
    });

    // Where the sandbox cannot start (here: no namespace may be created, as
    // where unprivileged user namespaces are restricted), the web view runs
    // unconfined after one line of warning, and the window works as before.
    await s.case('sandbox cannot start', async () => {
        if ((await run('unshare', ['--user', '--map-root-user', 'true'])).status !== 0) {
            s.skip('this machine lets no process make a user namespace');
            return;
        }
        const before = node.attachedCount();
        const win = await openWindow(s, {
            tools, addr, program: 'unshare',
            args: ['--user', '--map-root-user', 'sh', '-c', 'for f in /proc/sys/user/max_*_namespaces; do echo 0 > $f; done; exec "$0" "$@"', tools.program],
        });
        if (await win.attached(node, before + 1)) {
            const web = webProcess(win.pid);
            s.check(web, 'no web process');
            // unshare and sh each exec the next: the window's process is the program's.
            if (web) s.check(fs.readlinkSync(`/proc/${web}/ns/pid`) === fs.readlinkSync(`/proc/${win.pid}/ns/pid`), 'the web process is in a pid namespace of its own');
        }
        await win.close(/^tarnix_inspector: warning: the web view runs without its sandbox: bwrap: /);
        s.check(win.err().split('\n').filter(Boolean).length === 1, () => `stderr is not one line:\n${win.err()}`);
    });

    // Runs that end by themselves in the window's error report: status 1, the
    // three lines, then the report.
    const alone = path.join(s.work, 'alone');
    const windowErrors = [
        // name | variables (undefined: unset) | program | the cause
        { name: 'no DISPLAY', env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined }, cause: 'cannot open display: DISPLAY is not set' },
        { name: 'no X server at DISPLAY', env: { WAYLAND_DISPLAY: undefined, DISPLAY: ':9876' }, cause: 'cannot open display :9876' },
        // Neither beside the executable nor where it is installed: the report names the installed place.
        {
            name: 'window module missing', env: {}, program: path.join(alone, path.basename(tools.program)),
            cause: `${s.work}/lib/tarnix_inspector/tarnix_window_gtk.so: cannot open shared object file: No such file or directory`,
        },
    ];
    fs.mkdirSync(alone);
    fs.copyFileSync(tools.program, path.join(alone, path.basename(tools.program)));
    fs.chmodSync(path.join(alone, path.basename(tools.program)), 0o755);
    for (const row of windowErrors) {
        await s.case(row.name, async () => {
            const env = { ...s.env, ...row.env };
            for (const [name, value] of Object.entries(env)) if (value === undefined) delete env[name];
            const r = await run(row.program || tools.program, [addr], { env });
            s.check(r.status === 1, `exit status ${r.status}, expected 1`);
            s.expect(r.out, lines, 'stdout');
            s.expect(r.err, `Error: failed to create inspector window\n\nCaused by:\n    ${row.cause}\n`, 'stderr');
        });
    }

    // Print mode never loads GTK: not linked, and not opened at run time.
    await s.case('print mode loads no GTK', async () => {
        const linked = (await run('ldd', [tools.program])).out.split('\n').filter((l) => /gtk|gdk|webkit|glib/i.test(l));
        s.check(linked.length === 0, `linked: ${linked.join('\n')}`);
        const r = await run(tools.program, ['--print-url', addr], { env: { ...s.env, LD_DEBUG: 'files' } });
        const loaded = [...new Set((r.err.match(/file=[^ ]+/g) || []))].sort();
        s.expect(loaded.join('\n'), 'file=libc.so.6', 'print mode loaded');
    });
    if (screenshot) console.log(`screenshot: ${screenshot}`);
});
