// The program under Wine with --follow against the stand-in runtime, and a
// real `node --inspect` that restarts on one port: what the stand-in's follow
// test and the Windows follow benchmark share. The stand-in is installed into
// the session's Wine prefix the way the Evergreen installer installs the
// runtime (a folder named by its version, the "EBWebView" value in the
// registry), found by the program's own loader step.
'use strict';
const fs = require('fs');
const path = require('path');
const { sleep, getJson, wineSession, windowsPath } = require('../../support');

const repo = path.resolve(__dirname, '..', '..', '..');
const reattachScript = path.join(repo, 'src', 'window', 'host_bridge', 'follow_reattach.js');
const runtimeVersion = '120.0.2210.91';
const clientState = 'HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}';

// A Wine session on `prefix` (beside the program) with the stand-in installed.
async function standinWine(s, program, standin, prefixName) {
    // A crash ends the program at once instead of waiting in Wine's debugger.
    const wine = wineSession(s, { prefix: path.join(path.dirname(path.resolve(program)), prefixName) });
    wine.env.WINEDLLOVERRIDES = `${wine.env.WINEDLLOVERRIDES || ''};winedbg.exe=d`;
    const folder = path.join(wine.prefix, 'drive_c', 'Program Files (x86)', 'Microsoft', 'EdgeWebView', 'Application', runtimeVersion, 'EBWebView', 'x64');
    fs.mkdirSync(folder, { recursive: true });
    fs.copyFileSync(standin, path.join(folder, 'EmbeddedBrowserWebView.dll'));
    if (!await wine.reg('add', clientState, '/v', 'EBWebView', '/d', `C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\${runtimeVersion}`, '/f')) {
        throw new Error('reg add of the stand-in runtime failed');
    }
    return wine;
}

// A node that restarts on one port, a process of the session. start()
// resolves with the new target's WebSocket address (without ws://) and the
// time (performance.now()) node said it listened.
function restartableNode(s, port) {
    let node = null;
    const start = async () => {
        node = s.spawn(process.execPath, [`--inspect=127.0.0.1:${port}`, '-e', 'setInterval(() => {}, 1000)'], { stdio: ['ignore', 'ignore', 'pipe'] });
        let text = '';
        const listening = await new Promise((resolve, reject) => {
            node.stderr.on('data', (chunk) => { text += chunk; if (text.includes('Debugger listening')) resolve(performance.now()); });
            node.once('exit', () => reject(new Error(`node ended: ${text}`)));
        });
        const [target] = await getJson(`127.0.0.1:${port}`);
        return { ws: target.webSocketDebuggerUrl.replace(/^ws:\/\//, ''), listening };
    };
    const stop = async () => {
        if (!node) return;
        node.kill('SIGKILL');
        await node.exited;
        node = null;
    };
    return { start, stop };
}

// The stand-in's record as it grows: lines() is every line so far; wait()
// resolves with the first line at or after index `from` that passes `test`
// and when it was first seen (the record polled every 5 ms), or null.
function standinLog(file) {
    const lines = () => (fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '').split('\n').filter((line) => line !== '');
    const wait = async (test, { from = 0, seconds = 30 } = {}) => {
        const deadline = performance.now() + seconds * 1000;
        for (;;) {
            const all = lines();
            for (let i = from; i < all.length; ++i) {
                if (test(all[i])) return { line: all[i], index: i, at: performance.now() };
            }
            if (performance.now() > deadline) return null;
            await sleep(5);
        }
    };
    return { lines, wait };
}

// The program following 127.0.0.1:<port> under `wine` with the stand-in's
// `script` words (the close file is added). Returns the record (standinLog),
// close() (the window's close request; resolves with the exit status), and
// the program's standard output and error so far.
function startFollowing(s, wine, program, port, script) {
    const work = fs.mkdtempSync(path.join(s.work, 'follow-'));
    const log = path.join(work, 'standin.log');
    const closeFile = path.join(work, 'close');
    const child = s.spawn(wine.loader, [path.resolve(program), '--follow', `127.0.0.1:${port}`], {
        cwd: work,
        stdio: ['ignore', 'pipe', 'pipe'],
        env: {
            ...wine.env,
            TARNIX_STANDIN_LOG: windowsPath(log),
            TARNIX_STANDIN_SCRIPT: [`follow=${windowsPath(closeFile)}`, ...script].join(','),
            TARNIX_STANDIN_REATTACH: windowsPath(reattachScript),
        },
    });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (chunk) => { stdout += chunk; });
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    const close = async (seconds = 30) => {
        fs.writeFileSync(closeFile, '');
        const timer = new Promise((resolve) => setTimeout(() => resolve('still running'), seconds * 1000));
        return Promise.race([child.exited, timer]);
    };
    return { record: standinLog(log), close, stdout: () => stdout, stderr: () => stderr };
}

module.exports = { standinWine, restartableNode, startFollowing, reattachScript };
