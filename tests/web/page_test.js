// The web page in Debian's Chromium, driven by Playwright and served on localhost by this test.
// Every expected value comes from the native programs, built from the same sources and run in
// this same test on the same files with the same command line: the page runs those programs as
// WebAssembly, so what it shows and hands out must be the same bytes.
//
// Environment: VELMORA_PAGE_DIR (the page's folder), VELMORA_NATIVE_DIR (the native programs and
// modgen), VELMORA_CHROMIUM (the browser), VELMORA_SOURCE_DIR (the repository), VELMORA_CMAKE
// (cmake, which writes the page's service worker), NODE_PATH (where playwright-core is
// installed).
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const url = require('node:url');
const { chromium } = require('playwright-core');

const PAGE_DIR = process.env.VELMORA_PAGE_DIR;
const NATIVE_DIR = process.env.VELMORA_NATIVE_DIR;
const SOURCE_DIR = process.env.VELMORA_SOURCE_DIR;

// --- The native programs ---------------------------------------------------------------------

// A new empty folder, removed when the test ends, after what before says to do (such as closing
// the browser that writes into it).
function temporaryFolder(before = () => {}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-page-'));
  test.after(async () => {
    await before();
    fs.rmSync(folder, { recursive: true, force: true });
  });
  return folder;
}

// Runs a native program in folder: { status, stdout, stderr } with the output as bytes.
function runNative(folder, program, args) {
  const run = spawnSync(path.join(NATIVE_DIR, program), args, { cwd: folder, maxBuffer: 1 << 30 });
  assert.equal(run.error, undefined, program + ' could not be run');
  return { status: run.status, stdout: run.stdout, stderr: run.stderr };
}

const sha256 = bytes => crypto.createHash('sha256').update(bytes).digest('hex');

// The samples of a 16-bit mono PCM WAV file, read from the RIFF layout: "RIFF", size, "WAVE",
// then chunks of a four-letter name, a 32-bit little-endian size and the data, padded to even.
function wavSamples(wav) {
  assert.equal(wav.toString('latin1', 0, 4), 'RIFF');
  assert.equal(wav.toString('latin1', 8, 12), 'WAVE');
  let format = null;
  for (let at = 12; at + 8 <= wav.length;) {
    const name = wav.toString('latin1', at, at + 4);
    const size = wav.readUInt32LE(at + 4);
    const body = wav.subarray(at + 8, at + 8 + size);
    if (name === 'fmt ') {
      format = { tag: body.readUInt16LE(0), channels: body.readUInt16LE(2), rate: body.readUInt32LE(4), bits: body.readUInt16LE(14) };
    } else if (name === 'data') {
      assert.deepEqual(format, { tag: 1, channels: 1, rate: 44100, bits: 16 });
      return body;
    }
    at += 8 + size + (size & 1);
  }
  assert.fail('the WAV file has no data chunk');
}

// --- The page in the browser -----------------------------------------------------------------

const TYPES = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml' };

// A static file server of a folder (the page's, unless given) on a free port of localhost: its
// address, the names asked of it in order, the names it no longer hands out (none until some are
// added), and stop(), which ends it and every connection to it.
async function servePage(folder = PAGE_DIR) {
  const served = [];
  const withheld = new Set();
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    served.push(name);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    const refused = withheld.has(name);
    fs.readFile(file, (failure, data) => {
      if (failure || !file.startsWith(folder + path.sep) || refused) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  let running = true;
  const stop = () => {
    if (!running) return;
    running = false;
    server.close();
    server.closeAllConnections();
  };
  test.after(stop);
  return { base: 'http://127.0.0.1:' + server.address().port + '/', served, withheld, stop };
}

// A fresh Chromium profile for the page at base. Every request that is not for base is recorded
// (and cannot reach anything: host names resolve to nothing), as are errors of the page's
// scripts: the test ends by checking that there were none. options are Playwright's, for the
// context.
async function launch(base, options = {}) {
  let context = null;
  const profile = temporaryFolder(() => context && context.close());
  context = await chromium.launchPersistentContext(profile, Object.assign({
    executablePath: process.env.VELMORA_CHROMIUM,
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1100, height: 900 },
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
  }, options));
  // Every part of sound the page hands to the Web Audio API, as it hands it over: its samples
  // as 16-bit numbers (s x 32768 rounded gives back the s of a part made as s / 32768), where it
  // starts on its context's timeline, that context, and whether it has been stopped or has
  // played to its end.
  await context.addInitScript(() => {
    window.velmoraParts = [];
    const start = AudioBufferSourceNode.prototype.start;
    const stop = AudioBufferSourceNode.prototype.stop;
    const parts = new WeakMap();
    AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
      const floats = this.buffer.getChannelData(0);
      const part = { context: this.context, when, rate: this.buffer.sampleRate, over: false,
                     samples: Int16Array.from(floats, value => Math.round(value * 32768)) };
      parts.set(this, part);
      this.addEventListener('ended', () => { part.over = true; });
      window.velmoraParts.push(part);
      return start.call(this, when, ...rest);
    };
    AudioBufferSourceNode.prototype.stop = function (...rest) {
      if (parts.has(this)) parts.get(this).over = true;
      return stop.call(this, ...rest);
    };
  });
  const elsewhere = [];
  const faults = [];
  context.on('request', request => {
    const url = request.url();
    if (!url.startsWith(base) && !url.startsWith('blob:' + base)) elsewhere.push(url);
  });
  const page = context.pages()[0] || await context.newPage();
  page.setDefaultTimeout(60000);
  page.on('pageerror', failure => faults.push(String(failure)));
  page.on('console', message => {
    if (message.type() === 'error') faults.push(message.text());
  });
  page.checkClean = () => {
    assert.deepEqual(elsewhere, [], 'the page asked for something that is not in its folder');
    assert.deepEqual(faults, [], 'the page\'s scripts failed');
  };
  return page;
}

// Opens the page, served from folder, in a fresh profile; page.site is the server.
async function openPage(folder = PAGE_DIR, options = {}) {
  const site = await servePage(folder);
  const page = await launch(site.base, options);
  await page.goto(site.base);
  page.site = site;
  return page;
}

