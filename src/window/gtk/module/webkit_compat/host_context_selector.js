// WebKit has no :host-context(): CSSStyleSheet.insertRule() throws a
// SyntaxError for a rule that uses it, and replaceSync()/replace() leave such
// rules out without a word. The front-end styles its shadow trees with it, and
// its editor (CodeMirror) inserts its theme rule by rule: the first throw ends
// the editor's set-up, leaving it without gutters, so no breakpoint can be set
// and a paused line is not shown.
// Each :host-context(X) is rewritten to a :host() that WebKit does match: the
// host or one of its ancestors is X, through up to four shadow trees around
// it. WebKit decides these when the style is first computed and does not
// redo it when only an ancestor's class changes later (a style difference; no
// behaviour depends on it). A rule that insertRule still refuses becomes an
// empty one, so that the rules after it keep the indices the caller counts.
(() => {
    if (CSS.supports('selector(:host-context(a))')) return;
    const marker = ':host-context(';
    const enclosing_trees = 4;

    // The host or an ancestor of it is X, in its own tree or, through the
    // hosts around it, in up to `levels` trees.
    const host_or_ancestor = (x, levels) =>
        levels === 1 ? `:is(${x}, ${x} *)` : `:is(${x}, ${x} *, :host(${host_or_ancestor(x, levels - 1)}) *)`;

    // The index just past the ")" that closes the "(" before `start`, or -1.
    const closing = (text, start) => {
        let depth = 1;
        for (let i = start; i < text.length; ++i) {
            const c = text[i];
            if (c === '\\') ++i;
            else if (c === '"' || c === "'") {
                const end = text.indexOf(c, i + 1);
                if (end < 0) return -1;
                i = end;
            } else if (c === '(') ++depth;
            else if (c === ')' && --depth === 0) return i + 1;
        }
        return -1;
    };

    const rewrite = (text) => {
        let at = text.indexOf(marker);
        if (at < 0) return text;
        let result = '';
        let done = 0;
        while (at >= 0) {
            const end = closing(text, at + marker.length);
            if (end < 0) break;
            const x = text.slice(at + marker.length, end - 1).trim();
            result += text.slice(done, at) + `:host(${host_or_ancestor(x, enclosing_trees)})`;
            done = end;
            at = text.indexOf(marker, end);
        }
        return result + text.slice(done);
    };

    const sheet = CSSStyleSheet.prototype;
    const insert_rule = sheet.insertRule;
    const placeholder = '@media not all {}';
    sheet.insertRule = function (rule, index = 0) {
        if (arguments.length === 0) return insert_rule.call(this);
        try {
            return insert_rule.call(this, rule, index);
        } catch (error) {
            if (!(error instanceof DOMException) || error.name !== 'SyntaxError') throw error;
            const rewritten = rewrite(String(rule));
            if (rewritten !== rule) {
                try {
                    return insert_rule.call(this, rewritten, index);
                } catch {}
            }
            return insert_rule.call(this, placeholder, index);
        }
    };
    const replace_sync = sheet.replaceSync;
    sheet.replaceSync = function (text) {
        return replace_sync.call(this, rewrite(String(text)));
    };
    const replace = sheet.replace;
    sheet.replace = function (text) {
        return replace.call(this, rewrite(String(text)));
    };
})();
