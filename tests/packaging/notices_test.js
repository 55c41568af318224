// The third-party notices: the build's THIRD-PARTY-NOTICES.txt names the
// front-end and every folder of its third_party/, each with a licence whose
// full text is present; and the generator refuses a front-end with a
// third_party/ folder that tools/notices.json does not list.
//   node notices_test.js <notices> <front-end dir> <generator> <fixtures dir> [prebuilt|source]
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const { session, run } = require('../support');

const [noticesFile, frontEnd, generator, fixtures, build = 'prebuilt'] = process.argv.slice(2);
const tools = path.dirname(generator);
const lockFile = path.join(tools, 'frontend.lock');
const lock = Object.fromEntries(fs.readFileSync(lockFile, 'utf8').split('\n').filter((l) => /^[a-z]+=/.test(l)).map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]));

// One entry of a notices text: from its "N. name" line to the next rule,
// the one holding a line that starts with `files`.
function entryOf(notices, files) {
    let block = [];
    let found = false;
    for (const line of notices.split('\n')) {
        if (/^[0-9]+\. /.test(line)) block = [];
        block.push(line);
        if (line.startsWith(files)) found = true;
        if (/^====/.test(line)) {
            if (found) return `${block.join('\n')}\n`;
            block = [];
        }
    }
    return '';
}

// The text under the heading "[X] ..." up to the rule after it.
function licenceText(notices, label) {
    const out = [];
    let on = false;
    for (const line of notices.split('\n')) {
        if (!on) { if (line.startsWith(`${label} `)) on = true; continue; }
        if (/^-{78}$/.test(line)) { if (out.length) break; continue; }
        out.push(line);
    }
    return out;
}

