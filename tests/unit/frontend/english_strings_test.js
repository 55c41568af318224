// The English the embedded front-end is given for its strings
// (core/i18n/locales/en-US.json under the folder the asset table is built
// from): each message under "FILE | KEY" as the front-end's own i18n build
// writes it. Backticks in the sources mark a term that is not translated and
// are not part of the English; without an entry the front-end would show the
// source text, backticks and all. The expected texts are those of the
// prebuilt build's en-US.json, made by the front-end's own build, for strings
// whose sources both builds share.
'use strict';
const fs = require('fs');
const { session } = require('../../support');

const file = process.argv[2];

const cases = [
    // a term in backticks inside a sentence
    ['ui/legacy/RemoteDebuggingTerminatedScreen.ts | reconnectDevtools', 'Reconnect DevTools'],
    ['panels/mobile_throttling/mobile_throttling-meta.ts | enableSlowGThrottling', 'Enable slow 3G throttling'],
    // backticks around a run of characters that mean something elsewhere, and an escape the source resolved
    ['ui/legacy/FilterBar.ts | egSmalldUrlacomb', 'e.g. /small[d]+/ url:a.com/b'],
    // a term in backticks right before a placeholder
    ['ui/legacy/components/source_frame/SourceFrame.ts | bytecodePositionXs', 'Bytecode position 0x{PH1}'],
    // a string with no backticks at all stays as written
    ['ui/legacy/EmptyWidget.ts | learnMore', 'Learn more'],
];

session('the English strings of the embedded front-end', async (s) => {
    let strings = null;
    await s.case('en-US.json is one JSON object', async () => {
        if (!fs.existsSync(file)) { s.fail(`no ${file}`); return; }
        try { strings = JSON.parse(fs.readFileSync(file, 'utf8')); } catch (error) { s.fail(`${file}: ${error.message}`); }
    });
    for (const [key, english] of cases) {
        await s.case(key, async () => {
            if (!strings) { s.fail('no strings to look into'); return; }
            s.expect(JSON.stringify(strings[key]), JSON.stringify({ message: english }), key);
        });
    }
});
