#pragma once

#include <QString>

// The title of error boxes: the executable's file name without its directory, cut before its first ".", with
// every character after the first in lower case ("/opt/Murkhollow.bin" gives "Murkhollow").
QString applicationTitle(const QString& executablePath);

// The text of an error box: the message, followed by a full stop when its last character sorts after "."
// (letters and digits do; ")" , "!" and "." itself do not). Control characters show as their symbols.
QString errorBoxText(const QString& message);

// Shows the modal error box for message (error icon, one OK button) and returns when it is closed.
void showErrorBox(const QString& message);
