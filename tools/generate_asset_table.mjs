#!/usr/bin/env node
// Turns a front-end directory into the C++ source of an AssetTable.
//
//   node generate_asset_table.mjs --root DIR --output FILE.cpp --name TABLE [--depfile FILE.d]
//
// The file bytes reach the object file through the assembler's .incbin, so
// megabytes of content never pass through the C++ front end: the whole table
// compiles in about a second. The records are a constinit array in the same
// source, pointing at those bytes.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync, renameSync } from 'node:fs';
import { join, resolve } from 'node:path';

function fail(message) {
    process.stderr.write(`generate_asset_table: ${message}\n`);
    process.exit(1);
}

function parse_arguments(argv) {
    const options = {};
    for (let i = 0; i < argv.length; i += 2) {
        const key = argv[i];
        const value = argv[i + 1];
        if (!['--root', '--output', '--name', '--depfile'].includes(key) || value === undefined) {
            fail('usage: generate_asset_table.mjs --root DIR --output FILE.cpp --name TABLE [--depfile FILE.d]');
        }
        options[key.slice(2)] = value;
    }
    if (!options.root || !options.output || !options.name) {
        fail('--root, --output and --name are required');
    }
    if (!/^[A-Za-z_][A-Za-z0-9_]*$/.test(options.name)) {
        fail(`--name must be a C++ identifier, not '${options.name}'`);
    }
    return options;
}

// Every regular file below root at any depth; segments joined by "/" whatever
// the host's separator. Also the directories, for the depfile.
function walk(root) {
    const files = [];
    const directories = [root];
    const pending = [{ absolute: root, segments: [] }];
    while (pending.length > 0) {
        const { absolute, segments } = pending.pop();
        let entries;
        try {
            entries = readdirSync(absolute, { withFileTypes: true });
        } catch (error) {
            fail(`cannot read the front-end directory ${absolute}: ${error.message}` +
                 (segments.length === 0 ? ' (tools/fetch_frontend fills assets/)' : ''));
        }
        for (const entry of entries) {
            const child = join(absolute, entry.name);
            const child_segments = [...segments, entry.name];
            const stats = statSync(child, { bigint: true });
            if (stats.isDirectory()) {
                directories.push(child);
                pending.push({ absolute: child, segments: child_segments });
            } else if (stats.isFile()) {
                files.push({ absolute: child, path: Buffer.from(child_segments.join('/'), 'utf8'), stats });
            }
        }
    }
    return { files, directories };
}

// Whole seconds since 1970; absent when the file system gives no time
// (Node reports a missing birth time as 0).
function seconds(nanoseconds, zero_means_absent) {
    if (nanoseconds < 0n || (zero_means_absent && nanoseconds === 0n)) {
        return null;
    }
    return nanoseconds / 1000000000n;
}

// A C++ string literal holding exactly these bytes. Octal escapes have at most
// three digits, so a following digit can never join them.
function cpp_literal(bytes) {
    let text = '"';
    for (const byte of bytes) {
        if (byte === 0x22 || byte === 0x5c) {
            text += '\\' + String.fromCharCode(byte);
        } else if (byte === 0x0a) {
            text += '\\n';
        } else if (byte === 0x09) {
            text += '\\t';
        } else if (byte >= 0x20 && byte <= 0x7e) {
            text += String.fromCharCode(byte);
        } else {
            text += '\\' + byte.toString(8).padStart(3, '0');
        }
    }
    return text + '"';
}

// A quoted assembler string naming this file.
function assembler_string(absolute_path) {
    let text = '"';
    for (const byte of Buffer.from(absolute_path, 'utf8')) {
        if (byte === 0x22 || byte === 0x5c) {
            text += '\\' + String.fromCharCode(byte);
        } else if (byte >= 0x20 && byte <= 0x7e) {
            text += String.fromCharCode(byte);
        } else {
            text += '\\' + byte.toString(8).padStart(3, '0');
        }
    }
    return text + '"';
}

function optional_literal(value) {
    return value === null ? 'std::nullopt' : `std::uint64_t{${value}u}`;
}