// Does what starts actions of the page (a drop, a press) and waits until that many have ended,
// as the status bar's count of finished actions tells.
async function act(page, start, actions = 1) {
  const before = Number(await page.$eval('#status', element => element.dataset.finished || '0'));
  await start();
  await page.waitForFunction(after => Number(document.getElementById('status').dataset.finished || '0') >= after,
                             before + actions, { polling: 100, timeout: 300000 });
}

// Drops the file on a drop zone as a user's drag and drop does, and waits for the actions it
// starts: a module that converts starts three (its sound, the survey, what ZZT plays), one that
// does not two, a world one. The page's clock at the drop is kept as velmoraDropped, and the
// parts of sound handed over before it are forgotten.
async function dropFile(page, selector, name, bytes, actions = 1) {
  const transfer = await page.evaluateHandle(({ name, encoded }) => {
    const data = Uint8Array.from(atob(encoded), letter => letter.charCodeAt(0));
    const files = new DataTransfer();
    files.items.add(new File([data], name));
    return files;
  }, { name, encoded: bytes.toString('base64') });
  await act(page, () => page.evaluate(({ selector, transfer }) => {
    window.velmoraParts = [];
    window.velmoraDropped = performance.now();
    document.querySelector(selector).dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, { selector, transfer }), actions);
}

const dropModule = (page, name, bytes) => dropFile(page, '#module-drop', name, bytes, 3);

// A press of a button with the mouse, or with a key once the button has the focus: when the
// step has run, the focus is on the button again, so that a keyboard user goes on from there.
async function press(page, selector, actions = 1, key = null) {
  if (key === null) {
    await act(page, () => page.click(selector), actions);
  } else {
    await page.focus(selector);
    await act(page, () => page.keyboard.press(key), actions);
  }
  assert.equal(await page.evaluate(() => document.activeElement.id), selector.slice(1), 'the focus left ' + selector);
}

// Play makes two actions: the sound, then the roll and the table of every speed. It is pressed
// with the space bar.
const pressPlay = page => press(page, '#play-button', 2, ' ');

// The file that an action started by start hands out.
async function downloadFrom(page, start) {
  let download;
  await act(page, async () => {
    [download] = await Promise.all([page.waitForEvent('download'), start()]);
  });
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

const pressForDownload = (page, selector) => downloadFrom(page, () => page.click(selector));

// The SHA-256 of the picture an image on the page shows.
function pictureSha256(page, selector) {
  return page.$eval(selector, async image => {
    const bytes = await (await fetch(image.src)).arrayBuffer();
    return Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)),
                      byte => byte.toString(16).padStart(2, '0')).join('');
  });
}

// What a console on the page shows: the command line, standard output and standard error as
// the program printed them.
function consoleOf(page, selector) {
  return page.$eval(selector, element => {
    const join = kind => Array.from(element.querySelectorAll('.' + kind), span => span.textContent).join('');
    return { command: join('command'), stdout: join('stdout'), stderr: join('stderr'), status: join('exit') };
  });
}

function assertConsole(shown, command, native) {
  assert.equal(shown.command, '$ ' + command + '\n');
  assert.equal(shown.stdout, native.stdout.toString('utf8'));
  assert.equal(shown.stderr, native.stderr.toString('utf8'));
  assert.equal(shown.status, native.status === 0 ? '' : '(exit status ' + native.status + ')\n');
}

// Every line the program printed in a console can be read where it stands: nothing covers it,
// and it is not cut at the console's right edge. Each line box of the output inside the
// console's visible height is sampled at its start, middle and end, a quarter, half and three
// quarters down; the output itself must be what the browser finds at every point.
async function assertReadable(page, selector) {
  const hidden = await page.$eval(selector, element => {
    const shown = element.getBoundingClientRect();
    const found = [];
    for (const span of element.querySelectorAll('.stdout, .stderr')) {
      for (const box of span.getClientRects()) {
        // A line's end (its newline) has a box of no width.
        if (box.width < 2 || box.top < shown.top || box.bottom > shown.bottom) continue;
        for (const x of [box.left + 1, (box.left + box.right) / 2, box.right - 1]) {
          for (const y of [0.25, 0.5, 0.75].map(part => box.top + part * box.height)) {
            const there = document.elementFromPoint(x, y);
            if (there !== span) {
              const what = there === null ? 'nothing' : there.tagName + (there.className ? '.' + there.className : '');
              found.push(JSON.stringify(span.textContent.slice(0, 40)) + ' at ' + Math.round(x) + ',' + Math.round(y) + ': ' + what);
            }
          }
        }
      }
    }
    return found;
  });
  assert.deepEqual(hidden, [], 'part of the output in ' + selector + ' cannot be seen');
}

async function setConversion(page, first, second, rows) {
  await page.fill('#channel-1', first);
  await page.fill('#channel-2', second);
  await page.check('input[name="rows"][value="' + rows + '"]');
}

// The bytes of what the page's audio player plays: their SHA-256, and that of the samples as
// Chromium's own WAV decoder reads them, turned back into 16-bit numbers. The decoder gives each
// sample s as a float of s / 32768 (s / 32767 above zero in some decoders): s x 32768 rounded
// gives s back either way, as the error is below one half for every 16-bit s.
function playedAudio(page, decodeSamples) {
  return page.evaluate(async decode => {
    const hex = async bytes => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes)),
                                          byte => byte.toString(16).padStart(2, '0')).join('');
    const wav = await (await fetch(document.getElementById('audio').src)).arrayBuffer();
    const result = { length: wav.byteLength, sha256: await hex(wav) };
    if (decode) {
      const decoded = await new OfflineAudioContext(1, 1, 44100).decodeAudioData(wav.slice(0));
      const floats = decoded.getChannelData(0);
      const samples = Int16Array.from(floats, value => Math.round(value * 32768));
      Object.assign(result, { rate: decoded.sampleRate, samples: floats.length, samplesSha256: await hex(samples.buffer) });
    }
    return result;
  }, decodeSamples);
}

