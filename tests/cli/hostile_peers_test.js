// The real program in print mode against peers on 127.0.0.1 that misbehave
// the way a real node never does: a reply trickling in a byte at a time, a
// listener that never answers, a body past the limit, target addresses that
// would add parameters to the front-end's address or reorder the terminal.
// Exact standard output, standard error and exit status.
//   node hostile_peers_test.js <program> [runner...]   (runner: tools/wine_run for the .exe)
'use strict';
const fs = require('fs');
const path = require('path');
const { session, run, fakeInspector, tricklingPeer, silentListener, addressLines } = require('../support');

const [program, ...runner] = process.argv.slice(2);
const windows = program.endsWith('.exe');
// The program's own bound is its five-second deadline plus one receive
// timeout (3 s); under Wine starting the .exe takes seconds more.
const boundMs = runner.length ? 20000 : 9000;
const MiB = 1 << 20;
const note = '(frontend is embedded; override with TARNIX_INSPECTOR_FRONTEND)';
const lines = (target, devtools) => `${addressLines(target, devtools)}tarnix_inspector: ${note}\n`;
const embedded = (query) => `http://devtools.localhost/js_app.html?${query}&experiments=true&v8only=true`;
const failedToRead = (addr) => `Error: failed to read inspector targets from http://${addr}/json\n\nCaused by:\n`;
const ok = (body) => `HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n${body}`;
const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// The target addresses as published, what the "ws target" line shows (the
// address made safe for the terminal) and the front-end's query (the address
// encoded so that it means itself).
const published = [
    { name: 'a real node address, byte for byte', url: 'ws://127.0.0.1:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b',
      target: '127.0.0.1:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b', query: 'ws=127.0.0.1:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b' },
    { name: 'node on IPv6, byte for byte', url: 'ws://[::1]:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b',
      target: '[::1]:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b', query: 'ws=[::1]:9229/5128dfb5-39ad-45e1-8f79-7eea45059a4b' },
    { name: 'a parameter of its own', url: 'ws://127.0.0.1:9229/p&loadTimelineFromURL=http://127.0.0.1:8000/trace.json',
      target: '127.0.0.1:9229/p&loadTimelineFromURL=http://127.0.0.1:8000/trace.json',
      query: 'ws=127.0.0.1:9229/p%26loadTimelineFromURL=http://127.0.0.1:8000/trace.json' },
    { name: 'another transport', url: 'ws://127.0.0.1:9229/e&embedded=http://127.0.0.1:8000/',
      target: '127.0.0.1:9229/e&embedded=http://127.0.0.1:8000/', query: 'ws=127.0.0.1:9229/e%26embedded=http://127.0.0.1:8000/' },
    { name: 'a fragment that would drop the flags', url: 'ws://127.0.0.1:9229/t#frag', target: '127.0.0.1:9229/t#frag',
      query: 'ws=127.0.0.1:9229/t%23frag' },
    { name: 'a path that decodes to another', url: 'ws://127.0.0.1:9229/a+b%2Fc%20d', target: '127.0.0.1:9229/a+b%2Fc%20d',
      query: 'ws=127.0.0.1:9229/a%2Bb%252Fc%2520d' },
    { name: 'wss: the front-end told to use TLS', url: 'wss://127.0.0.1:9229/secure', target: '127.0.0.1:9229/secure',
      query: 'wss=127.0.0.1:9229/secure' },
    { name: 'a right-to-left override', url: 'ws://127.0.0.1:9229/\u202Egpj.exe', target: '127.0.0.1:9229/\\u202egpj.exe',
      query: 'ws=127.0.0.1:9229/%E2%80%AEgpj.exe' },
    { name: 'bidirectional embeddings and isolates', url: 'ws://h:1/\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069',
      target: 'h:1/\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069',
      query: 'ws=h:1/%E2%80%AA%E2%80%AB%E2%80%AC%E2%80%AD%E2%81%A6%E2%81%A7%E2%81%A8%E2%81%A9' },
];

