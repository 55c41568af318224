// Injected into every frame of the front-end by the window tests, before the
// page's own scripts: each uncaught error and unhandled promise rejection, in
// the page or in one of its workers, is sent as one JSON text
// {"kind", "message", "where", "stack"} to the test's collector: WebKit's
// script message handler "tarnixPageErrors", or Chromium's binding of the
// same name.
(() => {
    const post = (entry) => {
        const text = JSON.stringify({ ...entry, page: location.href.split('?')[0] });
        if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarnixPageErrors)
            window.webkit.messageHandlers.tarnixPageErrors.postMessage(text);
        else if (typeof window.tarnixPageErrors === 'function') window.tarnixPageErrors(text);
    };
    const stack = (value) => (value && typeof value.stack === 'string' ? value.stack.split('\n').slice(0, 6).join('\n') : '');
    const onError = (kind) => (event) => {
        if (!(event instanceof ErrorEvent)) return;  // a resource that failed to load, not a script error
        post({ kind, message: String(event.message), where: `${event.filename}:${event.lineno}:${event.colno}`, stack: stack(event.error) });
    };
    window.addEventListener('error', onError('error'));
    window.addEventListener('unhandledrejection', (event) => {
        const reason = event.reason;
        post({ kind: 'rejection', message: reason instanceof Error ? `${reason.name}: ${reason.message}` : String(reason), where: '', stack: stack(reason) });
    });
    // A worker's uncaught error reaches the page as an error event on its Worker.
    const PageWorker = window.Worker;
    if (PageWorker) {
        window.Worker = function Worker(...args) {
            const worker = new PageWorker(...args);
            worker.addEventListener('error', onError('worker error'));
            return worker;
        };
        window.Worker.prototype = PageWorker.prototype;
    }
})();
