#pragma once
// The web page keeps the data folder (the save store and the services' files) in memory, mounted on the
// browser's IndexedDB (IDBFS) and loaded from it before the game starts (app/web/pre.js). A write reaches
// IndexedDB only when the folder is flushed; RequestSaveFlush starts that after a committed write. Flushes
// never overlap: one asked for during another follows it. The page's Module.wcSaves.pending counts writes
// not yet durable, and Module.wcSaves.whenDurable() resolves once there are none.
namespace wc::web {

void RequestSaveFlush();

}  // namespace wc::web
