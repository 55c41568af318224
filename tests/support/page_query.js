// Helpers for the questions the window tests ask the page (page_probe.cpp,
// or Chromium's Runtime.evaluate): where an element of the front-end is, in
// the window's pixels, and what it shows. The front-end builds most of its UI
// in open shadow trees, so the searches go through them.
const all = (selector, root = document) => {
    const found = [...root.querySelectorAll(selector)];
    for (const element of root.querySelectorAll('*')) if (element.shadowRoot) found.push(...all(selector, element.shadowRoot));
    return found;
};
const visible = (element) => {
    const r = element.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && r.bottom > 0 && r.right > 0 && r.top < innerHeight && r.left < innerWidth;
};
const center = (element) => {
    if (!element) return null;
    const r = element.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
};
// The first visible element matching `selector` whose text is `text` (trimmed), or with no text given any.
const find = (selector, text) => all(selector).find((e) => visible(e) && (text === undefined || e.textContent.trim() === text));
const where = (selector, text) => center(find(selector, text));
const texts = (selector) => all(selector).filter(visible).map((e) => e.textContent.trim());
