#!/usr/bin/env node
// Builds the DevTools front-end that the program embeds from its pinned
// sources (tools/frontend_source.json): the TypeScript of front_end/ bundled
// and minified by the pinned esbuild, one bundle per module entry, into a
// tree with js_app.html at its root.
//
//   node tools/build_frontend.mjs --output DIR [--cache DIR] [--npm-cache DIR]
// (tools/build_frontend runs it for the build, into assets/). The cache
// (.cache/frontend_source/) holds esbuild and the work folders, the npm
// cache (.cache/npm/) the pinned tarballs.
//
// The package holds front_end/ as the front-end's own build reads it; what
// that build generates is written here first, into the unpacked copy:
//   - each X.css as X.css.js, a module whose default export is the
//     minified text (the components adopt it as a style sheet);
//   - core/i18n/locales.js (en-US only) and locales/en-US.json, the
//     English text of every UIStrings message of the modules the page
//     reaches;
//   - Images/Images.js, which sets an --image-file-NAME variable for every
//     image, the images copied beside it;
//   - models/ai_assistance/skills/NAME.skill.js from NAME.md's front matter;
//   - the two scripts the front-end injects into inspected pages, each
//     bundled into one classic script (X.generated.js);
//   - js_app.html from entrypoint_template.html, with the style sheets it
//     links (the design tokens).
// One source file is changed: core/platform/HostRuntime.ts takes the
// browser's runtime by a static import (write_browser_host_runtime says why).
// Then everything js_app.html reaches is found by following imports (esbuild
// resolves them, so an import only of types never counts), dynamic imports,
// `new URL('…', import.meta.url)` and `import.meta.resolve('…')`. A module
// is an entry of its own when the page or a worker starts it, when it is
// imported dynamically or by URL, when a module of another folder imports it
// (the front-end imports another folder only through its entry), or when
// modules of two entries import it. Each entry is bundled alone, its imports
// of other entries left as imports, so that every file keeps its place and
// every URL relative to import.meta.url still holds. The data files the
// built folders read at run time (images, issue descriptions, locales) are
// copied. Every file's time is the package's, so two builds give the same
// bytes, and the tree replaces DIR only when complete.
import { createRequire } from 'node:module';
import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { basename, dirname, extname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { PinnedError, parse_spec, unpack_pinned } from './pinned_npm.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..');

function fail(message) {
    process.stderr.write(`build_frontend: ${message}\n`);
    process.exit(1);
}

const log = (line) => process.stderr.write(`build_frontend: ${line}\n`);
const began = performance.now();
const step = (what) => { if (process.env.BUILD_FRONTEND_TIMES) log(`${((performance.now() - began) / 1000).toFixed(1)} s: ${what}`); };

function parse_arguments(argv) {
    const usage = 'usage: build_frontend.mjs --output DIR [--cache DIR] [--npm-cache DIR]';
    const options = { cache: join(root, '.cache', 'frontend_source'), 'npm-cache': join(root, '.cache', 'npm') };
    for (let i = 0; i < argv.length; i += 2) {
        const key = argv[i]?.replace(/^--/, '');
        if (!['output', 'cache', 'npm-cache'].includes(key) || argv[i + 1] === undefined) fail(usage);
        options[key] = resolve(argv[i + 1]);
    }
    if (!options.output) fail(usage);
    options.npm_cache = options['npm-cache'];
    return options;
}

const pin_of = (entry) => ({ ...parse_spec(entry.npm), integrity: entry.integrity });

// esbuild as its package lays itself out in node_modules/: the JavaScript
// API beside the platform package that holds the binary, which it finds
// there without the install script.
async function load_esbuild(pins, cache, options) {
    const modules = join(cache, 'esbuild', `${pins.map((p) => `${p.name}@${p.version}`).join('+').replace(/[@/]/g, '_')}`, 'node_modules');
    for (const pin of pins) {
        const folder = join(modules, pin.name);
        if (existsSync(join(folder, 'package.json'))) continue;
        rmSync(`${folder}.unpack`, { recursive: true, force: true });
        unpack_pinned(pin, options.npm_cache, `${folder}.unpack`, { folder: 'package', log });
        mkdirSync(dirname(folder), { recursive: true });
        renameSync(`${folder}.unpack`, folder);
    }
    const esbuild = createRequire(join(modules, 'esbuild', 'package.json'))('esbuild');
    if (esbuild.version !== pins[0].version) fail(`esbuild reports version ${esbuild.version}, pinned ${pins[0].version}`);
    return esbuild;
}

