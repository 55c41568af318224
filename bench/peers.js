// What the window benchmarks share beyond the tests' library (tests/support,
// whose helpers are passed on from here): a real `node --inspect` behind the
// spy with its times, our window on a fresh profile, and the bench-only
// peers: Chromium's bundled DevTools opened from chrome://inspect, and
// Chromium showing a front-end build served over loopback as an app window.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const support = require('../tests/support');
const {
    freePort, sleep, withTimeout, spyScript, spyTime, logReader, followRequests, tree, treePss, treePssByName, ticksPerSecond, treeCpu, cpuBetween,
    killTree, xdotool, waitForWindow,
} = support;

// CHROMIUM= (empty) leaves the peers out.
const chromium = process.env.CHROMIUM ?? ['/usr/bin/chromium'].find((p) => fs.existsSync(p));

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };

// A fresh `node --inspect` running `script` (default: idle) behind a spy.
// `socket` resolves with the time node reports a WebSocket session, `attached`
// with the time the front-end's first Debugger.enable passes the spy (both on
// this process's performance clock); `requests.when(test)` times any other.
// `node` is the child: its stdin and stderr are pipes for the script's use.
async function startInspector(script = 'setInterval(() => {}, 1000)', spyEnv = {}) {
    const port = await freePort();
    const child = spawn(process.execPath, [`--inspect=127.0.0.1:${port}`, '-e', script], { stdio: ['pipe', 'ignore', 'pipe'] });
    let text = '';
    let onSocket;
    const socket = new Promise((resolve) => { onSocket = resolve; });
    const listening = new Promise((resolve) => {
        child.stderr.on('data', (chunk) => {
            text += chunk;
            if (text.includes('Debugger listening')) resolve();
            if (text.includes('Debugger attached.')) onSocket(performance.now());
        });
    });
    await listening;
    const logFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'bench-spy-')), 'spy.log');
    const spy = spawn(process.execPath, [spyScript, `127.0.0.1:${port}`, logFile], { stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, ...spyEnv } });
    const spyPort = await new Promise((resolve) => spy.stdout.once('data', (chunk) => resolve(Number(String(chunk).trim()))));
    const requests = followRequests(logFile);
    const attached = requests.when((m) => m.method === 'Debugger.enable');
    const stop = () => {
        requests.stop();
        child.kill('SIGKILL');
        spy.kill('SIGKILL');
        fs.rmSync(path.dirname(logFile), { recursive: true, force: true });
    };
    return { addr: `127.0.0.1:${spyPort}`, node: child, socket, attached, requests, stop };
}

// The flood benchmarks' script, a chatty script's console: it waits for a
// line on stdin, then writes `lines` console.log lines at once ('flood') or
// 100 every 0.1 s for `steadySeconds` ('steady'), and says 'load done' on
// stderr; `loadDone(inspector)` resolves with the time it says so.
function floodScript({ lines = 100000, steadySeconds = 60 } = {}) {
    return `
const floodLines = ${lines}, steadySeconds = ${steadySeconds};
const line = (i) => console.log('request ' + i + ' handled in ' + (i % 97) + ' ms: GET /api/items?page=' + (i % 13));
process.stdin.once('data', (text) => {
    if (String(text).trim() === 'flood') {
        for (let i = 0; i < floodLines; i++) line(i);
        process.stderr.write('load done\\n');
        return;
    }
    let i = 0;
    const tick = setInterval(() => {
        for (let k = 0; k < 100; k++) line(i++);
        if (i >= steadySeconds * 1000) { clearInterval(tick); process.stderr.write('load done\\n'); }
    }, 100);
});
setInterval(() => {}, 1000);`;
}
const loadDone = (inspector) =>
    new Promise((resolve) => inspector.node.stderr.on('data', (c) => { if (String(c).includes('load done')) resolve(performance.now()); }));

// The Console prompt of the window titled `title` (an xdotool pattern) takes
// keys once the front-end has set it up and the user has clicked into it: a
// click into the Console's empty area below the prompt (which the Console
// hands to the prompt, in every build and window size), then a probe key,
// until the front-end asks about what was typed (1, 11, ...); then cleared.
async function consoleReady(inspector, title, seconds = 60) {
    const typed = inspector.requests.when((m) => m.params && typeof m.params.expression === 'string' && /^1+$/.test(m.params.expression));
    let seen = false;
    typed.then(() => { seen = true; });
    const deadline = performance.now() + seconds * 1000;
    while (!seen && performance.now() < deadline) {
        const window = xdotool('search', '--onlyvisible', '--name', title).stdout.trim().split('\n')[0];
        if (window) {
            xdotool('windowfocus', '--sync', window);
            const geometry = /Geometry: (\d+)x(\d+)/.exec(xdotool('getwindowgeometry', window).stdout);
            if (geometry) xdotool('mousemove', '--window', window, String(geometry[1] >> 1), String(geometry[2] >> 1), 'click', '1');
        }
        xdotool('key', '1');
        await Promise.race([typed, sleep(3000)]);
    }
    if (!seen) throw new Error(`the Console prompt took no keys within ${seconds} s`);
    xdotool('key', 'ctrl+a');
    xdotool('key', 'BackSpace');
}

