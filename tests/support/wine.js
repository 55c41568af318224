// Wine for the Windows drivers: a prefix set up by tools/wine_env (the one
// place that knows how: the loader to call, a quiet, display-less prefix,
// booted once under a lock) with a persistent wineserver for the session's
// time, so each run starts in moments.
'use strict';
const path = require('path');
const { spawnSync } = require('child_process');
const { run } = require('./processes');

const wineEnvScript = path.join(__dirname, '..', '..', 'tools', 'wine_env');

// The Windows form of a Linux path, on Wine's drive Z:.
const windowsPath = (file) => `Z:${path.resolve(file).replace(/\//g, '\\')}`;

// Boots the prefix (TARNIX_WINEPREFIX's folder) if needed and starts its
// server; stopped with every Wine process of the prefix at the session's end.
// Resolves with { env, prefix, run(args, options), reg(...args), windowsPath }.
function wineSession(s, { prefix, env: extra = {} } = {}) {
    const booted = spawnSync('sh', ['-c', '. "$0"; tarnix_boot_prefix; printf "%s\\0" "$tarnix_wine"; env -0', wineEnvScript], {
        env: { ...s.env, ...(prefix ? { TARNIX_WINEPREFIX: prefix } : {}) },
        encoding: 'utf8',
        stdio: ['ignore', 'pipe', 'inherit'],
    });
    if (booted.status !== 0) throw new Error('tools/wine_env: the Wine prefix could not be set up');
    const [loader, ...variables] = booted.stdout.split('\0').filter(Boolean);
    const env = { ...Object.fromEntries(variables.map((v) => [v.slice(0, v.indexOf('=')), v.slice(v.indexOf('=') + 1)])), ...extra };
    // Detached from every stream: a server holding a pipe would keep its reader waiting for ever.
    spawnSync('wineserver', ['-p'], { env, stdio: 'ignore' });
    // The prefix's services too, started here with no stream: started by the
    // first run() instead, they would hold its output pipes and its end would never come.
    spawnSync(loader, ['wineboot'], { env, stdio: 'ignore' });
    s.defer(() => { spawnSync('wineserver', ['-k'], { env, stdio: 'ignore' }); });
    const wine = {
        env,
        prefix: env.WINEPREFIX,
        loader,
        // A Windows program (and its arguments) run to its end: processes.run's result.
        run: (args, options = {}) => run(loader, args, { ...options, env: { ...env, ...options.env } }),
        // reg.exe, quietly: true when it succeeded.
        reg: async (...args) => (await wine.run(['reg', ...args])).status === 0,
        windowsPath,
    };
    return wine;
}

module.exports = { wineSession, windowsPath, wineEnvScript };
