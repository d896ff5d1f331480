#pragma once

// Qt's messages go to the standard error as Qt's own handler prints them, less the notices of a
// window-system plugin about what it cannot do ("This plugin does not support
// propagateSizeHints()", "... raise()", "... grabbing the keyboard"): the offscreen plugin of a
// headless run gives them for every dialog, and nothing the person running the host can act on.
// Everything else (the host's warnings, Qt's own) is printed unchanged.
void InstallPlatformNoticeFilter();
