// The web page in Debian's Chromium, driven by Playwright and served on localhost by this test.
// Every expected value comes from the native programs, built from the same sources and run in
// this same test on the same files with the same command line: the page runs those programs as
// WebAssembly, so what it shows and hands out must be the same bytes.
//
// Environment: VELMORA_PAGE_DIR (the page's folder), VELMORA_NATIVE_DIR (the native programs and
// modgen), VELMORA_CHROMIUM (the browser), VELMORA_SOURCE_DIR (the repository), NODE_PATH (where
// playwright-core is installed).
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const { chromium } = require('playwright-core');

const PAGE_DIR = process.env.VELMORA_PAGE_DIR;
const NATIVE_DIR = process.env.VELMORA_NATIVE_DIR;
const SOURCE_DIR = process.env.VELMORA_SOURCE_DIR;

// --- The native programs ---------------------------------------------------------------------

function temporaryFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velmora-page-'));
  test.after(() => fs.rmSync(folder, { recursive: true, force: true }));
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

const TYPES = { '.html': 'text/html; charset=utf-8', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// A static file server of the page's folder on a free port of localhost.
async function servePage() {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(PAGE_DIR, name === '/' ? 'index.html' : name);
    fs.readFile(file, (failure, data) => {
      if (failure || !file.startsWith(PAGE_DIR + path.sep)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  test.after(() => server.close());
  return 'http://127.0.0.1:' + server.address().port + '/';
}

// Opens the page in a fresh Chromium profile. Every request that is not for the test's server
// is recorded (and cannot reach anything: host names resolve to nothing), as are errors of the
// page's scripts: the test ends by checking that there were none.
async function openPage() {
  const base = await servePage();
  const context = await chromium.launchPersistentContext(temporaryFolder(), {
    executablePath: process.env.VELMORA_CHROMIUM,
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1100, height: 900 },
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
  });
  test.after(() => context.close());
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
  await page.goto(base);
  page.checkClean = () => {
    assert.deepEqual(elsewhere, [], 'the page asked for something that is not in its folder');
    assert.deepEqual(faults, [], 'the page\'s scripts failed');
  };
  return page;
}

// Drops the file on a drop zone as a user's drag and drop does.
async function dropFile(page, selector, name, bytes) {
  const transfer = await page.evaluateHandle(({ name, encoded }) => {
    const data = Uint8Array.from(atob(encoded), letter => letter.charCodeAt(0));
    const files = new DataTransfer();
    files.items.add(new File([data], name));
    return files;
  }, { name, encoded: bytes.toString('base64') });
  await page.dispatchEvent(selector, 'drop', { dataTransfer: transfer });
  await page.waitForFunction(name => document.getElementById('module-name').textContent.startsWith(name + ' '), name, { polling: 100 });
}

// Presses a button and waits until the runs it started have ended.
async function press(page, selector) {
  await page.click(selector);
  await page.waitForFunction(() => document.getElementById('status').hidden, null, { polling: 100, timeout: 300000 });
}

async function pressForDownload(page, selector) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(selector)]);
  await page.waitForFunction(() => document.getElementById('status').hidden, null, { polling: 100 });
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

// What a console on the page shows: the command line, standard output and standard error as
// the program printed them.
function consoleOf(page, selector) {
  return page.$eval(selector, element => {
    const join = kind => Array.from(element.querySelectorAll('.' + kind), span => span.textContent).join('');
    return { command: join('command'), stdout: join('stdout'), stderr: join('stderr'), status: join('status') };
  });
}

function assertConsole(shown, command, native) {
  assert.equal(shown.command, '$ ' + command + '\n');
  assert.equal(shown.stdout, native.stdout.toString('utf8'));
  assert.equal(shown.stderr, native.stderr.toString('utf8'));
  assert.equal(shown.status, native.status === 0 ? '' : '(exit status ' + native.status + ')\n');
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

// The player has started and its time runs.
async function assertPlaying(page) {
  await page.waitForFunction(() => {
    const audio = document.getElementById('audio');
    return !audio.paused && audio.currentTime > 0;
  }, null, { polling: 100, timeout: 30000 });
}

// --- The cases ---------------------------------------------------------------------------------

test('demo module: conversion, playback and both ZZT files equal the native programs\' output', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  const demo = fs.readFileSync(path.join(SOURCE_DIR, 'examples', 'demo.mod'));
  fs.writeFileSync(path.join(folder, 'song.mod'), demo);
  const page = await openPage();

  await dropFile(page, '#module-drop', 'demo.mod', demo);
  assert.equal(await page.inputValue('#title'), 'demo');

  // The two channels, each row twice as long.
  await setConversion(page, '1', '2', '--slow');
  await press(page, '#convert-button');
  const convertArgs = ['song.mod', '-c', '1', '-c', '2', '--slow', '-o', 'song.txt'];
  const converted = runNative(folder, 'velmora', convertArgs);
  assert.equal(converted.status, 0);
  const code = fs.readFileSync(path.join(folder, 'song.txt'));
  assertConsole(await consoleOf(page, '#convert-console'), 'velmora ' + convertArgs.join(' '), converted);
  assert.equal(await page.textContent('#code'), code.toString('utf8'));
  const [codeDownload] = await Promise.all([page.waitForEvent('download'), page.click('#code-download')]);
  assert.equal(codeDownload.suggestedFilename(), 'song.txt');
  assert.ok(fs.readFileSync(await codeDownload.path()).equals(code), 'the downloaded song.txt differs from velmora\'s');

  // At game speed 6, where the code plays with gaps: the WAV and the summary of that speed.
  await page.selectOption('#game-speed', '6');
  await press(page, '#play-button');
  await assertPlaying(page);
  const rendered = runNative(folder, 'velmora-preview', ['song.txt', '-o', 'song.wav', '--speed', '6']);
  const speeds = runNative(folder, 'velmora-preview', ['song.txt', '--speeds']);
  assert.equal(rendered.status, 0);
  assertConsole(await consoleOf(page, '#play-console'), 'velmora-preview song.txt -o song.wav --speed 6', rendered);
  assertConsole(await consoleOf(page, '#speeds-console'), 'velmora-preview song.txt --speeds', speeds);
  const wav = fs.readFileSync(path.join(folder, 'song.wav'));
  const samples = wavSamples(wav);
  const played = await playedAudio(page, true);
  assert.deepEqual(played, {
    length: wav.length, sha256: sha256(wav),
    rate: 44100, samples: samples.length / 2, samplesSha256: sha256(samples),
  });

  if (process.env.VELMORA_SCREENSHOT) await page.screenshot({ path: process.env.VELMORA_SCREENSHOT, fullPage: true });

  // The world and the board, titled after the dropped file.
  for (const output of ['SONG.ZZT', 'SONG.BRD']) {
    const download = await pressForDownload(page, output === 'SONG.ZZT' ? '#world-button' : '#board-button');
    const made = runNative(folder, 'velmora-world', ['song.txt', '-o', output, '--title', 'demo']);
    assert.equal(made.status, 0);
    assert.equal(download.name, output);
    assert.ok(download.bytes.equals(fs.readFileSync(path.join(folder, output))), output + ' differs from velmora-world\'s');
    assertConsole(await consoleOf(page, '#world-console'), 'velmora-world song.txt -o ' + output + ' --title demo', made);
  }
  page.checkClean();
});

test('generated 32-channel module: the largest conversion plays as the native preview renders it, and a board too large is refused', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  assert.equal(runNative(folder, 'modgen', ['largest', 'song.mod']).status, 0);
  const largest = fs.readFileSync(path.join(folder, 'song.mod'));
  const page = await openPage();

  // The last and the first channel, rows as written.
  const chosen = { name: 'largest.mod', mimeType: 'audio/x-mod', buffer: largest };
  await page.setInputFiles('#module-file', chosen);
  await setConversion(page, '32', '1', '');
  await press(page, '#convert-button');
  let convertArgs = ['song.mod', '-c', '32', '-c', '1', '-o', 'song.txt'];
  let converted = runNative(folder, 'velmora', convertArgs);
  assertConsole(await consoleOf(page, '#convert-console'), 'velmora ' + convertArgs.join(' '), converted);
  assert.equal(await page.textContent('#code'), fs.readFileSync(path.join(folder, 'song.txt'), 'utf8'));

  // The longest song the generated modules give: channels 1 and 2, each row twice as long,
  // timed from the drop to the sound.
  const started = Date.now();
  await page.setInputFiles('#module-file', []);
  await page.setInputFiles('#module-file', chosen);
  await setConversion(page, '1', '2', '--slow');
  await press(page, '#convert-button');
  convertArgs = ['song.mod', '-c', '1', '-c', '2', '--slow', '-o', 'song.txt'];
  converted = runNative(folder, 'velmora', convertArgs);
  assert.equal(converted.status, 0);
  assertConsole(await consoleOf(page, '#convert-console'), 'velmora ' + convertArgs.join(' '), converted);
  const code = fs.readFileSync(path.join(folder, 'song.txt'), 'utf8');
  assert.equal(await page.textContent('#code'), code);

  // While the preview renders, the page's own thread answers at once.
  await page.click('#play-button');
  const asked = Date.now();
  assert.equal(await page.evaluate(() => document.getElementById('status').hidden), false);
  assert.ok(Date.now() - asked < 1000, 'the page did not answer while the preview ran');
  await page.waitForFunction(() => document.getElementById('status').hidden, null, { polling: 100, timeout: 300000 });
  await assertPlaying(page);
  console.log('# from the drop of the largest module to its sound: ' + ((Date.now() - started) / 1000).toFixed(1) + ' s');

  const rendered = runNative(folder, 'velmora-preview', ['song.txt', '-o', 'song.wav', '--speed', '4']);
  const speeds = runNative(folder, 'velmora-preview', ['song.txt', '--speeds']);
  assertConsole(await consoleOf(page, '#play-console'), 'velmora-preview song.txt -o song.wav --speed 4', rendered);
  assertConsole(await consoleOf(page, '#speeds-console'), 'velmora-preview song.txt --speeds', speeds);
  const wav = fs.readFileSync(path.join(folder, 'song.wav'));
  assert.deepEqual(await playedAudio(page, false), { length: wav.length, sha256: sha256(wav) });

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
  page.checkClean();
});

