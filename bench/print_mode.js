// Print mode against a live `node --inspect`: median whole-process wall time
// of `tarnix_inspector --print-url ADDR` and of `curl -s http://ADDR/json`,
// interleaved in one run, and the peak resident set size of print mode.
//   node bench/print_mode.js <program> [runs]
'use strict';
const { spawnSync } = require('child_process');
const { scope, startNode } = require('../tests/support');

const program = process.argv[2];
const runs = Number(process.argv[3] || 50);

function timeRun(command, args) {
  const start = process.hrtime.bigint();
  const result = spawnSync(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (result.error) throw new Error(`${command}: ${result.error.message}`);
  if (result.status !== 0) throw new Error(`${command} exited ${result.status}: ${result.stderr}`);
  return ms;
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };

(async () => {
  const s = scope({ title: 'print mode bench', screenshots: '' });
  try {
    const { addr } = await startNode(s, ['-e', 'setInterval(() => {}, 1000)']);
    for (let i = 0; i < 5; i++) { timeRun(program, ['--print-url', addr]); timeRun('curl', ['-s', `http://${addr}/json`]); }
    const ours = [], curl = [], floor = [];
    for (let i = 0; i < runs; i++) {
      ours.push(timeRun(program, ['--print-url', addr]));
      curl.push(timeRun('curl', ['-s', `http://${addr}/json`]));
      floor.push(timeRun('/bin/true', []));
    }
    const a = median(ours), b = median(curl);
    console.log(`print mode, ${runs} runs each against ${addr}:`);
    console.log(`  tarnix_inspector --print-url  median ${a.toFixed(2)} ms  (min ${Math.min(...ours).toFixed(2)}, max ${Math.max(...ours).toFixed(2)})`);
    console.log(`  curl -s http://ADDR/json      median ${b.toFixed(2)} ms  (min ${Math.min(...curl).toFixed(2)}, max ${Math.max(...curl).toFixed(2)})`);
    console.log(`  ratio ${(a / b).toFixed(3)}  (target <= 0.3)`);
    const f = median(floor);
    console.log(`  /bin/true (this machine's cost of starting any process) median ${f.toFixed(2)} ms;`);
    console.log(`  above it: tarnix_inspector ${(a - f).toFixed(2)} ms, curl ${(b - f).toFixed(2)} ms`);
    const timed = spawnSync('/usr/bin/time', ['-v', program, '--print-url', addr], { encoding: 'utf8' });
    const rss = /Maximum resident set size \(kbytes\): (\d+)/.exec(timed.stderr);
    console.log(`  peak RSS of print mode: ${rss ? (Number(rss[1]) / 1024).toFixed(2) + ' MiB' : 'unknown (is /usr/bin/time installed?)'}  (target <= 4 MiB)`);
  } finally {
    await s.close();
  }
})().catch((error) => { console.error(`print mode bench: ${error.message}`); process.exitCode = 1; });
