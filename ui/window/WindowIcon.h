#pragma once

// Gives every window of the program its icon, for desktops that take it from the window rather than from the
// menu entry. Call once the application object exists.
void setWindowIcon();
