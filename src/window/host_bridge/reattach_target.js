// Re-attaches the running front-end to another target in place. This is the
// body of an async function of the page, given `address`, the front-end's
// address for the new target. It answers true once the front-end re-attaches
// by itself, false when the address must be loaded instead; it never throws
// for a front-end it does not know.
//
// What it relies on is the front-end's own host interface: the
// "reattachMainTarget" entry of InspectorFrontendAPI, which drops the root
// target's connection and connects again through the connection factory. The
// factory reads the "ws" parameter from the front-end's copy of the query,
// taken when the page loaded, so that copy is set to the new target first.
// The old connection is closed here before, so its loss shows no notice; the
// notice already shown for it, while the inspector was away, is taken down.
const page = new URL(location.href);
const next = new URL(address);
const ws = next.searchParams.get('ws');
const rest = (url) => {
    const query = new URLSearchParams(url.search);
    query.delete('ws');
    return `${url.protocol}//${url.host}${url.pathname}?${query}`;
};
if (!ws || rest(page) !== rest(next) || document.readyState !== 'complete') return false;
const api = globalThis.InspectorFrontendAPI;
if (typeof api?.reattachMainTarget !== 'function') return false;
let root, host, sdk, ui;
try {
    [root, host, sdk, ui] = await Promise.all(['core/root/root.js', 'core/host/host.js', 'core/sdk/sdk.js',
        'ui/legacy/legacy.js'].map((path) => import(new URL(path, page).href)));
} catch {
    return false;
}
const query = root.Runtime?.Runtime;
const events = host.InspectorFrontendHost?.InspectorFrontendHostInstance?.events;
const targets = sdk.TargetManager?.TargetManager;
// The listener exists once the first target was created: before that, a load.
if (typeof query?.setQueryParamForTesting !== 'function' || typeof targets?.instance !== 'function' ||
    !events?.hasEventListeners?.('reattachMainTarget')) {
    return false;
}
const old = targets.instance().rootTarget();
const connection = old?.router()?.connection();
if (connection) await connection.disconnect();
const dialog = ui.Dialog?.Dialog?.instance;
const notice = dialog && [...dialog.contentElement.children].some(
    (element) => element.shadowRoot?.querySelector('.reason'));
if (notice) dialog.hide();
query.setQueryParamForTesting('ws', ws);
try {
    history.replaceState(history.state, '', next.href);  // a reload then loads this target
} catch {
}
api.reattachMainTarget();
return true;
