// Questions the window tests ask of inspector_spy.js's log; exit 0 for yes:
//   spy_log.js <log> typed <regex>         the front-end asked about a Console text matching <regex>
//   spy_log.js <log> evaluated <text> <v>  the Console's evaluate of <text> went to the inspector
//                                          and its answer, of description <v>, came back
//   spy_log.js <log> paused <fn> <var> <v> Debugger.paused in function <fn> reached the front-end,
//                                          and so did the scope with <var> of description <v>
//   spy_log.js <log> sent <method>         the front-end sent a request for <method>
//   spy_log.js <log> closed                both ends of the WebSocket closed
'use strict';
const fs = require('fs');
const [file, question, ...args] = process.argv.slice(2);
let entries = [];
try {
    entries = fs.readFileSync(file, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
} catch (error) {
    if (error.code !== 'ENOENT') throw error;
}
const requests = entries.filter((e) => e.to === 'inspector').map((e) => e.message);
const toFrontEnd = entries.filter((e) => e.to === 'front-end').map((e) => e.message);
const answerTo = (id) => toFrontEnd.find((m) => m.id === id);

function yes() {
    switch (question) {
        case 'typed':
            return requests.some((m) => m.params && typeof m.params.expression === 'string' && new RegExp(args[0]).test(m.params.expression));
        case 'evaluated':
            return requests.some((m) => {
                if (m.method !== 'Runtime.evaluate' || m.params.expression !== args[0] || m.params.objectGroup !== 'console') return false;
                const answer = answerTo(m.id);
                return answer && answer.result && answer.result.result.description === args[1];
            });
        case 'paused': {
            const paused = toFrontEnd.some((m) => m.method === 'Debugger.paused' && m.params.callFrames[0].functionName === args[0]);
            const scope = requests.some((m) => {
                if (m.method !== 'Runtime.getProperties') return false;
                const answer = answerTo(m.id);
                return answer && answer.result && answer.result.result.some((p) => p.name === args[1] && p.value && p.value.description === args[2]);
            });
            return paused && scope;
        }
        case 'sent':
            return requests.some((m) => m.method === args[0]);
        case 'closed':
            return entries.some((e) => e.closed === 'inspector') && entries.some((e) => e.closed === 'front-end');
        default:
            throw new Error(`unknown question ${question}`);
    }
}
process.exit(yes() ? 0 : 1);
