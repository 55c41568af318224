// What leaves the front-end's page, in the real window (run under xvfb-run):
// a real `node --inspect` runs a compiled TypeScript script with its source
// map in a separate file; keys and clicks save the Console, a source file, a
// heap snapshot and a CPU profile through the Save dialog (a path typed, then
// Return), cancel one, copy an object and follow a link; each effect is
// checked where it lands: the file on disk, the clipboard (xclip), the
// stand-in browser registered for https in the window's fresh XDG folders,
// the CDP messages node receives.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const {
    session, buildTools, startNode, startSpy, openWindow, pageProbe, key, type, waitFor, waitForWindow, xdotool, sleep,
} = require('../support');

const tools = buildTools();
const fixtures = path.join(__dirname, 'fixtures', 'host_app');

const clipboard = () => spawnSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8', maxBuffer: 64 << 20 }).stdout;
const dialogOpen = () => xdotool('search', '--onlyvisible', '--name', '^Save As$').stdout.trim() !== '';
const filesIn = (folder) => (fs.existsSync(folder) ? fs.readdirSync(folder).sort() : []);
const readJson = (file) => { try { return JSON.parse(fs.readFileSync(file, 'utf8')); } catch { return null; } };

session('host bridge', async (s) => {
    if (spawnSync('xclip', ['-version']).error) throw new Error('xclip is not installed');
    // The script under test runs from a folder of its own, as a user's project would.
    const project = path.join(s.work, 'project');
    fs.mkdirSync(project);
    for (const name of ['app.ts', 'app.js', 'app.js.map']) fs.copyFileSync(path.join(fixtures, name), path.join(project, name));
    // A second script names its map by an http address: a server of the
    // test's own serves the map and the source it names.
    const served = [];
    const server = http.createServer((request, response) => {
        served.push(request.url);
        const name = { '/maps/remote.js.map': 'remote.js.map', '/maps/remote.ts': 'remote.ts' }[request.url];
        if (!name) { response.writeHead(404).end(); return; }
        response.writeHead(200, { 'content-type': 'text/plain' }).end(fs.readFileSync(path.join(fixtures, name)));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    s.defer(() => new Promise((resolve) => server.close(resolve)));
    fs.writeFileSync(path.join(project, 'remote.js'),
        fs.readFileSync(path.join(fixtures, 'remote.js'), 'utf8').replace('{port}', String(server.address().port)));
    const node = await startNode(s, ['--require', path.join(project, 'remote.js'), path.join(project, 'app.js')]);
    const spy = await startSpy(s, node.addr);
    const page = pageProbe(s, tools);

    // The window's fresh profile: its Downloads folder, and a stand-in browser
    // as the desktop's handler of http and https addresses.
    const profile = path.join(s.work, 'profile');
    const downloads = path.join(s.work, 'Downloads');
    const saved = path.join(s.work, 'saved');
    const browserLog = path.join(s.work, 'browser.log');
    for (const folder of [downloads, saved, path.join(profile, 'config'), path.join(profile, 'data', 'applications')]) {
        fs.mkdirSync(folder, { recursive: true });
    }
    fs.writeFileSync(path.join(profile, 'config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
    const browser = path.join(s.work, 'standin_browser.js');
    fs.writeFileSync(browser, `require('fs').appendFileSync(${JSON.stringify(browserLog)}, process.argv.slice(2).join(' ') + '\\n');\n`);
    fs.writeFileSync(path.join(profile, 'data', 'applications', 'tarnix-standin-browser.desktop'), [
        '[Desktop Entry]', 'Type=Application', 'Name=Stand-in browser', `Exec=${process.execPath} ${browser} %u`,
        'MimeType=x-scheme-handler/http;x-scheme-handler/https;', 'NoDisplay=true', '',
    ].join('\n'));
    fs.writeFileSync(path.join(profile, 'config', 'mimeapps.list'), [
        '[Default Applications]', 'x-scheme-handler/http=tarnix-standin-browser.desktop',
        'x-scheme-handler/https=tarnix-standin-browser.desktop', '',
    ].join('\n'));

    const win = await openWindow(s, { tools, addr: spy.addr, env: page.env, profile });
    if (!await win.attached(node, 1)) return;

    const click = (expression, button) => page.clickOn(win, expression, button);
    const panel = async (name) => {
        if (!await waitFor(60, () => click(`where('.tabbed-pane-header-tab-title', '${name}')`))) return s.fail(`no ${name} tab to click`);
        return true;
    };
    // A context menu item, chosen by its place from the end (Up presses), as
    // the keyboard does it: the menu's own keys.
    const menuItem = async (target, item) => {
        if (!await waitFor(30, () => click(target, 3))) return s.fail(`nothing to right-click: ${target}`);
        if (!await waitFor(10, async () => JSON.parse(await page.ask("texts('.soft-context-menu-item')") || '[]').length > 0)) {
            return s.fail('no context menu');
        }
        const items = JSON.parse(await page.ask("texts('.soft-context-menu-item')"));
        // The current front-end ends its items' names with an ellipsis character, the older one with three dots.
        const same = (text) => text.replace(/\.\.\.|…/g, '…');
        const index = items.findIndex((text) => same(text) === same(item) || same(text).startsWith(`${same(item)}Ctrl`));
        if (index < 0) { key('Escape'); return s.fail(`no "${item}" in the context menu: ${items.join(', ')}`); }
        for (let i = 0; i < items.length - index; i++) key('Up');
        key('Return');
        return true;
    };
    // The Save dialog: the name it offers (copied from its name field), then
    // `typed` in its place and Return; resolves with the offered name.
    const saveAs = async (typed) => {
        if (!await waitFor(30, dialogOpen)) return s.fail('no Save dialog');
        await sleep(500);  // the name field takes keys once the dialog is mapped
        key('ctrl+a');
        key('ctrl+c');
        await sleep(300);
        const offered = clipboard();
        key('ctrl+a');
        type(typed);
        key('Return');
        if (!await waitFor(10, () => !dialogOpen())) s.fail('the Save dialog stayed open');
        return offered;
    };
    // A toolbar button by its label, where it can be pressed.
    const toolbarButton = (label) =>
        `center(all('button, devtools-button').filter(visible).find((e) => e.getAttribute('aria-label') === '${label}' && !e.disabled))`;
    // A file that is there and holds exactly `text`.
    const holds = (file, text, seconds = 15) => waitFor(seconds, () => fs.existsSync(file) && fs.readFileSync(file, 'utf8') === text);
    // A file that is there and reads as one whole JSON value, which `test` accepts.
    const holdsJson = (file, test, seconds = 120) => waitFor(seconds, () => { const value = readJson(file); return value !== null && test(value); });

    // The map and the source it names are read by the host from disk.
    await s.case('a TypeScript script with its map in a separate file', async () => {
        if (!await panel('Sources')) return;
        await sleep(1000);
        key('ctrl+p');
        await sleep(1000);  // the quick-open box takes the keys once it shows
        type('app.ts');
        await sleep(1000);
        key('Return');
        const tsLines = fs.readFileSync(path.join(fixtures, 'app.ts'), 'utf8').split('\n').filter((l) => l.trim()).map((l) => l.trim());
        const shown = async () => JSON.stringify(JSON.parse(await page.ask("texts('.cm-line')") || '[]').filter(Boolean)) === JSON.stringify(tsLines);
        if (!await waitFor(60, shown)) {
            s.fail(`the editor does not show app.ts; it shows: ${await page.ask("texts('.cm-line')")}`);
            return;
        }
        // app.ts line 6 is app.js line 3 (2 in CDP's count from 0).
        await click("where('.cm-lineNumbers .cm-gutterElement', '6')");
        s.check(await waitFor(15, () => spy.log.breakpoint(2)), 'no breakpoint set at app.js line 3 for app.ts line 6');
        s.check(await waitFor(15, () => spy.log.hit(2)), 'node did not pause on it');
        s.check(await waitFor(15, async () => (await page.ask("texts('.cm-executionLine')")) === '["counter.count += by;"]'),
            'the editor does not show app.ts line 6 as the paused line');
        await click("where('.cm-lineNumbers .cm-gutterElement', '6')");  // the breakpoint off again
        for (let i = 0; i < 3 && !spy.log.sent('Debugger.resume'); i++) {
            key('F8');
            await waitFor(5, () => spy.log.sent('Debugger.resume'));
        }
        s.check(spy.log.sent('Debugger.resume'), 'F8 sent no Debugger.resume');
    });

    await s.case('a source map and its source over http', async () => {
        key('ctrl+p');
        await sleep(1000);
        type('remote.ts');
        await sleep(1000);
        key('Return');
        const tsLines = fs.readFileSync(path.join(fixtures, 'remote.ts'), 'utf8').split('\n').filter((l) => l.trim()).map((l) => l.trim());
        const shown = async () => JSON.stringify(JSON.parse(await page.ask("texts('.cm-line')") || '[]').filter(Boolean)) === JSON.stringify(tsLines);
        if (!await waitFor(60, shown)) s.fail(`the editor does not show remote.ts; it shows: ${await page.ask("texts('.cm-line')")}`);
        s.check(served.includes('/maps/remote.js.map') && served.includes('/maps/remote.ts'),
            () => `the server was asked for: ${served.join(', ')}`);
    });

    // The first save offers the user's Downloads folder: a bare name lands there.
    await s.case('Console: Save as...', async () => {
        if (!await panel('Console')) return;
        if (!await menuItem("where('.console-message-text', 'marker: the host bridge test app')", 'Save as...')) return;
        const offered = await saveAs('console-saved.log');
        s.check(/^console-\d+\.log$/.test(offered), `the dialog offered "${offered}", not console-<time>.log`);
        const file = path.join(downloads, 'console-saved.log');
        const saved = () => fs.existsSync(file) && fs.readFileSync(file, 'utf8').includes('marker: the host bridge test app\n');
        s.check(await waitFor(15, saved), () => (fs.existsSync(file) ? `the saved console holds:\n${fs.readFileSync(file, 'utf8')}`
            : `no ${file}; Downloads holds: ${filesIn(downloads).join(', ')}`));
    });

    await s.case('a cancelled Save dialog writes nothing', async () => {
        const before = [filesIn(downloads), filesIn(saved), filesIn(project)].join('|');
        if (!await panel('Console')) return;
        if (!await menuItem("where('.console-message-text', 'marker: the host bridge test app')", 'Save as...')) return;
        if (!await waitFor(30, dialogOpen)) { s.fail('no Save dialog'); return; }
        await sleep(500);
        key('Escape');
        s.check(await waitFor(10, () => !dialogOpen()), 'the Save dialog stayed open');
        await sleep(2000);
        s.expect([filesIn(downloads), filesIn(saved), filesIn(project)].join('|'), before, 'the folders after the cancelled save');
    });

    await s.case("the editor's Save as...", async () => {
        if (!await panel('Sources')) return;
        key('ctrl+p');
        await sleep(1000);
        type('app.ts');
        await sleep(1000);
        key('Return');
        if (!await menuItem("where('.cm-line', 'counter.count += by;')", 'Save as...')) return;
        const file = path.join(saved, 'app-copy.ts');
        const offered = await saveAs(file);
        s.expect(offered, 'app.ts', 'the name the dialog offered');
        const source = fs.readFileSync(path.join(fixtures, 'app.ts'), 'utf8');
        if (!await holds(file, source)) {
            s.expect(fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : `(no ${file})`, source, 'the saved app.ts');
        }
    });

    // The dialog of the front-end's own (not the desktop's) whose title is `title`, open.
    const pageDialog = (title) => `all('dialog').some((d) => d.matches(':modal') && all('.dialog-header-text', d).some((e) => e.textContent.trim() === '${title}'))`;
    const shortcuts = pageDialog('Keyboard shortcuts for flame chart');
    const saveTrace = "center(all('devtools-button').filter(visible).find((e) => e.title === 'Save trace…' && !e.disabled))";
    const hasSaveTrace = "all('devtools-button').some((e) => e.title === 'Save trace…')";

    // A recording, saved by the toolbar's button and by Ctrl+S, each through the Save dialog.
    await s.case('Performance: a CPU profile recorded', async () => {
        if (!await panel('Performance')) return;
        if (!await waitFor(30, () => click(toolbarButton('Record')))) { s.fail('no Record button'); return; }
        await sleep(3000);
        if (!await waitFor(30, () => click(toolbarButton('Stop')))) { s.fail('no Stop button'); return; }
        // The recording is shown once the Summary of its range is.
        if (!await waitFor(120, () => page.shows("texts('*').some((t) => t.startsWith('Range: '))"))) { s.fail('no recording shown'); return; }
        // Once a first recording shows, the current front-end (the one with "Save trace…") opens the
        // flame chart's shortcuts by itself, in a modal dialog: a click anywhere else (on "Save trace…"
        // too) only closes it, as in Chromium. A user closes it by its own close button.
        if (!await page.shows(hasSaveTrace)) return;
        if (!await waitFor(20, () => page.shows(shortcuts))) return;
        await click("center(all('.dialog-header devtools-button').find(visible))");
        s.check(await waitFor(10, async () => !await page.shows(shortcuts)), 'the flame chart shortcuts stayed open after a click on their close button');
    });

    const cpuProfile = (profile) => Array.isArray(profile.nodes) && profile.nodes.some((n) => n.callFrame?.functionName === '(root)') &&
        Array.isArray(profile.samples) && typeof profile.startTime === 'number' && profile.endTime > profile.startTime;
    const performanceSaves = [
        {
            // The older front-end's "Save profile…" saves at once. The current one's "Save trace…"
            // asks first, in a dialog of its own: "Compress with gzip" (ticked by default) is unticked
            // there, so the file comes uncompressed and named so.
            name: "Performance: the toolbar's save button (Save profile…, or Save trace… and its options)",
            file: 'profile-button.cpuprofile',
            offered: /^CPU-\d{8}T\d{6}\.cpuprofile$/,
            save: async () => {
                if (await click(toolbarButton('Save profile…'))) return true;
                if (!await click(saveTrace)) return s.fail('no Save profile… or Save trace… button');
                if (!await waitFor(10, () => page.shows(pageDialog('Save performance trace')))) {
                    return s.fail(`a click on Save trace… opened no "Save performance trace" dialog; the page's dialogs: ${
                        await page.ask("all('dialog').filter((d) => d.matches(':modal')).map((d) => all('.dialog-header-text', d).map((e) => e.textContent.trim()))")}`);
                }
                const compress = "find('label.devtools-checkbox-text', 'Compress with gzip')";
                if (!await page.shows(`${compress}.getRootNode().host.checked`)) return s.fail('"Compress with gzip" is not ticked at first');
                await click(`center(${compress})`);
                if (!await waitFor(5, async () => page.shows(`!${compress}.getRootNode().host.checked`))) return s.fail('"Compress with gzip" stayed ticked after a click');
                if (!await click("where('devtools-button', 'Save')")) return s.fail('no Save button in the dialog');
                return true;
            },
        },
        {
            // The current front-end's other way to the same command, without the options (the older
            // front-end's is its button): gzip-compressed unless its dialog was told otherwise. (Ctrl+S
            // saves a heap snapshot instead while the Memory panel has one selected: this case comes first.)
            name: 'Performance: Ctrl+S',
            file: 'profile-key.cpuprofile',
            offered: /^CPU-\d{8}T\d{6}\.cpuprofile(\.gz)?$/,
            save: async () => {
                if (!await page.shows(hasSaveTrace)) return false;
                key('ctrl+s');
                return true;
            },
        },
    ];
    for (const { name, file: fileName, offered: offeredName, save } of performanceSaves) {
        await s.case(name, async () => {
            if (!await save()) return;
            const file = path.join(saved, fileName);
            const offered = await saveAs(file);
            s.check(offeredName.test(offered), `the dialog offered "${offered}", not a name like ${offeredName}`);
            // What the file holds, gunzipped when the offered name says gzip.
            const text = () => {
                if (!fs.existsSync(file)) return null;
                try { return (offered.endsWith('.gz') ? zlib.gunzipSync(fs.readFileSync(file)) : fs.readFileSync(file)).toString('utf8'); } catch { return null; }
            };
            const profileSaved = () => { try { return cpuProfile(JSON.parse(text())); } catch { return false; } };
            s.check(await waitFor(120, profileSaved), () => (fs.existsSync(file) ? `${file} is not a CPU profile: ${String(text() ?? '(not gzip)').slice(0, 300)}`
                : `no ${file}`));
        });
    }

    // A bare name now lands in the folder of the last save.
    await s.case('Memory: heap snapshot, Save profile…', async () => {
        if (!await panel('Memory')) return;
        if (!await waitFor(30, () => click(toolbarButton('Take heap snapshot')))) { s.fail('no Take heap snapshot button'); return; }
        // The snapshot is ready once its entry in the list shows its size.
        const ready = "all('li.heap-snapshot-sidebar-tree-item').some((e) => !e.classList.contains('wait') && /\\d/.test(e.querySelector('.subtitle')?.textContent || ''))";
        if (!await waitFor(120, () => page.shows(ready))) {
            s.fail(`no heap snapshot in the list: ${await page.ask("texts('li.heap-snapshot-sidebar-tree-item')")}`);
            return;
        }
        if (!await click(toolbarButton('Save profile…'))) {
            s.fail('no Save profile… button');
            return;
        }
        const offered = await saveAs('heap.heapsnapshot');
        s.check(/^Heap-\d{8}T\d{6}\.heapsnapshot$/.test(offered), `the dialog offered "${offered}", not Heap-<time>.heapsnapshot`);
        const file = path.join(saved, 'heap.heapsnapshot');
        const whole = (snapshot) => Boolean(snapshot.snapshot) && Array.isArray(snapshot.nodes) &&
            snapshot.nodes.length === snapshot.snapshot.node_count * snapshot.snapshot.meta.node_fields.length;
        s.check(await holdsJson(file, whole), () => (fs.existsSync(file) ? `${file} is not a whole heap snapshot (${fs.statSync(file).size} bytes)`
            : `no ${file}; the folder holds: ${filesIn(saved).join(', ')}`));
    });

    // The copy comes after a round trip to node, long after the click.
    await s.case('Console: Copy object', async () => {
        if (!await panel('Console')) return;
        await waitFor(30, () => click("where('.console-prompt-editor-container .cm-line')"));
        key('ctrl+a');
        type('({answer: 42, list: [1, "two"]})');
        key('Return');
        if (!await waitFor(30, () => spy.log.evaluated('({answer: 42, list: [1, "two"]})', 'Object'))) {
            s.fail('the Console did not evaluate the object');
            return;
        }
        if (!await menuItem("where('.console-view-object-properties-section .object-value-object', undefined) || where('.console-user-command-result .console-message-text')", 'Copy object')) return;
        // JSON as the front-end writes it, with the editor's indent (four spaces unless set otherwise).
        const expected = JSON.stringify({ answer: 42, list: [1, 'two'] }, null, 4);
        s.check(await waitFor(15, () => clipboard() === expected), () => `the clipboard holds:\n${clipboard()}\nexpected:\n${expected}`);
    });

    // Longer than one message may carry: the host joins the pieces, with no
    // page clipboard call that the round trip to node would outlast.
    await s.case('Console: Copy object of a 60,000-item object', async () => {
        if (!await panel('Console')) return;
        const expression = "Object.fromEntries(Array.from({length: 60000}, (_, i) => ['key' + i, 'value ' + i]))";
        await waitFor(30, () => click("where('.console-prompt-editor-container .cm-line')"));
        // The Console cleared first: the object is then the only one it shows.
        key('ctrl+l');
        if (!await waitFor(10, async () => !await page.shows("all('.console-user-command-result').length > 0"))) {
            s.fail('Ctrl+L did not clear the Console');
            return;
        }
        key('ctrl+a');
        type(expression);
        key('Return');
        if (!await waitFor(30, () => spy.log.evaluated(expression, 'Object'))) {
            s.fail('the Console did not evaluate the object');
            return;
        }
        if (!await menuItem("where('.console-view-object-properties-section .object-value-object', undefined) || where('.console-user-command-result .console-message-text')", 'Copy object')) return;
        const expected = JSON.stringify(Object.fromEntries(Array.from({ length: 60000 }, (_, i) => ['key' + i, 'value ' + i])), null, 4);
        s.check(await waitFor(30, () => clipboard() === expected),
            () => `the clipboard holds ${clipboard().length} characters (${JSON.stringify(clipboard().slice(0, 80))}...), not the object's ${expected.length}`);
    });

    // Frames other than the front-end's own document reach the same message
    // handler: a sandboxed srcdoc frame, and one inside it, post a link; the
    // next case sees that the stand-in browser was given only the page's own.
    await s.case("a frame's messages are not heard", async () => {
        const post = (url) => `webkit.messageHandlers.tarnix_host.postMessage(JSON.stringify({id: 0, method: 'openInNewTab', args: ['${url}']}))`;
        const inner = `<body><script>${post('https://example.com/from-inner-frame')}<\\/script>`;
        const outer = `<body><script>${post('https://example.com/from-frame')};`
            + `const f = document.createElement('iframe'); f.sandbox = 'allow-scripts'; f.srcdoc = "${inner}"; document.body.append(f);<\/script>`;
        const added = await page.ask(`(() => { const f = document.createElement('iframe'); f.sandbox = 'allow-scripts';`
            + ` f.srcdoc = ${JSON.stringify(outer)}; document.body.append(f); return 'added'; })()`);
        s.expect(added, '"added"', 'the frame was not added to the page');
        // Time for both frames to load and post: a message that is heard starts the browser at once.
        await new Promise((resolve) => setTimeout(resolve, 3000));
        s.check(!fs.existsSync(browserLog), () => `the stand-in browser was started: ${fs.readFileSync(browserLog, 'utf8')}`);
    });

    await s.case("a link opens in the desktop's browser", async () => {
        if (!await panel('Sources')) return;
        if (!await waitFor(30, () => click("where('.tabbed-pane-header-tab', 'Workspace')"))) { s.fail('no Workspace tab'); return; }
        if (!await waitFor(30, () => click("where('x-link, a, devtools-link, .devtools-link', 'Learn more')"))) { s.fail('no Learn more link'); return; }
        s.check(await waitFor(15, () => fs.existsSync(browserLog)), 'the stand-in browser was not started');
        if (fs.existsSync(browserLog)) {
            const opened = fs.readFileSync(browserLog, 'utf8').trim();
            // The address the front-end's Workspace pane links to: the older front-end's, the current one's.
            const linked = ['https://goo.gle/devtools-workspace', 'https://developer.chrome.com/docs/devtools/workspaces/?utm_source=devtools'];
            s.check(linked.includes(opened), `the stand-in browser was given ${opened}, not one of ${linked.join(', ')}`);
        }
    });

    await s.case('the window closes cleanly, no uncaught error in the page', async () => {
        await win.close();
        s.check(!page.errors().length, () => `the page reported:\n${page.errors().join('\n')}`);
    });
});
