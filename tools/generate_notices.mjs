#!/usr/bin/env node
// Writes THIRD-PARTY-NOTICES (and the Debian package's machine-readable
// copyright file) for everything compiled into the executable: the front-end
// build in assets/, each folder of its third_party/, and the npm package it
// comes from, as tools/notices.json describes them.
//
//   node generate_notices.mjs --front-end DIR --components tools/notices.json
//        --frontend-lock tools/frontend.lock --frontend-cache .cache/frontend --cache DIR --license LICENSE
//        --version X.Y.Z --output NOTICES.txt [--build prebuilt|source] [--deb-copyright FILE]
//        [--common-licenses DIR] [--depfile FILE.d]
//
// Nothing here is written by hand: licence identifiers are checked against the
// components' own npm packages (pinned by sha512 integrity, fetched by
// tools/pinned_npm.mjs), licence texts come from those packages or from Debian's common
// licences, copyright lines from the components' files. A third_party/ folder
// without an entry stops the build before anything is fetched.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { PinnedError, pinned_tarball } from './pinned_npm.mjs';

function fail(message) {
    process.stderr.write(`generate_notices: ${message}\n`);
    process.exit(1);
}

const option_names = ['front-end', 'components', 'frontend-lock', 'frontend-cache', 'cache', 'license', 'version', 'output',
                      'build', 'deb-copyright', 'common-licenses', 'depfile'];
const builds = ['prebuilt', 'source'];
const usage = 'usage: generate_notices.mjs --front-end DIR --components FILE --frontend-lock FILE --frontend-cache DIR --cache DIR ' +
              '--license FILE --version X.Y.Z --output FILE [--build prebuilt|source] [--deb-copyright FILE] [--common-licenses DIR] ' +
              '[--depfile FILE]';

function parse_arguments(argv) {
    const options = { 'common-licenses': '/usr/share/common-licenses', build: 'prebuilt' };
    for (let i = 0; i < argv.length; i += 2) {
        const key = argv[i].replace(/^--/, '');
        if (!argv[i].startsWith('--') || !option_names.includes(key) || argv[i + 1] === undefined) fail(usage);
        options[key] = argv[i + 1];
    }
    for (const required of ['front-end', 'components', 'frontend-lock', 'frontend-cache', 'cache', 'license', 'version', 'output']) {
        if (!options[required]) fail(usage);
    }
    if (!builds.includes(options.build)) fail(usage);
    return options;
}

// Every regular file below root, as "/"-separated paths relative to it.
function files_below(root) {
    const found = [];
    const pending = [''];
    while (pending.length > 0) {
        const folder = pending.pop();
        for (const entry of readdirSync(join(root, folder), { withFileTypes: true })) {
            const path = folder ? `${folder}/${entry.name}` : entry.name;
            if (entry.isDirectory()) pending.push(path);
            else if (entry.isFile()) found.push(path);
        }
    }
    return found.sort();
}

function read_lock(path) {
    const values = {};
    for (const line of readFileSync(path, 'utf8').split('\n')) {
        const match = /^([a-z]+)=(.*)$/.exec(line);
        if (match && !(match[1] in values)) values[match[1]] = match[2];
    }
    for (const key of ['package', 'version', 'integrity']) {
        if (!values[key]) fail(`${path} has no '${key}=' line`);
    }
    return values;
}

