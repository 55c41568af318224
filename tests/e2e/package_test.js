// The program as a user installs it (run under xvfb-run): `cmake --install`
// into a prefix, and the Debian package from cpack unpacked into a root of its
// own with dpkg-deb; each run through a symlink in PATH, in print mode and with
// its window attached to a real `node --inspect`, showing the program's icon.
//   node package_test.js <build folder>
'use strict';
const fs = require('fs');
const path = require('path');
const { session, buildTools, startNode, openWindow, consoleLines, run } = require('../support');

const build = process.argv[2];
const tools = buildTools();

const installedFiles = [
    'bin/tarnix_inspector', 'lib/tarnix_inspector/tarnix_window_gtk.so', 'share/applications/tarnix_inspector.desktop',
    'share/doc/tarnix-inspector/THIRD-PARTY-NOTICES.txt', 'share/doc/tarnix-inspector/changelog.gz', 'share/doc/tarnix-inspector/copyright',
    ...['16x16', '22x22', '24x24', '32x32', '48x48', '64x64', '128x128', '256x256'].map((size) => `share/icons/hicolor/${size}/apps/tarnix_inspector.png`),
    'share/icons/hicolor/scalable/apps/tarnix_inspector.svg', 'share/man/man1/tarnix_inspector.1.gz',
].sort();

function filesBelow(folder, prefix = '') {
    return fs.readdirSync(folder, { withFileTypes: true }).flatMap((e) => (e.isDirectory()
        ? filesBelow(path.join(folder, e.name), `${prefix}${e.name}/`) : e.isFile() ? [`${prefix}${e.name}`] : []));
}

session('installed program', async (s) => {
    const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);

    // The window's icon as the window manager reads it: _NET_WM_ICON holds
    // each size as "Icon (W x H):"; docks and switchers pick from 16 to 128 pixels.
    const checkIcon = async (win) => {
        const icon = (await run('xprop', ['-id', win.id, '_NET_WM_ICON'])).out;
        const sizes = (icon.match(/Icon \([0-9]* x [0-9]*\)/g) || []).map((t) => t.replace(/[Icon() ]/g, '')).sort((a, b) => parseInt(a, 10) - parseInt(b, 10));
        s.expect(sizes.join(' '), '16x16 24x24 32x32 48x48 64x64 128x128', '_NET_WM_ICON sizes');
        // Desktops match the window to tarnix_inspector.desktop by its class.
        const wmClass = (await run('xprop', ['-id', win.id, 'WM_CLASS'])).out;
        s.check(wmClass.includes('"tarnix_inspector"'), `WM_CLASS: ${wmClass}`);
    };

    // Print mode, then the window, through a symlink in PATH.
    const runInstalled = async (name, executable) => {
        const bin = path.join(s.work, `path-${name}`);
        fs.mkdirSync(bin, { recursive: true });
        fs.symlinkSync(executable, path.join(bin, 'tarnix_inspector'));
        const env = { ...s.env, PATH: `${bin}:${s.env.PATH}` };
        await s.case(`${name}: print mode`, async () => {
            const r = await run('tarnix_inspector', ['--print-url', node.addr], { env });
            s.check(r.status === 0, `print mode: exit status ${r.status}; stderr: ${r.err}`);
            s.expect(r.out, consoleLines(node.wsTarget), 'print mode stdout');
        });
        await s.case(`${name}: window`, async () => {
            const before = node.attachedCount();
            const win = await openWindow(s, { tools, program: path.join(bin, 'tarnix_inspector'), addr: node.addr, env: { PATH: env.PATH } });
            await win.attached(node, before + 1);
            if (win.id) await checkIcon(win);
            await win.close();
        });
    };

    let installed = false;
    await s.case('cmake --install', async () => {
        const prefix = path.join(s.work, 'prefix');
        const r = await run('cmake', ['--install', build, '--prefix', prefix]);
        if (r.status !== 0) { s.fail(r.out + r.err); return; }
        s.expect(filesBelow(prefix).sort().join('\n'), installedFiles.join('\n'), 'installed files');
        installed = true;
    });
    if (installed) await runInstalled('prefix', path.join(s.work, 'prefix', 'bin', 'tarnix_inspector'));

    let unpacked = false;
    await s.case('debian package', async () => {
        const r = await run('cpack', ['-G', 'DEB', '-B', path.join(s.work, 'package'), '--config', path.join(build, 'CPackConfig.cmake')]);
        if (r.status !== 0) { s.fail(r.out + r.err); return; }
        const deb = fs.readdirSync(path.join(s.work, 'package')).filter((f) => f.endsWith('.deb')).map((f) => path.join(s.work, 'package', f))[0];
        const field = async (name) => (await run('dpkg-deb', ['-f', deb, name])).out.trim();
        const depends = await field('Depends');
        // dpkg-shlibdeps: the C library, and the window module's GTK and WebKitGTK.
        for (const library of ['libc6', 'libgtk-3-0', 'libwebkit2gtk-4.1-0']) {
            s.check(`, ${depends}`.includes(`, ${library} (`), `Depends lacks ${library}: ${depends}`);
        }
        s.expect(await field('Package'), 'tarnix-inspector', 'Package');
        const files = (await run('dpkg-deb', ['-c', deb])).out.split('\n').filter((l) => l && !l.startsWith('d'))
            .map((l) => l.split(/\s+/).pop().replace(/^\.\/usr\//, '')).sort();
        s.expect(files.join('\n'), installedFiles.join('\n'), 'packaged files');
        const x = await run('dpkg-deb', ['-x', deb, path.join(s.work, 'root')]);
        unpacked = s.check(x.status === 0, `dpkg-deb -x: ${x.err}`);
    });
    if (unpacked) await runInstalled('package', path.join(s.work, 'root', 'usr', 'bin', 'tarnix_inspector'));
});
