// Debugging in the real window, by keyboard (run under xvfb-run): a spy stands
// between the front-end and a real `node --inspect` (its /json points the
// front-end at itself); keys typed with xdotool evaluate in the Console, pause
// in the debugger and resume with F8, and each step shows in the spy's log.
// Every devtools request of the run is answered 200. Node ending leaves the
// window open and quiet until its close request.
'use strict';
const fs = require('fs');
const path = require('path');
const { session, buildTools, startNode, startSpy, openWindow, pageProbe, findWindow, key, type, waitFor, sleep } = require('../support');

const tools = buildTools();

session('debugging by keyboard', async (s) => {
    const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);
    const spy = await startSpy(s, node.addr);
    const replies = path.join(s.work, 'replies.log');
    const replyLines = () => (fs.existsSync(replies) ? fs.readFileSync(replies, 'utf8').split('\n').filter(Boolean) : []);
    // The probe only finds the Console's prompt to click into, as a user does before typing.
    const page = pageProbe(s, tools);
    let win = null;
    let firstStartReplies = 0;

    await s.case('Console', async () => {
        win = await openWindow(s, {
            tools, addr: spy.addr,
            env: { ...page.env, LD_PRELOAD: `${tools.schemeReplyLog} ${tools.pageProbe}`, TARNIX_TEST_SCHEME_LOG: replies },
        });
        if (!await win.attached(node, 1)) return;
        // The Console's prompt takes keys once the front-end has set it up and
        // the user has clicked into it: a probe key until the front-end asks
        // about what was typed (1, 11, ...), then the expression in its place.
        const deadline = performance.now() + 60000;
        let ready = false;
        while (!ready && performance.now() < deadline) {
            await page.clickOn(win, "where('.cm-line')");  // the prompt: the one editor the Console panel shows
            key('1');
            ready = await waitFor(3, () => spy.log.typed('^1+$'));
        }
        if (!ready) { s.fail('the Console prompt took no keys within 60 s'); return; }
        key('ctrl+a');
        type('40 + 2 * 1000');
        key('Return');
        s.check(await waitFor(30, () => spy.log.evaluated('40 + 2 * 1000', '2040')), "no evaluate of '40 + 2 * 1000' answered 2040 passed the spy");
    });

    await s.case('debugger', async () => {
        if (!spy.log.evaluated('40 + 2 * 1000', '2040')) { s.fail('not tried: the Console took no expression'); return; }
        type('setTimeout(function pauseHere() { const answer = 6 * 7; debugger; }, 300)');
        key('Return');
        // 60 s: on a fresh profile the first pause builds the Sources panel, which took 40 s on two busy cores.
        if (!await waitFor(60, () => spy.log.paused('pauseHere', 'answer', '42'))) {
            s.fail('Debugger.paused in pauseHere with answer = 42 did not reach the front-end');
            return;
        }
        // F8 is the front-end's own shortcut; pressed again only if the first was not taken.
        for (let i = 0; i < 3; i++) {
            key('F8');
            if (await waitFor(10, () => spy.log.sent('Debugger.resume'))) break;
        }
        s.check(spy.log.sent('Debugger.resume'), 'F8 sent no Debugger.resume');
    });

    // Node ends: the front-end shows its disconnect notice, the program stays
    // and says nothing; the close request still ends it cleanly. A click on
    // the notice's "Reconnect DevTools" button reloads the front-end, which
    // only that button does, so a second start address asked for shows the
    // notice was there. (The button is the first in line after the older
    // front-end's notice took the focus, the second after the current one's
    // close button: it is clicked, as most users would.)
    await s.case('inspector ended', async () => {
        node.child.kill('SIGTERM');
        s.check(await waitFor(10, () => spy.log.closed()), 'the WebSocket did not close when node ended');
        await sleep(2000);  // the window must still be there some time after
        s.check(!win.gone(), 'the program ended with the inspector');
        s.check(win.id && findWindow(tools), 'the window went with the inspector');
        const starts = () => replyLines().filter((l) => l.startsWith('200 devtools://localhost/js_app.html?')).length;
        const before = starts();
        firstStartReplies = replyLines().length;
        const reconnect = "center(all('button, devtools-button').filter(visible).find((e) => /^Reconnect\\b/.test(e.textContent.trim())))";
        const label = "all('button, devtools-button').filter(visible).map((e) => e.textContent.trim()).find((t) => /^Reconnect\\b/.test(t)) ?? null";
        if (!await waitFor(10, async () => JSON.parse(await page.ask(label) ?? 'null') !== null)) { s.fail('no disconnect notice with a Reconnect button'); return; }
        // The button's English as the front-end's own build gives it (a term in backticks in its source shown plain).
        s.expect(await page.ask(label), JSON.stringify('Reconnect DevTools'), "the notice's button");
        if (!await page.clickOn(win, reconnect)) { s.fail('the Reconnect button could not be clicked'); return; }
        s.check(await waitFor(15, () => starts() > before), 'a click on the notice\'s Reconnect button did not reload the front-end');
        await win.close();
    });

    await s.case('devtools replies', async () => {
        const all = replyLines();
        const first = all[0] || '';
        s.check(first.startsWith('200 devtools://localhost/js_app.html?'), `first reply: '${first}'`);
        const others = all.filter((l) => !l.startsWith('200 '));
        s.check(!others.length, `requests not answered 200:\n${others.join('\n')}`);
        // Until the reload, the page asks for each of its files once, as it
        // does in Chromium: the web view keeps a file the page let go of for a moment.
        const seen = new Set();
        const again = new Set();
        for (const line of all.slice(0, firstStartReplies)) (seen.has(line) ? again : seen).add(line);
        s.check(!again.size, `files asked for more than once before the reload:\n${[...again].join('\n')}`);
        console.log(`${all.length} devtools requests answered 200`);
    });
});
