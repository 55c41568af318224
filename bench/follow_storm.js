// --follow against a peer whose /json flaps between two real targets at every
// request (tests/support flappingInspector; a real node never does this),
// each program given in turn, on an X server of its own. Figures, over
// FLAP_SECONDS (60) of flapping, from WARM_SECONDS (10) after the front-end
// first attached (or ATTACH_LIMIT, 90 s, after the window showed, for a
// window that keeps loading and never attaches):
// - CPU of the web process (WebKitWebProcess) and of the whole window (our
//   process and every process below it), in % of one core;
// - PSS of the window's processes, lowest and highest of samples every 5 s;
// - lines our process printed, the front-end's re-attaches (WebSocket
//   openings) and the target changes the peer served;
// then, once the peer keeps to the target the window is not on, the time
// until the front-end opened that target's WebSocket (SETTLE_LIMIT 30 s).
//   node bench/follow_storm.js <program>...      (needs DISPLAY)
'use strict';
const fs = require('fs');
const path = require('path');
const { cpuBetween, flappingInspector, profileEnv, scope, sleep, treeCpu, treePss, waitFor, waitForWindow } = require('../tests/support');

const programs = process.argv.slice(2);
const flapSeconds = Number(process.env.FLAP_SECONDS || 60);
const warmSeconds = Number(process.env.WARM_SECONDS || 10);
const settleLimit = Number(process.env.SETTLE_LIMIT || 30);
const attachLimit = Number(process.env.ATTACH_LIMIT || 90);

const linesPrinted = (file) => (fs.readFileSync(file, 'utf8').match(/ ws target {2}= /g) || []).length;

async function measure(program) {
    const s = scope({ title: 'follow_storm', screenshots: '' });
    try {
        const peer = await flappingInspector(s);
        const out = path.join(s.work, 'out');
        const child = s.spawn(program, ['--follow', peer.addr],
            { stdio: ['ignore', fs.openSync(out, 'w'), 'ignore'], env: { ...s.env, ...profileEnv(path.join(s.work, 'profile')) } });
        await waitForWindow('tarnix — script inspector', 600);
        // The front-end loaded and attached (a window that keeps loading
        // never does: then after ATTACH_LIMIT, 90 s), then WARM_SECONDS more.
        const attachedAt = await waitFor(attachLimit, () => peer.upgrades.length > 0) ? performance.now() : null;
        await sleep(warmSeconds * 1000);
        const before = { cpu: treeCpu(child.pid), lines: linesPrinted(out), served: peer.served.length, upgrades: peer.upgrades.length };
        const start = performance.now();
        const pss = [];
        for (;;) {
            pss.push(treePss(child.pid));
            const left = flapSeconds * 1000 - (performance.now() - start);
            if (left <= 0) break;
            await sleep(Math.min(5000, left));
        }
        const seconds = (performance.now() - start) / 1000;
        const cpu = cpuBetween(before.cpu, treeCpu(child.pid));
        const all = Object.values(cpu).reduce((a, b) => a + b, 0);
        const result = {
            attached: attachedAt !== null,
            web: (100 * (cpu.WebKitWebProces || 0)) / seconds,
            all: (100 * all) / seconds,
            pss: [Math.min(...pss), Math.max(...pss), pss[0], pss[pss.length - 1]],
            lines: linesPrinted(out) - before.lines,
            upgrades: peer.upgrades.length - before.upgrades,
            served: peer.served.length - before.served,
        };
        const on = peer.upgrades.length ? peer.upgrades[peer.upgrades.length - 1].id : peer.targets[0];
        const last = peer.targets.indexOf(on) === 0 ? 1 : 0;
        peer.settle(last);
        const settled = performance.now();
        const arrived = () => peer.upgrades.find((u) => u.at >= settled && u.id === peer.targets[last]);
        result.settle = await waitFor(settleLimit, arrived) ? (arrived().at - settled) / 1000 : null;
        return result;
    } finally {
        await s.close();
    }
}

(async () => {
    console.log(`--follow against a /json that flaps between two targets at every request, ${flapSeconds} s after ${warmSeconds} s of it:`);
    for (const program of programs) {
        const r = await measure(program);
        console.log(`  ${program}`);
        console.log(`    CPU: web process ${r.web.toFixed(1)} % of a core, the whole window ${r.all.toFixed(1)} %`);
        if (!r.attached) console.log(`    the front-end never attached within ${attachLimit} s of the window showing`);
        console.log(`    PSS of the window's processes: ${r.pss[0].toFixed(0)} to ${r.pss[1].toFixed(0)} MB (every 5 s; first ${r.pss[2].toFixed(0)}, last ${r.pss[3].toFixed(0)})`);
        console.log(`    ${r.lines} lines printed, ${r.upgrades} re-attaches for ${r.served} target changes served`);
        console.log(`    on the last target ${r.settle === null ? `not within ${settleLimit} s` : `${r.settle.toFixed(2)} s`} after the flapping ended`);
    }
})().catch((error) => { console.error(error.message); process.exit(1); });