// The sound has started: a part of it is on a running context whose time has passed the
// part's start.
async function assertPlaying(page) {
  await page.waitForFunction(() => {
    const [first] = window.velmoraParts;
    return first !== undefined && first.context.state === 'running' && first.context.currentTime > first.when;
  }, null, { polling: 50, timeout: 30000 });
}

// The sound the page has handed to the Web Audio API since the drop (or the press of Play),
// once it holds the native WAV's samples or, when only the first seconds are awaited, that many
// seconds: the parts follow one another on one context's timeline, each starting where the one
// before ends (part n at the first's time plus the samples before it over 44100, to a hundredth
// of a sample), and joined they are the WAV's samples (its first, when not awaited whole). Gives
// the time from the drop to the first sound in milliseconds: the page's clock when the
// context's time reaches the first part's start.
async function assertStreamed(page, wav, seconds = null) {
  const samples = wavSamples(wav);
  const wanted = seconds === null ? samples.length / 2 : seconds * 44100;
  await page.waitForFunction(wanted => window.velmoraParts.reduce((sum, part) => sum + part.samples.length, 0) >= wanted,
                             wanted, { polling: 100, timeout: 300000 });
  const heard = await page.evaluate(async () => {
    const parts = window.velmoraParts;
    const [first] = parts;
    const context = first.context;
    const result = { contexts: new Set(parts.map(part => part.context)).size, rate: context.sampleRate, state: context.state, late: [] };
    let frames = 0;
    for (const part of parts) {
      const off = (part.when - first.when) * 44100 - frames;
      if (Math.abs(off) > 0.01 || part.rate !== 44100) result.late.push({ frames, off, rate: part.rate });
      frames += part.samples.length;
    }
    const joined = new Int16Array(frames);
    frames = 0;
    for (const part of parts) {
      joined.set(part.samples, frames);
      frames += part.samples.length;
    }
    result.bytes = joined.byteLength;
    result.sha256 = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', joined.buffer)),
                               byte => byte.toString(16).padStart(2, '0')).join('');
    result.firstSound = performance.now() + (first.when - context.currentTime) * 1000 - window.velmoraDropped;
    return result;
  });
  assert.equal(heard.contexts, 1, 'the sound is played on more than one context');
  assert.equal(heard.rate, 44100);
  assert.equal(heard.state, 'running');
  assert.deepEqual(heard.late, [], 'parts of the sound do not start where the one before ends');
  if (seconds === null) assert.equal(heard.bytes, samples.length, 'the sound is not as long as the WAV');
  assert.ok(heard.bytes <= samples.length, 'the sound is longer than the WAV');
  assert.equal(heard.sha256, sha256(samples.subarray(0, heard.bytes)), 'the sound differs from the WAV\'s samples');
  return heard.firstSound;
}

// --- The cases ---------------------------------------------------------------------------------

// The survey of the module just dropped, as the page shows it, against velmora-survey's.
async function assertSurvey(page, folder) {
  const surveyed = runNative(folder, 'velmora-survey', ['song.mod', '--roll', 'channels.png']);
  assert.equal(surveyed.status, 0);
  assertConsole(await consoleOf(page, '#survey-console'), 'velmora-survey song.mod --roll channels.png', surveyed);
  assert.equal(await pictureSha256(page, '#survey-roll'), sha256(fs.readFileSync(path.join(folder, 'channels.png'))));
}

// Forgets the parts of sound handed over so far at the next click on the page (a press of a
// button with a key is one too), before the page's own handling of it: a sound still playing
// hands over parts until that click stops it, and they are not the parts of the sound the
// click starts.
function forgetPartsAtClick(page) {
  return page.evaluate(() => window.addEventListener('click', () => { window.velmoraParts = []; }, { capture: true, once: true }));
}

// Play at a game speed, checked against velmora-preview's WAV, summary, roll and table; the
// WAV's samples also as Chromium decodes them when decodeSamples.
async function assertPlay(page, folder, speed, decodeSamples) {
  await page.selectOption('#game-speed', speed);
  await forgetPartsAtClick(page);
  await pressPlay(page);
  await assertPlaying(page);
  const args = ['song.txt', '-o', 'song.wav', '--speed', speed];
  const rendered = runNative(folder, 'velmora-preview', args);
  const rollArgs = ['song.txt', '--roll', 'song.png', '--speed', speed];
  const rolled = runNative(folder, 'velmora-preview', rollArgs);
  const speeds = runNative(folder, 'velmora-preview', ['song.txt', '--speeds']);
  assert.equal(rendered.status, 0);
  assertConsole(await consoleOf(page, '#play-console'), 'velmora-preview ' + args.join(' '), rendered);
  assertConsole(await consoleOf(page, '#roll-console'), 'velmora-preview ' + rollArgs.join(' '), rolled);
  assertConsole(await consoleOf(page, '#speeds-console'), 'velmora-preview song.txt --speeds', speeds);
  assert.equal(await pictureSha256(page, '#play-roll'), sha256(fs.readFileSync(path.join(folder, 'song.png'))));
  const wav = fs.readFileSync(path.join(folder, 'song.wav'));
  await assertStreamed(page, wav, 1);
  const expected = { length: wav.length, sha256: sha256(wav) };
  if (decodeSamples) {
    const samples = wavSamples(wav);
    Object.assign(expected, { rate: 44100, samples: samples.length / 2, samplesSha256: sha256(samples) });
  }
  assert.deepEqual(await playedAudio(page, decodeSamples), expected);
}

