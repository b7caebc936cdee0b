// Zorvel's version: the one place that the version resource, the About dialog and the release
// archive's name take it from.
#pragma once

#define ZORVEL_VERSION_MAJOR 1
#define ZORVEL_VERSION_MINOR 0
#define ZORVEL_VERSION_PATCH 0
#define ZORVEL_VERSION_TEXT  "1.0.0"
