// The page: it runs velmora's programs in worker.js and shows what they printed and wrote. It
// computes nothing of its own. Each action is one or more runs of a program with a command line;
// only when every run of an action has succeeded do its results replace those on the page, so a
// failed action leaves the previous results in place and shows the program's own message.
'use strict';

const MODULE_FILE = 'song.mod';
const SURVEY_ROLL_FILE = 'channels.png';
const CODE_FILE = 'song.txt';
const WAV_FILE = 'song.wav';
const PLAY_ROLL_FILE = 'song.png';
const WORLD_FILE = 'SONG.ZZT';
const BOARD_FILE = 'SONG.BRD';

const $ = id => document.getElementById(id);

// --- Running the programs ------------------------------------------------------------------

// The programs, in the order of the steps that first run them.
const PROGRAMS = ['velmora-survey', 'velmora', 'velmora-preview', 'velmora-world'];

let worker = null;
const pending = new Map();
let nextRequest = 1;

// The worker loads and compiles every program as soon as the page is idle, so that no step
// waits for its program (browsers without requestIdleCallback wait half a second instead).
function startWorker() {
  worker = new Worker('worker.js');
  worker.onmessage = event => {
    const answer = event.data;
    const waiting = pending.get(answer.id);
    if (answer.piece !== undefined) {
      waiting.piece(answer.piece);
      return;
    }
    if (waiting.piece !== null) waiting.piece.end();
    waiting.resolve(answer);
    pending.delete(answer.id);
  };
  const whenIdle = window.requestIdleCallback || (then => setTimeout(then, 500));
  whenIdle(() => worker.postMessage({ prepare: PROGRAMS }));
}

// A run: { program, args, status, crash, printed, files }. With stream, piece is given the
// bytes of that file, in order, while the program writes it.
function runProgram(program, args, files, stream = null, piece = null) {
  const id = nextRequest++;
  return new Promise(resolve => {
    pending.set(id, { resolve: answer => resolve(Object.assign({ program, args }, answer)), piece });
    worker.postMessage({ id, program, args, files, stream });
  });
}

const succeeded = run => run.status === 0;