test('demo module: survey, conversion, playback, both ZZT files and a board of a world equal the native programs\' output', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  const demo = fs.readFileSync(path.join(SOURCE_DIR, 'examples', 'demo.mod'));
  fs.writeFileSync(path.join(folder, 'song.mod'), demo);
  const page = await openPage();

  await dropModule(page, 'demo.mod', demo);
  await assertSurvey(page, folder);
  assert.equal(await page.inputValue('#title'), 'demo');
  // Heard at the drop: channel 1 (the form's first channel, and no second) at speed 4, the
  // whole of it as velmora-preview renders it, the first sound within a second.
  assert.equal(runNative(folder, 'velmora', ['song.mod', '-c', '1', '-o', 'song.txt']).status, 0);
  assert.equal(runNative(folder, 'velmora-preview', ['song.txt', '-o', 'song.wav', '--speed', '4']).status, 0);
  const firstSound = await assertStreamed(page, fs.readFileSync(path.join(folder, 'song.wav')));
  console.log('# from the drop of the demo module to its first sound: ' + firstSound.toFixed(0) + ' ms');
  assert.ok(firstSound <= 1000, 'the first sound came ' + firstSound.toFixed(0) + ' ms after the drop');
  // Heard to its end (at most the three seconds handed over ahead of it), the sound is over:
  // Stop has nothing left to stop.
  await page.waitForFunction(() => document.getElementById('stop-button').disabled, null, { polling: 100, timeout: 10000 });
  assert.deepEqual(await page.evaluate(() => window.velmoraParts.filter(part => !part.over).length), 0);

  // The two channels, each row twice as long; Convert pressed with Enter.
  await setConversion(page, '1', '2', '--slow');
  await press(page, '#convert-button', 1, 'Enter');
  const convertArgs = ['song.mod', '-c', '1', '-c', '2', '--slow', '-o', 'song.txt'];
  const converted = runNative(folder, 'velmora', convertArgs);
  assert.equal(converted.status, 0);
  const code = fs.readFileSync(path.join(folder, 'song.txt'));
  assertConsole(await consoleOf(page, '#convert-console'), 'velmora ' + convertArgs.join(' '), converted);
  assert.equal(await page.textContent('#code'), code.toString('utf8'));
  const [codeDownload] = await Promise.all([page.waitForEvent('download'), page.click('#code-download')]);
  assert.equal(codeDownload.suggestedFilename(), 'song.txt');
  assert.ok(fs.readFileSync(await codeDownload.path()).equals(code), 'the downloaded song.txt differs from velmora\'s');

  // At game speed 6, where the code plays with gaps.
  await assertPlay(page, folder, '6', true);
  if (process.env.VELMORA_SCREENSHOT) await page.screenshot({ path: process.env.VELMORA_SCREENSHOT, fullPage: true });

  // The world as it stands, and the board repeating and compacted; both titled after the file.
  const made = [['SONG.ZZT', '#world-button', []], ['SONG.BRD', '#board-button', ['--loop', '--compact']]];
  for (const [output, button, options] of made) {
    await page.setChecked('#loop', options.includes('--loop'));
    await page.setChecked('#compact', options.includes('--compact'));
    const download = await pressForDownload(page, button);
    const args = ['song.txt', '-o', output, '--title', 'demo', ...options];
    const native = runNative(folder, 'velmora-world', args);
    assert.equal(native.status, 0);
    assert.equal(download.name, output);
    assert.ok(download.bytes.equals(fs.readFileSync(path.join(folder, output))), output + ' differs from velmora-world\'s');
    assertConsole(await consoleOf(page, '#world-console'), 'velmora-world ' + args.join(' '), native);
  }

  // Sixty characters typed as the title, then Enter in the field: the field keeps the first 50
  // (all that a ZZT board name holds), and Enter makes SONG.ZZT as its button does, with the page
  // left as it was.
  await page.setChecked('#loop', false);
  await page.setChecked('#compact', false);
  await page.fill('#title', '');
  await page.focus('#title');
  await page.keyboard.type('In the Caves of the Forgotten Composer, by lamplight at dusk');
  const title = 'In the Caves of the Forgotten Composer, by lamplig';
  assert.equal(await page.inputValue('#title'), title);
  const address = page.url();
  const left = [];
  const leaving = request => {
    if (request.isNavigationRequest() && request.url().startsWith(page.site.base)) left.push(request.url());
  };
  page.on('request', leaving);
  const entered = await downloadFrom(page, () => page.keyboard.press('Enter'));
  page.off('request', leaving);
  assert.deepEqual(left, [], 'Enter in the title sent the page elsewhere');
  const titled = ['song.txt', '-o', 'SONG.ZZT', '--title', title];
  const native = runNative(folder, 'velmora-world', titled);
  assert.equal(native.status, 0);
  assert.equal(entered.name, 'SONG.ZZT');
  assert.ok(entered.bytes.equals(fs.readFileSync(path.join(folder, 'SONG.ZZT'))), 'SONG.ZZT differs from velmora-world\'s');
  assertConsole(await consoleOf(page, '#world-console'), 'velmora-world song.txt -o SONG.ZZT --title \'' + title + '\'', native);
  assert.equal(page.url(), address);
  assert.equal(await page.textContent('#code'), code.toString('utf8'));

  // A world of the user's own (one velmora-world made, with two boards): its boards listed,
  // then the music added to board 1 as an object named tune, repeating.
  assert.equal(runNative(folder, 'velmora-world', ['song.txt', '-o', 'TOWN.ZZT', '--title', 'town']).status, 0);
  const town = fs.readFileSync(path.join(folder, 'TOWN.ZZT'));
  await dropFile(page, '#world-drop', 'TOWN.ZZT', town);
  assertConsole(await consoleOf(page, '#boards-console'), 'velmora-world --boards TOWN.ZZT',
                runNative(folder, 'velmora-world', ['--boards', 'TOWN.ZZT']));
  await page.fill('#board', '1');
  await page.fill('#object-name', 'tune');
  await page.setChecked('#loop', true);
  await page.setChecked('#compact', false);
  const added = await pressForDownload(page, '#into-button');
  const intoArgs = ['song.txt', '--into', 'TOWN.ZZT', '--board', '1', '-o', 'TOWN.ZZT', '--name', 'tune', '--loop'];
  const into = runNative(folder, 'velmora-world', intoArgs);
  assert.equal(into.status, 0);
  assert.equal(added.name, 'TOWN.ZZT');
  assert.ok(added.bytes.equals(fs.readFileSync(path.join(folder, 'TOWN.ZZT'))), 'the world with the music differs from velmora-world\'s');
  assert.ok(!added.bytes.equals(town), 'the world came back unchanged');
  assertConsole(await consoleOf(page, '#into-console'), 'velmora-world ' + intoArgs.join(' '), into);
  page.checkClean();
});

