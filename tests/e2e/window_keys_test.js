// The window's own keys and what it remembers, in the real window (run under
// xvfb-run) against a real `node --inspect`: Ctrl+plus, Ctrl+=, keypad plus,
// Ctrl+minus and Ctrl+0 zoom the front-end's page in Chromium's steps (the
// page's own width in CSS pixels against the window's), the front-end's own
// zoom factor (its ZoomManager, which converts its sizes by it) follows, and
// the zoom is kept after a restart; F5 and Ctrl+R load the front-end again (node sees a new
// connection); Ctrl+W and Ctrl+Q close the window with status 0; the
// window's size and place are kept after a restart, and a remembered place
// that fits no screen is ignored. Keys the front-end binds itself stay its
// own (with the VS Code key set, F5 resumes and Ctrl+W closes the editor's
// tab). While paused, the hover popover of a plain value is as large as the
// value. Each part has a fresh profile (XDG folders) of its own.
'use strict';
const fs = require('fs');
const path = require('path');
const { session, buildTools, startNode, startSpy, openWindow, pageProbe, x11, key, type, waitFor, sleep, xdotool, gone, childrenOf, comm } =
    require('../support');

const tools = buildTools();

// Chromium's zoom steps from 100 %: in 110 %, 125 %, 150 %; out 125 %.
const zoomSteps = [
    // key | what it is | the zoom after it
    ['ctrl+plus', 'Ctrl+plus', 1.1],
    ['ctrl+equal', 'Ctrl+=', 1.25],
    ['ctrl+KP_Add', 'Ctrl+keypad plus', 1.5],
    ['ctrl+minus', 'Ctrl+minus', 1.25],
    ['ctrl+KP_Subtract', 'Ctrl+keypad minus', 1.1],
    ['ctrl+0', 'Ctrl+0', 1.0],
    ['ctrl+plus', 'Ctrl+plus again', 1.1],
];

