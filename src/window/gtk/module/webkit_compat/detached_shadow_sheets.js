// WebKit takes a shadow root's new adoptedStyleSheets, while the root is out
// of the document, only from a zero-delay timer. If the document's style is
// worked out before that (any layout read), WebKit forgets that the root still
// has to be brought up to date, and when the root is then inserted its tree is
// styled with none of the root's sheets, <style> elements included, until the
// timer runs. The front-end builds its popovers so: their sheets are adopted,
// the editor is measured, and the popover is inserted and measured at once,
// for its size. The hover popover of a value while paused came out 16 by 14
// pixels (its content 2 by 0), cutting the value off.
// Reading the root's list of style sheets makes WebKit take them at once.
(() => {
    const property = Object.getOwnPropertyDescriptor(ShadowRoot.prototype, 'adoptedStyleSheets');
    if (!property?.set || !property.configurable) return;
    const adopt = property.set;
    Object.defineProperty(ShadowRoot.prototype, 'adoptedStyleSheets', {
        ...property,
        set(sheets) {
            adopt.call(this, sheets);
            if (!this.isConnected) void this.styleSheets.length;
        },
    });
})();
