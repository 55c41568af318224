// The real window (under Xvfb) against a peer on 127.0.0.1 whose targets'
// addresses carry what would change the front-end's query: the front-end
// must open its WebSocket on exactly the path each target publishes, also
// after --follow moved it to the next target, and with TLS for a "wss://"
// target. A real node never publishes such addresses.
'use strict';
const http = require('http');
const net = require('net');
const { session, openWindow, waitFor } = require('../support');

session('hostile target addresses', async (s) => {
    // What reached the peer from the front-end: { path } of a WebSocket
    // upgrade, or { tls } with the first bytes' kind at the "wss://" target.
    const arrivals = [];
    let targets = [];
    // The inspector's HTTP side: /json lists `targets`; an upgrade is
    // refused once its path is noted (only the path is in question).
    const inspector = http.createServer((request, response) => {
        response.writeHead(200, { 'Content-Type': 'application/json; charset=UTF-8' });
        response.end(JSON.stringify(targets.map((url, i) => ({ id: `t${i}`, type: 'node', title: 'app.js', webSocketDebuggerUrl: url }))));
    });
    inspector.on('upgrade', (request, socket) => {
        arrivals.push({ path: request.url });
        socket.end('HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n');
    });
    // Where the "wss://" target points: TLS begins with a handshake record (0x16).
    const secure = net.createServer((socket) => {
        socket.on('error', () => {});
        socket.once('data', (bytes) => {
            arrivals.push({ tls: bytes[0] === 0x16, text: bytes.toString('latin1').split('\r\n')[0] });
            socket.destroy();
        });
    });
    s.defer(() => { inspector.close(); secure.close(); });
    await new Promise((resolve) => inspector.listen(0, '127.0.0.1', resolve));
    await new Promise((resolve) => secure.listen(0, '127.0.0.1', resolve));
    const port = inspector.address().port;
    const firstPath = '/a+b%2Fc%20d&embedded=http://127.0.0.1:1/';
    const secondPath = '/n%26x+y&v8only=false&ws=127.0.0.1:1/other';
    targets = [`ws://127.0.0.1:${port}${firstPath}`];
    let win = null;

    await s.case('the front-end connects to the path the target publishes', async () => {
        win = await openWindow(s, { args: ['--follow'], addr: `127.0.0.1:${port}` });
        if (!win.id) return;
        // 90 s: on a fresh profile the web view first fills its caches.
        if (!await waitFor(90, () => arrivals.some((a) => a.path))) {
            s.fail(`no WebSocket request within 90 s (stderr: ${win.err()})`);
            return;
        }
        s.expect(arrivals.find((a) => a.path).path, firstPath, 'the WebSocket request\'s path');
    });

    await s.case('--follow: the next target\'s path, and its lines', async () => {
        if (!win || !win.id) return s.skip('no window');
        arrivals.length = 0;
        targets = [`ws://127.0.0.1:${port}${secondPath}`];
        if (!await waitFor(30, () => arrivals.some((a) => a.path && a.path !== firstPath))) {
            s.fail('no WebSocket request for the next target within 30 s');
            return;
        }
        s.expect(arrivals.find((a) => a.path && a.path !== firstPath).path, secondPath, 'the WebSocket request\'s path');
        const devtools = win.out().split('\n').filter((line) => line.includes('devtools')).at(-1);
        s.expect(devtools, `tarnix_inspector: devtools   = http://devtools.localhost/js_app.html?ws=127.0.0.1:${port}` +
            '/n%2526x%2By%26v8only=false%26ws=127.0.0.1:1/other&experiments=true&v8only=true', 'the last devtools line');
    });

    await s.case('--follow: a "wss://" target is reached with TLS', async () => {
        if (!win || !win.id) return s.skip('no window');
        arrivals.length = 0;
        targets = [`wss://127.0.0.1:${secure.address().port}/secure`];
        if (!await waitFor(30, () => arrivals.some((a) => 'tls' in a))) {
            s.fail('nothing reached the wss target within 30 s');
            return;
        }
        const first = arrivals.find((a) => 'tls' in a);
        s.check(first.tls, () => `the front-end spoke in the clear: ${first.text}`);
        await win.close();
    });
});
