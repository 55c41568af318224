// Chromium's own bundled DevTools files, written out as a folder, so that the
// benchmarks can serve them as a page like any other front-end build and
// tell what the files cost from what Chromium's hosting of them does. For the
// benchmarks only: the files are Chromium's, read from the installed Debian
// package, kept under .cache/ and never shipped or committed.
//
// The files are entries of resources.pak (format 5: a table of 16-bit ids
// and offsets, entries gzip- or brotli-compressed); their paths are in the
// browser binary's resource table, records of a path pointer (a relocation
// into .rodata) and the entry's id.
//   node bench/chromium_devtools_files.js [output folder]    prints the folder
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const chromiumDir = process.env.CHROMIUM_DIR || '/usr/lib/chromium';
const binary = fs.readFileSync(path.join(chromiumDir, 'chromium'));
const pak = fs.readFileSync(path.join(chromiumDir, 'resources.pak'));

function pakEntries() {
    if (pak.readUInt32LE(0) !== 5) throw new Error('resources.pak is not of format 5');
    const count = pak.readUInt16LE(8);
    const aliases = pak.readUInt16LE(10);
    const entries = new Map();
    const table = [];
    for (let i = 0; i <= count; i++) table.push([pak.readUInt16LE(12 + i * 6), pak.readUInt32LE(14 + i * 6)]);
    for (let i = 0; i < count; i++) entries.set(table[i][0], pak.subarray(table[i][1], table[i + 1][1]));
    const aliasStart = 12 + (count + 1) * 6;
    for (let i = 0; i < aliases; i++) {
        const id = pak.readUInt16LE(aliasStart + i * 4);
        const index = pak.readUInt16LE(aliasStart + i * 4 + 2);
        entries.set(id, entries.get(table[index][0]));
    }
    return entries;
}

function decode(data) {
    if (data[0] === 0x1f && data[1] === 0x8b) return zlib.gunzipSync(data);
    // Chromium's brotli entries: two magic bytes and the size (6 bytes) first.
    if (data[0] === 0x1e && data[1] === 0x9b) return zlib.brotliDecompressSync(data.subarray(8));
    return data;
}

function sections() {
    const shoff = Number(binary.readBigUInt64LE(0x28));
    const size = binary.readUInt16LE(0x3a);
    const count = binary.readUInt16LE(0x3c);
    const names = binary.readUInt16LE(0x3e);
    const list = [];
    for (let i = 0; i < count; i++) {
        const at = shoff + i * size;
        list.push({ name: binary.readUInt32LE(at), addr: Number(binary.readBigUInt64LE(at + 16)), offset: Number(binary.readBigUInt64LE(at + 24)), size: Number(binary.readBigUInt64LE(at + 32)) });
    }
    const strings = list[names].offset;
    for (const s of list) s.name = binary.toString('latin1', strings + s.name, binary.indexOf(0, strings + s.name));
    return Object.fromEntries(list.map((s) => [s.name, s]));
}

// The resource table: 32-byte records of { path pointer, id, ... } around the record of
// entrypoints/js_app/js_app.js.
function resourcePaths() {
    const s = sections();
    const rodata = s['.rodata'];
    const relro = s['.data.rel.ro'];
    const rela = s['.rela.dyn'];
    const pointers = new Map();  // address -> target address, of the relative relocations
    for (let at = rela.offset; at < rela.offset + rela.size; at += 24) {
        if (binary.readUInt32LE(at + 8) !== 8) continue;  // R_X86_64_RELATIVE
        pointers.set(Number(binary.readBigUInt64LE(at)), Number(binary.readBigInt64LE(at + 16)));
    }
    const stringAt = (address) => {
        if (address < rodata.addr || address >= rodata.addr + rodata.size) return null;
        const at = address - rodata.addr + rodata.offset;
        const text = binary.toString('latin1', at, binary.indexOf(0, at));
        return /^[A-Za-z0-9_./-]+\.[a-z0-9]+$/.test(text) ? text : null;
    };
    const anchor = binary.indexOf(Buffer.from('entrypoints/js_app/js_app.js\0', 'latin1'));
    const anchorAddress = anchor - rodata.offset + rodata.addr;
    const record = [...pointers].find(([where, target]) => target === anchorAddress && where >= relro.addr && where < relro.addr + relro.size);
    if (!record) throw new Error('no resource record of entrypoints/js_app/js_app.js in the binary');
    const idAt = (where) => binary.readUInt16LE(where - relro.addr + relro.offset + 8);
    const paths = new Map();
    for (const step of [-32, 32]) {
        for (let where = record[0]; pointers.has(where); where += step) {
            const name = stringAt(pointers.get(where));
            if (!name) break;
            paths.set(idAt(where), name);
        }
    }
    return paths;
}

const output = path.resolve(process.argv[2] || path.join(__dirname, '..', '.cache', 'chromium_devtools'));
if (!fs.existsSync(path.join(output, 'js_app.html'))) {
    const entries = pakEntries();
    const work = `${output}.writing`;
    fs.rmSync(work, { recursive: true, force: true });
    let written = 0;
    for (const [id, name] of resourcePaths()) {
        const data = entries.get(id);
        if (!data) continue;
        const file = path.join(work, name);
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, decode(data));
        written++;
    }
    if (!fs.existsSync(path.join(work, 'js_app.html'))) throw new Error('js_app.html was not among the files found');
    fs.rmSync(output, { recursive: true, force: true });
    fs.renameSync(work, output);
    process.stderr.write(`chromium_devtools_files: ${written} files of ${chromiumDir} in ${output}\n`);
}
console.log(output);