// A word as a shell takes it: quoted when it has a character the shell would read.
const shellWord = word => (/^[\w.,+:\/=-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'");

// The command line as a shell would take it, for the page to show above the output.
function commandLine(run) {
  return '$ ' + [run.program].concat(run.args).map(shellWord).join(' ');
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
    span.className = 'exit';
    span.textContent = '(exit status ' + run.status + ')\n';
    console_.append(span);
  }
}

// --- The sound as it is written --------------------------------------------------------------

// velmora-preview's WAV file is a header of 44 bytes, then the samples: 16-bit, little-endian,
// mono, 44100 a second. The header and every piece but the last are of an even number of bytes,
// so no sample is split between two pieces.
const WAV_HEADER_SIZE = 44;
const SAMPLE_RATE = 44100;
// The first piece starts this long after it comes, time for the browser to take it; the pieces
// are handed to the browser this far ahead of where it plays, a second of sound in each.
const LEAD = 0.05;
const AHEAD = 3;
const PART = SAMPLE_RATE;

let audioContext = null;
let sound = null;  // the sound being played: its pieces not yet handed over, where it is, its parts

function stopSound() {
  if (sound === null) return;
  clearInterval(sound.timer);
  for (const source of sound.sources) source.stop();
  sound = null;
  $('stop-button').disabled = true;
}

// Hands the browser the parts of the sound that start before its time is AHEAD seconds on,
// each where the one before ends on the context's timeline: frame n of the sound plays at
// start + n / 44100, so the parts join without a gap. A part that would start in the past (the
// program behind the playing) moves the rest later instead.
function scheduleSound(playing) {
  if (playing.pieces.length === 0 && playing.written) clearInterval(playing.timer);
  while (playing.pieces.length > 0) {
    const now = audioContext.currentTime;
    if (playing.start === null || playing.start + playing.frames / SAMPLE_RATE < now) {
      playing.start = now + LEAD - playing.frames / SAMPLE_RATE;
    }
    const when = playing.start + playing.frames / SAMPLE_RATE;
    if (when > now + AHEAD) return;
    const piece = playing.pieces[0];
    const count = Math.min(PART, (piece.length - playing.offset) / 2);
    const buffer = audioContext.createBuffer(1, count, SAMPLE_RATE);
    const samples = buffer.getChannelData(0);
    const view = new DataView(piece.buffer, piece.byteOffset + playing.offset, 2 * count);
    for (let i = 0; i < count; ++i) samples[i] = view.getInt16(2 * i, true) / 32768;
    playing.offset += 2 * count;
    if (playing.offset === piece.length) {
      playing.pieces.shift();
      playing.offset = 0;
    }
    const source = audioContext.createBufferSource();
    source.buffer = buffer;
    source.connect(audioContext.destination);
    // The last part heard to its end ends the sound.
    source.onended = () => {
      playing.sources.splice(playing.sources.indexOf(source), 1);
      if (sound === playing && playing.written && playing.pieces.length === 0 && playing.sources.length === 0) stopSound();
    };
    playing.sources.push(source);
    source.start(when);
    playing.frames += count;
  }
}

// Plays a WAV file from its first piece on, as velmora-preview writes it; gives what takes each
// piece, whose end() says that the file is whole. The sound before stops.
function playAsWritten() {
  stopSound();
  $('audio').pause();
  if (audioContext === null) audioContext = new AudioContext({ sampleRate: SAMPLE_RATE });
  // A browser may keep the sound for the user's first press on the page.
  audioContext.resume().catch(() => {});
  const playing = { pieces: [], offset: 0, start: null, frames: 0, sources: [], timer: null, skip: WAV_HEADER_SIZE, written: false };
  playing.timer = setInterval(() => scheduleSound(playing), 250);
  sound = playing;
  $('stop-button').disabled = false;
  const take = bytes => {
    const skipped = Math.min(playing.skip, bytes.length);
    playing.skip -= skipped;
    if (skipped < bytes.length) playing.pieces.push(bytes.subarray(skipped));
    if (sound === playing) scheduleSound(playing);
  };
  take.end = () => {
    playing.written = true;
  };
  return take;
}

// --- Actions ---------------------------------------------------------------------------------

let busy = false;
let finishedActions = 0;  // shown on the status bar's data-finished, for whoever waits on it
let moduleBytes = null;   // the module whose survey worked last
let codeBytes = null;     // velmora's code from the last conversion that worked
let world = null;         // { name, bytes }: the world whose boards were listed last

function updateButtons() {
  $('convert-button').disabled = busy || moduleBytes === null;
  $('module-button').disabled = busy || moduleBytes === null;
  for (const button of document.querySelectorAll('#survey-table .listen')) button.disabled = busy;
  $('play-button').disabled = busy || codeBytes === null;
  $('world-button').disabled = busy || codeBytes === null;
  $('board-button').disabled = busy || codeBytes === null;
  $('into-button').disabled = busy || codeBytes === null || world === null;
}

// Runs the programs one after the other, each given as [program, args, files] (and, for a run
// whose file is played as it is written, the file's name and what takes its pieces), or as a
// function that makes that of the runs before it; with the progress shown and the buttons
// held. The first run that fails is shown in the failure panel and ends the action. Gives the
// runs when all succeeded, null otherwise.
async function action(steps) {
  // Holding the buttons takes the focus from the one pressed: it gets it back when the action
  // ends, unless the user has put the focus elsewhere meanwhile.
  const pressed = document.activeElement;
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
      const [program, args, files, stream, piece] = typeof step === 'function' ? step(runs) : step;
      $('status-text').textContent = 'Running ' + commandLine({ program, args }).slice(2);
      const run = await runProgram(program, args, files, stream, piece);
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
    status.dataset.finished = ++finishedActions;
    updateButtons();
    const focused = document.activeElement;
    if (pressed !== null && pressed !== document.body && (focused === null || focused === document.body)) pressed.focus();
  }
}

function hideResults(...ids) {
  for (const id of ids) $(id).hidden = true;
}

function setDownload(anchor, bytes, type) {
  if (anchor.href) URL.revokeObjectURL(anchor.href);
  anchor.href = URL.createObjectURL(new Blob([bytes], { type }));
}

function setPicture(image, bytes) {
  if (image.src) URL.revokeObjectURL(image.src);
  image.src = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
}

function offerDownload(name, bytes) {
  const anchor = document.createElement('a');
  anchor.download = name;
  setDownload(anchor, bytes, 'application/octet-stream');
  anchor.click();
  setTimeout(() => URL.revokeObjectURL(anchor.href), 60000);
}

