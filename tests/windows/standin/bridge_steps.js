// The program under Wine against the stand-in runtime playing the page's
// bridge from a steps file (user.cpp), with the host bridge script put into
// the page: what the stand-in's bridge and keys tests share.
'use strict';
const fs = require('fs');
const path = require('path');
const { windowsPath } = require('../../support');

const hostBridge = path.join(__dirname, '..', '..', '..', 'src', 'window', 'host_bridge');

// A web message of the page's bridge.
const message = (id, method, args) => JSON.stringify({ id, method, args });

// What the program ran in the page: its answers by id, and the texts streamed per stream.
function pageScripts(lines) {
    const answers = new Map();
    const streams = new Map();
    for (const line of lines) {
        const answer = line.match(/^webview\.ExecuteScript globalThis\.__tarnixHostBridge\?\.answer\((\d+),(.*)\);$/);
        if (answer) answers.set(Number(answer[1]), JSON.parse(answer[2]));
        const stream = line.match(/^webview\.ExecuteScript globalThis\.InspectorFrontendAPI\?\.streamWrite\((\d+),(".*")\);$/);
        if (stream) streams.set(Number(stream[1]), (streams.get(Number(stream[1])) || '') + JSON.parse(stream[2]));
    }
    return { answers, streams };
}

// One run of `program` attached to `addr` under `wine`, the stand-in playing
// `steps` (the steps file's lines; the files are named after `name` in the
// session's work folder), with more of the stand-in's script words in
// `script`. Resolves with the run's result (wine.run's), the stand-in's
// record as lines, and what the program ran in the page.
async function runBridgeSteps(s, wine, program, addr, { name, steps, timeout, script = '' }) {
    const stepsFile = path.join(s.work, `${name}.steps`);
    fs.writeFileSync(stepsFile, `${steps.join('\n')}\n`);
    const log = path.join(s.work, `${name}.log`);
    const result = await wine.run([path.resolve(program), addr], {
        cwd: s.work,
        timeout,
        env: {
            TARNIX_STANDIN_LOG: windowsPath(log),
            TARNIX_STANDIN_SCRIPT: `${script ? `${script},` : ''}bridge=${windowsPath(stepsFile)}`,
            TARNIX_STANDIN_PAGE_SCRIPTS: ['host_bridge.js', 'key_reports.js', 'worker_threads.js', 'flood_batching.js'].map((f) => windowsPath(path.join(hostBridge, f))).join(';'),
        },
    });
    const lines = fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n') : [];
    return { result, lines, ...pageScripts(lines) };
}

module.exports = { message, runBridgeSteps };