test('generated 32-channel module: the largest conversion plays as the native preview renders it, and a board too large is refused', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  assert.equal(runNative(folder, 'modgen', ['largest', 'song.mod']).status, 0);
  const largest = fs.readFileSync(path.join(folder, 'song.mod'));
  const page = await openPage();

  // The longest song the generated modules give (channels 1 and 2, each row twice as long),
  // chosen before the drop: its first seconds heard as velmora-preview renders them, the first
  // sound within a second of the drop.
  await setConversion(page, '1', '2', '--slow');
  await dropModule(page, 'largest.mod', largest);
  assert.equal(runNative(folder, 'velmora', ['song.mod', '-c', '1', '-c', '2', '--slow', '-o', 'song.txt']).status, 0);
  assert.equal(runNative(folder, 'velmora-preview', ['song.txt', '-o', 'song.wav', '--speed', '4']).status, 0);
  const firstSound = await assertStreamed(page, fs.readFileSync(path.join(folder, 'song.wav')), 2);
  console.log('# from the drop of the largest module to its first sound: ' + firstSound.toFixed(0) + ' ms');
  assert.ok(firstSound <= 1000, 'the first sound came ' + firstSound.toFixed(0) + ' ms after the drop');
  // Stop ends the 30 minutes there and then: every part handed over is stopped, and no more
  // come.
  await page.click('#stop-button');
  const handedOver = await page.evaluate(() => window.velmoraParts.length);
  await new Promise(resolve => setTimeout(resolve, 1000));
  assert.deepEqual(await page.evaluate(() => window.velmoraParts.map(part => part.over)), new Array(handedOver).fill(true));
  assert.equal(await page.isDisabled('#stop-button'), true);
  // While the preview renders again, the page's own thread answers at once.
  await act(page, async () => {
    await page.click('#play-button');
    const asked = Date.now();
    assert.equal(await page.evaluate(() => document.getElementById('status').hidden), false);
    assert.ok(Date.now() - asked < 1000, 'the page did not answer while the preview ran');
  }, 2);

  await assertSurvey(page, folder);
  const convertArgs = ['song.mod', '-c', '1', '-c', '2', '--slow', '-o', 'song.txt'];
  const converted = runNative(folder, 'velmora', convertArgs);
  assert.equal(converted.status, 0);
  assertConsole(await consoleOf(page, '#convert-console'), 'velmora ' + convertArgs.join(' '), converted);
  assert.equal(await page.textContent('#code'), fs.readFileSync(path.join(folder, 'song.txt'), 'utf8'));
  const played = Date.now();
  await assertPlay(page, folder, '4', false);
  console.log('# Play of the largest module, the roll and the table of every speed included: ' + ((Date.now() - played) / 1000).toFixed(1) + ' s');

  // 62 kB of code cannot fit on a board: velmora-world's own message, no download, and the
  // conversion and the playback stay on the page as they were.
  const before = await page.$eval('main', element => element.innerHTML);
  await press(page, '#world-button');
  const refused = runNative(folder, 'velmora-world', ['song.txt', '-o', 'SONG.ZZT', '--title', 'largest']);
  assert.equal(refused.status, 1);
  assert.match(refused.stdout.toString(), /^ERROR: The board would be \d+ bytes/);
  assertConsole(await consoleOf(page, '#failure-console'), 'velmora-world song.txt -o SONG.ZZT --title largest', refused);
  assert.equal(await page.isVisible('#failure'), true);
  assert.equal(await page.$eval('main', element => element.innerHTML), before);

  // The last and the first channel, rows as written: a conversion after a failure.
  await setConversion(page, '32', '1', '');
  await press(page, '#convert-button');
  const again = ['song.mod', '-c', '32', '-c', '1', '-o', 'song.txt'];
  assertConsole(await consoleOf(page, '#convert-console'), 'velmora ' + again.join(' '), runNative(folder, 'velmora', again));
  assert.equal(await page.textContent('#code'), fs.readFileSync(path.join(folder, 'song.txt'), 'utf8'));
  assert.equal(await page.isVisible('#failure'), false);
  page.checkClean();
});

