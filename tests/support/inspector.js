// The peers a driver points the program at: a real `node --inspect`, the spy
// between it and the front-end (inspector_spy.js here), and fake
// inspectors for the replies a real one never sends (tests/cli/fake_inspector.js,
// a peer that trickles its reply, one that never answers a connect).
// Each is a process of the session `s` (session.js), ended with it.
'use strict';
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const { freePort, waitFor, gone } = require('./processes');
const { spyLog } = require('./spy_log');
const { engineBinary, enginePins } = require('./engines');

const spyScript = path.join(__dirname, 'inspector_spy.js');
const fakeScript = path.join(__dirname, '..', 'cli', 'fake_inspector.js');

// GET http://<addr>/json as parsed JSON (rejects on anything else).
function getJson(addr) {
    return new Promise((resolve, reject) => {
        http.get(`http://${addr}/json`, (reply) => {
            let body = '';
            reply.on('data', (chunk) => { body += chunk; });
            reply.on('end', () => { try { resolve(JSON.parse(body)); } catch (error) { reject(error); } });
        }).on('error', reject);
    });
}

// The first line a child writes on stdout (a port), within `seconds`.
function firstLine(child, seconds, what) {
    return new Promise((resolve, reject) => {
        let text = '';
        const timer = setTimeout(() => reject(new Error(`${what} did not start`)), seconds * 1000);
        child.stdout.on('data', (chunk) => {
            text += chunk;
            if (text.includes('\n')) { clearTimeout(timer); resolve(text.split('\n')[0].trim()); }
        });
        child.once('exit', () => { clearTimeout(timer); reject(new Error(`${what} ended before it listened`)); });
    });
}

