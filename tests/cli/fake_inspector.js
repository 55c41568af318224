// A fake inspector for the command-line tests: answers every connection with
// the bytes given (base64 in argv[2], or "@<file>": the file's bytes as they
// are when the request arrives), followed by argv[3] bytes of "x" when given
// (more than a command line can hold), and closes. Several replies, their
// base64 texts joined by commas, answer the connections in turn, the last one
// every connection after. Prints its port when ready.
const fs = require('fs');
const net = require('net');
const source = process.argv[2] || '';
const padding = Buffer.alloc(Number(process.argv[3] || 0), 'x');
const replies = source.startsWith('@') ? [] : source.split(',').map((text) => Buffer.from(text, 'base64'));
let answered = 0;
const reply = () => Buffer.concat([
    source.startsWith('@') ? fs.readFileSync(source.slice(1)) : replies[Math.min(answered++, replies.length - 1)],
    padding]);
const server = net.createServer((socket) => {
  socket.once('data', () => socket.end(reply()));
  socket.on('error', () => {});
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
