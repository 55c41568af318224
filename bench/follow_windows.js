// --follow on Windows, under Wine against the stand-in runtime: a real
// `node --inspect` is killed and started again on one port, and for each
// restart the figure is the time from the new node's "Debugger listening" to
// the web view being told about the new target: the re-attach script run in
// the page (ExecuteScript carrying the new address) or the page loaded again
// (Navigate to it), whichever the program does; the record is polled every
// 5 ms. The stand-in's page answers every re-attach with "moved". Also the
// count of each kind of call over the restarts. Restarts are PAUSE_MS (2000)
// apart, as a developer's are: closer ones count as a flapping target, which
// the program follows only after a while.
//   node bench/follow_windows.js <program.exe> <EmbeddedBrowserWebView.dll> [restarts]
// Several programs may be given as program.exe,other.exe: they take turns.
'use strict';
const { scope, freePort, embeddedAddress, sleep } = require('../tests/support');
const { median } = require('./peers');
const { standinWine, restartableNode, startFollowing } = require('../tests/windows/standin/standin_follow');

const programs = process.argv[2].split(',');
const standin = process.argv[3];
const restarts = Number(process.argv[4] || 25);
const pauseMs = Number(process.env.PAUSE_MS || 2000);

async function run(s, wine, program) {
    const port = await freePort();
    const node = restartableNode(s, port);
    let target = await node.start();
    const following = startFollowing(s, wine, program, port, ['reattach=moved']);
    const times = [];
    const calls = { ExecuteScript: 0, Navigate: 0 };
    try {
        const first = await following.record.wait((line) => line === `webview.Navigate "${embeddedAddress(target.ws)}"`, { seconds: 120 });
        if (!first) throw new Error(`${program}: no first Navigate`);
        let from = first.index + 1;
        for (let i = 0; i < restarts; ++i) {
            await node.stop();
            target = await node.start();
            const literal = JSON.stringify(embeddedAddress(target.ws));
            const told = await following.record.wait((line) =>
                (line.startsWith('webview.ExecuteScript ') && line.includes(literal)) || line === `webview.Navigate ${literal}`, { from });
            if (!told) throw new Error(`${program}: restart ${i + 1} was not followed`);
            times.push(told.at - target.listening);
            from = told.index + 1;
            // The page's answer is taken before the next restart.
            await following.record.wait((line) => line.startsWith('check ok: the program keeps no reference to the web_message_args') ||
                line.startsWith('webview.Navigate '), { from: told.index, seconds: 2 });
            await sleep(pauseMs);
        }
        for (const line of following.record.lines().slice(first.index + 1)) {
            if (line.startsWith('webview.ExecuteScript ')) calls.ExecuteScript += 1;
            if (line.startsWith('webview.Navigate ')) calls.Navigate += 1;
        }
    } finally {
        await following.close();
        await node.stop();
    }
    return { times, calls };
}

async function main() {
    const s = scope({ title: 'bench-follow-windows' });
    try {
        const wine = await standinWine(s, programs[0], standin, 'wineprefix-bench-follow');
        for (const program of programs) {
            const { times, calls } = await run(s, wine, program);
            const sorted = [...times].sort((a, b) => a - b);
            console.log(`${program}`);
            console.log(`  restart to the page told (ms): median ${median(times).toFixed(0)}, min ${sorted[0].toFixed(0)}, max ${sorted[sorted.length - 1].toFixed(0)} over ${times.length} restarts`);
            console.log(`  calls after the first load: ExecuteScript ${calls.ExecuteScript}, Navigate ${calls.Navigate}`);
        }
    } finally {
        await s.close();
    }
}

main().catch((error) => { console.error(error.stack || error); process.exit(1); });
