// The host bridge in the Windows window, under Wine against the stand-in
// runtime: the bridge script added for every document before the first
// navigation, and the calls the page's bridge posts as web messages, played
// by the stand-in from a steps file (user.cpp) with the user's part: the
// common Save dialog answered by typing a path and Enter, or Escape. The
// effect is checked at its far end: the file on disk, the clipboard, the
// stand-in browser registered for https, the http server's requests, and what
// the program runs in the page (its answers and the streamed source map).
//   node bridge_test.js <program.exe> <EmbeddedBrowserWebView.dll>
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { session, startNode, windowsPath, waitFor } = require('../../support');
const { standinWine } = require('./standin_follow');
const { message, runBridgeSteps } = require('./bridge_steps');

const [program, standin] = process.argv.slice(2);

session('the host bridge in the Windows window', async (s) => {
    const wine = await standinWine(s, program, standin, 'wineprefix-standin-bridge');
    const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);

    // A source map of 2.5 MiB whose two-byte characters fall across the 1 MiB reads.
    const map = JSON.stringify({ version: 3, sources: ['remote.ts'], names: [], mappings: 'AAAA', sourcesContent: [`// ${'é'.repeat(1300000)}\n`] });
    const mapFile = path.join(s.work, 'remote.js.map');
    fs.writeFileSync(mapFile, map);
    const requests = [];
    const server = http.createServer((request, reply) => {
        requests.push(`${request.method} ${request.url}`);
        reply.writeHead(200, { 'Content-Type': 'application/json' });
        reply.end(map);
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    s.defer(() => new Promise((resolve) => server.close(resolve)));
    const mapUrl = `http://127.0.0.1:${server.address().port}/remote.js.map`;

    // A stand-in browser for http and https: it writes the address it was given.
    const browserFile = path.join(s.work, 'browser.txt');
    for (const scheme of ['http', 'https']) {
        await wine.reg('add', `HKLM\\Software\\Classes\\${scheme}\\shell\\open\\command`, '/ve', '/d',
            `C:\\windows\\system32\\cmd.exe /c echo %1>>${windowsPath(browserFile)}`, '/f');
    }

    const savedFolder = path.join(s.work, 'saved');
    fs.mkdirSync(savedFolder);
    const consoleFile = path.join(savedFolder, 'console.log');
    const consoleUrl = 'console-1700000000000.log';
    const heapUrl = 'Heap-20240101T120000.heapsnapshot';
    const fileMapUrl = `file:///${windowsPath(mapFile).replace(/\\/g, '/')}`;
    const steps = [
        // Refused by the check: another origin, a method the host does not know.
        `post_from http://example.com/page.html ${message(9, 'save', ['http://devtools.localhost/evil.log', false])}`,
        `post ${message(10, 'unknownMethod', [])}`,
        `post ${message(11, 'copyText', [42])}`,
        // A save: the dialog, then the pieces as they come, the last one answered.
        `post ${message(1, 'save', [consoleUrl, false])}`,
        `dialog ${windowsPath(consoleFile)}`,
        'await 1',
        `post ${message(0, 'write', [consoleUrl, 'first line é\n', false])}`,
        `post ${message(2, 'write', [consoleUrl, Buffer.from('second line\n').toString('base64'), true])}`,
        'await 2',
        `post ${message(0, 'close', [consoleUrl])}`,
        // A cancelled save.
        `post ${message(3, 'save', [heapUrl, true])}`,
        'dialog cancel',
        'await 3',
        `post ${message(0, 'copyText', ['{\n  "a": 1,\n  "b": "été"\n}'])}`,
        'clipboard',
        `post ${message(4, 'loadNetworkResource', [fileMapUrl, '', 7])}`,
        'await 4',
        `post ${message(5, 'loadNetworkResource', [mapUrl, 'X-Test: 1', 8])}`,
        'await 5',
        `post ${message(6, 'loadNetworkResource', ['file://server/share/remote.js.map', '', 9])}`,
        'await 6',
        `post ${message(12, 'loadNetworkResource', [`${fileMapUrl}.missing`, '', 10])}`,
        'await 12',
        `post ${message(0, 'openInNewTab', ['https://example.com/learn-more?a=1'])}`,
        `post ${message(0, 'openInNewTab', ['file:///C:/windows/notepad.exe'])}`,
        // The window stays until the stand-in browser has written: the program's end must not cut it short.
        `until_file ${windowsPath(browserFile)}`,
        'close',
    ];
    const { result: run, lines, answers, streams } = await runBridgeSteps(s, wine, program, node.addr, { name: 'bridge', steps, timeout: 180000 });
    const has = (line) => lines.includes(line);

    await s.case('the run ends with status 0 when the window is closed', async () => {
        s.expect(run.status, 0, `exit status (stderr: ${run.err})`);
        // Wine's own notice when the dialog looks at drive Z: (the root folder) is not the program's.
        const err = run.err.split('\n').filter((l) => !l.startsWith('wine: Read access denied for device')).join('\n');
        s.expect(err, '', 'stderr');
        for (const line of lines.filter((l) => l.startsWith('check FAILED'))) s.fail(line);
    });

    await s.case('the page scripts go into every document before the first navigation, in order, and no other', async () => {
        const navigated = lines.findIndex((l) => l.startsWith('webview.Navigate '));
        const added = lines.filter((l) => l.startsWith('webview.AddScriptToExecuteOnDocumentCreated '));
        const expected = ['host_bridge.js', 'key_reports.js', 'worker_threads.js', 'flood_batching.js'].map((name) => `webview.AddScriptToExecuteOnDocumentCreated ${name}`);
        s.expect(added.join('\n'), expected.join('\n'), 'scripts added for every document');
        const at = lines.indexOf(expected[expected.length - 1]);
        s.check(at >= 0 && at < navigated, 'the page scripts were added after the navigation');
    });

    await s.case('a save goes through the common dialog to the file, piece by piece', async () => {
        const offered = lines.find((l) => l.startsWith(`Save dialog offers "${consoleUrl}" in `));
        s.check(offered && /^Save dialog offers "[^"]+" in C:\\users\\[^\\]+\\Downloads$/i.test(offered),
            `the first dialog: ${offered}`);
        s.expect(answers.get(1), windowsPath(consoleFile), 'the answer to the save');
        s.expect(answers.get(2), true, 'the answer to the last piece');
        s.expect(fs.existsSync(consoleFile) ? fs.readFileSync(consoleFile, 'utf8') : '(no file)', 'first line é\nsecond line\n', 'the saved file');
    });

    await s.case('a cancelled dialog leaves nothing, in the folder saved to last', async () => {
        s.check(has(`Save dialog offers "${heapUrl}" in ${windowsPath(savedFolder)}`),
            () => `the second dialog: ${lines.filter((l) => l.startsWith('Save dialog offers')).join('\n')}`);
        s.expect(answers.get(3), null, 'the answer to the cancelled save');
        s.check(!fs.existsSync(path.join(savedFolder, heapUrl)), 'the cancelled file exists');
        const downloads = path.join(wine.prefix, 'drive_c', 'users');
        const left = fs.readdirSync(downloads).filter((user) => fs.existsSync(path.join(downloads, user, 'Downloads', heapUrl)));
        s.check(left.length === 0, 'the cancelled file exists in Downloads');
    });

    await s.case('messages from another origin, of unknown methods or with wrong arguments are dropped', async () => {
        s.check(!lines.some((l) => l.startsWith('Save dialog offers "evil.log"')), 'another origin opened a dialog');
        for (const id of [9, 10, 11]) s.check(!answers.has(id), `call ${id} was answered`);
    });

    await s.case('copy puts the text on the clipboard', async () => {
        // The stand-in records the clipboard's text with its line breaks as \n.
        const clip = lines.find((l) => l.startsWith('clipboard: '));
        s.expect(clip, 'clipboard: {\\n  "a": 1,\\n  "b": "été"\\n}', 'the clipboard');
    });

    await s.case('a source map is read from a file and fetched over http, streamed whole', async () => {
        s.expect(JSON.stringify(answers.get(4)), '{"statusCode":200}', 'the file load\'s outcome');
        s.check(streams.get(7) === map, `the file's text streamed differs (${(streams.get(7) || '').length} of ${map.length} characters)`);
        s.expect(JSON.stringify(answers.get(5)), '{"statusCode":200}', 'the http load\'s outcome');
        s.check(streams.get(8) === map, `the http text streamed differs (${(streams.get(8) || '').length} of ${map.length} characters)`);
        s.expect(requests.join('\n'), 'GET /remote.js.map', 'the server\'s requests');
    });

    await s.case('a remote file path and a missing file are refused with Chromium\'s errors', async () => {
        s.expect(JSON.stringify(answers.get(6)),
            '{"statusCode":404,"netError":-20,"netErrorName":"net::ERR_BLOCKED_BY_CLIENT","messageOverride":"Loading from a remote file path is prohibited for security reasons."}',
            'the remote file path');
        s.check(!streams.has(9), 'a remote file path streamed text');
        s.expect(JSON.stringify(answers.get(12)), '{"statusCode":404,"netError":-6,"netErrorName":"net::ERR_FILE_NOT_FOUND"}', 'the missing file');
    });

    await s.case('https links go to the desktop browser, other schemes nowhere', async () => {
        // cmd makes the file before it writes the line.
        await waitFor(10, () => fs.existsSync(browserFile) && fs.readFileSync(browserFile, 'utf8').trim() !== '');
        const opened = fs.existsSync(browserFile) ? fs.readFileSync(browserFile, 'utf8').trim() : '(nothing)';
        s.expect(opened, 'https://example.com/learn-more?a=1', 'what the browser was given');
    });
});
