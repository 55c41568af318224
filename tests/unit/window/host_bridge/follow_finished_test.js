// The page script that lets a finished target go under --follow
// (src/window/host_bridge/follow_finished.js) in a page of its own
// (node's vm), against a WebSocket class that behaves as the page's own: for
// each row, the messages an inspector sends (as node 20 writes them) and
// whether the page's connection is closed.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { session } = require('../../../support');

const script = fs.readFileSync(path.join(__dirname, '..', '..', '..', '..', 'src', 'window', 'host_bridge', 'follow_finished.js'), 'utf8');

function page({ frame = false } = {}) {
    const sockets = [];
    class PageWebSocket {
        constructor(url) {
            this.url = url;
            this.listeners = [];
            this.closed = 0;
            sockets.push(this);
        }
        addEventListener(type, fn) { this.listeners.push({ type, fn }); }
        close() { this.closed++; }
        fire(data) { for (const l of this.listeners.filter((l) => l.type === 'message')) l.fn.call(this, { type: 'message', data }); }
    }
    const context = vm.createContext({ WebSocket: PageWebSocket });
    vm.runInContext('globalThis.window = globalThis;', context);
    context.top = frame ? {} : context;
    vm.runInContext(script, context);
    vm.runInContext(script, context);  // a second injection changes nothing
    return { context, sockets, PageWebSocket };
}

const created = (id, aux) => `{"method":"Runtime.executionContextCreated","params":{"context":{"id":${id},"origin":"","name":"node[7]","uniqueId":"1.${id}","auxData":${JSON.stringify(aux)}}}}`;
const destroyed = (id) => `{"method":"Runtime.executionContextDestroyed","params":{"executionContextId":${id},"executionContextUniqueId":"1.${id}"}}`;
const node = { isDefault: true };

const rows = [
    ['node\'s script ends: its main context destroyed', [created(1, node), destroyed(1)], 1],
    ['another context destroyed (a vm context)', [created(1, node), created(2, { isDefault: false }), destroyed(2)], 0],
    ['a browser page\'s frame context destroyed', [created(1, { isDefault: true, type: 'default', frameId: 'F1' }), destroyed(1)], 0],
    ['destroyed with no context announced', [destroyed(1)], 0],
    ['the main context still there', [created(1, node), '{"method":"Runtime.consoleAPICalled","params":{"type":"log","args":[],"executionContextId":1}}'], 0],
    ['a reply naming the method', [created(1, node), '{"id":5,"result":{"result":{"type":"string","value":"{\\"method\\":\\"Runtime.executionContextDestroyed\\""}}}'], 0],
    ['garbage after the method', [created(1, node), '{"method":"Runtime.executionContextDestroyed",nope'], 0],
    ['binary and non-text data', [created(1, node), new ArrayBuffer(4), null], 0],
];

session('a finished target let go', async (s) => {
    for (const [what, messages, closes] of rows) {
        await s.case(what, async () => {
            const p = page();
            const socket = vm.runInContext("new WebSocket('ws://127.0.0.1:9229/x')", p.context);
            for (const m of messages) socket.fire(m);
            s.expect(socket.closed, closes, 'closes');
        });
    }

    await s.case('each socket on its own; the class still the page\'s', async () => {
        const p = page();
        const [a, b] = ['a', 'b'].map((id) => vm.runInContext(`new WebSocket('ws://127.0.0.1:9229/${id}')`, p.context));
        a.fire(created(1, node));
        b.fire(destroyed(1));
        s.expect(a.closed + b.closed, 0, 'closes after another socket\'s end');
        a.fire(destroyed(1));
        s.expect([a.closed, b.closed].join(), '1,0', 'closes');
        s.check(a instanceof p.context.WebSocket && a instanceof p.PageWebSocket, 'the socket is not the page\'s own');
        s.expect(a.listeners.length, 1, 'listeners added by the script (one injection counts)');
    });

    await s.case('a frame gets nothing', async () => {
        const p = page({ frame: true });
        s.check(p.context.WebSocket === p.PageWebSocket, 'the frame\'s WebSocket was replaced');
    });
});
