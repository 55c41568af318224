// What the WebView2 runtime does on its own, played by the stand-in from the
// facts sheet, against the real program under Wine: its browser keys (print,
// find, reload, its zoom, back) taken before the page unless the program
// turns them off, its page zoom and ZoomFactorChanged, and its processes
// ending. Keys are pressed through the stand-in's input path
// (AcceleratorKeyPressed, then the runtime's browser keys, then the page,
// whose bridge reports them as host_bridge.js does); the effect is checked at
// its far end: what the runtime did (printed, reloaded, zoomed), the page's
// loads, the factor in window.conf and at the next start, the exit status and
// the report.
//   node runtime_acts_test.js <program.exe> <EmbeddedBrowserWebView.dll>
'use strict';
const fs = require('fs');
const path = require('path');
const { session, startNode, windowsPath } = require('../../support');
const { standinWine } = require('./standin_follow');
const { message, runBridgeSteps } = require('./bridge_steps');

const [program, standin] = process.argv.slice(2);

session('what the WebView2 runtime does on its own', async (s) => {
    const wine = await standinWine(s, program, standin, 'wineprefix-standin-runtime-acts');
    const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);
    const localAppData = (await wine.run(['cmd', '/c', 'echo', '%LOCALAPPDATA%'])).out.trim();
    const settings = path.join(wine.prefix, 'drive_c', localAppData.replace(/^c:\\/i, '').replace(/\\/g, '/'), 'tarnix_inspector', 'window.conf');
    fs.rmSync(settings, { force: true });

    // One run with the user's and the page's steps; a run the steps do not
    // end gets the close request after 20 s, which the record then shows.
    async function run(name, steps, script = '') {
        const never = path.join(s.work, `${name}.never`);
        const { result, lines, answers } = await runBridgeSteps(s, wine, program, node.addr,
            { name, steps: [...steps, `until_file ${windowsPath(never)}`, 'close'], timeout: 120000, script });
        const navigations = lines.filter((l) => l.startsWith('webview.Navigate '));
        const zooms = lines.map((l) => l.match(/^webview\.ExecuteScript globalThis\.__tarnixHostBridge\?\.zoomed\((.*)\);$/))
            .filter(Boolean).map((m) => Number(m[1]));
        return { result, lines, answers, navigations, zooms, acted: lines.filter((l) => l.startsWith('runtime: ')) };
    }
    const noFailedCheck = (r) => { for (const line of r.lines.filter((l) => l.startsWith('check FAILED'))) s.fail(line); };
    const closedByCtrlW = (r) => {
        s.expect(r.result.status, 0, `exit status (stderr: ${r.result.err})`);
        s.check(!r.lines.includes('close request posted'), 'the window stayed after Ctrl+W: the close request ended it');
    };

    await s.case('Ctrl+P, Ctrl+F, Ctrl+G, F3, Alt+Left and F5 reach the page; F5 taken by the page reloads nothing', async () => {
        const r = await run('keys', [
            'key Ctrl+P taken', 'key Ctrl+F taken', 'key Ctrl+G taken', 'key F3 taken', 'key Alt+Left', 'key BrowserBack',
            // The Sources panel's VS Code key set: F5 resumes.
            'key F5 taken',
            'key Ctrl+W',
        ]);
        noFailedCheck(r);
        s.expect(r.acted.join('\n'), '', 'what the runtime did itself');
        for (const line of ['page keydown p KeyP ctrl, taken by the page', 'page keydown f KeyF ctrl, taken by the page',
            'page keydown g KeyG ctrl, taken by the page', 'page keydown F3 F3, taken by the page',
            'page keydown ArrowLeft ArrowLeft alt', 'page keydown F5 F5, taken by the page', 'page keydown w KeyW ctrl']) {
            s.check(r.lines.includes(line), `the page did not get the key: ${line}`);
        }
        s.expect(r.navigations.length, 1, `loads of the front-end:\n${r.navigations.join('\n')}`);
        closedByCtrlW(r);
    });

    const remembered = () => (fs.existsSync(settings) ? fs.readFileSync(settings, 'utf8') : '');
    await s.case('F5 left by the page reloads; Ctrl+plus sets the controller\'s zoom to 1.1, kept across the reload', async () => {
        fs.rmSync(settings, { force: true });
        const r = await run('zoom', [
            `post ${message(1, 'zoomFactor', [])}`, 'await 1',
            'key F5',
            'key Ctrl+Plus',
            'key Ctrl+R',
            `post ${message(2, 'zoomFactor', [])}`, 'await 2',
            'key Ctrl+W',
        ]);
        noFailedCheck(r);
        s.expect(r.acted.join('\n'), '', 'what the runtime did itself');
        s.expect(r.navigations.length, 3, `loads of the front-end:\n${r.navigations.join('\n')}`);
        if (r.navigations.length === 3) s.expect(r.navigations[2], r.navigations[0], 'the address loaded again');
        s.check(r.lines.includes('controller.put_ZoomFactor 1.1'), 'no controller.put_ZoomFactor 1.1');
        s.expect(JSON.stringify(r.zooms), JSON.stringify([1.1]), 'factors the page was told');
        s.expect(r.answers.get(1), 1, 'the zoom a new user\'s page starts at');
        s.expect(r.answers.get(2), 1.1, 'the zoom after the reload');
        s.check(!r.lines.includes('raise ZoomFactorChanged 1'), 'the reload took the zoom back to 1');
        s.check(/^zoom=1\.1$/m.test(remembered()), `window.conf holds:\n${remembered()}`);
        closedByCtrlW(r);
    });

    await s.case('a restart starts at the remembered zoom', async () => {
        const r = await run('restart', [`post ${message(1, 'zoomFactor', [])}`, 'await 1', 'key Ctrl+W']);
        noFailedCheck(r);
        const set = r.lines.indexOf('controller.put_ZoomFactor 1.1');
        const navigated = r.lines.findIndex((l) => l.startsWith('webview.Navigate '));
        s.check(set >= 0 && set < navigated, 'the factor was not set before the first load');
        s.expect(r.answers.get(1), 1.1, 'the zoom the page starts at');
        closedByCtrlW(r);
    });

    await s.case('a runtime without the setting: its browser keys stopped, the window\'s own done by the window', async () => {
        fs.rmSync(settings, { force: true });
        const r = await run('old', ['key Ctrl+P', 'key F3', 'key Alt+Left', 'key F5', 'key Ctrl+Plus', 'key Ctrl+W'], 'old');
        noFailedCheck(r);
        s.expect(r.acted.join('\n'), '', 'what the runtime did itself');
        s.expect(r.navigations.length, 2, `loads of the front-end:\n${r.navigations.join('\n')}`);
        s.check(r.lines.includes('controller.put_ZoomFactor 1.1'), 'no controller.put_ZoomFactor 1.1');
        closedByCtrlW(r);
    });

    await s.case('a renderer that exits is brought back on the same target, three times a minute at most', async () => {
        const r = await run('renderer', [
            'process renderer', 'process unresponsive', 'process renderer', 'process renderer', 'process renderer', 'close',
        ]);
        noFailedCheck(r);
        s.expect(r.result.status, 0, `exit status (stderr: ${r.result.err})`);
        s.expect(r.result.err, '', 'stderr');
        s.expect(r.navigations.length, 4, `loads of the front-end:\n${r.navigations.join('\n')}`);
        for (const again of r.navigations.slice(1)) s.expect(again, r.navigations[0], 'the address loaded again');
        const brought = r.lines.filter((l) => /^NavigationStarting ".*": goes ahead$/.test(l)).length;
        s.expect(brought, 4, 'loads that went ahead');
    });

    await s.case('a browser process that exits ends the program with status 1 and the report', async () => {
        const r = await run('browser', ['process browser']);
        noFailedCheck(r);
        s.expect(r.result.status, 1, 'exit status');
        s.expect(r.result.err, 'Error: the WebView2 browser process ended\n', 'stderr');
        s.check(!r.lines.includes('close request posted'), 'the program ran on until the close request');
    });
});
