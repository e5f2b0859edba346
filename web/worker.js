// Runs the programs for the page, away from its thread, so that a long run never stops the tab.
//
// The page first asks for its programs to be made ready, { prepare: ['velmora-survey', ...] }:
// each is loaded and compiled in turn, ahead of its first run, and nothing is answered.
//
// A request names a program, its command line and the files to put into its working folder:
//   { id, program: 'velmora', args: ['song.mod', '-o', 'song.txt'], files: { 'song.mod': bytes } }
// Each request runs in a fresh instance of the program's WebAssembly module: main is called once
// with the command line, on the files in the instance's in-memory file system, and the instance
// ends with the program. The answer holds what the run gave, nothing else:
//   { id, status, printed: [{ stream: 'stdout' | 'stderr', bytes }], files: { name: bytes } }
// status is the exit status (null when the module stopped without one, with the reason in
// crash); printed is standard output and standard error in the order they were written; files
// are the files the program left in its folder that it was not given as they are.
//
// A request may also name a file the program writes, stream: 'song.wav', to have its bytes while
// it is written: they come in order, in pieces, { id, piece: bytes }, before the answer, so that
// the page can play the first while the program writes the rest. Each piece is twice as long as
// the one before, up to a most, so that the first comes soon and the rest in few messages.
'use strict';

const FOLDER = '/work';

// Each module is fetched and compiled once; every run instantiates it afresh. A module that
// could not be loaded is asked for again by the next run.
const compiled = new Map();

function compiledModule(program) {
  if (!compiled.has(program)) {
    const loading = fetch(program + '.wasm')
      .then(response => {
        if (!response.ok) throw new Error('could not load ' + program + '.wasm');
        return response.arrayBuffer();
      })
      .then(bytes => WebAssembly.compile(bytes));
    loading.catch(() => compiled.delete(program));
    compiled.set(program, loading);
  }
  return compiled.get(program);
}

// program.js defines the function that makes an instance, named after the program.
function factoryOf(program) {
  const name = program.replace(/-/g, '_');
  if (typeof self[name] !== 'function') importScripts(program + '.js');
  return self[name];
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

function describe(thrown) {
  return String(thrown && thrown.message ? thrown.message : thrown);
}

const FIRST_PIECE = 8192;
const LONGEST_PIECE = 1 << 20;

// Sends the bytes written to the file request.stream as pieces, from when the file is created.
// The programs write a file under a name of their own beside it (NAME.partN), renamed to NAME
// once it is whole: the bytes written under either name are the file's.
function streamWrites(fs, request) {
  const written = new RegExp('^' + FOLDER + '/' + request.stream.replace(/[^\w]/g, '\\$&') + '(\\.part\\d+)?$');
  let piece = new Uint8Array(FIRST_PIECE);
  let filled = 0;
  const send = () => {
    if (filled === 0) return;
    const bytes = piece.slice(0, filled);
    self.postMessage({ id: request.id, piece: bytes }, [bytes.buffer]);
    if (piece.length < LONGEST_PIECE) piece = new Uint8Array(piece.length * 2);
    filled = 0;
  };
  const write = fs.write;
  fs.write = (stream, buffer, offset, length, ...rest) => {
    const count = write.call(fs, stream, buffer, offset, length, ...rest);
    if (written.test(stream.path)) {
      for (let at = offset; at < offset + count;) {
        const taken = Math.min(offset + count - at, piece.length - filled);
        piece.set(buffer.subarray(at, at + taken), filled);
        filled += taken;
        at += taken;
        if (filled === piece.length) send();
      }
    }
    return count;
  };
  // The bytes after the last whole piece, once the program has ended.
  return send;
}

async function run(request) {
  const wasm = await compiledModule(request.program);
  const factory = factoryOf(request.program);
  const printed = [];
  const byteWriter = stream => byte => {
    if (byte === null) return;
    let last = printed[printed.length - 1];
    if (last === undefined || last.stream !== stream) {
      last = { stream, bytes: [] };
      printed.push(last);
    }
    last.bytes.push(byte & 0xff);
  };
  let status = null;
  let crash = null;
  // The instance is ready when the factory's promise is; an instance that cannot be made (no
  // memory for it, say) ends the run instead.
  let notMade;
  const failed = new Promise((resolve, reject) => { notMade = reject; });
  const instance = await Promise.race([failed, factory({
    thisProgram: request.program,
    noInitialRun: true,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then(receive, notMade);
      return {};
    },
    // Standard input is empty; standard output and standard error reach the page byte for byte.
    preRun: [module => module.FS.init(() => null, byteWriter('stdout'), byteWriter('stderr'))],
    // Called when main ends (thrown is then the runtime's ExitStatus) and when the module stops
    // on a fault of its own, such as memory running out.
    quit(code, thrown) {
      if (thrown && thrown.name === 'ExitStatus') status = code;
      else crash = describe(thrown);
      throw thrown;
    },
  })]);
  const fs = instance.FS;
  fs.mkdir(FOLDER);
  fs.chdir(FOLDER);
  for (const [name, bytes] of Object.entries(request.files)) fs.writeFile(name, bytes);

  const sendRest = request.stream ? streamWrites(fs, request) : () => {};
  try {
    instance.callMain(request.args);
  } catch (thrown) {
    if (status === null && crash === null) crash = describe(thrown);
  }
  sendRest();

  const files = {};
  for (const name of fs.readdir(FOLDER)) {
    if (name === '.' || name === '..' || !fs.isFile(fs.stat(FOLDER + '/' + name).mode)) continue;
    const bytes = fs.readFile(FOLDER + '/' + name);
    if (!(name in request.files) || !sameBytes(bytes, request.files[name])) files[name] = bytes;
  }
  const answer = {
    id: request.id,
    status: crash === null ? status : null,
    crash,
    printed: printed.map(chunk => ({ stream: chunk.stream, bytes: Uint8Array.from(chunk.bytes) })),
    files,
  };
  const transfers = Object.values(files).map(bytes => bytes.buffer)
    .concat(answer.printed.map(chunk => chunk.bytes.buffer));
  self.postMessage(answer, transfers);
}

// A program that cannot be loaded now is left to its first run, which loads it again and says
// why it could not.
async function prepare(programs) {
  for (const program of programs) {
    try {
      await compiledModule(program);
      factoryOf(program);
    } catch {
      // Left to the first run, as said above.
    }
  }
}

// One run at a time, in the order the page asks; the preparation goes on beside the runs.
let queue = Promise.resolve();
self.onmessage = event => {
  const request = event.data;
  if (request.prepare) {
    prepare(request.prepare);
    return;
  }
  queue = queue.then(() => run(request)).catch(failure => {
    self.postMessage({ id: request.id, status: null, crash: describe(failure), printed: [], files: {} });
  });
};
