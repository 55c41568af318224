// The Debian package as `./x package` makes it (tools/package linux), checked
// by lintian as Debian's archive would: no error and no warning. Pedantic,
// informational and experimental tags are shown, not counted.
//   node lintian_test.js <repository>
'use strict';
const path = require('path');
const { session, run } = require('../support');

const root = process.argv[2];

session('lintian', async (s) => {
    const made = await run(path.join(root, 'tools', 'package'), ['linux']);
    if (made.status !== 0) throw new Error(`tools/package linux: ${made.err}`);
    const deb = made.out.trim();
    await s.case('no error, no warning', async () => {
        console.log(`lintian on ${deb}`);
        // lintian says on standard error that it runs as root (as CI does); that is all.
        const r = await run('lintian', ['--pedantic', '--info', '--display-experimental', '--tag-display-limit', '0', deb]);
        if (r.out) console.log(r.out);
        s.check(r.status === 0 && !/^[EW]: /m.test(r.out), `lintian reports errors or warnings (status ${r.status})`);
    });
});
