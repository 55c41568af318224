// The page zoom of a window whose runtime zoom our declarations cannot set
// (the WebView2 window), run in the front-end's page before its own scripts.
// The factor is the root element's CSS zoom, and the page's coordinates are
// given in the root's CSS pixels, as a browser's page zoom gives them: under
// a root zoom Chromium reports rectangles, mouse positions and hit tests in
// the viewport's pixels, while the front-end places its menus and popovers
// in CSS pixels from them, so that a menu opened at x would show at x times
// the factor. Each new factor also raises the resize a page zoom brings, on
// which the front-end lays itself out again and reads its host's zoomFactor().
// The host bridge hands the factor in: __tarnixPageZoom.set(factor).
(() => {
    'use strict';
    if (window.top !== window || '__tarnixPageZoom' in globalThis) return;
    let factor = 1;

    const apply = () => {
        const root = document.documentElement;
        if (!root) return false;
        if (factor === 1) root.style.removeProperty('zoom');
        else root.style.setProperty('zoom', String(factor));
        return true;
    };
    // At document start there is no root element yet.
    const waiting = new MutationObserver(() => {
        if (apply()) waiting.disconnect();
    });
    waiting.observe(document, {childList: true});

    // Viewport pixels to the root's CSS pixels.
    const rect = (r) => factor === 1 ? r : new DOMRect(r.x / factor, r.y / factor, r.width / factor, r.height / factor);
    const rects = (list) => {
        if (factor === 1) return list;
        const scaled = Array.from(list, rect);
        scaled.item = (index) => scaled[index] ?? null;
        return scaled;
    };
    for (const proto of [Element.prototype, Range.prototype]) {
        const bounding = proto.getBoundingClientRect;
        const client = proto.getClientRects;
        proto.getBoundingClientRect = function getBoundingClientRect() {
            return rect(bounding.call(this));
        };
        proto.getClientRects = function getClientRects() {
            return rects(client.call(this));
        };
    }
    const scale_getter = (target, name, scale) => {
        const own = Object.getOwnPropertyDescriptor(target, name);
        if (!own?.get) return;
        Object.defineProperty(target, name, {...own, get() {
            return scale(own.get.call(this));
        }});
    };
    for (const name of ['clientX', 'clientY', 'x', 'y', 'pageX', 'pageY', 'offsetX', 'offsetY', 'movementX', 'movementY']) {
        scale_getter(MouseEvent.prototype, name, (value) => value / factor);
    }
    for (const name of ['innerWidth', 'innerHeight']) scale_getter(window, name, (value) => value / factor);
    // Canvases size their pixels by it: they stay sharp.
    scale_getter(window, 'devicePixelRatio', (value) => value * factor);
    for (const proto of [Document.prototype, ShadowRoot.prototype]) {
        for (const name of ['elementFromPoint', 'elementsFromPoint', 'caretRangeFromPoint', 'caretPositionFromPoint']) {
            const find = proto[name];
            if (typeof find !== 'function') continue;
            proto[name] = {[name](x, y, ...rest) {
                return find.call(this, x * factor, y * factor, ...rest);
            }}[name];
        }
    }

    Object.defineProperty(globalThis, '__tarnixPageZoom', {
        value: Object.freeze({
            set(next) {
                if (typeof next !== 'number' || !Number.isFinite(next) || next <= 0 || next === factor) return;
                factor = next;
                if (apply()) window.dispatchEvent(new Event('resize'));
            },
        }),
    });
})();
