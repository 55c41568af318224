// The real program under Wine with the stand-in WebView2 runtime installed the
// way the Evergreen installer installs the real one (a folder named by its
// version, the "EBWebView" value in the registry), found by the program's own
// loader step with no WebView2Loader.dll beside it. A real `node --inspect`
// is the inspector. The stand-in records every call; this driver reads the
// record (expected_calls.txt holds the expected runs of calls) and the
// program's output and exit status.
//   node standin_test.js <program.exe> <EmbeddedBrowserWebView.dll> <planted WebView2Loader.dll> <assets folder>
//                        [<Microsoft's WebView2Loader.dll>]
// With the fifth argument the same scenarios run with Microsoft's loader
// beside the program, and each is run a second time through our own loader
// step: the two records, exit statuses and standard errors must agree, apart
// from the differences listed in `compareWithOwnLoader`.
'use strict';
const fs = require('fs');
const { execFileSync } = require('child_process');
const path = require('path');
const { session, wineSession, windowsPath, startNode, consoleLines, embeddedAddress, addressLines, startSpy, waitFor, freePort } = require('../../support');

const [program, standin, planted, assets, microsoft] = process.argv.slice(2).map((p) => path.resolve(p));
if (microsoft && !fs.existsSync(microsoft)) {
    console.log(`skipped: Microsoft's WebView2Loader.dll is not at ${microsoft} (a test peer kept outside the repository)`);
    process.exit(77);
}

// The sections of expected_calls.txt, each a list of lines with its "@name" lines put in.
function expectedCalls(file) {
    const sections = {};
    let current = null;
    for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
        const heading = /^\[(.+)\]$/.exec(line);
        if (heading) { current = sections[heading[1]] = []; continue; }
        if (current && line && !line.startsWith('#')) current.push(line);
    }
    const expand = (name) => sections[name].flatMap((line) => (line.startsWith('@') ? expand(line.slice(1)) : [line]));
    return Object.fromEntries(Object.keys(sections).map((name) => [name, expand(name)]));
}
const calls = expectedCalls(path.join(__dirname, 'expected_calls.txt'));

// Registry keys and folders of the runtime search.
const channels = {
    stable: '{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}', beta: '{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}',
    dev: '{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}', canary: '{65C35B14-6C1D-4122-AC46-7148CC9D6497}',
};
const clientStates = { HKLM: String.raw`HKLM\SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\ClientState`, HKCU: String.raw`HKCU\SOFTWARE\Microsoft\EdgeUpdate\ClientState` };
const clientStateOf = (root, channel) => `${clientStates[root]}\\${channels[channel]}`;
const evergreen = String.raw`C:\Program Files (x86)\Microsoft\EdgeWebView\Application`;
const policies = String.raw`Software\Policies\Microsoft\Edge\WebView2`;
const stableFolder = `${evergreen}\\120.0.2210.91`;
const betaFolder = String.raw`C:\Program Files (x86)\Microsoft\EdgeWebView\Beta\121.0.2277.4`;
const devFolder = String.raw`C:\Program Files (x86)\Microsoft\EdgeWebView\Dev\122.0.2345.1`;
const oldFolder = `${evergreen}\\80.0.100.0`;

