// Under Node a command-line tool sees the host's folders under their own paths and starts in the
// host's working directory, so file arguments mean what they mean on the desktop. /dev and /proc
// stay the module's own, and /assets holds the packed assets.
Module['preRun'] = [].concat(Module['preRun'] || [], function mountHostFolders() {
  var hostFs = require('fs');
  var keep = ['dev', 'proc', 'sys', 'assets'];
  hostFs.readdirSync('/').forEach(function (name) {
    var folder = '/' + name;
    if (keep.indexOf(name) >= 0) return;
    try {
      if (!hostFs.statSync(folder).isDirectory()) return;
    } catch (e) {
      return;
    }
    if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
    FS.mount(NODEFS, { root: folder }, folder);
  });
  // getpid() gives the same number in every module, so files named after it would be shared by
  // tools running side by side: each process gets a temporary folder of its own instead.
  if (typeof ENV === 'object') {
    var tmp = hostFs.mkdtempSync(require('path').join(require('os').tmpdir(), 'truckload-node-'));
    ENV['TMPDIR'] = tmp;
    process.on('exit', function () {
      hostFs.rmSync(tmp, { recursive: true, force: true });
    });
  }
  try {
    FS.chdir(process.cwd());
  } catch (e) {
    // A working directory outside the mounted folders: relative paths start at /.
  }
});
