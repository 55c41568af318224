// Every driver under tests/ (a *_test.js file) is a test CTest runs: a
// registration dropped while its CMakeLists.txt is edited would otherwise go
// unnoticed, the driver passing for ever by never running. Each build checks
// its own part: a driver this build does not register must be one that only
// the other build runs.
//   node drivers_registered_test.js <ctest> <build folder> linux|windows
'use strict';
const fs = require('fs');
const path = require('path');
const { session, run } = require('./support');

const [ctest, build, platform] = process.argv.slice(2);
const tests = __dirname;

// Drivers only one build runs, by path under tests/ (a folder ends in '/').
// Any other driver runs in both.
const onlyOn = {
    linux: ['e2e/', 'unit/', 'packaging/notices_test.js', 'packaging/lintian_test.js'],
    windows: ['windows/', 'packaging/zip_test.js'],
};
const other = { linux: 'windows', windows: 'linux' }[platform];
const within = (driver, places) => places.some((place) => (place.endsWith('/') ? driver.startsWith(place) : driver === place));

function drivers(folder) {
    return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
        const full = path.join(folder, entry.name);
        if (entry.isDirectory()) return entry.name === 'node_modules' ? [] : drivers(full);
        return entry.name.endsWith('_test.js') ? [path.relative(tests, full)] : [];
    });
}

session(`every driver registered with CTest (${platform})`, async (s) => {
    if (!other) throw new Error(`usage: drivers_registered_test.js <ctest> <build folder> linux|windows (got ${platform})`);
    const listed = await run(ctest, ['--show-only=json-v1', '--test-dir', build]);
    if (listed.status !== 0) throw new Error(`ctest --show-only: ${listed.err}`);
    // name of each test by the drivers its command names.
    const registered = new Map();
    for (const t of JSON.parse(listed.out).tests) {
        for (const arg of t.command || []) {
            const relative = path.relative(tests, path.resolve(arg));
            if (arg.endsWith('_test.js') && !relative.startsWith('..')) registered.set(relative, [...(registered.get(relative) || []), t.name]);
        }
    }

    await s.case('each driver is registered where it runs', async () => {
        const all = drivers(tests);
        s.check(all.includes('drivers_registered_test.js'), `the drivers were not found under ${tests}`);
        for (const driver of all) {
            if (registered.has(driver)) {
                s.check(!within(driver, onlyOn[other]), `${driver} is registered here (${registered.get(driver).join(', ')}) but listed as run by the ${other} build only`);
            } else {
                s.check(within(driver, onlyOn[other]), `${driver} is registered with no test of this ${platform} build: add its tarnix_add_*_test line, or list it in onlyOn.${other} if only that build runs it`);
            }
        }
    });

    await s.case('each registration names a driver that exists', async () => {
        for (const [driver, names] of registered) s.check(fs.existsSync(path.join(tests, driver)), `${names.join(', ')}: no file tests/${driver}`);
    });
});