// Our window on a fresh profile of its own (the web view's storage under a
// new XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME), as Chromium gets a
// fresh --user-data-dir: a figure never depends on what earlier runs left.
// Returns the child; its profile goes with close().
function startOurs(program, args, env = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-ours-'));
    const start = performance.now();
    const child = spawn(program, args, { stdio: 'ignore', env: { ...process.env, ...support.profileEnv(profile), ...env } });
    const close = () => { killTree(child.pid); fs.rmSync(profile, { recursive: true, force: true }); };
    return { child, pid: child.pid, start, close };
}

// A question to the page of a window started with the page probe
// (TARNIX_TEST_PAGE_QUERY=query): the expression's value as JSON text, or
// undefined when the page gave no answer within `seconds`.
async function askPage(query, expression, seconds = 10) {
    fs.writeFileSync(`${query}.part`, `(() => JSON.stringify(${expression}))()`);
    fs.rmSync(`${query}.answer`, { force: true });
    fs.renameSync(`${query}.part`, query);
    for (let i = 0; i < seconds * 10 && !fs.existsSync(`${query}.answer`); i++) await sleep(100);
    return fs.existsSync(`${query}.answer`) ? fs.readFileSync(`${query}.answer`, 'utf8') : undefined;
}

// What Chromium needs on a closed network, as root, with no GPU: see the machine notes.
const chromiumArgs = (profile, windowSize = '800,600') => [`--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check', '--no-sandbox',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
    '--window-position=0,0', `--window-size=${windowSize}`];

// Chromium driven over its remote debugging pipe, attached to its one page by
// a flat session. `send(method, params)` speaks to that page; `listen(f)`
// hears every event of the browser and the page; `setUp(send, listen,
// sessionId)` runs before the page is navigated to `url`. Options: `profile` (a folder the caller
// keeps; by default a fresh one, removed on close), `windowSize` ('w,h'), `headless`,
// `stderr` (where Chromium's own messages go). `close()` kills the browser;
// `quit()` asks it to end, so that it writes its profile, and kills it after
// 20 s.
async function openChromiumPipe(url, { profile, windowSize, headless = false, stderr = 'ignore', setUp = async () => {} } = {}) {
    const own = !profile;
    if (own) profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-chromium-'));
    const child = spawn(chromium, [...chromiumArgs(profile, windowSize), ...(headless ? ['--headless=new'] : []), '--remote-debugging-pipe', 'about:blank'],
                        { stdio: ['ignore', 'ignore', stderr, 'pipe', 'pipe'] });
    let ended = false;
    const exited = new Promise((resolve) => child.once('exit', () => { ended = true; resolve(); }));
    const removeProfile = () => { if (own) fs.rmSync(profile, { recursive: true, force: true }); };
    const close = () => { if (!ended) killTree(child.pid); removeProfile(); };
    const [toBrowser, fromBrowser] = [child.stdio[3], child.stdio[4]];
    let nextId = 1;
    const pending = new Map();
    const listeners = [];
    let buffer = '';
    fromBrowser.on('data', (chunk) => {
        buffer += chunk.toString('utf8');
        let end;
        while ((end = buffer.indexOf('\0')) >= 0) {
            const message = JSON.parse(buffer.slice(0, end));
            buffer = buffer.slice(end + 1);
            if (message.id && pending.has(message.id)) {
                const { resolve, reject } = pending.get(message.id);
                pending.delete(message.id);
                if (message.error) reject(new Error(message.error.message)); else resolve(message.result);
            } else if (message.method) {
                for (const listener of listeners) listener(message);
            }
        }
    });
    // A browser that ends fails what is still asked of it.
    exited.then(() => { for (const { reject } of pending.values()) reject(new Error('Chromium ended')); pending.clear(); });
    const raw = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        toBrowser.write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + '\0');
    });
    try {
        const { targetInfos } = await raw('Target.getTargets');
        const page = targetInfos.find((t) => t.type === 'page');
        const { sessionId } = await raw('Target.attachToTarget', { targetId: page.targetId, flatten: true });
        const send = (method, params) => raw(method, params, sessionId);
        await send('Page.enable');
        // Keys and focus behave as in a focused window, whatever the X server's focus.
        await send('Emulation.setFocusEmulationEnabled', { enabled: true });
        const listen = (listener) => listeners.push(listener);
        await setUp(send, listen, sessionId);
        await send('Page.navigate', { url });
        const quit = async () => {
            raw('Browser.close').catch(() => {});
            const timer = setTimeout(() => child.kill('SIGKILL'), 20000);
            await exited;
            clearTimeout(timer);
            removeProfile();
        };
        return { pid: child.pid, sessionId, send, listen, close, quit };
    } catch (error) {
        close();
        throw error;
    }
}

