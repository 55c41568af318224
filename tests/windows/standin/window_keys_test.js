// The Windows window's keys under Wine against the stand-in runtime. The
// window sees its keys only through the page: the stand-in plays the page's
// bridge, which reports each press twice (before the page's own handlers, and
// once the page left it), and asks for its zoom as each page starts. The
// effect is checked at its far end: the exit status after Ctrl+W, a second
// load of the front-end after F5, the factors shown in the page in Chromium's
// steps, the factor in %LOCALAPPDATA%\tarnix_inspector\window.conf and
// handed to the page of the next run.
//   node window_keys_test.js <program.exe> <EmbeddedBrowserWebView.dll>
'use strict';
const fs = require('fs');
const path = require('path');
const { session, startNode, windowsPath } = require('../../support');
const { standinWine } = require('./standin_follow');
const { message, runBridgeSteps } = require('./bridge_steps');

const [program, standin] = process.argv.slice(2);
// The page's report of a press: [key, code, ctrl, shift, alt, meta], before the page or left by it.
const press = (key, code, mods, left) => `post ${message(0, 'windowKey', [key, code, ...mods, left])}`;
const ctrl = [true, false, false, false];
const none = [false, false, false, false];
// Both reports of a press the page leaves unhandled.
const leftPress = (key, code, mods) => [press(key, code, mods, false), press(key, code, mods, true)];

session('the Windows window\'s keys', async (s) => {
    const wine = await standinWine(s, program, standin, 'wineprefix-standin-keys');
    const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);
    const localAppData = (await wine.run(['cmd', '/c', 'echo', '%LOCALAPPDATA%'])).out.trim();
    const driveC = path.join(wine.prefix, 'drive_c');
    const settings = path.join(driveC, localAppData.replace(/^c:\\/i, '').replace(/\\/g, '/'), 'tarnix_inspector', 'window.conf');
    fs.rmSync(settings, { force: true });

    // One run with the page's steps; a Ctrl+W that does not close is followed,
    // after 20 s, by the close request, which the record then shows.
    async function run(name, steps) {
        const never = path.join(s.work, `${name}.never`);
        const { result, lines, answers } = await runBridgeSteps(s, wine, program, node.addr,
            { name, steps: [...steps, `until_file ${windowsPath(never)}`, 'close'], timeout: 120000 });
        const zooms = lines.map((l) => l.match(/^webview\.ExecuteScript globalThis\.__tarnixHostBridge\?\.zoomed\((.*)\);$/))
            .filter(Boolean).map((m) => Number(m[1]));
        const navigations = lines.filter((l) => l.startsWith('webview.Navigate '));
        return { result, lines, answers, zooms, navigations };
    }

    const first = await run('first', [
        `post ${message(1, 'zoomFactor', [])}`,
        'await 1',
        ...leftPress('=', 'Equal', ctrl),
        ...leftPress('+', 'NumpadAdd', ctrl),
        press('+', 'Equal', [true, true, false, false], false),
        ...leftPress('-', 'Minus', ctrl),
        // A press the page takes itself: only the first report.
        press('F5', 'F5', none, false),
        ...leftPress('F5', 'F5', none),
        // The new page asks again.
        `post ${message(2, 'zoomFactor', [])}`,
        'await 2',
        ...leftPress('q', 'KeyQ', ctrl),
        press('w', 'KeyW', ctrl, false),
        ...leftPress('w', 'KeyW', ctrl),
    ]);
    const remembered = fs.existsSync(settings) ? fs.readFileSync(settings, 'utf8') : '';

    await s.case('Ctrl+W closes the window with status 0; Ctrl+Q and a Ctrl+W the page took do not', async () => {
        s.expect(first.result.status, 0, `exit status (stderr: ${first.result.err})`);
        s.check(!first.lines.includes('close request posted'), 'the window stayed after Ctrl+W: the close request ended it');
        for (const line of first.lines.filter((l) => l.startsWith('check FAILED'))) s.fail(line);
    });

    await s.case('F5 loads the front-end again, once', async () => {
        s.expect(first.navigations.length, 2, `loads of the front-end:\n${first.navigations.join('\n')}`);
        if (first.navigations.length === 2) s.expect(first.navigations[1], first.navigations[0], 'the address loaded again');
        const reloaded = first.lines.filter((l) => /^NavigationStarting ".*": goes ahead$/.test(l));
        s.expect(reloaded.length, 2, 'navigations that went ahead');
    });

    await s.case('the zoom keys step through Chromium\'s factors, once a press, and the page is told each', async () => {
        s.expect(first.answers.get(1), 1, 'the zoom a new user\'s page starts at');
        // 1 -> 1.1 (Ctrl+=) -> 1.25 (Ctrl+keypad +) -> 1.5 (Ctrl+plus) -> 1.25 (Ctrl+-)
        s.expect(JSON.stringify(first.zooms), JSON.stringify([1.1, 1.25, 1.5, 1.25]), 'factors shown');
        s.expect(first.answers.get(2), 1.25, 'the zoom the reloaded page starts at');
    });

    await s.case('the zoom is remembered in window.conf and handed to the next run\'s page', async () => {
        s.check(/^zoom=1\.25$/m.test(remembered), `window.conf holds:\n${remembered}`);
        const second = await run('second', [
            `post ${message(1, 'zoomFactor', [])}`,
            'await 1',
            ...leftPress('0', 'Digit0', ctrl),
            ...leftPress('w', 'KeyW', ctrl),
        ]);
        s.expect(second.result.status, 0, `exit status of the second run (stderr: ${second.result.err})`);
        s.expect(second.answers.get(1), 1.25, 'the zoom the next run\'s page starts at');
        s.expect(JSON.stringify(second.zooms), JSON.stringify([1]), 'factors shown after Ctrl+0');
        const after = fs.existsSync(settings) ? fs.readFileSync(settings, 'utf8') : '';
        s.check(/^zoom=1$/m.test(after), `window.conf after Ctrl+0 holds:\n${after}`);
    });
});
