// A spy between the front-end and a real V8 inspector, for the window tests:
//   node inspector_spy.js <inspector host:port> <log file> [mode file]
// Prints its own port once it listens. GET /json answers with the inspector's
// own target list, its WebSocket addresses pointing here (502 while the
// inspector is away); a WebSocket upgrade
// is passed on to the inspector and both directions byte for byte, and every
// text message is logged as one JSON line: {"to":"inspector"|"front-end","message":...,
// "target":<the WebSocket's path>}.
// The end of either side is logged as {"closed":"inspector"|"front-end"} and
// ends the other. The mode file, read at each HTTP request, plays a broken
// inspector: "garbage" answers 200 with a body that is no JSON, "silent"
// accepts and never answers; each such request is logged as {"http":<mode>}. Each line also says when ("at": milliseconds since the
// epoch, fractional), so a benchmark can time the front-end's first requests.
// With SPY_ONLY=requests in its environment, only the front-end's messages
// are logged: a benchmark that floods the front-end keeps the spy from
// parsing and logging every event.
'use strict';
const fs = require('fs');
const http = require('http');
const net = require('net');

const [inspector, logFile, modeFile] = process.argv.slice(2);
const [inspectorHost, inspectorPort] = inspector.split(':');
const requestsOnly = process.env.SPY_ONLY === 'requests';
// at: epoch ms, for a reader; monotonic: ms on the machine's monotonic clock,
// which all processes share and no wall-clock step moves (a process's
// timeOrigin is taken from the wall clock at its start, so two processes
// started either side of a step disagree): what benches compare across processes.
const log = (entry) => fs.appendFileSync(logFile, JSON.stringify({
    ...entry, at: performance.timeOrigin + performance.now(), monotonic: Number(process.hrtime.bigint()) / 1e6,
}) + '\n');

// Reads WebSocket frames from one direction's bytes and logs each whole text message.
function frameReader(to, target) {
    let buffer = Buffer.alloc(0);
    let fragments = [];
    return (chunk) => {
        buffer = Buffer.concat([buffer, chunk]);
        for (;;) {
            if (buffer.length < 2) return;
            const fin = (buffer[0] & 0x80) !== 0;
            const opcode = buffer[0] & 0x0f;
            const masked = (buffer[1] & 0x80) !== 0;
            let length = buffer[1] & 0x7f;
            let offset = 2;
            if (length === 126) {
                if (buffer.length < 4) return;
                length = buffer.readUInt16BE(2);
                offset = 4;
            } else if (length === 127) {
                if (buffer.length < 10) return;
                length = Number(buffer.readBigUInt64BE(2));
                offset = 10;
            }
            const maskOffset = offset;
            if (masked) offset += 4;
            if (buffer.length < offset + length) return;
            const payload = Buffer.from(buffer.subarray(offset, offset + length));
            if (masked) for (let i = 0; i < length; ++i) payload[i] ^= buffer[maskOffset + (i % 4)];
            buffer = buffer.subarray(offset + length);
            if (opcode === 0x1 || opcode === 0x0) {
                fragments.push(payload);
                if (fin) {
                    const text = Buffer.concat(fragments).toString('utf8');
                    fragments = [];
                    let message;
                    try { message = JSON.parse(text); } catch { message = text; }
                    log({ to, message, target });
                }
            }
        }
    };
}

// The bytes after a header block ("\r\n\r\n") go to `onBody`; the header block passes unread.
function afterHeader(onBody) {
    let header = Buffer.alloc(0);
    let inBody = false;
    return (chunk) => {
        if (inBody) return onBody(chunk);
        header = Buffer.concat([header, chunk]);
        const end = header.indexOf('\r\n\r\n');
        if (end < 0) return;
        inBody = true;
        const rest = header.subarray(end + 4);
        if (rest.length) onBody(rest);
    };
}

const mode = () => { try { return fs.readFileSync(modeFile, 'utf8').trim(); } catch { return ''; } };

const server = http.createServer((request, response) => {
    const playing = modeFile ? mode() : '';
    if (playing === 'garbage' || playing === 'silent') {
        log({ http: playing });
        if (playing === 'garbage') {
            response.writeHead(200, { 'Content-Type': 'application/json; charset=UTF-8', Connection: 'close' });
            response.end('<html>not a target list</html>');
        }
        return;
    }
    http.get({ host: inspectorHost, port: inspectorPort, path: request.url }, (reply) => {
        const chunks = [];
        reply.on('data', (chunk) => chunks.push(chunk));
        reply.on('end', () => {
            const own = `${inspectorHost}:${inspectorPort}`;
            const here = `127.0.0.1:${server.address().port}`;
            const body = Buffer.concat(chunks).toString('utf8').split(own).join(here);
            // Whole and closed after it, as the inspector replies: Chromium's
            // target discovery reads no chunked reply.
            response.writeHead(reply.statusCode, {
                'Content-Type': 'application/json; charset=UTF-8',
                'Content-Length': Buffer.byteLength(body),
                Connection: 'close',
            });
            response.end(body);
        });
    }).on('error', () => { response.writeHead(502); response.end(); });
});

server.on('upgrade', (request, frontEnd, head) => {
    const upstream = net.connect(Number(inspectorPort), inspectorHost, () => {
        let lines = `${request.method} ${request.url} HTTP/1.1\r\n`;
        for (let i = 0; i < request.rawHeaders.length; i += 2) lines += `${request.rawHeaders[i]}: ${request.rawHeaders[i + 1]}\r\n`;
        upstream.write(lines + '\r\n');
        if (head.length) { upstream.write(head); toInspector(head); }
    });
    const toInspector = frameReader('inspector', request.url);
    const toFrontEnd = requestsOnly ? () => {} : afterHeader(frameReader('front-end', request.url));
    frontEnd.on('data', (chunk) => { upstream.write(chunk); toInspector(chunk); });
    upstream.on('data', (chunk) => { frontEnd.write(chunk); toFrontEnd(chunk); });
    const ended = (side, other) => () => { log({ closed: side }); other.destroy(); };
    frontEnd.on('close', ended('front-end', upstream));
    upstream.on('close', ended('inspector', frontEnd));
    frontEnd.on('error', () => {});
    upstream.on('error', () => {});
});

server.listen(0, '127.0.0.1', () => console.log(server.address().port));