test('errors: the program\'s own message, whole and in sight on a phone\'s screen, and the results of the last run that worked stay', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  const demo = fs.readFileSync(path.join(SOURCE_DIR, 'examples', 'demo.mod'));
  fs.writeFileSync(path.join(folder, 'song.mod'), demo);
  assert.equal(runNative(folder, 'velmora', ['song.mod', '-o', 'song.txt']).status, 0);
  assert.equal(runNative(folder, 'velmora-world', ['song.txt', '-o', 'TOWN.ZZT']).status, 0);
  const page = await openPage();
  await dropModule(page, 'demo.mod', demo);
  await press(page, '#convert-button');
  await pressPlay(page);
  await dropFile(page, '#world-drop', 'TOWN.ZZT', fs.readFileSync(path.join(folder, 'TOWN.ZZT')));
  // The demo's 28 seconds still play through the refusals below (a few seconds): a refused
  // drop leaves the sound before it playing, its Stop button with it.
  const before = await page.$eval('main', element => element.innerHTML);
  // The refusals are seen on a phone's screen, 390 by 844 pixels.
  const screen = { width: 390, height: 844 };
  await page.setViewportSize(screen);

  // Each refusal: the command line the page runs, and the page's action that runs it.
  const notModule = Buffer.from('This is a text file, not a tracker module.\n');
  fs.writeFileSync(path.join(folder, 'NOTES.ZZT'), notModule);
  const refusals = [
    // A channel the module does not have is found once the module is read.
    ['velmora', ['song.mod', '-c', '5', '-o', 'song.txt'], () => setConversion(page, '5', '', '').then(() => press(page, '#convert-button'))],
    // Channel 0 is a malformed command line: the usage text and exit status 2.
    ['velmora', ['song.mod', '-c', '0', '-o', 'song.txt'], () => setConversion(page, '0', '', '').then(() => press(page, '#convert-button'))],
    // A file too short for a module's header, dropped as the module.
    ['velmora-survey', ['song.mod', '--roll', 'channels.png'], () => dropFile(page, '#module-drop', 'notes.txt', notModule, 2), notModule],
    // The same file dropped as a world.
    ['velmora-world', ['--boards', 'NOTES.ZZT'], () => dropFile(page, '#world-drop', 'NOTES.ZZT', notModule)],
    // A board the world does not have.
    ['velmora-world', ['song.txt', '--into', 'TOWN.ZZT', '--board', '7', '-o', 'TOWN.ZZT'],
     () => page.fill('#board', '7').then(() => press(page, '#into-button'))],
  ];
  for (const [program, args, refuse, module = demo] of refusals) {
    await refuse();
    fs.writeFileSync(path.join(folder, 'song.mod'), module);
    const refused = runNative(folder, program, args);
    assert.notEqual(refused.status, 0, program + ' ' + args.join(' ') + ' worked');
    assertConsole(await consoleOf(page, '#failure-console'), program + ' ' + args.join(' '), refused);
    assert.equal(await page.isVisible('#failure'), true);
    await assertReadable(page, '#failure-console');
    // The panel leaves the page above it in sight: it takes at most a fifth of the screen.
    const panel = await page.$eval('#failure', element => element.getBoundingClientRect().height);
    assert.ok(panel <= screen.height / 5, 'the failure panel is ' + panel + ' pixels high');
    assert.equal(await page.$eval('main', element => element.innerHTML), before);
  }

  // A module the chosen channel does not suit (the demo has four, not five): it replaces the
  // one before all the same, surveyed, with velmora's message in the failure panel, no
  // conversion or sound on the page, and the sound of the module before stopped.
  await setConversion(page, '5', '', '');
  await dropFile(page, '#module-drop', 'demo.mod', demo, 2);
  fs.writeFileSync(path.join(folder, 'song.mod'), demo);
  await assertSurvey(page, folder);
  assertConsole(await consoleOf(page, '#failure-console'), 'velmora song.mod -c 5 -o song.txt',
                runNative(folder, 'velmora', ['song.mod', '-c', '5', '-o', 'song.txt']));
  assert.equal(await page.isVisible('#failure'), true);
  assert.equal(await page.isVisible('#convert-result'), false);
  assert.equal(await page.isVisible('#play-result'), false);
  assert.equal(await page.isDisabled('#stop-button'), true);
  page.checkClean();
});

// The survey's table as the page shows it: the column names and each channel's cells, the
// column of controls left out.
function surveyTableOf(page) {
  return page.$eval('#survey-table', table => {
    const texts = row => Array.from(row.cells).filter(cell => !cell.classList.contains('controls')).map(cell => cell.textContent);
    return { names: texts(table.tHead.rows[0]), rows: Array.from(table.tBodies[0].rows, texts) };
  });
}

// The same table read from velmora-survey's output: the line that starts with "channel" names
// the columns, and each line after it that starts with a channel number is a row. Columns are
// two or more spaces apart; within a column (a name, "too high", an instrument's "1 "lead"
// (44)") words are one space apart.
function nativeTable(output) {
  const lines = output.toString('utf8').split('\n');
  const heading = lines.findIndex(line => line.startsWith('channel '));
  assert.ok(heading >= 0, 'velmora-survey printed no table');
  const cells = line => line.trim().split(/ {2,}/);
  const rows = [];
  for (let at = heading + 1; at < lines.length && /^ *\d/.test(lines[at]); ++at) rows.push(cells(lines[at]));
  return { names: cells(lines[heading]), rows };
}

// A control of the survey's table, by the name a screen reader gives it.
const rowControl = (page, name) => page.getByRole('button', { name, exact: true });

// What the link of a result hands out.
async function linkDownload(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

test('ear: first and second of a row of the survey set the channels, and the conversion uses them', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  const demo = fs.readFileSync(path.join(SOURCE_DIR, 'examples', 'demo.mod'));
  fs.writeFileSync(path.join(folder, 'song.mod'), demo);
  const page = await openPage();
  await dropModule(page, 'demo.mod', demo);
  // The demo's four channels, a row each, as the survey prints them.
  const surveyed = runNative(folder, 'velmora-survey', ['song.mod']);
  assert.deepEqual(await surveyTableOf(page), nativeTable(surveyed.stdout));

  // Presses in turn from the fields' "1" and nothing, each with the fields it leaves, and
  // whether Convert is pressed then. velmora takes a channel once (the same channel twice is a
  // malformed command line), so a channel chosen for one field while the other holds it trades
  // places with what the field held, and a second channel with no first is the first.
  const presses = [
    // The only channel stays the first, not both.
    ['Channel 1 as the second channel', '1', '', false],
    // Channel 2 (the bass) first and channel 1 (the tune) second: each button sets its own
    // field.
    ['Channel 2 as the first channel', '2', '', false],
    ['Channel 1 as the second channel', '2', '1', true],
    // Channel 1, the second, chosen first: the two trade places.
    ['Channel 1 as the first channel', '1', '2', true],
  ];
  for (const [name, first, second, convert] of presses) {
    await rowControl(page, name).click();
    assert.deepEqual([await page.inputValue('#channel-1'), await page.inputValue('#channel-2')], [first, second], name);
    if (!convert) continue;
    await press(page, '#convert-button');
    const args = ['song.mod', '-c', first, '-c', second, '-o', 'song.txt'];
    const converted = runNative(folder, 'velmora', args);
    assert.equal(converted.status, 0);
    assertConsole(await consoleOf(page, '#convert-console'), 'velmora ' + args.join(' '), converted);
    const code = await linkDownload(page, '#code-download');
    assert.ok(code.bytes.equals(fs.readFileSync(path.join(folder, 'song.txt'))), 'the downloaded song.txt differs from velmora\'s');
  }
  page.checkClean();
});