// Every regular file below `folder`, "/"-separated, relative to it.
function files_below(folder) {
    const found = [];
    const pending = [''];
    while (pending.length > 0) {
        const current = pending.pop();
        for (const entry of readdirSync(join(folder, current), { withFileTypes: true })) {
            const path = current ? `${current}/${entry.name}` : entry.name;
            if (entry.isDirectory()) pending.push(path);
            else if (entry.isFile()) found.push(path);
        }
    }
    return found.sort();
}

// ---- what the front-end's own build generates --------------------------------

// A style sheet minified. esbuild's whitespace minifier prints
// `@scope to (X)` as `@scopeto (X)`, an at-rule no engine knows, so every
// rule inside it was dropped (84 of the front-end's style sheets scope their
// rules that way); the space goes back in. The build stops if the minified
// sheet names an at-rule its source does not.
async function minified_css(esbuild, text, file) {
    const { code } = await esbuild.transform(text, { loader: 'css', minify: true, logLevel: 'silent' });
    const minified = code.replace(/@scopeto(?=[\s(])/g, '@scope to');
    const at_rules = (css) => new Set(css.match(/@[A-Za-z-]+/g) ?? []);
    const known = at_rules(text);
    const changed = [...at_rules(minified)].filter((name) => !known.has(name));
    if (changed.length) fail(`${file}: minified, it names at-rules its source does not: ${changed.join(' ')}`);
    return minified;
}

async function write_css_modules(esbuild, source, files) {
    const sheets = files.filter((file) => file.endsWith('.css') && !file.startsWith('third_party/'));
    await Promise.all(sheets.map(async (file) => {
        const code = await minified_css(esbuild, readFileSync(join(source, file), 'utf8'), file);
        writeFileSync(join(source, `${file}.js`), `export default ${JSON.stringify(code.trim())};\n`);
    }));
    return sheets.length;
}

function write_locales(source) {
    const i18n = join(source, 'core', 'i18n');
    writeFileSync(join(i18n, 'locales.js'), [
        "export const LOCALES = ['en-US'];",
        "export const BUNDLED_LOCALES = ['en-US'];",
        "export const DEFAULT_LOCALE = 'en-US';",
        "export const REMOTE_FETCH_PATTERN = '@HOST@/remote/serve_file/@VERSION@/core/i18n/locales/@LOCALE@.json';",
        "export const LOCAL_FETCH_PATTERN = './locales/@LOCALE@.json';", ''].join('\n'));
}

// The page and its workers always run in a browser: core/platform picks the
// browser's host runtime by awaiting a dynamic import at the top level of
// its module, which makes every module that imports it, nearly all of them,
// evaluate asynchronously. WebKit's module loader then resolves a second
// import() of a module still being evaluated at once, with its exports not
// yet set (a panel's module imported by a click and a key at the same time).
// Imported statically, the runtime leaves every module's evaluation
// synchronous, as it is in every engine.
function write_browser_host_runtime(source) {
    const file = join(source, 'core', 'platform', 'HostRuntime.ts');
    const text = readFileSync(file, 'utf8');
    const chosen = /^export const HOST_RUNTIME: Api\.HostRuntime\.HostRuntime = await \(async\(\)[^]*?^\}\)\(\);$/m;
    if (!chosen.test(text) || !text.includes("(await import('./browser/browser.js')).HostRuntime.HOST_RUNTIME")) {
        fail('core/platform/HostRuntime.ts no longer chooses its runtime as this build expects');
    }
    writeFileSync(file, `import * as BrowserRuntime from './browser/browser.js';\n${
        text.replace(chosen, 'export const HOST_RUNTIME: Api.HostRuntime.HostRuntime = BrowserRuntime.HostRuntime.HOST_RUNTIME;')}`);
}