// The entries of tools/notices.json that are part of `build`, with
// "frontend.lock" resolved to the pinned front-end package. Checks the
// shape of every entry, so a mistyped one stops here.
function read_components(path, lock, build) {
    let parsed;
    try {
        parsed = JSON.parse(readFileSync(path, 'utf8'));
    } catch (error) {
        fail(`cannot read ${path}: ${error.message}`);
    }
    return parsed.components.map((entry, index) => {
        const where = `${path}, component ${index + 1} (${entry.name ?? 'no name'})`;
        if (entry.builds !== undefined && (!Array.isArray(entry.builds) || entry.builds.some((b) => !builds.includes(b)))) {
            fail(`${where}: "builds" lists ${builds.join(' and/or ')}`);
        }
        if (typeof entry.name !== 'string' || typeof entry.license !== 'string' || !Array.isArray(entry.texts) ||
            entry.texts.length === 0 || typeof entry.npm !== 'string') {
            fail(`${where}: needs "name", "npm", "license" and "texts"`);
        }
        const component = { ...entry };
        if (entry.npm === 'frontend.lock') {
            component.package = lock.package;
            component.package_version = lock.version;
            component.integrity = lock.integrity;
            component.version = lock.version;
        } else {
            const match = /^(@?[^@]+)@([^@]+)$/.exec(entry.npm);
            if (!match || !/^sha512-/.test(entry.integrity ?? '')) {
                fail(`${where}: "npm" must be name@version and "integrity" a sha512 value`);
            }
            component.package = match[1];
            component.package_version = match[2];
            component.version = null;
        }
        return component;
    }).filter((component) => component.builds === undefined || component.builds.includes(build));
}

// The folders directly under third_party/ that no component names.
function unlisted_folders(front_end, components) {
    const third_party = join(front_end, 'third_party');
    if (!existsSync(third_party)) return [];
    const listed = new Set(components.map((component) => component.folder));
    return readdirSync(third_party, { withFileTypes: true })
        .filter((entry) => entry.isDirectory() && !listed.has(`third_party/${entry.name}`))
        .map((entry) => `third_party/${entry.name}`)
        .sort();
}

// The component's package tarball, checked against its pinned integrity.
function component_tarball(component, cache) {
    try {
        return pinned_tarball({ name: component.package, version: component.package_version, integrity: component.integrity }, cache,
                              (line) => process.stderr.write(`generate_notices: ${line}\n`));
    } catch (error) {
        if (error instanceof PinnedError) fail(error.message);
        throw error;
    }
}

function tarball_entries(tarball) {
    return execFileSync('tar', ['-tzf', tarball], { maxBuffer: 64 << 20, encoding: 'utf8' }).split('\n').filter(Boolean);
}

function tarball_file(tarball, entry) {
    return execFileSync('tar', ['-xzOf', tarball, entry], { maxBuffer: 64 << 20, encoding: 'utf8' });
}

// package.json and the licence file at the package's root (whatever its
// top folder is called: most are "package/", a few are not).
function read_package(tarball, spec) {
    const entries = tarball_entries(tarball);
    const manifest = entries.find((entry) => /^[^/]+\/package\.json$/.test(entry));
    if (!manifest) fail(`${spec} has no package.json`);
    const json = JSON.parse(tarball_file(tarball, manifest));
    const license_file = entries.filter((entry) => /^[^/]+\/(licen[cs]e|copying)([.-][a-z]+)?(\.(md|txt))?$/i.test(entry))
        .sort((a, b) => a.length - b.length)[0];
    return { json, license_text: license_file ? tarball_file(tarball, license_file) : null, license_file };
}

function declared_license(json) {
    if (typeof json.license === 'string') return json.license;
    if (json.license && typeof json.license.type === 'string') return json.license.type;
    if (Array.isArray(json.licenses)) return json.licenses.map((entry) => entry.type ?? entry).join(' AND ');
    return null;
}