test('errors: the program\'s own message, and the results of the last run that worked stay', { timeout: 600000 }, async () => {
  const folder = temporaryFolder();
  const demo = fs.readFileSync(path.join(SOURCE_DIR, 'examples', 'demo.mod'));
  fs.writeFileSync(path.join(folder, 'song.mod'), demo);
  const page = await openPage();
  await dropFile(page, '#module-drop', 'demo.mod', demo);
  await press(page, '#convert-button');
  await press(page, '#play-button');
  const before = await page.$eval('main', element => element.innerHTML);

  // A channel the module does not have is found once it is read; channel 0 is a malformed
  // command line, answered with the usage text and exit status 2.
  for (const channel of ['5', '0']) {
    await setConversion(page, channel, '', '');
    await press(page, '#convert-button');
    const args = ['song.mod', '-c', channel, '-o', 'song.txt'];
    const refused = runNative(folder, 'velmora', args);
    assert.notEqual(refused.status, 0);
    assertConsole(await consoleOf(page, '#failure-console'), 'velmora ' + args.join(' '), refused);
    assert.equal(await page.isVisible('#failure'), true);
    assert.equal(await page.$eval('main', element => element.innerHTML), before);
  }

  // A file that is not a module: too short for a module's header.
  const notModule = Buffer.from('This is a text file, not a tracker module.\n');
  fs.writeFileSync(path.join(folder, 'song.mod'), notModule);
  await dropFile(page, '#module-drop', 'notes.txt', notModule);
  await setConversion(page, '1', '', '');
  await press(page, '#convert-button');
  const refused = runNative(folder, 'velmora', ['song.mod', '-c', '1', '-o', 'song.txt']);
  assert.equal(refused.stdout.toString().split('\n').at(-2), 'ERROR: Unexpected end of file! File may not be a mod file.');
  assertConsole(await consoleOf(page, '#failure-console'), 'velmora song.mod -c 1 -o song.txt', refused);
  assert.equal(await page.isVisible('#code'), false);
  assert.equal(await page.isEnabled('#play-button'), false);
  page.checkClean();
});
