// Questions the window tests ask of inspector_spy.js's log; exit 0 for yes:
//   spy_log.js <log> typed <regex>         the front-end asked about a Console text matching <regex>
//   spy_log.js <log> evaluated <text> <v>  the Console's evaluate of <text> went to the inspector
//                                          and its answer, of description <v>, came back
//   spy_log.js <log> paused <fn> <var> <v> Debugger.paused in function <fn> reached the front-end,
//                                          and so did the scope with <var> of description <v>
//   spy_log.js <log> sent <method>         the front-end sent a request for <method>
//   spy_log.js <log> sent_to <target> <method>  ... on the WebSocket of path "/<target>"
//   spy_log.js <log> paused_on <target> <fn>    Debugger.paused in <fn> reached the front-end from that target
//   spy_log.js <log> http <mode>           a request was answered in the broken way <mode>
//   spy_log.js <log> closed                both ends of the WebSocket closed
//   spy_log.js <log> count <method>        prints how many requests for <method> the front-end sent
//   spy_log.js <log> breakpoint <line> [c] the front-end set a breakpoint by URL at <line> (0-based)
//                                          with no condition, or with one containing <c>
//   spy_log.js <log> hit <line>            Debugger.paused reached the front-end with the breakpoint
//                                          set at <line> among its hitBreakpoints
//   spy_log.js <log> at <fn> <line>        the last Debugger.paused is in function <fn> at <line>
//   spy_log.js <log> expanded <text>       the properties of the Console's result for <text> were asked for
//   spy_log.js <log> completion <text>     the Console asked about <text> to complete what follows it
//   spy_log.js <log> logged <regex>        node's console call with an argument matching <regex>
//                                          reached the front-end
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
const breakpointsAt = (line) => requests.filter((m) => m.method === 'Debugger.setBreakpointByUrl' && m.params.lineNumber === line);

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
        case 'count':
            console.log(requests.filter((m) => m.method === args[0]).length);
            return true;
        case 'breakpoint':
            return breakpointsAt(Number(args[0])).some((m) =>
                args[1] === undefined ? !m.params.condition : (m.params.condition || '').includes(args[1]));
        case 'hit': {
            const ids = breakpointsAt(Number(args[0])).map((m) => answerTo(m.id)).filter((a) => a && a.result).map((a) => a.result.breakpointId);
            return toFrontEnd.some((m) => m.method === 'Debugger.paused' && (m.params.hitBreakpoints || []).some((id) => ids.includes(id)));
        }
        case 'at': {
            const paused = toFrontEnd.filter((m) => m.method === 'Debugger.paused').pop();
            const top = paused && paused.params.callFrames[0];
            return Boolean(top) && top.functionName === args[0] && top.location.lineNumber === Number(args[1]);
        }
        case 'expanded': {
            const results = requests.filter((m) => m.method === 'Runtime.evaluate' && m.params.expression === args[0] && m.params.objectGroup === 'console')
                .map((m) => answerTo(m.id)).filter((a) => a && a.result && a.result.result.objectId).map((a) => a.result.result.objectId);
            return requests.some((m) => m.method === 'Runtime.getProperties' && results.includes(m.params.objectId));
        }
        case 'completion':
            return requests.some((m) => m.method === 'Runtime.evaluate' && m.params.objectGroup === 'completion' && m.params.expression === args[0]);
        case 'logged':
            return toFrontEnd.some((m) => m.method === 'Runtime.consoleAPICalled' &&
                m.params.args.some((a) => new RegExp(args[0]).test(String(a.value ?? a.description))));
        case 'sent_to':
            return entries.some((e) => e.to === 'inspector' && e.target === `/${args[0]}` && e.message.method === args[1]);
        case 'paused_on':
            return entries.some((e) => e.to === 'front-end' && e.target === `/${args[0]}` && e.message.method === 'Debugger.paused' &&
                e.message.params.callFrames[0].functionName === args[1]);
        case 'http':
            return entries.some((e) => e.http === args[0]);
        case 'closed':
            return entries.some((e) => e.closed === 'inspector') && entries.some((e) => e.closed === 'front-end');
        default:
            throw new Error(`unknown question ${question}`);
    }
}
process.exit(yes() ? 0 : 1);