function depfile_path(path) {
    return path.replace(/\\/g, '/').replace(/([ #])/g, '\\$1').replace(/\$/g, '$$$$');
}

function write_if_changed(file, text) {
    let old = null;
    try {
        old = readFileSync(file, 'utf8');
    } catch {
        // first run
    }
    if (old !== text) {
        writeFileSync(`${file}.tmp`, text);
        renameSync(`${file}.tmp`, file);
    }
}

const options = parse_arguments(process.argv.slice(2));
const root = resolve(options.root);
const { files, directories } = walk(root);

const records = files.map((file) => {
    const data = readFileSync(file.absolute);
    return {
        absolute: file.absolute,
        path: file.path,
        size: data.length,
        sha256: createHash('sha256').update(data).digest(),
        last_modified: seconds(file.stats.mtimeNs, false),
        created: seconds(file.stats.birthtimeNs, true),
    };
});
// Unsigned byte order, shorter first where one path is a prefix of the other.
records.sort((a, b) => Buffer.compare(a.path, b.path));
for (let i = 1; i < records.length; ++i) {
    if (Buffer.compare(records[i - 1].path, records[i].path) === 0) {
        fail(`two files share the path ${records[i].path.toString('utf8')}`);
    }
}

const name = options.name;
const symbol = (index) => `${name}_bytes_${index}`;
const lines = [];
lines.push(`// Generated by tools/generate_asset_table.mjs from ${root.replace(/[^\x20-\x7e]/g, '?')}; do not edit.`);
lines.push('#include <cstdint>');
lines.push('#include <optional>');
lines.push('#include <span>');
lines.push('#include <string_view>');
lines.push('');
lines.push('#include "frontend/asset_table.h"');
lines.push('');
lines.push('// The file contents, in the read-only data section. The statement ends in');
lines.push('// .text, the section the compiler expects to be in around it.');
lines.push('#if defined(_WIN32)');
lines.push(`#define ${name.toUpperCase()}_SECTION ".section .rdata,\\"dr\\"\\n"`);
lines.push('#else');
lines.push(`#define ${name.toUpperCase()}_SECTION ".section .rodata,\\"a\\",@progbits\\n"`);
lines.push('#endif');
lines.push(`asm(${name.toUpperCase()}_SECTION`);
records.forEach((record, index) => {
    lines.push(`    ${cpp_literal(Buffer.from(`${symbol(index)}:\n\t.incbin ${assembler_string(record.absolute)}\n`, 'utf8'))}`);
});
lines.push('    ".text\\n");');
lines.push('');
lines.push('extern "C" {');
records.forEach((record, index) => {
    lines.push(`extern const unsigned char ${symbol(index)}[];`);
});
lines.push('}');
lines.push('');
lines.push('namespace {');
lines.push(`constinit const AssetEntry ${name}_entries[${Math.max(records.length, 1)}] = {`);
records.forEach((record, index) => {
    const digest = [...record.sha256].map((byte) => `0x${byte.toString(16).padStart(2, '0')}`).join(', ');
    lines.push(`    {std::string_view{${cpp_literal(record.path)}, ${record.path.length}u},`);
    lines.push(`     ${optional_literal(record.last_modified)}, ${optional_literal(record.created)},`);
    lines.push(`     {${digest}},`);
    lines.push(`     std::span<const unsigned char>{${symbol(index)}, ${record.size}u}},`);
});
if (records.length === 0) {
    lines.push('    {},');
}
lines.push('};');
lines.push('}  // namespace');
lines.push('');
lines.push(`extern const AssetTable ${name};`);
lines.push(`constinit const AssetTable ${name}{std::span<const AssetEntry>{${name}_entries, ${records.length}u}};`);
lines.push('');

write_if_changed(options.output, lines.join('\n'));

if (options.depfile) {
    const inputs = [...directories, ...records.map((record) => record.absolute)];
    write_if_changed(options.depfile,
        `${depfile_path(resolve(options.output))}: \\\n` +
        inputs.map((input) => `  ${depfile_path(input)}`).join(' \\\n') + '\n');
}