// The English strings: what the front-end's own build collects into
// locales/en-US.json from the UIStrings object each file declares, under
// "FILE | KEY". Backticks in a message mark a term that is not to be
// translated; they are not part of the English text. Without an entry the
// front-end shows the UIStrings text itself, backticks and all.
async function collect_ui_strings(esbuild, source, modules) {
    const { parse } = await import(pathToFileURL(join(source, 'third_party', 'acorn', 'package', 'dist', 'acorn.mjs')).href);
    const strings = {};
    const declaring = modules.filter((file) => file.endsWith('.ts') && !file.startsWith('third_party/'))
        .map((file) => ({ file, text: readFileSync(join(source, file), 'utf8') }))
        .filter(({ text }) => /\bconst UIStrings\b/.test(text));
    await Promise.all(declaring.map(async ({ file, text }) => {
        const { code } = await esbuild.transform(text, { loader: 'ts', target: 'es2023', logLevel: 'silent' });
        const program = parse(code, { ecmaVersion: 'latest', sourceType: 'module' });
        for (let statement of program.body) {
            if (statement.type === 'ExportNamedDeclaration') statement = statement.declaration;
            if (statement?.type !== 'VariableDeclaration') continue;
            for (const declarator of statement.declarations) {
                if (declarator.id.name !== 'UIStrings') continue;
                if (declarator.init?.type !== 'ObjectExpression') fail(`${file}: UIStrings is not an object literal`);
                for (const property of declarator.init.properties) {
                    const key = property.key?.type === 'Identifier' ? property.key.name : property.key?.value;
                    if (property.type !== 'Property' || property.computed || typeof key !== 'string') fail(`${file}: a UIStrings key that is not a name`);
                    strings[`${file} | ${key}`] = { message: english(string_value(property.value, file, key), file, key) };
                }
            }
        }
    }));
    return Object.fromEntries(Object.keys(strings).sort().map((key) => [key, strings[key]]));
}

// A message as written: a string, a template without substitutions, or a
// sum of those.
function string_value(node, file, key) {
    if (node.type === 'Literal' && typeof node.value === 'string') return node.value;
    if (node.type === 'TemplateLiteral' && node.expressions.length === 0) return node.quasis[0].value.cooked;
    if (node.type === 'BinaryExpression' && node.operator === '+') return string_value(node.left, file, key) + string_value(node.right, file, key);
    return fail(`${file}: UIStrings.${key} is not a constant text`);
}

