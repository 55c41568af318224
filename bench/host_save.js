// Saving a large heap snapshot through the host bridge: node holds about a
// million small objects (a snapshot of about 200 MB), the snapshot is taken
// in the window's Memory panel and saved with "Save profile…" through the
// Save dialog. Printed: the file's size, the time from Return in the dialog
// to the whole file on disk, and the PSS of the window's own process (where
// the pieces pass on their way to disk) and of its web process, before the
// save, at their peak during it (sampled every 200 ms) and 15 s after the
// file was whole, which tells what the save left from what it passed through.
//   node bench/host_save.js <program> [objects]     (needs DISPLAY, xdotool; see bench/host_save)
'use strict';
const fs = require('fs');
const path = require('path');
const { scope, buildTools, startNode, openWindow, pageProbe, key, type, waitFor, sleep, xdotool, treePssByName } = require('../tests/support');

const tools = buildTools(process.argv[2]);
const objects = Number(process.argv[3] || 1060000);

const script = `
const keep = [];
for (let i = 0; i < ${objects}; i++) keep.push({ index: i, label: 'item ' + i, next: null });
for (let i = 1; i < keep.length; i++) keep[i - 1].next = keep[i];
globalThis.keep = keep;
setInterval(() => {}, 1000);
`;

const dialogOpen = () => xdotool('search', '--onlyvisible', '--name', '^Save As$').stdout.trim() !== '';
const mb = (x) => x.toFixed(0);

async function main() {
    const s = scope({ title: 'host save bench' });
    try {
        const node = await startNode(s, ['-e', script]);
        const page = pageProbe(s, tools);
        const win = await openWindow(s, { tools, addr: node.addr, env: page.env });
        if (!await win.attached(node, 1)) throw new Error('the window did not attach');
        const button = (label) => `center(all('button, devtools-button').filter(visible).find((e) => e.getAttribute('aria-label') === '${label}' && !e.disabled))`;
        if (!await waitFor(120, () => page.clickOn(win, "where('.tabbed-pane-header-tab', 'Memory')"))) throw new Error('no Memory tab');
        if (!await waitFor(60, () => page.clickOn(win, button('Take heap snapshot')))) throw new Error('no Take heap snapshot button');
        const taken = performance.now();
        const ready = "all('li.heap-snapshot-sidebar-tree-item').some((e) => !e.classList.contains('wait') && /\\d/.test(e.querySelector('.subtitle')?.textContent || ''))";
        if (!await waitFor(1800, () => page.shows(ready))) throw new Error('the snapshot was not ready within 30 minutes');
        console.log(`snapshot taken and shown in ${((performance.now() - taken) / 1000).toFixed(0)} s`);
        await sleep(5000);
        const own = () => treePssByName(win.pid);
        const before = own();
        if (!await page.clickOn(win, button('Save profile…'))) throw new Error('no Save profile… button');
        if (!await waitFor(60, dialogOpen)) throw new Error('no Save dialog');
        await sleep(500);
        const file = path.join(s.work, 'big.heapsnapshot');
        key('ctrl+a');
        type(file);
        key('Return');
        const start = performance.now();
        const peak = { ...before };
        let size = -1;
        let still = 0;
        // Whole once the file ends as a snapshot does and has stopped growing for 5 s.
        while (performance.now() - start < 1800000) {
            await sleep(200);
            for (const [name, value] of Object.entries(own())) peak[name] = Math.max(peak[name] || 0, value);
            const now = fs.existsSync(file) ? fs.statSync(file).size : -1;
            still = now === size ? still + 1 : 0;
            size = now;
            if (size > 0 && still >= 25) break;
        }
        const seconds = (performance.now() - start) / 1000 - 5;
        // Once written: what stays (the page's garbage collected, or not).
        await sleep(10000);
        const settled = own();
        const tail = Buffer.alloc(2);
        const fd = fs.openSync(file, 'r');
        fs.readSync(fd, tail, 0, 2, size - 2);
        fs.closeSync(fd);
        console.log(`file: ${mb(size / 1048576)} MB, ends ${JSON.stringify(tail.toString())}, written in ${seconds.toFixed(1)} s`);
        for (const name of Object.keys(peak).sort()) {
            const b = before[name] || 0;
            console.log(`${name.padEnd(16)} PSS before ${mb(b)} MB, peak during the save ${mb(peak[name])} MB (+${mb(peak[name] - b)} MB), ` +
                `15 s after it ${mb(settled[name] || 0)} MB`);
        }
        await win.close();
    } finally {
        await s.close();
    }
}

main().catch((error) => { console.error(error.stack || String(error)); process.exit(1); });
