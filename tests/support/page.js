// A look into the front-end's page through the page_probe library
// (page_probe.cpp here) preloaded into the program: the page's uncaught
// errors, and questions about where things are on screen and what they show
// (page_query.js's helpers: all, visible, find, where, texts). The
// tests use it only to find what to click and to read what the page shows;
// every action is a real key or click (input.js).
'use strict';
const fs = require('fs');
const path = require('path');
const { sleep, waitFor } = require('./processes');
const { xdotool, key, type } = require('./input');

const pageQuery = fs.readFileSync(path.join(__dirname, 'page_query.js'), 'utf8');
const errorScript = path.join(__dirname, 'page_error_report.js');

// The errors Chromium shows too, with the same files (each matched against a
// reported error's JSON text):
// - the Sources navigator asks for a workspace action that the node front-end
//   never registers (an unhandled rejection each time the panel is built).
const expectedErrors = [
    /Cannot find registered action with ID 'sources.add-folder-to-workspace'/,
];

// The probe for windows of the session `s`: `env` goes to openWindow.
function pageProbe(s, tools) {
    const folder = fs.mkdtempSync(path.join(s.work, 'page-'));
    const errorsFile = path.join(folder, 'page_errors.log');
    const query = path.join(folder, 'query');
    const probe = {
        env: {
            LD_PRELOAD: tools.pageProbe,
            TARNIX_TEST_PAGE_ERRORS: errorsFile,
            TARNIX_TEST_PAGE_ERROR_SCRIPT: errorScript,
            TARNIX_TEST_PAGE_QUERY: query,
        },
        // The expression's value in the page as JSON text, or undefined when
        // the page gave no answer within 10 s.
        async ask(expression) {
            fs.writeFileSync(`${query}.part`, `(() => {\n${pageQuery}\nreturn JSON.stringify(${expression}); })()`);
            fs.rmSync(`${query}.answer`, { force: true });
            fs.renameSync(`${query}.part`, query);
            if (!await waitFor(10, () => fs.existsSync(`${query}.answer`))) return undefined;
            return fs.readFileSync(`${query}.answer`, 'utf8');
        },
        // Whether the expression is true in the page.
        shows: async (expression) => (await probe.ask(expression)) === 'true',
        // Clicks (button 1, or 3 for the context menu) the point {x, y} the
        // expression gives, in the window; false when it gives none.
        async clickOn(win, expression, button = 1) {
            const point = await probe.ask(expression);
            if (!point || !point.startsWith('{"x":')) return false;
            const { x, y } = JSON.parse(point);
            return xdotool('mousemove', '--window', win.id, String(x), String(y), 'click', String(button)).status === 0;
        },
        // Every error reported so far (JSON texts), and those not expected.
        allErrors: () => (fs.existsSync(errorsFile) ? fs.readFileSync(errorsFile, 'utf8').split('\n').filter(Boolean) : []),
        errors: () => probe.allErrors().filter((e) => !expectedErrors.some((r) => r.test(e))),
    };
    return probe;
}

// Opens `place` (a file, with :line) in the Sources editor as a user does:
// Ctrl+P, its name typed into the quick-open box, Return once the list offers
// it. Resolves with whether `shown` (a condition on the page) then holds
// within 60 s: on a fresh profile the first file opened builds the Sources
// panel (40 s on two busy cores).
async function quickOpen(page, place, shown) {
    key('ctrl+p');
    await sleep(1000);  // the quick-open box takes the keys once it shows
    type(place);
    await waitFor(15, () => page.shows(`Boolean(find('*', ${JSON.stringify(place)}))`));
    key('Return');
    return waitFor(60, shown);
}

module.exports = { pageProbe, pageQuery, errorScript, expectedErrors, quickOpen };
