// Worker threads in the front-end, as Chromium's dedicated Node window has
// them: runs in the front-end's page (top frame, at document start). The page
// the window loads (js_app.html) makes one root target of the inspector's
// WebSocket and never asks it for workers; engines that have them (node 24
// and later with --experimental-worker-inspection, Deno) offer them through
// the Target domain on that same WebSocket. Here, for each root target of the
// kind a script engine gets, the page asks as Chromium's Node window does
// (Target.setDiscoverTargets, Target.setAutoAttach) and each worker the engine
// attaches becomes a target of its own under the root, on the session the
// engine named: listed under Threads, with its own scripts, breakpoints,
// pauses and scopes. An engine without the Target domain refuses both calls,
// and nothing else changes. A front-end that attaches child targets itself is
// left to do so.
(() => {
    'use strict';
    if (window.top !== window || '__tarnixWorkerThreads' in globalThis) return;
    Object.defineProperty(globalThis, '__tarnixWorkerThreads', { value: true });

    const watch = async () => {
        // The front-end's own module (the same instance its pages use), once its scripts have run.
        let sdk;
        try {
            sdk = await import(new URL('core/sdk/sdk.js', location.href).href);
        } catch {
            return;  // not a front-end page
        }
        const types = sdk.Target?.Type;
        const manager = sdk.TargetManager?.TargetManager?.instance?.();
        const root_type = types?.NODE ?? types?.Node;
        if (!manager || typeof manager.observeTargets !== 'function' || !root_type) return;
        // Current front-ends have a type for a Node worker; older ones debug it as a Node target.
        const worker_type = types.NODE_WORKER ?? root_type;
        const own_manager = sdk.ChildTargetManager?.ChildTargetManager;
        const children = new Map();  // root target -> (session id -> worker target)

        const watch_root = (root) => {
            if (own_manager && root.models?.().has?.(own_manager)) return;
            const router = root.router?.();
            if (typeof router?.sendMessage !== 'function' || typeof root.registerTargetDispatcher !== 'function') return;
            const workers = new Map();
            children.set(root, workers);
            // A refusal (an engine without the Target domain) is an answer like any other.
            const send = (method, params) => router.sendMessage(root.sessionId, 'Target', method, params, () => {});
            root.registerTargetDispatcher({
                attachedToTarget({ sessionId, targetInfo, waitingForDebugger }) {
                    if (targetInfo?.type !== 'node_worker' || workers.has(sessionId) || !children.has(root)) return;
                    if ([...workers.values()].some((worker) => worker.id() === targetInfo.targetId)) return;
                    const name = targetInfo.title || targetInfo.url.split('/').pop() || `worker ${targetInfo.targetId}`;
                    const worker = manager.createTarget(targetInfo.targetId, name, worker_type, root, sessionId,
                                                        undefined, undefined, targetInfo);
                    workers.set(sessionId, worker);
                    if (waitingForDebugger) worker.runtimeAgent().invoke_runIfWaitingForDebugger();
                },
                detachedFromTarget({ sessionId }) {
                    workers.get(sessionId)?.dispose('target terminated');
                    workers.delete(sessionId);
                },
                targetCreated() {},
                targetDestroyed() {},
                targetInfoChanged() {},
                targetCrashed() {},
                receivedMessageFromTarget() {},
            });
            // Node announces its workers unasked, Deno once asked to discover;
            // both attach them, the ones running and those to come, once asked to.
            send('Target.setDiscoverTargets', { discover: true });
            send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: false, flatten: true });
        };

        manager.observeTargets({
            targetAdded(target) {
                if (!target.parentTarget?.() && target.type?.() === root_type) watch_root(target);
            },
            // A root target that goes (the inspector away, --follow's next
            // target) takes its workers along.
            targetRemoved(target) {
                const workers = children.get(target);
                if (!workers) return;
                children.delete(target);
                for (const worker of workers.values()) worker.dispose('target terminated');
            },
        });
    };

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', watch, { once: true });
    } else {
        watch();
    }
})();
