// The page: it runs velmora's programs in worker.js and shows what they printed and wrote. It
// computes nothing of its own. Each action is one or more runs of a program with a command line;
// only when every run of an action has succeeded do its results replace those on the page, so a
// failed action leaves the previous results in place and shows the program's own message.
'use strict';

const MODULE_FILE = 'song.mod';
const CODE_FILE = 'song.txt';
const WAV_FILE = 'song.wav';
const WORLD_FILE = 'SONG.ZZT';
const BOARD_FILE = 'SONG.BRD';

const $ = id => document.getElementById(id);

// --- Running the programs ------------------------------------------------------------------

const worker = new Worker('worker.js');
const pending = new Map();
let nextRequest = 1;
worker.onmessage = event => {
  const answer = event.data;
  pending.get(answer.id)(answer);
  pending.delete(answer.id);
};

// A run: { program, args, status, crash, printed, files }.
function runProgram(program, args, files) {
  const id = nextRequest++;
  return new Promise(resolve => {
    pending.set(id, answer => resolve(Object.assign({ program, args }, answer)));
    worker.postMessage({ id, program, args, files });
  });
}

const succeeded = run => run.status === 0;

// The command line as a shell would take it, for the page to show above the output.
function commandLine(run) {
  const quoted = word => (/^[\w.,+:\/=-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'");
  return '$ ' + [run.program].concat(run.args).map(quoted).join(' ');
}

const decoder = new TextDecoder();
const text = bytes => decoder.decode(bytes);

// Fills a console with the command and what the program printed, standard error marked.
function showRun(console_, run) {
  console_.replaceChildren();
  const command = document.createElement('span');
  command.className = 'command';
  command.textContent = commandLine(run) + '\n';
  console_.append(command);
  for (const chunk of run.printed) {
    const span = document.createElement('span');
    span.className = chunk.stream;
    span.textContent = text(chunk.bytes);
    console_.append(span);
  }
  if (run.status === null) {
    const span = document.createElement('span');
    span.className = 'crash';
    span.textContent = run.program + ' stopped: ' + run.crash + '\n';
    console_.append(span);
  } else if (run.status !== 0) {
    const span = document.createElement('span');
    span.className = 'status';
    span.textContent = '(exit status ' + run.status + ')\n';
    console_.append(span);
  }
}

// --- Actions ---------------------------------------------------------------------------------

let busy = false;
let moduleBytes = null;  // the module, once one was dropped
let codeBytes = null;    // velmora's code from the last conversion that worked

function updateButtons() {
  $('convert-button').disabled = busy || moduleBytes === null;
  $('play-button').disabled = busy || codeBytes === null;
  $('world-button').disabled = busy || codeBytes === null;
  $('board-button').disabled = busy || codeBytes === null;
}

// Runs steps, each a function giving the run it made (or null to stop there), with the progress
// shown and the buttons held; the first run that fails is shown in the failure panel and ends
// the action. Gives the runs when all succeeded, null otherwise.
async function action(steps) {
  busy = true;
  updateButtons();
  const started = performance.now();
  const status = $('status');
  $('status-time').textContent = '';
  const timer = setInterval(() => {
    $('status-time').textContent = ((performance.now() - started) / 1000).toFixed(0) + ' s';
  }, 1000);
  status.hidden = false;
  const runs = [];
  try {
    for (const step of steps) {
      const [program, args, files] = step(runs);
      $('status-text').textContent = program + ' is running: ' + commandLine({ program, args }).slice(2);
      const run = await runProgram(program, args, files);
      runs.push(run);
      if (!succeeded(run)) {
        showRun($('failure-console'), run);
        $('failure').hidden = false;
        return null;
      }
    }
    $('failure').hidden = true;
    return runs;
  } finally {
    clearInterval(timer);
    status.hidden = true;
    busy = false;
    updateButtons();
  }
}

function hideResults(...ids) {
  for (const id of ids) $(id).hidden = true;
}

function setDownload(anchor, bytes, type) {
  if (anchor.href) URL.revokeObjectURL(anchor.href);
  anchor.href = URL.createObjectURL(new Blob([bytes], { type }));
}

async function loadModule(file) {
  if (busy || !file) return;
  moduleBytes = new Uint8Array(await file.arrayBuffer());
  codeBytes = null;
  $('module-name').textContent = file.name + ' (' + moduleBytes.length.toLocaleString('en') + ' bytes) is ' + MODULE_FILE + ' below.';
  $('title').value = file.name.replace(/\.[^.]*$/, '');
  $('failure').hidden = true;
  hideResults('convert-result', 'play-result', 'world-result');
  updateButtons();
}

async function convert() {
  const args = [MODULE_FILE];
  for (const id of ['channel-1', 'channel-2']) {
    const channel = $(id).value.trim();
    if (channel !== '') args.push('-c', channel);
  }
  const rows = document.querySelector('input[name="rows"]:checked').value;
  if (rows !== '') args.push(rows);
  args.push('-o', CODE_FILE);
  const runs = await action([() => ['velmora', args, { [MODULE_FILE]: moduleBytes }]]);
  if (runs === null) return;
  const [run] = runs;
  codeBytes = run.files[CODE_FILE];
  showRun($('convert-console'), run);
  $('code').textContent = text(codeBytes);
  setDownload($('code-download'), codeBytes, 'text/plain');
  $('convert-result').hidden = false;
  hideResults('play-result', 'world-result');
  updateButtons();
}

async function play() {
  const code = { [CODE_FILE]: codeBytes };
  const runs = await action([
    () => ['velmora-preview', [CODE_FILE, '-o', WAV_FILE, '--speed', $('game-speed').value], code],
    () => ['velmora-preview', [CODE_FILE, '--speeds'], code],
  ]);
  if (runs === null) return;
  const [render, speeds] = runs;
  showRun($('play-console'), render);
  showRun($('speeds-console'), speeds);
  const audio = $('audio');
  if (audio.src) URL.revokeObjectURL(audio.src);
  audio.src = URL.createObjectURL(new Blob([render.files[WAV_FILE]], { type: 'audio/wav' }));
  $('play-result').hidden = false;
  audio.play().catch(() => {});  // the browser may want a press of the player's own button
}

async function makeWorld(output) {
  const args = [CODE_FILE, '-o', output];
  const title = $('title').value;
  if (title !== '') args.push('--title', title);
  const runs = await action([() => ['velmora-world', args, { [CODE_FILE]: codeBytes }]]);
  if (runs === null) return;
  const [run] = runs;
  showRun($('world-console'), run);
  $('world-result').hidden = false;
  const anchor = document.createElement('a');
  anchor.download = output;
  setDownload(anchor, run.files[output], 'application/octet-stream');
  anchor.click();
  setTimeout(() => URL.revokeObjectURL(anchor.href), 60000);
}

// --- Wiring ----------------------------------------------------------------------------------

function main() {
  if (location.protocol === 'file:') {
    $('failure-console').textContent =
      'This page runs its programs in a Web Worker, which browsers do not start from a file opened\n' +
      'on disk. Serve the folder instead, for instance with: python3 -m http.server\n';
    $('failure').hidden = false;
  }
  // A file dropped beside a drop zone would make the browser leave the page to show it.
  window.addEventListener('dragover', event => event.preventDefault());
  window.addEventListener('drop', event => event.preventDefault());
  const drop = $('module-drop');
  drop.addEventListener('dragover', event => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', event => {
    event.preventDefault();
    drop.classList.remove('over');
    loadModule(event.dataTransfer.files[0]);
  });
  $('module-file').addEventListener('change', event => loadModule(event.target.files[0]));
  $('convert-form').addEventListener('submit', event => {
    event.preventDefault();
    if (!busy) convert();
  });
  $('play-form').addEventListener('submit', event => {
    event.preventDefault();
    if (!busy) play();
  });
  $('world-button').addEventListener('click', () => busy || makeWorld(WORLD_FILE));
  $('board-button').addEventListener('click', () => busy || makeWorld(BOARD_FILE));
  updateButtons();
}

main();