// chrome://inspect in a fresh Chromium whose profile looks for targets at the
// inspector's address. Returns the browser's process, the page's X window and
// `close()`, which ends it.
async function openChromiumInspectPage(inspector) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-chromium-'));
    // A fresh profile that looks for targets at the inspector's port.
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify({
        devtools: { discover_tcp_targets_enabled: true, tcp_discovery_config: [inspector.addr] },
    }));
    const child = spawn(chromium, chromiumArgs(profile), { stdio: 'ignore' });
    const close = () => { killTree(child.pid); fs.rmSync(profile, { recursive: true, force: true }); };
    try {
        // Chromium opens no chrome:// page from its command line: typed into the address bar.
        const browser = await waitForWindow('New Tab', 300);
        let page = '';
        for (let attempt = 0; attempt < 5 && !page; attempt++) {
            xdotool('key', '--window', browser, 'ctrl+l');
            xdotool('type', '--window', browser, '--delay', '20', 'chrome://inspect');
            xdotool('key', '--window', browser, 'Return');
            page = await waitForWindow('Inspect with Chrome', 50).catch(() => '');
        }
        if (!page) throw new Error('chrome://inspect did not open');
        return { pid: child.pid, page, close };
    } catch (error) {
        close();
        throw error;
    }
}

// Chromium's bundled DevTools as a user opens it: chrome://inspect, a click on
// the target's "inspect" link. Returns the browser's process and the time of
// the click; `close()` ends it.
async function openChromiumDevTools(inspector) {
    const { pid, page, close } = await openChromiumInspectPage(inspector);
    await sleep(4000);  // the page lists the target after its next discovery round
    // The target's "inspect" link in the 800x600 window at the screen's corner.
    const [x, y] = (process.env.INSPECT_LINK || '223,428').split(',');
    const start = performance.now();
    xdotool('mousemove', '--window', page, x, y, 'click', '1');
    return { pid, start, close };
}

// Chromium showing the front-end page at `url` as an app window, the way our
// window shows it; `start` is the launch.
function openChromiumApp(url) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-chromium-'));
    const start = performance.now();
    const child = spawn(chromium, [...chromiumArgs(profile), `--app=${url}`], { stdio: 'ignore' });
    return { pid: child.pid, start, close: () => { killTree(child.pid); fs.rmSync(profile, { recursive: true, force: true }); } };
}

// Some builds greet an engine that is not Blink with an alert ("DevTools is
// only supported in Chrome ...") and wait: Return, as a user would, every few
// seconds until the front-end attaches. Their attach time includes the wait.
// Returns stop(), for when the window is closed first.
function dismissAlerts(attached, title) {
    let done = false;
    attached.then(() => { done = true; });
    (async () => {
        for (let i = 0; i < 12 && !done; i++) {
            await Promise.race([attached, sleep(5000)]);
            if (done) return;
            const window = xdotool('search', '--onlyvisible', '--name', title).stdout.trim().split('\n')[0];
            if (window) xdotool('windowfocus', '--sync', window);
            xdotool('key', 'Return');
        }
    })();
    return () => { done = true; };
}

// FRONTENDS (label=folder/page.html, comma separated; bench/frontend_builds
// prints one) as a list of { label, folder, page }.
function frontendBuilds(spec) {
    return (spec ? spec.split(',') : []).map((entry) => {
        const [label, where] = entry.split('=');
        return { label, folder: path.resolve(path.dirname(where)), page: path.basename(where) };
    });
}

const contentTypes = {
    '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
    '.json': 'application/json', '.svg': 'image/svg+xml', '.png': 'image/png', '.avif': 'image/avif',
    '.wasm': 'application/wasm', '.map': 'application/json', '.gif': 'image/gif', '.woff2': 'font/woff2',
};

// Serves the files below `root` on a loopback port: a front-end build for the
// peers that show it. Resolves with the server (its port in address()).
function serveFolder(root) {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        const file = path.join(root, path.normalize(name));
        if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { 'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream' });
        fs.createReadStream(file).pipe(response);
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

module.exports = {
    startOurs, logReader, chromium, chromiumArgs, freePort, spyScript, spyTime, ticksPerSecond, sleep, median, withTimeout, startInspector, tree, treePss, treePssByName, treeCpu, cpuBetween, killTree, xdotool, waitForWindow,
    openChromiumInspectPage, openChromiumDevTools, openChromiumApp, openChromiumPipe, serveFolder, dismissAlerts, frontendBuilds,
    floodScript, loadDone, consoleReady, askPage,
};
