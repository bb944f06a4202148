#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// File dialogs: "chooseFileToOpen", "chooseFilesToOpen", "chooseFileToSave" (+ "proposedName")
// and "chooseFolder", each with optional "title", "startFolder" and "filters"
// [{"name", "extensions"}]. Answers the chosen path ("chooseFilesToOpen": the list of chosen
// paths), or null when the user cancels. The dialog is modal to the window; the call returns
// at once and is answered when it closes.
void registerFileDialogPlugin(engine::PluginRegistrar* registrar);
}