session(`stand-in runtime${microsoft ? ", with Microsoft's loader" : ''}`, async (s) => {
    for (const name of ['BROWSER_EXECUTABLE_FOLDER', 'USER_DATA_FOLDER', 'ADDITIONAL_BROWSER_ARGUMENTS', 'RELEASE_CHANNEL_PREFERENCE',
        'CHANNEL_SEARCH_KIND', 'RELEASE_CHANNELS']) delete s.env[`WEBVIEW2_${name}`];
    // A prefix of its own: the other Windows tests need one without a runtime.
    // A crash ends the program at once instead of waiting in Wine's debugger.
    const prefix = path.join(path.dirname(program), `wineprefix-standin${microsoft ? '-microsoft' : ''}`);
    const wine = wineSession(s, { prefix });
    wine.env.WINEDLLOVERRIDES = `${wine.env.WINEDLLOVERRIDES};winedbg.exe=d`;
    const scratch = s.work;

    // The program in a folder of its own; with Microsoft's loader beside it in
    // the second run, and a copy without it for the comparison.
    const exe = path.basename(program);
    const app = path.join(scratch, 'app');
    const own = path.join(scratch, 'own');
    for (const folder of [app, own]) { fs.mkdirSync(folder); fs.copyFileSync(program, path.join(folder, exe)); }
    if (microsoft) fs.copyFileSync(microsoft, path.join(app, 'WebView2Loader.dll'));

    const driveC = path.join(wine.prefix, 'drive_c');
    const unixOf = (windows) => path.join(driveC, windows.replace(/^C:\\/, '').replace(/\\/g, '/'));
    // A runtime's folder (a Windows path under C:) with the stand-in as its client.
    const place = (folder) => {
        fs.mkdirSync(path.join(unixOf(folder), 'EBWebView', 'x64'), { recursive: true });
        fs.copyFileSync(standin, path.join(unixOf(folder), 'EBWebView', 'x64', 'EmbeddedBrowserWebView.dll'));
    };
    const recordRuntime = async (root, channel, folder) => {
        if (!await wine.reg('add', clientStateOf(root, channel), '/v', 'EBWebView', '/d', folder, '/f')) s.fail('reg add failed');
    };
    // install <version>: the stand-in in its versioned folder, recorded for the machine.
    const install = async (version) => {
        await wine.reg('delete', clientStateOf('HKLM', 'stable'), '/f');
        await wine.reg('delete', clientStateOf('HKCU', 'stable'), '/f');
        place(`${evergreen}\\${version}`);
        await recordRuntime('HKLM', 'stable', `${evergreen}\\${version}`);
    };

    // A real inspector.
    const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);
    const startAddress = embeddedAddress(node.wsTarget);
    const lines = consoleLines(node.wsTarget);
    const logFile = path.join(scratch, 'log');

    // Where the program remembers its window's place: under the user's local
    // application data in the prefix. Each run starts without it, as a new
    // user does, unless it is to open where the run before left it.
    const localAppData = (await wine.run(['cmd', '/c', 'echo', '%LOCALAPPDATA%'])).out.trim();
    s.check(/^C:\\/i.test(localAppData), `%LOCALAPPDATA% is ${localAppData}`);
    const windowSettings = path.join(unixOf(localAppData.replace(/^c:/, 'C:')), 'tarnix_inspector', 'window.conf');
    const forgetPlace = () => fs.rmSync(windowSettings, { force: true });
    // The web view's profile: beside the window's settings, whatever folder the program lies in.
    const profileFolder = `${localAppData.replace(/^c:/, 'C:')}\\tarnix_inspector\\WebView2`;

    // The program with the stand-in's script (and `env`) in `cwd`: { status, out, err, log }.
    async function runProgram(script, exePath, cwd, env, keepPlace = false) {
        fs.rmSync(logFile, { force: true });
        if (!keepPlace) forgetPlace();
        const r = await wine.run([exePath, node.addr], {
            cwd,
            timeout: 60000,
            env: {
                ...env, TARNIX_STANDIN_LOG: windowsPath(logFile), TARNIX_STANDIN_SCRIPT: script,
                TARNIX_STANDIN_PAGE_SCRIPTS: ['host_bridge.js', 'key_reports.js', 'worker_threads.js', 'flood_batching.js']
                    .map((name) => windowsPath(path.join(__dirname, '..', '..', '..', 'src', 'window', 'host_bridge', name))).join(';'),
                TARNIX_STANDIN_ASSETS: windowsPath(assets), WINEPATH: windowsPath(path.dirname(planted)),
            },
        });
        if (r.timedOut) s.fail('the program did not end within 60 s');
        const log = fs.existsSync(logFile) ? fs.readFileSync(logFile, 'utf8').replace(/\n+$/, '') : '';
        return { status: r.status, out: r.out, err: r.err, log };
    }

    // What may differ between two runs of one scenario: the host window's
    // handle and the program's folder.
    const comparable = (log) => log.split('\n').map((line) => line.replace(/, named -?[0-9]+$/, ', named <handle>')
        .split(windowsPath(app)).join('<program folder>').split(windowsPath(own)).join('<program folder>')).join('\n');

    // The scenario once more through our own loader step; the records must
    // agree. Known differences, each with its reason: none so far. (The
    // record leaves out what the program cannot see: Microsoft's loader hands
    // the runtime a completion handler of its own that passes the result on.)
    async function compareWithOwnLoader(theirs, script, cwd, env, keepPlace) {
        const ours = await runProgram(script, path.join(own, exe), cwd, env, keepPlace);
        if (ours.status !== theirs.status || ours.err !== theirs.err) {
            s.fail(`our own loader step: exit status ${ours.status}, stderr ${ours.err}; Microsoft's loader: ${theirs.status}, ${theirs.err}`);
        }
        const [a, b] = [comparable(theirs.log).split('\n'), comparable(ours.log).split('\n')];
        if (a.join('\n') !== b.join('\n')) {
            const diff = [...a.filter((l) => !b.includes(l)).map((l) => `< ${l}`), ...b.filter((l) => !a.includes(l)).map((l) => `> ${l}`)];
            s.fail(`the records differ (< Microsoft's loader, > our own loader step):\n${diff.join('\n') || '(the same lines in another order)'}`);
        }
    }

    // The program in its folder: the run's { status, out, err, log }.
    let r = null;
    async function runScenario(script, { cwd = scratch, env = {}, keepPlace = false } = {}) {
        r = await runProgram(script, path.join(app, exe), cwd, env, keepPlace);
        if (microsoft) await compareWithOwnLoader(r, script, cwd, env, keepPlace);
        return r;
    }

    // The checks, on the last run.
    const logLines = () => (r.log ? r.log.split('\n') : []);
    const expectStatus = (status) => s.check(r.status === status, () => `exit status ${r.status}, expected ${status} (stderr: ${r.err})`);
    const expectOut = () => s.check(r.out === lines, () => `stdout: ${r.out}`);
    const expectErr = (err) => s.expect(r.err, err, 'stderr');
    const expectLine = (line) => s.check(logLines().includes(line), `no line: ${line}`);
    const expectNoLine = (line) => s.check(!logLines().includes(line), `unexpected line: ${line}`);
    const expectCount = (n, line) => { const got = logLines().filter((l) => l === line).length; s.check(got === n, `${got} times, expected ${n}: ${line}`); };
    const expectNoFailedCheck = () => { const failed = logLines().filter((l) => l.includes('check FAILED')); s.check(!failed.length, failed.join('\n')); };
    // The calls, without the checks, up to and including the line `last`,
    // with the language and the host's handle made comparable.
    const callsUntil = (last) => {
        const got = logLines().filter((l) => !l.startsWith('check ')).map((l) => l
            .replace(/^(options\.Language 0x00000000 )"[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*"$/, '$1<language>')
            .replace(/, named -?[0-9]+$/, ', named <handle>'));
        const end = got.indexOf(last, 1);
        return end < 0 ? got : got.slice(0, end + 1);
    };
    const expectCalls = (last, expected) => {
        const got = callsUntil(last);
        if (got.join('\n') === expected.join('\n')) return;
        const diff = [...expected.filter((l) => !got.includes(l)).map((l) => `< ${l}`), ...got.filter((l) => !expected.includes(l)).map((l) => `> ${l}`)];
        s.fail(`calls:\n${got.join('\n')}\nexpected:\n${expected.join('\n')}\ndiff:\n${diff.join('\n') || '(the same lines in another order)'}`);
    };
    // Lines (fixed texts) that appear in this order.
    const expectOrder = (...wanted) => {
        const all = logLines();
        let at = -1;
        for (const line of wanted) {
            const n = all.findIndex((l, i) => i > at && l === line);
            if (n < 0) { s.fail(`not in order: ${line}`); return; }
            at = n;
        }
    };
    // The report of a web view failure, with the system's own text for the result.
    const webviewReport = (result, text) =>
        `Error: failed to create webview (is the WebView2 runtime installed?)\n\nCaused by:\n    WebView2 error: Error { code: HRESULT(${result}), message: "${text}" }\n`;
    const systemTextOf = (result) => {
        const m = logLines().map((l) => new RegExp(`^failing .* with ${result} system text: (.*)$`).exec(l)).find(Boolean);
        return m ? m[1] : '';
    };
    const noRuntimeReport = () => s.check(/^Error: failed to create webview \(is the WebView2 runtime installed\?\)\n\nCaused by:\n    WebView2 error: Error \{ code: HRESULT\(0x80070002\), message: "[^"]+" \}\n$/.test(r.err),
        () => `stderr:\n${r.err}\nexpected the missing runtime's report`);

    const assetCount = (function count(folder) {
        return fs.readdirSync(folder, { withFileTypes: true }).reduce((n, e) => n + (e.isDirectory() ? count(path.join(folder, e.name)) : e.isFile() ? 1 : 0), 0);
    })(assets);
    const substitute = (list) => list.map((l) => l.replace('{start_address}', startAddress).replace('{profile}', profileFolder));

    await install('120.0.2210.91');

    // The whole road, the close request sent from another thread (End task):
    // the planted loader lies in the current folder and on the search path,
    // and must not be used.
    await s.case('whole road', async () => {
        fs.copyFileSync(planted, path.join(scratch, 'WebView2Loader.dll'));
        await runScenario('close=sent', { cwd: scratch });
        expectStatus(0); expectOut(); expectErr('');
        expectNoFailedCheck();
        expectCalls('controller.put_Bounds 0 0 800 600', substitute(calls['whole road']));
        const language = logLines().filter((l) => l.startsWith('options.Language 0x00000000 ')).map((l) => l.slice('options.Language 0x00000000 '.length)).join('\n');
        expectLine(`check ok: the language is the user's UI language ${language}`);
        for (const event of ['environment completion', 'controller completion', 'WindowCloseRequested', 'NewWindowRequested', 'DownloadStarting',
            'NavigationStarting', 'FrameNavigationStarting', 'ProcessFailed', 'WebMessageReceived', 'document script completion', 'WebResourceRequested',
            'ZoomFactorChanged', 'AcceleratorKeyPressed']) {
            expectLine(`check ok: the ${event} handler answers QueryInterface for its interface`);
        }
        s.check(!logLines().some((l) => l.startsWith('WebView2Loader.dll ')), 'the planted loader was used');
        // The front-end through the scheme.
        expectLine(`request ${startAddress}`);
        expectOrder(`request ${startAddress}`, 'args.GetDeferral', 'args.put_Response', 'deferral.Complete');
        expectLine('check ok: the start address is answered with js_app.html ');
        expectLine(`assets served equal to their files: ${assetCount} of ${assetCount}`);
        s.check(assetCount > 100, `only ${assetCount} asset files`);
        expectLine('check ok: a miss is answered 404 Not Found: 404 "Not Found" "content-type: text/plain; charset=utf-8');
        expectLine('check ok: the filter does not pass http://example.com/js_app.html');
        expectLine('check ok: a request outside the scheme gets no answer');
        // The page's events.
        expectOrder('raise NewWindowRequested', 'new_window_args.put_Handled 1', 'check ok: the program keeps no reference to the new_window_args');
        // A download the page starts: cancelled, nothing written.
        const download = logLines().map((l) => /^raise DownloadStarting "(.*)"$/.exec(l)).find(Boolean)?.[1] || '';
        s.check(download === `${windowsPath(scratch)}\\Downloads\\report été.txt`, `the download's path: ${download}`);
        expectOrder(`raise DownloadStarting "${download}"`, 'download_args.put_Cancel 1', 'download cancelled',
            'check ok: the program keeps no reference to the download_args');
        expectNoLine(`download written "${download}"`);
        s.check(!fs.existsSync(path.join(scratch, 'Downloads', 'report été.txt')), `the download was written to ${download}`);
        // Part of the window: resized, minimised and restored, moved, focused.
        const client = logLines().map((l) => /^window client ([0-9]*x[0-9]*), host client /.exec(l)).find(Boolean)?.[1] || '';
        s.check(client && client !== '800x600', `the window was not resized (${client})`);
        const bounds = `controller.put_Bounds 0 0 ${client.replace('x', ' ')}`;
        expectOrder('resize the window', bounds, `window client ${client}, host client ${client}`, 'minimise the window');
        const all = logLines();
        const minimised = all.indexOf('minimise the window');
        const restored = all.indexOf('restore the window', minimised);
        const between = minimised < 0 ? [] : all.slice(minimised, restored < 0 ? all.length : restored + 1).filter((l) => l.startsWith('controller.put_Bounds'));
        s.check(between.length === 0, 'bounds set while minimised');
        expectOrder('restore the window', bounds, 'move the window', 'controller.NotifyParentWindowPositionChanged', 'focus the window', 'controller.MoveFocus 0');
        expectOrder('raise WindowCloseRequested', 'check ok: the page closing itself destroys the host window', 'check ok: the top-level window stays',
            'close request sent from another thread');
    });

    // The next start opens the window where the whole road left it: its
    // client area as resized there, the web view fitted to it from the start.
    await s.case('the place left', async () => {
        const client = logLines().map((l) => /^window client ([0-9]*x[0-9]*), host client /.exec(l)).find(Boolean)?.[1] || '';
        s.check(fs.existsSync(windowSettings), `the close request wrote no ${windowSettings}`);
        await runScenario('close=posted,no_page', { keepPlace: true });
        expectStatus(0); expectOut(); expectErr('');
        expectNoFailedCheck();
        s.check(logLines().some((l) => new RegExp(`^host window: child of "tarnix — script inspector", ${client}, named -?[0-9]+$`).test(l)),
            () => `the host window is not ${client}: ${logLines().filter((l) => l.startsWith('host window')).join('\n')}`);
        expectOrder('controller completion 0x00000000', `controller.put_Bounds 0 0 ${client.replace('x', ' ')}`);
        expectNoLine('controller.put_Bounds 0 0 800 600');
    });

    // An overriding address of the scheme is navigated in its http form and served the same way.
    await s.case('devtools:// override', async () => {
        const overrideAddress = `http://devtools.localhost/js_app.html?ws=${node.wsTarget}&panel=sources`;
        await runScenario('close=posted', { env: { TARNIX_INSPECTOR_FRONTEND: 'devtools://localhost/js_app.html?ws={ws}&panel=sources' } });
        expectStatus(0); expectErr('');
        expectNoFailedCheck();
        expectLine(`webview.Navigate "${overrideAddress}"`);
        expectLine(`request ${overrideAddress}`);
        expectLine('check ok: the start address is answered with js_app.html ');
        expectLine(`assets served equal to their files: ${assetCount} of ${assetCount}`);
    });

    // The close request posted, no page: the same end.
    await s.case('close posted', async () => {
        await runScenario('close=posted,no_page');
        expectStatus(0); expectOut(); expectErr('');
        expectNoFailedCheck();
        expectLine('close request posted');
    });

    // An old runtime: no Environment10, _4, _22, Settings3-9.
    await s.case('old runtime', async () => {
        await runScenario('old,close=posted');
        expectStatus(0); expectOut(); expectErr('');
        expectNoFailedCheck();
        expectCalls('controller.put_Bounds 0 0 800 600', substitute(calls['old runtime']));
        expectLine(`assets served equal to their files: ${assetCount} of ${assetCount}`);
        expectNoLine('raise DownloadStarting');
    });

    // A failure at each step: the exact report, exit 1, every reference the
    // stand-in handed out released again. A failed environment call or
    // completion is tried once more, as Microsoft's loader does.
    const [environmentCall] = substitute(calls['environment call']);
    for (const step of ['environment_call', 'environment_completion', 'controller_completion', 'settings', 'navigate', 'bounds']) {
        await s.case(`failure: ${step}`, async () => {
            await runScenario(`fail=${step}:80004005`);
            expectStatus(1); expectOut();
            const text = systemTextOf('0x80004005');
            s.check(text, 'the stand-in did not fail ' + step);
            expectErr(webviewReport('0x80004005', text));
            expectLine('outstanding references 0');
            expectNoFailedCheck();
            expectCount(step.startsWith('environment_') ? 2 : 1, environmentCall);
        });
    }

    // The environment tried again. The options are read again on each call:
    // freed after the first, they would crash the program or read as garbage.
    const retryTable = [
        // name | script | calls | calls that read the options | exit status | the failure reported
        ['call fails once', 'fail=environment_call:80004001*1', 2, 1, 0, ''],
        ['completion fails once', 'fail=environment_completion:80004005*1', 2, 2, 0, ''],
        ['completion fails, then the call', 'fail=environment_completion:80004005@1,fail=environment_call:80004001@2', 2, 1, 1, '0x80004001'],
        ['call fails, then the completion twice', 'fail=environment_call:80004001@1,fail=environment_completion:80004005', 3, 2, 1, '0x80004005'],
        ['completion fails twice', 'fail=environment_completion:8007139F', 2, 2, 1, '0x8007139F'],
    ];
    for (const [name, script, callCount, reads, end, reported] of retryTable) {
        await s.case(`retry: ${name}`, async () => {
            await runScenario(`${script},close=posted,no_page`);
            expectStatus(end);
            expectCount(callCount, environmentCall);
            for (const line of calls['options read']) expectCount(reads, line);
            expectNoFailedCheck();
            if (end === 0) {
                expectErr(''); expectLine('environment completion 0x00000000');
            } else {
                expectErr(webviewReport(reported, systemTextOf(reported)));
                expectLine('outstanding references 0');
            }
        });
    }

    // The runtime search and the loader's documented overrides. Each row
    // installs its runtimes and overrides afresh; expected: the runtime
    // client the loader step loads with its runtime type and user data
    // folder, or none.
    const clearSearch = async () => {
        for (const root of ['HKLM', 'HKCU']) {
            for (const channel of Object.keys(channels)) await wine.reg('delete', clientStateOf(root, channel), '/f');
            for (const name of ['BrowserExecutableFolder', 'UserDataFolder', 'ReleaseChannelPreference', 'ChannelSearchKind', 'ReleaseChannels',
                'AdditionalBrowserArguments']) await wine.reg('delete', `${root}\\${policies}\\${name}`, '/f');
        }
    };
    const policy = async (root, name, valueName, data, ...more) => {
        if (!await wine.reg('add', `${root}\\${policies}\\${name}`, '/v', valueName, ...more, '/d', data, '/f')) s.fail('reg add failed');
    };
    const stableAndBeta = async () => { await recordRuntime('HKLM', 'stable', stableFolder); await recordRuntime('HKLM', 'beta', betaFolder); };
    for (const folder of [stableFolder, betaFolder, devFolder, 'C:\\fixed']) place(folder);
    fs.mkdirSync(unixOf(String.raw`C:\halfway\121.0.0.0`), { recursive: true });
    for (const folder of [app, own]) {
        fs.mkdirSync(path.join(folder, 'fixed', 'EBWebView', 'x64'), { recursive: true });
        fs.copyFileSync(standin, path.join(folder, 'fixed', 'EBWebView', 'x64', 'EmbeddedBrowserWebView.dll'));
    }
    const searchTable = [
        // name | set-up | variables | the client's folder or none | runtime type | user data folder
        ["the user's own install", () => recordRuntime('HKCU', 'stable', stableFolder), {}, stableFolder, 0, profileFolder],
        ["the machine's folder missing, the user's good",
            async () => { await recordRuntime('HKLM', 'stable', String.raw`C:\nowhere\121.0.0.0`); await recordRuntime('HKCU', 'stable', stableFolder); }, {}, stableFolder, 0, profileFolder],
        ["the machine's client missing, the user's good",
            async () => { await recordRuntime('HKLM', 'stable', String.raw`C:\halfway\121.0.0.0`); await recordRuntime('HKCU', 'stable', stableFolder); }, {}, stableFolder, 0, profileFolder],
        ['both broken',
            async () => { await recordRuntime('HKLM', 'stable', String.raw`C:\halfway\121.0.0.0`); await recordRuntime('HKCU', 'stable', String.raw`C:\nowhere\121.0.0.0`); }, {}, 'none'],
        ['a runtime too old', async () => { await recordRuntime('HKLM', 'stable', oldFolder); place(oldFolder); }, {}, 'none'],
        ['no runtime', async () => {}, {}, 'none'],
        ['a fixed-version folder from the variable', stableAndBeta, { WEBVIEW2_BROWSER_EXECUTABLE_FOLDER: 'C:\\fixed' }, 'C:\\fixed', 1, profileFolder],
        ['a fixed-version folder from the variable, relative', stableAndBeta, { WEBVIEW2_BROWSER_EXECUTABLE_FOLDER: 'fixed' }, '<program folder>\\fixed', 1, profileFolder],
        ['a fixed-version folder that is missing', stableAndBeta, { WEBVIEW2_BROWSER_EXECUTABLE_FOLDER: 'C:\\nowhere' }, 'none'],
        ['a fixed-version folder by policy for every program',
            async () => { await stableAndBeta(); await policy('HKLM', 'BrowserExecutableFolder', '*', 'C:\\fixed'); }, {}, 'C:\\fixed', 1, profileFolder],
        ['the variable before the policy',
            async () => { await stableAndBeta(); await policy('HKLM', 'BrowserExecutableFolder', '*', 'C:\\fixed'); },
            { WEBVIEW2_BROWSER_EXECUTABLE_FOLDER: betaFolder }, betaFolder, 1, profileFolder],
        ['the user data folder from the variable', stableAndBeta, { WEBVIEW2_USER_DATA_FOLDER: 'C:\\profile' }, stableFolder, 0, 'C:\\profile'],
        ['the user data folder by policy for this program',
            async () => { await stableAndBeta(); await policy('HKCU', 'UserDataFolder', exe, 'C:\\policy profile'); }, {}, stableFolder, 0, 'C:\\policy profile'],
        ['no user data folder by policy for every program',
            async () => { await stableAndBeta(); await policy('HKCU', 'UserDataFolder', '*', 'C:\\policy profile'); }, {}, stableFolder, 0, profileFolder],
        ['channels: the most stable first', stableAndBeta, {}, stableFolder, 0, profileFolder],
        ['channels: the stable of the user before the beta of the machine',
            async () => { await recordRuntime('HKCU', 'stable', stableFolder); await recordRuntime('HKLM', 'beta', betaFolder); }, {}, stableFolder, 0, profileFolder],
        ['channels: only a beta', () => recordRuntime('HKLM', 'beta', betaFolder), {}, betaFolder, 0, profileFolder],
        ['channels: preference 1, the least stable first',
            async () => { await stableAndBeta(); await recordRuntime('HKCU', 'dev', devFolder); }, { WEBVIEW2_RELEASE_CHANNEL_PREFERENCE: '1' }, devFolder, 0, profileFolder],
        ['channels: search kind 1', stableAndBeta, { WEBVIEW2_CHANNEL_SEARCH_KIND: '1' }, betaFolder, 0, profileFolder],
        ['channels: search kind 0 before preference 1', stableAndBeta,
            { WEBVIEW2_CHANNEL_SEARCH_KIND: '0', WEBVIEW2_RELEASE_CHANNEL_PREFERENCE: '1' }, stableFolder, 0, profileFolder],
        ['channels: only beta', stableAndBeta, { WEBVIEW2_RELEASE_CHANNELS: '1' }, betaFolder, 0, profileFolder],
        ['channels: only dev, not installed', stableAndBeta, { WEBVIEW2_RELEASE_CHANNELS: '2' }, 'none'],
        ['channels: a number that is no channel counts as stable', stableAndBeta, { WEBVIEW2_RELEASE_CHANNELS: '5,1' }, stableFolder, 0, profileFolder],
        ['channels: preference by policy for this program',
            async () => { await stableAndBeta(); await policy('HKCU', 'ReleaseChannelPreference', exe, '1', '/t', 'REG_DWORD'); }, {}, betaFolder, 0, profileFolder],
        ['channels: search kind by policy for every program',
            async () => { await stableAndBeta(); await policy('HKCU', 'ChannelSearchKind', '*', '1'); }, {}, betaFolder, 0, profileFolder],
        ['channels: release channels by policy',
            async () => { await stableAndBeta(); await policy('HKLM', 'ReleaseChannels', exe, '1'); }, {}, betaFolder, 0, profileFolder],
        ['browser arguments from the variable: for the runtime, not the loader', stableAndBeta,
            { WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS: '--lang=fr' }, stableFolder, 0, profileFolder],
        ['browser arguments by policy: for the runtime, not the loader',
            async () => { await stableAndBeta(); await policy('HKCU', 'AdditionalBrowserArguments', exe, '--lang=fr'); }, {}, stableFolder, 0, profileFolder],
    ];
    for (const [name, setUp, variables, folder, type, profile] of searchTable) {
        await s.case(`search: ${name}`, async () => {
            await clearSearch();
            await setUp();
            await runScenario('close=posted,no_page', { env: variables });
            if (folder === 'none') {
                expectStatus(1); noRuntimeReport();
                s.check(!r.log, () => `a runtime was called: ${r.log}`);
                return;
            }
            expectStatus(0); expectErr('');
            expectNoFailedCheck();
            const client = comparable(r.log).split('\n').filter((l) => l.startsWith('runtime client ')).map((l) => l.slice('runtime client '.length)).join('\n');
            const expected = `${folder}\\EBWebView\\x64\\EmbeddedBrowserWebView.dll`;
            s.check(client === expected, `runtime client ${client}, expected ${expected}`);
            expectLine(`CreateWebViewEnvironmentWithOptionsInternal check_running_instance=1 runtime_type=${type} user_data_folder="${profile}"`);
            expectLine(calls.arguments[0]);
        });
    }
    await clearSearch();

    // The web view's profile. A folder that cannot be written is made so for
    // every user, root too: immutable where chattr can, else without write permission.
    const readOnly = (folder, on) => {
        try {
            execFileSync('chattr', [on ? '+i' : '-i', folder], { stdio: 'ignore' });
            return;
        } catch { /* no chattr here, or not allowed: the permissions */ }
        fs.chmodSync(folder, on ? 0o555 : 0o755);
    };
    const whileReadOnly = async (folders, run) => {
        for (const folder of folders) readOnly(folder, true);
        try { await run(); } finally { for (const folder of folders) readOnly(folder, false); }
    };
    // An .exe where the runtime's default beside it cannot be made (as under
    // Program Files for a user): the window starts all the same, its profile
    // under the user's local application data, nothing beside the .exe.
    await s.case('profile: an .exe in a read-only folder', async () => {
        await recordRuntime('HKLM', 'stable', stableFolder);
        fs.rmSync(unixOf(profileFolder), { recursive: true, force: true });
        await whileReadOnly([app, own], () => runScenario('close=posted,no_page'));
        expectStatus(0); expectErr('');
        expectNoFailedCheck();
        expectLine(environmentCall);
        s.check(!logLines().some((l) => l.startsWith('user data folder refused')), () => `the runtime refused its folder:\n${r.log}`);
        s.check(fs.existsSync(path.join(unixOf(profileFolder), 'Local State')), `the runtime wrote nothing into ${profileFolder}`);
        s.check(!fs.existsSync(path.join(app, `${exe}.WebView2`)), 'a folder beside the .exe');
    });
    // A profile folder that cannot be written: said so, with the folder and the OS error.
    await s.case('profile: a folder that cannot be written', async () => {
        const unwritable = String.raw`C:\unwritable profile`;
        fs.mkdirSync(unixOf(unwritable), { recursive: true });
        await whileReadOnly([unixOf(unwritable)], () => runScenario('close=posted,no_page', { env: { WEBVIEW2_USER_DATA_FOLDER: unwritable } }));
        expectStatus(1); expectOut();
        s.check(/^Error: cannot use the web view's profile folder C:\\unwritable profile\n\nCaused by:\n    [^\n]+ \(os error 5\)\n$/.test(r.err),
            () => `stderr:\n${r.err}\nexpected the profile folder's report with the OS error 5 (access denied)`);
        s.check(!r.log, () => `the runtime was called: ${r.log}`);
    });
    await clearSearch();

    // A WebView2Loader.dll beside the program is used instead of our own
    // loader step. Only without Microsoft's: this one is the tests' own.
    if (!microsoft) {
        await s.case('loader beside the program', async () => {
            await recordRuntime('HKLM', 'stable', stableFolder);
            fs.copyFileSync(planted, path.join(app, 'WebView2Loader.dll'));
            await runScenario('close=posted,no_page');
            expectStatus(1);
            expectLine(`WebView2Loader.dll CreateCoreWebView2EnvironmentWithOptions null "${profileFolder}"`);
            s.check(r.err.includes('HRESULT(0x80004001)'), `stderr: ${r.err}`);
            fs.rmSync(path.join(app, 'WebView2Loader.dll'));
        });
    }

    // --follow: the debuggee restarts on the same port, and the window's
    // thread navigates the web view to the new target (the page refuses to
    // move in place); then a close while a
    // poll waits on a peer that never answers. With Microsoft's loader too,
    // but held to the same assertions rather than compared line by line: it
    // runs in the background and its record depends on when node restarts.
    await install('120.0.2210.91');
    const logged = (line) => fs.existsSync(logFile) && fs.readFileSync(logFile, 'utf8').split('\n').includes(line);
    const closeFile = path.join(scratch, 'close');
    // The program with --follow in the background: { exited, out(), err() }.
    const startFollowing = (addr) => {
        for (const f of [logFile, closeFile]) fs.rmSync(f, { force: true });
        forgetPlace();
        const outFile = path.join(scratch, 'follow.out');
        const errFile = path.join(scratch, 'follow.err');
        const child = s.spawn(wine.loader, [path.join(app, exe), '--follow', addr], {
            cwd: scratch,
            stdio: ['ignore', fs.openSync(outFile, 'w'), fs.openSync(errFile, 'w')],
            env: {
                ...wine.env, TARNIX_STANDIN_LOG: windowsPath(logFile), TARNIX_STANDIN_SCRIPT: `follow=${windowsPath(closeFile)},reattach=refused`,
                TARNIX_STANDIN_REATTACH: windowsPath(path.join(__dirname, '..', '..', '..', 'src', 'window', 'host_bridge', 'follow_reattach.js')),
                TARNIX_STANDIN_ASSETS: windowsPath(assets),
            },
        });
        const timer = setTimeout(() => child.kill('SIGKILL'), 120000);
        child.exited.then(() => clearTimeout(timer));
        return { child, out: () => fs.readFileSync(outFile, 'utf8'), err: () => fs.readFileSync(errFile, 'utf8') };
    };
    // The close request, then the end with status 0.
    const closeFollowing = async (following) => {
        fs.writeFileSync(closeFile, '');
        if (!await waitFor(30, () => following.child.status !== undefined)) s.fail('still running 30 s after the close request');
        await following.child.exited;
        r = { status: following.child.status, out: following.out(), err: following.err(), log: fs.existsSync(logFile) ? fs.readFileSync(logFile, 'utf8').replace(/\n+$/, '') : '' };
        expectStatus(0); expectErr('');
        expectNoFailedCheck();
    };

    const followPort = await freePort();
    await s.case('follow: a restart', async () => {
        let debuggee = await startNode(s, ['-e', 'setInterval(() => {}, 1000)'], { port: followPort });
        const first = debuggee.wsTarget;
        const following = startFollowing(`127.0.0.1:${followPort}`);
        s.check(await waitFor(90, () => logged(`webview.Navigate "${embeddedAddress(first)}"`)), 'no first Navigate');
        debuggee.child.kill('SIGTERM');
        await debuggee.child.exited;
        debuggee = await startNode(s, ['-e', 'setInterval(() => {}, 1000)'], { port: followPort });
        const second = debuggee.wsTarget;
        s.check(second !== first, 'node kept its target');
        s.check(await waitFor(30, () => logged(`webview.Navigate "${embeddedAddress(second)}"`)), 'no Navigate to the new target');
        await closeFollowing(following);
        expectCount(2, "check ok: Navigate is called on the window's thread");
        s.expect(r.out.replace(/\n+$/, ''), (consoleLines(first) + addressLines(second)).replace(/\n+$/, ''), 'stdout');
    });

    await s.case('follow: close while a poll waits on a silent peer', async () => {
        const spy = await startSpy(s, `127.0.0.1:${followPort}`);
        const following = startFollowing(spy.addr);
        s.check(await waitFor(90, () => fs.existsSync(logFile) && /^webview\.Navigate /m.test(fs.readFileSync(logFile, 'utf8'))), 'no first Navigate');
        spy.mode('silent');
        s.check(await waitFor(10, () => spy.log.http('silent') > 0), 'no poll reached the silent peer');
        await closeFollowing(following);
        expectCount(1, "check ok: Navigate is called on the window's thread");
    });
});
