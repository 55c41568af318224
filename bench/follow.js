// --follow against Chromium's dedicated DevTools for Node, on an X server of
// its own: a real `node --inspect` is killed and started again on the same
// port behind the spy of the window tests (which stays on its port). Figures:
// - restart: from the new inspector listening (node's "Debugger listening")
//   to the front-end's first Debugger.enable on the new target's WebSocket,
//   median of the restarts, ours and Chromium's on the same procedure;
// - our process's CPU while it watches an idle inspector, and the watcher
//   thread's share of it;
// - our process's RSS after the timed restarts (at least 10) and after many
//   (RESTARTS_MEMORY), and
//   the PSS of all the window's processes then: the page re-attaches in place,
//   so the web process lives through every restart.
// Chromium (when installed) opens the dedicated window as a user does:
// chrome://inspect, a click on "Open dedicated DevTools for Node", with the
// spy's address among its network targets.
//   node bench/follow.js <program> [restarts]      (needs DISPLAY, xdotool)
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {
    chromium, freePort, logReader, median, openChromiumInspectPage, sleep, spyScript, spyTime, startOurs, ticksPerSecond, treePss,
    withTimeout, xdotool,
} = require('./peers');

const program = process.argv[2];
const restarts = Number(process.argv[3] || 25);
const restartsMemory = Number(process.env.RESTARTS_MEMORY || 1000);
const idleMs = Number(process.env.IDLE_MS || 60000);
const settleMs = Number(process.env.SETTLE_MS || 10000);

const now = () => performance.now();  // the clock spy log times are turned into (peers.spyTime)

function getJson(port) {
    return new Promise((resolve, reject) => {
        http.get({ host: '127.0.0.1', port, path: '/json' }, (reply) => {
            let body = '';
            reply.on('data', (chunk) => { body += chunk; });
            reply.on('end', () => { try { resolve(JSON.parse(body)); } catch (error) { reject(error); } });
        }).on('error', reject);
    });
}

// A node that restarts on one port behind a spy that stays.
async function restartableInspector() {
    const port = await freePort();
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'bench-follow-'));
    const logFile = path.join(folder, 'spy.log');
    let node = null;
    const enabled = new Map();  // target id -> time of its first Debugger.enable
    const read = logReader(logFile);
    const readLog = () => {
        for (const entry of read()) {
            if (entry.to === 'inspector' && entry.message.method === 'Debugger.enable' && entry.target) {
                const id = entry.target.slice(1);
                if (!enabled.has(id)) enabled.set(id, spyTime(entry));
            }
        }
    };
    // Starts node; resolves with its target id and when it listened.
    const start = async () => {
        node = spawn(process.execPath, [`--inspect=127.0.0.1:${port}`, '-e', 'setInterval(() => {}, 1000)'], { stdio: ['ignore', 'ignore', 'pipe'] });
        let text = '';
        const listening = await new Promise((resolve) => {
            node.stderr.on('data', (chunk) => { text += chunk; if (text.includes('Debugger listening')) resolve(now()); });
        });
        const [target] = await getJson(port);
        return { id: target.id, listening };
    };
    const stop = async () => {
        if (!node) return;
        const ended = new Promise((resolve) => node.once('exit', resolve));
        node.kill('SIGKILL');
        await ended;
        node = null;
    };
    let first = await start();
    const spy = spawn(process.execPath, [spyScript, `127.0.0.1:${port}`, logFile], { stdio: ['ignore', 'pipe', 'ignore'] });
    const spyPort = await new Promise((resolve) => spy.stdout.once('data', (chunk) => resolve(Number(String(chunk).trim()))));
    const attachedTo = async (id) => {
        for (;;) {
            readLog();
            if (enabled.has(id)) return enabled.get(id);
            await sleep(5);
        }
    };
    return {
        addr: `127.0.0.1:${spyPort}`,
        first,
        attachedTo,
        // Kills node and starts it again; resolves with the seconds from listening to attached.
        async restart() {
            await stop();
            const started = await start();
            const at = await withTimeout(attachedTo(started.id), 60000, 'attach after a restart');
            return (at - started.listening) / 1000;
        },
        async close() {
            await stop();
            spy.kill('SIGKILL');
            fs.rmSync(folder, { recursive: true, force: true });
        },
    };
}

function ticks(statPath) {
    try {
        const stat = fs.readFileSync(statPath, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        return Number(fields[11]) + Number(fields[12]);  // utime + stime
    } catch { return 0; }
}

function watcherThread(pid) {
    for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        try { if (fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim() === 'follow') return `/proc/${pid}/task/${tid}/stat`; } catch { /* gone */ }
    }
    return null;
}

function rssMb(pid) {
    const m = /^VmRSS:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) / 1024 : 0;
}