session('the window\'s keys and what it remembers', async (s) => {
    const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);
    const page = pageProbe(s, tools);
    const profile = path.join(s.work, 'profile-keys');
    const settingsFile = path.join(profile, 'config', 'tarnix_inspector', 'window.conf');
    const open = () => openWindow(s, { tools, addr: node.addr, env: page.env, profile });
    let win = null;

    // The page's zoom: the window's width in pixels over the page's in CSS pixels.
    const windowSize = () => x11(tools, 'size', win.id).stdout.trim();
    const pageZoom = async () => {
        const width = Number(windowSize().split('x')[0]);
        const inner = Number(await page.ask('innerWidth'));
        return inner > 0 ? width / inner : NaN;
    };
    const zoomIs = async (expected) => Math.abs(await pageZoom() - expected) < 0.01;
    // The zoom factor the front-end works with: its ZoomManager's, which it
    // reads from its host's zoomFactor() at start and on each resize.
    const frontEndZoom = async () => {
        await page.ask(`(import('./ui/legacy/legacy.js').then((m) => {
            window.tarnixTestZoom = m.ZoomManager.ZoomManager.instance().zoomFactor();
        }), 0)`);
        if (!await waitFor(5, async () => (await page.ask('typeof window.tarnixTestZoom')) === '"number"')) return undefined;
        const factor = Number(await page.ask('window.tarnixTestZoom'));
        await page.ask('delete window.tarnixTestZoom');
        return factor;
    };
    const frontEndZoomIs = async (expected) => Math.abs(await frontEndZoom() - expected) < 1e-9;
    // Where the window is: xwininfo's absolute corner and size.
    const place = () => {
        const info = spawnText('xwininfo', ['-id', win.id]);
        const value = (label) => (new RegExp(`${label}:\\s+(-?\\d+)`).exec(info) || [])[1];
        return `${value('Absolute upper-left X')},${value('Absolute upper-left Y')} ${value('Width')}x${value('Height')}`;
    };
    // The program ends by itself: status 0, nothing on stderr, its web processes gone.
    const endsCleanly = async (what) => {
        const children = childrenOf(win.pid);
        if (!await waitFor(10, () => win.child.status !== undefined)) {
            s.fail(`still running 10 s after ${what}`);
            win.child.kill('SIGTERM');
            await win.child.exited;
            return;
        }
        s.expect(win.child.status, 0, `exit status after ${what}`);
        s.expect(win.err(), '', `stderr after ${what}`);
        for (const pid of children) {
            const name = comm(pid);
            if (!await waitFor(10, () => gone(pid))) s.fail(`web process ${pid} (${name}) outlived the program`);
        }
    };

    await s.case('Zoom: Ctrl+plus, Ctrl+=, keypad plus in, Ctrl+minus, keypad minus out, Ctrl+0 back, in Chromium\'s steps', async () => {
        win = await open();
        if (!await win.attached(node, 1)) return;
        s.check(await zoomIs(1.0), () => `a fresh profile's page is not at 100 %`);
        s.expect(await frontEndZoom(), 1, 'the front-end\'s zoom factor on a fresh profile');
        for (const [k, what, expected] of zoomSteps) {
            key(k);
            if (!await waitFor(10, () => zoomIs(expected))) {
                s.fail(`after ${what}: the page's zoom is ${(await pageZoom()).toFixed(3)}, expected ${expected}`);
            }
            if (!await waitFor(5, () => frontEndZoomIs(expected))) {
                s.fail(`after ${what}: the front-end's zoom factor is ${await frontEndZoom()}, expected ${expected}`);
            }
        }
        win.same();
    });

    await s.case('Zoom: kept after a restart', async () => {
        await win.close();
        win = await open();
        if (!await win.attached(node, 2)) return;
        if (!await waitFor(10, () => zoomIs(1.1))) s.fail(`after a restart the page's zoom is ${await pageZoom()}, expected 1.1`);
        s.expect(await frontEndZoom(), 1.1, 'the front-end\'s zoom factor after a restart');
        key('ctrl+0');
        s.check(await waitFor(10, () => zoomIs(1.0)), 'Ctrl+0 after a restart did not bring the zoom back to 100 %');
        if (!await waitFor(5, () => frontEndZoomIs(1.0))) s.fail(`the front-end's zoom factor after Ctrl+0 is ${await frontEndZoom()}, expected 1`);
    });

    await s.case('F5 and Ctrl+R load the front-end again', async () => {
        for (const k of ['F5', 'ctrl+r']) {
            const attached = node.attachedCount();
            const origin = await page.ask('performance.timeOrigin');
            key(k);
            if (!await waitFor(30, () => node.attachedCount() > attached)) {
                s.fail(`${k}: node saw no new connection within 30 s`);
                continue;
            }
            const loaded = await page.ask('performance.timeOrigin');
            s.check(loaded !== undefined && loaded !== origin, `${k}: the page was not loaded again (time origin ${origin}, then ${loaded})`);
        }
        win.same();
    });

    await s.case('Keys typed into the front-end stay its own', async () => {
        // Into the Console's prompt: letters and digits of the window's keys,
        // without Ctrl, are text.
        const attached = node.attachedCount();
        await page.clickOn(win, "where('.tabbed-pane-header-tab-title', 'Console')");
        // The Console's prompt is the one editor the Console panel shows.
        if (!await waitFor(10, () => page.clickOn(win, "where('.cm-line')"))) { s.fail('no Console prompt to type into'); return; }
        type('var rwq = 10 + 0 - 1');
        const typed = JSON.stringify(['var rwq = 10 + 0 - 1']);
        if (!await waitFor(10, async () => (await page.ask("texts('.cm-line')")) === typed)) {
            s.fail(`the Console's prompt shows ${await page.ask("texts('.cm-line')")}, expected ${typed}`);
        }
        s.check(await zoomIs(1.0), 'typing zoomed the page');
        s.expect(node.attachedCount(), attached, 'connections to node after typing (a reload makes a new one)');
        win.same();
    });

    await s.case('Size and place: kept after a restart', async () => {
        xdotool('windowsize', '--sync', win.id, '900', '650');
        xdotool('windowmove', '--sync', win.id, '30', '20');
        await waitFor(5, () => place() === '30,20 900x650');
        s.expect(place(), '30,20 900x650', 'the window after resizing and moving it');
        await win.close();
        win = await open();
        s.expect(place(), '30,20 900x650', 'the window after a restart');
        await win.close();
    });

    await s.case('A remembered place that fits no screen is ignored', async () => {
        // The screen is 1024 by 768: a place beyond it, and one larger than it.
        for (const text of ['x=5000\ny=4000\nwidth=700\nheight=500\nmaximised=false\n', 'x=0\ny=0\nwidth=1400\nheight=900\nmaximised=false\n']) {
            fs.writeFileSync(settingsFile, text);
            win = await open();
            s.expect(windowSize(), '800x600', `the window's size with a remembered place of ${text.replace(/\n/g, ' ')}`);
            await win.close();
        }
    });

    await s.case('Ctrl+W and Ctrl+Q close the window with status 0', async () => {
        for (const k of ['ctrl+w', 'ctrl+q']) {
            win = await open();
            if (!win.id) continue;
            await win.attached(node, node.attachedCount() + 1);
            key(k);
            await endsCleanly(k);
        }
    });

    // ---- while paused: the popover, and keys the front-end binds itself.
    const paused = await startNode(s, [path.join(__dirname, 'fixtures', 'paused_value.js')]);
    const spy = await startSpy(s, paused.addr);
    const pausedProfile = path.join(s.work, 'profile-paused');
    const pausedPage = pageProbe(s, tools);
    const shownPaused = () => pausedPage.shows("texts('.cm-executionLine').includes('debugger;')");

    await s.case('While paused, the hover popover of a plain value shows the whole value', async () => {
        win = await openWindow(s, { tools, addr: spy.addr, env: pausedPage.env, profile: pausedProfile });
        if (!await win.attached(paused, 1)) return;
        if (!await waitFor(30, shownPaused)) { s.fail('the editor does not show the paused line'); return; }
        // The word `value` in `return value;`, in the window's pixels.
        const word = JSON.parse(await pausedPage.ask(`(() => {
            const line = find('.cm-line', 'return value;');
            const walker = line && document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
            for (let node = walker && walker.nextNode(); node; node = walker.nextNode()) {
                const at = node.data.indexOf('value');
                if (at < 0) continue;
                const range = document.createRange();
                range.setStart(node, at);
                range.setEnd(node, at + 5);
                const r = range.getBoundingClientRect();
                return {x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2)};
            }
            return null;
        })()`) || 'null');
        if (!word) { s.fail('the word `value` is not on screen'); return; }
        // The popover's box, its content's and the value's, as the page lays them out.
        const popover = `(() => {
            const pane = all('[data-devtools-glass-pane]').find((p) => p.shadowRoot && p.shadowRoot.querySelector('.widget'));
            const box = pane && pane.shadowRoot.querySelector('.widget');
            const text = box && box.querySelector('[data-stable-name-for-test="object-popover-content"] .monospace');
            if (!text) return null;
            const r = box.getBoundingClientRect();
            const t = text.getBoundingClientRect();
            return {text: text.textContent, box: [r.width, r.height], client: [box.clientWidth, box.clientHeight],
                scroll: [box.scrollWidth, box.scrollHeight], value: [t.width, t.height],
                inside: t.left >= r.left && t.top >= r.top && t.right <= r.right && t.bottom <= r.bottom};
        })()`;
        let shown = null;
        for (let attempt = 0; attempt < 5 && !shown; attempt++) {
            xdotool('mousemove', '--window', win.id, String(word.x - 40), String(word.y + 60));
            await sleep(500);
            xdotool('mousemove', '--window', win.id, String(word.x), String(word.y));
            await waitFor(5, async () => { shown = JSON.parse(await pausedPage.ask(popover) || 'null'); return Boolean(shown); });
        }
        if (!shown) { s.fail('no popover for `value`'); return; }
        console.log(`popover: ${JSON.stringify(shown)}`);
        s.expect(shown.text, '14', 'the popover\'s value');
        s.check(shown.inside, `the value's box ${shown.value} lies outside the popover's ${shown.box}`);
        s.check(shown.scroll[0] <= shown.client[0] && shown.scroll[1] <= shown.client[1],
            `the popover cuts the value off: its content is ${shown.scroll} within ${shown.client}`);
        s.check(shown.value[1] > 0 && shown.box[1] >= shown.value[1], `the popover is ${shown.box[1]} px high for a value ${shown.value[1]} px high`);
    });

    await s.case('Keys the front-end binds itself stay its own: F5 resumes and Ctrl+W closes the tab in the VS Code key set', async () => {
        if (!win || !win.id) { s.fail('no window'); return; }
        // The setting the Shortcuts tab writes when its preset is Visual Studio
        // Code: activeKeybindSet in the older front-end, active-keybind-set in the current one.
        await pausedPage.ask("['activeKeybindSet', 'active-keybind-set'].forEach((name) => localStorage.setItem(name, JSON.stringify('vsCode')))");
        const attached = paused.attachedCount();
        key('F5');  // the window's reload: the key set is read again at load
        if (!await waitFor(30, () => paused.attachedCount() > attached)) { s.fail('F5 did not load the front-end again'); return; }
        if (!await waitFor(30, shownPaused)) { s.fail('the editor does not show the paused line after the load'); return; }
        const loads = paused.attachedCount();
        const resumes = spy.log.count('Debugger.resume');
        key('F5');
        s.check(await waitFor(10, () => spy.log.count('Debugger.resume') > resumes), 'F5 sent no Debugger.resume');
        await sleep(2000);
        s.expect(paused.attachedCount(), loads, 'connections to node after F5 in the VS Code key set (a reload makes a new one)');
        const tabs = "texts('.tabbed-pane-header-tab-title').filter((t) => t === 'paused_value.js').length";
        await waitFor(30, shownPaused);
        await pausedPage.clickOn(win, "where('.cm-line', 'return value;')");
        key('ctrl+w');
        if (!await waitFor(10, async () => (await pausedPage.ask(tabs)) === '0')) s.fail(`Ctrl+W left the tab open: ${await pausedPage.ask(tabs)}`);
        s.check(win.child.status === undefined, 'Ctrl+W closed the window');
        await win.close();
    });

    await s.case('no uncaught error in the front-end', async () => {
        const errors = [...page.errors(), ...pausedPage.errors()];
        s.check(!errors.length, () => `the page reported:\n${errors.join('\n')}`);
    });
});

function spawnText(command, args) {
    return require('child_process').spawnSync(command, args, { encoding: 'utf8' }).stdout || '';
}
