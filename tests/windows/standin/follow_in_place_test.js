// --follow on Windows, under Wine against the stand-in runtime and a real
// node that restarts on one port: each new target is given to the running
// page as the host bridge's re-attach script through ExecuteScript, and the
// page is loaded with Navigate only when it cannot move in place. The
// stand-in plays the page's answer to each script in turn, one restart each.
//   node follow_in_place_test.js <program.exe> <EmbeddedBrowserWebView.dll>
'use strict';
const { session, freePort, embeddedAddress } = require('../../support');
const { standinWine, restartableNode, startFollowing } = require('./standin_follow');

const [program, standin] = process.argv.slice(2);

// One row per restart: the page's answer (the stand-in's script words, see
// scripts.cpp), a failure the stand-in plays, and whether the new target is
// then loaded with Navigate.
const restarts = [
    { name: 'the page moves in place', answer: 'moved', navigates: false },
    { name: 'the page cannot move', answer: 'refused', navigates: true },
    { name: 'the page has no web messages', answer: 'unable', navigates: true },
    { name: 'another origin says the page cannot move, the page moves', answer: 'foreign', navigates: false },
    { name: 'the script\'s completion fails', answer: 'moved', failure: 'execute_script_completion', navigates: true },
    { name: 'the ExecuteScript call fails', failure: 'execute_script', navigates: true },
    { name: 'the page moves in place again', answer: 'moved', navigates: false },
];

// The stand-in's script: the answers in turn, and each failure at the
// restart's own ExecuteScript call or completion.
function standinScript() {
    const words = [`reattach=${restarts.filter((r) => r.answer).map((r) => r.answer).join('+')}`];
    let calls = 0;
    let completions = 0;
    for (const r of restarts) {
        calls += 1;
        if (r.failure === 'execute_script') {
            words.push(`fail=execute_script:80004005@${calls}`);
            continue;
        }
        completions += 1;
        if (r.failure === 'execute_script_completion') words.push(`fail=execute_script_completion:80004005@${completions}`);
    }
    return words;
}

const outcome = (moved) => `{"id":0,"method":"targetReattached","args":[${moved}]}`;
const navigatedTo = (line) => line.match(/^webview\.Navigate "(.*)"$/)?.[1];

session('--follow moves the Windows page in place', async (s) => {
    const wine = await standinWine(s, program, standin, 'wineprefix-standin-follow');
    const port = await freePort();
    const node = restartableNode(s, port);
    let target = await node.start();
    const targets = [target.ws];
    const following = startFollowing(s, wine, program, port, standinScript());
    const { record } = following;
    const first = await record.wait((line) => navigatedTo(line) === embeddedAddress(target.ws), { seconds: 90 });
    if (!first) throw new Error(`no first Navigate (stderr: ${following.stderr()})\n${record.lines().join('\n')}`);
    let from = first.index + 1;
    let page = embeddedAddress(target.ws);  // the document loaded last: where the page's posts come from

    for (const restart of restarts) {
        const done = await s.case(restart.name, async () => {
            await node.stop();
            target = await node.start();
            targets.push(target.ws);
            const address = embeddedAddress(target.ws);
            // The host bridge's script, verbatim, with the new address as its argument.
            const script = await record.wait((line) => line.startsWith('webview.ExecuteScript '), { from });
            if (!script) throw new Error(`no ExecuteScript after the restart\n${record.lines().slice(from).join('\n')}`);
            s.check(script.line.includes('<follow_reattach.js>'), `the script does not carry follow_reattach.js: ${script.line}`);
            s.check(script.line.includes(JSON.stringify(address)), `the script does not carry the new address: ${script.line}`);
            // Where the page cannot move, the new address is loaded; where it
            // moved, the program has taken the page's post (the stand-in's
            // check after the program's handler returned) and loaded nothing.
            let settled;
            if (restart.navigates) {
                settled = await record.wait((line) => navigatedTo(line) === address, { from: script.index });
            } else {
                const post = await record.wait((line) => line === `page posts ${outcome(true)} from ${page}`, { from: script.index });
                settled = post && await record.wait((line) => line === 'check ok: the program keeps no reference to the web_message_args', { from: post.index });
            }
            if (!settled) throw new Error(`the page's answer was not taken\n${record.lines().slice(script.index).join('\n')}`);
            const after = record.lines().slice(script.index, settled.index + 1);
            const navigations = after.filter((line) => navigatedTo(line) === address).length;
            s.check(navigations === (restart.navigates ? 1 : 0),
                () => `${navigations} Navigate to the new target, expected ${restart.navigates ? 1 : 0}:\n${after.join('\n')}`);
            if (restart.navigates) page = address;
            from = settled.index + 1;
        });
        if (!done) break;
    }

    await s.case('the whole run: Navigate only where the page could not move, on the window\'s thread', async () => {
        const lines = record.lines();
        const navigations = lines.map(navigatedTo).filter(Boolean);
        const expected = [targets[0], ...restarts.flatMap((r, i) => (r.navigates ? [targets[i + 1]] : []))].map(embeddedAddress);
        s.expect(navigations.join('\n'), expected.join('\n'), 'Navigate calls');
        for (const line of lines.filter((l) => l.startsWith('check FAILED'))) s.fail(line);
        const onThread = lines.filter((l) => l === 'check ok: ExecuteScript is called on the window\'s thread').length;
        s.check(onThread === restarts.length, `${onThread} of ${restarts.length} ExecuteScript calls on the window's thread`);
        s.expect(await following.close(), 0, 'exit status after the close request');
        s.expect(following.stderr(), '', 'stderr');
    });
});
