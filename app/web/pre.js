// The page's half of the start-up, run before the program (emcc --pre-js): the command line from the page's
// address and config.json, the data folder on IndexedDB loaded before the game starts, the browsers' rule that
// sound starts with a touch, and what the page's scripts (and tests) may ask the running game.
Module['noInitialRun'] = true;

(function () {
  // A build with threads loads this file into its workers too; the page's start-up is the page's alone.
  if (Module['ENVIRONMENT_IS_PTHREAD'] || typeof window === 'undefined') return;

  // Names on the page's address that are flags of the run; any other name with a dot is a setting (--set).
  var flags = { autoplay: '--autoplay', seed: '--seed', bot: '--bot', scene: '--scene', frames: '--frames' };

  function describe(error) {
    if (!error) return 'unknown reason';
    return error.name && error.message ? error.name + ': ' + error.message : String(error.message || error.name || error);
  }

  function flatten(prefix, value, out) {
    if (value !== null && typeof value === 'object' && !Array.isArray(value)) {
      Object.keys(value).forEach(function (key) { flatten(prefix ? prefix + '.' + key : key, value[key], out); });
    } else {
      out.push([prefix, String(value)]);
    }
  }

  // config.json beside the page: {"remote_config.url": "https://..."}, or the same nested by the key's parts.
  var config = fetch('config.json', { cache: 'no-cache' }).then(function (response) {
    if (!response.ok) {
      if (response.status !== 404) console.warn('config.json cannot be read (HTTP ' + response.status + '); the defaults apply');
      return {};
    }
    return response.json();
  }).then(function (json) {
    if (json === null || typeof json !== 'object' || Array.isArray(json)) {
      console.warn('config.json holds no JSON object; it is ignored');
      return [];
    }
    var settings = [];
    flatten('', json, settings);
    return settings;
  }, function (error) {
    console.warn('config.json cannot be read (' + describe(error) + '); the defaults apply');
    return [];
  });

  // config.json first, then the address, so that the address wins.
  function commandLine(settings) {
    var args = ['--data-dir', '/data'];
    settings.forEach(function (setting) { args.push('--set', setting[0] + '=' + setting[1]); });
    new URLSearchParams(location.search).forEach(function (value, name) {
      if (Object.prototype.hasOwnProperty.call(flags, name)) {
        args.push(flags[name], value);
      } else if (name.indexOf('.') > 0) {
        args.push('--set', name + '=' + value);
      } else {
        console.warn('The page parameter "' + name + '" means nothing to the game; it is ignored');
      }
    });
    return args;
  }

  // Start-up milestones on the page's timeline (performance.getEntriesByType('mark')), for bench/web/run.
  function mark(name) {
    if (typeof performance !== 'undefined' && performance.mark) performance.mark(name);
  }

  // The data folder lives in memory, mounted on IndexedDB: loaded whole before the game starts, and flushed
  // after each committed write (engine/prefs/web/SaveFlush.cpp). A write is durable once the flush that
  // covers it has completed: `pending` counts those still on their way, whenDurable() waits for none.
  var saves = {
    available: true,
    pending: 0,
    flushing: false,
    again: false,
    warned: false,
    waiting: [],
    load: function () {
      return new Promise(function (resolve) {
        try {
          FS.mkdir('/data');
          FS.mount(IDBFS, {}, '/data');
        } catch (error) {
          saves.unavailable(error);
          resolve();
          return;
        }
        FS.syncfs(true, function (error) {
          if (error) saves.unavailable(error);
          mark('wc:saves-loaded');
          resolve();
        });
      });
    },
    unavailable: function (why) {
      saves.available = false;
      console.warn('Saved progress is not available in this browser (' + describe(why) +
                   '): the game starts from the defaults and keeps nothing');
    },
    flush: function () {
      if (!saves.available) return;
      saves.pending++;
      if (saves.flushing) {
        saves.again = true;
        return;
      }
      saves.start();
    },
    start: function () {
      saves.flushing = true;
      saves.again = false;
      var covered = saves.pending;
      FS.syncfs(false, function (error) {
        saves.flushing = false;
        if (error) {
          if (!saves.warned) {
            saves.warned = true;
            console.warn('The browser did not store the progress (' + describe(error) +
                         '); the game plays on and tries again with the next save');
          }
        } else {
          saves.pending -= covered;
        }
        if (saves.again) {
          saves.start();
        } else if (saves.pending === 0) {
          var waiting = saves.waiting;
          saves.waiting = [];
          waiting.forEach(function (resolve) { resolve(); });
        }
      });
    },
    whenDurable: function () {
      if (!saves.available) return Promise.reject(new Error('this browser keeps no saved progress'));
      if (saves.pending === 0) return Promise.resolve();
      return new Promise(function (resolve) { saves.waiting.push(resolve); });
    }
  };

  // Browsers start a page's sound only after the player has touched it; SDL opened its audio context at start.
  function resumeAudio() {
    var context = Module['SDL2'] && Module['SDL2'].audioContext;
    if (context && context.state === 'suspended') context.resume();
  }
  ['touchend', 'mousedown', 'pointerup', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeAudio, true);
  });

  // The save database is opened while the program downloads and compiles (preInit runs once the file system's
  // code exists), so that loading the saves later costs no open round trip. The files themselves are copied
  // into the data folder only once the program's memory exists (the copy writes through it), and main starts
  // only after that: nothing reads or writes a persisted value before the saves are in.
  Module['preInit'] = [].concat(Module['preInit'] || [], function () {
    try {
      if (typeof IDBFS === 'object' && typeof IDBFS.getDB === 'function') IDBFS.getDB('/data', function () {});
    } catch (error) {
      // saves.load() says what is wrong with the storage.
    }
  });
  Module['onRuntimeInitialized'] = function () {
    mark('wc:runtime-ready');
    Promise.all([config, saves.load()]).then(function (ready) {
      mark('wc:main');
      callMain(commandLine(ready[0]));
    });
  };
  // The assets beyond the first frame's are a package of their own (wendlecove-rest.data), fetched once the
  // first frame is drawn, so that neither its download nor the copy of its files into the file system holds
  // the first frame up; the frames after the first wait until `arrived` (app/web/PageRun.cpp).
  var assets = {
    arrived: false,
    started: false,
    fetch: function () {
      if (assets.started) return;
      assets.started = true;
      var removeRunDependency = Module['removeRunDependency'];
      Module['removeRunDependency'] = function (id) {
        removeRunDependency(id);
        if (id === 'datafile_wendlecove-rest.data') assets.arrived = true;
      };
      var script = document.createElement('script');
      script.src = 'wendlecove-rest.js';
      script.onerror = function () {
        console.error('The game\'s assets (wendlecove-rest.js) could not be loaded: the game cannot go on ' +
                      'from its loading screen; reloading the page tries again');
      };
      document.body.appendChild(script);
    }
  };
  var onFirstFrame = Module['onFirstFrame'];
  Module['onFirstFrame'] = function () {
    var result = typeof onFirstFrame === 'function' ? onFirstFrame.apply(this, arguments) : undefined;
    assets.fetch();
    return result;
  };
  Module['wcAssets'] = assets;
  Module['wcSaves'] = saves;
  // {"ClearedLevel": n, "TotalCoin": n} from the save store of the running game.
  Module['wcPrefs'] = function () { return JSON.parse(UTF8ToString(Module['_wc_page_prefs']())); };
})();
