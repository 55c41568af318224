// Peak resident set size of print mode against big /json replies, served by a
// small peer on 127.0.0.1 (a real node never sends them): bodies of zeros,
// of many small targets and of deep nesting, at 1, 8 and 16 MiB, and one past
// the 16 MiB the program accepts. Each line gives the body's size, the
// program's exit status, its wall time and its peak RSS.
//   node bench/reply_memory.js <program> [sizes in MiB, default 1,8,16]
'use strict';
const { spawn } = require('child_process');
const net = require('net');

const program = process.argv[2];
const sizes = (process.argv[3] || '1,8,16').split(',').map(Number);
const MiB = 1 << 20;

// `[0,0,…,0]` padded with spaces before the `]` to exactly `size` bytes.
function zeros(size) {
    const pairs = Math.floor((size - 3) / 2);
    return '[' + '0,'.repeat(pairs) + '0' + ' '.repeat(size - 3 - 2 * pairs) + ']';
}

// Targets as node lists them, as many as fit in `size` bytes (padded).
function smallTargets(size) {
    const parts = [];
    let length = 2;
    for (let i = 0; ; i++) {
        const id = `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`;
        const target = JSON.stringify({
            description: 'node.js instance', devtoolsFrontendUrl: `devtools://devtools/bundled/js_app.html?ws=127.0.0.1:9229/${id}`,
            id, title: 'app.js', type: 'node', url: 'file:///app.js', webSocketDebuggerUrl: `ws://127.0.0.1:9229/${id}`,
        });
        if (length + target.length + 1 > size) break;
        parts.push(target);
        length += target.length + 1;
    }
    const text = '[' + parts.join(',') + ']';
    return { body: text.slice(0, -1) + ' '.repeat(size - text.length) + ']', lastId: JSON.parse(text).at(-1).id };
}

// Arrays 126 deep inside the list (127 in all, the deepest accepted), repeated.
function deepNesting(size) {
    const one = '['.repeat(126) + ']'.repeat(126);
    const count = Math.max(1, Math.floor((size - 2) / (one.length + 1)));
    const text = '[' + Array(count).fill(one).join(',') + ']';
    return text.slice(0, -1) + ' '.repeat(Math.max(0, size - text.length)) + ']';
}

function servePeer(body) {
    const bytes = Buffer.from(body);
    const head = Buffer.from(`HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: ${bytes.length}\r\n\r\n`);
    const server = net.createServer((socket) => {
        socket.on('error', () => {});
        socket.once('data', () => { socket.write(head); socket.end(bytes); });
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Runs the program under /usr/bin/time; resolves with status, seconds, peak KiB.
function measure(args) {
    return new Promise((resolve) => {
        const start = process.hrtime.bigint();
        const child = spawn('/usr/bin/time', ['-f', 'peak_kib=%M', program, ...args], { stdio: ['ignore', 'ignore', 'pipe'] });
        let err = '';
        child.stderr.on('data', (d) => { err = (err + d).slice(-4096); });
        const timer = setTimeout(() => child.kill('SIGKILL'), 60000);
        child.on('close', (status) => {
            clearTimeout(timer);
            const peak = /peak_kib=(\d+)/.exec(err);
            const statusLine = /Command (?:exited with non-zero status|terminated by signal) (\d+)/.exec(err);
            resolve({
                status: statusLine ? (err.includes('signal') ? `signal ${statusLine[1]}` : Number(statusLine[1])) : status,
                seconds: Number(process.hrtime.bigint() - start) / 1e9,
                peakKib: peak ? Number(peak[1]) : NaN,
            });
        });
    });
}

(async () => {
    const rows = [];
    const run = async (name, body, extraArgs = []) => {
        const server = await servePeer(body);
        const result = await measure(['--print-url', ...extraArgs, `127.0.0.1:${server.address().port}`]);
        server.close();
        rows.push({ name, bodyMiB: Buffer.byteLength(body) / MiB, ...result });
        const r = rows.at(-1);
        console.log(`  ${name.padEnd(44)} body ${r.bodyMiB.toFixed(2).padStart(6)} MiB  exit ${String(r.status).padEnd(3)} ` +
            `${r.seconds.toFixed(2).padStart(6)} s  peak RSS ${(r.peakKib / 1024).toFixed(1).padStart(8)} MiB`);
    };
    console.log(`print mode against big /json replies (peak RSS from /usr/bin/time):`);
    await run('one small target (baseline)', smallTargets(600).body);
    for (const mib of sizes) {
        const size = mib * MiB;
        await run(`zeros [0,0,...], ${mib} MiB`, zeros(size));
        const targets = smallTargets(size);
        await run(`small targets, ${mib} MiB, the first`, targets.body);
        await run(`small targets, ${mib} MiB, --target=<last id>`, targets.body, [`--target=${targets.lastId}`]);
        await run(`arrays 127 deep, repeated, ${mib} MiB`, deepNesting(size));
    }
    await run('zeros, 16 MiB and one byte', zeros(16 * MiB + 1));
})();
