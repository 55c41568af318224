// The Windows zip as `./x package` makes it (tools/package windows): exactly
// the .exe, the licence and the notices; the .exe, unpacked, runs print mode
// under Wine against a real `node --inspect`; its version resource carries the
// project's version, name and copyright.
//   node zip_test.js <repository> <project version> <wine runner>
'use strict';
const fs = require('fs');
const path = require('path');
const { session, run, startNode, consoleLines } = require('../support');

const [root, version, runner] = process.argv.slice(2);

// The fixed part of a version resource (VS_FIXEDFILEINFO, after its
// signature 0xFEEF04BD) gives the file and product versions as numbers; the
// string table gives texts.
function versionResource(data) {
    const out = [];
    const at = data.indexOf(Buffer.from([0xbd, 0x04, 0xef, 0xfe]));
    if (at < 0) return ['no VS_FIXEDFILEINFO'];
    const word = (offset) => data.readUInt32LE(at + offset);
    const four = (ms, ls) => [ms >>> 16, ms & 0xffff, ls >>> 16, ls & 0xffff].join('.');
    out.push(`fixed FileVersion=${four(word(8), word(12))}`);
    out.push(`fixed ProductVersion=${four(word(16), word(20))}`);
    const text = data.toString('utf16le');
    for (const key of ['ProductName', 'FileDescription', 'FileVersion', 'ProductVersion', 'LegalCopyright']) {
        const start = text.indexOf(`${key}\0`);
        if (start < 0) continue;
        // The value follows the key's terminating zero, aligned to 32 bits.
        let value = start + key.length + 1;
        while (text[value] === '\0') value++;
        out.push(`${key}=${text.slice(value, text.indexOf('\0', value))}`);
    }
    return out;
}

session('zip', async (s) => {
    const made = await run(path.join(root, 'tools', 'package'), ['windows']);
    if (made.status !== 0) throw new Error(`tools/package windows: ${made.err}`);
    const zip = made.out.trim();
    const unpacked = path.join(s.work, 'unpacked');
    const exe = path.join(unpacked, 'tarnix_inspector.exe');

    await s.case('package', async () => {
        s.expect(path.basename(zip), `tarnix_inspector-${version}-windows-x64.zip`, 'file name');
    });

    await s.case('entries', async () => {
        const entries = (await run('unzip', ['-Z1', zip])).out.split('\n').filter(Boolean).sort();
        s.expect(entries.join('\n'), 'LICENSE\nTHIRD-PARTY-NOTICES.txt\ntarnix_inspector.exe', 'entries');
        s.check((await run('unzip', ['-q', zip, '-d', unpacked])).status === 0, 'unzip failed');
        s.check(fs.existsSync(path.join(unpacked, 'LICENSE')) && fs.readFileSync(path.join(unpacked, 'LICENSE')).equals(fs.readFileSync(path.join(root, 'LICENSE'))),
            "LICENSE is not the repository's");
        const notices = fs.existsSync(path.join(unpacked, 'THIRD-PARTY-NOTICES.txt')) ? fs.readFileSync(path.join(unpacked, 'THIRD-PARTY-NOTICES.txt'), 'utf8') : '';
        s.check(notices.startsWith(`tarnix_inspector ${version}: third-party notices`), `notices: ${notices.split('\n')[0]}`);
    });

    await s.case('print mode under Wine', async () => {
        const node = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);
        const r = await run(runner, [exe, '--print-url', node.addr], { env: s.env });
        s.check(r.status === 0, `exit status ${r.status}; stderr: ${r.err}`);
        s.expect(r.out, consoleLines(node.wsTarget), 'stdout');
    });

    await s.case('version resource', async () => {
        const r = await run('wrestool', ['-x', '--raw', '--type=16', exe], { binary: true });
        if (r.status !== 0 || !r.out.length) { s.fail(`no version resource: ${r.err}`); return; }
        const fields = versionResource(r.out);
        for (const expected of [`fixed FileVersion=${version}.0`, `fixed ProductVersion=${version}.0`, 'ProductName=tarnix_inspector',
            `FileVersion=${version}`, `ProductVersion=${version}`, 'LegalCopyright=Copyright (c) 2026 the tarnix_inspector developers; MIT licence']) {
            s.check(fields.includes(expected), `no '${expected}' in:\n${fields.join('\n')}`);
        }
        s.check(fields.some((f) => /^FileDescription=../.test(f)), 'no FileDescription');
    });

    await s.case('manifest', async () => {
        const r = await run('wrestool', ['-x', '--raw', '--type=24', exe]);
        s.check(r.out.includes('requestedExecutionLevel level="asInvoker"'), 'no manifest with asInvoker');
    });
});
