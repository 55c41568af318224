// The Console under a flood, in the real window (run under xvfb-run): a
// function typed into the Console makes node log 20,000 lines at once; the
// Console then shows the last of them in node's order, the function's value
// after them, and still takes the next expression. A spy stands between the
// front-end and node.
'use strict';
const { session, buildTools, startNode, startSpy, openWindow, pageProbe, key, type, waitFor } = require('../support');

const tools = buildTools();
const lines = 20000;

// flood(n) logs n lines and a last one.
const script = `
globalThis.flood = (n) => { for (let i = 0; i < n; i++) console.log('flood line ' + i); console.log('flood end'); return n; };
setInterval(() => {}, 1000);`;

session('the Console under a flood', async (s) => {
    const page = pageProbe(s, tools);
    // The texts of the Console's messages now on screen, the last `count`.
    const shown = async (count) => JSON.parse(await page.ask(`texts('.console-message-text').slice(-${count})`) ?? '[]');

    // A window on a new node, its Console prompt taking keys: a probe key
    // until the front-end asks about what was typed (1, 11, ...), then cleared.
    const consoleOn = async () => {
        const node = await startNode(s, ['-e', script]);
        const spy = await startSpy(s, node.addr);
        const win = await openWindow(s, { tools, addr: spy.addr, env: page.env });
        if (!await win.attached(node, 1)) return null;
        const deadline = performance.now() + 60000;
        let ready = false;
        while (!ready && performance.now() < deadline) {
            await page.clickOn(win, "where('.cm-line')");
            key('1');
            ready = await waitFor(3, () => spy.log.typed('^1+$'));
        }
        if (!ready) { s.fail('the Console prompt took no keys within 60 s'); return null; }
        key('ctrl+a');
        key('BackSpace');
        return { node, spy, win };
    };

    await s.case('every line, in order, then the value; the next expression still goes', async () => {
        const c = await consoleOn();
        if (!c) return;
        type(`flood(${lines})`);
        key('Return');
        // The value is node's answer to the evaluate, sent after every line.
        const expected = [`flood line ${lines - 2}`, `flood line ${lines - 1}`, 'flood end', String(lines)];
        if (!await waitFor(180, async () => JSON.stringify(await shown(4)) === JSON.stringify(expected))) {
            s.expect(JSON.stringify(await shown(4)), JSON.stringify(expected), 'the last messages the Console shows');
        }
        type('6 * 7');
        key('Return');
        s.check(await waitFor(60, () => c.spy.log.evaluated('6 * 7', '42')), "no evaluate of '6 * 7' answered 42 after the flood");
        await c.win.close();
        await c.node.stop();
    });
});
