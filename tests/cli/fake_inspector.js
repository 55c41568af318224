// A fake inspector for the command-line tests: answers every connection with
// the bytes given (base64 in argv[2]), followed by argv[3] bytes of "x" when
// given (more than a command line can hold), and closes. Prints its port when ready.
const net = require('net');
const reply = Buffer.concat([Buffer.from(process.argv[2] || '', 'base64'),
                            Buffer.alloc(Number(process.argv[3] || 0), 'x')]);
const server = net.createServer((socket) => {
  socket.once('data', () => socket.end(reply));
  socket.on('error', () => {});
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
