// The program's window on the X server of the test (xvfb-run): opened on a
// fresh profile of its own, found, awaited and closed as a window manager
// asks, with the checks every window test makes of its end.
// The helpers of the build come from the environment the CMake registration
// sets (TARNIX_PROGRAM, TARNIX_X11_WINDOW, TARNIX_PAGE_PROBE,
// TARNIX_SCHEME_REPLY_LOG), or beside a given program in its build folder.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { waitFor, gone, childrenOf, comm } = require('./processes');

const title = 'tarnix — script inspector';

// The program and the test helpers of one build folder.
function buildTools(program = process.env.TARNIX_PROGRAM) {
    if (!program) throw new Error('no program: TARNIX_PROGRAM is not set');
    const folder = path.dirname(path.resolve(program));
    return {
        program: path.resolve(program),
        x11Window: process.env.TARNIX_X11_WINDOW || path.join(folder, 'x11_window'),
        pageProbe: process.env.TARNIX_PAGE_PROBE || path.join(folder, 'tests', 'support', 'libpage_probe.so'),
        schemeReplyLog: process.env.TARNIX_SCHEME_REPLY_LOG || path.join(folder, 'tests', 'support', 'libscheme_reply_log.so'),
    };
}

// What the web view keeps between runs (the front-end's settings, its
// breakpoints, the Console's history) lives under these three folders: a
// fresh set gives the window a fresh profile, as Chromium's --user-data-dir does.
function profileEnv(folder) {
    const env = {};
    for (const [name, sub] of [['XDG_DATA_HOME', 'data'], ['XDG_CONFIG_HOME', 'config'], ['XDG_CACHE_HOME', 'cache']]) {
        env[name] = path.join(folder, sub);
        fs.mkdirSync(env[name], { recursive: true });
    }
    return env;
}

const x11 = (tools, ...args) => spawnSync(tools.x11Window, args, { encoding: 'utf8' });
const findWindow = (tools) => { const r = x11(tools, 'find', title); return r.status === 0 ? r.stdout.trim() : ''; };

// The pid of the WebKitWebProcess below `pid`, or 0.
function webProcess(pid) {
    for (const child of childrenOf(pid)) {
        if (comm(child) === 'WebKitWebProces') return child;
        const below = webProcess(child);
        if (below) return below;
    }
    return 0;
}

const namespace = (pid, kind) => { try { return fs.readlinkSync(`/proc/${pid}/ns/${kind}`); } catch { return ''; } };
const parentOf = (pid) => { try { const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8'); return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]); } catch { return 0; } };

// Whether the web process below `pid` runs in bubblewrap's sandbox: started
// by bwrap, in process and network namespaces of its own.
function confined(pid) {
    const web = webProcess(pid);
    if (!web) return false;
    return comm(parentOf(web)) === 'bwrap' && namespace(web, 'pid') !== namespace(pid, 'pid') && namespace(web, 'net') !== namespace(pid, 'net');
}

let windows = 0;

// Starts `program [args...] addr` with stdin from /dev/null and its output in
// files (standard output to `stdout` instead where given, a file descriptor:
// out() then reads nothing), on the session's profile (or `profile`, a
// folder), with `env` added (a variable set to undefined is removed); waits
// up to 20 s for its window.
// A window that does not show is a failure of the current case. Returns the
// window record: { child, pid, id (the X window, '' when none showed),
// out(), err(), attached(node, count), close(expectedErr), same() }.
async function openWindow(s, { tools = buildTools(), program = tools.program, args = [], addr, env = {}, profile, stdout } = {}) {
    const n = ++windows;
    const outFile = path.join(s.work, `window-${n}.out`);
    const errFile = path.join(s.work, `window-${n}.err`);
    if (!profile) {
        if (!s.profile) s.profile = path.join(s.work, 'profile');
        profile = s.profile;
    }
    const fullEnv = { ...s.env, ...profileEnv(profile), ...env };
    for (const [name, value] of Object.entries(fullEnv)) if (value === undefined) delete fullEnv[name];
    const out = stdout ?? fs.openSync(outFile, 'w');
    const child = s.spawn(program, [...args, addr], { stdio: ['ignore', out, fs.openSync(errFile, 'w')], env: fullEnv });
    const win = {
        child,
        pid: child.pid,
        id: '',
        out: () => (stdout === undefined ? fs.readFileSync(outFile, 'utf8') : ''),
        err: () => fs.readFileSync(errFile, 'utf8'),
        gone: () => gone(child.pid) || child.status !== undefined,
        // Waits until node has seen `count` attachments in all; fails at once
        // when no window showed. 60 s: on a fresh profile the web view first
        // fills its caches (compiled shaders among them), which on two busy
        // cores took 40 s.
        async attached(node, count) {
            if (!win.id) return false;
            if (await waitFor(60, () => node.attachedCount() >= count)) return true;
            return s.fail(`the front-end did not attach to the inspector within 60 s (node: ${node.errors()})`);
        },
        // The window first found is still the one titled so, and the program runs.
        same() {
            if (!win.id || findWindow(tools) !== win.id) s.fail('the window is not the one first opened');
            if (win.gone()) s.fail('the program ended');
        },
        // The close request, twice at once (the second changes nothing); then
        // the process must end with status 0, nothing on stderr (or what
        // `expectedErr`, a RegExp, matches), and take its web processes with it.
        async close(expectedErr) {
            if (!win.id) { child.kill('SIGTERM'); await child.exited; return; }
            const children = childrenOf(child.pid);
            x11(tools, 'close', win.id, '2');
            if (await waitFor(10, () => child.status !== undefined)) {
                if (child.status !== 0) s.fail(`exit status ${child.status} after closing, expected 0`);
            } else {
                s.fail('still running 10 s after the close request');
                child.kill('SIGTERM');
                await child.exited;
            }
            const err = win.err();
            if (expectedErr ? !expectedErr.test(err) : err !== '') s.fail(`stderr after closing:\n${err}`);
            for (const pid of children) {
                const name = comm(pid);
                if (!await waitFor(10, () => gone(pid))) s.fail(`web process ${pid} (${name}) outlived the program`);
            }
        },
        // The window's own picture (ImageMagick's import), or false.
        screenshot: (file) => Boolean(win.id) && spawnSync('import', ['-window', win.id, file], { stdio: 'ignore' }).status === 0,
        // How many colours the window's picture holds: one for a window that
        // paints nothing, hundreds for a page of anti-aliased text. 0 when no
        // picture could be taken.
        colours: () => {
            if (!win.id) return 0;
            const picture = spawnSync('import', ['-window', win.id, 'png:-'], { maxBuffer: 64 << 20 });
            if (picture.status !== 0) return 0;
            const count = spawnSync('identify', ['-format', '%k', 'png:-'], { input: picture.stdout, encoding: 'utf8' });
            return count.status === 0 ? Number(count.stdout.trim()) || 0 : 0;
        },
    };
    await waitFor(20, () => { win.id = findWindow(tools); return Boolean(win.id) || win.gone(); });
    if (!win.id) {
        if (win.gone()) s.fail(`the program ended before its window showed; stderr:\n${win.err()}`);
        else s.fail(`no mapped window titled '${title}'`);
    }
    return win;
}

module.exports = { title, buildTools, profileEnv, x11, findWindow, webProcess, confined, openWindow };