// A press of listen (or of the whole module): the sound starts with the first piece of the WAV
// velmora-survey writes and is, as far as it has been handed over, that WAV's samples; once the
// WAV is whole the page offers it, the same bytes as the native file; Stop ends the sound.
async function assertListen(page, folder, control, channel, prefix) {
  await forgetPartsAtClick(page);
  await act(page, () => control.click());
  await assertPlaying(page);
  const file = channel === 'all' ? 'module.wav' : 'channel' + channel + '.wav';
  const args = ['song.mod', '--listen', channel, '-o', file];
  const native = runNative(folder, 'velmora-survey', args);
  assert.equal(native.status, 0);
  assertConsole(await consoleOf(page, '#' + prefix + '-console'), 'velmora-survey ' + args.join(' '), native);
  const wav = fs.readFileSync(path.join(folder, file));
  await assertStreamed(page, wav, 1);
  const download = await linkDownload(page, '#' + prefix + '-download');
  assert.equal(download.name, file);
  assert.ok(download.bytes.equals(wav), file + ' differs from velmora-survey\'s');
  await page.click('#stop-button');
  const handedOver = await page.evaluate(() => window.velmoraParts.length);
  await new Promise(resolve => setTimeout(resolve, 500));
  assert.deepEqual(await page.evaluate(() => window.velmoraParts.map(part => part.over)), new Array(handedOver).fill(true));
  assert.equal(await page.isDisabled('#stop-button'), true);
}

test('ear: listen plays a channel alone and the whole module every channel, as velmora-survey --listen writes them', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  const demo = fs.readFileSync(path.join(SOURCE_DIR, 'examples', 'demo.mod'));
  fs.writeFileSync(path.join(folder, 'song.mod'), demo);
  const page = await openPage();
  await dropModule(page, 'demo.mod', demo);
  // Channel 2, not the first: a page that played channel 1, or the module, would differ.
  await assertListen(page, folder, rowControl(page, 'Listen to channel 2 alone'), '2', 'listen');
  // The whole module, in the play step beside Play (what ZZT plays).
  await assertListen(page, folder, page.locator('#module-button'), 'all', 'module');
  page.checkClean();
});

test('formats: an XM and a MIDI file dropped are surveyed, converted, played and heard as the native programs do', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  const page = await openPage();
  // The demo tune as an XM (two channels, instruments), and the project's MIDI tune (two
  // channels named after their tracks and programs); each channel 2 heard alone.
  for (const name of ['demo.xm', 'tune.mid']) {
    const bytes = fs.readFileSync(path.join(SOURCE_DIR, 'examples', name));
    fs.writeFileSync(path.join(folder, 'song.mod'), bytes);
    await dropModule(page, name, bytes);
    await assertSurvey(page, folder);
    const surveyed = runNative(folder, 'velmora-survey', ['song.mod']);
    assert.deepEqual(await surveyTableOf(page), nativeTable(surveyed.stdout));
    assert.equal((await surveyTableOf(page)).rows.length, 2, name + ' has not two channels on the page');
    // Heard at the drop: channel 1 at speed 4.
    const converted = runNative(folder, 'velmora', ['song.mod', '-c', '1', '-o', 'song.txt']);
    assert.equal(converted.status, 0);
    assertConsole(await consoleOf(page, '#convert-console'), 'velmora song.mod -c 1 -o song.txt', converted);
    const code = await linkDownload(page, '#code-download');
    assert.ok(code.bytes.equals(fs.readFileSync(path.join(folder, 'song.txt'))), 'the song.txt of ' + name + ' differs from velmora\'s');
    assert.equal(runNative(folder, 'velmora-preview', ['song.txt', '-o', 'song.wav', '--speed', '4']).status, 0);
    await assertStreamed(page, fs.readFileSync(path.join(folder, 'song.wav')), 1);
    await assertListen(page, folder, rowControl(page, 'Listen to channel 2 alone'), '2', 'listen');
  }
  page.checkClean();
});

test('controls: the fields and the progress bar have clear names, and the chooser offers every module', { timeout: 600000 }, async () => {
  const page = await openPage();
  await dropModule(page, 'demo.mod', fs.readFileSync(path.join(SOURCE_DIR, 'examples', 'demo.mod')));

  // The names a screen reader gives: each field's label; for the bar, what it says is running
  // (here the last run of the drop, the table of every speed, its bar hidden again since).
  const named = [
    ['textbox', 'First channel', '#channel-1'],
    ['textbox', 'Second channel', '#channel-2'],
    ['textbox', 'Board title', '#title'],
    ['progressbar', 'Running velmora-preview song.txt --speeds', '#status progress'],
  ];
  for (const [role, name, selector] of named) {
    const found = page.getByRole(role, { name, exact: true, includeHidden: true });
    assert.equal(await found.count(), 1, 'no ' + role + ' is named "' + name + '"');
    assert.ok(await found.evaluate((element, selector) => element === document.querySelector(selector), selector),
              'the ' + role + ' named "' + name + '" is not ' + selector);
  }

  // Trackers save a module as NAME.mod, or as mod.NAME on the Amiga; the oldest (Ultimate
  // Soundtracker) as NAME.stk. A file chooser offers a file when the input's accept list is
  // empty or one of its extensions ends the file's name, in any case; a MIME type in the list is
  // matched through the extension too, which mod.NAME does not have.
  const accept = await page.getAttribute('#module-file', 'accept');
  const extensions = (accept || '').split(',').map(entry => entry.trim().toLowerCase()).filter(entry => entry !== '');
  const offered = name => extensions.length === 0 ||
    extensions.some(extension => extension.startsWith('.') && name.toLowerCase().endsWith(extension));
  // Every other format is read through libxmp, zipped or not, and MIDI files by velmora itself.
  for (const name of ['song.mod', 'SONG.MOD', 'mod.tune', 'MOD.INTRO', 'theme.stk', 'THEME.STK',
                      'demo.xm', 'tune.s3m', 'TUNE.IT', 'songs.zip', 'song.xm.gz', 'tune.mid', 'TUNE.MIDI']) {
    assert.ok(offered(name), 'the module chooser does not offer ' + name);
  }
  page.checkClean();
});