// A real inspector: `node --inspect=127.0.0.1:<port> <args...>` (a free port
// unless given), waited for until its /json lists a target. Resolves with
// { child, pid, port, addr, id, wsTarget (the first target's WebSocket
// address without ws://), errors() (node's stderr so far), attachedCount(),
// stop() (kills it and waits for its end) }. Throws when it does not start
// within 10 s. `node` runs another node binary than this one (a benchmark's);
// `engine` one of engines.json's instead (Deno as `deno run --inspect...`,
// its cache in the session's folder); `brk` starts it paused (--inspect-brk).
async function startNode(s, args, { port, env, node = process.execPath, engine, brk = false } = {}) {
    port = port || await freePort();
    const errFile = path.join(s.work, `node-${port}-${Date.now()}.err`);
    const inspect = `--inspect${brk ? '-brk' : ''}=127.0.0.1:${port}`;
    const deno = Boolean(engine) && enginePins[engine]?.package.startsWith('@deno/');
    const program = engine ? engineBinary(engine) : node;
    const engineEnv = deno ? { DENO_DIR: path.join(s.work, 'deno'), DENO_NO_UPDATE_CHECK: '1', NO_COLOR: '1' } : {};
    const child = s.spawn(program, deno ? ['run', inspect, ...args] : [inspect, ...args],
        { stdio: ['ignore', 'ignore', fs.openSync(errFile, 'w')], env: { ...s.env, ...engineEnv, ...env } });
    const addr = `127.0.0.1:${port}`;
    let list = null;
    await waitFor(10, async () => { list = await getJson(addr).catch(() => null); return Boolean(list && list.length) || gone(child.pid); });
    if (!list || !list.length) throw new Error(`node inspector did not start (node: ${fs.readFileSync(errFile, 'utf8')})`);
    const errors = () => fs.readFileSync(errFile, 'utf8');
    return {
        child,
        pid: child.pid,
        port,
        addr,
        id: list[0].id,
        wsTarget: list[0].webSocketDebuggerUrl.replace(/^ws:\/\//, ''),
        errors,
        // Node says so at each attachment, Deno at each session.
        attachedCount: () => (errors().match(/^Debugger (attached|session started)\./gm) || []).length,
        async stop() {
            child.kill('SIGTERM');
            if (!await waitFor(10, () => gone(child.pid))) s.fail('node did not end');
            await child.exited;
        },
    };
}

// The spy between the front-end and the inspector at `inspectorAddr`: its
// /json points the front-end at itself. Resolves with { addr, logFile, log
// (spy_log.js's questions), mode(text) (plays a broken inspector: 'garbage',
// 'silent', or '' for the real one) }. `env` goes to the spy (SPY_ONLY).
async function startSpy(s, inspectorAddr, { env } = {}) {
    const folder = fs.mkdtempSync(path.join(s.work, 'spy-'));
    const logFile = path.join(folder, 'spy.log');
    const modeFile = path.join(folder, 'mode');
    const child = s.spawn(process.execPath, [spyScript, inspectorAddr, logFile, modeFile],
        { stdio: ['ignore', 'pipe', 'ignore'], env: { ...s.env, ...env } });
    const port = await firstLine(child, 10, 'the spy');
    return {
        child,
        addr: `127.0.0.1:${port}`,
        logFile,
        log: spyLog(logFile),
        mode: (text) => fs.writeFileSync(modeFile, text),
    };
}

// A fake inspector that answers every connection with `reply` (bytes or
// text), then `padding` bytes of "x", and closes; `reply` may instead be
// { file }: the file's bytes as they are when each request arrives (the
// driver rewrites it to change the reply), or { replies }: one a connection
// in turn, the last one for every connection after. Resolves with { addr, port }.
async function fakeInspector(s, reply, padding = 0) {
    const source = reply.file ? `@${reply.file}`
        : reply.replies ? reply.replies.map((one) => Buffer.from(one).toString('base64')).join(',')
        : Buffer.from(reply).toString('base64');
    const child = s.spawn(process.execPath, [fakeScript, source, String(padding)], { stdio: ['ignore', 'pipe', 'ignore'] });
    const port = await firstLine(child, 10, 'the fake inspector');
    return { child, port: Number(port), addr: `127.0.0.1:${port}` };
}

// A peer that sends `reply` one byte every `everyMs` (900 ms: each within the
// program's receive timeout, the whole taking as long as the peer likes),
// then closes. Resolves with { addr, port }.
async function tricklingPeer(s, reply, everyMs = 900) {
    const bytes = Buffer.from(reply);
    const server = net.createServer((socket) => {
        socket.on('error', () => {});
        socket.once('data', () => {
            let at = 0;
            const timer = setInterval(() => {
                if (at >= bytes.length || socket.destroyed) { clearInterval(timer); socket.end(); return; }
                socket.write(bytes.subarray(at, ++at));
            }, everyMs);
            socket.on('close', () => clearInterval(timer));
        });
    });
    const connections = new Set();
    server.on('connection', (c) => { connections.add(c); c.on('close', () => connections.delete(c)); });
    s.defer(() => new Promise((resolve) => { server.close(resolve); for (const c of connections) c.destroy(); }));
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return { addr: `127.0.0.1:${server.address().port}`, port: server.address().port };
}

// A listener that never answers a connect: its process stops itself once it
// listens (backlog 1), and connections it never accepts fill its queue, so
// the system drops every later connect's SYN, as for a host that is down.
// Resolves with { addr, port }.
async function silentListener(s) {
    const child = s.spawn(process.execPath, ['-e', `
        const server = require('net').createServer();
        server.listen({ host: '127.0.0.1', port: 0, backlog: 1 }, () => {
            process.stdout.write(server.address().port + '\\n', () => process.kill(process.pid, 'SIGSTOP'));
        });`], { stdio: ['ignore', 'pipe', 'ignore'] });
    const port = Number(await firstLine(child, 10, 'the silent listener'));
    const fillers = [];
    s.defer(() => { for (const f of fillers) f.destroy(); });
    for (let i = 0; i < 64; i++) {
        const filler = net.connect(port, '127.0.0.1');
        filler.on('error', () => {});
        fillers.push(filler);
        const answered = await new Promise((resolve) => {
            const timer = setTimeout(() => resolve(false), 300);
            filler.once('connect', () => { clearTimeout(timer); resolve(true); });
        });
        if (!answered) break;
    }
    return { addr: `127.0.0.1:${port}`, port };
}

// A peer a real node never is: its /json flaps between the targets of two
// real nodes, the other one at every request, until `settle(i)` keeps it on
// target i (0 or 1); `flap()` starts it again. Each target's WebSocket is
// passed on to its node, so the front-end attaches for real. `served` lists
// the /json replies ({ id, at }), `upgrades` the front-end's WebSocket
// openings ({ id, at }; at on this process's performance clock), `targets`
// the two ids. Ended with the session.
async function flappingInspector(s) {
    const nodes = [];
    for (let i = 0; i < 2; i++) nodes.push(await startNode(s, ['-e', 'setInterval(() => {}, 1000)']));
    const targets = nodes.map((n) => n.id);
    const lists = await Promise.all(nodes.map((n) => getJson(n.addr)));
    const served = [];
    const upgrades = [];
    const sockets = new Set();
    let settled = null;
    const server = http.createServer((request, response) => {
        const index = settled ?? served.length % 2;
        const target = lists[index][0];
        served.push({ id: target.id, at: performance.now() });
        const here = `127.0.0.1:${server.address().port}`;
        const body = JSON.stringify([{ ...target, webSocketDebuggerUrl: `ws://${here}/${target.id}`, devtoolsFrontendUrl: undefined }]);
        response.writeHead(200, { 'Content-Type': 'application/json; charset=UTF-8', 'Content-Length': Buffer.byteLength(body), Connection: 'close' });
        response.end(body);
    });
    server.on('upgrade', (request, frontEnd, head) => {
        const id = request.url.slice(1);
        const node = nodes.find((n) => n.id === id);
        upgrades.push({ id, at: performance.now() });
        frontEnd.on('error', () => {});
        if (!node) { frontEnd.destroy(); return; }
        const upstream = net.connect(node.port, '127.0.0.1', () => {
            let lines = `${request.method} ${request.url} HTTP/1.1\r\n`;
            for (let i = 0; i < request.rawHeaders.length; i += 2) lines += `${request.rawHeaders[i]}: ${request.rawHeaders[i + 1]}\r\n`;
            upstream.write(lines + '\r\n');
            if (head.length) upstream.write(head);
            frontEnd.pipe(upstream).pipe(frontEnd);
        });
        upstream.on('error', () => {});
        for (const socket of [frontEnd, upstream]) {
            sockets.add(socket);
            socket.on('close', () => { sockets.delete(socket); frontEnd.destroy(); upstream.destroy(); });
        }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    s.defer(() => { server.close(); for (const socket of sockets) socket.destroy(); });
    return {
        addr: `127.0.0.1:${server.address().port}`,
        targets,
        served,
        upgrades,
        settle(i) { settled = i; },
        flap() { settled = null; },
    };
}

// The three lines print mode and the window both start with, for a target.
const embeddedAddress = (wsTarget) => `http://devtools.localhost/js_app.html?ws=${wsTarget}&experiments=true&v8only=true`;
const addressLines = (wsTarget, devtools = embeddedAddress(wsTarget)) =>
    `tarnix_inspector: ws target  = ${wsTarget}\ntarnix_inspector: devtools   = ${devtools}\n`;
const consoleLines = (wsTarget) =>
    `${addressLines(wsTarget)}tarnix_inspector: (frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)\n`;

module.exports = {
    spyScript, getJson, startNode, startSpy, fakeInspector, tricklingPeer, silentListener, flappingInspector, embeddedAddress,
    addressLines, consoleLines,
};
