// Processes as the drivers and benchmarks see them: waiting, running a
// program to its end, process trees read from /proc (to end them, or to
// measure them), and free ports.
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `condition` (sync or async) every 0.1 s for up to `seconds`: true as
// soon as it holds, false when the time is up.
async function waitFor(seconds, condition) {
    const end = performance.now() + seconds * 1000;
    for (;;) {
        if (await condition()) return true;
        if (performance.now() >= end) return false;
        await sleep(100);
    }
}

async function withTimeout(promise, ms, what) {
    let timer;
    const timeout = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms / 1000} s`)), ms); });
    try { return await Promise.race([promise, timeout]); } finally { clearTimeout(timer); }
}

// A port nobody listens on at the moment.
function freePort() {
    return new Promise((resolve) => {
        const server = net.createServer().listen(0, '127.0.0.1', () => { const { port } = server.address(); server.close(() => resolve(port)); });
    });
}

const alive = (pid) => { try { process.kill(pid, 0); return true; } catch { return false; } };
const gone = (pid) => !alive(pid);

// Runs `command` to its end with the given stdin text (default: /dev/null) and
// resolves with { status, signal, out, err, elapsed (ms), timedOut }: out and
// err as text, or as bytes with `binary`. `timeout` (ms) kills its tree. The
// output goes through files, not pipes: a process the command leaves behind
// (Wine's services) would hold a pipe open for ever. `stdout` or `stderr`
// ('ignore', or a file descriptor) sends that stream elsewhere instead.
function run(command, args = [], { env = process.env, cwd, input, timeout, binary = false, stdout, stderr } = {}) {
    return new Promise((resolve) => {
        const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'run-'));
        const outFile = path.join(folder, 'out');
        const errFile = path.join(folder, 'err');
        const [outFd, errFd] = [fs.openSync(outFile, 'w'), fs.openSync(errFile, 'w')];
        const start = performance.now();
        const child = spawn(command, args, { env, cwd, stdio: [input === undefined ? 'ignore' : 'pipe', stdout ?? outFd, stderr ?? errFd] });
        fs.closeSync(outFd);
        fs.closeSync(errFd);
        if (child.stdin && input !== undefined) { child.stdin.on('error', () => {}); child.stdin.end(input); }
        let timedOut = false;
        const timer = timeout ? setTimeout(() => { timedOut = true; killTree(child.pid); }, timeout) : null;
        let done = false;
        const finish = (code, signal, spawnError) => {
            if (done) return;
            done = true;
            if (timer) clearTimeout(timer);
            const read = (file) => (binary ? fs.readFileSync(file) : fs.readFileSync(file, 'utf8'));
            const result = { status: code, signal, out: read(outFile), err: spawnError || read(errFile), elapsed: performance.now() - start, timedOut };
            fs.rmSync(folder, { recursive: true, force: true });
            resolve(result);
        };
        // A command that cannot start: no exit status, its reason as the error output.
        child.on('error', (error) => finish(null, null, String(error.message)));
        child.on('exit', (code, signal) => finish(code, signal, ''));
    });
}

// Direct children of every process, from /proc.
function childrenMap() {
    const map = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
            if (!map.has(ppid)) map.set(ppid, []);
            map.get(ppid).push(Number(entry));
        } catch { /* gone */ }
    }
    return map;
}

const childrenOf = (pid) => childrenMap().get(pid) || [];

// `root` and every process below it.
function tree(root) {
    const map = childrenMap();
    const out = [];
    const walk = (pid) => { out.push(pid); for (const c of map.get(pid) || []) walk(c); };
    walk(root);
    return out;
}

function killTree(root, signal = 'SIGKILL') {
    for (const pid of tree(root).reverse()) { try { process.kill(pid, signal); } catch { /* gone */ } }
}

const comm = (pid) => { try { return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return ''; } };

function pssKb(pid) {
    try {
        const m = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
        return m ? Number(m[1]) : 0;
    } catch { return 0; }
}

// The PSS of the whole tree below `root`, in MB.
const treePss = (root) => tree(root).reduce((sum, pid) => sum + pssKb(pid), 0) / 1024;

// The same by process name, in MB.
function treePssByName(root) {
    const byName = {};
    for (const pid of tree(root)) {
        const name = comm(pid) || '?';
        byName[name] = (byName[name] || 0) + pssKb(pid) / 1024;
    }
    return byName;
}

const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK']).stdout?.toString().trim() || 100);

// CPU seconds (user + system) so far of each process below `root`, by pid.
function treeCpu(root) {
    const out = new Map();
    for (const pid of tree(root)) {
        try {
            const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            out.set(pid, { name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')), seconds: (Number(fields[11]) + Number(fields[12])) / ticksPerSecond });
        } catch { /* gone */ }
    }
    return out;
}

// CPU seconds each process name used between two treeCpu() readings.
function cpuBetween(before, after) {
    const byName = {};
    for (const [pid, { name, seconds }] of after) byName[name] = (byName[name] || 0) + seconds - (before.get(pid)?.seconds || 0);
    return byName;
}

module.exports = {
    sleep, waitFor, withTimeout, freePort, alive, gone, run, childrenOf, tree, killTree, comm, treePss, treePssByName,
    ticksPerSecond, treeCpu, cpuBetween,
};