async function restartTimes(name, inspector) {
    const times = [];
    for (let i = 0; i < restarts; i++) {
        // The front-end settled after its attach; the restart falls anywhere in a poll period.
        await sleep(1000 + Math.random() * 1000);
        times.push(await inspector.restart());
        process.stderr.write(`${name} restart ${i + 1}/${restarts}: ${times[i].toFixed(3)} s\n`);
    }
    return times;
}

async function runOurs() {
    const inspector = await restartableInspector();
    const ours = startOurs(program, ['--follow', inspector.addr]);
    const { child } = ours;
    try {
        await withTimeout(inspector.attachedTo(inspector.first.id), 60000, 'tarnix_inspector attach');
        const times = await restartTimes('tarnix_inspector', inspector);

        // Idle: nothing restarts; the watcher polls on.
        await sleep(settleMs);
        const thread = watcherThread(child.pid);
        const before = { process: ticks(`/proc/${child.pid}/stat`), watcher: thread ? ticks(thread) : 0 };
        const start = performance.now();
        await sleep(idleMs);
        const seconds = (performance.now() - start) / 1000;
        const cpu = (t) => (100 * t) / ticksPerSecond / seconds;
        const idle = {
            process: cpu(ticks(`/proc/${child.pid}/stat`) - before.process),
            watcher: thread ? cpu(ticks(thread) - before.watcher) : NaN,
            seconds,
        };

        // Memory over many restarts: after the timed ones (at least 10) and after all.
        const early = Math.max(10, restarts);
        const rss = {};
        const pss = {};
        for (let done = restarts; done < restartsMemory; done++) {
            if (done === early) [rss.early, pss.early] = [rssMb(child.pid), treePss(child.pid)];
            await inspector.restart();
            if ((done + 1) % 100 === 0) {
                process.stderr.write(`memory: ${done + 1}/${restartsMemory} restarts, RSS ${rssMb(child.pid).toFixed(1)} MB, ` +
                    `PSS of the window's processes ${treePss(child.pid).toFixed(1)} MB\n`);
            }
        }
        if (rss.early === undefined) [rss.early, pss.early] = [rssMb(child.pid), treePss(child.pid)];
        [rss.all, pss.all] = [rssMb(child.pid), treePss(child.pid)];
        return { times, idle, rss, pss, early: Math.min(early, Math.max(restartsMemory, restarts)) };
    } finally {
        ours.close();
        await inspector.close();
    }
}

async function runChromium() {
    const inspector = await restartableInspector();
    const browser = await openChromiumInspectPage(inspector).catch(async (error) => { await inspector.close(); throw error; });
    try {
        await sleep(2000);
        // "Open dedicated DevTools for Node" in the 800x600 window at the screen's corner.
        const [x, y] = (process.env.NODE_LINK || '316,305').split(',');
        xdotool('mousemove', '--window', browser.page, x, y, 'click', '1');
        await withTimeout(inspector.attachedTo(inspector.first.id), 60000, 'Chromium attach');
        return { times: await restartTimes('Chromium', inspector) };
    } finally {
        browser.close();
        await inspector.close();
    }
}

(async () => {
    const ours = await runOurs();
    const peer = chromium ? await runChromium() : null;
    const ourMedian = median(ours.times);
    console.log(`--follow: restart (new inspector listening -> first Debugger.enable on the new target), median of ${restarts}:`);
    console.log(`  tarnix_inspector            ${ourMedian.toFixed(3)} s   (min ${Math.min(...ours.times).toFixed(3)}, max ${Math.max(...ours.times).toFixed(3)})`);
    if (peer) {
        const peerMedian = median(peer.times);
        console.log(`  Chromium, dedicated DevTools for Node ${peerMedian.toFixed(3)} s   (min ${Math.min(...peer.times).toFixed(3)}, max ${Math.max(...peer.times).toFixed(3)})`);
        console.log(`  ratio ${(ourMedian / peerMedian).toFixed(2)}x (goal 0.5)`);
    } else {
        console.log('  (Chromium is not installed: no comparison)');
    }
    console.log(`  idle inspector, ${ours.idle.seconds.toFixed(0)} s: our process ${ours.idle.process.toFixed(2)} % of a core, the watcher thread ${ours.idle.watcher.toFixed(2)} % (goal under 0.5 %)`);
    const all = Math.max(restartsMemory, restarts);
    console.log(`  RSS of our process: ${ours.rss.early.toFixed(1)} MB after ${ours.early} restarts, ${ours.rss.all.toFixed(1)} MB after ${all}`);
    console.log(`  PSS of the window's processes: ${ours.pss.early.toFixed(1)} MB after ${ours.early} restarts, ${ours.pss.all.toFixed(1)} MB after ${all}`);
})().catch((error) => { console.error(error.message); process.exit(1); });
