#!/usr/bin/env node
// The one way the build and the benchmarks take a package from the npm
// registry: by name, exact version and the sha512 integrity of its tarball as
// the registry publishes it. `npm pack` only downloads the tarball, so none of
// the package's scripts run. The tarball is kept in a cache folder and its
// bytes are checked against the integrity every time they are used, so a
// cache that was changed behind our back is downloaded again, never trusted.
//
// As a module:  pinned_tarball(spec, cache)          the checked tarball's path
//               unpack_pinned(spec, cache, into, {folder})
// From a shell: node tools/pinned_npm.mjs NAME@VERSION INTEGRITY CACHE [--unpack DIR [--folder PATH]]
//               prints the tarball's path; --unpack also puts its content (or
//               the folder PATH of it) into DIR, which must not exist yet.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export class PinnedError extends Error {}

export function sha512_of(bytes) {
    return 'sha512-' + createHash('sha512').update(bytes).digest('base64');
}

// "name@version" (a scoped name keeps its leading "@") as { name, version }.
export function parse_spec(text) {
    const match = /^(@?[^@\s]+)@([^@\s]+)$/.exec(text);
    if (!match) throw new PinnedError(`'${text}' is not name@version`);
    return { name: match[1], version: match[2] };
}

// The file name `npm pack` gives: "@scope/name" becomes "scope-name".
export function tarball_name({ name, version }) {
    return `${name.replace(/^@/, '').replace('/', '-')}-${version}.tgz`;
}

function check_spec(spec) {
    if (!spec.name || !spec.version) throw new PinnedError('a pinned package needs a name and a version');
    if (!/^sha512-[A-Za-z0-9+/]{86}==$/.test(spec.integrity ?? '')) {
        throw new PinnedError(`${spec.name}@${spec.version}: the integrity must be a sha512 value ('sha512-...'), not ${JSON.stringify(spec.integrity)}`);
    }
}

// The tarball's bytes, from the cache or the registry, after the integrity
// check. `log` hears of a download.
export function pinned_bytes(spec, cache, log = (line) => process.stderr.write(`${line}\n`)) {
    check_spec(spec);
    const label = `${spec.name}@${spec.version}`;
    const tarball = join(cache, tarball_name(spec));
    if (existsSync(tarball)) {
        const bytes = readFileSync(tarball);
        if (sha512_of(bytes) === spec.integrity) return { tarball, bytes };
        rmSync(tarball, { force: true });
    }
    mkdirSync(cache, { recursive: true });
    // Packed into a folder of its own and moved into place whole, so that two
    // builds fetching at once never read each other's half-written file.
    const work = mkdtempSync(join(cache, 'pack.'));
    try {
        log(`downloading ${label} from the npm registry`);
        try {
            execFileSync('npm', ['pack', label, '--ignore-scripts', '--loglevel=error'], { cwd: work, stdio: ['ignore', 'ignore', 'inherit'] });
        } catch {
            throw new PinnedError(`'npm pack ${label}' failed; check the network and the npm registry setting ('npm config get registry'), then build again`);
        }
        const packed = join(work, tarball_name(spec));
        if (!existsSync(packed)) {
            throw new PinnedError(`'npm pack ${label}' did not leave ${tarball_name(spec)} (it left: ${readdirSync(work).join(', ') || 'nothing'})`);
        }
        const bytes = readFileSync(packed);
        const actual = sha512_of(bytes);
        if (actual !== spec.integrity) {
            throw new PinnedError(`${label} does not match its pinned integrity\n  pinned:     ${spec.integrity}\n  downloaded: ${actual}\n` +
                                  'The registry served different bytes for this version. Do not build with them; if another version is ' +
                                  `wanted, pin it with its integrity ('npm view ${spec.name}@VERSION dist.integrity').`);
        }
        renameSync(packed, tarball);
        return { tarball, bytes };
    } finally {
        rmSync(work, { recursive: true, force: true });
    }
}

export function pinned_tarball(spec, cache, log) {
    return pinned_bytes(spec, cache, log).tarball;
}

// Unpacks the checked tarball (or only its folder `folder`, e.g.
// "package/dist", whose content then lands directly in `into`). The bytes
// given to tar are the ones just checked. `into` must not exist: callers
// unpack beside their target and swap in a complete tree.
export function unpack_pinned(spec, cache, into, { folder = null, log } = {}) {
    const { tarball, bytes } = pinned_bytes(spec, cache, log);
    if (existsSync(into)) throw new PinnedError(`${into} exists already; unpacking needs a new folder`);
    mkdirSync(into, { recursive: true });
    const arguments_ = ['-xzf', '-', '-C', into, '--no-same-owner', '--no-same-permissions'];
    if (folder) {
        const clean = folder.replace(/\/+$/, '');
        arguments_.push(`--strip-components=${clean.split('/').length}`, clean);
    }
    try {
        execFileSync('tar', arguments_, { input: bytes, stdio: ['pipe', 'ignore', 'pipe'], maxBuffer: 1 << 20 });
    } catch (error) {
        rmSync(into, { recursive: true, force: true });
        throw new PinnedError(`could not unpack ${folder ?? 'the whole'} of ${tarball}: ${String(error.stderr ?? error.message).trim()}`);
    }
    return tarball;
}

function main(argv) {
    const usage = 'usage: pinned_npm.mjs NAME@VERSION INTEGRITY CACHE [--unpack DIR [--folder PATH]]';
    const [text, integrity, cache, ...rest] = argv;
    if (!text || !integrity || !cache) throw new PinnedError(usage);
    const options = {};
    for (let i = 0; i < rest.length; i += 2) {
        if (!['--unpack', '--folder'].includes(rest[i]) || rest[i + 1] === undefined) throw new PinnedError(usage);
        options[rest[i].slice(2)] = rest[i + 1];
    }
    if (options.folder && !options.unpack) throw new PinnedError(usage);
    const spec = { ...parse_spec(text), integrity };
    const log = (line) => process.stderr.write(`pinned_npm: ${line}\n`);
    const tarball = options.unpack
        ? unpack_pinned(spec, resolve(cache), resolve(options.unpack), { folder: options.folder, log })
        : pinned_tarball(spec, resolve(cache), log);
    process.stdout.write(`${tarball}\n`);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    try {
        main(process.argv.slice(2));
    } catch (error) {
        if (!(error instanceof PinnedError)) throw error;
        process.stderr.write(`pinned_npm: ${error.message}\n`);
        process.exit(1);
    }
}