session('third-party notices', async (s) => {
    const notices = fs.readFileSync(noticesFile, 'utf8');
    // Each "full text [X]" the entry names must be followed later by a "[X] ..." heading and a text.
    const checkTexts = (text, block) => {
        const labels = (block.match(/full text \[[A-Z]\]( and \[[A-Z]\])*/g) || []).flatMap((m) => m.match(/\[[A-Z]\]/g));
        if (!labels.length) { s.fail('no licence text named'); return; }
        for (const label of labels) s.check(licenceText(text, label).length > 5, `licence text ${label} missing or short`);
    };

    await s.case('front-end', async () => {
        const block = entryOf(notices, '   Files:     the front-end build');
        s.check(block.includes('Chrome DevTools front-end'), () => `no entry for the front-end build:\n${notices.split('\n').slice(0, 40).join('\n')}`);
        s.check(block.includes('Licence:   BSD-3-Clause'), `front-end licence:\n${block}`);
        checkTexts(notices, block);
        s.check(notices.includes('The Chromium Authors'), 'no Chromium copyright line');
    });

    // The prebuilt front-end comes from another package, which is named too.
    if (build === 'prebuilt') {
        await s.case('package it comes from', async () => {
            const block = entryOf(notices, '   Files:     the package the front-end build');
            s.check(block.includes(`npm:       ${lock.package}@`), `no entry for ${lock.package}:\n${block}`);
            checkTexts(notices, block);
        });
    }

    for (const name of fs.readdirSync(path.join(frontEnd, 'third_party')).filter((n) => fs.statSync(path.join(frontEnd, 'third_party', n)).isDirectory()).sort()) {
        await s.case(`third_party/${name}`, async () => {
            const block = entryOf(notices, `   Files:     third_party/${name}/`);
            s.check(block, 'not named in the notices');
            s.check(block.includes('Licence:   '), `no licence:\n${block}`);
            checkTexts(notices, block);
        });
    }

    await s.case('licence texts', async () => {
        s.check(notices.includes('Redistribution and use in source and binary forms'), 'no BSD text');
        s.check(notices.includes('Apache License') && notices.includes('Version 2.0, January 2004'), 'no Apache-2.0 text');
        s.check(notices.includes('Permission is hereby granted, free of charge'), 'no MIT text');
        s.check(notices.includes('Copyright (c) 2026 the tarnix_inspector developers'), 'no licence of the program itself');
    });

    // The fixture: a front-end with two third_party/ folders, and an npm
    // package for the build and for one folder, made here and put in the
    // cache under their pinned integrity, so the generator runs without the network.
    const work = s.work;
    const cache = path.join(work, 'cache');
    fs.mkdirSync(cache);
    const makePackage = async (name, licence, text) => {
        const folder = path.join(work, `pkg-${name}`, 'package');
        fs.mkdirSync(folder, { recursive: true });
        fs.writeFileSync(path.join(folder, 'package.json'), `{"name": "${name}", "version": "1.0.0", "license": "${licence}"}\n`);
        fs.writeFileSync(path.join(folder, 'LICENSE'), `${text}\n`);
        const tarball = path.join(cache, `${name}-1.0.0.tgz`);
        await run('tar', ['-czf', tarball, '-C', path.dirname(folder), 'package']);
        return `sha512-${crypto.createHash('sha512').update(fs.readFileSync(tarball)).digest('base64')}`;
    };
    const frontIntegrity = await makePackage('fixture-front-end', 'BSD-3-Clause', 'Copyright 2019 Fixture Authors. Redistribution and use in source and binary forms are permitted.');
    const listedIntegrity = await makePackage('listed', 'MIT', 'Copyright (c) 2020 Listed Authors. Permission is hereby granted, free of charge.');
    fs.writeFileSync(path.join(work, 'components.json'), JSON.stringify({
        components: [
            { name: 'Fixture front-end', folder: '.', npm: 'fixture-front-end@1.0.0', integrity: frontIntegrity, license: 'BSD-3-Clause', texts: ['package'] },
            { name: 'chii', builds: ['prebuilt'], folder: null, npm: 'frontend.lock', license: 'MIT', texts: ['package'] },
            { name: 'Listed library', folder: 'third_party/listed', npm: 'listed@1.0.0', integrity: listedIntegrity, license: 'MIT', texts: ['package'] },
            // Of the other build, naming a folder this front-end lacks: left out, not refused.
            { name: 'Only in the other build', builds: [build === 'source' ? 'prebuilt' : 'source'], folder: 'third_party/absent',
              npm: 'listed@1.0.0', integrity: listedIntegrity, license: 'MIT', texts: ['package'] },
        ],
    }, null, 1));
    const lockTarball = `${lock.package}-${lock.version}.tgz`;
    fs.cpSync(path.join(fixtures, 'notices_front_end'), path.join(work, 'front_end'), { recursive: true });
    const output = path.join(work, 'notices.txt');
    const copyright = path.join(work, 'copyright');
    const generate = () => run(process.execPath, [generator, '--front-end', path.join(work, 'front_end'), '--components', path.join(work, 'components.json'),
        '--frontend-lock', lockFile, '--frontend-cache', path.join(tools, '..', '.cache', 'frontend'), '--cache', cache,
        '--license', path.join(tools, '..', 'LICENSE'), '--version', '0.0.0', '--output', output, '--build', build, '--deb-copyright', copyright]);
    const before = fs.readdirSync(cache).join('\n');

    await s.case('unlisted folder refused', async () => {
        const r = await generate();
        s.check(r.status === 1, `exit status ${r.status}, expected 1; stderr: ${r.err}`);
        s.check(r.err.includes('third_party/unlisted'), `stderr does not name the folder: ${r.err}`);
        s.check(!/third_party\/listed[^/]/.test(r.err), `stderr names the listed folder: ${r.err}`);
        s.check(!fs.existsSync(output), 'notices written anyway');
        s.expect(fs.readdirSync(cache).join('\n'), before, 'packages fetched before the refusal');
    });

    await s.case('every folder listed', async () => {
        fs.rmSync(path.join(work, 'front_end', 'third_party', 'unlisted'), { recursive: true });
        if (build === 'prebuilt' && !fs.existsSync(path.join(tools, '..', '.cache', 'frontend', lockTarball))) {
            s.fail('the pinned front-end package is not in .cache/frontend (the build fetches it)');
            return;
        }
        const r = await generate();
        s.check(r.status === 0, `exit status ${r.status}; stderr: ${r.err}`);
        const made = fs.existsSync(output) ? fs.readFileSync(output, 'utf8') : '';
        const block = entryOf(made, '   Files:     third_party/listed/');
        s.check(block.includes('Copyright 2020 Listed Authors'), `copyright line of the folder's file missing:\n${block}`);
        s.check(block.includes('Licence:   MIT'), `licence:\n${block}`);
        s.check(made.includes('Permission is hereby granted, free of charge.'), "the package's licence text is missing");
        const deb = fs.existsSync(copyright) ? fs.readFileSync(copyright, 'utf8') : '';
        s.check(/^Files: assets\/third_party\/listed\/\*$/m.test(deb), `Debian copyright: ${deb}`);
        s.check(!made.includes('Only in the other build'), `the other build's component is named:\n${made}`);
    });
});