function english(message, file, key) {
    if ((message.match(/`/g) ?? []).length % 2 !== 0) fail(`${file}: UIStrings.${key} has an unpaired backtick`);
    return message.replace(/`([^`]*)`/g, '$1');
}

// The images: every SVG of Images/src/ and the bitmaps beside it, as the
// names Images.js gives them.
function image_files(source) {
    const images = [];
    for (const name of readdirSync(join(source, 'Images', 'src')).sort()) {
        if (name.endsWith('.svg')) images.push({ name, from: `Images/src/${name}` });
    }
    for (const name of readdirSync(join(source, 'Images')).sort()) {
        if (/\.(png|avif|svg)$/.test(name)) images.push({ name, from: `Images/${name}` });
    }
    return images.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

function write_images_module(source, images) {
    const lines = ['const sheet = new CSSStyleSheet();', "sheet.replaceSync(':root {}');", 'const style = sheet.cssRules[0].style;'];
    for (const { name } of images) {
        const variable = `--image-file-${name.replace(/\.[a-z]+$/, '')}`;
        lines.push(`style.setProperty(${JSON.stringify(variable)}, 'url("' + new URL(${JSON.stringify(`./${name}`)}, import.meta.url) + '")');`);
    }
    lines.push('document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];', '');
    writeFileSync(join(source, 'Images', 'Images.js'), lines.join('\n'));
}

// The front matter of a skill's Markdown: "key: value" lines, a list as
// "key: [a, b]" or as "  - item" lines below its key.
function front_matter(text, file) {
    const match = /^---\n([\s\S]*?)\n---\n?([\s\S]*)$/.exec(text.replace(/\r\n/g, '\n'));
    if (!match) fail(`${file} has no front matter`);
    const fields = {};
    let list = null;
    for (const line of match[1].split('\n')) {
        const item = /^\s+-\s+(.*)$/.exec(line);
        if (item && list) { list.push(item[1].trim()); continue; }
        const field = /^([A-Za-z-]+):\s*(.*)$/.exec(line);
        if (!field) { if (line.trim()) fail(`${file}: cannot read the front matter line ${JSON.stringify(line)}`); continue; }
        const value = field[2].trim();
        if (value === '') { list = fields[field[1]] = []; continue; }
        list = null;
        const inline = /^\[(.*)\]$/.exec(value);
        fields[field[1]] = inline ? inline[1].split(',').map((v) => v.trim()).filter(Boolean) : value.replace(/^(['"])(.*)\1$/, '$2');
    }
    return { fields, body: match[2] };
}

function write_skills(source, files) {
    const skills = files.filter((file) => /^models\/ai_assistance\/skills\/[^/]+\.md$/.test(file) && !/README\.md$/.test(file));
    for (const file of skills) {
        const { fields, body } = front_matter(readFileSync(join(source, file), 'utf8'), file);
        const skill = { name: fields.name, description: fields.description ?? '', allowedTools: fields['allowed-tools'] ?? [], instructions: body.trim() };
        writeFileSync(join(source, file.replace(/\.md$/, '.skill.js')), `export const skill = ${JSON.stringify(skill, null, 2)};\n`);
    }
    return skills.length;
}

// The page: the template with the entry's name. Its policy lets the
// front-end reach the inspector wherever it listens (the template allows
// only 127.0.0.1).
// The style sheets it links are copied beside it, minified.
async function write_page(esbuild, source, output, name) {
    const template = readFileSync(join(source, 'entrypoint_template.html'), 'utf8');
    if (!template.includes('%ENTRYPOINT_NAME%')) fail('entrypoint_template.html no longer names %ENTRYPOINT_NAME%');
    const page = template.replaceAll('%ENTRYPOINT_NAME%', name).replace(/ws:\/\/127\.0\.0\.1:\*/, 'ws: wss:');
    writeFileSync(join(output, `${name}.html`), page);
    const sheets = [...page.matchAll(/<link href="\.\/([^"]+\.css)" rel="stylesheet">/g)].map((match) => match[1]);
    for (const sheet of sheets) {
        const code = await minified_css(esbuild, readFileSync(join(source, sheet), 'utf8'), sheet);
        mkdirSync(dirname(join(output, sheet)), { recursive: true });
        writeFileSync(join(output, sheet), code);
    }
    return sheets.length;
}

// ---- what the page reaches ---------------------------------------------------

// The front-end's host layer has a Node.js side that the page never loads
// (it picks the browser's at run time); its imports of Node's modules stay.
const node_modules_external = ['node:*'];

const url_references = [
    /new URL\(\s*'([^'$`]+)'\s*,\s*import\.meta\.url\s*\)/g,
    /import\.meta\.resolve\(\s*'([^'$`]+)'\s*\)/g,
];

// The module a "….js" reference names: the TypeScript source or the file
// itself.
function module_file(source, path) {
    if (!path.endsWith('.js')) return null;
    for (const candidate of [path.replace(/\.js$/, '.ts'), path]) {
        if (existsSync(join(source, candidate))) return candidate;
    }
    return null;
}

// Follows the page's graph: returns every module reached, the edges between
// them (static or not), the modules started by URL, the injected scripts
// and the data files named by URL.
async function reach(esbuild, source, start) {
    const roots = new Set([start]);
    const injected = new Set();
    const data = new Set();
    const graph = new Map();
    const done = new Set();
    for (;;) {
        const pending = [...roots].filter((file) => !done.has(file));
        if (pending.length === 0) break;
        for (const file of pending) done.add(file);
        const result = await esbuild.build({
            absWorkingDir: source, entryPoints: pending.map((file) => join(source, file)), bundle: true, write: false,
            format: 'esm', target: 'es2023', metafile: true, splitting: true, outdir: join(source, '.reach'), logLevel: 'silent',
            external: node_modules_external,
        }).catch((error) => fail(`following the imports from ${start}: ${error.message}`));
        for (const [file, input] of Object.entries(result.metafile.inputs)) {
            if (graph.has(file)) continue;
            graph.set(file, input.imports.filter((edge) => !edge.external).map((edge) => ({ path: edge.path, dynamic: edge.kind === 'dynamic-import' })));
            const text = readFileSync(join(source, file), 'utf8');
            for (const pattern of url_references) {
                for (const match of text.matchAll(pattern)) {
                    const target = relative(source, resolve(source, dirname(file), match[1])).split(sep).join('/');
                    if (target.endsWith('.generated.js')) injected.add(target);
                    else if (module_file(source, target)) roots.add(module_file(source, target));
                    else if (existsSync(join(source, target))) data.add(target);
                }
            }
        }
    }
    return { graph, roots, injected, data };
}

// The entries: the roots, every module imported dynamically or from another
// folder, and every module two entries would otherwise both carry.
function find_entries(graph, roots) {
    const entries = new Set(roots);
    for (const [file, edges] of graph) {
        for (const edge of edges) {
            if (edge.dynamic || dirname(edge.path) !== dirname(file)) entries.add(edge.path);
        }
    }
    for (;;) {
        const owners = new Map();
        for (const entry of entries) {
            const pending = [entry];
            const seen = new Set(pending);
            while (pending.length > 0) {
                for (const edge of graph.get(pending.pop()) ?? []) {
                    if (entries.has(edge.path) || seen.has(edge.path)) continue;
                    seen.add(edge.path);
                    pending.push(edge.path);
                    if (!owners.has(edge.path)) owners.set(edge.path, new Set());
                    owners.get(edge.path).add(entry);
                }
            }
        }
        const shared = [...owners].filter(([, by]) => by.size > 1).map(([file]) => file);
        if (shared.length === 0) return entries;
        for (const file of shared) entries.add(file);
    }
}

// Bundles each entry alone; an import of another entry stays an import.
// Text outside template literals is written in ASCII (escapes for the rest):
// WebKit holds a script with any character past Latin-1 as 16-bit text, and
// before this 37 of the 239 scripts the page starts with, 58 % of its code,
// were held so; 5 stay, whose templates hold such characters.
async function bundle_entries(esbuild, source, output, entries) {
    const absolute = new Set([...entries].map((file) => join(source, file)));
    const keep_entries_apart = {
        name: 'keep-entries-apart',
        setup(build) {
            build.onResolve({ filter: /^\.\.?\// }, async (args) => {
                if (args.kind === 'entry-point' || args.pluginData === 'inner') return undefined;
                const resolved = await build.resolve(args.path, { kind: args.kind, resolveDir: args.resolveDir, importer: args.importer, pluginData: 'inner' });
                if (resolved.errors.length > 0) return { errors: resolved.errors };
                // An entry's bundle is a .js file, whatever its source was (acorn is .mjs).
                return absolute.has(resolved.path) ? { path: args.path.replace(/\.mjs$/, '.js'), external: true } : { path: resolved.path };
            });
        },
    };
    const result = await esbuild.build({
        absWorkingDir: source, entryPoints: [...absolute].sort(), outbase: source, outdir: output, bundle: true, splitting: false,
        format: 'esm', target: 'es2023', minify: true, charset: 'ascii', legalComments: 'none', metafile: true,
        outExtension: { '.js': '.js' }, plugins: [keep_entries_apart], logLevel: 'silent', external: node_modules_external,
    }).catch((error) => fail(`bundling: ${error.message}`));
    return Object.keys(result.metafile.outputs).length;
}

async function bundle_injected(esbuild, source, output, injected) {
    for (const target of injected) {
        const from = target.replace(/\.generated\.js$/, '.ts');
        if (!existsSync(join(source, from))) fail(`${target} is named by the front-end, but ${from} is missing`);
        await esbuild.build({
            absWorkingDir: source, entryPoints: [join(source, from)], outfile: join(output, target), bundle: true,
            format: 'iife', target: 'es2023', minify: true, charset: 'utf8', legalComments: 'none', logLevel: 'silent',
        }).catch((error) => fail(`bundling ${target}: ${error.message}`));
    }
}

// Data files the built modules read at run time: those named by a URL in
// their code, and those of the subfolders of an entry's folder that hold no
// modules (the issue descriptions, read by a name made at run time). Notes
// for developers, test fixtures and the packages that third_party/ builds
// from stay out.
const data_file = /\.(svg|png|avif|gif|md|woff2|wasm)$/;
const never_data = /(^|\/)(docs|fixtures|package|spec|testing|locales)\/|(^|\/)README\.md$/;

function data_files(files, entries, referenced) {
    const folders = new Set([...entries].map((file) => dirname(file)));
    const has_modules = new Set(files.filter((file) => /\.(ts|js)$/.test(file)).map((file) => dirname(file)));
    const in_data_folder = (file) => {
        const folder = dirname(file);
        if (folders.has(folder) || has_modules.has(folder)) return false;
        for (let f = dirname(folder); f !== '.'; f = dirname(f)) {
            if (folders.has(f)) return true;
            if (has_modules.has(f)) return false;
        }
        return false;
    };
    return files.filter((file) => !file.startsWith('Images/') && data_file.test(file) && !never_data.test(file) &&
                                  (referenced.has(file) || in_data_folder(file)));
}

function copy_file(from, to) {
    mkdirSync(dirname(to), { recursive: true });
    cpSync(from, to);
}

// The time every output file carries: the package's own, so that the table
// generated from the tree is the same for every build.
function set_times(folder, seconds) {
    for (const file of files_below(folder)) utimesSync(join(folder, file), seconds, seconds);
    utimesSync(folder, seconds, seconds);
}

async function main() {
    const options = parse_arguments(process.argv.slice(2));
    const pins = JSON.parse(readFileSync(join(here, 'frontend_source.json'), 'utf8'));
    const frontend = pin_of(pins.frontend);
    const started = performance.now();
    const esbuild = await load_esbuild(pins.esbuild.map(pin_of), options.cache, options);

    // A fresh copy of the sources each time: the generated files are written into it.
    const work = join(options.cache, 'work');
    rmSync(work, { recursive: true, force: true });
    mkdirSync(dirname(work), { recursive: true });
    unpack_pinned(frontend, options.npm_cache, work, { folder: 'package', log });
    step('unpacked');
    const manifest = JSON.parse(readFileSync(join(work, 'package.json'), 'utf8'));
    const wanted = manifest.devDependencies?.esbuild;
    if (wanted !== esbuild.version) fail(`${frontend.name}@${frontend.version} builds with esbuild ${wanted}; tools/frontend_source.json pins ${esbuild.version}`);
    const time = statSync(join(work, 'package.json')).mtime.getTime() / 1000;
    const source = join(work, 'front_end');

    const files = files_below(source);
    const sheets = await write_css_modules(esbuild, source, files);
    write_locales(source);
    write_browser_host_runtime(source);
    const images = image_files(source);
    write_images_module(source, images);
    const skills = write_skills(source, files);
    step('generated');

    const { graph, roots, injected, data: referenced } = await reach(esbuild, source, 'entrypoints/js_app/js_app.ts');
    const entries = find_entries(graph, roots);
    const ui_strings = await collect_ui_strings(esbuild, source, [...graph.keys()]);
    step('reached');

    const output = join(options.cache, 'output');
    rmSync(output, { recursive: true, force: true });
    mkdirSync(output, { recursive: true });
    const bundles = await bundle_entries(esbuild, source, output, entries);
    await bundle_injected(esbuild, source, output, injected);
    step('bundled');
    for (const { name, from } of images) copy_file(join(source, from), join(output, 'Images', name));
    const data = data_files(files, entries, referenced);
    for (const file of data) copy_file(join(source, file), join(output, file));
    mkdirSync(join(output, 'core', 'i18n', 'locales'), { recursive: true });
    writeFileSync(join(output, 'core', 'i18n', 'locales', 'en-US.json'),
                  `{\n${Object.entries(ui_strings).map(([key, value]) => `${JSON.stringify(key)}:${JSON.stringify(value)}`).join(',\n')}\n}\n`);
    const page_sheets = await write_page(esbuild, source, output, 'js_app');
    if (page_sheets === 0) fail('js_app.html links no style sheet; entrypoint_template.html has changed');
    set_times(output, time);
    step('copied');

    rmSync(options.output, { recursive: true, force: true });
    renameSync(output, options.output);
    rmSync(work, { recursive: true, force: true });
    const all = files_below(options.output);
    const bytes = all.reduce((sum, file) => sum + statSync(join(options.output, file)).size, 0);
    log(`${options.output} holds ${frontend.name}@${frontend.version} built by esbuild ${esbuild.version}: ${all.length} files, ` +
        `${(bytes / 1e6).toFixed(1)} MB (${bundles} bundles of ${graph.size} modules, ${sheets} style sheets, ${images.length} images, ` +
        `${skills} skills, ${injected.size} injected scripts, ${data.length} data files) in ${((performance.now() - started) / 1000).toFixed(0)} s`);
}

main().catch((error) => {
    if (error instanceof PinnedError) fail(error.message);
    fail(error.stack ?? String(error));
});
