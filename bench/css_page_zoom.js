// The Windows window's page zoom (src/window/host_bridge/css_page_zoom.js)
// tried in Chromium, the engine WebView2 runs, with the front-end files the
// program embeds (assets/, served over loopback) attached to a real
// `node --inspect`: for each factor, the front-end zoomed by the root's CSS
// zoom alone and by css_page_zoom.js (the root's zoom with the page's
// coordinates in CSS pixels). Printed per row: where a soft context menu
// opens for a right click at (400, 300), whether clicks at the middle of each
// panel tab select that tab, and where a click into the Console's prompt
// puts the caret (text typed there lands between "object" and "With").
// Chromium runs headless on a pipe; clicks go through its Input domain, at
// window pixels.
//   node bench/css_page_zoom.js [assets folder] [factor...]       (default: assets/ 1 1.25 1.5)
'use strict';
const fs = require('fs');
const path = require('path');
const peers = require('./peers');

const repo = path.resolve(__dirname, '..');
const assets = path.resolve(process.argv[2] || path.join(repo, 'assets'));
const factors = process.argv.slice(3).map(Number);
const zoomScript = fs.readFileSync(path.join(repo, 'src', 'window', 'host_bridge', 'css_page_zoom.js'), 'utf8');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Elements matched through every shadow root; their rectangles in window
// pixels (the page's own figures times the factor where the page gives CSS pixels).
const deep = `(selector) => { const found = []; const walk = (root) => { for (const e of root.querySelectorAll('*')) { if (e.matches(selector)) found.push(e); if (e.shadowRoot) walk(e.shadowRoot); } }; walk(document); return found; }`;

async function row(server, inspector, factor, mode) {
    // What the page's rectangles are in: window pixels under the root zoom alone, CSS pixels under the script.
    const scale = mode === 'css_page_zoom.js' ? factor : 1;
    const source = mode === 'css_page_zoom.js' ? `${zoomScript}\n__tarnixPageZoom.set(${factor});`
        : `new MutationObserver((m, o) => { if (document.documentElement) { document.documentElement.style.zoom = ${factor}; o.disconnect(); } }).observe(document, {childList: true});`;
    const ws = (await (await fetch(`http://${inspector.addr}/json`)).json())[0].webSocketDebuggerUrl.replace(/^ws:\/\//, '');
    const page = await peers.openChromiumPipe(`http://127.0.0.1:${server.address().port}/js_app.html?ws=${ws}&experiments=true&v8only=true`,
        { headless: true, setUp: (send) => send('Page.addScriptToEvaluateOnNewDocument', { source }) });
    try {
        const evaluate = async (expression) => {
            const r = await page.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
            if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
            return r.result.value;
        };
        const rects = async (selector) => JSON.parse(await evaluate(`JSON.stringify((${deep})(${JSON.stringify(selector)}).map((e) => { const b = e.getBoundingClientRect(); return { text: e.textContent.trim(), x: b.left * ${scale}, y: b.top * ${scale}, width: b.width * ${scale}, height: b.height * ${scale} }; }))`));
        let tabs = [];
        for (let i = 0; i < 100 && tabs.length < 4; i++) {
            await sleep(200);
            tabs = (await rects('.tabbed-pane-header-tab')).filter((t) => t.width > 0);
        }
        await sleep(1500);
        const click = async (x, y, button = 'left') => {
            for (const type of ['mousePressed', 'mouseReleased']) await page.send('Input.dispatchMouseEvent', { type, x, y, button, clickCount: 1 });
            await sleep(300);
        };
        const key = async (k, text) => {
            await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: k, ...(text ? { text } : {}) });
            await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: k });
        };

        await click(400, 300, 'right');
        const [menu] = await rects('.soft-context-menu');
        await key('Escape');
        await sleep(300);

        const hits = [];
        for (const tab of tabs.slice(0, 4)) {
            await click(tab.x + tab.width / 2, tab.y + tab.height / 2);
            const selected = JSON.parse(await evaluate(`JSON.stringify((${deep})('.tabbed-pane-header-tab.selected').map((e) => e.textContent.trim()))`));
            hits.push(selected.includes(tab.text) ? 1 : 0);
        }

        await click(tabs[0].x + tabs[0].width / 2, tabs[0].y + tabs[0].height / 2);
        const prompt = (await rects('.cm-content')).pop();
        await click(prompt.x + 30, prompt.y + prompt.height / 2);
        for (const c of 'objectWith') await key(c, c);
        await key('Escape');
        await sleep(500);
        // The window pixel between "object" and "With", from the text's own layout.
        const [x, y] = JSON.parse(await evaluate(`JSON.stringify((() => { const line = (${deep})('.cm-line').pop(); const text = document.createTreeWalker(line, NodeFilter.SHOW_TEXT).nextNode(); const range = document.createRange(); range.setStart(text, 6); range.setEnd(text, 6); const b = range.getBoundingClientRect(); return [b.left * ${scale}, (b.top + b.height / 2) * ${scale}]; })())`));
        await click(x, y);
        await key('X', 'X');
        await sleep(300);
        const typed = (await rects('.cm-line')).pop()?.text;

        const at = menu ? `(${Math.round(menu.x)}, ${Math.round(menu.y)})` : '(none)';
        const fits = menu && Math.abs(menu.x - 400) <= 2 && (Math.abs(menu.y - 300) <= 2 || Math.abs(menu.y + menu.height - 300) <= 2);
        const pass = fits && hits.every(Boolean) && typed === 'objectXWith';
        console.log(`${pass ? 'PASS' : 'FAIL'}  zoom ${factor.toFixed(2)}  ${mode.padEnd(17)}  menu for a click at (400, 300) opens at ${at.padEnd(12)}` +
            `  tabs hit ${hits.reduce((a, b) => a + b, 0)} of ${hits.length}  typed into the prompt: ${typed}`);
    } finally {
        page.close();
    }
}

async function main() {
    const server = await peers.serveFolder(assets);
    const inspector = await peers.startInspector();
    try {
        for (const factor of factors.length ? factors : [1, 1.25, 1.5]) {
            for (const mode of ['root zoom alone', 'css_page_zoom.js']) await row(server, inspector, factor, mode);
        }
    } finally {
        inspector.stop();
        server.close();
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
