#pragma once

#include <QString>

// The platform's own message box: the application title "Corvantis" (string 57344) as caption,
// the warning icon and an OK button, modal to the active window. Returns once the user
// dismissed it.
void AfxMessageBox(const QString &text);
