// A fake inspector for the command-line tests: answers every connection with
// the bytes given (base64 in argv[2], or "@<file>": the file's bytes as they
// are when the request arrives), followed by argv[3] bytes of "x" when given
// (more than a command line can hold), and closes. Prints its port when ready.
const fs = require('fs');
const net = require('net');
const source = process.argv[2] || '';
const padding = Buffer.alloc(Number(process.argv[3] || 0), 'x');
const reply = () => Buffer.concat([source.startsWith('@') ? fs.readFileSync(source.slice(1)) : Buffer.from(source, 'base64'),
                                   padding]);
const server = net.createServer((socket) => {
  socket.once('data', () => socket.end(reply()));
  socket.on('error', () => {});
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