test('file URL: opened from the disk, the page says to serve its folder and gives the command', { timeout: 600000 }, async () => {
  const base = url.pathToFileURL(PAGE_DIR).href + '/';
  const page = await launch(base);
  await page.goto(base + 'index.html');
  // The folder as a shell takes it: as it is when it has no character the shell reads.
  const folder = /^[\w.,+:\/=-]+$/.test(PAGE_DIR) ? PAGE_DIR : "'" + PAGE_DIR.replace(/'/g, "'\\''") + "'";
  for (const shown of ['python3 -m http.server --directory ' + folder + ' 8000', 'http://localhost:8000/']) {
    await page.getByText(shown, { exact: true }).waitFor({ state: 'visible', timeout: 10000 });
  }
  // Nothing can run here: neither chooser takes a file.
  assert.equal(await page.isDisabled('#module-file'), true);
  assert.equal(await page.isDisabled('#world-file'), true);
  page.checkClean();
});

test('idle: while the page waits for a module it loads every program, and the first runs need nothing more from the server', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  const demo = fs.readFileSync(path.join(SOURCE_DIR, 'examples', 'demo.mod'));
  fs.writeFileSync(path.join(folder, 'song.mod'), demo);
  // No service worker, so that only the page's own loading is seen.
  const page = await openPage(PAGE_DIR, { serviceWorkers: 'block' });
  const programs = ['velmora-survey', 'velmora', 'velmora-preview', 'velmora-world'];
  const wanted = programs.flatMap(program => ['/' + program + '.js', '/' + program + '.wasm']);
  const waitingSince = Date.now();
  while (!wanted.every(name => page.site.served.includes(name))) {
    assert.ok(Date.now() - waitingSince < 30000, 'the idle page asked for ' + page.site.served.join(' ') + ' only');
    await new Promise(resolve => setTimeout(resolve, 100));
  }
  for (const name of wanted) page.site.withheld.add(name);

  // Every step runs with the programs no longer served, each program for the first time.
  const started = Date.now();
  await dropModule(page, 'demo.mod', demo);
  console.log('# the drop of the demo module, heard, surveyed and drawn by programs loaded while the page was idle: ' + ((Date.now() - started) / 1000).toFixed(2) + ' s');
  await assertSurvey(page, folder);
  await press(page, '#convert-button');
  const converted = runNative(folder, 'velmora', ['song.mod', '-c', '1', '-o', 'song.txt']);
  assertConsole(await consoleOf(page, '#convert-console'), 'velmora song.mod -c 1 -o song.txt', converted);
  await assertPlay(page, folder, '4', false);
  const made = await pressForDownload(page, '#world-button');
  assert.equal(runNative(folder, 'velmora-world', ['song.txt', '-o', 'SONG.ZZT', '--title', 'demo']).status, 0);
  assert.ok(made.bytes.equals(fs.readFileSync(path.join(folder, 'SONG.ZZT'))), 'SONG.ZZT differs from velmora-world\'s');
  page.checkClean();
});

test('offline: after one visit the page loads and works with no network, it can be installed, and a new version replaces the kept one', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  const demo = fs.readFileSync(path.join(SOURCE_DIR, 'examples', 'demo.mod'));
  fs.writeFileSync(path.join(folder, 'song.mod'), demo);
  // The page as published: a copy of its folder, which the test publishes again below.
  const site = temporaryFolder();
  fs.cpSync(PAGE_DIR, site, { recursive: true });
  const page = await openPage(site);

  // The first visit: the page's service worker keeps the page and takes it over.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { polling: 100 });

  // Chromium finds all that installing the page as an app needs: a manifest with a name, a
  // start address, a display of its own and an icon it can show, and the service worker.
  const devtools = await page.context().newCDPSession(page);
  assert.deepEqual((await devtools.send('Page.getInstallabilityErrors')).installabilityErrors, []);

  // A new version is published: another heading, and the service worker the build writes for it.
  const index = path.join(site, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<h1>velmora</h1>', '<h1>velmora, again</h1>'));
  const rebuilt = spawnSync(process.env.VELMORA_CMAKE, ['-DPAGE_DIR=' + site, '-DTEMPLATE=' + path.join(SOURCE_DIR, 'web', 'service-worker.js.in'),
                                                        '-P', path.join(SOURCE_DIR, 'web', 'service_worker.cmake')]);
  assert.equal(rebuilt.status, 0, String(rebuilt.stderr));
  // The next visit shows it; its service worker takes over, keeps it and drops what was kept.
  await page.goto(page.site.base);
  assert.equal(await page.textContent('h1'), 'velmora, again');
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    const coming = registration.installing || registration.waiting;
    if (coming !== null && coming.state !== 'activated') {
      await new Promise(resolve => coming.addEventListener('statechange', () => coming.state === 'activated' && resolve()));
    }
  });
  assert.equal((await page.evaluate(() => caches.keys())).length, 1, 'the version before is still kept');

  // No network at all: the server gone, the browser offline. The page reloads as it was kept
  // (the new version) and works: a module surveyed and converted, its sound made and played,
  // SONG.ZZT made.
  page.site.stop();
  await page.context().setOffline(true);
  await page.reload();
  assert.equal(await page.textContent('h1'), 'velmora, again');
  await dropModule(page, 'demo.mod', demo);
  await assertSurvey(page, folder);
  await press(page, '#convert-button');
  const converted = runNative(folder, 'velmora', ['song.mod', '-c', '1', '-o', 'song.txt']);
  assertConsole(await consoleOf(page, '#convert-console'), 'velmora song.mod -c 1 -o song.txt', converted);
  await assertPlay(page, folder, '4', true);
  const made = await pressForDownload(page, '#world-button');
  assert.equal(runNative(folder, 'velmora-world', ['song.txt', '-o', 'SONG.ZZT', '--title', 'demo']).status, 0);
  assert.ok(made.bytes.equals(fs.readFileSync(path.join(folder, 'SONG.ZZT'))), 'SONG.ZZT differs from velmora-world\'s');
  page.checkClean();
});
