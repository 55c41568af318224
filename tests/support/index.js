// The test drivers' shared library (and the benchmarks'): require('../support').
//   session.js    session(title, body): a run on node's test runner, its cases
//                 (s.case), failed checks that do not stop a case (s.fail,
//                 s.check, s.expect), its processes (s.spawn) and work folder
//   processes.js  sleep, waitFor(seconds, condition), withTimeout, freePort,
//                 run (a program to its end), process trees (tree, killTree,
//                 treePss, treeCpu, ...)
//   inspector.js  startNode (a real `node --inspect`), startSpy (the spy
//                 between the front-end and it), fakeInspector, tricklingPeer,
//                 silentListener, flappingInspector (a /json that changes its
//                 target at every request), getJson, the program's address
//                 lines (consoleLines, addressLines)
//   spy_log.js    the spy's log as data: spyLog(file).sent(method), .hit(line), ...;
//                 logReader, followRequests, spyTime (the benchmarks' timing)
//   window.js     openWindow (a fresh profile, the window awaited; close()
//                 with the checks of a clean end), buildTools, profileEnv,
//                 confined, webProcess
//   input.js      key, type, clickAt, keyUntil (xdotool), waitForWindow
//   page.js       pageProbe: ask(expression), shows, clickOn, errors() of the
//                 front-end's page; quickOpen (a file at a line by Ctrl+P)
//   wine.js       wineSession: a Wine prefix and server for the session
//   engines.js    engineBinary(name): node 22/24/26 and Deno as their npm
//                 packages ship them (engines.json), fetched and checked once
// The helpers these run (not required, each a program or a page script of its own):
//   inspector_spy.js      the spy: a proxy between the front-end and the inspector that logs both sides
//   page_probe.cpp        preloaded into the program: injects page_error_report.js and
//                         answers page_query.js's questions about the page
//   scheme_reply_log.cpp  preloaded into the program: logs the window module's devtools replies
//   x11_window.cpp        finds, measures and closes the window on the X server
//   navigation_pages.js   the pages of window_test.js's navigation case
//   fake_inspector.cpp    the integration tests' fake inspector (C++)
'use strict';
module.exports = {
    ...require('./processes'),
    ...require('./session'),
    ...require('./inspector'),
    ...require('./spy_log'),
    ...require('./window'),
    ...require('./input'),
    ...require('./page'),
    ...require('./wine'),
    ...require('./engines'),
};
