// WebKit has no ShadowRoot.getSelection() (a Chromium extension). The
// front-end asks a shadow root for the selection before it expands or collapses
// a tree item (an object in the Console, a scope in Sources), and the
// TypeError ended the click there: nothing expanded. The document's selection
// is the nearest answer WebKit has.
(() => {
    if (typeof ShadowRoot === 'undefined' || ShadowRoot.prototype.getSelection) return;
    ShadowRoot.prototype.getSelection = function () {
        return this.ownerDocument.getSelection();
    };
})();
