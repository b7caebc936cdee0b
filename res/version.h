// Zorvel's version: the one place that the version resource, the About dialog and the release
// archive's name take it from.
#pragma once

#define ZORVEL_VERSION_MAJOR 1
#define ZORVEL_VERSION_MINOR 0
#define ZORVEL_VERSION_PATCH 0
#define ZORVEL_VERSION_TEXT  "1.0.0"

// The About dialog's addresses: the complete homepage address that the shell is given, and the
// bare e-mail address. Empty: the dialog shows no address row for it (never a made-up one).
#ifndef ZORVEL_HOMEPAGE
#define ZORVEL_HOMEPAGE ""
#endif
#ifndef ZORVEL_EMAIL
#define ZORVEL_EMAIL ""
#endif
