#pragma once

namespace orvanta::host {

// Creates a console for the process and sends standard output and standard error to it, the
// run-time library's streams and the engine's alike. Nothing happens when no console can be had.
void OpenOwnConsole();

}  // namespace orvanta::host
