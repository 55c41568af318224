// --follow with a standard output nobody reads (`| less` left at its first
// page): a FIFO whose reader never reads, filled before the program starts,
// so that its very first line would block. In the real window the window
// opens all the same, and 30 restarts of a real node are each followed (the
// front-end's Debugger.enable on every new target, at the spy). Once the
// FIFO is read again what comes out ends with the last target's two lines;
// closed while standard output is stuck again, the program ends as usual.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { session, addressLines, openWindow, sleep, startNode, startSpy, waitFor } = require('../support');

const restarts = 30;
const script = ['-e', 'setInterval(() => {}, 1000)'];

// Writes into the FIFO until it holds no more.
function fill(fd) {
    const chunk = Buffer.alloc(4096, '.');
    for (;;) {
        try { fs.writeSync(fd, chunk); } catch (error) { if (error.code === 'EAGAIN') return; throw error; }
    }
}

// What the FIFO holds now ('' when it is empty).
function readNow(fd) {
    const chunk = Buffer.alloc(65536);
    let text = '';
    for (;;) {
        let got = 0;
        try { got = fs.readSync(fd, chunk); } catch (error) { if (error.code === 'EAGAIN') return text; throw error; }
        if (got === 0) return text;
        text += chunk.subarray(0, got).toString('utf8');
    }
}

session('--follow with a standard output nobody reads', async (s) => {
    const fifo = path.join(s.work, 'stdout');
    execFileSync('mkfifo', [fifo]);
    const { O_RDONLY, O_WRONLY, O_NONBLOCK } = fs.constants;
    const reader = fs.openSync(fifo, O_RDONLY | O_NONBLOCK);  // read only at the end
    const filler = fs.openSync(fifo, O_WRONLY | O_NONBLOCK);
    s.defer(() => { fs.closeSync(reader); fs.closeSync(filler); });
    let node = await startNode(s, script);
    const spy = await startSpy(s, node.addr);
    const attached = (id) => spy.log.sentTo(id, 'Debugger.enable');
    let win = null;

    await s.case('the window opens with its standard output stuck', async () => {
        fill(filler);
        const stdout = fs.openSync(fifo, O_WRONLY);  // blocking, as a shell's pipe is
        win = await openWindow(s, { args: ['--follow'], addr: spy.addr, stdout });
        fs.closeSync(stdout);
        if (!win.id) return;
        s.check(await waitFor(60, () => attached(node.id)), 'the front-end did not attach to the first target');
    });
    if (!win || !win.id) return;

    await s.case(`${restarts} restarts, each followed`, async () => {
        for (let i = 1; i <= restarts; i++) {
            await sleep(200 + Math.random() * 300);
            await node.stop();
            node = await startNode(s, script, { port: node.port });
            if (!s.check(await waitFor(60, () => attached(node.id)), `restart ${i}: the front-end did not attach to the new target within 60 s`)) return;
        }
        win.same();
    });

    await s.case('standard output read again: it ends with the last target\'s lines', async () => {
        const expected = addressLines(`${spy.addr}/${node.id}`);
        let out = '';
        await waitFor(20, () => { out += readNow(reader); return out.endsWith(expected); });
        s.check(out.endsWith(expected), () => `the output ends:\n${out.slice(-300)}\nexpected:\n${expected}`);
    });

    await s.case('closed with standard output stuck again', async () => {
        fill(filler);
        await node.stop();
        node = await startNode(s, script, { port: node.port });  // two more lines, which wait
        await waitFor(60, () => attached(node.id));
        await win.close();
    });
});
