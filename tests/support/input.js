// Keys and clicks as a user gives them, through xdotool on the X server of
// the test; and X windows found by name (Chromium's, in the benchmarks).
'use strict';
const { spawnSync } = require('child_process');
const { sleep, waitFor } = require('./processes');

const xdotool = (...args) => spawnSync('xdotool', args, { encoding: 'utf8' });

// key('ctrl+p'), key('ctrl+a', 'BackSpace'): to the window with the focus.
const key = (...keys) => xdotool('key', ...keys).status === 0;
// Types the text one key at a time, `delay` ms apart.
const type = (text, delay = 30) => xdotool('type', '--delay', String(delay), text).status === 0;
// A click (button 1, or 3 for a context menu) at x, y in the X window `id`.
const clickAt = (id, x, y, button = 1) => xdotool('mousemove', '--window', id, String(x), String(y), 'click', String(button)).status === 0;

// Presses `k`, and once more only if the first press was not taken: true
// when `taken` holds within 8 s of a press.
async function keyUntil(k, taken) {
    for (let i = 0; i < 2; i++) {
        key(k);
        if (await waitFor(8, taken)) return true;
    }
    return false;
}

// The first visible X window whose name matches `name` (a regular
// expression, xdotool's), polled for `tenths` tenths of a second.
async function waitForWindow(name, tenths) {
    for (let i = 0; i < tenths; i++) {
        const found = xdotool('search', '--onlyvisible', '--name', name).stdout.trim().split('\n')[0];
        if (found) return found;
        await sleep(100);
    }
    throw new Error(`no window named ${name}`);
}

module.exports = { xdotool, key, type, clickAt, keyUntil, waitForWindow };
