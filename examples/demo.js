// A small script to inspect: a counter that ticks once a second, so that the
// debugger has something to pause in and a few values to look at.
let ticks = 0;
const started = new Date();

function tick() {
  ticks += 1;
  const uptime = Math.round((Date.now() - started.getTime()) / 1000);
  if (ticks % 10 === 0) console.log(`tick ${ticks}, up ${uptime} s`);
}

setInterval(tick, 1000);
console.log('demo running; attach the inspector');
