#pragma once

// The program's screen-reader layer, put in place in one go: what screen readers see of the program's own
// controls, and what they are told of changes. Installed, in this order:
//   1. the main window's interface: a window (a frame), not a plain part of one, and its pages' stack, a part of
//      the layout;
//   2. the Battle grids' interface (StringGridAccessible), which also tells of a grid's focused cell;
//   3. the window's line edits' interface (LineEditAccessible);
//   4. before Qt 6.8, the notification that announces results (Announcer);
//   5. the filter of what screen readers are told (LineEditAccessible::isUntold).
// Qt asks the factory installed last first; each answers for its own classes only, so their order decides
// nothing. The filter replaces whatever update handler was installed before it (a test's, which then hears what
// the screen readers would), and hands it every event it lets pass.
namespace Accessibility {

// Call it before the window's controls are made, as the window does; calling it again changes nothing.
void install();

} // namespace Accessibility
