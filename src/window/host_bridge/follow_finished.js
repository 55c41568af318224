// With --follow: lets a debuggee whose script has ended go. When its script
// ends or crashes, node destroys the target's main context, stops taking new
// connections and holds the process until every debugger has disconnected;
// the front-end never disconnects by itself, so a restart loop around the
// debuggee would stall. Here the front-end's connection is closed as soon as
// the main context is destroyed, as if the peer had closed it: the front-end
// shows its disconnect notice, the process ends, and the next run is followed.
//
// Injected into the top frame at document start, before the front-end's
// scripts: each WebSocket the page opens is watched. The main context is the
// process's own (the default one of no frame, as node and other engines
// announce it; a browser page's contexts all name their frame). Only the
// start of each message is looked at, so a flood of large messages costs
// nothing here.
(() => {
    'use strict';
    if (window.top !== window || '__tarnixFinishedTargets' in globalThis) return;
    Object.defineProperty(globalThis, '__tarnixFinishedTargets', {value: true});
    const Native = globalThis.WebSocket;
    if (typeof Native !== 'function') return;
    const created = '{"method":"Runtime.executionContextCreated",';
    const destroyed = '{"method":"Runtime.executionContextDestroyed",';
    const params = (text) => {
        try {
            return JSON.parse(text)?.params ?? null;
        } catch {
            return null;
        }
    };
    const watch = (socket) => {
        let main = null;  // the main context's id, once announced
        socket.addEventListener('message', (event) => {
            const text = event.data;
            if (typeof text !== 'string') return;
            if (text.startsWith(created)) {
                const context = params(text)?.context;
                const aux = context?.auxData;
                if (main === null && aux?.isDefault === true && !aux.frameId && Number.isInteger(context.id)) {
                    main = context.id;
                }
            } else if (main !== null && text.startsWith(destroyed) && params(text)?.executionContextId === main) {
                socket.close();
            }
        });
    };
    globalThis.WebSocket = new Proxy(Native, {
        construct(target, args, newTarget) {
            const socket = Reflect.construct(target, args, newTarget);
            watch(socket);
            return socket;
        },
    });
})();