// Copyright lines as they stand in minified and commented sources: a
// "Copyright" with a year or "(c)", or a comment opening with "(c)"; each
// ends at a line break, an escaped line break, a quote or a comment's end.
const copyright_patterns = [
    /Copyright\s+(?:(?:\(c\)|\(C\)|©)\s*)?\d{4}[^\n\r*"'`\\<>{}]{0,100}/g,
    /Copyright\s+(?:\(c\)|\(C\)|©)\s*[A-Za-z][^\n\r*"'`\\<>{}]{0,100}/g,
    /\/\*!?\s*\(c\)\s+[A-Za-z0-9][^\n\r*"'`\\<>{}]{0,100}/g,
];

function copyright_lines(text) {
    const lines = new Set();
    for (const pattern of copyright_patterns) {
        for (const match of text.matchAll(pattern)) {
            const line = match[0].replace(/^\/\*!?\s*/, '').replace(/[\s,;:]+$/, '');
            if (line.length > 12) lines.add(line);
        }
    }
    return lines;
}

function normalise_text(text) {
    return text.replace(/\r\n/g, '\n').replace(/[ \t]+$/gm, '').replace(/^\n+|\n+$/g, '') + '\n';
}

// Files a component's copyright lines are read from: its folder (for the
// front-end itself, everything outside third_party/), or the files it names;
// nothing for a library bundled into another one's files.
function scanned_files(component, all_files) {
    if (component.folder === null || component.bundled) return [];
    if (component.folder === '.') return all_files.filter((path) => !path.startsWith('third_party/'));
    const prefix = `${component.folder}/`;
    const inside = all_files.filter((path) => path.startsWith(prefix));
    if (!component.files) return inside;
    return component.files.map((name) => {
        const path = prefix + name;
        if (!inside.includes(path)) fail(`tools/notices.json: ${component.name} names ${path}, which the front-end lacks`);
        return path;
    });
}

// Stops before anything is fetched when a third_party/ folder has no entry,
// or an entry names a folder the build lacks.
function check_folders_listed(front_end, components, components_file) {
    const unlisted = unlisted_folders(front_end, components);
    if (unlisted.length > 0) {
        fail(`no entry in ${components_file} for ${unlisted.join(', ')}: every folder of the front-end's ` +
             'third_party/ is compiled into the program and needs its name, licence and npm package listed there');
    }
    for (const component of components) {
        if (component.folder !== null && component.folder !== '.' && !existsSync(join(front_end, component.folder))) {
            fail(`tools/notices.json lists ${component.folder}, which the front-end build lacks`);
        }
    }
}

// The distinct licence texts, each once, with the identifiers that use it.
function licence_texts() {
    const texts = [];   // { title, text, ids }
    const index = new Map();
    const add = (title, text) => {
        const normalised = normalise_text(text);
        if (!index.has(normalised)) {
            index.set(normalised, texts.length);
            texts.push({ title, text: normalised, ids: new Set() });
        }
        return index.get(normalised);
    };
    return { texts, add };
}

// The component's pinned package must declare the licence notices.json
// gives, and a front-end file must still carry the version it pins.
function check_component_package(component, json, spec, front_end) {
    const declared = declared_license(json);
    if (declared !== (component.declared ?? component.license)) {
        fail(`${spec} declares the licence ${JSON.stringify(declared)}, tools/notices.json says ` +
             `${JSON.stringify(component.declared ?? component.license)} for ${component.name}`);
    }
    if (component.version_in) {
        const { file, text } = component.version_in;
        const path = join(front_end, file);
        if (!existsSync(path) || !readFileSync(path, 'latin1').includes(text)) {
            fail(`${file} no longer carries ${JSON.stringify(text)}: check the version of ${component.name} ` +
                 'in the new front-end build and pin its package again in tools/notices.json');
        }
        if (!text.includes(component.package_version)) {
            fail(`tools/notices.json: ${component.name}: ${JSON.stringify(text)} does not name ${spec}'s version`);
        }
        component.version = component.package_version;
    }
}

// Where each of the component's licence texts comes from: its package's
// licence file or one of Debian's common licences. Returns their numbers.
function component_texts(component, spec, pack, licences, common_dir, depends) {
    return component.texts.map((source) => {
        if (source === 'package') {
            if (!pack.license_text) fail(`${spec} has no licence file; take ${component.license} from the common licences`);
            return licences.add(`${component.license}, from ${spec} (${pack.license_file.replace(/^[^/]+\//, '')})`, pack.license_text);
        }
        const common = /^common:(.+)$/.exec(source);
        if (!common || !existsSync(join(common_dir, common[1]))) {
            fail(`tools/notices.json: ${component.name}: no licence text '${source}' (Debian's are under ${common_dir})`);
        }
        depends.push(join(common_dir, common[1]));
        return licences.add(`${common[1]}, from Debian's common licences`, readFileSync(join(common_dir, common[1]), 'utf8'));
    });
}

// The copyright lines of the component's files and of its licence text.
function component_copyright(component, pack, front_end, all_files) {
    const lines = new Set();
    for (const path of scanned_files(component, all_files)) {
        for (const line of copyright_lines(readFileSync(join(front_end, path), 'latin1'))) lines.add(line);
    }
    if (pack.license_text && component.texts.includes('package')) {
        for (const line of copyright_lines(pack.license_text)) lines.add(line);
    }
    return [...lines].sort();
}

// Fills in each component's version, licence text numbers and copyright
// lines from its pinned package and the front-end's files. Returns the
// licence texts and the files read (for the depfile).
function describe_components(components, options, front_end, all_files) {
    const licences = licence_texts();
    const packages = new Map();
    const depends = [];
    for (const component of components) {
        const spec = `${component.package}@${component.package_version}`;
        if (!packages.has(spec)) {
            const tarball = component_tarball(component, component.npm === 'frontend.lock' ? options['frontend-cache'] : options.cache);
            depends.push(tarball);
            packages.set(spec, read_package(tarball, spec));
        }
        const pack = packages.get(spec);
        check_component_package(component, pack.json, spec, front_end);
        component.text_numbers = component_texts(component, spec, pack, licences, options['common-licenses'], depends);
        for (const number of component.text_numbers) licences.texts[number].ids.add(component.license);
        component.copyright = component_copyright(component, pack, front_end, all_files);
    }
    return { texts: licences.texts, depends };
}

// The notices, the Debian copyright file and the depfile (every input).
function write_outputs(options, components, texts, front_end, all_files, depends) {
    const project = read_project_license(options.license);
    write_atomically(options.output, render_notices(options, components, texts, project));
    if (options['deb-copyright']) write_atomically(options['deb-copyright'], render_deb_copyright(components, texts, project));
    if (options.depfile) {
        const inputs = [options.components, options['frontend-lock'], options.license, ...depends,
                        ...all_files.map((path) => join(front_end, path))]
            .map((path) => resolve(path).replace(/([ #$\\])/g, '\\$1'));
        write_atomically(options.depfile, `${resolve(options.output).replace(/([ #$\\])/g, '\\$1')}: ${inputs.join(' \\\n  ')}\n`);
    }
}

function main() {
    const options = parse_arguments(process.argv.slice(2));
    const front_end = resolve(options['front-end']);
    if (!existsSync(join(front_end, 'js_app.html'))) fail(`${front_end} holds no front-end build (no js_app.html)`);
    const components = read_components(options.components, read_lock(options['frontend-lock']), options.build);
    check_folders_listed(front_end, components, options.components);
    const all_files = files_below(front_end);
    const { texts, depends } = describe_components(components, options, front_end, all_files);
    write_outputs(options, components, texts, front_end, all_files, depends);
}

function read_project_license(path) {
    const text = normalise_text(readFileSync(path, 'utf8'));
    const copyright = text.split('\n').find((line) => line.startsWith('Copyright'));
    if (!copyright) fail(`${path} has no Copyright line`);
    return { text, copyright };
}

function write_atomically(path, text) {
    const temporary = `${path}.tmp`;
    writeFileSync(temporary, text);
    renameSync(temporary, path);
}

const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
function text_label(number) { return `[${letters[number] ?? number + 1}]`; }

function render_notices(options, components, texts, project) {
    const rule = '='.repeat(78);
    const out = [];
    out.push(`tarnix_inspector ${options.version}: third-party notices`, '');
    out.push('tarnix_inspector itself is under the MIT licence:', '', project.text.trimEnd(), '');
    out.push('The executable also carries, compiled into it, the Chrome DevTools front-end build',
             'named below and every library inside that build. Their notices follow, one entry per',
             'component, and then the full text of each licence, once per distinct text.', '');
    components.forEach((component, index) => {
        out.push(rule, `${index + 1}. ${component.name}`, '');
        const where = component.folder === null ? 'the package the front-end build (assets/) is unpacked from'
            : component.folder === '.' ? 'the front-end build, every file outside third_party/'
            : component.files ? component.files.map((name) => `${component.folder}/${name}`).join(', ')
            : component.bundled ? `inside ${component.folder}/` : `${component.folder}/`;
        out.push(`   Files:     ${where}`);
        out.push(`   Version:   ${component.version ?? 'not named by the front-end build'}`);
        out.push(`   Licence:   ${component.license}, full text ${component.text_numbers.map(text_label).join(' and ')} below`);
        out.push(`   npm:       ${component.package}@${component.package_version}` +
                 (component.version ? '' : ' (source of the licence identifier and text)'));
        if (component.note) out.push(`   Note:      ${component.note}`);
        if (component.copyright.length === 0) {
            out.push('   Copyright: no copyright line in its files; the licence text below names the holders');
        } else {
            out.push('   Copyright:');
            for (const line of component.copyright) out.push(`     ${line}`);
        }
        out.push('');
    });
    out.push(rule, 'Licence texts', '');
    texts.forEach((entry, number) => {
        out.push('-'.repeat(78), `${text_label(number)} ${entry.title}`, '-'.repeat(78), '', entry.text.trimEnd(), '');
    });
    return out.join('\n');
}

// Debian's machine-readable copyright format (DEP-5): one Files paragraph per
// front-end folder, with the libraries bundled into that folder and, for the
// build itself, the package it comes from. Each paragraph carries its licence
// texts in place (several components share an identifier such as MIT with
// different holders' texts); Debian's common licences are referred to.
function render_deb_copyright(components, texts, project) {
    const field_text = (text) => text.trimEnd().split('\n').map((line) => (line.trim() === '' ? ' .' : ` ${line}`)).join('\n');
    const text_field = (number) => {
        const match = /^(\S+), from Debian's common licences$/.exec(texts[number].title);
        return field_text(match ? `On Debian systems, the complete text of the ${match[1]} license can be found in\n` +
                                  `/usr/share/common-licenses/${match[1]}.` : texts[number].text);
    };
    const holder = (line) => line.replace(/^Copyright\s+(\(c\)\s*|\(C\)\s*|©\s*)?/, '');
    const out = ['Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/',
                 'Upstream-Name: tarnix_inspector', '',
                 'Files: *', `Copyright: ${holder(project.copyright)}`, 'License: MIT', field_text(project.text), ''];
    for (const component of components) {
        if (component.folder === null || component.bundled) continue;
        const pattern = component.folder === '.' ? 'assets/*'
            : component.files ? component.files.map((name) => `assets/${component.folder}/${name}`).join(' ')
            : `assets/${component.folder}/*`;
        const group = components.filter((other) => other === component ||
            (other.bundled && other.folder === component.folder) || (component.folder === '.' && other.folder === null));
        const ids = [...new Set(group.flatMap((other) => other.license.split(' AND ')))];
        const copyright = [...new Set(group.flatMap((other) => other.copyright.map(holder)))];
        const numbers = [...new Set(group.flatMap((other) => other.text_numbers))];
        out.push(`Files: ${pattern}`,
                 `Copyright: ${copyright.length ? copyright.join('\n ') : 'the holders named in the license text below'}`,
                 `License: ${ids.join(' and ')}`,
                 numbers.map(text_field).join('\n .\n'), '');
    }
    return out.join('\n').replace(/\n+$/, '\n');
}

main();