session('print mode against hostile peers', async (s) => {
    // Without a display the Linux window cannot open: print mode only.
    if (!windows) { delete s.env.DISPLAY; delete s.env.WAYLAND_DISPLAY; }
    // A hang is killed after 60 s, so that it fails its case, not the test.
    const runProgram = (args, env = {}) =>
        run(runner[0] || program, [...runner.slice(1), ...(runner.length ? [program] : []), ...args], { env: { ...s.env, ...env }, timeout: 60000 });
    let r = null;
    const expectStatus = (status) => s.check(r.status === status, () => `exit status ${r.status}${r.timedOut ? ' (killed after 60 s)' : ''}, expected ${status} (stderr: ${r.err})`);
    const expectBounded = () => s.check(r.elapsed < boundMs, () => `ended after ${(r.elapsed / 1000).toFixed(1)} s, not within ${boundMs / 1000} s`);
    const expectErrLike = (pattern) => s.check(pattern.test(r.err), () => `stderr:\n${r.err}\nexpected to match:\n${pattern}`);
    // A body too long for a command line goes through a file.
    const fakeOf = (text) => {
        const file = path.join(s.work, `reply-${Date.now()}-${Math.random()}`);
        fs.writeFileSync(file, text);
        return fakeInspector(s, { file });
    };

    for (const t of published) {
        await s.case(t.name, async () => {
            const fake = await fakeOf(ok(JSON.stringify([{ id: 'x', webSocketDebuggerUrl: t.url }])));
            r = await runProgram(['--print-url', fake.addr]);
            expectStatus(0); s.expect(r.err, '', 'stderr');
            s.expect(r.out, lines(t.target, embedded(t.query)), 'stdout');
        });
    }

    await s.case('the override gets the encoded address', async () => {
        const fake = await fakeOf(ok(JSON.stringify([{ webSocketDebuggerUrl: 'wss://h:1/p&x=1#f' }])));
        r = await runProgram(['--print-url', fake.addr], { TARNIX_INSPECTOR_FRONTEND: 'http://127.0.0.1:8000/inspector.html?ws={ws}&panel=sources' });
        expectStatus(0); s.expect(r.err, '', 'stderr');
        s.expect(r.out, lines('h:1/p&x=1#f', 'http://127.0.0.1:8000/inspector.html?ws=h:1/p%26x=1%23f&panel=sources'), 'stdout');
    });

    await s.case('a reply trickling in, a byte every 900 ms', async () => {
        const body = JSON.stringify([{ webSocketDebuggerUrl: 'ws://127.0.0.1:9229/trickled' }]);
        const peer = await tricklingPeer(s, `HTTP/1.0 200 OK\r\nContent-Length: ${body.length}\r\n\r\n${body}`);
        r = await runProgram(['--print-url', peer.addr]);
        expectStatus(1); s.expect(r.out, '', 'stdout'); expectBounded();
        // The system's receive time-out error.
        expectErrLike(new RegExp(`^${escapeRegExp(failedToRead(peer.addr))}    [^\\n]+ \\(os error ${windows ? 10060 : 11}\\)\\n$`));
    });

    await s.case('an address that never answers', async () => {
        const peer = await silentListener(s);
        r = await runProgram(['--print-url', peer.addr]);
        expectStatus(1); s.expect(r.out, '', 'stdout'); expectBounded();
        // The system's connect time-out error.
        expectErrLike(new RegExp(`^${escapeRegExp(failedToRead(peer.addr))}    0: connect to inspector at ${escapeRegExp(peer.addr)}\\n` +
                                 `    1: [^\\n]+ \\(os error ${windows ? 10060 : 110}\\)\\n$`));
    });

    await s.case('a body past 16 MiB', async () => {
        const fake = await fakeOf(ok('[' + '0,'.repeat(8 * MiB) + '0]'));
        r = await runProgram(['--print-url', fake.addr]);
        expectStatus(1); s.expect(r.out, '', 'stdout');
        s.expect(r.err, `${failedToRead(fake.addr)}    inspector reply body larger than 16 MiB\n`, 'stderr');
    });

    await s.case('a body of 16 MiB: the first of many targets', async () => {
        const target = (i) => JSON.stringify({ id: String(i), title: 'app.js', url: 'file:///app.js', webSocketDebuggerUrl: `ws://127.0.0.1:9229/t${i}` });
        const parts = [target(0)];
        for (let i = 1, length = parts[0].length + 2; length + 200 < 16 * MiB; i++) { parts.push(target(i)); length += parts.at(-1).length + 1; }
        const text = '[' + parts.join(',');
        const fake = await fakeOf(ok(text + ' '.repeat(16 * MiB - text.length - 1) + ']'));
        r = await runProgram(['--print-url', fake.addr]);
        expectStatus(0); s.expect(r.err, '', 'stderr');
        s.expect(r.out, lines('127.0.0.1:9229/t0', embedded('ws=127.0.0.1:9229/t0')), 'stdout');
    });
});
