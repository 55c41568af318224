// --follow against a peer a real node never is: its /json flaps between two
// real targets at every request (flappingInspector). In the real window:
// while it flaps the window does not re-attach at every change, and once it
// keeps to one target (the one the window is not on) the window ends attached
// to that target and stays there.
'use strict';
const { session, flappingInspector, openWindow, sleep, waitFor } = require('../support');

const flappingMs = 15000;

session('--follow against a flapping /json', async (s) => {
    const peer = await flappingInspector(s);
    let win = null;

    await s.case('the window opens on one of the targets', async () => {
        win = await openWindow(s, { args: ['--follow'], addr: peer.addr });
        if (!win.id) return;
        s.check(await waitFor(60, () => peer.upgrades.length > 0), 'the front-end never opened a WebSocket');
    });
    if (!win || !win.id || !peer.upgrades.length) return;

    await s.case('15 s of flapping: not every change followed', async () => {
        const start = performance.now();
        await sleep(flappingMs);
        const stop = performance.now();
        const served = peer.served.filter((r) => r.at >= start && r.at < stop);
        const during = peer.upgrades.filter((u) => u.at >= start && u.at < stop);
        console.log(`${during.length} re-attaches for ${served.length} target changes in 15 s`);
        s.check(served.length > 20, () => `the program asked for /json only ${served.length} times in 15 s`);
        s.check(during.length < served.length,
            () => `${during.length} re-attaches for ${served.length} target changes: every change was followed`);
        // Once it has flapped a while, never again twice within a second.
        const late = during.filter((u) => u.at - start >= 5000);
        const close = late.filter((u, i) => i > 0 && u.at - late[i - 1].at < 900);
        s.check(!close.length, () => `${close.length} re-attaches less than 0.9 s after the one before, after 5 s of flapping`);
        win.same();
    });

    await s.case('the flapping ends on the target the window is not on', async () => {
        const on = peer.upgrades[peer.upgrades.length - 1].id;
        const last = peer.targets.indexOf(on) === 0 ? 1 : 0;
        peer.settle(last);
        const settledAt = performance.now();
        const onLast = () => peer.upgrades[peer.upgrades.length - 1].id === peer.targets[last];
        if (!s.check(await waitFor(20, onLast), 'the window did not re-attach to the last target')) return;
        const settled = peer.upgrades.find((u) => u.at >= settledAt && u.id === peer.targets[last]);
        if (settled) console.log(`on the last target ${((settled.at - settledAt) / 1000).toFixed(2)} s after the flapping ended`);
        const count = peer.upgrades.length;
        await sleep(3000);
        s.check(peer.upgrades.length === count,
            () => `the window moved on after the last target: ${peer.upgrades.slice(count).map((u) => u.id).join(', ')}`);
        win.same();
    });

    await s.case('close', () => win.close());
});
