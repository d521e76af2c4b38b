#pragma once
// ALSA writes its own "ALSA lib ..." lines to standard error while SDL probes for a sound device (a machine
// without a sound card prints eight before the game's own warning). This routes them to the log's debug level.

namespace wc {

// Before the audio subsystem opens; does nothing where libasound is absent (and in the browser).
void RouteAlsaErrorsToLog();

}  // namespace wc
