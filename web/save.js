// The page's save: the folder /save is IndexedDB behind the file system. It is copied in before
// main runs, so the game starts from the saved progress. Each change is copied back at once (one
// copy at a time; changes made during a copy are taken by one more copy after it), and the
// folder is copied again when the page is hidden, in case a copy was cut short.
Module['truckloadSave'] = {
  folder: '/save',
  problem: '',  // why this browser keeps nothing for the page ("" while it does)
  busy: false,
  again: false,
  failed: false,
  stamp: 0,
  copies: 0,

  load: function () {
    var save = this;
    FS.mkdir(save.folder);
    try {
      FS.mount(IDBFS, {}, save.folder);
    } catch (e) {
      save.problem = 'the save folder cannot be mounted: ' + e;
      return;
    }
    addRunDependency('truckload-save');
    FS.syncfs(true, function (error) {
      if (error) save.problem = 'this browser keeps no saved data for the page (' + error + ')';
      removeRunDependency('truckload-save');
    });
  },

  sync: function () {
    var save = this;
    if (save.problem) return;
    if (save.busy) {
      save.again = true;
      return;
    }
    save.busy = true;
    save.again = false;
    FS.syncfs(false, function (error) {
      save.busy = false;
      save.copies++;
      if (error && !save.failed) err('truckload: progress could not be saved in this browser (' + error + ')');
      save.failed = !!error;
      if (save.again) save.sync();
    });
  },

  synced: function () {
    return !this.problem && !this.busy && !this.again && !this.failed;
  },
};

Module['preRun'] = [].concat(Module['preRun'] || [], function loadSave() {
  Module['truckloadSave'].load();
});

document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module['truckloadSave'].sync();
});
window.addEventListener('pagehide', function () {
  Module['truckloadSave'].sync();
});
