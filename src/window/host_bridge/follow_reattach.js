// Re-attaches the running front-end to another target in place. This is the
// body of an async function of the page, given `address`, the front-end's
// address for the new target. It answers true once the front-end re-attaches
// by itself, false when the address must be loaded instead; it never throws
// for a front-end it does not know.
//
// The front-end makes its root target's connection through a factory that
// reads the "ws" parameter from its copy of the query, taken when the page
// loaded, so that copy is set to the new target first. Then, as the front-end
// itself does:
// - older front-ends: the "reattachMainTarget" entry of InspectorFrontendAPI
//   drops the root target's connection and creates the root target again.
//   The old connection is closed here before, so its loss shows no notice.
// - current ones have no such entry: their page creates its root target
//   once, as done here again (js_app's own steps) once the old target has
//   gone with its connection. Their connection cannot be closed from outside,
//   so while the old target is still connected the address is loaded.
// The notice already shown for the old connection, while the inspector was
// away, is taken down.
const page = new URL(location.href);
const next = new URL(address);
const ws = next.searchParams.get('ws');
const rest = (url) => {
    const query = new URLSearchParams(url.search);
    query.delete('ws');
    return `${url.protocol}//${url.host}${url.pathname}?${query}`;
};
if (!ws || rest(page) !== rest(next) || document.readyState !== 'complete') return false;
const load = (path) => import(new URL(path, page).href);
let root, host, sdk, ui;
try {
    [root, host, sdk, ui] = await Promise.all(['core/root/root.js', 'core/host/host.js', 'core/sdk/sdk.js',
        'ui/legacy/legacy.js'].map(load));
} catch {
    return false;
}
const query = root.Runtime?.Runtime;
const targets = sdk.TargetManager?.TargetManager;
if (typeof query?.setQueryParamForTesting !== 'function' || typeof targets?.instance !== 'function') return false;
const api = globalThis.InspectorFrontendAPI;
const events = host.InspectorFrontendHost?.InspectorFrontendHostInstance?.events;
// Older front-ends: the listener exists once the first target was created.
const reattach = typeof api?.reattachMainTarget === 'function' && events?.hasEventListeners?.('reattachMainTarget');
let create = null;
if (!reattach) {
    // Current ones: the connection factory is set just before the first target is created.
    let transport;
    try {
        transport = (await load('core/protocol_client/protocol_client.js')).ConnectionTransport?.ConnectionTransport;
    } catch {
        return false;
    }
    const node = sdk.Target?.Type?.NODE;
    if (typeof transport?.getFactory !== 'function' || !transport.getFactory() || !node ||
        typeof targets.instance().createTarget !== 'function' || targets.instance().rootTarget()) {
        return false;
    }
    create = () => targets.instance().createTarget('main', 'Main', node, null).runtimeAgent().invoke_runIfWaitingForDebugger();
} else {
    const connection = targets.instance().rootTarget()?.router()?.connection();
    if (connection) await connection.disconnect();
}
const dialogs = ui.Dialog?.Dialog;
const dialog = typeof dialogs?.getInstance === 'function' ? dialogs.getInstance() : dialogs?.instance;
const shows_reason = (node) => Boolean(node.querySelector('.reason')) ||
    [...node.querySelectorAll('*')].some((element) => element.shadowRoot && shows_reason(element.shadowRoot));
if (dialog?.contentElement && shows_reason(dialog.contentElement)) dialog.hide();
query.setQueryParamForTesting('ws', ws);
try {
    history.replaceState(history.state, '', next.href);  // a reload then loads this target
} catch {
}
if (create) {
    create();
} else {
    api.reattachMainTarget();
}
return true;
