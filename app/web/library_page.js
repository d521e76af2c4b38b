// JavaScript linked into the program (emcc --js-library).
mergeInto(LibraryManager.library, {
  // SDL hands its new audio context here to be resumed on the player's first touch. The page's start-up
  // (pre.js) does that on the events browsers accept as a gesture: resuming on touchstart, as emscripten's own
  // helper does, is refused with a console warning for every try.
  $autoResumeAudioContext: function(context) {},
});