// The command line that converts the module as the form asks.
function conversionArgs() {
  const args = [MODULE_FILE];
  for (const id of ['channel-1', 'channel-2']) {
    const channel = $(id).value.trim();
    if (channel !== '') args.push('-c', channel);
  }
  const rows = document.querySelector('input[name="rows"]:checked').value;
  if (rows !== '') args.push(rows);
  args.push('-o', CODE_FILE);
  return args;
}

const conversionStep = bytes => ['velmora', conversionArgs(), { [MODULE_FILE]: bytes }];

// The sound of the code at the chosen game speed, played as velmora-preview writes it.
function soundStep(code) {
  return ['velmora-preview', [CODE_FILE, '-o', WAV_FILE, '--speed', $('game-speed').value], { [CODE_FILE]: code }, WAV_FILE, playAsWritten()];
}

// A dropped module is heard first: converted with the chosen channels, and played while its
// sound is rendered. Then it is surveyed, and only a module the survey could read replaces the
// one before, with the conversion and its sound (or the conversion's failure, when the
// channels chosen do not suit it); last come the pictures and the table of what ZZT plays.
async function loadModule(file) {
  if (busy || !file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (busy) return;
  const heard = await action([conversionStep(bytes), runs => soundStep(runs[0].files[CODE_FILE])]);
  const runs = await action([['velmora-survey', [MODULE_FILE, '--roll', SURVEY_ROLL_FILE], { [MODULE_FILE]: bytes }]]);
  if (runs === null) {
    if (heard !== null) stopSound();
    return;
  }
  const [survey] = runs;
  moduleBytes = bytes;
  codeBytes = null;
  $('module-name').textContent = file.name + ' (' + bytes.length.toLocaleString('en') + ' bytes) is ' + MODULE_FILE + ' below.';
  $('title').value = file.name.replace(/\.[^.]*$/, '');
  showRun($('survey-console'), survey);
  showSurveyTable(survey);
  setPicture($('survey-roll'), survey.files[SURVEY_ROLL_FILE]);
  $('survey-result').hidden = false;
  hideResults('listen-result', 'module-result', 'convert-result', 'play-result', 'world-result', 'into-console');
  updateButtons();
  if (heard === null) {
    // The conversion's failure, still in the failure panel, shown again.
    stopSound();
    $('failure').hidden = false;
    return;
  }
  const [conversion, render] = heard;
  showConversion(conversion);
  await showSound(render);
}

// --- The survey's table ---------------------------------------------------------------------

// velmora-survey prints a few lines about the song, a blank line, then its table: a line of
// column names, each column as wide as its name with two spaces between columns (the numbers
// right-aligned under their names, the notes left-aligned) and the last column running to the
// end of the line; a row for each channel, its number first; then perhaps a footnote. The
// columns are found where the names stand in the name line: a name is words one space apart.
function readSurvey(output) {
  const lines = output.split('\n');
  const heading = lines.findIndex(line => line.startsWith('channel  '));
  if (heading < 0) return null;
  const columns = Array.from(lines[heading].matchAll(/\S+(?: \S+)*/g), found => ({ name: found[0], start: found.index }));
  const rows = [];
  let at = heading + 1;
  for (; at < lines.length && /^ *\d+  /.test(lines[at]); ++at) {
    const line = lines[at];
    rows.push(columns.map((column, i) => line.slice(column.start, i + 1 < columns.length ? columns[i + 1].start : undefined).trim()));
  }
  const notEmpty = line => line !== '';
  return { about: lines.slice(0, heading).filter(notEmpty), names: columns.map(column => column.name), rows,
           footnote: lines.slice(at).filter(notEmpty) };
}

function cell(kind, content) {
  const element = document.createElement(kind);
  element.textContent = content;
  return element;
}

function rowButton(label, name, className, then) {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = className;
  button.textContent = label;
  button.setAttribute('aria-label', name);
  button.addEventListener('click', then);
  return button;
}

// The survey's table as a table of the page, each channel with what chooses it and what plays it.
function showSurveyTable(run) {
  const survey = readSurvey(run.printed.filter(chunk => chunk.stream === 'stdout').map(chunk => text(chunk.bytes)).join(''));
  const table = $('survey-table');
  table.replaceChildren();
  $('survey-heading').replaceChildren();
  if (survey === null) return;
  for (const line of survey.about) $('survey-heading').append(cell('p', line));
  // The controls stand beside the channel's number, in sight however wide the names are.
  const head = document.createElement('tr');
  for (const name of survey.names) head.append(cell('th', name));
  const controlsHead = cell('th', 'choose, hear');
  controlsHead.className = 'controls';
  head.firstChild.after(controlsHead);
  table.createTHead().append(head);
  const body = table.createTBody();
  for (const cells of survey.rows) {
    const channel = cells[0];
    const row = document.createElement('tr');
    for (const content of cells) row.append(cell('td', content));
    const controls = document.createElement('td');
    controls.className = 'controls';
    controls.append(
      rowButton('first', 'Channel ' + channel + ' as the first channel', 'choose', () => choose('channel-1', channel)),
      rowButton('second', 'Channel ' + channel + ' as the second channel', 'choose', () => choose('channel-2', channel)),
      rowButton('listen', 'Listen to channel ' + channel + ' alone', 'listen', () => busy || listen(channel, 'listen')));
    row.firstChild.after(controls);
    body.append(row);
  }
  $('survey-footnote').textContent = survey.footnote.join('\n');
  $('survey-footnote').hidden = survey.footnote.length === 0;
}

// Makes the channel the first or second (field) of the conversion. velmora takes a channel
// once: chosen for one field while the other holds it, it trades places with what the field
// held, and a second channel with no first moves up to be the first.
function choose(field, channel) {
  const chosen = $(field);
  const other = $(field === 'channel-1' ? 'channel-2' : 'channel-1');
  if (other.value.trim() === channel) other.value = chosen.value.trim();
  chosen.value = channel;
  if ($('channel-1').value.trim() === '') {
    $('channel-1').value = $('channel-2').value;
    $('channel-2').value = '';
  }
}

// A channel of the module alone (or every channel, 'all') as the tracker plays it, played as
// velmora-survey writes it; its console and WAV file are shown in the result named by prefix.
async function listen(channel, prefix) {
  const file = channel === 'all' ? 'module.wav' : 'channel' + channel + '.wav';
  const args = [MODULE_FILE, '--listen', channel, '-o', file];
  const runs = await action([['velmora-survey', args, { [MODULE_FILE]: moduleBytes }, file, playAsWritten()]]);
  if (runs === null) {
    stopSound();
    return;
  }
  const [run] = runs;
  showRun($(prefix + '-console'), run);
  const download = $(prefix + '-download');
  download.download = file;
  download.textContent = 'Download ' + file;
  setDownload(download, run.files[file], 'audio/wav');
  $(prefix + '-result').hidden = false;
}

function showConversion(run) {
  codeBytes = run.files[CODE_FILE];
  showRun($('convert-console'), run);
  $('code').textContent = text(codeBytes);
  setDownload($('code-download'), codeBytes, 'text/plain');
  $('convert-result').hidden = false;
  hideResults('play-result', 'world-result', 'into-console');
  updateButtons();
}

// A dropped world is listed; only a world velmora-world could read replaces the one before.
async function loadWorld(file) {
  if (busy || !file) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (busy) return;
  const runs = await action([['velmora-world', ['--boards', file.name], { [file.name]: bytes }]]);
  if (runs === null) return;
  world = { name: file.name, bytes };
  showRun($('boards-console'), runs[0]);
  $('boards-result').hidden = false;
  hideResults('into-console');
  updateButtons();
}

// The options of every ZZT file the page makes.
function worldOptions() {
  const options = [];
  if ($('loop').checked) options.push('--loop');
  if ($('compact').checked) options.push('--compact');
  return options;
}

async function convert() {
  const runs = await action([conversionStep(moduleBytes)]);
  if (runs !== null) showConversion(runs[0]);
}

// The sound, already playing, shown with its WAV file in the player; then the roll of what ZZT
// plays and the table of every speed, which take longer to make, as an action of their own.
async function showSound(render) {
  showRun($('play-console'), render);
  const audio = $('audio');
  if (audio.src) URL.revokeObjectURL(audio.src);
  audio.src = URL.createObjectURL(new Blob([render.files[WAV_FILE]], { type: 'audio/wav' }));
  hideResults('play-details');
  $('play-result').hidden = false;

  const code = { [CODE_FILE]: codeBytes };
  const speed = render.args[render.args.indexOf('--speed') + 1];
  const details = await action([
    ['velmora-preview', [CODE_FILE, '--roll', PLAY_ROLL_FILE, '--speed', speed], code],
    ['velmora-preview', [CODE_FILE, '--speeds'], code],
  ]);
  if (details === null) return;
  const [roll, speeds] = details;
  showRun($('roll-console'), roll);
  setPicture($('play-roll'), roll.files[PLAY_ROLL_FILE]);
  showRun($('speeds-console'), speeds);
  $('play-details').hidden = false;
}

async function play() {
  const sound = await action([soundStep(codeBytes)]);
  if (sound === null) {
    stopSound();
    return;
  }
  await showSound(sound[0]);
}

async function makeWorld(output) {
  const args = [CODE_FILE, '-o', output];
  const title = $('title').value;
  if (title !== '') args.push('--title', title);
  args.push(...worldOptions());
  const runs = await action([['velmora-world', args, { [CODE_FILE]: codeBytes }]]);
  if (runs === null) return;
  const [run] = runs;
  showRun($('world-console'), run);
  $('world-result').hidden = false;
  offerDownload(output, run.files[output]);
}

// The music as one more object of a board of the dropped world, written under the world's own
// name (velmora-world keeps the world as it was as NAME.BAK, which the page leaves out: the
// user has it).
async function addToWorld() {
  const args = [CODE_FILE, '--into', world.name, '--board', $('board').value, '-o', world.name];
  const name = $('object-name').value;
  if (name !== '') args.push('--name', name);
  if ($('replace').checked) args.push('--replace');
  args.push(...worldOptions());
  const runs = await action([['velmora-world', args, { [CODE_FILE]: codeBytes, [world.name]: world.bytes }]]);
  if (runs === null) return;
  const [run] = runs;
  showRun($('into-console'), run);
  $('into-console').hidden = false;
  offerDownload(world.name, run.files[world.name]);
}

// --- Wiring ----------------------------------------------------------------------------------

// Opened from the disk, the page can run nothing: it says how to serve its folder, named as the
// system names it (/home/me/page for file:///home/me/page/index.html, C:/page for
// file:///C:/page/index.html), and takes no file.
function askToServe() {
  const folder = decodeURIComponent(location.pathname.replace(/\/[^\/]*$/, '')).replace(/^\/([A-Za-z]:)/, '$1');
  $('serve-command').textContent = 'python3 -m http.server --directory ' + shellWord(folder) + ' 8000';
  $('serve-notice').hidden = false;
  $('module-file').disabled = true;
  $('world-file').disabled = true;
}

function main() {
  // A file dropped beside a drop zone would make the browser leave the page to show it.
  window.addEventListener('dragover', event => event.preventDefault());
  window.addEventListener('drop', event => event.preventDefault());
  if (location.protocol === 'file:') {
    askToServe();
    return;
  }
  startWorker();
  // The manifest, which lets the page be installed as an app, is linked only here: opened from
  // the disk, the page could not load it (browsers refuse it to a file URL).
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
  // From this visit on the page also works with no network (see service-worker.js); a browser
  // that keeps nothing for it still has the page as it is.
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('service-worker.js').catch(() => {});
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
  // The player plays the whole WAV file in place of the sound played as it was written; a press
  // anywhere lets the sound start where the browser kept it for one.
  $('audio').addEventListener('play', stopSound);
  $('stop-button').addEventListener('click', stopSound);
  $('module-button').addEventListener('click', () => busy || listen('all', 'module'));
  for (const kind of ['pointerdown', 'keydown']) {
    document.addEventListener(kind, () => audioContext !== null && audioContext.resume().catch(() => {}));
  }
  const worldDrop = $('world-drop');
  worldDrop.addEventListener('dragover', event => {
    event.preventDefault();
    worldDrop.classList.add('over');
  });
  worldDrop.addEventListener('dragleave', () => worldDrop.classList.remove('over'));
  worldDrop.addEventListener('drop', event => {
    event.preventDefault();
    worldDrop.classList.remove('over');
    loadWorld(event.dataTransfer.files[0]);
  });
  $('world-file').addEventListener('change', event => loadWorld(event.target.files[0]));
  $('into-form').addEventListener('submit', event => {
    event.preventDefault();
    if (!busy) addToWorld();
  });
  $('convert-form').addEventListener('submit', event => {
    event.preventDefault();
    if (!busy) convert();
  });
  $('play-form').addEventListener('submit', event => {
    event.preventDefault();
    if (!busy) play();
  });
  // Enter in the title makes the world, as its button (the form's first) does.
  $('new-world-form').addEventListener('submit', event => {
    event.preventDefault();
    if (!busy) makeWorld(event.submitter === $('board-button') ? BOARD_FILE : WORLD_FILE);
  });
  updateButtons();
}

main();
