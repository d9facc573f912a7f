#pragma once

#include <QString>

// Where the open and save dialogs start: the user's Documents folder when it exists, else the
// home folder. Left to itself a file dialog starts in the current directory, which is the
// program's own folder (it lists data.dat).
QString fileDialogFolder();
