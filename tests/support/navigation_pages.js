// Pages for the navigation test: `node navigation_pages.js <log file>` serves
// them on 127.0.0.1, prints its port, and logs each request's path, one a line.
//   /start.html   tries to take the window to another origin (localhost instead
//                 of 127.0.0.1, the same server), then, a while later, goes on
//                 to /second.html of its own origin
//   /second.html  reloads itself once, then asks for /reloaded
'use strict';
const fs = require('fs');
const http = require('http');
const [logFile] = process.argv.slice(2);
const pages = {
    '/start.html': (port) => `<title>start</title><script>
        location.href = 'http://localhost:${port}/away.html';
        setTimeout(() => { location.href = '/second.html'; }, 1500);
    </script>`,
    '/second.html': () => `<title>second</title><script>
        if (!sessionStorage.getItem('reloaded')) { sessionStorage.setItem('reloaded', '1'); location.reload(); }
        else fetch('/reloaded');
    </script>`,
};
const server = http.createServer((request, response) => {
    const path = request.url.split('?')[0];
    fs.appendFileSync(logFile, path + '\n');
    const page = pages[path];
    response.writeHead(page ? 200 : 404, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' });
    response.end(page ? page(server.address().port) : '');
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
