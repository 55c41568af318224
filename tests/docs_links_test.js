// Every relative link of the project's Markdown documents leads somewhere:
// the file or folder exists, and a #fragment names a heading of the document
// it points into, as GitHub makes fragments from headings. The documents
// point into the tree (tests/support, bench, tools...), so a file moved or a
// heading renamed without its links would otherwise go unnoticed.
//   node docs_links_test.js <source folder>
'use strict';
const fs = require('fs');
const path = require('path');
const { session } = require('./support');

const root = path.resolve(process.argv[2] || path.join(__dirname, '..'));
// Not the project's documents: build output, fetched trees, test inputs.
const skipped = new Set(['.git', '.cache', 'assets', 'build', 'node_modules', 'fixtures']);

function documents(folder) {
    return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
        const full = path.join(folder, entry.name);
        if (entry.isDirectory()) return skipped.has(entry.name) ? [] : documents(full);
        return entry.name.endsWith('.md') ? [full] : [];
    });
}

// The text outside fenced code blocks and inline code, where links count.
function prose(text) {
    return text.replace(/^[ \t]*(```|~~~)[^\n]*\n[\s\S]*?^[ \t]*\1[^\n]*$/gm, '').replace(/`[^`\n]*`/g, '');
}

// GitHub's fragment for each heading: lower case, punctuation other than
// '-' and '_' dropped, spaces as '-', a repeated one numbered -1, -2, ...
function fragments(text) {
    const seen = new Map();
    const found = new Set();
    for (const [, heading] of prose(text).matchAll(/^#{1,6}[ \t]+(.+?)[ \t#]*$/gm)) {
        const base = heading.replace(/`/g, '').toLowerCase().replace(/[^\p{L}\p{N}\p{M} _-]/gu, '').replace(/ /g, '-');
        const count = seen.get(base) || 0;
        seen.set(base, count + 1);
        found.add(count ? `${base}-${count}` : base);
    }
    return found;
}

// [text](target) and ![alt](target), with an optional "title" after the target.
function links(text) {
    return [...prose(text).matchAll(/!?\[[^\]]*\]\(\s*<?([^\s)>]+)>?(?:\s+"[^"]*")?\s*\)/g)].map((m) => m[1]);
}

session('relative links of the Markdown documents', async (s) => {
    const files = documents(root);
    s.check(files.some((file) => path.relative(root, file) === 'README.md'), `no README.md under ${root}`);
    for (const file of files) {
        const name = path.relative(root, file);
        await s.case(name, async () => {
            const text = fs.readFileSync(file, 'utf8');
            for (const link of links(text)) {
                if (/^[a-z][a-z0-9+.-]*:/i.test(link)) continue;  // http:, mailto: ...: not ours to check
                const [target, fragment] = link.split('#');
                const into = target ? path.resolve(path.dirname(file), decodeURIComponent(target)) : file;
                if (!fs.existsSync(into)) {
                    s.fail(`${link}: ${path.relative(root, into)} does not exist`);
                    continue;
                }
                if (fragment === undefined || !into.endsWith('.md')) continue;
                s.check(fragments(fs.readFileSync(into, 'utf8')).has(decodeURIComponent(fragment)),
                    `${link}: no heading of ${path.relative(root, into)} makes #${fragment}`);
            }
        });
    }
});
